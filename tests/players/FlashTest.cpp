// The "flash" object on a fake player: loading, the track bar's choreography, the timer, the
// movie's commands and the flash_* actions, on windows built from small structure files.

#include "engine/StructWindow.h"
#include "players/FakeMovie.h"

#include "SkinControl/SkSimple.h"
#include "players/PlayerEvents.h"
#include "players/SkFlash.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

constexpr const char* kWindow = "[w]\ntype=form\nwidth=400\nheight=300\n"
                                "[bar]\ntype=track_bar\nleft=0\ntop=260\nwidth=400\nheight=30\n";

void Settle() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// A left-button press or release at the bar's left end, where a dragging reader starts.
void Mouse(QSlider* bar, QEvent::Type type) {
    const QPointF at(2, bar->height() / 2.0);
    QMouseEvent event(type, at, bar->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(bar, &event);
}

class FlashTest : public ::testing::Test {
protected:
    TFakeMovieGuard Movies;
    TStructWindow Window;
    std::vector<std::string> Actions;

    void SetUp() override {
        Window.File("movies/map.swf", "FWS");
        Window.OnAction = [this](const RHelpAction& action) { Actions.push_back(action.Command); };
    }
    void Build(const std::string& flashKeys) {
        Window.Build(std::string(kWindow) +
                     "[movie]\ntype=flash\nleft=0\ntop=0\nwidth=400\n"
                     "height=250\n" +
                     flashKeys);
        Settle();
    }
    TSkFlash* Flash() const { return Window.Find<TSkFlash>("movie"); }
    TSkTrackBar* Bar() const { return Window.Find<TSkTrackBar>("bar"); }
    std::vector<std::string>& Calls() { return Movies.State.Calls; }
};

TEST_F(FlashTest, TheLoadKeyLoadsTheDiscsMovieThenStartsAtTheFirstFrameWithTheBarSized) {
    Build("track_bar=bar\nload=movies\\map.swf\nloop=true\n");
    ASSERT_NE(Flash(), nullptr);
    EXPECT_TRUE(Window.Messages().empty());
    EXPECT_TRUE(Flash()->Loop());
    EXPECT_EQ(Calls().back(), "play");
    EXPECT_NE(std::find(Calls().begin(), Calls().end(), "goto 0"), Calls().end());
    EXPECT_EQ(Calls().front(), "loop 0"); // made without looping, then the key
    EXPECT_EQ(Bar()->maximum(), 30);
    EXPECT_TRUE(Flash()->TimerActive());
    EXPECT_TRUE(Flash()->LoadFinished());
    EXPECT_NE(Flash()->MovieFile().find("map.swf"), std::string::npos);
}

TEST_F(FlashTest, WithoutABarTheTimerNeverRuns) {
    Build("load=movies\\map.swf\n");
    EXPECT_FALSE(Flash()->TimerActive());
    Window.Run("flash_load*movie*movies\\map.swf");
    Settle();
    EXPECT_FALSE(Flash()->TimerActive());
}

TEST_F(FlashTest, ReleasingTheBarAtTenGoesOnFromFrameNineAndReportsTheFrame) {
    Build("track_bar=bar\nload=movies\\map.swf\n");
    Calls().clear();
    Mouse(Bar(), QEvent::MouseButtonPress);
    EXPECT_FALSE(Flash()->TimerActive());
    EXPECT_EQ(Calls(), (std::vector<std::string>{"stop"}));
    Bar()->setValue(10); // dragged
    Mouse(Bar(), QEvent::MouseButtonRelease);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"stop", "goto 9", "play"}));
    EXPECT_TRUE(Flash()->TimerActive());
    EXPECT_EQ(Actions, (std::vector<std::string>{"flash_track*9"}));
}

TEST_F(FlashTest, TheTimerMovesAnEnabledBarOnly) {
    Build("track_bar=bar\nload=movies\\map.swf\n");
    Movies.State.Frame = 17;
    QTimer::singleShot(700, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    EXPECT_EQ(Bar()->value(), 17);
    Bar()->setEnabled(false);
    Movies.State.Frame = 21;
    QTimer::singleShot(700, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    EXPECT_EQ(Bar()->value(), 17);
}

TEST_F(FlashTest, TheMoviesCommandsReachTheDispatcherAsOneActionEvenWithoutArguments) {
    Build("load=movies\\map.swf\n");
    ASSERT_NE(Movies.State.Player, nullptr);
    std::vector<std::string> sent;
    const auto dispatch = Flash()->OnAction;
    Flash()->OnAction = [&](const RHelpAction& action) {
        sent.push_back(action.Command);
        dispatch(action);
    };
    Movies.State.Player->Command("chapter", "");
    Movies.State.Player->Command("open", W("реки*2"));
    EXPECT_EQ(Utf8Texts(sent), (std::vector<std::string>{"chapter*", "open*реки*2"}));
    // Commands the dispatcher does not know go on to the window's owner.
    EXPECT_EQ(Utf8Texts(Actions), (std::vector<std::string>{"chapter", "open*реки*2"}));
}

// Megabytes in a command would hold the reader up in the dispatcher and its messages; a command
// longer than any command can be is dropped, whichever player sent it.
TEST_F(FlashTest, OverlongMovieCommandsAreDroppedAndShorterOnesStillPass) {
    Build("load=movies\\map.swf\n");
    ASSERT_NE(Movies.State.Player, nullptr);
    std::vector<std::string> sent;
    Flash()->OnAction = [&](const RHelpAction& action) { sent.push_back(action.Command); };
    const std::string longest(kMaxFSArgumentChars, 'a');
    Movies.State.Player->Command("big", std::string(10u << 20, 'x'));
    Movies.State.Player->Command(std::string(kMaxFSCommandChars + 1, 'c'), "");
    Movies.State.Player->Command("big", longest + "a");
    Movies.State.Player->Command("fits", longest);
    Movies.State.Player->Command("after", "ok");
    EXPECT_EQ(sent, (std::vector<std::string>{"fits*" + longest, "after*ok"}));
}

TEST_F(FlashTest, AMovieCommandIsCarriedOutAsACommandString) {
    // A built-in command goes no further than the dispatcher.
    Build("track_bar=bar\nload=movies\\map.swf\n");
    Calls().clear();
    Movies.State.Player->Command("flash_stop", "movie");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"stop", "goto 0"}));
    EXPECT_TRUE(Actions.empty());
}

TEST_F(FlashTest, PauseStopsAPlayingMovieAndResumesAStoppedOneAFrameBack) {
    Build("load=movies\\map.swf\n");
    Movies.State.Frame = 12;
    Calls().clear();
    Window.Run("flash_pause*movie");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"stop"}));
    Window.Run("flash_pause*movie");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"stop", "goto 11", "play"}));
    Calls().clear();
    Window.Run("flash_stop*movie");
    Window.Run("flash_play*movie");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"stop", "goto 0", "play"}));
}

TEST_F(FlashTest, WhatTheReaderAsksWhileTheMovieLoadsIsDoneOnceItHasLoaded) {
    // Stop pressed before the movie arrived: it stays stopped on its first frame.
    Window.Build(std::string(kWindow) + "[movie]\ntype=flash\nwidth=400\nheight=250\n"
                                        "load=movies\\map.swf\n");
    Window.Run("flash_stop*movie");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"loop 0", "load " + Flash()->MovieHostFile()}));
    Settle();
    EXPECT_EQ(Calls().back(), "stop");
    EXPECT_FALSE(Movies.State.Playing);
    EXPECT_EQ(Movies.State.Frame, 0);

    // A frame chosen while a movie loads is where it goes on from.
    Calls().clear();
    Window.Run("flash_load*movie*movies\\map.swf");
    Flash()->GotoFrame(7);
    Settle();
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"load " + Flash()->MovieHostFile(), "goto 7", "play"}));
}

TEST_F(FlashTest, AMissingMovieIsNamedAndThePreviousOneStays) {
    Build("load=movies\\map.swf\n");
    Calls().clear();
    Window.Run("flash_load*movie*movies\\gone.swf");
    EXPECT_EQ(Window.Messages(), (std::vector<std::string>{"Не найден файл movies\\gone.swf"}));
    EXPECT_NE(Flash()->MovieFile().find("map.swf"), std::string::npos);
    // The play that follows a load still reaches the movie shown.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"play"}));
}

TEST_F(FlashTest, AMovieOutsideTheDiscIsRefusedAndNotRead) {
    Build("");
    Window.Run("flash_load*movie*/etc/hostname");
    ASSERT_EQ(Window.Messages().size(), 1u);
    EXPECT_NE(Window.Messages()[0].find("вне диска"), std::string::npos) << Window.Messages()[0];
    EXPECT_EQ(std::count_if(Calls().begin(), Calls().end(),
                            [](const std::string& c) { return c.rfind("load", 0) == 0; }),
              0);
}

TEST_F(FlashTest, APlayerThatFailsToLoadSaysWhyAndStopsTheBar) {
    Movies.State.Fail = true;
    Build("track_bar=bar\nload=movies\\map.swf\n");
    EXPECT_EQ(Window.Messages(), (std::vector<std::string>{"broken movie"}));
    EXPECT_FALSE(Flash()->TimerActive());
    EXPECT_TRUE(Flash()->LoadFinished());
    EXPECT_EQ(Flash()->LoadError(), "broken movie");
}

TEST_F(FlashTest, ViewingOutsideUsesTheConfiguredViewerWithMovieAndFrameElseTheDesktop) {
    Build("load=movies\\map.swf\n");
    Movies.State.Frame = 4;
    Window.Run("flash_view*movie");
    ASSERT_EQ(Window.ShellLog.Opened.size(), 1u);
    EXPECT_NE(Window.ShellLog.Opened[0].File.find("map.swf"), std::string::npos);
    EXPECT_EQ(Window.ShellLog.Opened[0].Verb, "open");

    Window.Store.WriteString("\\Software\\Tavrel\\Marovind", "ViewFlash", "/usr/bin/viewer");
    Window.Run("flash_view*movie");
    ASSERT_EQ(Window.ShellLog.Opened.size(), 2u);
    EXPECT_EQ(Window.ShellLog.Opened[1].File, "/usr/bin/viewer");
    const std::string& parameters = Window.ShellLog.Opened[1].Parameters;
    EXPECT_EQ(parameters.substr(parameters.size() - 3), "\"4\"");
    EXPECT_EQ(parameters.front(), '"');
    EXPECT_NE(parameters.find("map.swf\" "), std::string::npos);
}

// The player is made as the window's build begins, before the objects in front of it in the
// file, so that its start goes on while they are built; the object then takes that one.
TEST_F(FlashTest, ThePlayerIsMadeForTheWindowBeforeItsObjectsAndTheObjectTakesIt) {
    Window.Build(std::string(kWindow) +
                 "[box]\ntype=panel\nleft=0\ntop=0\nwidth=400\nheight=250\n"
                 "[movie]\ntype=flash\nmaster=box\nleft=0\ntop=0\nwidth=400\nheight=250\n"
                 "load=movies\\map.swf\n");
    ASSERT_EQ(Movies.Parents.size(), 1u);
    EXPECT_EQ(Movies.Parents[0], Window.Form.get());
    ASSERT_NE(Movies.State.Player, nullptr);
    EXPECT_EQ(Movies.State.Player->View()->parentWidget(), Flash());
    Settle();
    EXPECT_EQ(Flash()->TotalFrames(), 30);

    // A second movie object in the same window makes a player of its own.
    Window.Build(std::string(kWindow) +
                 "[one]\ntype=flash\nleft=0\ntop=0\nwidth=100\nheight=100\n"
                 "[two]\ntype=flash\nleft=100\ntop=0\nwidth=100\nheight=100\n");
    EXPECT_EQ(Movies.Parents.size(), 3u);
}

// From the moment a movie is asked for until its first frame a sign says it is coming; a movie
// that cannot be shown leaves the reason in its place.
TEST_F(FlashTest, ASignStandsOverTheMovieUntilItShowsOrSaysWhyNot) {
    Window.Build(std::string(kWindow) +
                 "[movie]\ntype=flash\nleft=0\ntop=0\nwidth=400\nheight=250\n"
                 "load=movies\\map.swf\n");
    EXPECT_TRUE(Flash()->SignLoading());
    EXPECT_EQ(Flash()->SignText(), W("Загрузка ролика…"));
    Settle();
    EXPECT_FALSE(Flash()->SignLoading());
    EXPECT_EQ(Flash()->SignText(), "");

    Movies.State.Fail = true;
    Window.Run("flash_load*movie*movies\\map.swf");
    EXPECT_TRUE(Flash()->SignLoading());
    Settle();
    EXPECT_FALSE(Flash()->SignLoading());
    EXPECT_EQ(Flash()->SignText(), "broken movie");
    // The next load puts the sign back, and its first frame clears the reason.
    Movies.State.Fail = false;
    Window.Run("flash_load*movie*movies\\map.swf");
    EXPECT_TRUE(Flash()->SignLoading());
    Settle();
    EXPECT_EQ(Flash()->SignText(), "");
}

// The author's preview waits for its players asleep in the event loop: asked again on a player's
// word and now and then, not in a loop that spins until the movie arrives.
TEST_F(FlashTest, TheWaitForPlayersSleepsUntilTheMovieHasLoaded) {
    Movies.State.LoadDelayMs = 400;
    Window.Build(std::string(kWindow) +
                 "[movie]\ntype=flash\nleft=0\ntop=0\nwidth=400\nheight=250\n"
                 "load=movies\\map.swf\n");
    int asked = 0;
    QElapsedTimer took;
    took.start();
    EXPECT_TRUE(WaitForPlayerLoads([this] { return Flash()->LoadFinished(); }, 60000,
                                   [&asked] { ++asked; }));
    const qint64 elapsed = took.elapsed();
    // Back on the movie's word, long before the limit; a spinning wait asks thousands of times
    // in the time this one asks a handful.
    EXPECT_LT(elapsed, 30000);
    EXPECT_LE(asked, 3 + elapsed / 100) << elapsed << " ms";

    // A load that never ends is waited for to the limit, just as quietly.
    Movies.State.LoadDelayMs = 60000;
    Window.Run("flash_load*movie*movies\\map.swf");
    asked = 0;
    took.restart();
    EXPECT_FALSE(
        WaitForPlayerLoads([this] { return Flash()->LoadFinished(); }, 600, [&asked] { ++asked; }));
    EXPECT_GE(took.elapsed(), 600);
    EXPECT_LE(asked, 3 + took.elapsed() / 100) << took.elapsed() << " ms";
}

TEST_F(FlashTest, ViewingOutsideSaysSoWhenNoProgramTakesTheMovie) {
    Build("load=movies\\map.swf\n");
    Window.ShellLog.Opens = false;
    Window.Run("flash_view*movie");
    ASSERT_EQ(Window.ShellLog.Opened.size(), 1u);
    EXPECT_EQ(Window.Messages(),
              (std::vector<std::string>{"Нет программы, которая открывает файл map.swf"}));

    Window.Store.WriteString("\\Software\\Tavrel\\Marovind", "ViewFlash", "/usr/bin/viewer");
    Window.Run("flash_view*movie");
    ASSERT_EQ(Window.Messages().size(), 2u);
    EXPECT_EQ(Window.Messages()[1], "Не удалось запустить программу /usr/bin/viewer");
}

TEST_F(FlashTest, WithoutThePlayerModuleALoadSaysSoAndNothingElseBreaks) {
    SetMovieFactory([](QWidget*, std::string& error) -> std::unique_ptr<TMovieBackend> {
        error = W("Проигрыватель Flash не установлен: нет модуля");
        return nullptr;
    });
    Build("track_bar=bar\nload=movies\\map.swf\n");
    EXPECT_EQ(Window.Messages(),
              (std::vector<std::string>{"Проигрыватель Flash не установлен: нет модуля"}));
    EXPECT_EQ(Flash()->SignText(), W("Проигрыватель Flash не установлен: нет модуля"));
    Window.Run("flash_pause*movie");
    Window.Run("flash_stop*movie");
    Window.Run("flash_view*movie");
    EXPECT_TRUE(Window.ShellLog.Opened.empty());
}

} // namespace
