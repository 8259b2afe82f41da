// The keys of a "form" section: they apply to the window that owns the engine.

#include "engine/WindowKeys.h"

#include "archive/DiscFiles.h"
#include "engine/SharedKeys.h"
#include "engine/SkStract.h"
#include "forms/SkForm.h"
#include "platform/Codec1251.h"
#include "platform/Controls.h"
#include "platform/ConvertError.h"
#include "platform/HostPath.h"
#include "platform/QtText.h"
#include "platform/SkinFrame.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QToolTip>

#include <exception>

void SetFormEdge(TSkForm* form, const std::string& key, int number) {
    // The coordinate is clamped before use.
    const int value = ClampCoordinate(number);
    QRect r = form->geometry();
    // Only "top" and "left" mark the window as placed. A size key leaves that flag as it was.
    if (key == "top" || key == "left")
        form->Placed = true;
    if (key == "top")
        r.moveTop(value);
    else if (key == "left")
        r.moveLeft(value);
    else if (key == "width")
        r.setWidth(value);
    else if (key == "height")
        r.setHeight(value);
    // Each key changes one edge of the current geometry and applies the whole rectangle. "width"
    // 800 keeps the top-left corner, and "top" moves the window without changing its height.
    form->SetFormBounds(r);
}

namespace {

// The name is resolved with ProgramPath. A missing or unreadable file throws EInOutError with the
// resolved path, and the icon is set for the whole application.
void ApplyIcon(const std::string& value) {
    const std::string path = ProgramPath(value);
    const auto host = DiscHostFile(path);
    QPixmap picture;
    if (!host || !picture.load(QString::fromStdString(*host)))
        throw EInOutError(cp1251::FromUtf8("Не удалось прочитать файл значка: ") + path);
    QApplication::setWindowIcon(QIcon(picture));
}

void SetHintColor(QPalette::ColorRole role, const std::string& value) {
    // The tooltip palette is global. It is read first so that only the given role changes.
    QPalette palette = QToolTip::palette();
    palette.setColor(role, ToQColor(ColorFromText(value)));
    QToolTip::setPalette(palette);
}

using TWindowKey = void (*)(TSkStract&, TSkForm*, const std::string& value);

// "color" is read by the build itself.
const std::pair<const char*, TWindowKey> kWindowKeys[] = {
    {"caption", [](TSkStract&, TSkForm* f, const std::string& v) { f->SetCaption(v); }},
    {"title",
     [](TSkStract&, TSkForm*, const std::string& v) {
         QApplication::setApplicationDisplayName(ToQString(v));
     }},
    {"but_help",
     [](TSkStract&, TSkForm* f, const std::string& v) {
         f->HelpAction = v;
         // The action is stored before the help button is shown.
         f->SetHelpButton(true);
     }},
    {"save_pos", [](TSkStract& e, TSkForm*, const std::string& v) { e.SavePos = TextToBool(v, false); }},
    {"min_width", [](TSkStract&, TSkForm* f, const std::string& v) { f->setMinimumWidth(CoordinateFromText(v)); }},
    {"min_height", [](TSkStract&, TSkForm* f, const std::string& v) { f->setMinimumHeight(CoordinateFromText(v)); }},
    {"dialog", [](TSkStract&, TSkForm* f, const std::string& v) { f->SetDialogMode(TextToBool(v, false)); }},
    {"splash",
     [](TSkStract& e, TSkForm*, const std::string& v) {
         // A missing or broken splash picture costs the picture, not the window.
         try {
             // The error is reported through the engine, and the remaining keys still apply.
             e.ShowSplash(v);
         } catch (const std::exception& error) {
             e.ReportError(error.what());
         }
     }},
    {"top", [](TSkStract&, TSkForm* f, const std::string& v) { SetFormEdge(f, "top", CoordinateFromText(v)); }},
    {"left", [](TSkStract&, TSkForm* f, const std::string& v) { SetFormEdge(f, "left", CoordinateFromText(v)); }},
    {"width", [](TSkStract&, TSkForm* f, const std::string& v) { SetFormEdge(f, "width", CoordinateFromText(v)); }},
    {"height", [](TSkStract&, TSkForm* f, const std::string& v) { SetFormEdge(f, "height", CoordinateFromText(v)); }},
    {"action", [](TSkStract&, TSkForm* f, const std::string& v) { f->FormAction = v; }},
    {"reg_dat", [](TSkStract& e, TSkForm*, const std::string& v) { e.RegistryPath = v; }},
    {"visible",
     [](TSkStract&, TSkForm* f, const std::string& v) {
         // Showing is left to whoever shows the window (a modal window must not be shown before
         // it runs); only hiding is the key's to do.
         if (!TextToBool(v, true))
             f->hide();
     }},
    {"size", [](TSkStract&, TSkForm* f, const std::string& v) { f->SetSizeable(TextToBool(v, true)); }},
    {"moving", [](TSkStract&, TSkForm* f, const std::string& v) { f->Moving = TextToBool(v, false); }},
    {"tab_order", [](TSkStract& e, TSkForm*, const std::string& v) { e.TabOrder = v; }},
    {"esc_close", [](TSkStract&, TSkForm* f, const std::string& v) { f->SetEscClose(TextToBool(v, false)); }},
    {"splash_close_auto",
     [](TSkStract& e, TSkForm*, const std::string& v) { e.SplashCloseAuto = TextToBool(v, true); }},
    {"hint_color", [](TSkStract&, TSkForm*, const std::string& v) { SetHintColor(QPalette::ToolTipBase, v); }},
    {"hint_font_color",
     [](TSkStract&, TSkForm*, const std::string& v) { SetHintColor(QPalette::ToolTipText, v); }},
    {"message_font", [](TSkStract&, TSkForm* f, const std::string& v) { FontFromText(f->MessageFont, v); }},
    {"help_id", [](TSkStract& e, TSkForm*, const std::string& v) { e.HelpId = v; }},
    {"effect", [](TSkStract&, TSkForm* f, const std::string& v) { f->Effect = v; }},
    {"but_max",
     [](TSkStract&, TSkForm* f, const std::string& v) {
         // "a*b" sets MaximizedButtons to "a;" and NormalButtons to "b;", each field with a ";"
         // appended.
         std::string rest = v;
         f->MaximizedButtons = SplitHead(rest, "*") + ";";
         f->NormalButtons = SplitHead(rest, "*") + ";";
     }},
    {"hide_caption",
     [](TSkStract&, TSkForm* f, const std::string& v) {
         // Only hides: a false value never brings back a caption hidden before.
         if (TextToBool(v, true) && f->SkinForm)
             f->SkinForm->SetCaptionVisible(false);
     }},
    {"ico", [](TSkStract&, TSkForm*, const std::string& v) { ApplyIcon(v); }},
    {"skin", [](TSkStract& e, TSkForm* f, const std::string& v) { ApplyWindowSkin(e, f, v); }},
};

} // namespace

const TKeyTable& WindowKeyTable() {
    // Built once, on the first call. Each entry is wrapped by ForControl<TSkForm>, and a repeated
    // name would let the later entry win.
    static const TKeyTable table = [] {
        TKeyTable keys;
        for (const auto& [name, apply] : kWindowKeys)
            keys[name] = ForControl<TSkForm>(apply);
        return keys;
    }();
    return table;
}
