// The keyboard and the look of the two small printing dialogs: the go-to-page dialog's caption,
// button text, Enter and the focus it opens with; Esc in the print status dialog.

#include "common/ModalWatch.h"
#include "common/TestSupport.h"

#include "SkinControl/SkButtons.h"
#include "SkinControl/SkInputs.h"
#include "platform/QtText.h"
#include "platform/SkinFrame.h"
#include "platform/TitleBar.h"
#include "print/PrnStatus.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

class PrintDialogs : public ::testing::Test, public TRecordedServices, public TModalWatch {
protected:
    // The dialog on screen and active, then what the case does with it.
    void OnShown(const std::function<void(TGoPageForm&)>& act) {
        OnModal = [act](QWidget* window) {
            window->show();
            QApplication::setActiveWindow(window);
            act(*static_cast<TGoPageForm*>(window));
        };
    }
    static void Press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(window->windowHandle(), key, modifiers);
    }
};

} // namespace

TEST_F(PrintDialogs, GoToPageTakesATypedNumberAndEnter) {
    TGoPageForm dialog(nullptr);
    EXPECT_EQ(dialog.OKBtn->text(), QString::fromUtf8("ОК")); // Cyrillic, as "Отмена"
    dialog.PageNum->SetHighLimit(7);
    dialog.PageNum->setValue(2);
    bool focused = false;
    OnShown([&](TGoPageForm& form) {
        // The page box has the focus, its number chosen: typing replaces it.
        focused = form.PageNum->hasFocus();
        QTest::keyClick(form.windowHandle(), '5');
        Press(&form, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.ShowModal(), kResultOk);
    EXPECT_TRUE(focused);
    EXPECT_EQ(dialog.PageNum->Value(), 5);
}

TEST_F(PrintDialogs, EnterOnAButtonIsThatButtons) {
    struct TCase {
        const char* Name;
        int Tabs; // from the page box
        int Result;
    };
    for (const TCase c : {TCase{"ОК", 1, kResultOk}, TCase{"Отмена", 2, kResultCancel}}) {
        TGoPageForm dialog(nullptr);
        QString focused;
        OnShown([&](TGoPageForm& form) {
            for (int i = 0; i < c.Tabs; ++i)
                Press(&form, Qt::Key_Tab);
            if (auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget()))
                focused = button->text();
            Press(&form, Qt::Key_Return);
        });
        EXPECT_EQ(dialog.ShowModal(), c.Result) << c.Name;
        EXPECT_EQ(focused, QString::fromUtf8(c.Name));
    }
}

TEST_F(PrintDialogs, GoToPageCaptionFitsTheSkinsTitleFont) {
    QWidget owner;
    owner.setStyleSheet("#SkinCaption { font: bold 13pt \"DejaVu Serif\"; }");
    TGoPageForm dialog(&owner);
    QString shown;
    int clientWidth = 0;
    int middle = 0;
    OnShown([&](TGoPageForm& form) {
        shown = form.SkinForm->TitleBar()->CaptionLabel()->text();
        clientWidth = form.ClientArea()->width();
        middle = form.Group->geometry().center().x();
    });
    dialog.ShowModal();
    EXPECT_EQ(shown, QString::fromUtf8("Перейти на страницу")); // not cut with "…"
    EXPECT_GT(clientWidth, 231);
    EXPECT_NEAR(middle, clientWidth / 2, 2); // the controls stay in the middle
    // A caption that fits leaves the dialog as designed.
    TGoPageForm plain(nullptr);
    OnShown([&](TGoPageForm& form) { clientWidth = form.ClientArea()->width(); });
    plain.ShowModal();
    EXPECT_EQ(clientWidth, 231);
}

TEST_F(PrintDialogs, EscInTheStatusDialogCancelsAndLeavesItOpen) {
    QWidget owner;
    TPrnStatusForm status(&owner);
    status.show();
    QApplication::setActiveWindow(&status);
    Press(&status, Qt::Key_Escape);
    EXPECT_TRUE(status.Canceled);
    EXPECT_TRUE(status.isVisible()); // its run ends at the next page, as with "Отмена"
}
