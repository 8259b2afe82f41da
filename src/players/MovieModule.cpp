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

// The module and its web assets: beside the program while it runs from its build folder, in
// ../lib/chitalka once installed.
QString ModuleFolder() {
    if (!FolderOverride().isEmpty())
        return FolderOverride();
    const QDir programDir(QCoreApplication::applicationDirPath());
    const QString installed = programDir.absoluteFilePath(QStringLiteral("../lib/chitalka"));
    if (QFileInfo::exists(installed + QStringLiteral("/flash")))
        return QDir::cleanPath(installed);
    return programDir.absolutePath();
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
    const QString folder = ModuleFolder();
    // Loaded once and kept: the web engine cannot be unloaded and started again.
    static QLibrary module(folder + QStringLiteral("/chitalka-flash"));
    auto create = reinterpret_cast<TCreateMovieBackendFn>(module.resolve(kMovieModuleEntry));
    if (!create) {
        error = cp1251::FromUtf8("Проигрыватель Flash не установлен: ") +
                cp1251::FromUtf8(module.errorString().toStdString());
        return nullptr;
    }
    char text[512] = {};
    const QByteArray assets = (folder + QStringLiteral("/flash")).toUtf8();
    std::unique_ptr<TMovieBackend> backend(
        create(parent, assets.constData(), text, static_cast<int>(sizeof text)));
    if (!backend)
        error = cp1251::FromUtf8(text);
    return backend;
}
