// The real movie player: the module, its web page and the Flash emulator, offscreen, on the
// test movies the SWF writer made. Waits are bounded; nothing here measures speed.
#include "players/MovieModule.h"

#include "common/TestSupport.h"

#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QVariantList>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kWaitLimitMs = 20000;

// Runs the event loop until done() holds or the limit passes; returns done().
bool WaitFor(const std::function<bool()>& done, int limitMs = kWaitLimitMs) {
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(20);
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// Lets the page and the state polls run for a while.
void Settle(int ms) {
    WaitFor([] { return false; }, ms);
}

std::vector<std::string>& Refusals() {
    static std::vector<std::string> refusals;
    return refusals;
}

void RecordRefusals(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg && message.contains(QStringLiteral("refused")))
        Refusals().push_back(message.toStdString());
}

class FlashPlayer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { SetMovieModuleFolder(BinaryDir()); }

    void SetUp() override {
        Parent = std::make_unique<QWidget>();
        Parent->resize(320, 240);
        std::string error;
        Player = CreateMovieBackend(Parent.get(), error);
        ASSERT_TRUE(Player) << error;
        Player->View()->setGeometry(0, 0, 320, 240);
        Parent->show();
        Player->OnLoaded = [this] { ++LoadedCount; };
        Player->OnError = [this](const std::string& message) {
            Errors.push_back(cp1251::ToUtf8(message));
        };
        Player->OnFSCommand = [this](const std::string& command, const std::string& arguments) {
            Commands.emplace_back(cp1251::ToUtf8(command), cp1251::ToUtf8(arguments));
        };
    }
    void TearDown() override {
        Player.reset();
        Parent.reset();
    }

    bool LoadFixture(const std::string& name) {
        Player->Load(FixturePath("flash/" + name));
        return WaitFor([this] { return LoadedCount > 0 || !Errors.empty(); });
    }
    bool HasCommand(const std::string& command, const std::string& arguments) const {
        for (const auto& c : Commands)
            if (c.first == command && c.second == arguments)
                return true;
        return false;
    }

    std::unique_ptr<QWidget> Parent;
    std::unique_ptr<TMovieBackend> Player;
    int LoadedCount = 0;
    std::vector<std::string> Errors;
    std::vector<std::pair<std::string, std::string>> Commands;
};

TEST_F(FlashPlayer, CountsFramesGoesToAFrameAndStopHoldsIt) {
    ASSERT_TRUE(LoadFixture("frames30.swf"));
    ASSERT_TRUE(Errors.empty()) << Errors.front();
    EXPECT_TRUE(Player->IsLoaded());
    EXPECT_TRUE(Player->CanSeek());
    EXPECT_EQ(Player->FrameCount(), 30);
    EXPECT_TRUE(Player->IsPlaying());

    Player->Stop();
    Player->GotoFrame(9);
    EXPECT_EQ(Player->CurrentFrame(), 9);
    EXPECT_FALSE(Player->IsPlaying());
    // The movie itself reports the frame once polled, and a stopped movie stays on it.
    Settle(1000);
    EXPECT_EQ(Player->CurrentFrame(), 9);
    EXPECT_FALSE(Player->IsPlaying());
    // Once the stopped player rests, a go-to-frame still moves the movie.
    Player->GotoFrame(20);
    Settle(1000);
    EXPECT_EQ(Player->CurrentFrame(), 20);
    EXPECT_FALSE(Player->IsPlaying());
    Player->GotoFrame(9);

    Player->Play();
    EXPECT_TRUE(Player->IsPlaying());
    EXPECT_TRUE(WaitFor([this] { return Player->CurrentFrame() > 9; }));
    EXPECT_TRUE(Player->IsPlaying());
    EXPECT_TRUE(Errors.empty());
}

TEST_F(FlashPlayer, StopThenTheFirstFrameRewindsAPlayingMovie) {
    // What the reader's stop button does: stop, then frame 0, at once, while the movie plays.
    ASSERT_TRUE(LoadFixture("frames30.swf"));
    EXPECT_TRUE(WaitFor([this] { return Player->CurrentFrame() > 5; }));
    Player->Stop();
    Player->GotoFrame(0);
    Settle(1000);
    EXPECT_EQ(Player->CurrentFrame(), 0);
    EXPECT_FALSE(Player->IsPlaying());
}

TEST_F(FlashPlayer, LoopDecidesWhatHappensAtTheLastFrame) {
    ASSERT_TRUE(LoadFixture("frames30.swf"));
    // Without loop the movie stops on its last frame.
    Player->GotoFrame(25);
    EXPECT_TRUE(WaitFor([this] { return !Player->IsPlaying(); }));
    EXPECT_EQ(Player->CurrentFrame(), 29);
    // With loop it runs on from the first frame.
    Player->SetLoop(true);
    Player->Play();
    EXPECT_TRUE(WaitFor([this] { return Player->CurrentFrame() < 25; }));
    EXPECT_TRUE(Player->IsPlaying());
}

TEST_F(FlashPlayer, FSCommandsArriveWithAndWithoutArguments) {
    ASSERT_TRUE(LoadFixture("frames30.swf"));
    EXPECT_TRUE(WaitFor([this] { return HasCommand("hello", "мир") && HasCommand("tick", ""); }));
}

TEST_F(FlashPlayer, ActionScript3MoviePlaysWithoutSeeking) {
    ASSERT_TRUE(LoadFixture("as3.swf"));
    ASSERT_TRUE(Errors.empty()) << Errors.front();
    EXPECT_FALSE(Player->CanSeek());
    EXPECT_EQ(Player->FrameCount(), 10);
    Player->GotoFrame(5); // nothing to drive: ignored
    EXPECT_EQ(Player->CurrentFrame(), 0);
    Player->Stop();
    EXPECT_FALSE(Player->IsPlaying());
    Settle(500);
    EXPECT_FALSE(Player->IsPlaying());
    Player->Play();
    Settle(500);
    EXPECT_TRUE(Player->IsPlaying());
}

TEST_F(FlashPlayer, BrokenAndMissingMoviesGiveTheReadersMessage) {
    const struct {
        std::string path;
        std::string expected;
    } cases[] = {
        {FixturePath("flash/bad.swf"), "Не удалось показать ролик bad.swf: "},
        {FixturePath("flash/absent.swf"), "Не удалось показать ролик absent.swf: файл не найден"},
    };
    for (const auto& c : cases) {
        Errors.clear();
        Player->Load(c.path);
        ASSERT_TRUE(WaitFor([this] { return !Errors.empty(); })) << c.path;
        EXPECT_EQ(Errors.front().rfind(c.expected, 0), 0u) << Errors.front();
        EXPECT_FALSE(Player->IsLoaded());
    }
    // The player goes on working after a failure.
    EXPECT_EQ(LoadedCount, 0);
    Errors.clear();
    ASSERT_TRUE(LoadFixture("frames30.swf"));
    EXPECT_EQ(Player->FrameCount(), 30);
}

std::string Le16(std::size_t value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

std::string LongTag(int code, const std::string& body) {
    return Le16(static_cast<std::size_t>(code) << 6 | 0x3F) + Le16(body.size() & 0xFFFF) +
           Le16(body.size() >> 16) + body;
}

TEST_F(FlashPlayer, AFailedLoadEndsTheMovieShownBefore) {
    ASSERT_TRUE(LoadFixture("frames30.swf"));
    Player->Load(FixturePath("flash/absent.swf"));
    ASSERT_TRUE(WaitFor([this] { return !Errors.empty(); }));
    Commands.clear();
    // frames30.swf would send its commands on frames 5 and 10 within this time.
    Settle(1500);
    EXPECT_TRUE(Commands.empty());
    EXPECT_FALSE(Player->IsLoaded());
    EXPECT_FALSE(Player->IsPlaying());
}

// A window built but not shown (as for a listing of its objects) still learns its movie's frames.
TEST_F(FlashPlayer, LoadsInAWindowNotShownYet) {
    QWidget hidden;
    hidden.resize(320, 240);
    std::string error;
    std::unique_ptr<TMovieBackend> player = CreateMovieBackend(&hidden, error);
    ASSERT_TRUE(player) << error;
    bool loaded = false;
    player->OnLoaded = [&loaded] { loaded = true; };
    player->OnError = [this](const std::string& message) { Errors.push_back(message); };
    player->Load(FixturePath("flash/frames30.swf"));
    EXPECT_TRUE(WaitFor([&] { return loaded || !Errors.empty(); }));
    EXPECT_TRUE(Errors.empty());
    EXPECT_EQ(player->FrameCount(), 30);
}

// The emulator gives up on a movie by drawing its own error screen, with its name and links; the
// reader hides it and says why in its own words.
TEST_F(FlashPlayer, TheEmulatorsErrorScreenBecomesTheReadersMessage) {
    ASSERT_TRUE(LoadFixture("frames30.swf"));
    auto* view = qobject_cast<QWebEngineView*>(Player->View());
    ASSERT_NE(view, nullptr);
    const QString screen =
        QStringLiteral("(function () {"
                       "  const root = document.querySelector('#stage > *').shadowRoot;"
                       "  const panic = document.createElement('div');"
                       "  panic.id = 'panic';"
                       "  panic.textContent = 'The emulator has encountered a major issue';"
                       "  root.appendChild(panic);"
                       "})()");
    view->page()->runJavaScript(screen);
    ASSERT_TRUE(WaitFor([this] { return !Errors.empty(); }));
    EXPECT_EQ(Errors.front().rfind("Не удалось показать ролик frames30.swf: эмулятор не смог", 0),
              0u)
        << Errors.front();
    EXPECT_FALSE(Player->IsLoaded());
    // Nothing of the emulator's stays on the page: the reader's object says why over it.
    QVariantList shown;
    bool answered = false;
    view->page()->runJavaScript(
        QStringLiteral("[document.body.innerText, document.querySelectorAll('#stage > *').length]"),
        [&](const QVariant& result) {
            shown = result.toList();
            answered = true;
        });
    ASSERT_TRUE(WaitFor([&answered] { return answered; }));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_FALSE(shown[0].toString().contains(QStringLiteral("emulator")))
        << shown[0].toString().toStdString();
    EXPECT_EQ(shown[1].toInt(), 0);
}

// A movie of 100x100 pixels at 12 frames a second: the given tags, then its frames.
std::string SmallMovie(const std::string& tags, int frames) {
    // The frame rectangle: 13-bit fields, 0 to 2000 twips both ways.
    const std::string rect("\x68\x00\x0F\xA0\x00\x03\xE8\x00", 8);
    std::string body = rect + Le16(0x0C00) + Le16(static_cast<std::size_t>(frames)) +
                       Le16(9 << 6 | 3) + "\x20\x40\x60" + tags;
    for (int i = 0; i < frames; ++i)
        body += Le16(1 << 6);
    body += std::string(2, '\0');
    const std::size_t length = 8 + body.size();
    return std::string("FWS\x08", 4) + Le16(length & 0xFFFF) + Le16(length >> 16) + body;
}

std::string Action(int code, const std::string& body) {
    return std::string(1, static_cast<char>(code)) + Le16(body.size()) + body;
}

std::string PushStrings(std::initializer_list<std::string> texts) {
    std::string body;
    for (const std::string& text : texts)
        body += std::string(1, '\0') + text + '\0';
    return Action(0x96, body);
}

// ExternalInterface.call(function, argument): the page's own functions, open to a movie.
std::string CallPage(const std::string& function, const std::string& argument) {
    const std::string two("\x07\x02\x00\x00\x00", 5); // the argument count, an integer
    return PushStrings({argument, function}) + Action(0x96, two) + PushStrings({"flash"}) + "\x1C" +
           PushStrings({"external"}) + "\x4E" + PushStrings({"ExternalInterface"}) + "\x4E" +
           PushStrings({"call"}) + "\x52\x17";
}

// Actions that reach for the network, for a local file outside the player's folder and for
// another page, by Flash's own means and through the page's scripts.
std::string GreedyMovie() {
    const auto getUrl = [](const std::string& url, const std::string& target) {
        return Action(0x83, url + '\0' + target + '\0');
    };
    const std::string actions =
        getUrl("http://example.com/", "_blank") +
        getUrl("http://example.com/movie.swf", "_level6") +
        getUrl("file:///etc/passwd", "_level5") + CallPage("fetch", "file:///etc/hostname") +
        CallPage("open", "http://example.com/window") +
        CallPage("location.assign", "http://example.com/away") + std::string(1, '\0');
    return SmallMovie(LongTag(12, actions), 1);
}

TEST_F(FlashPlayer, MoviesReachNeitherTheNetworkNorLocalFiles) {
    TTempDir dir;
    const auto movie = dir.Write("greedy.swf", GreedyMovie());
    Refusals().clear();
    const QtMessageHandler previous = qInstallMessageHandler(RecordRefusals);
    Player->Load(movie.string());
    const auto refused = [](const std::string& what) {
        for (const auto& r : Refusals())
            if (r.find(what) != std::string::npos)
                return true;
        return false;
    };
    // The network is refused by the engine before the filter sees it; local files reach the
    // filter and are refused there. The movie's calls into the page's scripts run nothing, so
    // they ask for nothing either.
    const bool refusedAll = WaitFor([&] { return refused("file:///etc/passwd"); });
    // The movie's actions may run before the host reports it loaded.
    const bool loaded = WaitFor([this] { return LoadedCount > 0 || !Errors.empty(); });
    qInstallMessageHandler(previous);
    EXPECT_TRUE(refusedAll) << ::testing::PrintToString(Refusals());
    EXPECT_FALSE(refused("file:///etc/hostname"));
    EXPECT_FALSE(refused("http://example.com/away"));
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(Errors.empty());
    EXPECT_EQ(LoadedCount, 1);
    // The page is still the player's, showing the movie.
    EXPECT_TRUE(Player->IsLoaded());
    EXPECT_EQ(Player->FrameCount(), 1);
}

TEST_F(FlashPlayer, LargeMovieArrivesWhole) {
    // Binary data of 12 MB (a character the movie never places) makes a movie that reaches the
    // page in several parts.
    const std::string data = std::string{1, 0, 0, 0, 0, 0} + std::string(12 << 20, '\x5A');
    TTempDir dir;
    const auto movie = dir.Write("large.swf", SmallMovie(LongTag(87, data), 3));
    Player->Load(movie.string());
    ASSERT_TRUE(WaitFor([this] { return LoadedCount > 0 || !Errors.empty(); }));
    ASSERT_TRUE(Errors.empty()) << Errors.front();
    EXPECT_EQ(Player->FrameCount(), 3);
}

// Runs script and reads what it gives back, as a string.
QString PageValue(TMovieBackend& player, const QString& script) {
    auto* view = qobject_cast<QWebEngineView*>(player.View());
    QString value;
    bool answered = false;
    view->page()->runJavaScript(script, [&](const QVariant& result) {
        value = result.toString();
        answered = true;
    });
    WaitFor([&answered] { return answered; });
    return value;
}

// A movie may send FSCommands and nothing else to the page: what ExternalInterface.call names is
// made into script by the emulator, and none of it runs, whatever it names.
TEST_F(FlashPlayer, AMoviesCallsIntoThePageRunNothing) {
    const std::string calls =
        CallPage("(function (t) { document.title = t; })", "escaped") +
        CallPage("(function () { window.kept = new Array(1 << 20).fill(1); })", "") +
        CallPage("chitalka.clear", "") +
        Action(0x83, std::string("FSCommand:done") + '\0' + "1" + '\0');
    TTempDir dir;
    const auto movie = dir.Write("caller.swf", SmallMovie(LongTag(12, calls + '\0'), 2));
    Player->Load(movie.string());
    ASSERT_TRUE(WaitFor([this] { return HasCommand("done", "1"); }));
    EXPECT_TRUE(Errors.empty());
    EXPECT_EQ(PageValue(*Player, QStringLiteral("document.title")), QString());
    EXPECT_EQ(PageValue(*Player, QStringLiteral("typeof window.kept")),
              QStringLiteral("undefined"));
    // The movie is still in the page (chitalka.clear did not run).
    EXPECT_EQ(PageValue(*Player,
                        QStringLiteral("String(document.querySelectorAll('#stage > *').length)")),
              QStringLiteral("1"));
}

std::string DoubleString(const std::string& name, int times) {
    std::string actions;
    for (int i = 0; i < times; ++i)
        actions += PushStrings({name, name}) + "\x1C\x4C\x21\x1D"; // name = name + name
    return actions;
}

int PeakKilobytesOfProcess(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toInt();
    return -1;
}

// A movie that doubles a string forty times took 2.5 GB in the page: the emulator's memory is
// bounded, the movie fails with the reader's message, and the next movie plays in a fresh page.
TEST_F(FlashPlayer, AMovieThatUsesUpItsMemoryFailsAndTheNextOnePlays) {
    const std::string actions =
        PushStrings({"s", "0123456789abcdef"}) + "\x1D" + DoubleString("s", 40);
    TTempDir dir;
    const auto movie = dir.Write("greedy.swf", SmallMovie(LongTag(12, actions + '\0'), 2));
    auto* view = qobject_cast<QWebEngineView*>(Player->View());
    const qint64 pagePid = view->page()->renderProcessPid();
    Player->Load(movie.string());
    ASSERT_TRUE(WaitFor([this] { return !Errors.empty(); }));
    EXPECT_EQ(Errors.front().rfind("Не удалось показать ролик greedy.swf: ", 0), 0u)
        << Errors.front();
    EXPECT_FALSE(Player->IsLoaded());
    const int peak = PeakKilobytesOfProcess(pagePid);
    if (peak >= 0) {
        EXPECT_LT(peak, 1024 * 1024) << "the page's process peaked at " << peak << " KB";
    }
    Errors.clear();
    LoadedCount = 0; // the greedy movie may have loaded before it ran out
    ASSERT_TRUE(LoadFixture("frames30.swf"));
    ASSERT_TRUE(Errors.empty()) << Errors.front();
    EXPECT_EQ(Player->FrameCount(), 30);
}

// Whatever else a page holds (the pictures it draws, the engine's own) is watched too: a page
// past its limit (here a limit below what any page takes) is ended, the movie fails with the
// reader's message, and the reader goes on.
TEST_F(FlashPlayer, APageThatHoldsTooMuchIsEndedAndTheMovieSaysSo) {
    qputenv("CHITALKA_FLASH_PAGE_LIMIT_MB", "40");
    QWidget parent;
    parent.resize(320, 240);
    std::string error;
    std::unique_ptr<TMovieBackend> player = CreateMovieBackend(&parent, error);
    qunsetenv("CHITALKA_FLASH_PAGE_LIMIT_MB");
    ASSERT_TRUE(player) << error;
    parent.show();
    std::vector<std::string> errors;
    player->OnError = [&errors](const std::string& message) {
        errors.push_back(cp1251::ToUtf8(message));
    };
    player->Load(FixturePath("flash/frames30.swf"));
    ASSERT_TRUE(WaitFor([&errors] { return !errors.empty(); }));
    EXPECT_EQ(errors.front(),
              "Не удалось показать ролик frames30.swf: ролику не хватило памяти: проигрыватель "
              "занял больше 40 МБ");
    EXPECT_FALSE(player->IsLoaded());
    Settle(500);
    EXPECT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
}

std::vector<std::string>& DroppedNotes() {
    static std::vector<std::string> notes;
    return notes;
}

void RecordDropped(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg && message.contains(QStringLiteral("FSCommand")))
        DroppedNotes().push_back(message.toStdString());
}

// A 10 MB FSCommand argument stopped the reader answering: commands longer than a command can be
// stay in the page, the reader is told once, and the movie's other commands still arrive.
TEST_F(FlashPlayer, OverlongFSCommandsStayInThePage) {
    std::string actions = PushStrings({"FSCommand:big", "0123456789"});
    for (int i = 0; i < 20; ++i)
        actions += "\x4C\x21";                     // the top string doubled: 10 MB
    actions += Action(0x9A, std::string(1, '\0')); // FSCommand:big with it
    actions += PushStrings({"FSCommand:" + std::string(kMaxFSCommandChars + 1, 'c'), "1"}) +
               Action(0x9A, std::string(1, '\0'));
    actions += Action(0x83, std::string("FSCommand:after") + '\0' + "ok" + '\0');
    TTempDir dir;
    const auto movie = dir.Write("loud.swf", SmallMovie(LongTag(12, actions + '\0'), 2));
    DroppedNotes().clear();
    const QtMessageHandler previous = qInstallMessageHandler(RecordDropped);
    Player->Load(movie.string());
    const bool after = WaitFor([this] { return HasCommand("after", "ok"); });
    Settle(300);
    qInstallMessageHandler(previous);
    EXPECT_TRUE(after);
    EXPECT_TRUE(Errors.empty());
    for (const auto& c : Commands)
        EXPECT_TRUE(c.first.size() <= kMaxFSCommandChars && c.second.size() <= kMaxFSArgumentChars)
            << c.first.substr(0, 20) << " with " << c.second.size() << " bytes of arguments";
    ASSERT_EQ(DroppedNotes().size(), 1u) << ::testing::PrintToString(DroppedNotes());
    EXPECT_NE(DroppedNotes().front().find("loud.swf"), std::string::npos) << DroppedNotes().front();
}

} // namespace
