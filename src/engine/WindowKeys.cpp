// The keys of a "form" section: they apply to the window that owns the engine.

#include "engine/WindowKeys.h"

#include "engine/SharedKeys.h"
#include "engine/SkStract.h"
#include "forms/SkForm.h"
#include "platform/Codec1251.h"
#include "platform/ConvertError.h"
#include "platform/HostPath.h"
#include "platform/QtText.h"
#include "platform/SkinFrame.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QToolTip>

#include <exception>

void SetFormEdge(TSkForm* form, const std::string& key, int value) {
    QRect r = form->geometry();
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
    form->SetFormBounds(r);
}

namespace {

void ApplyIcon(const std::string& value) {
    const std::string path = ProgramPath(value);
    const auto host = ResolveHostFile(path);
    QPixmap picture;
    if (!host || !picture.load(QString::fromStdString(*host)))
        throw EInOutError(cp1251::FromUtf8("Не удалось прочитать файл значка: ") + path);
    QApplication::setWindowIcon(QIcon(picture));
}

void SetHintColor(QPalette::ColorRole role, const std::string& value) {
    QPalette palette = QToolTip::palette();
    palette.setColor(role, ToQColor(ColorFromText(value)));
    QToolTip::setPalette(palette);
}

void FormKey(TSkStract& e, TSkForm* form, const std::string& key, const std::string& value) {
    if (key == "caption")
        form->SetCaption(value);
    else if (key == "title")
        QApplication::setApplicationDisplayName(ToQString(value));
    else if (key == "but_help") {
        form->HelpAction = value;
        form->SetHelpButton(true);
    } else if (key == "save_pos")
        e.SavePos = TextToBool(value, false);
    else if (key == "min_width")
        form->setMinimumWidth(StrToInt(value));
    else if (key == "min_height")
        form->setMinimumHeight(StrToInt(value));
    else if (key == "dialog")
        form->SetDialogMode(TextToBool(value, false));
    else if (key == "splash") {
        // A missing or broken splash picture costs the picture, not the window.
        try {
            e.ShowSplash(value);
        } catch (const std::exception& error) {
            e.ReportError(error.what());
        }
    } else if (key == "top" || key == "left" || key == "width" || key == "height")
        SetFormEdge(form, key, StrToInt(value));
    else if (key == "action")
        form->FormAction = value;
    else if (key == "reg_dat")
        e.RegistryPath = value;
    else if (key == "visible") {
        // Showing is left to whoever shows the window (a modal window must not be shown before
        // it runs); only hiding is the key's to do.
        if (!TextToBool(value, true))
            form->hide();
    } else if (key == "size")
        form->SetSizeable(TextToBool(value, true));
    else if (key == "moving")
        form->Moving = TextToBool(value, false);
    else if (key == "esc_close")
        form->EscClose = TextToBool(value, false);
    else if (key == "splash_close_auto")
        e.SplashCloseAuto = TextToBool(value, true);
    else if (key == "hint_color")
        SetHintColor(QPalette::ToolTipBase, value);
    else if (key == "hint_font_color")
        SetHintColor(QPalette::ToolTipText, value);
    else if (key == "message_font")
        FontFromText(form->MessageFont, value);
    else if (key == "help_id")
        e.HelpId = value;
    else if (key == "effect")
        form->Effect = value;
    else if (key == "but_max") {
        std::string rest = value;
        form->MaximizedButtons = SplitHead(rest, "*") + ";";
        form->NormalButtons = SplitHead(rest, "*") + ";";
    } else if (key == "hide_caption") {
        // Only hides: a false value never brings back a caption hidden before.
        if (TextToBool(value, true) && form->SkinForm)
            form->SkinForm->SetCaptionVisible(false);
    } else if (key == "ico")
        ApplyIcon(value);
    else if (key == "skin")
        ApplyWindowSkin(e, form, value);
    // "color" is read by the build itself.
}

} // namespace

const TKeyTable& WindowKeyTable() {
    static const TKeyTable table = [] {
        TKeyTable keys;
        for (const char* name : {"caption",
                                 "title",
                                 "but_help",
                                 "save_pos",
                                 "min_width",
                                 "min_height",
                                 "dialog",
                                 "splash",
                                 "top",
                                 "left",
                                 "width",
                                 "height",
                                 "action",
                                 "reg_dat",
                                 "visible",
                                 "size",
                                 "moving",
                                 "esc_close",
                                 "splash_close_auto",
                                 "hint_color",
                                 "hint_font_color",
                                 "message_font",
                                 "help_id",
                                 "effect",
                                 "but_max",
                                 "hide_caption",
                                 "ico",
                                 "skin"})
            keys[name] = ForControl<TSkForm>(
                [key = std::string(name)](TSkStract& e, TSkForm* form, const std::string& value) {
                    FormKey(e, form, key, value);
                });
        return keys;
    }();
    return table;
}
