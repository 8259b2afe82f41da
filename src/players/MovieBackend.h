#pragma once
// What the "flash" object asks of a movie player. The real one runs a Flash emulator in a web
// view and lives in a module loaded on first use (MovieModule.h), so a window without movies
// never loads the web engine; tests drive a fake.
//
// Frames count from 0 here, as the movie control the structure files were written for counted
// them: GotoFrame(0) is the first frame, CurrentFrame() of the first frame is 0. Texts are
// Windows-1251.

#include <cstddef>
#include <functional>
#include <string>

// The longest FSCommand a movie may send, in characters: a command for the dispatcher and its
// parameters need no more. A longer one is dropped whole (cut short, it would be another
// command), and the first of a movie is noted on standard error.
inline constexpr std::size_t kMaxFSCommandChars = 256;
inline constexpr std::size_t kMaxFSArgumentChars = 4096;

class QWidget;

class TMovieBackend {
public:
    virtual ~TMovieBackend() = default;

    // The widget that shows the movie; the caller places it in the parent container.
    virtual QWidget* View() = 0;

    // Starts loading a movie from a host file (already checked to be the disc's). Answers later
    // through OnLoaded or OnError; a load replaces the movie shown before.
    virtual void Load(const std::string& hostPath) = 0;
    virtual bool IsLoaded() const = 0;

    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual void GotoFrame(int frame) = 0;
    virtual int CurrentFrame() const = 0;
    virtual int FrameCount() const = 0;
    virtual bool IsPlaying() const = 0;
    virtual void SetLoop(bool loop) = 0;
    // False where the movie's timeline cannot be driven (ActionScript 3 movies): play and stop
    // still work, frames are what can be known.
    virtual bool CanSeek() const = 0;

    // The movie ran FSCommand(command, arguments).
    std::function<void(const std::string& command, const std::string& arguments)> OnFSCommand;
    std::function<void()> OnLoaded;
    // The movie could not be loaded or the player failed; the text is for the reader.
    std::function<void(const std::string& message)> OnError;
};
