// Test main for suites that need Qt: widgets, or with CHITALKA_TESTS_WITHOUT_WIDGETS Qt Gui alone
// (a QGuiApplication, for libraries that must work without any widget). The application object is
// created only when tests run: the build lists the tests (--gtest_list_tests) without a display.
#ifdef CHITALKA_TESTS_WITHOUT_WIDGETS
#include <QGuiApplication>
using TTestApplication = QGuiApplication;
#else
#include <QApplication>
using TTestApplication = QApplication;
#endif
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

int main(int argc, char** argv) {
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            listing = true;
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<TTestApplication> app;
    if (!listing) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Qt warns on every start without a private runtime folder (as root in CI).
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            const QString runtime = QDir::tempPath() + QStringLiteral("/chitalka-test-runtime");
            QDir().mkpath(runtime);
            QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                               QFileDevice::ExeOwner);
            qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
        }
        // The movie player's web engine wants contexts shared before the application exists, as
        // the reader's own main has them; the attribute alone loads nothing.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        app = std::make_unique<TTestApplication>(argc, argv);
    }
    return RUN_ALL_TESTS();
}
