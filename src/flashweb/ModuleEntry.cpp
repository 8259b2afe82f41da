// The module's entry point, looked up by name when a window first shows a movie.
#include "flashweb/WebMovieBackend.h"
#include "players/MovieModule.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

void CopyError(const QString& text, char* error, int errorSize) {
    if (!error || errorSize <= 0)
        return;
    const QByteArray utf8 = text.toUtf8();
    const auto size = static_cast<int>(std::min<qsizetype>(utf8.size(), errorSize - 1));
    std::memcpy(error, utf8.constData(), static_cast<std::size_t>(size));
    error[size] = '\0';
}

} // namespace

extern "C" __attribute__((visibility("default"))) TMovieBackend*
ChitalkaCreateMovieBackend(QWidget* parent, const char* assetsDir, char* error, int errorSize) {
    const QString assets = QString::fromUtf8(assetsDir ? assetsDir : "");
    for (const char* needed : {"player.html", "bridge.js", "fetch-file.js", "ruffle.js"}) {
        if (!QFileInfo::exists(assets + QLatin1Char('/') + QLatin1String(needed))) {
            CopyError(QStringLiteral("Нет файла проигрывателя Flash: %1/%2")
                          .arg(assets, QLatin1String(needed)),
                      error, errorSize);
            return nullptr;
        }
    }
    // Chromium refuses to start as root with its sandbox on; a normal user keeps the sandbox.
    // Read when the first web object starts the engine, which is about to happen.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return new TWebMovieBackend(parent, assets);
}
