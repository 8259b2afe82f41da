#pragma once
// The "flash" object: a movie player placed in its parent container, with an optional track bar
// that shows and sets the frame, a timer that moves the bar while the movie plays, and the
// movie's FSCommands handed to the engine as actions ("command*arguments"). The player itself
// (TMovieBackend) is made when the object is; its module loads then, not at start-up.
//
// Frames count from 0, as the movie control's properties did (FrameNum, GotoFrame,
// CurrentFrame); the bar shows them as the control reported them.

#include "SkinControl/SkControl.h"
#include "commands/HelpAction.h"
#include "players/MovieBackend.h"

#include <QPointer>
#include <QSlider>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class TMovieSign;

class TSkFlash : public QWidget, public TSkControlData {
public:
    explicit TSkFlash(QWidget* parent);
    ~TSkFlash() override;

    // The engine's dispatcher.
    std::function<void(const RHelpAction&)> OnAction;

    // The movie control's surface.
    bool Loop() const { return LoopOn; }
    void SetLoop(bool loop);
    int FrameNum() const; // the current frame
    void SetFrameNum(int frame);
    bool Playing() const;
    int TotalFrames() const;
    void Play();
    void Stop();
    void GotoFrame(int frame);
    int CurrentFrame() const { return FrameNum(); }

    // Loads a disc's movie file (a name relative to the program folder, or absolute). A missing
    // file: "Не найден файл " and the name, the movie shown before stays. startAtFirstFrame:
    // once loaded, the movie goes to its first frame and plays (the "load" key).
    void LoadMovie(const std::string& file, bool startAtFirstFrame = false);
    const std::string& MovieFile() const { return Movie; }
    const std::string& MovieHostFile() const { return MovieHost; }
    // The movie commands: load and play; a playing movie stops, a stopped one goes a frame back
    // and plays; stop on the first frame.
    void LoadAndPlay(const std::string& file);
    void PauseOrResume();
    void StopAtFirstFrame();
    void BindTrackBar(QSlider* bar);
    QSlider* TrackBar() const { return Bar; }
    // Opens the movie in the outside viewer the settings name ("ViewFlash"), else with the
    // desktop; never when the program runs from a CD-ROM.
    void ViewExternally();

    // For the author's dump: whether the last load has finished (loaded or failed) and why it
    // failed.
    bool LoadFinished() const { return Finished; }
    const std::string& LoadError() const { return Error; }
    bool HasPlayer() const { return Backend != nullptr; }
    // What stands over the movie's area: the loading sign until the first frame, the reason when
    // the movie could not be shown; empty once it shows.
    const std::string& SignText() const;
    bool SignLoading() const;
    bool TimerActive() const { return Timer.isActive(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void SeekStart();
    void SeekEnd();
    void Tick();
    void Loaded();
    void Failed(const std::string& message);
    void FSCommand(const std::string& command, const std::string& arguments);
    void Send(const std::string& command);

    TMovieSign* Sign; // a child: goes with the widget
    std::unique_ptr<TMovieBackend> Backend;
    std::string BackendError; // why there is no player
    std::string Movie;
    std::string MovieHost;           // where the movie was read from
    bool ToldDroppedCommand = false; // of the movie loaded last
    bool LoopOn = false;
    // What the reader (or the "load" key) asked while the movie was loading.
    std::optional<bool> PlayWhenLoaded;
    std::optional<int> FrameWhenLoaded;
    bool Loading() const { return Backend && !Finished; }
    bool Finished = true;
    std::string Error;
    QPointer<QSlider> Bar;
    QTimer Timer;
};
