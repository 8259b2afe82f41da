#pragma once
// Modal windows in the window tests: each one counted and handed to OnModal instead of running a
// nested event loop, so no test blocks on one; the reader's own runner comes back with the object.

#include "platform/Modal.h"

#include <QWidget>

#include <functional>

class TModalWatch {
public:
    // closeAfter: the window is closed once OnModal has seen it.
    explicit TModalWatch(bool closeAfter = false) {
        SetModalRunner([this, closeAfter](QWidget* window) {
            ++ModalRuns;
            if (OnModal)
                OnModal(window);
            if (closeAfter)
                window->close();
        });
    }
    ~TModalWatch() { SetModalRunner(nullptr); }
    TModalWatch(const TModalWatch&) = delete;
    TModalWatch& operator=(const TModalWatch&) = delete;

    std::function<void(QWidget*)> OnModal;
    int ModalRuns = 0;
};
