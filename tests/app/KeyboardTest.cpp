// The keyboard over the windows of the demo disc of the build folder: Tab and Shift+Tab round the
// main window (the contents, the find box, every button, and through the essay's links and out),
// Enter and Space on a focused button, and Esc, which closes the windows that "form_show" opens
// but not the main window.

#include "common/ModalWatch.h"
#include "common/TestSupport.h"

#include "SkinControl/SkButtons.h"
#include "SkinControl/SkInputs.h"
#include "SkinControl/SkTree.h"
#include "app/frmMain.h"
#include "archive/Archive.h"
#include "engine/SkStract.h"
#include "platform/HostPath.h"
#include "players/MovieModule.h"
#include "viewer/SkHtml.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

class DemoKeyboard : public ::testing::Test, public TRecordedServices, public TModalWatch {
protected:
    DemoKeyboard() : OldFolder(QDir::currentPath()) {
        CloseArchive();
        SetProgramFolderOverride(BinaryDir());
        SetMovieModuleFolder(BinaryDir());
        Window = std::make_unique<TfrmMain>();
        Window->show();
        QApplication::setActiveWindow(Window.get());
    }
    ~DemoKeyboard() override {
        Window.reset();
        CloseArchive();
        SetProgramFolderOverride("");
        QDir::setCurrent(OldFolder);
    }

    // A key as a person presses it: to the window, which sees it before its controls.
    static void Press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(window->windowHandle(), key, modifiers);
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) const {
        Press(Window.get(), key, modifiers);
    }

    // Where the focus is: a control's section name, "essay" for the view, "essay:N" while its
    // link starting at N is chosen.
    std::string Focus() const {
        QWidget* widget = QApplication::focusWidget();
        if (!widget)
            return "<none>";
        if (widget == Window->Html->Viewer) {
            const QTextCursor cursor = Window->Html->Viewer->textCursor();
            return cursor.hasSelection() ? "essay:" + std::to_string(cursor.selectionStart())
                                         : "essay";
        }
        return widget->objectName().toStdString();
    }
    // Presses the key until the focus is on that control (at most 200 times); true when it got
    // there.
    bool PressUntil(const std::string& name, Qt::Key key = Qt::Key_Tab,
                    Qt::KeyboardModifiers modifiers = {}) const {
        for (int i = 0; i < 200 && Focus() != name; ++i)
            Press(key, modifiers);
        return Focus() == name;
    }

    std::unique_ptr<TfrmMain> Window;

private:
    QString OldFolder;
};

} // namespace

TEST_F(DemoKeyboard, TabGoesRoundTheContentsTheButtonsTheEssayAndTheFindBox) {
    ASSERT_EQ(Dialogs.Messages(), std::vector<std::string>{});
    // The window opens on its contents.
    EXPECT_EQ(Focus(), "tree");

    // One round of Tab, back to the tree.
    std::vector<std::string> round;
    do {
        Press(Qt::Key_Tab);
        round.push_back(Focus());
    } while (round.back() != "tree" && round.size() < 300);
    ASSERT_EQ(round.back(), "tree");

    // Every button that is shown and enabled is on the way, and so is the find box.
    const std::set<std::string> seen(round.begin(), round.end());
    int buttons = 0;
    for (const auto& object : Window->Engine->ObjectsOf("sp_button")) {
        const auto* button = qobject_cast<const QWidget*>(object.data());
        if (!button || !button->isVisible() || !button->isEnabled())
            continue;
        ++buttons;
        EXPECT_TRUE(seen.count(button->objectName().toStdString()))
            << button->objectName().toStdString();
    }
    EXPECT_GE(buttons, 10);
    EXPECT_TRUE(seen.count("ed_tree_find"));

    // In the file's order: the essay's buttons, the essay and its links one by one, then the
    // buttons above; the find box comes last before the tree.
    EXPECT_EQ(round.front(), "but_next"); // "‹ Предыдущий" is disabled at the first essay
    ASSERT_GE(round.size(), 3u);
    EXPECT_EQ(round[1], "essay");
    size_t after = 2;
    int lastLink = -1;
    while (after < round.size() && round[after].rfind("essay:", 0) == 0) {
        const int start = std::stoi(round[after].substr(6));
        EXPECT_GT(start, lastLink) << "the links go forward, never round again";
        lastLink = start;
        ++after;
    }
    EXPECT_GE(after - 2, 3u) << "the first essay has links";
    ASSERT_LT(after, round.size());
    EXPECT_EQ(round[after], "but_media"); // out of the essay after its last link
    EXPECT_EQ(round[round.size() - 2], "ed_tree_find");

    // Shift+Tab comes back into the essay, walks its links backwards from the last one and
    // leaves before the first one, which stands at the very start of the page.
    ASSERT_TRUE(PressUntil("but_media"));
    std::vector<std::string> back;
    do {
        Press(Qt::Key_Backtab, Qt::ShiftModifier);
        back.push_back(Focus());
    } while (back.back().rfind("essay", 0) == 0 && back.size() < 300);
    ASSERT_GE(back.size(), 3u);
    EXPECT_EQ(back[0], "essay");
    EXPECT_EQ(back[1], "essay:" + std::to_string(lastLink));
    EXPECT_EQ(back[back.size() - 2], "essay:0");
    EXPECT_EQ(back.back(), "but_next");
    EXPECT_EQ(back.size(), after); // the view, each link once, the button before it
    // Back in from the button, Tab starts at the first link again.
    Press(Qt::Key_Tab);
    Press(Qt::Key_Tab);
    EXPECT_EQ(Focus(), "essay:0");
}

TEST_F(DemoKeyboard, EnterAndSpaceOnAFocusedButtonRunItsAction) {
    TSkSpeedButton* expand = Window->Engine->GetSpeedButton("but_tree_exp");
    TSkSpeedButton* collapse = Window->Engine->GetSpeedButton("but_tree_col");
    ASSERT_TRUE(expand && collapse);
    ASSERT_TRUE(PressUntil("but_tree_exp"));
    Press(Qt::Key_Return);
    // Its action: the two buttons change places and every group of the tree opens.
    EXPECT_TRUE(expand->isHidden());
    EXPECT_FALSE(collapse->isHidden());
    int open = 0;
    for (int i = 0; i < Window->Tree->topLevelItemCount(); ++i)
        open += Window->Tree->topLevelItem(i)->isExpanded() ? 1 : 0;
    EXPECT_GT(open, 1);

    ASSERT_TRUE(PressUntil("but_tree_col", Qt::Key_Backtab, Qt::ShiftModifier));
    Press(Qt::Key_Space);
    EXPECT_FALSE(expand->isHidden());
    EXPECT_TRUE(collapse->isHidden());
    open = 0;
    for (int i = 0; i < Window->Tree->topLevelItemCount(); ++i)
        open += Window->Tree->topLevelItem(i)->isExpanded() ? 1 : 0;
    EXPECT_EQ(open, 0);
}

// The table of «В цифрах» is one stop: Tab leaves it for the next control instead of going round
// its cells.
TEST_F(DemoKeyboard, TabLeavesTheTableOfTheNumbersWindow) {
    std::vector<std::string> visited;
    OnModal = [&](QWidget* window) {
        window->show();
        QApplication::setActiveWindow(window);
        for (int i = 0; i < 8; ++i) {
            const QWidget* focus = QApplication::focusWidget();
            while (focus && focus->objectName().isEmpty())
                focus = focus->parentWidget();
            visited.push_back(focus ? focus->objectName().toStdString() : "<none>");
            Press(window, Qt::Key_Tab);
        }
        window->close();
    };
    Window->Engine->RunCommand("form_show*struct_numbers.txt");
    const auto grid = std::find(visited.begin(), visited.end(), "grid_rivers");
    ASSERT_NE(grid, visited.end()) << ::testing::PrintToString(visited);
    ASSERT_NE(grid + 1, visited.end());
    EXPECT_EQ(grid[1], "but_grid_print") << ::testing::PrintToString(visited);
}

TEST_F(DemoKeyboard, EscClosesTheWindowsOfFormShowButNotTheMainWindow) {
    for (const char* file : {"struct_numbers.txt", "struct_media.txt"}) {
        bool shown = false;
        bool closed = false;
        OnModal = [&](QWidget* window) {
            window->show();
            QApplication::setActiveWindow(window);
            shown = window->isVisible();
            Press(window, Qt::Key_Escape);
            closed = !window->isVisible();
            window->close();
        };
        const int runs = ModalRuns;
        Window->Engine->RunCommand(std::string("form_show*") + file);
        EXPECT_EQ(ModalRuns, runs + 1) << file;
        EXPECT_TRUE(shown) << file;
        EXPECT_TRUE(closed) << file;
        EXPECT_EQ(Utf8Texts(Dialogs.Messages()), std::vector<std::string>{}) << file;
    }
    QApplication::setActiveWindow(Window.get());
    Press(Qt::Key_Escape);
    EXPECT_TRUE(Window->isVisible());
}
