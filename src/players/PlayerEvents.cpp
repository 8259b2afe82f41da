/*
 * Lets a caller sleep in a local event loop until a condition holds. WaitForPlayerLoads quits that
 * loop when the shared TPlayerEvents instance emits LoadFinished or when its recheck timer fires,
 * then asks done() again.
 */
#include "players/PlayerEvents.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace {

// How often done() is asked even without word from a player.
constexpr int kRecheckMs = 250;

} // namespace

TPlayerEvents& TPlayerEvents::Instance() {
    static TPlayerEvents events;
    return events;
}

bool WaitForPlayerLoads(const std::function<bool()>& done, int limitMs,
                        const std::function<void()>& checked) {
    const auto ask = [&] {
        if (checked)
            checked();
        return done();
    };
    if (ask())
        return true;
    const QDeadlineTimer deadline(limitMs);
    QEventLoop loop;
    QTimer wake;
    wake.setSingleShot(true);
    QObject::connect(&wake, &QTimer::timeout, &loop, &QEventLoop::quit);
    const QMetaObject::Connection heard = QObject::connect(
        &TPlayerEvents::Instance(), &TPlayerEvents::LoadFinished, &loop, &QEventLoop::quit);
    bool finished = false;
    while (!finished && !deadline.hasExpired()) {
        // Each wait lasts at most 250 ms, and less near the deadline: with 90 ms left, the timer
        // fires after 90.
        wake.start(static_cast<int>(std::min<qint64>(kRecheckMs, deadline.remainingTime())));
        loop.exec();
        finished = ask();
    }
    QObject::disconnect(heard);
    return finished;
}
