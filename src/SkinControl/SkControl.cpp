#include "SkinControl/SkControl.h"

#include "platform/Controls.h"
#include "platform/QtText.h"

void ShowWithParent(QWidget* control) {
    if (const QWidget* parent = control->parentWidget(); parent && parent->isVisible())
        control->setVisible(true);
}

void ToggleVisibleAt(QWidget* control, int& savedLeft, int& savedTop) {
    if (IsShown(control)) {
        savedLeft = control->x();
        savedTop = control->y();
    }
    SetShown(control, !IsShown(control));
    if (IsShown(control))
        SetBounds(control, QRect(savedLeft, savedTop, control->width(), control->height()));
}

QFont ToQFont(const TFontSpec& spec) {
    QFont font(ToQString(spec.Name));
    if (spec.Size > 0)
        font.setPointSize(spec.Size);
    font.setBold(spec.Bold);
    font.setItalic(spec.Italic);
    font.setUnderline(spec.Underline);
    font.setStrikeOut(spec.StrikeOut);
    return font;
}
