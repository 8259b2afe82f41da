/*
 * Simple skin controls: a splitter that resizes the neighbour docked at its edge by dragging, a
 * track bar and a progress bar with fixed defaults, and a scroll box whose content widget grows to
 * hold its children. PaintStyledBackground draws the style's background under an optional fill for
 * the splitter and the scroll content. A watcher installed on the content, on each child the
 * content gains and on the viewport calls UpdateContentSize whenever their geometry may have
 * changed. UpdateContentSize blocks re-entry, because its own resize raises the same events.
 */
#include "SkinControl/SkSimple.h"

#include "archive/Utils.h"
#include "platform/Controls.h"
#include "platform/QtText.h"
#include "platform/Theme.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>

namespace {

// Draws the style's PE_Widget primitive, so style sheet backgrounds show, then covers it with
// fill; an invalid QColor leaves only the styled background.
void PaintStyledBackground(QWidget* widget, const QColor& fill) {
    QPainter painter(widget);
    QStyleOption option;
    option.initFrom(widget);
    widget->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, widget);
    if (fill.isValid())
        painter.fillRect(widget->rect(), fill);
}

// Left and right docking size the target along x; top and bottom size it along y.
bool Horizontal(TAlign align) {
    return align == TAlign::Left || align == TAlign::Right;
}

// The content of a scroll box, with the background of its "color" key.
class TScrollContent : public QWidget {
public:
    explicit TScrollContent(QWidget* parent = nullptr) : QWidget(parent) {
        setAttribute(Qt::WA_StyledBackground);
    }
    // Invalid until SetColor sets it, so only the styled background is painted.
    QColor Fill;

protected:
    void paintEvent(QPaintEvent*) override { PaintStyledBackground(this, Fill); }
};

// Grows the content whenever a child moves, changes size or comes and goes, and when the visible
// area changes.
class TScrollWatcher : public QObject {
public:
    TScrollWatcher(TSkScrollBox* box, QWidget* content)
        : QObject(box), Box(box), Content(content) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ChildAdded:
            // Each new child of the content is watched too, so its moves and resizes also regrow
            // the content; top-level windows are skipped.
            if (watched == Content) {
                auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child());
                if (child && !child->isWindow())
                    child->installEventFilter(this);
            }
            Box->UpdateContentSize();
            break;
        case QEvent::ChildRemoved:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            Box->UpdateContentSize();
            break;
        default:
            break;
        }
        // Returns false, so every event still reaches its target.
        return false;
    }

private:
    TSkScrollBox* Box;
    QWidget* Content;
};

} // namespace

TSkSplitter::TSkSplitter(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground);
    SetThemeObject(this, "default");
    SetBounds(this, QRect(0, 0, 3, 100));
    UpdateCursor();
    ShowWithParent(this);
}

void TSkSplitter::ToggleVisible() {
    ToggleVisibleAt(this, SavedLeft, SavedTop);
}

// Returns the first visible sibling, in children order, that has the same alignment and whose
// facing edge touches the splitter. For example, a left splitter at x 120 matches a left panel at
// x 0 of width 120.
QWidget* TSkSplitter::Target() const {
    const QWidget* parent = parentWidget();
    if (!parent)
        return nullptr;
    const TAlign align = GetAlign(this);
    const QRect own = geometry();
    for (QObject* object : parent->children()) {
        auto* control = qobject_cast<QWidget*>(object);
        if (!control || control == this || control->isWindow() || control->isHidden() ||
            GetAlign(control) != align)
            continue;
        // The neighbour docked to the same edge whose edge touches ours.
        const QRect r = control->geometry();
        switch (align) {
        case TAlign::Left:
            if (r.left() + r.width() == own.left())
                return control;
            break;
        case TAlign::Right:
            if (r.left() == own.left() + own.width())
                return control;
            break;
        case TAlign::Top:
            if (r.top() + r.height() == own.top())
                return control;
            break;
        case TAlign::Bottom:
            if (r.top() == own.top() + own.height())
                return control;
            break;
        default:
            return nullptr;
        }
    }
    return nullptr;
}

void TSkSplitter::UpdateCursor() {
    // A cursor of the "cursor" key stays; only our own follows the alignment.
    if (testAttribute(Qt::WA_SetCursor) && cursor().shape() != Qt::SplitHCursor &&
        cursor().shape() != Qt::SplitVCursor)
        return;
    const TAlign align = GetAlign(this);
    // An undocked, custom or client splitter goes by its shape: the 3 x 100 default, taller than
    // wide, gets SplitHCursor.
    const bool across = align == TAlign::None || align == TAlign::Custom || align == TAlign::Client
                            ? height() >= width()
                            : Horizontal(align);
    setCursor(across ? Qt::SplitHCursor : Qt::SplitVCursor);
}

void TSkSplitter::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    Dragged = Target();
    // With no target, moves and releases fall through to QWidget.
    Dragging = Dragged != nullptr;
    PressPos = event->globalPosition().toPoint();
    if (Dragged)
        PressSize = Horizontal(GetAlign(this)) ? Dragged->width() : Dragged->height();
}

void TSkSplitter::mouseMoveEvent(QMouseEvent* event) {
    QWidget* parent = parentWidget();
    if (!Dragging || !Dragged || !parent) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    // Global positions keep the delta steady while the splitter itself moves under the cursor.
    const QPoint delta = event->globalPosition().toPoint() - PressPos;
    const QRect client = ClientRect(parent);
    const QRect target = Dragged->geometry();
    int size = PressSize;
    int most = 0; // as far as the splitter can go inside the parent
    switch (GetAlign(this)) {
    case TAlign::Left:
        size += delta.x();
        // Left example: client 0..400, splitter 3 wide, target at 0, so most = 400 - 3 - 0 = 397.
        most = client.left() + client.width() - width() - target.left();
        break;
    case TAlign::Right:
        // A right or bottom target grows as the mouse moves left or up, so the delta is
        // subtracted.
        size -= delta.x();
        most = target.left() + target.width() - width() - client.left();
        break;
    case TAlign::Top:
        size += delta.y();
        most = client.top() + client.height() - height() - target.top();
        break;
    case TAlign::Bottom:
        size -= delta.y();
        most = target.top() + target.height() - height() - client.top();
        break;
    default:
        return;
    }
    // The size stays between 0 and most; a negative most gives 0.
    size = std::clamp(size, 0, std::max(0, most));
    if (Horizontal(GetAlign(this)))
        SetWidth(Dragged, size);
    else
        SetHeight(Dragged, size);
    // Realigning the parent moves the splitter and the other docked controls to follow the new
    // size.
    RealignChildren(parent);
}

void TSkSplitter::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && Dragging) {
        event->accept();
        Dragging = false;
        Dragged = nullptr;
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void TSkSplitter::paintEvent(QPaintEvent*) {
    PaintStyledBackground(this, QColor());
}

void TSkSplitter::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The size decides the cursor of an undocked splitter, so the cursor is chosen again.
    UpdateCursor();
}

void TSkSplitter::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    UpdateCursor();
}

TSkTrackBar::TSkTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
    setRange(0, 10);
    setValue(0);
    setTickPosition(QSlider::NoTicks);
    SetThemeObject(this, "default");
    ShowWithParent(this);
}

void TSkTrackBar::paintEvent(QPaintEvent* event) {
    QSlider::paintEvent(event);
    PaintFocusFrame(this);
}

TSkProgressBar::TSkProgressBar(QWidget* parent) : QProgressBar(parent) {
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
    ShowWithParent(this);
}

TSkScrollBox::TSkScrollBox(QWidget* parent) : QScrollArea(parent), Inner(new TScrollContent) {
    // The content is not stretched by the scroll area; UpdateContentSize sets its size itself.
    setWidgetResizable(false);
    setWidget(Inner);
    MakeContainer(Inner);
    // The watcher is a child of the box, so it is deleted with the box.
    auto* watcher = new TScrollWatcher(this, Inner);
    Inner->installEventFilter(watcher);
    // The viewport is watched too, so a change of the visible area resizes the content.
    viewport()->installEventFilter(watcher);
    SetThemeObject(this, "default");
    UpdateContentSize();
    ShowWithParent(this);
}

void TSkScrollBox::SetColor(int color) {
    // The cast holds because Inner is always created as a TScrollContent in the constructor.
    static_cast<TScrollContent*>(Inner)->Fill = ToQColor(color);
    Inner->repaint();
}

void TSkScrollBox::UpdateContentSize() {
    // Resizing Inner and realigning its children raise Resize and Move events, which the watcher
    // turns into calls back here.
    if (Updating)
        return;
    Updating = true;
    // Starts from the visible area, so the content never gets smaller than the viewport and
    // shrinks back to it when children go.
    QSize size = viewport()->size();
    for (QObject* object : Inner->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        // Docked children follow the content's size, so they would only hold it at its current
        // size.
        if (!child || child->isWindow() || child->isHidden() || GetAlign(child) != TAlign::None)
            continue;
        // Controls that follow the content's right or bottom edge never push it outwards.
        const TAnchors anchors = GetAnchors(child);
        const QRect r = child->geometry();
        // For example, a child at left 300, width 200, in a 400-wide viewport makes the content
        // 500 wide; a child anchored left and right stretches with the content and is not counted.
        if ((anchors & akLeft) && !(anchors & akRight))
            size.setWidth(std::max(size.width(), r.left() + r.width()));
        if ((anchors & akTop) && !(anchors & akBottom))
            size.setHeight(std::max(size.height(), r.top() + r.height()));
    }
    if (Inner->size() != size) {
        Inner->resize(size);
        RealignChildren(Inner); // also while hidden, when no resize event comes
    }
    Updating = false;
}
