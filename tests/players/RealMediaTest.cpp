// The real media player on Qt Multimedia, headless: a generated sound file played to its end,
// the demo's video showing frames in its container, and files that cannot be played each giving
// one reason. Every wait is bounded; the sound goes to GStreamer's silent sink.

#include "players/MediaFake.h"

#include "engine/StructWindow.h"

#include "SkinControl/SkSimple.h"
#include "players/QtMediaBackend.h"
#include "players/SkMedia.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLayout>
#include <QTimer>
#include <QVideoSink>
#include <QVideoWidget>
#include <QWidget>

#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

namespace {

// Set before any multimedia object exists: the GStreamer backend, its silent sink played in real
// time, and no sound server even where one runs.
const bool kHeadlessSound = [] {
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
    qputenv("GST_PLUGIN_FEATURE_RANK", "fakeaudiosink:MAX");
    qputenv("PULSE_SERVER", "unix:/nonexistent/chitalka-test-pulse");
    return true;
}();

// Generous: the machine may be busy; nothing here measures speed.
constexpr int kLimitMs = 20000;

// Runs the event loop until done() holds or the limit passes; gives done().
bool RunUntil(const std::function<bool()>& done, int limitMs = kLimitMs) {
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() > limitMs)
            loop.quit();
    });
    poll.start();
    if (!done())
        loop.exec();
    return done();
}

// Lets the loop run for a while, so that late signals of a burst arrive.
void Settle(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void PutLE(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A mono 16-bit PCM WAV file of a 440 Hz tone.
std::string SineWav(int milliseconds) {
    const int rate = 22050;
    const std::uint32_t samples = static_cast<std::uint32_t>(rate * milliseconds / 1000);
    std::string wav = "RIFF";
    PutLE(wav, 36 + samples * 2, 4);
    wav += "WAVEfmt ";
    PutLE(wav, 16, 4);
    PutLE(wav, 1, 2); // PCM
    PutLE(wav, 1, 2); // mono
    PutLE(wav, rate, 4);
    PutLE(wav, rate * 2, 4);
    PutLE(wav, 2, 2);
    PutLE(wav, 16, 2);
    wav += "data";
    PutLE(wav, samples * 2, 4);
    for (std::uint32_t i = 0; i < samples; ++i) {
        const double t = static_cast<double>(i) / rate;
        const auto value =
            static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * 440 * t));
        PutLE(wav, static_cast<std::uint16_t>(value), 2);
    }
    return wav;
}

// What a real player reported.
struct TReports {
    explicit TReports(TMediaBackend& player) {
        player.OnLoaded = [this] { ++Loaded; };
        player.OnError = [this](const std::string& reason, bool opening) {
            Errors.push_back(cp1251::ToUtf8(reason));
            Opening = opening;
        };
        player.OnEnd = [this] { ++Ended; };
        player.OnNoVideo = [this] { ++NoVideo; };
    }
    int Loaded = 0;
    int Ended = 0;
    int NoVideo = 0;
    bool Opening = false;
    std::vector<std::string> Errors;
};

TEST(RealMediaPlayer, PlaysAGeneratedSoundToItsEndAndPlaysItAgainFromTheStart) {
    ASSERT_TRUE(kHeadlessSound);
    TTempDir dir;
    // Cyrillic, a space and "#" in the name: the file is named as a local file, never parsed.
    const std::string path = dir.Write("звук #1.wav", SineWav(400)).string();
    TQtMediaBackend player(nullptr);
    TReports reports(player);
    player.Load(path, false);
    EXPECT_TRUE(player.IsLoading());
    player.Play(); // asked while loading: starts once open
    ASSERT_TRUE(RunUntil([&] { return reports.Ended > 0 || !reports.Errors.empty(); }));
    EXPECT_TRUE(reports.Errors.empty()) << reports.Errors.front();
    EXPECT_EQ(reports.Loaded, 1);
    EXPECT_TRUE(player.IsOpen());
    EXPECT_FALSE(player.HasVideo());
    EXPECT_NEAR(player.Length(), 400, 30);
    EXPECT_NEAR(player.Position(), player.Length(), 60);
    EXPECT_EQ(player.State(), TMediaState::Stopped);
    EXPECT_EQ(reports.NoVideo, 0);

    // At the end, play starts over; stop rewinds.
    player.Play();
    ASSERT_TRUE(RunUntil([&] { return player.State() == TMediaState::Playing; }));
    player.Stop();
    ASSERT_TRUE(RunUntil([&] { return player.Position() == 0; }));
    EXPECT_EQ(player.State(), TMediaState::Stopped);
}

TEST(RealMediaPlayer, PauseHoldsThePositionAndASeekWhilePausedReadsBack) {
    TTempDir dir;
    const std::string path = dir.Write("long.wav", SineWav(3000)).string();
    TQtMediaBackend player(nullptr);
    TReports reports(player);
    player.Load(path, false);
    ASSERT_TRUE(RunUntil([&] { return player.IsOpen(); }));
    player.SetPosition(1500);
    player.Pause();
    ASSERT_TRUE(RunUntil([&] { return player.State() == TMediaState::Paused; }));
    EXPECT_EQ(player.Position(), 1500);
    EXPECT_TRUE(reports.Errors.empty());
}

TEST(RealMediaPlayer, FilesItCannotOpenGiveOneReasonEach) {
    TTempDir dir;
    std::string noise;
    for (int i = 0; i < 4096; ++i)
        noise += static_cast<char>((i * 7919 + 13) % 251);
    struct TCase {
        std::string Name;
        std::string Bytes; // none: the file is missing
        std::string Reason;
    };
    for (const TCase& c : {
             TCase{"missing.wav", "", "файл не найден"},
             TCase{"noise.wav", noise, "формат файла не распознан"},
             TCase{"empty.ogg", std::string(), "файл пуст"},
         }) {
        std::string path = (dir.Path() / c.Name).string();
        if (c.Name != "missing.wav")
            path = dir.Write(c.Name, c.Bytes).string();
        TQtMediaBackend player(nullptr);
        TReports reports(player);
        player.Load(path, false);
        player.Play();
        ASSERT_TRUE(RunUntil([&] { return !reports.Errors.empty(); })) << c.Name;
        Settle(300); // the rest of the burst, if any, must not come through
        EXPECT_EQ(reports.Errors, std::vector<std::string>({c.Reason})) << c.Name;
        EXPECT_TRUE(reports.Opening) << c.Name;
        EXPECT_EQ(reports.Loaded, 0) << c.Name;
        EXPECT_FALSE(player.IsOpen()) << c.Name;
        EXPECT_FALSE(player.IsLoading()) << c.Name;
        // A play after the failure is refused instead of pretending to play.
        player.Play();
        EXPECT_EQ(player.State(), TMediaState::Stopped) << c.Name;
    }
}

TEST(RealMediaPlayer, TheDemoVideoFillsItsContainerAndShowsFrames) {
    const std::string video = CHITALKA_SOURCE_DIR "/content/demo/media/ledohod.webm";
    QWidget display;
    display.resize(320, 240);
    auto player = std::make_unique<TQtMediaBackend>(&display);
    TReports reports(*player);
    player->Load(video, true);
    player->Play();
    ASSERT_TRUE(RunUntil([&] { return player->VideoWidget() || !reports.Errors.empty(); }));
    ASSERT_TRUE(reports.Errors.empty()) << reports.Errors.front();
    int frames = 0;
    QObject::connect(player->VideoWidget()->videoSink(), &QVideoSink::videoFrameChanged, &display,
                     [&frames] { ++frames; });
    ASSERT_TRUE(RunUntil([&] { return frames >= 3; }));
    EXPECT_TRUE(player->HasVideo());
    EXPECT_NEAR(player->Length(), 10000, 100);
    EXPECT_EQ(reports.NoVideo, 0);
    display.layout()->activate();
    EXPECT_EQ(player->VideoWidget()->geometry(), display.rect());
    // Torn down while playing, the player first, then its surface.
    player.reset();
    EXPECT_EQ(display.findChild<QVideoWidget*>(), nullptr);
}

// MPEG-4 part 2 video with Vorbis sound: the sound plays wherever the good plug-ins are, the
// picture needs libav's decoder, which the reader does not install.
TEST(RealMediaPlayer, AVideoWhosePictureCannotBeDecodedIsReportedWhileItsSoundPlays) {
    TQtMediaBackend player(nullptr);
    TReports reports(player);
    player.Load(FixturePath("media/mpeg4-vorbis.mkv"), true);
    player.Play();
    ASSERT_TRUE(RunUntil([&] { return player.IsOpen() || !reports.Errors.empty(); }));
    ASSERT_TRUE(reports.Errors.empty()) << reports.Errors.front();
    if (player.HasVideo())
        GTEST_SKIP() << "this machine decodes MPEG-4 part 2 video";
    EXPECT_EQ(reports.NoVideo, 1);
    EXPECT_NEAR(player.Length(), 1000, 60);
    ASSERT_TRUE(RunUntil([&] { return reports.Ended > 0; }));
    EXPECT_TRUE(reports.Errors.empty());
}

TEST(RealMediaPlayer, TheDemoSpeechOpensWithItsLength) {
    TQtMediaBackend player(nullptr);
    TReports reports(player);
    player.Load(CHITALKA_SOURCE_DIR "/content/demo/media/kemzha.ogg", false);
    ASSERT_TRUE(RunUntil([&] { return player.IsOpen() || !reports.Errors.empty(); }));
    EXPECT_TRUE(reports.Errors.empty());
    EXPECT_GT(player.Length(), 20000);
    EXPECT_FALSE(player.HasVideo());
}

TEST(RealMediaObject, AStructureFilesPlayerPlaysToTheEndWithItsBar) {
    SetMediaFactory(nullptr);
    TStructWindow w;
    w.Dir.Write("tone.wav", SineWav(400));
    w.Dir.Write("broken.wav", "RIFF....WAVEjunk");
    w.Build("[main]\ntype=form\nwidth=400\nheight=300\n"
            "[bar]\ntype=track_bar\nwidth=200\nheight=30\n"
            "[player]\ntype=media\nload=tone.wav\ntrack_bar=bar\n");
    auto* media = w.Find<TSkMedia>("player");
    auto* bar = w.Find<TSkTrackBar>("bar");
    ASSERT_NE(media, nullptr);
    ASSERT_TRUE(RunUntil([&] {
        return media->LoadFinished() && media->StateText() == "stopped" && media->PositionMs() > 0;
    }));
    EXPECT_TRUE(w.Messages().empty());
    EXPECT_NEAR(bar->maximum(), 400, 30);
    EXPECT_EQ(bar->value(), media->PositionMs());
    EXPECT_FALSE(media->TimerActive());

    // A broken file: one message naming it, and the window goes on.
    w.Run("media_load*player*broken.wav");
    ASSERT_TRUE(RunUntil([&] { return media->LoadFinished(); }));
    Settle(300);
    ASSERT_EQ(w.Messages().size(), 1u);
    EXPECT_EQ(w.Messages()[0].rfind("Не удалось открыть файл broken.wav: ", 0), 0u)
        << w.Messages()[0];
    EXPECT_EQ(media->StateText(), "error");
    w.Run("media_load*player*tone.wav");
    ASSERT_TRUE(RunUntil([&] { return media->StateText() == "playing"; }))
        << media->StateText() << " " << media->LoadFinished() << " " << media->PositionMs();
}

} // namespace
