/*
 * Tests the two run hooks and the exception guard. SetModalRunner and SetMenuRunner redirect
 * RunModal and RunMenu to the given callbacks, and nullptr selects the program's own runner.
 * FormTest's destructor resets both hooks after each test. GuardedCall reports whatever its
 * callable throws through the recorded dialogs in Messages, and returns whether the call got
 * through.
 */
#include "FormTestSupport.h"
#include "common/TestSupport.h"

#include "platform/ConvertError.h"

#include <QMenu>
#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <stdexcept>

using ModalTest = FormTest;

TEST_F(ModalTest, TheHooksReceiveTheWindowAndTheMenu) {
    QWidget window;
    QMenu menu;
    QWidget* ranWindow = nullptr;
    QMenu* ranMenu = nullptr;
    QPoint ranAt;
    // The test hooks only record their arguments. The window is never shown, as the last check
    // confirms.
    SetModalRunner([&](QWidget* w) { ranWindow = w; });
    SetMenuRunner([&](QMenu* m, const QPoint& at) {
        ranMenu = m;
        ranAt = at;
    });
    RunModal(&window);
    RunMenu(&menu, QPoint(12, 34));
    EXPECT_EQ(ranWindow, &window);
    EXPECT_EQ(ranMenu, &menu);
    EXPECT_EQ(ranAt, QPoint(12, 34));
    EXPECT_FALSE(window.isVisible());
}

// The reader's own runner: the window is application-modal while it runs, and the nested loop
// ends when it is closed. The close comes from the loop itself, as a click would.
TEST_F(ModalTest, TheOwnRunnerRunsUntilTheWindowIsClosed) {
    SetModalRunner(nullptr);
    QWidget window;
    Qt::WindowModality during = Qt::NonModal;
    bool visibleDuring = false;
    // A zero-delay timer fires inside the nested loop that RunModal starts. That is where modality
    // and visibility are sampled and the window is closed.
    QTimer::singleShot(0, &window, [&] {
        during = window.windowModality();
        visibleDuring = window.isVisible();
        window.close();
    });
    RunModal(&window);
    EXPECT_EQ(during, Qt::ApplicationModal);
    EXPECT_TRUE(visibleDuring);
    EXPECT_FALSE(window.isVisible());
    // Once the loop ends, the window's modality is expected back at NonModal.
    EXPECT_EQ(window.windowModality(), Qt::NonModal);
}

TEST_F(ModalTest, TheOwnRunnerEndsWhenTheWindowIsDestroyed) {
    SetModalRunner(nullptr);
    auto* window = new QWidget;
    // The window is deleted from inside the loop. RunModal must still return, and reaching SUCCEED
    // is the check. The pointer is not touched afterwards.
    QTimer::singleShot(0, [window] { delete window; });
    RunModal(window);
    SUCCEED();
}

TEST_F(ModalTest, GuardedCallShowsWhatWasThrown) {
    EXPECT_TRUE(GuardedCall([] {}));
    // An EConvertError shows its own text, and a standard exception its what() text. Anything
    // else, such as the int, shows one fixed message.
    EXPECT_FALSE(GuardedCall([] { throw EConvertError(W("'abc' - неверное целое")); }));
    EXPECT_FALSE(GuardedCall([] { throw std::runtime_error("disk full"); }));
    EXPECT_FALSE(GuardedCall([] { throw 42; }));
    EXPECT_EQ(Messages.Messages(),
              (std::vector<std::string>{W("'abc' - неверное целое"), "disk full",
                                        W("Непредвиденная ошибка")}));
}
