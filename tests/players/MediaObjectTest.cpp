// The "media" object as structure files place it, over a fake player: its keys and commands, the
// track bar taken over for seeking, the position timer, and files the disc does not hold.

#include "players/MediaFake.h"

#include "engine/StructWindow.h"

#include "SkinControl/SkSimple.h"
#include "archive/Utils.h"
#include "players/SkMedia.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

const char* const kBarAndPlayer = "[main]\ntype=form\nwidth=400\nheight=300\n"
                                  "[bar]\ntype=track_bar\nwidth=200\nheight=30\n"
                                  "[player]\ntype=media\n";

// A window with a bar and a player over fake players; the commands it hands on are recorded.
struct TMediaWindow : TStructWindow {
    TMediaWindow() {
        OnAction = [this](const RHelpAction& action) {
            Handed.push_back(cp1251::ToUtf8(action.Command));
        };
        File("clip.wav", "RIFF");
    }
    // Builds the window: the player's own keys after the bar and the player's type.
    void Place(const std::string& playerKeys) {
        Build(kBarAndPlayer + playerKeys);
        Bar = Find<TSkTrackBar>("bar");
        Media = Find<TSkMedia>("player");
    }
    // The window with clip.wav loaded by the key and opened at 5 s.
    void PlaceOpened() {
        Place("load=clip.wav\ntrack_bar=bar\n");
        Fakes.Last->Opens(5000);
        Fakes.Last->Calls.clear();
    }
    void Mouse(QEvent::Type type, QPoint at) const {
        QMouseEvent event(type, QPointF(at), QPointF(Bar->mapToGlobal(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(Bar, &event);
    }

    TFakeMediaFactory Fakes;
    std::vector<std::string> Handed;
    TSkTrackBar* Bar = nullptr;
    TSkMedia* Media = nullptr;
};

using Calls = std::vector<std::string>;

TEST(MediaObject, LoadsByItsKeyFromTheProgramFolderAndPlaysOnceOpen) {
    TMediaWindow w;
    w.Place("load=clip.wav\ntrack_bar=bar\n");
    ASSERT_NE(w.Media, nullptr);
    ASSERT_NE(w.Fakes.Last, nullptr);
    EXPECT_FALSE(w.Media->isVisible());
    const Calls& calls = w.Fakes.Last->Calls;
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], "load " + (w.Dir.Path() / "clip.wav").string());
    EXPECT_EQ(calls[1], "play");
    EXPECT_FALSE(w.Fakes.Last->ExpectedVideo);
    EXPECT_EQ(w.Media->FileName(), ProgramDir() + "clip.wav");
    EXPECT_FALSE(w.Media->LoadFinished());
    EXPECT_TRUE(w.Media->TimerActive());
    // The length arrives with the open file and becomes the bar's maximum.
    EXPECT_EQ(w.Bar->maximum(), 10);
    w.Fakes.Last->Opens(5000);
    EXPECT_EQ(w.Bar->maximum(), 5000);
    EXPECT_TRUE(w.Media->LoadFinished());
    EXPECT_EQ(w.Media->LengthMs(), 5000);
    EXPECT_TRUE(w.Messages().empty());
}

TEST(MediaObject, DraggingTheBarHoldsThePlayerAndPlaysFromWhereItIsLetGo) {
    TMediaWindow w;
    w.PlaceOpened();
    w.Fakes.Last->Play();
    w.Fakes.Last->Calls.clear();
    // A press on the groove three quarters along moves the bar there first.
    w.Mouse(QEvent::MouseButtonPress, QPoint(150, 15));
    const int pressed = w.Bar->value();
    EXPECT_GT(pressed, 3000);
    EXPECT_LT(pressed, 4500);
    EXPECT_EQ(w.Fakes.Last->Calls, Calls({"pause"}));
    EXPECT_FALSE(w.Media->TimerActive());
    EXPECT_EQ(w.Handed, Calls({"media_track_down*" + std::to_string(pressed)}));
    EXPECT_EQ(w.Media->StateText(), "paused");

    w.Bar->setValue(2500); // dragged there
    w.Mouse(QEvent::MouseButtonRelease, QPoint(100, 15));
    EXPECT_EQ(w.Fakes.Last->Calls, Calls({"pause", "seek 2500", "play"}));
    EXPECT_TRUE(w.Media->TimerActive());
    EXPECT_EQ(w.Handed.back(), "media_track_up*2500");
    EXPECT_EQ(w.Media->StateText(), "playing");

    // Other buttons are the bar's alone.
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(50, 15), QPointF(50, 15), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(w.Bar, &right);
    EXPECT_EQ(w.Handed.size(), 2u);
}

TEST(MediaObject, AKeyOnTheBarStepsThroughTheMediaAtOnce) {
    TMediaWindow w;
    w.PlaceOpened();
    EXPECT_EQ(w.Bar->singleStep(), 50);
    EXPECT_EQ(w.Bar->pageStep(), 500);
    for (const auto& [key, position] :
         {std::pair{Qt::Key_Right, 50}, std::pair{Qt::Key_PageUp, 550}}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w.Bar, &press);
        EXPECT_EQ(w.Fakes.Last->Calls.back(), "seek " + std::to_string(position));
    }
    EXPECT_TRUE(w.Handed.empty()); // only the mouse sends the bar's actions
}

TEST(MediaObject, TheTimerCopiesThePositionWhilePlayingOnly) {
    TMediaWindow w;
    w.PlaceOpened();
    w.Fakes.Last->Where = 1234;
    w.Media->TimerTick();
    EXPECT_EQ(w.Bar->value(), 1234);
    EXPECT_EQ(w.Media->PositionMs(), 1234);

    w.Run("media_pause*player");
    EXPECT_EQ(w.Fakes.Last->Calls, Calls({"pause"}));
    EXPECT_FALSE(w.Media->TimerActive());
    w.Run("media_play*player");
    EXPECT_TRUE(w.Media->TimerActive());
    EXPECT_EQ(w.Fakes.Last->Calls.back(), "play");

    // At the end the bar shows the end and the timer rests.
    w.Fakes.Last->Ends();
    EXPECT_EQ(w.Bar->value(), 5000);
    EXPECT_FALSE(w.Media->TimerActive());
    EXPECT_EQ(w.Media->StateText(), "stopped");
}

TEST(MediaObject, StopRewindsThePlayerAndTheBar) {
    TMediaWindow w;
    w.PlaceOpened();
    w.Fakes.Last->Where = 2000;
    w.Media->TimerTick();
    w.Run("media_stop*player");
    EXPECT_EQ(w.Fakes.Last->Calls, Calls({"stop"}));
    EXPECT_EQ(w.Bar->value(), 0);
    EXPECT_EQ(w.Media->PositionMs(), 0);
    EXPECT_FALSE(w.Media->TimerActive());
}

TEST(MediaObject, StopOnAPlayerThatNeverOpenedAFileOnlyResetsTheBar) {
    TMediaWindow w;
    w.Place("track_bar=bar\n");
    w.Bar->setValue(7);
    w.Run("media_stop*player");
    EXPECT_EQ(w.Bar->value(), 0);
    EXPECT_EQ(w.Fakes.Made, 0);
    EXPECT_EQ(w.Media->StateText(), "stopped");
    EXPECT_TRUE(w.Media->LoadFinished());
    // Play and pause have nothing to drive either.
    w.Run("media_play*player//media_pause*player");
    EXPECT_EQ(w.Fakes.Made, 0);
    EXPECT_TRUE(w.Messages().empty());
}

TEST(MediaObject, TheLoadCommandTakesItsFileFromTheProgramFolder) {
    TMediaWindow w;
    w.File("video/river.webm", "x");
    w.Place("");
    w.Run("media_load*player*video/river.webm");
    ASSERT_NE(w.Fakes.Last, nullptr);
    EXPECT_EQ(w.Fakes.Last->Calls.at(0), "load " + (w.Dir.Path() / "video/river.webm").string());
    EXPECT_TRUE(w.Fakes.Last->ExpectedVideo);
    EXPECT_EQ(w.Media->FileName(), "video/river.webm");
    // Without a bar the timer has nothing to move, yet playing starts it as the player says.
    w.Fakes.Last->Opens(800);
    EXPECT_EQ(w.Media->LengthMs(), 800);
    // A second load closes the first file and reuses the player.
    w.Run("media_load*player*clip.wav");
    EXPECT_EQ(w.Fakes.Made, 1);
    EXPECT_EQ(w.Fakes.Last->Calls.at(2), "close");
    EXPECT_EQ(w.Fakes.Last->Calls.at(3), "load " + (w.Dir.Path() / "clip.wav").string());
}

TEST(MediaObject, FilesItCannotPlayAreNamedInOneMessage) {
    TTempDir elsewhere;
    elsewhere.Write("outside.wav", "RIFF");
    const std::string outside = (elsewhere.Path() / "outside.wav").string();
    struct TCase {
        std::string Command;
        std::string Message;
    };
    for (const TCase& c : {
             TCase{"media_load*player*nothing.wav",
                   "Не удалось открыть файл nothing.wav: файл не найден"},
             TCase{"media_load*player*" + outside, "Файл вне диска не открыт: " + outside},
         }) {
        TMediaWindow w;
        w.Place("track_bar=bar\n");
        w.Run(c.Command);
        EXPECT_EQ(w.Messages(), Calls({c.Message})) << c.Command;
        EXPECT_EQ(w.Media->StateText(), "error") << c.Command;
        EXPECT_TRUE(w.Media->LoadFinished()) << c.Command;
        EXPECT_FALSE(w.Media->TimerActive()) << c.Command;
        EXPECT_EQ(w.Fakes.Made, 0) << c.Command; // nothing reached a player
    }
}

TEST(MediaObject, TheKeysMissingFileIsNamedWithTheProgramFolder) {
    TMediaWindow w;
    w.Place("load=absent.ogg\n");
    EXPECT_EQ(w.Messages(), Calls({"Не удалось открыть файл " + cp1251::ToUtf8(ProgramDir()) +
                                   "absent.ogg: файл не найден"}));
    // The window goes on working.
    w.Run("media_load*player*clip.wav");
    EXPECT_EQ(w.Media->StateText(), "stopped");
    EXPECT_EQ(w.Fakes.Made, 1);
}

TEST(MediaObject, ThePlayersFailuresReachTheReader) {
    TMediaWindow w;
    w.Place("load=clip.wav\ntrack_bar=bar\n");
    w.Fakes.Last->Fails(W("файл повреждён"));
    EXPECT_EQ(w.Messages(), Calls({"Не удалось открыть файл " + cp1251::ToUtf8(ProgramDir()) +
                                   "clip.wav: файл повреждён"}));
    EXPECT_EQ(w.Media->StateText(), "error");
    EXPECT_FALSE(w.Media->TimerActive());

    // A new load forgets the failure; a failure while playing says so.
    w.Run("media_load*player*clip.wav");
    EXPECT_EQ(w.Media->StateText(), "stopped");
    w.Fakes.Last->Opens(1000);
    w.Fakes.Last->Fails(W("поток данных файла не читается"), false);
    EXPECT_EQ(w.Messages().back(),
              "Ошибка при воспроизведении файла clip.wav: поток данных файла не читается");
}

TEST(MediaObject, APictureThatCannotBeShownIsReported) {
    TMediaWindow w;
    w.File("film.webm", "x");
    w.Place("load=film.webm\n");
    w.Fakes.Last->OnNoVideo();
    ASSERT_EQ(w.Messages().size(), 1u);
    EXPECT_NE(w.Messages()[0].find("film.webm"), std::string::npos);
    EXPECT_NE(w.Messages()[0].find("нет декодера видео"), std::string::npos);
}

TEST(MediaObject, VideoIsExpectedFromTheKindOfFile) {
    for (const char* name : {"a.webm", "A.AVI", "river.mp4", "b.ogv", "c.mkv", "d.mpg"})
        EXPECT_TRUE(TSkMedia::ExpectsVideo(name)) << name;
    for (const char* name : {"a.wav", "b.ogg", "c.mp3", "webm", "d.opus", ""})
        EXPECT_FALSE(TSkMedia::ExpectsVideo(name)) << name;
}

TEST(MediaObject, ABarBoundToAnOpenPlayerTakesItsLength) {
    TMediaWindow w;
    w.Place("load=clip.wav\n");
    w.Fakes.Last->Opens(3000);
    w.Media->BindTrackBar(w.Bar);
    EXPECT_EQ(w.Bar->maximum(), 3000);
    // Unbound, the bar is left alone.
    w.Media->BindTrackBar(nullptr);
    w.Mouse(QEvent::MouseButtonPress, QPoint(150, 15));
    w.Mouse(QEvent::MouseButtonRelease, QPoint(150, 15));
    EXPECT_TRUE(w.Handed.empty());
}

TEST(MediaObject, UnknownPlayersAreReported) {
    TMediaWindow w;
    w.Place("");
    w.Run("media_play*nobody");
    ASSERT_EQ(w.Messages().size(), 1u);
    EXPECT_NE(w.Messages()[0].find("nobody"), std::string::npos);
}

} // namespace
