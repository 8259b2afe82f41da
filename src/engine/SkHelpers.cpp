/*
 * Carries out the engine's small services: a modal message shown through a structure-file window
 * or a plain dialog, the application-wide wait cursor, and one process-wide slot for the print and
 * preview callbacks. It also substitutes values into command templates and parses layout texts.
 * The slot starts empty, so PreviewHiddenPage only reports that printing is unavailable until
 * SetHtmlPrintActions has installed a Preview. ParseAnchor reads four blank-separated fields,
 * works out each axis in 64-bit arithmetic and clamps it, then sets bounds, anchors and, for
 * panels, centring in that order.
 */
#include "engine/SkHelpers.h"

#include "SkinControl/SkLabel.h"
#include "SkinControl/SkPanels.h"
#include "archive/Archive.h"
#include "archive/DiscFiles.h"
#include "engine/SkStract.h"
#include "forms/SkForm.h"
#include "platform/Codec1251.h"
#include "platform/Controls.h"
#include "platform/ConvertError.h"
#include "platform/Services.h"
#include "viewer/SkHtml.h"

#include <QApplication>
#include <QCursor>

#include <memory>
#include <optional>

void ShowMessageWindow(const std::string& text, const TFontSpec* font) {
    if (!PackFileExists("struct_message.txt")) {
        // A message window from outside the disc is not built; the message still reaches the
        // reader in the plain box.
        if (IsOutsideDisc("struct_message.txt"))
            ReportOutsideDisc("struct_message.txt");
        Dialogs().ShowMessage(text, font);
        return;
    }
    // The window and its engine live for this one showing; the engine goes before its window.
    auto form = std::make_unique<TfrmFORM>(QApplication::activeWindow());
    {
        auto engine = std::make_unique<TSkStract>(form.get(), "struct_message.txt");
        engine->LoadStructure();
        engine->Activate();
        // If the structure file has no label of that name, the window still shows, just without
        // the text.
        if (TSkLabel* label = engine->GetLabel("label_messge"))
            label->SetFullCaption(text);
        form->ShowModal();
    }
}

void BusyCursor(bool on) {
    if (on) {
        // An override cursor that is already pushed is replaced rather than stacked, so repeated
        // calls with on leave one entry on Qt's override stack.
        if (QApplication::overrideCursor())
            QApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
        else
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        return;
    }
    QApplication::processEvents();
    // Pops the whole override stack, so one off call undoes every earlier push, including pushes
    // made outside this function.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

namespace {
THtmlPrintActions& PrintActions() {
    // Function-local static, built on first use and shared by every caller for the program's
    // lifetime; an empty std::function member means that action is not installed.
    static THtmlPrintActions actions;
    return actions;
}
} // namespace

void SetHtmlPrintActions(THtmlPrintActions actions) {
    PrintActions() = std::move(actions);
}

const THtmlPrintActions& HtmlPrintActions() {
    return PrintActions();
}

void PreviewHiddenPage(TSkStract& engine, QWidget* owner, const std::string& what,
                       const std::function<void(TSkHtml&)>& fill) {
    // Only Preview is checked here; an installed Print alone does not make a preview possible.
    if (!PrintActions().Preview) {
        Dialogs().ShowMessage(cp1251::FromUtf8("Печать недоступна: ") + what);
        return;
    }
    // The page lives on this stack frame, so Preview must be done with it before returning; hiding
    // it keeps the filling off screen.
    TSkHtml page(owner);
    page.hide();
    fill(page);
    PrintActions().Preview(engine, page);
}

std::string InsertValue(const std::string& commandTemplate, const std::string& value, bool append) {
    if (commandTemplate.empty())
        return {};
    static const std::string kWord = "insert";
    std::string result;
    bool replaced = false;
    size_t from = 0;
    // Only the template is searched, and the value goes into result, so a value that itself
    // contains insert is never replaced again: "go*insert*insert" with value "x" gives "go*x*x".
    for (size_t pos; (pos = commandTemplate.find(kWord, from)) != std::string::npos;
         from = pos + kWord.size()) {
        result.append(commandTemplate, from, pos - from);
        result += value;
        replaced = true;
    }
    result.append(commandTemplate, from, std::string::npos);
    // Without a replacement, result equals the non-empty template, so back() has a character to
    // read: "go" with "x" gives "go*x", and "go*" also gives "go*x".
    if (!replaced && append) {
        if (result.back() != '*')
            result += '*';
        result += value;
    }
    return result;
}

std::string StripProgramDir(const std::string& name) {
    // Only a name that really lies in the program folder loses that folder; the original cut as
    // many characters as the folder has from any name with a drive, whatever folder it named.
    return StripBasePath(name, ProgramDir());
}

void ParseAnchor(QWidget* control, const std::string& value) {
    std::string rest = value;
    std::optional<int> field[4]; // left, top, right, bottom; none for "*"
    for (int i = 0; i < 4; ++i) {
        // Fewer than four fields throws before any bounds change; text after the fourth field is
        // not read.
        if (rest.empty())
            throw EConvertError("ParseAnchor. " +
                                cp1251::FromUtf8("Нужно четыре поля через пробел: ") + value);
        const std::string text = SplitHead(rest, " ");
        if (text != "*")
            field[i] = CoordinateFromText(text);
    }
    const std::optional<int>&left = field[0], &top = field[1], &right = field[2],
          &bottom = field[3];

    QWidget* parent = control->parentWidget();
    // Without a parent the client rectangle is empty, so distances count from 0 and a far distance
    // counts back from 0.
    const QRect client = parent ? ClientRect(parent) : QRect();
    const QRect bounds = GetBounds(control);

    // One axis: the near and far edges from the near and far distances, worked out wide and
    // held to what a widget can hold.
    auto axis = [](const std::optional<int>& nearSide, const std::optional<int>& farSide,
                   int64_t current, int64_t size, int64_t clientStart, int64_t clientSize,
                   int& from, int& to) {
        // Example with client left 0 and width 200 and a size of 50: a far distance of 10 alone
        // gives from 140, to 190; a near distance of 5 with it gives 5 to 190, stretching the
        // control; neither keeps the current position and size.
        int64_t wideFrom = current;
        if (nearSide)
            wideFrom = clientStart + *nearSide;
        else if (farSide)
            wideFrom = clientStart + clientSize - *farSide - size;
        const int64_t wideTo = farSide ? clientStart + clientSize - *farSide : wideFrom + size;
        from = ClampCoordinate(wideFrom);
        // The far edge is held within kMaxCoordinate of the near edge before its own clamp, so the
        // width or height x2 - x1 stays within that range as well.
        to = ClampCoordinate(std::clamp<int64_t>(wideTo, from - int64_t{kMaxCoordinate},
                                                 from + int64_t{kMaxCoordinate}));
    };
    int x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    axis(left, right, bounds.left(), bounds.width(), client.left(), client.width(), x1, x2);
    axis(top, bottom, bounds.top(), bounds.height(), client.top(), client.height(), y1, y2);

    // Anchors are only added: a side given as "*" keeps whatever anchor the control already had.
    TAnchors anchors = GetAnchors(control);
    if (left)
        anchors |= akLeft;
    if (right)
        anchors |= akRight;
    if (top)
        anchors |= akTop;
    if (bottom)
        anchors |= akBottom;

    SetBounds(control, QRect(x1, y1, x2 - x1, y2 - y1));
    SetAnchors(control, anchors);
    // Centring comes after the bounds: setting the bounds first would move a centred panel back to
    // where it was.
    if (auto* panel = dynamic_cast<TSkPanelBase*>(control)) {
        // A panel free on both sides of an axis is centred on it; other controls simply keep the
        // computed position.
        if (!left && !right)
            panel->SetCenterHorz(true);
        if (!top && !bottom)
            panel->SetCenterVert(true);
    }
}

TAlign ParseAlign(const std::string& text) {
    static const struct {
        const char* Name;
        TAlign Align;
    } kAligns[] = {{"none", TAlign::None},    {"top", TAlign::Top},     {"bottom", TAlign::Bottom},
                   {"left", TAlign::Left},    {"right", TAlign::Right}, {"client", TAlign::Client},
                   {"custom", TAlign::Custom}};
    // The first name that matches wins; an unknown text falls through to None.
    for (const auto& entry : kAligns)
        if (SameComponentName(text, entry.Name))
            return entry.Align;
    return TAlign::None;
}

Qt::Alignment ParseTextAlign(const std::string& text) {
    if (SameComponentName(text, "left"))
        return Qt::AlignLeft;
    if (SameComponentName(text, "right"))
        return Qt::AlignRight;
    return Qt::AlignHCenter;
}

// For "a*b*c" and n = 2 the first split returns "a" and the second returns "b", which is the
// result; n = 0 skips the loop and returns empty.
std::string FieldOf(const std::string& text, int n) {
    std::string rest = text;
    std::string piece;
    for (int i = 0; i < n; ++i)
        piece = SplitHead(rest, "*");
    return piece;
}
