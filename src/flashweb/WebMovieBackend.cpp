#include "flashweb/WebMovieBackend.h"

#include "platform/Codec1251.h"
#include "players/SwfHeader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <QVariantList>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>

namespace {

// How often the page is asked for the frame and whether the movie plays.
constexpr int kPollMs = 150;
constexpr int kIdlePollEvery = 4;
// Base64 characters of the movie per script run (a multiple of 4: each part decodes alone).
constexpr qsizetype kPartChars = 4 * 1024 * 1024;
// How long a new player waits for the engine to start its page's process.
constexpr qint64 kProcessStartLimitMs = 150;
// How often the page's process is weighed.
constexpr int kMemoryCheckMs = 250;
constexpr const char* kPageNotOpened = "страница проигрывателя не открылась";

// What a movie's page may request: its own files under the assets folder, the movie handed to it
// as a blob, and data: URLs. Everything else (the network, other local files) is refused and
// noted on the log, so that a disc author sees what a movie tried. Remote URLs are refused by the
// engine even before this (local content may not reach remote URLs, in the profile below).
class TAssetInterceptor final : public QWebEngineUrlRequestInterceptor {
public:
    TAssetInterceptor(const QString& assetsDir, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent), Root(Canonical(assetsDir) + QLatin1Char('/')) {}

    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QUrl url = info.requestUrl();
        const QString scheme = url.scheme();
        if (scheme == QLatin1String("blob") || scheme == QLatin1String("data"))
            return;
        if (url.isLocalFile() && url.host().isEmpty() &&
            Canonical(url.toLocalFile()).startsWith(Root))
            return;
        info.block(true);
        qWarning("chitalka-flash: a movie's request was refused: %s",
                 qPrintable(url.toDisplayString()));
    }

private:
    // Links resolved for existing files, ".." folded for the rest.
    static QString Canonical(const QString& path) {
        const QString canonical = QFileInfo(path).canonicalFilePath();
        return canonical.isEmpty() ? QDir::cleanPath(QDir(path).absolutePath()) : canonical;
    }
    QString Root;
};

// One private, off-the-record profile for every movie of the process: no cookies, cache or
// storage on disk, and the request filter above.
QWebEngineProfile* MovieProfile(const QString& assetsDir) {
    static QPointer<QWebEngineProfile> profile;
    if (!profile) {
        profile = new QWebEngineProfile(QCoreApplication::instance());
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        profile->setSpellCheckEnabled(false);
        profile->setUrlRequestInterceptor(new TAssetInterceptor(assetsDir, profile));
        QWebEngineSettings* settings = profile->settings();
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
        settings->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
        settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
        settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
        settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
        // A movie's sound plays from the start, as it did; nobody clicks into the page first.
        settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    }
    return profile;
}

QWebEngineScript DocumentScript(const QString& name, const QString& source) {
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    return script;
}

QString ReadText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString Colour(const TSwfHeader& h) {
    if (!h.Complete || !h.HasBackground)
        return QStringLiteral("#ffffff");
    return QStringLiteral("#%1%2%3")
        .arg(h.Red, 2, 16, QLatin1Char('0'))
        .arg(h.Green, 2, 16, QLatin1Char('0'))
        .arg(h.Blue, 2, 16, QLatin1Char('0'));
}

} // namespace

// The page shows our own file only: a movie's links and the emulator's do not navigate it, and
// it opens no windows.
class TMoviePage final : public QWebEnginePage {
public:
    TMoviePage(QWebEngineProfile* profile, const QUrl& home, QObject* parent)
        : QWebEnginePage(profile, parent), Home(home) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        if (isMainFrame && url.adjusted(QUrl::RemoveFragment | QUrl::RemoveQuery) == Home)
            return true;
        qWarning("chitalka-flash: a movie's navigation was refused: %s",
                 qPrintable(url.toDisplayString()));
        return false;
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    // The emulator's console chatter is not the reader's; its failures surface as our messages.
    // CHITALKA_FLASH_CONSOLE=1 shows it, for whoever looks into a movie that misbehaves.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int line,
                                  const QString& source) override {
        if (qEnvironmentVariableIsSet("CHITALKA_FLASH_CONSOLE"))
            qWarning("chitalka-flash: %s (%s:%d)", qPrintable(message), qPrintable(source), line);
    }

private:
    QUrl Home;
};

TWebMovieBackend::TWebMovieBackend(QWidget* parent, const QString& assetsDir)
    : AssetsDir(assetsDir), Home(QUrl::fromLocalFile(assetsDir + QStringLiteral("/player.html"))) {
    QWebEngineProfile* profile = MovieProfile(assetsDir);
    Page = new TMoviePage(profile, Home, this);
    Page->setBackgroundColor(Qt::white);
    QWebEngineScriptCollection& scripts = Page->scripts();
    scripts.insert(DocumentScript(QStringLiteral("qwebchannel"),
                                  ReadText(QStringLiteral(":/qtwebchannel/qwebchannel.js"))));
    scripts.insert(DocumentScript(QStringLiteral("fetch-file"),
                                  ReadText(assetsDir + QStringLiteral("/fetch-file.js"))));
    Channel = new QWebChannel(this);
    Channel->registerObject(QStringLiteral("bridge"), &Bridge);
    Page->setWebChannel(Channel);

    ViewWidget = new QWebEngineView(parent);
    ViewWidget->setContextMenuPolicy(Qt::NoContextMenu);
    ViewWidget->setPage(Page);
    // Shown with its parent: a hidden page runs no movie, and a movie that does not run never
    // finishes loading into the host.
    ViewWidget->show();

    connect(&Bridge, &TMovieBridge::PageReady, this, [this] {
        PageReady = true;
        // A window not shown yet still loads its movie, so that its frames are known (also a
        // window built only to be listed); once shown and hidden, the view tells the page.
        if (ViewWidget && !ViewWidget->isVisible())
            Page->setVisible(true);
        for (const QString& script : std::exchange(PendingScripts, {}))
            Page->runJavaScript(script);
    });
    connect(&Bridge, &TMovieBridge::Loaded, this, &TWebMovieBackend::OnPageLoaded);
    connect(&Bridge, &TMovieBridge::Failed, this,
            [this](int serial, const QString& reason) { Fail(serial, reason.toStdString()); });
    connect(&Bridge, &TMovieBridge::FSCommand, this, &TWebMovieBackend::PassFSCommand);
    connect(&Bridge, &TMovieBridge::FSCommandDropped, this,
            [this](int serial, int commandChars, int argumentChars) {
                if (serial == Serial)
                    NoteDroppedCommand(commandChars, argumentChars);
            });
    // The emulator's memory is spent or its state broken: the movie fails, and a fresh page
    // (with fresh memory) waits for the next one.
    connect(&Bridge, &TMovieBridge::EmulatorStopped, this, [this](int serial) {
        ReopenPage();
        Fail(serial, "эмулятор остановился: ролику не хватило памяти или в ролике ошибка");
    });
    // A page that did not open fails the movies given to it instead of keeping them waiting; a
    // page whose process died fails the movie shown and opens again for the next one.
    connect(Page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (PageReady)
            return; // a navigation refused later ends so too; the page stays
        PageOpenFailed = !ok;
        if (!ok && Serial > 0)
            Fail(Serial, kPageNotOpened);
    });
    connect(Page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (status == QWebEnginePage::NormalTerminationStatus)
                    return;
                ReopenPage();
                const bool memory = std::exchange(EndedForMemory, false);
                if (Serial > 0)
                    Fail(Serial, memory ? "ролику не хватило памяти: проигрыватель занял больше " +
                                              std::to_string(PageLimitBytes >> 20) + " МБ"
                                        : "процесс проигрывателя завершился (ролику не хватило "
                                          "памяти или проигрыватель сбился)");
            });
    PageLimitBytes = static_cast<qint64>(kMoviePageProcessBytes);
    if (const int limitMb = qEnvironmentVariableIntValue("CHITALKA_FLASH_PAGE_LIMIT_MB");
        limitMb > 0)
        PageLimitBytes = static_cast<qint64>(limitMb) << 20;
    MemoryCheck.setInterval(kMemoryCheckMs);
    connect(&MemoryCheck, &QTimer::timeout, this, &TWebMovieBackend::CheckPageMemory);
    Poll.setInterval(kPollMs);
    connect(&Poll, &QTimer::timeout, this, &TWebMovieBackend::PollState);
    Page->load(Home);
    // The engine starts the page's process from the event loop, which a window being built does
    // not reach until it is done. A few turns now (no input: the window is half built) start the
    // process, which then starts up while the rest of the window is built.
    QElapsedTimer started;
    started.start();
    while (Page->renderProcessPid() == 0 && started.elapsed() < kProcessStartLimitMs)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
}

TWebMovieBackend::~TWebMovieBackend() {
    Poll.stop();
    MemoryCheck.stop();
    // The view goes first (it may already be gone with its parent), then its page.
    delete ViewWidget.data();
    delete Page;
}

void TWebMovieBackend::ReopenPage() {
    PageReady = false;
    PendingScripts.clear();
    Page->load(Home);
}

void TWebMovieBackend::CheckPageMemory() {
    const qint64 pid = Page->renderProcessPid();
    if (pid <= 0 || EndedForMemory)
        return;
    QFile statm(QStringLiteral("/proc/%1/statm").arg(pid));
    if (!statm.open(QIODevice::ReadOnly))
        return;
    const QList<QByteArray> pages = statm.readAll().split(' ');
    if (pages.size() < 2)
        return;
    const qint64 resident = pages[1].toLongLong() * sysconf(_SC_PAGESIZE);
    if (resident <= PageLimitBytes)
        return;
    qWarning("chitalka-flash: the page of %s held %lld MB, more than the %lld MB it may; it was "
             "ended",
             cp1251::ToUtf8(MovieName).c_str(), static_cast<long long>(resident >> 20),
             static_cast<long long>(PageLimitBytes >> 20));
    EndedForMemory = true;
    ::kill(static_cast<pid_t>(pid), SIGKILL);
}

QWidget* TWebMovieBackend::View() {
    return ViewWidget;
}

void TWebMovieBackend::RunScript(const QString& script) {
    if (!PageReady) {
        // Only a load or its failure can come before the page; the rest need a loaded movie.
        PendingScripts.append(script);
        return;
    }
    Page->runJavaScript(script);
}

void TWebMovieBackend::Fail(int serial, const std::string& reasonUtf8) {
    if (serial != Serial || serial == FailedSerial)
        return; // another load's, or told already
    FailedSerial = serial;
    Loaded = false;
    Playing = false;
    Poll.stop();
    const std::string text = cp1251::FromUtf8("Не удалось показать ролик ") + MovieName + ": " +
                             cp1251::FromUtf8(reasonUtf8);
    PendingScripts.clear(); // what waited belonged to the failed load
    // The movie shown goes; the reader's object says why over the empty page.
    RunScript(QStringLiteral("chitalka.clear()"));
    if (OnError)
        OnError(text);
}

void TWebMovieBackend::Load(const std::string& hostPath) {
    const int serial = ++Serial;
    ++Commands;
    MemoryCheck.start();
    PendingScripts.clear(); // a load waiting for the page is replaced
    Loaded = Seekable = Playing = false;
    Frames = Frame = 0;
    ToldDroppedCommand = false;
    Poll.stop();
    const QString path = QString::fromStdString(hostPath);
    MovieName = cp1251::FromUtf8(QFileInfo(path).fileName().toStdString());
    // Answers come later, as the page's do: the caller may still be setting up.
    const auto failLater = [this, serial](std::string reason) {
        QTimer::singleShot(0, this, [this, serial, reason] { Fail(serial, reason); });
    };

    if (PageOpenFailed)
        return failLater(kPageNotOpened);
    QFile file(path);
    if (!file.exists())
        return failLater("файл не найден");
    if (file.size() > static_cast<qint64>(kMaxMovieBytes))
        return failLater("ролик больше 64 МБ");
    if (!file.open(QIODevice::ReadOnly))
        return failLater("файл не читается (" + file.errorString().toStdString() + ")");
    const QByteArray movie = file.readAll();
    TSwfHeader header;
    std::string error;
    if (!ReadSwfHeader(movie.toStdString(), header, error))
        return failLater(error);

    QJsonObject args;
    args[QStringLiteral("serial")] = serial;
    args[QStringLiteral("name")] = QFileInfo(path).fileName();
    args[QStringLiteral("background")] = Colour(header);
    args[QStringLiteral("maxCommandChars")] = static_cast<qint64>(kMaxFSCommandChars);
    args[QStringLiteral("maxArgumentChars")] = static_cast<qint64>(kMaxFSArgumentChars);
    // ActionScript 1/2 movies play inside the host, which gives frame control; ActionScript 3
    // movies and ones whose header cannot be read (LZMA) play as they are.
    if (header.Complete && !header.ActionScript3) {
        QFile hostFile(AssetsDir + QStringLiteral("/host.swf"));
        std::string host;
        if (!hostFile.open(QIODevice::ReadOnly) ||
            !MakeHostMovie(hostFile.readAll().toStdString(), header, host, error))
            return failLater("нет ведущего ролика проигрывателя (" +
                             (error.empty() ? std::string("host.swf") : error) + ")");
        args[QStringLiteral("host")] =
            QString::fromLatin1(QByteArray::fromStdString(host).toBase64());
    }
    // The movie goes over in parts: one script the size of a large movie would pass the limit
    // of a message between the engine's processes.
    const QByteArray base64 = movie.toBase64();
    RunScript(QStringLiteral("chitalka.begin(%1)").arg(serial));
    for (qsizetype at = 0; at < base64.size(); at += kPartChars)
        RunScript(QStringLiteral("chitalka.part(%1,\"%2\")")
                      .arg(serial)
                      .arg(QLatin1String(base64.mid(at, kPartChars))));
    RunScript(QStringLiteral("chitalka.load(%1)")
                  .arg(QString::fromUtf8(QJsonDocument(args).toJson(QJsonDocument::Compact))));
}

void TWebMovieBackend::OnPageLoaded(int serial, int frames, bool canSeek) {
    if (serial != Serial)
        return;
    Loaded = true;
    Seekable = canSeek;
    Frames = std::max(frames, 0);
    Frame = 0;
    Playing = true; // movies start playing, as autoplay has them
    Poll.start();
    if (OnLoaded)
        OnLoaded();
}

void TWebMovieBackend::Play() {
    SetPlaying(true);
}

void TWebMovieBackend::Stop() {
    SetPlaying(false);
}

void TWebMovieBackend::SetPlaying(bool playing) {
    if (!Loaded)
        return;
    ++Commands;
    Playing = playing;
    Page->runJavaScript(playing ? QStringLiteral("chitalka.play()")
                                : QStringLiteral("chitalka.stop()"));
}

void TWebMovieBackend::GotoFrame(int frame) {
    if (!Loaded || !Seekable || Frames <= 0)
        return;
    ++Commands;
    Frame = std::clamp(frame, 0, Frames - 1);
    Page->runJavaScript(QStringLiteral("chitalka.gotoFrame(%1)").arg(Frame));
}

void TWebMovieBackend::SetLoop(bool loop) {
    Looping = loop;
    if (PageReady)
        Page->runJavaScript(QStringLiteral("chitalka.setLoop(%1)")
                                .arg(loop ? QStringLiteral("true") : QStringLiteral("false")));
}

void TWebMovieBackend::PollState() {
    if (!Loaded || !ViewWidget || !ViewWidget->isVisible())
        return;
    // A stopped movie changes only when something in it starts it again: asked less often.
    if (!Playing && ++IdlePolls % kIdlePollEvery != 0)
        return;
    const int commands = Commands;
    const int serial = Serial;
    QPointer<TWebMovieBackend> self(this);
    Page->runJavaScript(QStringLiteral("chitalka.state()"),
                        [self, commands, serial](const QVariant& result) {
                            // A command given since the question was asked wins over the answer.
                            if (!self || self->Commands != commands || self->Serial != serial)
                                return;
                            const QVariantList state = result.toList();
                            if (state.size() != 2)
                                return;
                            if (state[0].toInt() >= 0)
                                self->Frame = state[0].toInt();
                            self->Playing = state[1].toBool();
                        });
}

void TWebMovieBackend::PassFSCommand(const QString& command, const QString& arguments) {
    // The page holds them back already; this side does not rely on it.
    if (static_cast<std::size_t>(command.size()) > kMaxFSCommandChars ||
        static_cast<std::size_t>(arguments.size()) > kMaxFSArgumentChars)
        return NoteDroppedCommand(command.size(), arguments.size());
    if (OnFSCommand)
        OnFSCommand(cp1251::FromUtf8(command.toStdString()),
                    cp1251::FromUtf8(arguments.toStdString()));
}

void TWebMovieBackend::NoteDroppedCommand(qsizetype commandChars, qsizetype argumentChars) {
    if (std::exchange(ToldDroppedCommand, true))
        return;
    qWarning("chitalka-flash: %s sent an FSCommand too long to carry out (%lld characters of "
             "command, %lld of arguments; at most %zu and %zu); it and any more were dropped",
             cp1251::ToUtf8(MovieName).c_str(), static_cast<long long>(commandChars),
             static_cast<long long>(argumentChars), kMaxFSCommandChars, kMaxFSArgumentChars);
}
