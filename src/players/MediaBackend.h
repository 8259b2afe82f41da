#pragma once
// What the "media" object asks of a sound and video player. The real one plays through Qt
// Multimedia (QtMediaBackend.h); tests drive a fake. Positions and lengths are milliseconds;
// texts are Windows-1251.

#include <functional>
#include <memory>
#include <string>

class QWidget;

enum class TMediaState { Stopped, Playing, Paused };

class TMediaBackend {
public:
    virtual ~TMediaBackend() = default;

    // Starts opening a host file (already checked to be the disc's), closing the one before.
    // Answers later through OnLoaded or OnError. expectVideo: the file's kind promises a picture,
    // so a file that turns out to have none is reported (a missing video decoder plays the sound
    // alone without any error).
    virtual void Load(const std::string& hostPath, bool expectVideo) = 0;
    // Stops and lets go of the file (a load that failed before it reached the player).
    virtual void Close() = 0;
    // A file is open: loaded and playable.
    virtual bool IsOpen() const = 0;
    // A load was started and has neither opened nor failed yet.
    virtual bool IsLoading() const = 0;
    virtual bool HasVideo() const = 0;

    // Play asked while the file is still loading starts once it opens; asked on a file that
    // failed, it does nothing. At the end of the media, play starts again from the beginning.
    virtual void Play() = 0;
    virtual void Pause() = 0;
    // Stops and rewinds to 0.
    virtual void Stop() = 0;
    virtual long long Position() const = 0;
    virtual void SetPosition(long long ms) = 0;
    // 0 until known.
    virtual long long Length() const = 0;
    virtual TMediaState State() const = 0;

    // The file opened; Length() is known (it may be refined later through OnLengthChanged).
    std::function<void()> OnLoaded;
    std::function<void()> OnLengthChanged;
    // One report per load: why the file could not be opened (or stopped playing), for the
    // reader; opening tells which of the two.
    std::function<void(const std::string& reason, bool opening)> OnError;
    // Played to the end.
    std::function<void()> OnEnd;
    // A file expected to show a picture opened with sound alone: its video decoder is missing
    // (the player raises no error of its own for that).
    std::function<void()> OnNoVideo;
};

// Where media players come from: the real one showing its video in display (filling it), or
// the one a test installed.
using TMediaFactory = std::function<std::unique_ptr<TMediaBackend>(QWidget* display)>;
std::unique_ptr<TMediaBackend> CreateMediaBackend(QWidget* display);
// Replaces the real player (nullptr restores it).
void SetMediaFactory(TMediaFactory factory);
