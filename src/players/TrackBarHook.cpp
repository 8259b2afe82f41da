#include "players/TrackBarHook.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QSlider>

namespace {

class TTrackBarFilter : public QObject {
public:
    TTrackBarFilter(QObject* owner, std::function<void()> pressed, std::function<void()> released)
        : QObject(owner), Pressed(std::move(pressed)), Released(std::move(released)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
            return QObject::eventFilter(watched, event);
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        // The slider moves its handle on the press first, so the bar's position is the one
        // the reader chose when the hook runs: run it after the slider's own handling.
        auto* bar = static_cast<QSlider*>(watched);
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

void HookTrackBar(QSlider* bar, QObject* owner, std::function<void()> pressed,
                  std::function<void()> released) {
    for (auto* old : owner->findChildren<TTrackBarFilter*>(QString(), Qt::FindDirectChildrenOnly))
        if (old->property("bar").value<QObject*>() == bar) {
            bar->removeEventFilter(old);
            delete old;
        }
    auto* filter = new TTrackBarFilter(owner, std::move(pressed), std::move(released));
    filter->setProperty("bar", QVariant::fromValue<QObject*>(bar));
    // A bar that goes first must not leave a hook behind that points at it.
    QObject::connect(bar, &QObject::destroyed, filter, &QObject::deleteLater);
    bar->installEventFilter(filter);
}
