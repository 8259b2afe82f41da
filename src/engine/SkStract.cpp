// Engine core: construction, the three build passes, activation, the registry and its lookups,
// error reports, registry values, saved positions, the splash window, resize and maximize
// handling, list-box hints and destruction.

#include "engine/SkStract.h"

#include "engine/ObjectTypes.h"
#include "structure/BuildPlan.h"

#include "SkinControl/SkButtons.h"
#include "SkinControl/SkInputs.h"
#include "SkinControl/SkLabel.h"
#include "SkinControl/SkPanels.h"
#include "SkinControl/SkPictures.h"
#include "SkinControl/SkPopMenu.h"
#include "SkinControl/SkSimple.h"
#include "SkinControl/SkSkin.h"
#include "SkinControl/SkTree.h"
#include "engine/Splash.h"
#include "forms/SkForm.h"
#include "platform/Codec1251.h"
#include "platform/Controls.h"
#include "platform/ConvertError.h"
#include "platform/Cursors.h"
#include "platform/Modal.h"
#include "platform/Notebook.h"
#include "platform/PathNames.h"
#include "platform/QtText.h"
#include "platform/Services.h"
#include "platform/SkinFrame.h"
#include "viewer/SkHtml.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QScreen>
#include <QToolTip>

#include <algorithm>
#include <functional>
#include <set>

namespace {

// Windows that open windows from their start action ("form_show" of its own file) would
// otherwise build until the stack runs out.
constexpr int kMaxBuildDepth = 8;
int gBuildDepth = 0;

// One build deeper while it lives.
struct TBuildDepthGuard : QScopedValueRollback<int> {
    TBuildDepthGuard() : QScopedValueRollback(gBuildDepth, gBuildDepth + 1) {}
};

std::string W(const char* utf8) {
    return cp1251::FromUtf8(utf8);
}

// A handler for the form that does nothing once its engine is gone, and keeps every exception
// away from the event loop.
template <typename F> auto WhileAlive(const std::shared_ptr<int>& alive, F body) {
    return [token = std::weak_ptr<int>(alive), body](auto&&... args) {
        if (token.expired())
            return;
        GuardedCall([&] { body(args...); });
    };
}

// The notebook of a window that can be dragged by its client area hands left presses to the
// window's drag handler.
class TNotebookDrag : public QObject {
public:
    TNotebookDrag(TSkForm* form, QObject* parent) : QObject(parent), Form(form) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::MouseButtonPress)
            return false;
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() != Qt::LeftButton)
            return false;
        GuardedCall([&] { Form->FormMouseDown(press); });
        return true;
    }

private:
    TSkForm* Form;
};

// Long list-box entries: while the mouse rests on an item wider than the list, the hint is the
// item's whole text, shown over its row. One filter serves the whole application.
class TListBoxHints : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget)
            return false;
        auto* list = dynamic_cast<TSkListBox*>(widget);
        if (!list)
            list = dynamic_cast<TSkListBox*>(widget->parentWidget());
        if (!list || (widget != list && widget != list->viewport()))
            return false;
        QWidget* viewport = list->viewport();
        const QPoint at = viewport->mapFrom(widget, static_cast<QHelpEvent*>(event)->pos());
        const int index = list->ItemAtPoint(at);
        if (index < 0)
            return false;
        QListWidgetItem* item = list->item(index);
        const QString text = item->text();
        if (list->fontMetrics().horizontalAdvance(text) <= list->width() - 25)
            return false;
        QRect row = list->visualItemRect(item);
        row = QRect(0, row.top(), viewport->width(), row.height());
        QToolTip::showText(viewport->mapToGlobal(row.topLeft() - QPoint(2, 1)), text, viewport,
                           row);
        return true;
    }
};

void InstallListBoxHints() {
    static QPointer<TListBoxHints> hints;
    if (!hints && qApp) {
        hints = new TListBoxHints(qApp);
        qApp->installEventFilter(hints);
    }
}

void SetPageColor(QWidget* page, TColor color) {
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, ToQColor(color));
    page->setPalette(palette);
    page->setAutoFillBackground(true);
}

// The file name without folder and extension.
std::string FileStem(const std::string& name) {
    const std::string stem = paths::WithoutExtension(paths::FileNameOf(name));
    return stem.empty() ? paths::FileNameOf(name) : stem; // ".name" is all stem
}

TStrings SplitNames(const std::string& text) {
    TStrings names;
    std::string rest = text;
    while (!rest.empty())
        if (std::string name = SplitHead(rest, ";"); !name.empty())
            names.push_back(std::move(name));
    return names;
}

} // namespace

bool UsableSavedBounds(const QRect& bounds, const std::vector<QRect>& screens) {
    // Smaller than this a window shows nothing of itself; larger, the value is damaged.
    constexpr int kMinWidth = 100, kMinHeight = 50, kMaxSide = 20000;
    // The strip along the window's top edge that holds its title bar, and how much of it must be
    // on a screen to drag the window by it.
    constexpr int kTitleStrip = 24, kGrip = 100;
    if (bounds.width() < kMinWidth || bounds.height() < kMinHeight || bounds.width() > kMaxSide ||
        bounds.height() > kMaxSide)
        return false;
    if (screens.empty())
        return true;
    const QRect strip(bounds.left(), bounds.top(), bounds.width(), kTitleStrip);
    return std::any_of(screens.begin(), screens.end(), [&](const QRect& screen) {
        const QRect seen = strip & screen;
        return seen.height() == kTitleStrip && seen.width() >= std::min(kGrip, bounds.width());
    });
}

// ---- life cycle ----

TSkStract::TSkStract(TSkForm* form, const std::string& structFile) : Form(form) {
    SplashCloseAuto = true;
    ReportErrors = true;
    SavePos = false;
    HoldPaint();
    if (Form->SkinForm)
        Form->SkinForm->OnMaximize =
            WhileAlive(Alive, [this](TWindowState current) { MaximizeToggling(current); });
    Skin = std::make_unique<TSkSkin>(Form);
    Form->OnAction = WhileAlive(Alive, [this](const RHelpAction& action) { Dispatch(action); });
    Form->StructFile = structFile;
}

TSkStract::~TSkStract() {
    Structure.reset();
    try {
        if (SavePos)
            SavePosition();
    } catch (...) {
        // A store that cannot be written keeps the old position.
    }
    HoldPaint();
    Form->hide();
    // Newest first: children go before their containers, and an object that its container took
    // with it is already null here.
    for (auto it = All.rbegin(); it != All.rend(); ++it)
        if (QObject* object = it->data())
            delete object;
    All.clear();
    for (auto& list : Lists)
        list.clear();
    Sections.clear();
    Types.clear();
    Positions.clear();
    Skin.reset();
    try {
        SaveFavorites(true);
    } catch (...) {
    }
    ReleasePaint();
    Alive.reset(); // the form's handlers that still point here do nothing from now on
}

void TSkStract::HoldPaint() {
    if (PaintHeld || !Form->SkinForm)
        return;
    Form->SkinForm->SuspendPaint();
    PaintHeld = true;
}

void TSkStract::ReleasePaint() {
    if (!PaintHeld)
        return;
    PaintHeld = false;
    if (Form->SkinForm)
        Form->SkinForm->ResumePaint();
}

// ---- build ----

void TSkStract::LoadStructure() {
    const TCollectedReports reports(*this);
    if (gBuildDepth >= kMaxBuildDepth) {
        ReportError(W("LoadStructure. Окна открывают друг друга слишком глубоко (больше ") +
                    std::to_string(kMaxBuildDepth) + W("), окно не построено"));
        ReleasePaint();
        return;
    }
    TBuildDepthGuard depth;

    // Qt's hint font is Unicode: no character set to choose.
    Structure = std::make_unique<TPakIniFile>(Form->StructFile);
    RegisterProgramCursors();
    TStrings sections;
    Structure->ReadSections(sections);
    if (sections.empty()) {
        Dialogs().ShowMessage(W("Нету данных в ") + Form->StructFile +
                              W(". Это безусловно End..."));
        ReleasePaint(); // the empty window must still paint
        return;
    }

    // The plan is made without a widget; the engine only walks it. Containers are the types this
    // engine builds as containers.
    const TObjectTypes& types = TObjectTypes::Registry();
    const TBuildPlan plan = MakeBuildPlan(*Structure, [&types](std::string_view type) {
        const TObjectDescriptor* descriptor = types.Find(std::string(type));
        return descriptor && descriptor->Container;
    });

    try {
        std::set<const TObjectDescriptor*> early;
        for (const TBuildStep& step : plan.Steps)
            if (const TObjectDescriptor* descriptor = types.Find(step.Type);
                descriptor && descriptor->BeforeBuild && early.insert(descriptor).second)
                descriptor->BeforeBuild(*this);
        BuildFromPlan(plan);
        ApplyTabOrder();
        RunWindowAction(Form->FormAction);
        ReadFavorite();
        if (SplashCloseAuto)
            CloseSplash();
        else if (Splash && Splash->Progress())
            Splash->Progress()->setValue(Splash->Progress()->maximum());
        if (SavePos)
            RestorePosition();
    } catch (...) {
        // The build ends here; what was made stays, the window paints again and no splash
        // stays on top of the error message.
        CloseSplash();
        ReleasePaint();
        throw;
    }
    ReleasePaint();

    InstallListBoxHints();
    Form->OnSizeChanged = WhileAlive(Alive, [this](int w, int h) { LayoutChanged(w, h); });
    if (Form->SkinForm)
        Form->SkinForm->OnResizeStart = WhileAlive(Alive, [this] { ResizeStart(); });
}

void TSkStract::BuildFromPlan(const TBuildPlan& plan) {
    bool pageOpened = false;
    // A new page of the window: the first one of its notebook, or one more.
    auto openPage = [this, &pageOpened] {
        if (!Form->Notebook)
            Form->CreateNotebook();
        else
            Form->Notebook->AddPage(QStringLiteral("p%1").arg(Form->Notebook->PageCount()));
        PageIndex = Form->Notebook->PageIndex();
        pageOpened = true;
    };
    std::vector<QWidget*> containers(plan.Steps.size(), nullptr); // what each step made to hold
    for (size_t i = 0; i < plan.Steps.size(); ++i) {
        const TBuildStep& step = plan.Steps[i];
        switch (step.Kind) {
        case TStepKind::Form: {
            // The window's own section: its keys, its colour, and a page of its own.
            const std::string color = Structure->ReadString(step.Name, "color", "");
            FormName = cp1251::Lower(step.Name);
            MakeObject(Form, step.Name, "form");
            if (!color.empty())
                Form->FormColor = ColorFromText(color);
            const bool first = !Form->Notebook;
            openPage();
            if (first && Form->Moving)
                Form->Notebook->installEventFilter(new TNotebookDrag(Form, Form->Notebook));
            break;
        }
        case TStepKind::PopMenu:
            MakeObject(Form, step.Name, "pop_menu");
            break;
        case TStepKind::Object: {
            if (!pageOpened)
                openPage(); // a file without a window section still gets a page of its own
            if (step.Owner != kWindowOwner) {
                containers[i] = MakeObject(containers[step.Owner], step.Name, step.Type);
                break;
            }
            QWidget* page = Form->Notebook->Page(PageIndex);
            containers[i] = MakeObject(page, step.Name, step.Type);
            if (Form->FormColor != 0)
                SetPageColor(page, Form->FormColor);
            break;
        }
        }
    }
    // Sections whose owner never comes into being (no such section, or one that cannot hold
    // objects) are said once each, and the build goes on without them; so is a container
    // nested too deep to hold its children.
    for (const TBuildReport& report : plan.Reports)
        if (report.Kind == TReportKind::NoOwner || report.Kind == TReportKind::TooDeep)
            ReportError(report.Text);
}

void TSkStract::Activate() {
    if (Form->Notebook)
        Form->Notebook->SetPageIndex(PageIndex);
    if (Form->SkinForm)
        Form->SkinForm->OnMaximize =
            WhileAlive(Alive, [this](TWindowState current) { MaximizeToggling(current); });
    Form->OnSizeChanged = WhileAlive(Alive, [this](int w, int h) { LayoutChanged(w, h); });
    Form->OnAction = WhileAlive(Alive, [this](const RHelpAction& action) { Dispatch(action); });
    LayoutChanged(Form->width(), Form->height());
    if (!Form->MaximizedButtons.empty() && !Form->NormalButtons.empty())
        ApplyButtonGroups(Form->SkinForm &&
                          Form->SkinForm->WindowState() == TWindowState::Maximized);
}

// ---- the keyboard ----

std::vector<QWidget*> TSkStract::TabStopsOf(QObject* object) const {
    std::vector<QWidget*> stops;
    auto* root = qobject_cast<QWidget*>(object);
    if (!root || root->isWindow())
        return stops; // popup menus
    const std::function<void(QWidget*)> collect = [&](QWidget* widget) {
        if (widget != root && (widget->isWindow() || PositionOf(widget) != NotRegistered))
            return; // another object of the engine comes in its own turn
        if ((widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy()) {
            // A table would keep Tab for its cells, round and round: the arrows move there.
            if (auto* view = qobject_cast<QAbstractItemView*>(widget))
                view->setTabKeyNavigation(false);
            stops.push_back(widget);
            return;
        }
        for (QObject* child : widget->children())
            if (auto* part = qobject_cast<QWidget*>(child))
                collect(part);
    };
    collect(root);
    return stops;
}

void TSkStract::ApplyTabOrder() {
    std::vector<QWidget*> order;
    std::vector<bool> placed(All.size(), false);
    auto place = [&](QObject* object) {
        const size_t position = PositionOf(object);
        if (position == NotRegistered || placed[position])
            return;
        placed[position] = true;
        // A movie's player keeps Tab for the movie's own buttons: the window takes it back.
        if (TypeKeywordOf(object) == "flash")
            object->setProperty(TSkForm::kPassesTab, true);
        const std::vector<QWidget*> stops = TabStopsOf(object);
        order.insert(order.end(), stops.begin(), stops.end());
    };
    std::string names = TabOrder;
    while (!names.empty())
        if (const std::string name = Trim(SplitHead(names, ";")); !name.empty())
            place(GetControl(name));
    for (const auto& object : All)
        place(object.data());
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    // Qt keeps the chain as a ring; where Tab starts is the window's to say.
    if (!order.empty() && !Form->FirstTabStop)
        Form->FirstTabStop = order.front();
}

// ---- registry and lookups ----

void TSkStract::Register(QObject* object, int type, const std::string& section) {
    if (Lists.size() <= static_cast<size_t>(type))
        Lists.resize(static_cast<size_t>(type) + 1);
    Lists[static_cast<size_t>(type)].emplace_back(object);
    Positions[object] = All.size();
    All.emplace_back(object);
    Sections.push_back(section);
    Types.push_back(type);
}

const std::vector<QPointer<QObject>>& TSkStract::ObjectsOf(const std::string& keyword) const {
    static const std::vector<QPointer<QObject>> none;
    const int type = TObjectTypes::Registry().IndexOf(keyword);
    return type >= 0 && static_cast<size_t>(type) < Lists.size() ? Lists[static_cast<size_t>(type)]
                                                                 : none;
}

size_t TSkStract::PositionOf(const QObject* object) const {
    if (!object)
        return NotRegistered;
    const auto found = Positions.find(object);
    if (found == Positions.end() || All[found->second].data() != object)
        return NotRegistered;
    return found->second;
}

int TSkStract::TypeOf(const QObject* object) const {
    const size_t position = PositionOf(object);
    return position == NotRegistered ? -1 : Types[position];
}

std::string TSkStract::TypeKeywordOf(const QObject* object) const {
    const int type = TypeOf(object);
    return type < 0 ? std::string() : TObjectTypes::Registry().At(type).Keyword;
}

std::string TSkStract::SectionOf(const QObject* object) const {
    const size_t position = PositionOf(object);
    return position == NotRegistered ? std::string() : Sections[position];
}

QObject* TSkStract::GetControl(const std::string& name) {
    for (const auto& entry : All)
        if (entry && SameComponentName(ComponentName(entry.data()), name))
            return entry.data();
    ReportError(W("GetControl. Не найден контрол: ") + name);
    return nullptr;
}

QObject* TSkStract::GetComponent(const std::string& name, const std::string& keyword) {
    for (const auto& entry : ObjectsOf(keyword))
        if (entry && SameComponentName(ComponentName(entry.data()), name))
            return entry.data();
    std::string text = W("GetComponent. Не найден контрол: ") + name;
    // An object of that name of another type is most often a slip of the structure file's author.
    for (const auto& entry : All)
        if (entry && SameComponentName(ComponentName(entry.data()), name)) {
            text += W(" (есть объект этого имени типа \"") + TypeKeywordOf(entry.data()) +
                    W("\", а нужен \"") + keyword + "\")";
            break;
        }
    ReportError(text);
    return nullptr;
}

TSkButton* TSkStract::GetButton(const std::string& name) {
    return Lookup<TSkButton>(name, "button");
}
TSkSpeedButton* TSkStract::GetSpeedButton(const std::string& name) {
    return Lookup<TSkSpeedButton>(name, "sp_button");
}
TSkPanel* TSkStract::GetPanel(const std::string& name) {
    return Lookup<TSkPanel>(name, "panel");
}
TParentPanel* TSkStract::GetParentPanel(const std::string& name) {
    return Lookup<TParentPanel>(name, "parent_panel");
}
TSkSplitter* TSkStract::GetSplitter(const std::string& name) {
    return Lookup<TSkSplitter>(name, "split");
}
TSkLabel* TSkStract::GetLabel(const std::string& name) {
    return Lookup<TSkLabel>(name, "label");
}
TSkTrackBar* TSkStract::GetTrackBar(const std::string& name) {
    return Lookup<TSkTrackBar>(name, "track_bar");
}
TSkListBox* TSkStract::GetListBox(const std::string& name) {
    return Lookup<TSkListBox>(name, "list_box");
}
TSkScrollBox* TSkStract::GetScrollBox(const std::string& name) {
    return Lookup<TSkScrollBox>(name, "scroll_box");
}
TSkPopMenu* TSkStract::GetPopMenu(const std::string& name) {
    return Lookup<TSkPopMenu>(name, "pop_menu");
}
TSkEditBox* TSkStract::GetEditBox(const std::string& name) {
    return Lookup<TSkEditBox>(name, "edit_box");
}
TSkRadioButton* TSkStract::GetRadioButton(const std::string& name) {
    return Lookup<TSkRadioButton>(name, "r_button");
}
TSkProgressBar* TSkStract::GetProgressBar(const std::string& name) {
    return Lookup<TSkProgressBar>(name, "progress_bar");
}
TSkComboBox* TSkStract::GetComboBox(const std::string& name) {
    return Lookup<TSkComboBox>(name, "combo_box");
}
TSkTree* TSkStract::GetTree(const std::string& name) {
    return Lookup<TSkTree>(name, "tree");
}
TSkTreeEx* TSkStract::GetTreeEx(const std::string& name) {
    return Lookup<TSkTreeEx>(name, "tree_ex");
}
TSkHtml* TSkStract::GetHtml(const std::string& name) {
    return Lookup<TSkHtml>(name, "html");
}

TSkComboBox* TSkStract::FindComboByCommand(const std::string& command) {
    for (const auto& entry : ObjectsOf("combo_box"))
        if (auto* box = dynamic_cast<TSkComboBox*>(entry.data()))
            if (SameComponentName(TextBefore(box->Action, "*"), command))
                return box;
    return nullptr;
}

TSkSpeedButton* TSkStract::FindSpeedButtonByCommand(const std::string& command,
                                                    const std::string& parameter) {
    for (const auto& entry : ObjectsOf("sp_button")) {
        auto* button = dynamic_cast<TSkSpeedButton*>(entry.data());
        if (!button)
            continue;
        std::string rest = button->Action;
        const std::string name = SplitHead(rest, "*");
        if (SameComponentName(name, command) &&
            (parameter.empty() || SameComponentName(rest, parameter)))
            return button;
    }
    return nullptr;
}

void TSkStract::ReportError(const std::string& text) {
    if (!ReportErrors)
        return;
    if (CollectingReports == 0) {
        Dialogs().ShowError(Form->StructFile + "\r\n" + text);
        return;
    }
    if (std::find(Collected.begin(), Collected.end(), text) == Collected.end())
        Collected.push_back(text);
}

void TSkStract::ShowCollectedReports() {
    if (Collected.empty())
        return;
    const std::vector<std::string> reports = std::move(Collected);
    Collected.clear();
    if (reports.size() == 1)
        Dialogs().ShowError(Form->StructFile + "\r\n" + reports.front());
    else
        Dialogs().ShowErrors(Form->StructFile, reports);
}

TCollectedReports::TCollectedReports(TSkStract& engine) : Engine(engine) {
    ++Engine.CollectingReports;
}

TCollectedReports::~TCollectedReports() {
    if (--Engine.CollectingReports != 0)
        return;
    try {
        Engine.ShowCollectedReports();
    } catch (...) {
        // A dialog that fails must not end the window that is being built.
    }
}

// ---- registry values and positions ----

void TSkStract::WriteReg(const std::string& name, const std::string& text) {
    if (RegistryPath.empty()) {
        ReportError(W("WriteReg. Укажите путь в реестре (reg_dat для form)"));
        return;
    }
    Settings().WriteString(RegistryPath, name, text);
}

std::string TSkStract::ReadReg(const std::string& name) {
    if (RegistryPath.empty()) {
        ReportError(W("WriteReg. Укажите путь в реестре (reg_dat для form)"));
        return {};
    }
    return Settings().ReadString(RegistryPath, name).value_or("");
}

namespace {

// "pos_" and the window's name. A window that exists only as a structure file has no name of its
// own (every one of them is the same generic form), so its structure file's name stands for it.
std::string PositionValueName(const TSkForm* form) {
    std::string name;
    if (!dynamic_cast<const TfrmFORM*>(form))
        name = ComponentName(form);
    if (name.empty())
        name = FileStem(form->StructFile);
    return "pos_" + name;
}

} // namespace

void TSkStract::SavePosition() {
    const bool maximized =
        Form->SkinForm && Form->SkinForm->WindowState() == TWindowState::Maximized;
    QRect bounds = Form->geometry();
    if (Form->isMaximized() && Form->normalGeometry().isValid())
        bounds = Form->normalGeometry();
    WriteReg(PositionValueName(Form),
             std::to_string(bounds.top()) + ";" + std::to_string(bounds.left()) + ";" +
                 std::to_string(bounds.width()) + ";" + std::to_string(bounds.height()) + ";" +
                 (maximized ? "1" : "0"));
}

void TSkStract::RestorePosition() {
    const TStrings fields = [&] {
        TStrings out;
        std::string rest = ReadReg(PositionValueName(Form));
        while (!rest.empty())
            out.push_back(SplitHead(rest, ";"));
        return out;
    }();
    if (fields.size() < 4)
        return;
    const int top = CoordinateFromText(fields[0]);
    const int left = CoordinateFromText(fields[1]);
    const int width = CoordinateFromText(fields[2]);
    const int height = CoordinateFromText(fields[3]);
    const QRect bounds(left, top, width, height);
    std::vector<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens.push_back(screen->availableGeometry());
    if (!UsableSavedBounds(bounds, screens)) {
        // A value written on another machine, or damaged, would put the window out of reach or
        // make it a sliver: a window-sized one keeps its size, and the window is centred.
        if (UsableSavedBounds(bounds, {}))
            Form->SetFormBounds(QRect(Form->geometry().topLeft(), bounds.size()));
        Form->Placed = false;
        return;
    }
    Form->SetFormBounds(bounds);
    Form->Placed = true;
    if (fields.size() >= 5 && fields[4] == "1" && Form->SkinForm)
        Form->SkinForm->SetWindowState(TWindowState::Maximized);
}

// ---- splash window ----

void TSkStract::ShowSplash(const std::string& specification) {
    ProgressStep = 1;
    std::string rest = specification;
    const std::string picture = SplitHead(rest, "*");
    const QImage image = LoadSplashPicture(picture);
    if (!Splash)
        Splash = std::make_unique<TSplashWindow>();
    if (!rest.empty()) {
        QProgressBar* bar = Splash->EnsureProgress();
        // step, left, top, width, height: reading stops silently at the first missing or
        // malformed value.
        try {
            ProgressStep = StrToInt(SplitHead(rest, "*"));
            QRect r = bar->geometry();
            r.moveLeft(CoordinateFromText(SplitHead(rest, "*")));
            bar->setGeometry(r);
            r.moveTop(CoordinateFromText(SplitHead(rest, "*")));
            bar->setGeometry(r);
            r.setWidth(CoordinateFromText(SplitHead(rest, "*")));
            bar->setGeometry(r);
            r.setHeight(CoordinateFromText(SplitHead(rest, "*")));
            bar->setGeometry(r);
        } catch (const EConvertError&) {
        }
    }
    Splash->SetPicture(image);
    Splash->show();
    // Repaint now, but no clicks into a window that is half built.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TSkStract::StepProgress() {
    if (!Splash || !Splash->Progress())
        return;
    QProgressBar* bar = Splash->Progress();
    const int next = bar->value() + ProgressStep;
    bar->setValue(next > 100 ? ProgressStep : next);
    // Shown a few times a second at most: painting the splash for every object of a big file
    // would cost more than building the objects.
    static QElapsedTimer shown;
    if (shown.isValid() && shown.elapsed() < 40)
        return;
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    shown.start();
}

void TSkStract::CloseSplash() {
    Splash.reset();
}

// ---- images ----

void TSkStract::SuspendImages() {
    for (const auto& entry : ObjectsOf("image"))
        if (auto* image = dynamic_cast<TSkImage*>(entry.data()))
            image->SuspendScale();
}

void TSkStract::ResumeImages() {
    for (const auto& entry : ObjectsOf("image"))
        if (auto* image = dynamic_cast<TSkImage*>(entry.data()))
            image->ResumeScale();
}

// ---- resize and maximize ----

void TSkStract::ResizeStart() {
    HoldPaint();
    // Sizes the user gave parent panels (with a splitter) are kept as proportions. A parent
    // narrower than 100 pixels gives no whole per cent: the percentage stays as it was.
    for (const auto& entry : ObjectsOf("parent_panel")) {
        auto* panel = dynamic_cast<TParentPanel*>(entry.data());
        if (!panel || !panel->parentWidget())
            continue;
        const QWidget* parent = panel->parentWidget();
        if (panel->PercentWidth != 0 && parent->width() / 100 != 0)
            panel->PercentWidth = panel->width() / (parent->width() / 100);
        if (panel->PercentHeight != 0 && parent->height() / 100 != 0)
            panel->PercentHeight = panel->height() / (parent->height() / 100);
    }
}

void TSkStract::LayoutChanged(int, int) {
    for (const auto& entry : ObjectsOf("panel"))
        if (auto* panel = dynamic_cast<TSkPanel*>(entry.data()))
            panel->Relayout();
    for (const auto& entry : ObjectsOf("parent_panel"))
        if (auto* panel = dynamic_cast<TParentPanel*>(entry.data()))
            panel->Relayout();
    ReleasePaint();
}

void TSkStract::MaximizeToggling(TWindowState current) {
    if (Form->MaximizedButtons.empty() || Form->NormalButtons.empty())
        return;
    // Called before the state changes: from maximized the window is about to become normal.
    ApplyButtonGroups(current != TWindowState::Maximized);
}

void TSkStract::ApplyButtonGroups(bool maximized) {
    const TStrings shown = SplitNames(maximized ? Form->MaximizedButtons : Form->NormalButtons);
    const TStrings hidden = SplitNames(maximized ? Form->NormalButtons : Form->MaximizedButtons);
    const QScopedValueRollback quiet(ReportErrors, false); // a miss is expected
    for (const std::string& name : hidden)
        if (TSkSpeedButton* button = GetSpeedButton(name))
            SetShown(button, false);
    for (const std::string& name : shown)
        if (TSkSpeedButton* button = GetSpeedButton(name))
            SetShown(button, true);
}
