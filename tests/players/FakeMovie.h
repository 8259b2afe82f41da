#pragma once
// A movie player that plays nothing: it answers loads at the next turn of the event loop (or
// after the delay it is given) with
// the frame count it was given and records what it was asked, so the "flash" object's timers,
// bar and actions can be followed without the web engine.

#include "players/MovieBackend.h"
#include "players/MovieModule.h"

#include <QTimer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class TFakeMovie : public TMovieBackend {
public:
    struct TState {
        int Frames = 30;
        int Frame = 0;
        bool Playing = false;
        bool Loop = false;
        bool Fail = false;              // the next load fails
        int LoadDelayMs = 0;            // how long a load takes
        std::vector<std::string> Calls; // "load NAME", "play", "stop", "goto N", "loop 0|1"
        TFakeMovie* Player = nullptr;   // the living one
    };
    explicit TFakeMovie(TState& state) : State(state) { State.Player = this; }
    ~TFakeMovie() override {
        if (State.Player == this)
            State.Player = nullptr;
    }

    QWidget* View() override { return &Surface; }
    void Load(const std::string& hostPath) override {
        State.Calls.push_back("load " + hostPath);
        Loaded = false;
        QTimer::singleShot(State.LoadDelayMs, &Surface, [this] {
            if (State.Fail) {
                if (OnError)
                    OnError("broken movie");
                return;
            }
            Loaded = true;
            State.Frame = 0;
            State.Playing = true; // movies start by themselves
            if (OnLoaded)
                OnLoaded();
        });
    }
    bool IsLoaded() const override { return Loaded; }
    void Play() override {
        State.Calls.push_back("play");
        State.Playing = true;
    }
    void Stop() override {
        State.Calls.push_back("stop");
        State.Playing = false;
    }
    void GotoFrame(int frame) override {
        State.Calls.push_back("goto " + std::to_string(frame));
        State.Frame = frame;
    }
    int CurrentFrame() const override { return State.Frame; }
    int FrameCount() const override { return Loaded ? State.Frames : 0; }
    bool IsPlaying() const override { return State.Playing; }
    void SetLoop(bool loop) override {
        State.Calls.push_back(std::string("loop ") + (loop ? "1" : "0"));
        State.Loop = loop;
    }
    bool CanSeek() const override { return true; }

    // The movie runs FSCommand.
    void Command(const std::string& command, const std::string& arguments) {
        if (OnFSCommand)
            OnFSCommand(command, arguments);
    }

private:
    TState& State;
    QWidget Surface;
    bool Loaded = false;
};

// Installs fake players for the guard's lifetime.
class TFakeMovieGuard {
public:
    TFakeMovieGuard() {
        SetMovieFactory([this](QWidget* parent, std::string&) -> std::unique_ptr<TMovieBackend> {
            Parents.push_back(parent);
            return std::make_unique<TFakeMovie>(State);
        });
    }
    ~TFakeMovieGuard() { SetMovieFactory(nullptr); }
    TFakeMovieGuard(const TFakeMovieGuard&) = delete;
    TFakeMovieGuard& operator=(const TFakeMovieGuard&) = delete;
    TFakeMovie::TState State;
    std::vector<QWidget*> Parents; // what each player was made in
};
