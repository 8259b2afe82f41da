/*
 * Hooks a QSlider with an event filter owned by another object. A left press on the groove first
 * jumps the handle to that point, and the callbacks run only after the slider itself has handled
 * each left press and release. Filters are direct children of the owner, tagged with the bar they
 * watch. Hooking a bar again replaces its old filter, and a destroyed bar takes its filter with
 * it.
 */
#include "players/TrackBarHook.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>

#include <algorithm>

namespace {

// The handle to the pressed point of the groove; nothing when the press is on the handle.
void MoveHandleTo(QSlider* bar, const QPoint& at) {
    // The option mirrors the slider's state, so the style places the handle and groove where the
    // slider draws them.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.tickPosition = bar->tickPosition();
    const bool horizontal = option.orientation == Qt::Horizontal;
    // A horizontal bar is flipped when exactly one of inverted appearance and right-to-left holds.
    // A vertical one runs upside down unless inverted, which puts its maximum at the top.
    option.upsideDown =
        horizontal ? bar->invertedAppearance() != (bar->layoutDirection() == Qt::RightToLeft)
                   : !bar->invertedAppearance();
    QStyle* style = bar->style();
    const QRect handle =
        style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, bar);
    if (handle.contains(at))
        return;
    const QRect groove =
        style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, bar);
    // The handle's centre is aimed at the press. With the groove at x 0, width 200, a handle 20
    // wide and a range of 0..900, a press at 110 gives offset 100 and span 180, so the value
    // becomes 100×900/180 = 500.
    const int offset = horizontal ? at.x() - groove.x() - handle.width() / 2
                                  : at.y() - groove.y() - handle.height() / 2;
    const int span =
        horizontal ? groove.width() - handle.width() : groove.height() - handle.height();
    // The span is kept at least 1, so a handle as wide as the groove never gives a zero span.
    bar->setValue(QStyle::sliderValueFromPosition(option.minimum, option.maximum, offset,
                                                  std::max(span, 1), option.upsideDown));
}

class TTrackBarFilter : public QObject {
public:
    TTrackBarFilter(QObject* owner, std::function<void()> pressed, std::function<void()> released)
        : QObject(owner), Pressed(std::move(pressed)), Released(std::move(released)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
            return QObject::eventFilter(watched, event);
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Other buttons pass through to the slider untouched.
        if (mouse->button() != Qt::LeftButton)
            return false;
        auto* bar = static_cast<QSlider*>(watched);
        if (type == QEvent::MouseButtonPress)
            MoveHandleTo(bar, mouse->position().toPoint());
        // The slider takes the press first (it starts dragging the handle now under the mouse),
        // so the bar's position is the one the reader chose when the hook runs.
        bar->removeEventFilter(this);
        QCoreApplication::sendEvent(bar, event);
        bar->installEventFilter(this);
        if (type == QEvent::MouseButtonPress)
            Pressed();
        else
            Released();
        return true;
    }

    std::function<void()> Pressed;
    std::function<void()> Released;
};

} // namespace

void UnhookTrackBar(QSlider* bar, QObject* owner) {
    // Only direct children whose "bar" property is this bar are matched; each match is removed
    // from the bar and deleted.
    for (auto* old : owner->findChildren<TTrackBarFilter*>(QString(), Qt::FindDirectChildrenOnly))
        if (old->property("bar").value<QObject*>() == bar) {
            bar->removeEventFilter(old);
            delete old;
        }
}

void HookTrackBar(QSlider* bar, QObject* owner, std::function<void()> pressed,
                  std::function<void()> released) {
    // Hooking the same bar again replaces its filter instead of stacking a second one, so each
    // callback fires once.
    UnhookTrackBar(bar, owner);
    auto* filter = new TTrackBarFilter(owner, std::move(pressed), std::move(released));
    filter->setProperty("bar", QVariant::fromValue<QObject*>(bar));
    // A bar that goes first must not leave a hook behind that points at it.
    QObject::connect(bar, &QObject::destroyed, filter, &QObject::deleteLater);
    bar->installEventFilter(filter);
}
