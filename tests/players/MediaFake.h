#pragma once
// A media player that only records what it is asked and answers when the test says: loads
// finish, fail and end on the test's word, so the "media" object's behaviour is seen without
// any sound.

#include "players/MediaBackend.h"

#include <memory>
#include <string>
#include <vector>

class TFakeMedia : public TMediaBackend {
public:
    void Load(const std::string& hostPath, bool expectVideo) override {
        Calls.push_back("load " + hostPath);
        ExpectedVideo = expectVideo;
        Loading = true;
        Open = false;
        Current = TMediaState::Stopped;
    }
    void Close() override {
        Calls.push_back("close");
        Loading = Open = false;
        Current = TMediaState::Stopped;
    }
    bool IsOpen() const override { return Open; }
    bool IsLoading() const override { return Loading; }
    bool HasVideo() const override { return false; }
    void Play() override {
        Calls.push_back("play");
        if (Open)
            Current = TMediaState::Playing;
    }
    void Pause() override {
        Calls.push_back("pause");
        if (Open)
            Current = TMediaState::Paused;
    }
    void Stop() override {
        Calls.push_back("stop");
        if (Open) {
            Current = TMediaState::Stopped;
            Where = 0;
        }
    }
    long long Position() const override { return Where; }
    void SetPosition(long long ms) override {
        Calls.push_back("seek " + std::to_string(ms));
        Where = ms;
    }
    long long Length() const override { return Open ? Duration : 0; }
    TMediaState State() const override { return Current; }

    // The file opened with that length.
    void Opens(long long length) {
        Loading = false;
        Open = true;
        Duration = length;
        if (OnLoaded)
            OnLoaded();
    }
    void Fails(const std::string& reason, bool opening = true) {
        Loading = Open = false;
        if (OnError)
            OnError(reason, opening);
    }
    void Ends() {
        Where = Duration;
        Current = TMediaState::Stopped;
        if (OnEnd)
            OnEnd();
    }

    std::vector<std::string> Calls;
    bool ExpectedVideo = false;
    bool Loading = false;
    bool Open = false;
    long long Duration = 0;
    long long Where = 0;
    TMediaState Current = TMediaState::Stopped;
};

// Installs a factory of fakes while it lives; Last is the one made most recently.
class TFakeMediaFactory {
public:
    TFakeMediaFactory() {
        SetMediaFactory([this](QWidget*) {
            auto fake = std::make_unique<TFakeMedia>();
            Last = fake.get();
            ++Made;
            return fake;
        });
    }
    ~TFakeMediaFactory() { SetMediaFactory(nullptr); }
    TFakeMediaFactory(const TFakeMediaFactory&) = delete;
    TFakeMediaFactory& operator=(const TFakeMediaFactory&) = delete;

    TFakeMedia* Last = nullptr;
    int Made = 0;
};
