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

// A movie's page may use only so much memory: its scripts' heap and the emulator's WebAssembly
// memory, where a movie's strings, arrays and pictures live (a movie that doubles a string forty
// times took 2.5 GB without it). Past the first the page's process ends; past the second the
// emulator stops. Either way the movie's area says so and the reader goes on. Read when the
// engine starts, like the sandbox setting above; flags given to the engine before stay in front.
void LimitPageMemory() {
    static_assert(kMoviePageWasmBytes % (64 * 1024) == 0,
                  "WebAssembly memory comes in 64 KB pages");
    const QByteArray limits = QByteArrayLiteral("\"--js-flags=--max-old-space-size=") +
                              QByteArray::number(kMoviePageScriptHeapBytes >> 20) +
                              QByteArrayLiteral(" --wasm-max-mem-pages=") +
                              QByteArray::number(kMoviePageWasmBytes / (64 * 1024)) + '"';
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.contains("--js-flags"))
        return; // someone looking into the engine chose their own
    if (!flags.isEmpty())
        flags += ' ';
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags + limits);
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
    LimitPageMemory();
    return new TWebMovieBackend(parent, assets);
}
