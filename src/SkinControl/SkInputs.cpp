/*
 * Qt input widgets wired to the engine's hooks: each control passes its clicks, changes and keys
 * to TSkControlData's callbacks through FireEvent. List and combo boxes keep a value string beside
 * each shown item in ItemValues, in the same order, so a row number indexes its value. The edit
 * box can drop non-digit typing, a read-only combo box refuses all typing, and the spin edit holds
 * its value between LowLimit and HighLimit, which are kept apart from Qt's range. Each control is
 * shown with its parent when created.
 */
#include "SkinControl/SkInputs.h"

#include "archive/ResourceLoaders.h"
#include "platform/Codec1251.h"
#include "platform/QtKeys.h"
#include "platform/QtText.h"
#include "platform/Theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyleOptionSpinBox>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A key that types a character, as opposed to keys that only move, delete or command (Enter,
// Esc, Ctrl shortcuts). Backspace counts as typed, as it does for the platform's edit controls.
bool TypesCharacter(const QKeyEvent& event) {
    // Backspace is tested before the modifiers, so Ctrl+Backspace also counts as typed.
    if (event.key() == Qt::Key_Backspace)
        return true;
    if (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
        return false;
    const QString text = event.text();
    if (text.isEmpty())
        return false;
    const char16_t first = text.at(0).unicode();
    // Characters below space, and DEL (0x7F), come from keys such as Tab, Enter or Esc and type
    // nothing.
    return first >= 0x20 && first != 0x7F;
}

bool IsDigitKey(const QKeyEvent& event) {
    const QString text = event.text();
    return text.size() == 1 && text.at(0) >= u'0' && text.at(0) <= u'9';
}

bool IsEnter(const QKeyEvent& event) {
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

// A double past int's range is clamped to the nearest end, because casting an out-of-range double
// is undefined: a limit of 1e12 gives INT_MAX.
int ToInt(double value) {
    if (value <= std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    if (value >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

// A list line cut at the first separator; without one the whole line is the first part.
void CutLine(const std::string& line, std::string_view separator, std::string& first,
             std::string& second) {
    second = line;
    // For example, cutting "Text#;#v1#;#v2" at "#;#" gives "Text" and "v1#;#v2".
    first = SplitHead(second, separator);
}

} // namespace

// --- edit box

TSkEditBox::TSkEditBox(QWidget* parent) : QLineEdit(parent) {
    setFrame(true); // border width 1
    setFocusPolicy(Qt::StrongFocus);
    ShowWithParent(this);
}

void TSkEditBox::SetMinLink(TSkEditBox* box) {
    // A null box, or a box that is not number-only, clears the link. The check is made only here,
    // so turning OnlyNumber off later leaves the link in place.
    MinLink = box && box->OnlyNumber ? box : nullptr;
}

std::string TSkEditBox::Text() const {
    return FromQString(text());
}

void TSkEditBox::SetText(const std::string& text) {
    setText(ToQString(text));
}

void TSkEditBox::keyPressEvent(QKeyEvent* event) {
    // The key hook runs before the number filter and before Qt's editing, so it also sees keys
    // that the filter then drops.
    if (Events.OnKeyDown) {
        int key = 0, shift = 0;
        KeyHookCodes(*event, key, shift);
        // The hook may destroy this box, for example through an action that closes its window. The
        // QPointer is then null, and no member may be touched.
        const QPointer<TSkEditBox> alive(this);
        FireEvent(Events.OnKeyDown, key, shift);
        if (!alive)
            return;
    }
    // Keys that type nothing and Ctrl shortcuts, paste among them, still reach QLineEdit.
    if (OnlyNumber && TypesCharacter(*event) && !IsDigitKey(*event)) {
        event->accept(); // dropped
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TSkEditBox::keyReleaseEvent(QKeyEvent* event) {
    QLineEdit::keyReleaseEvent(event);
    // Auto-repeat sends release events while a key is held. Skipping them makes a held key fire
    // OnKeyUp only once, on the real release.
    if (event->isAutoRepeat())
        return;
    int key = 0, shift = 0;
    KeyHookCodes(*event, key, shift);
    FireEvent(Events.OnKeyUp, key, shift);
}

// --- radio button, check box

TSkRadioButton::TSkRadioButton(QWidget* parent) : QRadioButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false); // transparent
    ShowWithParent(this);
}

void TSkRadioButton::paintEvent(QPaintEvent* event) {
    QRadioButton::paintEvent(event);
    PaintFocusFrame(this);
}

TSkCheckBox::TSkCheckBox(QWidget* parent) : QCheckBox(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // clicked is emitted for user clicks, not for setChecked, so a state set from code raises no
    // OnClick.
    connect(this, &QAbstractButton::clicked, this, [this] { FireEvent(Events.OnClick); });
    ShowWithParent(this);
}

void TSkCheckBox::AddEnableNames(const std::string& text) {
    std::string rest = text;
    do
        EnableList.push_back(cp1251::Lower(SplitHead(rest, ";")));
    while (!rest.empty());
}

void TSkCheckBox::paintEvent(QPaintEvent* event) {
    QCheckBox::paintEvent(event);
    PaintFocusFrame(this);
}

// --- list box

TSkListBox::TSkListBox(QWidget* parent) : QListWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    SetThemeObject(this, "default");
    ShowWithParent(this);
}

void TSkListBox::ClearItems() {
    clear();
    // Both lists are cleared together, so row i keeps matching ItemValues[i].
    ItemValues.clear();
}

void TSkListBox::AddItem(const std::string& text, const std::string& value) {
    addItem(ToQString(text));
    ItemValues.push_back(value);
}

void TSkListBox::LoadLines(const TStrings& lines, bool textFirst) {
    ClearItems();
    QStringList shown;
    shown.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines) {
        std::string before, after;
        // textFirst chooses which side is shown. With "Apple#;#a", true shows Apple and keeps "a"
        // as the value; false does the reverse.
        CutLine(line, "#;#", before, after);
        shown.append(ToQString(textFirst ? before : after));
        ItemValues.push_back(textFirst ? after : before);
    }
    addItems(shown); // one update for all
}

void TSkListBox::LoadItems(const std::string& name) {
    const TStrings lines = LoadPackStrings(name);
    // An empty or missing list leaves the box as it was, without clearing it.
    if (!lines.empty())
        LoadLines(lines, true);
}

std::string TSkListBox::GetValue(int index) const {
    return index >= 0 && static_cast<size_t>(index) < ItemValues.size() ? ItemValues[index] : "";
}

int TSkListBox::ItemIndex() const {
    return currentRow();
}

int TSkListBox::ItemAtPoint(const QPoint& point) const {
    const QModelIndex index = indexAt(point);
    return index.isValid() ? index.row() : -1;
}

void TSkListBox::mouseDoubleClickEvent(QMouseEvent* event) {
    QListWidget::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        FireEvent(Events.OnDblClick);
}

// --- combo box

TSkComboBox::TSkComboBox(QWidget* parent) : QComboBox(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setInsertPolicy(QComboBox::NoInsert); // Enter chooses, it never adds the typed text
    SetReadOnly(false);
    connect(this, &QComboBox::currentIndexChanged, this, [this] { FireEvent(Events.OnChange); });
    ShowWithParent(this);
}

void TSkComboBox::ClearItems() {
    // The blocker keeps clear() from emitting currentIndexChanged, and so from firing OnChange.
    const QSignalBlocker quiet(this);
    clear();
    ItemValues.clear();
    Values.clear();
}

int TSkComboBox::AddItem(const std::string& text, const std::string& value) {
    // An empty text adds neither an item nor a value and returns 0, so LoadLines skips lines that
    // have no text.
    if (text.empty())
        return 0;
    {
        // Qt selects the first item added to an empty box; the platform's box selects nothing.
        const QSignalBlocker quiet(this);
        const int before = currentIndex();
        addItem(ToQString(text));
        // Example: on an empty box, before is -1; after the add Qt has made it 0, so it is set
        // back to -1.
        if (before < 0 && currentIndex() >= 0)
            setCurrentIndex(-1);
    }
    ItemValues.push_back(value);
    Values.push_back(value);
    // The count is the new item's position, counted from 1.
    return count();
}

void TSkComboBox::LoadLines(const TStrings& lines) {
    ClearItems();
    for (const std::string& line : lines) {
        std::string text, value;
        // Combo lines use ";" where list-box lines use "#;#". The text comes first, so "Red;1"
        // shows Red with the value "1".
        CutLine(line, ";", text, value);
        AddItem(text, value);
    }
}

void TSkComboBox::LoadItems(const std::string& name) {
    const TStrings lines = LoadPackStrings(name);
    if (!lines.empty())
        LoadLines(lines);
}

std::string TSkComboBox::GetValue() const {
    const int index = currentIndex();
    return index >= 0 && static_cast<size_t>(index) < ItemValues.size() ? ItemValues[index] : "";
}

void TSkComboBox::SetReadOnly(bool on) {
    ReadOnly = on;
    setEditable(!on);
    if (!on)
        setInsertPolicy(QComboBox::NoInsert);
}

void TSkComboBox::SetCountLine(int lines) {
    // Zero or a negative count still gives the popup one line.
    setMaxVisibleItems(lines > 0 ? lines : 1);
}

void TSkComboBox::DetachChange() {
    Events.OnChange = nullptr;
}

void TSkComboBox::keyPressEvent(QKeyEvent* event) {
    if (ReadOnly && TypesCharacter(*event)) {
        event->accept(); // choose only: no typing, no search by letter
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TSkComboBox::keyReleaseEvent(QKeyEvent* event) {
    QComboBox::keyReleaseEvent(event);
    if (ReadOnly || event->isAutoRepeat())
        return;
    // In an editable box, Enter fires HeldChange. Any other released key clears OnChange, after
    // which a change of selection fires nothing.
    if (IsEnter(*event))
        FireEvent(HeldChange);
    else
        DetachChange();
}

void TSkComboBox::wheelEvent(QWheelEvent* event) {
    // An ignored wheel event goes on to the parent, which can then scroll.
    event->ignore();
}

// --- spin edit

TSkSpinEdit::TSkSpinEdit(QWidget* parent) : QSpinBox(parent) {
    // Only our limits apply; Qt's own range stays out of their way.
    setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    setKeyboardTracking(false);
    setFocusPolicy(Qt::StrongFocus);
    setValue(0);
    // The step buttons are plain areas at the right edge; paintEvent draws their arrows. A skin
    // may still give them a background ("QSpinBox::up-button:hover" and the like).
    setStyleSheet(QStringLiteral(
        "QSpinBox::up-button, QSpinBox::down-button { subcontrol-origin: border; width: 16px; "
        "border: none; background: transparent; }\n"
        "QSpinBox::up-button { subcontrol-position: top right; }\n"
        "QSpinBox::down-button { subcontrol-position: bottom right; }\n"));
    // Every change, whether typed, stepped or set from code, passes through ApplyLimits. Its own
    // setValue comes back into this slot, and Limiting stops that.
    connect(this, &QSpinBox::valueChanged, this, [this] { ApplyLimits(); });
    ShowWithParent(this);
}

void TSkSpinEdit::paintEvent(QPaintEvent* event) {
    QSpinBox::paintEvent(event);
    if (buttonSymbols() != QAbstractSpinBox::UpDownArrows)
        return;
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const bool up : {true, false}) {
        const QRect button = style()->subControlRect(
            QStyle::CC_SpinBox, &option, up ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown, this);
        // A button smaller than 6 by 5 pixels gets no arrow.
        if (button.width() < 6 || button.height() < 5)
            continue;
        const bool allowed =
            isEnabled() && !isReadOnly() && (up ? value() < HighLimit : value() > LowLimit);
        QColor ink = palette().color(QPalette::Text);
        if (!allowed)
            ink.setAlpha(90);
        painter.setBrush(ink);
        // A triangle twice as wide as high, as large as the button allows.
        const qreal half =
            std::max(2.0, std::min(button.width() - 8.0, 2.0 * (button.height() - 5.0)) / 2.0);
        const QPointF centre = QRectF(button).center();
        const qreal tip = up ? -half / 2 : half / 2;
        // For the up arrow, tip is negative, so the base lies below the centre and the point above
        // it.
        const QPointF corners[] = {{centre.x() - half, centre.y() - tip},
                                   {centre.x() + half, centre.y() - tip},
                                   {centre.x(), centre.y() + tip}};
        painter.drawPolygon(corners, 3);
    }
}

void TSkSpinEdit::SetHighLimit(double x) {
    HighLimit = x;
    // A high limit below the value pulls the value down to the limit's floor, so 7.5 gives 7.
    // Through valueChanged, ApplyLimits then runs as well.
    if (value() > x)
        setValue(ToInt(std::floor(x)));
}

void TSkSpinEdit::SetLowLimit(double x) {
    LowLimit = x;
    // A low limit above the value lifts the value to the limit's ceiling, so 2.1 gives 3.
    if (x > value())
        setValue(ToInt(std::ceil(x)));
}

int TSkSpinEdit::Value() {
    interpretText();
    return value();
}

void TSkSpinEdit::ApplyLimits() {
    if (Limiting)
        return;
    Limiting = true;
    int limited = value();
    if (limited < LowLimit)
        limited = ToInt(std::ceil(LowLimit));
    // The high limit is applied last, so it wins when the limits cross.
    if (limited > HighLimit)
        limited = ToInt(std::floor(HighLimit));
    setValue(limited);
    Limiting = false;
}
