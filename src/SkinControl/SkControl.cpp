/*
 * Helpers shared by the skinned controls: showing a control with its parent, toggling its
 * visibility while keeping its place, turning a font description into a QFont, and drawing the
 * keyboard-focus frame. The saved position lives in the caller's variables.
 */
#include "SkinControl/SkControl.h"

#include "platform/Controls.h"
#include "platform/QtText.h"

#include <QPainter>

void ShowWithParent(QWidget* control) {
    if (const QWidget* parent = control->parentWidget(); parent && parent->isVisible())
        control->setVisible(true);
}

void ToggleVisibleAt(QWidget* control, int& savedLeft, int& savedTop) {
    // Only a shown control's position is saved, so a hidden one comes back at the place it was
    // hidden from.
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
    // A size of zero or less keeps QFont's default point size.
    if (spec.Size > 0)
        font.setPointSize(spec.Size);
    font.setBold(spec.Bold);
    font.setItalic(spec.Italic);
    font.setUnderline(spec.Underline);
    font.setStrikeOut(spec.StrikeOut);
    return font;
}

void PaintFocusFrame(QWidget* control) {
    if (!control->hasFocus())
        return;
    QPainter painter(control);
    QPen pen(control->palette().color(QPalette::Highlight), 2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // The pen straddles the path: the frame covers the second and third pixel from each edge,
    // inside the rounded corners of a skinned face.
    painter.drawRect(QRectF(control->rect()).adjusted(2, 2, -2, -2));
}
