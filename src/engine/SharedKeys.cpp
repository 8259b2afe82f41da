#include "engine/SharedKeys.h"
#include "platform/ConvertError.h"

#include "SkinControl/SkControl.h"
#include "SkinControl/SkSkin.h"
#include "SkinControl/SkinFile.h"
#include "engine/SkHelpers.h"
#include "engine/SkStract.h"
#include "platform/Controls.h"
#include "platform/QtText.h"
#include "platform/Theme.h"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QVariant>
#include <QWidget>

namespace {

// The widget's font and text colour as a structure file describes fonts, so that a "font" value
// can change only the parts it names. Polished first, so a skin's font counts as the current one.
TFontSpec FontSpecOf(QWidget* widget) {
    widget->ensurePolished();
    TFontSpec spec;
    const QFont font = widget->font();
    spec.Name = FromQString(font.family());
    if (font.pointSize() > 0)
        spec.Size = font.pointSize();
    const QColor color = widget->palette().color(QPalette::WindowText);
    spec.Color = RGBColor(color.red(), color.green(), color.blue());
    spec.Bold = font.bold();
    spec.Italic = font.italic();
    spec.Underline = font.underline();
    spec.StrikeOut = font.strikeOut();
    return spec;
}

// A skin's style sheet sets fonts over a widget's own, so the font a "font" key asks for is also
// kept as a style rule of the widget, written once all its keys are read (a "skin" key after it
// replaces the widget's style sheet).
const char* const kFontRule = "chitalkaFontRule";
const char* const kFontRuleWritten = "chitalkaFontRuleWritten";

QString FontRule(const TFontSpec& spec, bool withColor) {
    QString decoration;
    if (spec.Underline)
        decoration += QStringLiteral(" underline");
    if (spec.StrikeOut)
        decoration += QStringLiteral(" line-through");
    QString rule = QStringLiteral("font-family: \"%1\"; font-size: %2pt; font-weight: %3; "
                                  "font-style: %4; text-decoration: %5;")
                       .arg(ToQString(spec.Name))
                       .arg(spec.Size)
                       .arg(spec.Bold ? QStringLiteral("bold") : QStringLiteral("normal"))
                       .arg(spec.Italic ? QStringLiteral("italic") : QStringLiteral("normal"))
                       .arg(decoration.isEmpty() ? QStringLiteral("none") : decoration.trimmed());
    if (withColor)
        rule += QStringLiteral(" color: %1;").arg(ToQColor(spec.Color).name());
    return rule;
}

} // namespace

void WriteFontRule(QWidget* widget) {
    const QString rule = widget->property(kFontRule).toString();
    if (rule.isEmpty())
        return;
    QString sheet = widget->styleSheet();
    const QString old = widget->property(kFontRuleWritten).toString();
    if (!old.isEmpty())
        sheet.remove(old);
    // Alone the declarations need no selector. Beside the rules of the control's own skin they
    // take one that outweighs a skin's selectors (type, theme object and state).
    widget->setProperty("chitalkaFont", true);
    const QString written =
        sheet.trimmed().isEmpty()
            ? rule
            : "\n*[chitalkaFont=\"true\"][chitalkaFont=\"true\"][chitalkaFont=\"true\"]"
              "[chitalkaFont=\"true\"] { " +
                  rule + " }";
    widget->setProperty(kFontRuleWritten, written);
    widget->setStyleSheet(sheet + written);
}

void ApplyFont(QWidget* widget, const std::string& value) {
    const TFontSpec before = FontSpecOf(widget);
    TFontSpec spec = before;
    FontFromText(spec, value); // EConvertError for a malformed size or colour
    QFont font = widget->font();
    font.setFamily(ToQString(spec.Name));
    font.setPointSize(spec.Size);
    font.setBold(spec.Bold);
    font.setItalic(spec.Italic);
    font.setUnderline(spec.Underline);
    font.setStrikeOut(spec.StrikeOut);
    widget->setFont(font);
    // The colour is touched only when the value names one, so an unset colour keeps following
    // the skin.
    const bool colorGiven = !FieldOf(value, 3).empty();
    if (colorGiven) {
        QPalette palette = widget->palette();
        for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            palette.setColor(role, ToQColor(spec.Color));
        widget->setPalette(palette);
    }
    // A colour given before stays in the rule.
    const bool keptColor =
        widget->property(kFontRule).toString().contains(QStringLiteral("color:"));
    widget->setProperty(kFontRule, FontRule(spec, colorGiven || keptColor));
}

// "skin" of the controls that take only a theme object: the first field, when not empty.
static void ApplyThemeObject(QWidget* widget, const std::string& value) {
    std::string rest = value;
    const std::string themeObject = SplitHead(rest, "*");
    if (!themeObject.empty())
        SetThemeObject(widget, themeObject);
}

// A skin file already in the cache is not linked again (the cache reports only new files).
void ApplyControlSkin(TSkStract& engine, QWidget* widget, const std::string& value) {
    std::string rest = value;
    const std::string themeObject = SplitHead(rest, "*");
    const std::string skinFile = SplitHead(rest, "*");
    if (!themeObject.empty())
        SetThemeObject(widget, themeObject);
    if (engine.Skin && engine.Skin->RegisterSkin(skinFile))
        if (TThemeLink* link = engine.Skin->FindSkin(skinFile))
            link->ApplyTo(widget);
}

void ApplyWindowSkin(TSkStract& engine, QWidget* form, const std::string& value) {
    std::string rest = value;
    const std::string skinFile = SplitHead(rest, "*");
    const std::string themeObject = SplitHead(rest, "*");
    if (!skinFile.empty() && engine.Skin) {
        const std::string path = ProgramPath(skinFile);
        if (engine.Skin->RegisterSkin(path))
            if (TThemeLink* link = engine.Skin->FindSkin(path))
                link->ApplyTo(form);
    }
    if (!themeObject.empty())
        SetThemeObject(form, themeObject);
}

namespace {

void SetLimit(QWidget* widget, int TSizeConstraints::*field, const std::string& value) {
    TSizeConstraints limits = GetConstraints(widget);
    limits.*field = CoordinateFromText(value);
    SetConstraints(widget, limits);
}

using TWidgetKey = void (*)(QWidget*, const std::string&);

const std::pair<const char*, TWidgetKey> kWidgetKeys[] = {
    {"anchor",
     [](QWidget* w, const std::string& v) {
         if (!v.empty())
             ParseAnchor(w, v); // EConvertError for a malformed field
     }},
    {"hint", [](QWidget* w, const std::string& v) { w->setToolTip(ToQString(v)); }},
    {"font", ApplyFont},
    {"skin", ApplyThemeObject},
    {"min_width",
     [](QWidget* w, const std::string& v) { SetLimit(w, &TSizeConstraints::MinWidth, v); }},
    {"max_width",
     [](QWidget* w, const std::string& v) { SetLimit(w, &TSizeConstraints::MaxWidth, v); }},
    {"min_height",
     [](QWidget* w, const std::string& v) { SetLimit(w, &TSizeConstraints::MinHeight, v); }},
    {"max_height",
     [](QWidget* w, const std::string& v) { SetLimit(w, &TSizeConstraints::MaxHeight, v); }},
};

} // namespace

void AddSharedKeys(TKeyTable& table, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const std::string key = name;
        if (key == "action") {
            table[key] = ForControl<TSkControlData>(
                [](TSkStract&, TSkControlData* control, const std::string& value) {
                    control->Action = value;
                });
            continue;
        }
        for (const auto& [known, apply] : kWidgetKeys)
            if (key == known)
                table[key] = ForControl<QWidget>(
                    [apply = apply](TSkStract&, QWidget* widget, const std::string& value) {
                        apply(widget, value);
                    });
    }
}
