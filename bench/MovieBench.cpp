// The movie's first frame, timed from the start of a process: the reader (run as a child of this
// program, because the web engine starts only once in a process) building the demo's multimedia
// window, and a window with the map movie alone, against headless Chromium opening the same
// player page with the same movie, the reader's side played by a small script. The mark is the
// same in all: the page reports the movie loaded into its host, its first frame shown. Rounds
// alternate between them, the first round only warms the disk cache; the counters are the
// medians in ms and their ratios (the multimedia window's, the lone movie's). Without Chromium
// only the reader's figures are taken (Chromium is Debian's chromium package:
// bash scripts/deps.sh chromium).
//
// CHITALKA_MOVIE_ROUNDS sets the number of rounds counted (default 5); CHITALKA_MOVIE_TRACE=1
// shows every line the processes write with the time it arrived (CHITALKA_FLASH_CONSOLE=1 adds
// the reader's page console).

#include "archive/Archive.h"
#include "engine/SkStract.h"
#include "forms/SkForm.h"
#include "platform/HostPath.h"
#include "platform/MemoryServices.h"
#include "players/MovieModule.h"
#include "players/PlayerEvents.h"
#include "players/SkFlash.h"
#include "players/SwfHeader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

const QString kBuildDir = QStringLiteral(CHITALKA_BUILD_DIR);
constexpr const char* kChildOption = "--reader-child";
constexpr const char* kFirstFrameMark = "chitalka-first-frame";
constexpr const char* kFailedMark = "chitalka-failed";
constexpr int kRunLimitMs = 60000;
// The movie's area in the demo's multimedia window.
constexpr int kWidth = 476;
constexpr int kHeight = 357;

QString MoviePath() {
    return kBuildDir + QStringLiteral("/movies/rivers.swf");
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// ---- the reader's side, in the child process

// The window of structFile on the disc in folder disc, timed until its movie object shows its
// first frame.
int RunReaderChild(const QString& disc, const std::string& structFile, const std::string& movie) {
    // Never outlives a parent that was stopped before it could end the group.
    ::alarm(static_cast<unsigned>(kRunLimitMs / 1000 * 2));
    SetProgramFolderOverride(FromHostPath(QDir(disc).absolutePath().toStdString() + "/"));
    QDir::setCurrent(disc);
    OpenArchive("interface.dat"); // none on the bench's own disc: names are read from the disk
    SetMovieModuleFolder(kBuildDir.toStdString());
    TRecordingDialogs dialogs;
    const TDialogsGuard dialogsGuard(&dialogs);
    TfrmFORM form;
    TSkStract engine(&form, structFile);
    engine.LoadStructure();
    engine.Activate();
    form.show();
    auto* player = dynamic_cast<TSkFlash*>(engine.GetControl(movie));
    if (!player) {
        std::printf("%s no flash object %s\n", kFailedMark, movie.c_str());
        std::fflush(stdout);
        ::_exit(1);
    }
    WaitForPlayerLoads([player] { return player->LoadFinished(); }, kRunLimitMs);
    if (!player->LoadFinished() || !player->LoadError().empty())
        std::printf("%s %s\n", kFailedMark, player->LoadError().c_str());
    else
        std::printf("%s %d frames\n", kFirstFrameMark, player->TotalFrames());
    std::fflush(stdout);
    // The parent ends the process group; tearing the web engine down is not measured.
    ::pause();
    return 0;
}

// ---- the parent

bool Trace() {
    return qEnvironmentVariableIsSet("CHITALKA_MOVIE_TRACE");
}

struct TRun {
    std::optional<double> Ms;
    std::string Error;
};

// Starts a program in a process group of its own and times it until a line of its output holds
// the first-frame mark; the whole group ends then.
TRun TimeToMark(const QString& program, const QStringList& arguments,
                const QProcessEnvironment& environment) {
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    QElapsedTimer clock;
    clock.start();
    process.start();
    TRun run;
    if (!process.waitForStarted(10000)) {
        run.Error = "cannot start " + program.toStdString();
        return run;
    }
    const qint64 group = process.processId();
    QByteArray pending;
    while (!run.Ms && run.Error.empty() && clock.elapsed() < kRunLimitMs) {
        if (process.state() == QProcess::NotRunning && process.bytesAvailable() == 0) {
            run.Error = program.toStdString() + " ended before the first frame";
            break;
        }
        process.waitForReadyRead(100);
        pending += process.readAll();
        qsizetype end = 0;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QByteArray line = pending.left(end);
            pending.remove(0, end + 1);
            if (Trace())
                std::fprintf(stderr, "%8.1f ms  %s\n",
                             static_cast<double>(clock.nsecsElapsed()) / 1e6, line.constData());
            if (line.contains(kFirstFrameMark))
                run.Ms = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            else if (line.contains(kFailedMark))
                run.Error = line.toStdString();
        }
    }
    if (!run.Ms && run.Error.empty())
        run.Error = program.toStdString() + ": no first frame within the limit";
    ::kill(-static_cast<pid_t>(group), SIGKILL);
    process.waitForFinished(5000);
    return run;
}

// A temporary disc with the structure file and the movie, and a copy of the player's page for
// Chromium with the reader's side played by a script.
class TBenchFiles {
public:
    TBenchFiles() {
        if (!Root.isValid()) {
            Error = "no temporary folder";
            return;
        }
        const QByteArray movie = ReadAll(MoviePath());
        if (movie.isEmpty()) {
            Error = "no movie " + MoviePath().toStdString() + " (build demo_disc)";
            return;
        }
        QDir(Root.path()).mkpath(QStringLiteral("disc/movies"));
        const QByteArray structure =
            QStringLiteral("[w]\r\ntype=form\r\nwidth=%1\r\nheight=%2\r\n"
                           "[movie]\r\ntype=flash\r\nleft=0\r\ntop=0\r\nwidth=%1\r\nheight=%2\r\n"
                           "load=movies\\rivers.swf\r\n")
                .arg(kWidth)
                .arg(kHeight)
                .toLatin1();
        if (!WriteAll(Disc() + QStringLiteral("/movies/rivers.swf"), movie) ||
            !WriteAll(Disc() + QStringLiteral("/struct_movie.txt"), structure)) {
            Error = "cannot write the bench disc";
            return;
        }
        MakePage(movie);
    }

    QString Disc() const { return Root.path() + QStringLiteral("/disc"); }
    QString PageUrl() const {
        return QUrl::fromLocalFile(Root.path() + QStringLiteral("/page/bench.html")).toString();
    }
    QString Profile(int run) const { return Root.path() + QStringLiteral("/profile-%1").arg(run); }
    std::string Error;

private:
    // The player's files linked into a folder of the bench's, its page with two scripts in front:
    // the fetch route the reader injects at document creation, and the stand-in for the reader.
    void MakePage(const QByteArray& movie) {
        const QString page = Root.path() + QStringLiteral("/page");
        QDir(Root.path()).mkpath(QStringLiteral("page"));
        const QDir assets(kBuildDir + QStringLiteral("/flash"));
        for (const QString& name : assets.entryList(QDir::Files))
            QFile::link(assets.absoluteFilePath(name), page + QLatin1Char('/') + name);
        QByteArray html = ReadAll(assets.absoluteFilePath(QStringLiteral("player.html")));
        const QByteArray first = "<script src=\"ruffle.js\"></script>";
        if (!html.contains(first)) {
            Error = "the player page has changed: no " + first.toStdString();
            return;
        }
        html.replace(first, "<script src=\"fetch-file.js\"></script>\n"
                            "<script src=\"bench-reader.js\"></script>\n" +
                                first);
        TSwfHeader header;
        std::string error;
        if (!ReadSwfHeader(movie.toStdString(), header, error)) {
            Error = "the movie: " + error;
            return;
        }
        QByteArray host = "null";
        if (header.Complete && !header.ActionScript3) {
            std::string hosted;
            if (!MakeHostMovie(
                    ReadAll(assets.absoluteFilePath(QStringLiteral("host.swf"))).toStdString(),
                    header, hosted, error)) {
                Error = "the host movie: " + error;
                return;
            }
            host = '"' + QByteArray::fromStdString(hosted).toBase64() + '"';
        }
        const QByteArray background = header.HasBackground
                                          ? QStringLiteral("#%1%2%3")
                                                .arg(header.Red, 2, 16, QLatin1Char('0'))
                                                .arg(header.Green, 2, 16, QLatin1Char('0'))
                                                .arg(header.Blue, 2, 16, QLatin1Char('0'))
                                                .toLatin1()
                                          : QByteArray("#ffffff");
        // The reader answers the page's channel and then hands the movie over as it does: begin,
        // the movie's part, load.
        const QByteArray script =
            "(function () {\n"
            "  const movie = \"" +
            movie.toBase64() +
            "\";\n"
            "  const host = " +
            host +
            ";\n"
            "  window.qt = { webChannelTransport: {} };\n"
            "  window.QWebChannel = function (transport, ready) {\n"
            "    const bridge = {\n"
            "      pageReady: function () {\n"
            "        setTimeout(function () {\n"
            "          chitalka.begin(1);\n"
            "          chitalka.part(1, movie);\n"
            "          chitalka.load({ serial: 1, name: \"rivers.swf\", background: \"" +
            background +
            "\", host: host });\n"
            "        }, 0);\n"
            "      },\n"
            "      loaded: function () { console.log(\"" +
            QByteArray(kFirstFrameMark) +
            "\"); },\n"
            "      failed: function (serial, reason) { console.log(\"" +
            QByteArray(kFailedMark) +
            " \" + reason); },\n"
            "      fsCommand: function () {},\n"
            "    };\n"
            "    setTimeout(function () { ready({ objects: { bridge: bridge } }); }, 0);\n"
            "  };\n"
            "})();\n";
        if (!WriteAll(page + QStringLiteral("/bench.html"), html) ||
            !WriteAll(page + QStringLiteral("/bench-reader.js"), script))
            Error = "cannot write the bench page";
    }

    QTemporaryDir Root;
};

QString Chromium() {
    for (const char* name : {"chromium", "chromium-browser"}) {
        const QString found = QStandardPaths::findExecutable(QLatin1String(name));
        if (!found.isEmpty())
            return found;
    }
    return {};
}

int Rounds() {
    const int rounds = qEnvironmentVariableIntValue("CHITALKA_MOVIE_ROUNDS");
    return rounds > 0 ? rounds : 5;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The demo's multimedia window (its video, its reading aloud, its essay and the movie), or a
// window with the movie alone.
enum class TReaderWindow { Demo, MovieAlone };

TRun RunReader(const TBenchFiles& files, TReaderWindow window) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("DISPLAY")) &&
        !environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // As the reader chooses it; the sound goes nowhere.
    environment.insert(QStringLiteral("QT_MEDIA_BACKEND"), QStringLiteral("gstreamer"));
    const QStringList arguments =
        window == TReaderWindow::Demo
            ? QStringList{QLatin1String(kChildOption), kBuildDir,
                          QStringLiteral("struct_media.txt"), QStringLiteral("fl_rivers")}
            : QStringList{QLatin1String(kChildOption), files.Disc(),
                          QStringLiteral("struct_movie.txt"), QStringLiteral("movie")};
    return TimeToMark(QCoreApplication::applicationFilePath(), arguments, environment);
}

TRun RunChromium(const QString& chromium, const TBenchFiles& files, int run) {
    QStringList arguments{QStringLiteral("--headless"), QStringLiteral("--no-first-run"),
                          QStringLiteral("--no-default-browser-check"),
                          QStringLiteral("--disable-extensions"), QStringLiteral("--mute-audio"),
                          // The reader's web engine has no WebGL without a GPU (it is refused on
                          // software GL), so the emulator draws on a canvas there: here too.
                          QStringLiteral("--disable-3d-apis"),
                          // Sound may start without a click, as the reader lets it.
                          QStringLiteral("--autoplay-policy=no-user-gesture-required"),
                          QStringLiteral("--allow-file-access-from-files"),
                          QStringLiteral("--enable-logging=stderr"), QStringLiteral("--v=0"),
                          QStringLiteral("--window-size=%1,%2").arg(kWidth).arg(kHeight),
                          QStringLiteral("--user-data-dir=") + files.Profile(run)};
    // As the reader's web engine does under root.
    if (::geteuid() == 0)
        arguments << QStringLiteral("--no-sandbox");
    arguments << files.PageUrl();
    return TimeToMark(chromium, arguments, QProcessEnvironment::systemEnvironment());
}

void BM_MovieFirstFrame(benchmark::State& state, bool compare) {
    const TBenchFiles files;
    if (!files.Error.empty()) {
        state.SkipWithError(files.Error.c_str());
        return;
    }
    if (!QFile::exists(kBuildDir + QStringLiteral("/interface.dat"))) {
        state.SkipWithError("no interface.dat in the build folder (build demo_disc)");
        return;
    }
    const QString chromium = compare ? Chromium() : QString();
    std::vector<double> demo, alone, browser;
    int profile = 0;
    const auto take = [&state](const TRun& run, const char* who, std::vector<double>& into,
                               bool counted) {
        if (!run.Ms) {
            state.SkipWithError((std::string(who) + ": " + run.Error).c_str());
            return false;
        }
        if (counted)
            into.push_back(*run.Ms);
        return true;
    };
    for (auto _ : state) {
        for (int round = 0; round <= Rounds(); ++round) {
            const bool counted = round > 0;
            if (!take(RunReader(files, TReaderWindow::Demo), "the reader", demo, counted) ||
                !take(RunReader(files, TReaderWindow::MovieAlone), "the reader", alone, counted))
                return;
            if (compare &&
                !take(RunChromium(chromium, files, ++profile), "chromium", browser, counted))
                return;
        }
    }
    // The multimedia window as the reader shows it, and the movie alone in a window.
    state.counters["reader_ms"] = Median(demo);
    state.counters["reader_alone_ms"] = Median(alone);
    if (compare) {
        state.counters["chromium_ms"] = Median(browser);
        state.counters["ratio"] = Median(demo) / Median(browser);
        state.counters["ratio_alone"] = Median(alone) / Median(browser);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], kChildOption) == 0) {
        // As the reader's main: the web engine wants contexts shared from the start.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        QApplication app(argc, argv);
        return RunReaderChild(QString::fromLocal8Bit(argv[2]), argv[3], argv[4]);
    }
    QCoreApplication app(argc, argv);
    if (Chromium().isEmpty()) {
        std::fprintf(stderr, "bench_movie: chromium is not installed, the comparison is skipped\n");
        benchmark::RegisterBenchmark("BM_MovieFirstFrame/reader", BM_MovieFirstFrame, false)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    } else {
        benchmark::RegisterBenchmark("BM_MovieFirstFrame/reader_vs_chromium", BM_MovieFirstFrame,
                                     true)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
