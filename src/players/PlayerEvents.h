#pragma once
// Word from the players to whoever waits for them: a window's author preview (--dump, --shot)
// waits until its players have opened their files or failed before it lists or pictures them,
// and sleeps in the event loop meanwhile rather than asking again and again.

#include <QObject>

#include <functional>

class TPlayerEvents : public QObject {
    Q_OBJECT
public:
    static TPlayerEvents& Instance();
    // A player has finished a load: opened the file or failed.
    static void NotifyLoadFinished() { emit Instance().LoadFinished(); }

signals:
    void LoadFinished();
};

// Runs the event loop until done() holds or limitMs has passed, and answers done(). done() is
// asked at the start, whenever a player finishes a load, and now and then besides (a load that
// ends without word is not waited for to the limit); in between the thread sleeps in the event
// loop. checked, when given, is called each time done() is asked.
bool WaitForPlayerLoads(const std::function<bool()>& done, int limitMs,
                        const std::function<void()>& checked = {});
