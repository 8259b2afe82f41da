#pragma once
// The movie player on the Flash emulator in a web view. The page (flash/player.html) runs the
// emulator; C++ reads the movie, checks its header, wraps ActionScript 1/2 movies in the host
// movie that gives frame control, and keeps the movie's state cached so that the reader's
// questions (current frame, playing) are answered at once. The page is polled while a movie is
// shown and the view visible.

#include "players/MovieBackend.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <cstddef>
#include <string>

// What a movie's page may use (ModuleEntry.cpp sets them before the engine starts): the heap of
// its scripts, and the emulator's WebAssembly memory, where a movie's own data lives. A large
// movie needs a fraction of either; with the page's process itself, the player stays below 1.5 GB.
inline constexpr std::size_t kMoviePageScriptHeapBytes = 256u << 20;
inline constexpr std::size_t kMoviePageWasmBytes = 512u << 20;
// What the page's process may hold in all: the rest of it (the pictures the page draws, the
// engine's own) is watched, and the process ended past this. CHITALKA_FLASH_PAGE_LIMIT_MB sets
// another, for tests and for whoever looks into a movie.
inline constexpr std::size_t kMoviePageProcessBytes = 1024u << 20;

class QWebChannel;
class QWebEngineView;
class TMoviePage;

// What the page calls back; its methods run on the GUI thread.
class TMovieBridge : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void PageReady();
    void Loaded(int serial, int frames, bool canSeek);
    void Failed(int serial, const QString& reason);
    void FSCommand(const QString& command, const QString& arguments);
    void FSCommandDropped(int serial, int commandChars, int argumentChars);
    void EmulatorStopped(int serial);

public slots:
    void pageReady() { emit PageReady(); }
    void loaded(int serial, int frames, bool canSeek) { emit Loaded(serial, frames, canSeek); }
    void failed(int serial, const QString& reason) { emit Failed(serial, reason); }
    void fsCommand(const QString& command, const QString& arguments) {
        emit FSCommand(command, arguments);
    }
    // The emulator stopped for good (out of its memory, or failing inside): the page is spent.
    void emulatorStopped(int serial) { emit EmulatorStopped(serial); }
    // The page dropped a movie's FSCommand that was too long (the first of a load only).
    void fsCommandDropped(int serial, int commandChars, int argumentChars) {
        emit FSCommandDropped(serial, commandChars, argumentChars);
    }
};

class TWebMovieBackend final : public QObject, public TMovieBackend {
    Q_OBJECT
public:
    // The page and the emulator come from assetsDir; the view is a child of parent.
    TWebMovieBackend(QWidget* parent, const QString& assetsDir);
    ~TWebMovieBackend() override;

    QWidget* View() override;
    void Load(const std::string& hostPath) override;
    bool IsLoaded() const override { return Loaded; }
    void Play() override;
    void Stop() override;
    void GotoFrame(int frame) override;
    int CurrentFrame() const override { return Frame; }
    int FrameCount() const override { return Frames; }
    bool IsPlaying() const override { return Playing; }
    void SetLoop(bool loop) override;
    bool CanSeek() const override { return Seekable; }

private:
    void RunScript(const QString& script);
    void SetPlaying(bool playing);
    void Fail(int serial, const std::string& reasonUtf8);
    void OnPageLoaded(int serial, int frames, bool canSeek);
    void PollState();
    void ReopenPage();
    void CheckPageMemory();
    void PassFSCommand(const QString& command, const QString& arguments);
    void NoteDroppedCommand(qsizetype commandChars, qsizetype argumentChars);

    QString AssetsDir;
    QUrl Home; // the player's page
    QPointer<QWebEngineView> ViewWidget;
    TMoviePage* Page = nullptr;
    QWebChannel* Channel = nullptr;
    TMovieBridge Bridge;
    QTimer Poll;
    QTimer MemoryCheck;
    qint64 PageLimitBytes = 0;
    bool EndedForMemory = false; // the page's process was ended for what it held
    int FailedSerial = 0;        // the load whose failure was told
    bool PageReady = false;
    bool PageOpenFailed = false;
    QStringList PendingScripts;      // a load (or its failure's message) waiting for the page
    std::string MovieName;           // the file's name (Windows-1251), for messages
    int Serial = 0;                  // the current load
    bool ToldDroppedCommand = false; // of the current load
    int Commands = 0;                // bumped by every command: a poll begun before one is stale
    int IdlePolls = 0;               // poll ticks while the movie stands
    bool Loaded = false;
    bool Seekable = false;
    bool Playing = false;
    bool Looping = false;
    int Frames = 0;
    int Frame = 0;
};
