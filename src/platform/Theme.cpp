/*
 * Stores a control's theme object in its "theme" dynamic property, converting between Windows-1251
 * bytes and QString. It then repolishes the widget so that style-sheet rules selecting on the
 * property take effect.
 */
#include "platform/Theme.h"

#include "platform/QtText.h"

#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace {
const char* const kThemeProperty = "theme";
} // namespace

void SetThemeObject(QWidget* control, const std::string& themeObject) {
    if (!control)
        return;
    const QString value = ToQString(themeObject);
    // isValid keeps an empty name from matching a property that was never set, which also reads as
    // "".
    if (control->property(kThemeProperty).toString() == value &&
        control->property(kThemeProperty).isValid())
        return;
    control->setProperty(kThemeProperty, value);
    // Property selectors are matched when a widget is polished.
    control->style()->unpolish(control);
    control->style()->polish(control);
    control->update();
}

std::string ThemeObject(const QWidget* control) {
    return control ? FromQString(control->property(kThemeProperty).toString()) : std::string();
}
