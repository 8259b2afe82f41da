#include "players/MovieModule.h"

#include "platform/Codec1251.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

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

} // namespace

void SetMovieFactory(TMovieFactory factory) {
    Factory() = std::move(factory);
}

void SetMovieModuleFolder(const std::string& hostFolder) {
    FolderOverride() = QDir::cleanPath(QString::fromStdString(hostFolder));
}

std::unique_ptr<TMovieBackend> CreateMovieBackend(QWidget* parent, std::string& error) {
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
