// The picture window as a reader meets it, on a real X server (run by tests/common/with_x11.sh,
// with and without a window manager): a picture link opens a window that is mapped and can be
// closed, whatever the picture's size, and afterwards the reader's other windows take keys again.

#include "common/QtPictures.h"
#include "common/TestSupport.h"

#include "viewer/frmViewPic.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

const char* const kViewPic = "[viewpic]\ntype=form\n[html]\ntype=html\nanchor=0 0 0 0\n";

class TKeyCount : public QObject {
public:
    int Keys = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            ++Keys;
        return false;
    }
};

TfrmViewPic* ShownPictureWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = dynamic_cast<TfrmViewPic*>(widget))
            if (window->isVisible() && window->windowHandle() &&
                window->windowHandle()->isExposed())
                return window;
    return nullptr;
}

struct TPictureCase {
    const char* Name;
    int ExtraWidth, ExtraHeight; // beyond the screen's work area; negative: smaller than it
};

class PictureWindowOnX11 : public ::testing::TestWithParam<TPictureCase> {};

TEST_P(PictureWindowOnX11, ThePictureWindowIsMappedClosesAndTheReaderTakesKeysAgain) {
    ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run through tests/common/with_x11.sh";
    TTempDisc disc;
    TRecordedServices services;
    disc.Write("struct_viewpic.txt", DiscText(kViewPic));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const TPictureCase& picture = GetParam();
    disc.Write("pics/map.png", PngBytes(area.width() + picture.ExtraWidth,
                                        area.height() + picture.ExtraHeight, Qt::darkCyan));

    QWidget reader;
    reader.setWindowTitle("reader");
    reader.resize(400, 300);
    reader.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&reader));
    TKeyCount keys;
    reader.installEventFilter(&keys);

    // The link's click runs the window modally: a timer looks for it from inside that loop and
    // closes it, or gives up after a while so that a window that never appears fails the test
    // instead of hanging it.
    bool mapped = false;
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (TfrmViewPic* shown = ShownPictureWindow()) {
            mapped = true;
            shown->close();
        } else if (waited.elapsed() > 10000) {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* window = dynamic_cast<TfrmViewPic*>(widget))
                    window->close();
        }
    });
    poll.start(50);
    ShowPicture("pics/map.png", "", {});
    poll.stop();
    EXPECT_TRUE(mapped) << "the picture window never appeared on the screen";
    EXPECT_TRUE(services.Dialogs.Entries.empty());

    // Keys come to the reader through the window system, where a modal window left behind
    // would swallow them.
    QTest::keyClick(reader.windowHandle(), Qt::Key_Down);
    EXPECT_EQ(keys.Keys, 1) << "the reader takes no key after the picture window closed";
}

INSTANTIATE_TEST_SUITE_P(Sizes, PictureWindowOnX11,
                         ::testing::Values(TPictureCase{"FitsTheScreen", -400, -300},
                                           TPictureCase{"LargerThanTheScreen", 300, 200},
                                           TPictureCase{"WiderThanTheScreen", 600, -300}),
                         [](const auto& test) { return std::string(test.param.Name); });

} // namespace
