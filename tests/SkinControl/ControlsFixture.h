#pragma once
// A shown window holding a 400 x 300 page for the control tests (resize and move events are
// delivered only to widgets on screen), with the dialogs recorded so no test ever shows a message
// box.

#include "platform/Controls.h"
#include "platform/MemoryServices.h"
#include "platform/Modal.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <utility>

class ControlsTest : public ::testing::Test {
protected:
    ControlsTest() : Guard(&Recorded), Page(new QWidget(&Window)) {
        Window.resize(600, 400);
        MakeContainer(Page);
        SetBounds(Page, QRect(0, 0, 400, 300));
        Window.show();
    }
    TRecordingDialogs Recorded;
    TDialogsGuard Guard;
    QWidget Window;
    QWidget* Page;
};

// A menu runner for one test; the reader's own comes back after it.
struct TMenuRunnerGuard {
    explicit TMenuRunnerGuard(TMenuRunner runner) { SetMenuRunner(std::move(runner)); }
    ~TMenuRunnerGuard() { SetMenuRunner(nullptr); }
    TMenuRunnerGuard(const TMenuRunnerGuard&) = delete;
    TMenuRunnerGuard& operator=(const TMenuRunnerGuard&) = delete;
};
