/*
 * Skinned push and speed buttons built on QToolButton, sharing two helpers: one switches
 * background fill and a "transparent" property, the other turns a plain Enter press into a click.
 * TSkButton lets the style draw a centred single-line caption and otherwise draws the face and
 * places the caption itself. TSkSpeedButton uses Qt's checked state as its down state and keeps
 * one down button per group among the children of its parent. When it has a drop menu, it opens
 * that menu itself on a press in the arrow area. Both forward the clicked signal to
 * Events.OnClick.
 */
#include "SkinControl/SkButtons.h"

#include "platform/Controls.h"
#include "platform/Modal.h"
#include "platform/QtText.h"
#include "platform/Theme.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace {

// Transparent buttons leave the parent's background around their face; the skin can tell them
// apart by the "transparent" property.
void ApplyTransparent(QToolButton* button, bool on) {
    button->setAutoFillBackground(!on);
    button->setProperty("transparent", on);
    // Unpolishing and polishing again makes the style re-read the property; without it, rules
    // keyed on "transparent" keep the old look.
    button->style()->unpolish(button);
    button->style()->polish(button);
    button->update();
}

// Enter (either key) without modifiers: a focused button takes it as a click, as Space.
bool IsPlainEnter(const QKeyEvent& event) {
    // Keypad Enter carries KeypadModifier, so that bit is masked out: keypad Enter alone counts,
    // while Shift+Enter does not.
    return (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) &&
           (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// True when the key was Enter and the button clicked (the click may have closed its window: the
// button is not used afterwards).
bool ClickOnEnter(QAbstractButton* button, QKeyEvent* event) {
    if (!IsPlainEnter(*event))
        return false;
    event->accept();
    // An auto-repeated Enter is still accepted and reported as handled, so holding the key clicks
    // once and the base class never sees the repeats.
    if (!event->isAutoRepeat())
        button->click();
    return true;
}

} // namespace

TSkButton::TSkButton(QWidget* parent) : QToolButton(parent) {
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setFocusPolicy(Qt::StrongFocus); // a tab stop
    SetTransparent(true);
    SetThemeObject(this, "default");
    connect(this, &QAbstractButton::clicked, this, [this] { FireEvent(Events.OnClick); });
    ShowWithParent(this);
}

void TSkButton::SetCaption(const std::string& text) {
    setText(ToQString(text));
}

void TSkButton::SetTextAlign(Qt::Alignment align) {
    // Only the horizontal bits are kept, because the caption is always centred vertically:
    // AlignRight|AlignTop becomes AlignRight. With no horizontal bit, AlignHCenter lets paintEvent
    // take the default painting again.
    Align = align & Qt::AlignHorizontal_Mask;
    if (!Align)
        Align = Qt::AlignHCenter;
    update();
}

void TSkButton::SetWordWrap(bool on) {
    Wrap = on;
    update();
}

void TSkButton::SetTransparent(bool on) {
    IsTransparent = on;
    ApplyTransparent(this, on);
}

void TSkButton::ToggleVisible() {
    SetShown(this, !IsShown(this));
}

void TSkButton::paintEvent(QPaintEvent* event) {
    // The style's own painting is used only for a centred caption without wrapping.
    if (Align == Qt::AlignHCenter && !Wrap)
        QToolButton::paintEvent(event);
    else
        PaintPlacedCaption();
    PaintFocusFrame(this);
}

void TSkButton::keyPressEvent(QKeyEvent* event) {
    if (!ClickOnEnter(this, event))
        QToolButton::keyPressEvent(event);
}

void TSkButton::PaintPlacedCaption() {
    // The face as the style draws it, the caption placed by ourselves.
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // With its text cleared, the style draws only the face, and the caption is drawn afterwards
    // into the content area.
    option.text.clear();
    painter.drawComplexControl(QStyle::CC_ToolButton, option);

    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    QRect area =
        style()->subControlRect(QStyle::CC_ToolButton, &option, QStyle::SC_ToolButton, this);
    // The area shrinks by the frame width, and a pressed or checked button shifts it by the
    // style's offsets, as the default painting does.
    area.adjust(frame, frame, -frame, -frame);
    if (option.state & (QStyle::State_Sunken | QStyle::State_On))
        area.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                       style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    int flags = static_cast<int>(Align) | Qt::AlignVCenter | Qt::TextShowMnemonic;
    // Mnemonic underlines are hidden when the style would not show them.
    if (!style()->styleHint(QStyle::SH_UnderlineShortcut, &option, this))
        flags |= Qt::TextHideMnemonic;
    if (Wrap)
        flags |= Qt::TextWordWrap;
    style()->drawItemText(&painter, area, flags, option.palette, isEnabled(), caption,
                          QPalette::ButtonText);
}

TSkSpeedButton::TSkSpeedButton(QWidget* parent) : QToolButton(parent) {
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setFocusPolicy(Qt::TabFocus); // reached with Tab; a click leaves the focus where it was
    setCheckable(true);           // the down state
    SetTransparent(true);
    SetThemeObject(this, "default");
    connect(this, &QAbstractButton::clicked, this, [this] { FireEvent(Events.OnClick); });
    ShowWithParent(this);
}

void TSkSpeedButton::SetCaption(const std::string& text) {
    setText(ToQString(text));
}

void TSkSpeedButton::SetTransparent(bool on) {
    IsTransparent = on;
    ApplyTransparent(this, on);
}

void TSkSpeedButton::SetGroup(int group) {
    GroupIndex = group;
    // Applying the down state again under the new group releases any button of that group that was
    // down.
    if (IsDown())
        SetDown(true); // one down button per group
}

void TSkSpeedButton::SetDown(bool down) {
    setChecked(down);
    // Group 0 means no exclusion, and a button without a parent has no siblings to release.
    if (!down || GroupIndex == 0 || !parentWidget())
        return;
    for (QObject* child : parentWidget()->children()) {
        // Only direct children of the same parent are searched, so grouped buttons under different
        // parents do not affect each other.
        auto* other = dynamic_cast<TSkSpeedButton*>(child);
        if (other && other != this && other->GroupIndex == GroupIndex)
            other->setChecked(false);
    }
}

bool TSkSpeedButton::IsDown() const {
    return isChecked();
}

void TSkSpeedButton::SetDownState(bool down) {
    SetDown(down);
    // DownState records what SetDown actually produced, as read back from the checked state.
    DownState = IsDown();
}

void TSkSpeedButton::ToggleDown() {
    // The toggle follows DownState, not the checked state, so a click that changed the checked
    // state alone does not change which way the toggle goes.
    if (DownState) {
        SetDown(false);
        DownState = false;
    } else {
        DownState = true;
        SetDown(true);
    }
    UpdateStateHint();
}

void TSkSpeedButton::UpdateStateHint() {
    if (IsDown() && !HintDown.empty())
        setToolTip(ToQString(HintDown));
    else if (!IsDown() && !HintUp.empty())
        setToolTip(ToQString(HintUp));
}

void TSkSpeedButton::ToggleVisible() {
    SetShown(this, !IsShown(this));
}

void TSkSpeedButton::SetDropMenu(QMenu* menu) {
    Menu = menu;
    // The menu is set only so that the style draws the arrow; we open it ourselves.
    setMenu(menu);
    // MenuButtonPopup makes the style reserve the arrow sub-control that mousePressEvent tests
    // against.
    setPopupMode(menu ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
    update();
}

void TSkSpeedButton::nextCheckState() {
    // Clicking a grouped button always puts it down and never up, and an ungrouped button's
    // checked state is never changed by clicking.
    if (GroupIndex != 0)
        SetDown(true);
}

void TSkSpeedButton::mousePressEvent(QMouseEvent* event) {
    if (Menu && event->button() == Qt::LeftButton) {
        QStyleOptionToolButton option;
        initStyleOption(&option);
        const QRect arrow = style()->subControlRect(QStyle::CC_ToolButton, &option,
                                                    QStyle::SC_ToolButtonMenu, this);
        if (arrow.contains(event->position().toPoint())) {
            event->accept();
            // The menu, position and callback are copied before the call, and the QPointer reads
            // null if the menu has been deleted by then.
            const QPointer<QMenu> menu = Menu;
            const QPoint at = mapToGlobal(QPoint(0, height()));
            const std::function<void()> dropDown = OnDropDown;
            // The menu's actions may destroy this button; nothing of it is used afterwards.
            GuardedCall([menu, at, dropDown] {
                if (dropDown)
                    dropDown();
                if (menu)
                    RunMenu(menu, at);
            });
            return;
        }
    }
    QToolButton::mousePressEvent(event);
}

void TSkSpeedButton::paintEvent(QPaintEvent* event) {
    QToolButton::paintEvent(event);
    PaintFocusFrame(this);
}

void TSkSpeedButton::keyPressEvent(QKeyEvent* event) {
    if (!ClickOnEnter(this, event))
        QToolButton::keyPressEvent(event);
}
