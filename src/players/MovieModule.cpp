#include "players/MovieModule.h"

#include "platform/Codec1251.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QWidget>

namespace {

TMovieFactory& Factory() {
    static TMovieFactory factory;
    return factory;
}

QString& FolderOverride() {
    static QString folder;
    return folder;
}

struct TMovieFolders {
    QString Module;
    QString Assets;
};

// The module with its web assets in "flash" beside it while the program runs from its build
// folder (or a test names their folder); once installed, each where the package puts it.
TMovieFolders MovieFolders() {
    if (!FolderOverride().isEmpty())
        return {FolderOverride(), FolderOverride() + QStringLiteral("/flash")};
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString assets = QDir::cleanPath(
        programDir.absoluteFilePath(QStringLiteral(CHITALKA_MOVIE_ASSETS_FROM_BIN)));
    if (QFileInfo::exists(assets))
        return {QDir::cleanPath(
                    programDir.absoluteFilePath(QStringLiteral(CHITALKA_MOVIE_MODULE_FROM_BIN))),
                assets};
    return {programDir.absolutePath(), programDir.absoluteFilePath(QStringLiteral("flash"))};
}

struct TPrestarted {
    std::unique_ptr<TMovieBackend> Backend;
    QWidget* Window = nullptr; // compared only, never used: the window may be going
};

TPrestarted& Prestarted() {
    static TPrestarted prestarted;
    return prestarted;
}

std::unique_ptr<TMovieBackend> MakeBackend(QWidget* parent, std::string& error);

} // namespace

void SetMovieFactory(TMovieFactory factory) {
    Factory() = std::move(factory);
    Prestarted().Backend.reset(); // one made by the factory replaced
    Prestarted().Window = nullptr;
}

void SetMovieModuleFolder(const std::string& hostFolder) {
    FolderOverride() = QDir::cleanPath(QString::fromStdString(hostFolder));
}

void PrestartMovieBackend(QWidget* window) {
    TPrestarted& waiting = Prestarted();
    if (!window || waiting.Backend)
        return;
    std::string error;
    waiting.Backend = MakeBackend(window, error);
    if (!waiting.Backend)
        return;
    waiting.Window = window;
    // Out of sight until its object places it (its page starts all the same).
    if (QWidget* view = waiting.Backend->View())
        view->hide();
    QObject::connect(window, &QObject::destroyed, [window] {
        if (Prestarted().Window == window) {
            Prestarted().Backend.reset();
            Prestarted().Window = nullptr;
        }
    });
}

std::unique_ptr<TMovieBackend> CreateMovieBackend(QWidget* parent, std::string& error) {
    TPrestarted& waiting = Prestarted();
    if (waiting.Backend && parent &&
        (parent == waiting.Window || waiting.Window->isAncestorOf(parent))) {
        waiting.Window = nullptr;
        return std::move(waiting.Backend);
    }
    return MakeBackend(parent, error);
}

namespace {

std::unique_ptr<TMovieBackend> MakeBackend(QWidget* parent, std::string& error) {
    if (Factory())
        return Factory()(parent, error);
    const TMovieFolders folders = MovieFolders();
    // Loaded once and kept: the web engine cannot be unloaded and started again.
    static QLibrary module(folders.Module + QStringLiteral("/chitalka-flash"));
    auto create = reinterpret_cast<TCreateMovieBackendFn>(module.resolve(kMovieModuleEntry));
    if (!create) {
        error = cp1251::FromUtf8("Проигрыватель Flash не установлен: ") +
                cp1251::FromUtf8(module.errorString().toStdString());
        return nullptr;
    }
    char text[512] = {};
    const QByteArray assets = folders.Assets.toUtf8();
    std::unique_ptr<TMovieBackend> backend(
        create(parent, assets.constData(), text, static_cast<int>(sizeof text)));
    if (!backend)
        error = cp1251::FromUtf8(text);
    return backend;
}

} // namespace
