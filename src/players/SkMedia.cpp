/*
 * Drives a sound and video player for the engine. LoadMedia finds the disc's file on the disk,
 * makes the player on first use inside the parent widget, and starts playing. The player's
 * callbacks then set the bar's length, report failures in a message and stop the position timer at
 * the end. A 300 ms timer copies the position to a bound track bar. The bar's hooked press and
 * release pause, seek and resume, and each is sent to the dispatcher as an action carrying the
 * bar's value.
 */
#include "players/SkMedia.h"

#include "SkinControl/SkControl.h"
#include "archive/DiscFiles.h"
#include "platform/Codec1251.h"
#include "platform/Services.h"
#include "players/PlayerEvents.h"
#include "players/TrackBarHook.h"

#include <algorithm>
#include <climits>

namespace {

// The bar counts milliseconds in an int: over three weeks of media.
int BarValue(long long ms) {
    // Negative values from the player become 0, and anything past INT_MAX milliseconds stops at
    // INT_MAX.
    return static_cast<int>(std::clamp<long long>(ms, 0, INT_MAX));
}

} // namespace

TSkMedia::TSkMedia(QWidget* parent) : QWidget(parent) {
    // Only the player's video surface, which lives in parent, is ever visible; this widget itself
    // stays hidden.
    hide();
    Timer.setInterval(kTimerMs);
    QObject::connect(&Timer, &QTimer::timeout, this, [this] { TimerTick(); });
}

TSkMedia::~TSkMedia() {
    Timer.stop();
    // The player's callbacks capture this, so the player is released here in the body, after the
    // timer stops, while every member and the QWidget base are still whole.
    Backend.reset();
}

bool TSkMedia::ExpectsVideo(const std::string& name) {
    static const char* const kinds[] = {".avi", ".mp4",  ".m4v", ".mkv", ".webm", ".ogv", ".mov",
                                        ".mpg", ".mpeg", ".wmv", ".flv", ".3gp",  ".asf"};
    // The name is lower-cased through code page 1251, so "Clip.MP4" becomes "clip.mp4" and matches
    // ".mp4".
    const std::string lower = cp1251::Lower(name);
    return std::any_of(std::begin(kinds), std::end(kinds), [&](const char* kind) {
        const std::string ending(kind);
        // The name must be strictly longer than the ending, so a name that is only ".avi" does not
        // count.
        return lower.size() > ending.size() &&
               lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0;
    });
}

TMediaBackend& TSkMedia::EnsurePlayer() {
    if (!Backend) {
        // The player is made on the first load only, on the parent widget so its video shows
        // there; later loads reuse it.
        Backend = CreateMediaBackend(parentWidget());
        Backend->OnLoaded = [this] {
            SetBarLength();
            // Both success and error notify, so whoever waits learns that the load finished either
            // way.
            TPlayerEvents::NotifyLoadFinished();
        };
        Backend->OnLengthChanged = [this] { SetBarLength(); };
        Backend->OnError = [this](const std::string& reason, bool opening) {
            Failed(FailureText(reason, opening));
            TPlayerEvents::NotifyLoadFinished();
        };
        Backend->OnEnd = [this] {
            // The bar shows the end; nothing moves until the next play.
            TimerTick();
            Timer.stop();
        };
        Backend->OnNoVideo = [this] {
            Dialogs().ShowMessage(cp1251::FromUtf8("Файл ") + File +
                                  cp1251::FromUtf8(" показан без изображения: нет декодера "
                                                   "видео, слышен только звук"));
        };
    }
    return *Backend;
}

void TSkMedia::LoadMedia(const std::string& file) {
    // An empty name is ignored, and the current file and player are left as they are.
    if (file.empty())
        return;
    File = file;
    LoadFailed = false;
    // The previous file is closed first, so a load that fails below leaves nothing from before
    // still playing.
    if (Backend)
        Backend->Close();
    // Media are played from the disk, never from the archive, and only the disc's own.
    const TDiscFile found = LocateDiscHostFile(file); // relative names from the program folder
    // Outside the disc gets its own text; any other place that is not a host file is reported as
    // not found.
    if (found.Place != TDiscPlace::HostFile) {
        Failed(found.Place == TDiscPlace::Outside
                   ? OutsideDiscText(file)
                   : FailureText(cp1251::FromUtf8("файл не найден"), true));
        return;
    }
    EnsurePlayer().Load(found.HostPath, ExpectsVideo(found.HostPath));
    // The timer runs from here on. If the file is still opening, the bar has no length until
    // OnLoaded calls SetBarLength.
    PlayMedia(); // once open; the bar takes the length then
}

void TSkMedia::SetBarLength() {
    // SetBarLength is called from OnLoaded, OnLengthChanged and BindTrackBar, so whichever comes
    // last of the bar and the opened file sets the length.
    if (!Bar || !Backend || !Backend->IsOpen())
        return;
    const int length = BarValue(Backend->Length());
    Bar->setMaximum(length);
    // Keys and the wheel step through the media in tenths and hundredths, not milliseconds.
    Bar->setPageStep(std::max(length / 10, 1));
    // For 90000 ms the page step is 9000 and the single step 900; for 5 ms both come out as 0 and
    // are raised to 1.
    Bar->setSingleStep(std::max(length / 100, 1));
}

std::string TSkMedia::FailureText(const std::string& reason, bool opening) const {
    const char* what = opening ? "Не удалось открыть файл " : "Ошибка при воспроизведении файла ";
    return cp1251::FromUtf8(what) + File + ": " + reason;
}

void TSkMedia::Failed(const std::string& message) {
    // While this flag is set, StateText says "error", until the next LoadMedia clears it.
    LoadFailed = true;
    Timer.stop();
    Dialogs().ShowMessage(message);
}

void TSkMedia::PlayMedia() {
    // The timer starts even without a player; TimerTick then does nothing, because it checks for
    // Backend.
    Timer.start();
    if (Backend)
        Backend->Play();
}

void TSkMedia::PauseMedia() {
    if (Backend)
        Backend->Pause();
    Timer.stop();
}

void TSkMedia::StopMedia() {
    Timer.stop();
    if (Backend)
        Backend->Stop();
    // The bar is put back to 0 directly, without asking the player for its position.
    if (Bar)
        Bar->setValue(0);
}

void TSkMedia::BindTrackBar(TSkTrackBar* bar) {
    if (Bar) {
        // The old bar's hook and its step connection are dropped, so that bar no longer seeks this
        // player.
        UnhookTrackBar(Bar, this);
        QObject::disconnect(BarSteps);
    }
    Bar = bar;
    if (!Bar)
        return;
    HookTrackBar(
        Bar, this, [this] { MediaSeekStart(); }, [this] { MediaSeekEnd(); });
    // A step by key or wheel seeks at once; a drag seeks when it is let go.
    BarSteps = QObject::connect(Bar, &QAbstractSlider::actionTriggered, this, [this](int action) {
        // actionTriggered fires before the value is set, so sliderPosition already holds the new
        // place. SliderMove comes from drags, which seek on release instead.
        if (Bar && !Bar->isSliderDown() && action != QAbstractSlider::SliderMove &&
            action != QAbstractSlider::SliderNoAction && Backend)
            Backend->SetPosition(Bar->sliderPosition());
    });
    // A bar bound after the file has opened takes the length now.
    SetBarLength();
}

void TSkMedia::MediaSeekStart() {
    Timer.stop();
    // Held where it is while the bar moves; the release plays from the bar's place.
    if (Backend)
        Backend->Pause();
    SendAction("media_track_down*");
}

void TSkMedia::MediaSeekEnd() {
    // After the release, value is where the handle was let go; without a bar the player seeks to
    // 0.
    const int position = Bar ? Bar->value() : 0;
    if (Backend)
        Backend->SetPosition(position);
    // Playing resumes after every release, even when the media was paused before the press.
    PlayMedia();
    SendAction("media_track_up*");
}

void TSkMedia::TimerTick() {
    if (Bar && Backend)
        Bar->setValue(BarValue(Backend->Position()));
}

void TSkMedia::SendAction(const char* prefix) {
    RHelpAction action;
    // With the bar at 1234, the command is "media_track_up*1234"; without a bar it ends in "*0".
    action.Command = prefix + std::to_string(Bar ? Bar->value() : 0);
    FireEvent(OnAction, action);
}

long long TSkMedia::LengthMs() const {
    return Backend ? Backend->Length() : 0;
}

long long TSkMedia::PositionMs() const {
    return Backend ? Backend->Position() : 0;
}

std::string TSkMedia::StateText() const {
    // A failed load outranks whatever state the player reports.
    if (LoadFailed)
        return "error";
    switch (Backend ? Backend->State() : TMediaState::Stopped) {
    case TMediaState::Playing:
        return "playing";
    case TMediaState::Paused:
        return "paused";
    case TMediaState::Stopped:
        break;
    }
    return "stopped";
}

bool TSkMedia::LoadFinished() const {
    // No player means no load has been asked for yet, and that counts as finished.
    return !Backend || !Backend->IsLoading();
}
