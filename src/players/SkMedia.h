#pragma once
// The "media" object: an invisible controller around a sound and video player. Its video shows
// in the object's parent container; an optional track bar shows the position in milliseconds
// and seeks, and its presses and releases go to the dispatcher as actions.

#include "SkinControl/SkSimple.h"
#include "commands/HelpAction.h"
#include "players/MediaBackend.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

class TSkMedia : public QWidget {
public:
    static constexpr int kTimerMs = 300;

    // Never shown; the player and its video surface belong to parent.
    explicit TSkMedia(QWidget* parent);
    ~TSkMedia() override;
    TSkMedia(const TSkMedia&) = delete;
    TSkMedia& operator=(const TSkMedia&) = delete;

    // A disc's file on the disk (relative names from the program folder). The length reaches
    // a bound bar once the file has opened; playing starts then.
    void LoadMedia(const std::string& file);
    void PlayMedia();
    void PauseMedia();
    void StopMedia();
    void BindTrackBar(TSkTrackBar* bar);
    // The bar pressed and released (a press on its groove moves it there first).
    void MediaSeekStart();
    void MediaSeekEnd();

    // The engine's dispatcher.
    std::function<void(const RHelpAction&)> OnAction;

    // What the object shows to a disc author.
    const std::string& FileName() const { return File; }
    long long LengthMs() const;
    long long PositionMs() const;
    // "playing", "paused", "stopped" or "error" (the last load failed).
    std::string StateText() const;
    // No load under way: the last one opened or failed (or none was asked).
    bool LoadFinished() const;
    TSkTrackBar* TrackBar() const { return Bar; }
    bool TimerActive() const { return Timer.isActive(); }
    TMediaBackend* Player() const { return Backend.get(); }
    // What the position timer does on each tick: the player's position to the bar.
    void TimerTick();

    // Files whose kind promises a picture.
    static bool ExpectsVideo(const std::string& name);

private:
    void SetBarLength();
    std::string FailureText(const std::string& reason, bool opening) const;
    void Failed(const std::string& message);
    void SendAction(const char* prefix);
    TMediaBackend& EnsurePlayer();

    std::string File;
    bool LoadFailed = false;
    QPointer<TSkTrackBar> Bar;
    QMetaObject::Connection BarSteps;
    QTimer Timer;
    std::unique_ptr<TMediaBackend> Backend;
};
