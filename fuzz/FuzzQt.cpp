/*
 * Creates the one QApplication that fuzz targets share, on the first call only. Beforehand, when
 * they are unset, it selects the offscreen platform and an owner-only runtime folder under the
 * temp folder.
 */
#include "FuzzQt.h"

#include <QApplication>
#include <QDir>
#include <QFile>

void EnsureQtApplication() {
    // Never destroyed: at exit the application would outlive statics Qt's teardown needs.
    static QApplication* app = nullptr;
    if (app)
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QString runtime = QDir::tempPath() + QStringLiteral("/chitalka-fuzz-runtime");
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    }
    // These are static because QApplication keeps the argc and argv it is given for its whole
    // life.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    app = new QApplication(argc, argv);
}
