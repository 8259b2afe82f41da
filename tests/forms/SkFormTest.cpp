/*
 * Exercises the skinned form `TfrmFORM` end to end, mostly through the frame and title bar that
 * `SkinForm` exposes. The areas covered are first placement, caption text, moving by mouse, hot
 * keys and the Esc, Tab and Ctrl+Alt keys, and icon and sizing switches. It also covers size
 * reports, modal runs and program termination. Each test builds a fresh form and drives it with
 * `QTest` key and mouse events. Callbacks such as `OnAction`, `OnSizeChanged` and `OnMaximize`
 * record what the form reports, and the fixture's `ShellLog`, `Terminations`, `Messages` and
 * `DriveKindNow` stand between the form and the shell.
 */
#include "FormTestSupport.h"
#include "common/TestSupport.h"

#include "SkinControl/SkinFile.h"
#include "platform/Controls.h"
#include "platform/ConvertError.h"
#include "platform/HostPath.h"
#include "platform/Notebook.h"
#include "platform/QtText.h"
#include "platform/SkinFrame.h"
#include "platform/TitleBar.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The client area a form of this outer size has with its frame's border and caption.
QSize ClientSizeOf(const TSkForm& form, QSize outer) {
    // Subtracts the border on both sides and the caption once from the height. For example, with
    // border 5 and caption 30, an outer 400x300 gives a 390x235 client area.
    const int b = form.SkinForm->BorderWidth();
    return QSize(outer.width() - 2 * b, outer.height() - 2 * b - form.SkinForm->CaptionHeight());
}

void Press(TSkForm& form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Sends the key to the form's native window, so it passes through the same event path as a
    // real key press and reaches the form before any focused child.
    QTest::keyClick(form.windowHandle(), key, modifiers);
}

struct TIconsSeen {
    // A plain copy of the frame's icon flags, so that tests can compare them without depending on
    // the `TBorderIcons` type.
    bool Close, SystemMenu, Minimize, Maximize, Help;
};

TIconsSeen IconsOf(const TSkForm& form) {
    const TBorderIcons i = form.SkinForm->BorderIcons();
    return {i.Close, i.SystemMenu, i.Minimize, i.Maximize, i.Help};
}

} // namespace

TEST_F(FormTest, TheStructureFileWindowHasItsOwnBoundsCentredAndTheStandardIcons) {
    TfrmFORM form;
    // 783x540 is the form's own default size; later tests reuse these numbers to check border
    // resizing and skin sizes.
    EXPECT_EQ(form.size(), QSize(783, 540));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Compares halved coordinates, so some one-pixel rounding differences in centring still pass.
    EXPECT_EQ(form.geometry().center().x() / 2, screen.center().x() / 2);
    EXPECT_EQ(form.geometry().center().y() / 2, screen.center().y() / 2);
    EXPECT_EQ(form.Caption(), "");
    EXPECT_TRUE(form.windowFlags() & Qt::FramelessWindowHint);
    const TIconsSeen icons = IconsOf(form);
    EXPECT_TRUE(icons.Close && icons.SystemMenu && icons.Minimize && icons.Maximize);
    EXPECT_FALSE(icons.Help);
    EXPECT_TRUE(form.SkinForm->Sizeable());
    EXPECT_EQ(form.SkinForm->SystemMenu(), form.SystemMenu);
    EXPECT_TRUE(form.SystemMenu->actions().isEmpty());
    EXPECT_EQ(form.Notebook, nullptr);
    EXPECT_FALSE(form.EscClose || form.Moving || form.DialogMode || form.HelpButton);
    // The client area must sit exactly on the frame's client rectangle and have the outer size
    // minus border and caption.
    EXPECT_EQ(form.ClientArea()->geometry(), form.SkinForm->ClientRect());
    EXPECT_EQ(form.ClientArea()->size(), ClientSizeOf(form, form.size()));
}

// Sizes a structure file gives after construction: the unplaced window is centred with its final
// size when it appears; a placed one keeps its place unless it would stand off the screen, and a
// window bigger than the screen is fitted to it.
TEST_F(FormTest, TheFirstShowCentresAnUnplacedWindowAndKeepsEveryWindowOnTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct TCase {
        const char* Name;
        bool Placed;
        QRect Bounds;
        QRect Expected;
    };
    // Forty pixels smaller than the screen, so the unplaced case shows centring without any
    // fitting to the screen.
    const QSize big(screen.width() - 40, screen.height() - 40);
    // Worked case "placed past the right edge": left is `screen.right()-100` with width 300, so
    // 200 pixels stand off the screen. The expected left `screen.right()+1-300` makes the window's
    // right edge equal the screen's right edge. The top and size stay as placed.
    const TCase cases[] = {
        {"unplaced", false, QRect(screen.topLeft(), big),
         QRect(screen.left() + (screen.width() - big.width()) / 2,
               screen.top() + (screen.height() - big.height()) / 2, big.width(), big.height())},
        {"placed inside", true, QRect(screen.left() + 10, screen.top() + 20, 200, 150),
         QRect(screen.left() + 10, screen.top() + 20, 200, 150)},
        {"placed past the right edge", true,
         QRect(screen.right() - 100, screen.top() + 20, 300, 150),
         QRect(screen.right() + 1 - 300, screen.top() + 20, 300, 150)},
        {"bigger than the screen", true,
         QRect(screen.left() - 50, screen.top(), screen.width() + 100, screen.height() + 80),
         screen},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TfrmFORM form;
        // A small minimum size, so the expected rectangles are not enlarged by the form's own
        // limits.
        form.setMinimumSize(50, 50);
        form.SetFormBounds(c.Bounds);
        // `Placed` is set after `SetFormBounds`, so it alone decides whether the first show
        // centres the window or keeps its bounds.
        form.Placed = c.Placed;
        form.show();
        QApplication::processEvents();
        EXPECT_EQ(form.geometry(), c.Expected);
        // Only the first show places the window; later the reader's own moves stand.
        form.hide();
        // Puts the window partly off the screen on purpose; the second show must leave it there,
        // which proves only the first show adjusts the position.
        form.SetFormBounds(QRect(screen.right() - 10, screen.top(), 100, 100));
        form.show();
        QApplication::processEvents();
        EXPECT_EQ(form.geometry().left(), screen.right() - 10);
    }
}

TEST_F(FormTest, CaptionGoesToTheTitleBarInTheSystemsCodePage) {
    TfrmFORM form;
    // `W` turns the literal into the form's narrow text. The title bar and the Qt window title
    // must both get back the same Unicode string, so the conversion has to work in both
    // directions.
    form.SetCaption(W("Очерки о главном"));
    EXPECT_EQ(form.Caption(), W("Очерки о главном"));
    EXPECT_EQ(form.SkinForm->TitleBar()->Caption(), QString::fromUtf8("Очерки о главном"));
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Очерки о главном"));
}

TEST_F(FormTest, MovingDragsOnlyWithTheLeftButtonAndNeverWhileMaximized) {
    struct TCase {
        bool Moving;
        bool Maximized;
        Qt::MouseButton Button;
        int Moves;
    };
    // Only `Moving` on, not maximized and the left button starts a move. Each of the other three
    // cases changes exactly one of these conditions.
    const TCase cases[] = {
        {true, false, Qt::LeftButton, 1},
        {true, true, Qt::LeftButton, 0},
        {true, false, Qt::RightButton, 0},
        {false, false, Qt::LeftButton, 0},
    };
    for (const TCase& c : cases) {
        TfrmFORM form;
        // The notebook page covers the client area, so pressing on it checks that presses on an
        // empty page are handed up to the form.
        QWidget* page = form.CreateNotebook()->Page(0);
        form.show();
        form.Moving = c.Moving;
        if (c.Maximized)
            form.SkinForm->SetWindowState(TWindowState::Maximized);
        // A press on an empty page and one on the client area itself both reach the form.
        QTest::mousePress(page, c.Button, Qt::NoModifier, QPoint(20, 20));
        QTest::mouseRelease(page, c.Button, Qt::NoModifier, QPoint(20, 20));
        QTest::mousePress(form.ClientArea(), c.Button, Qt::NoModifier, QPoint(5, 5));
        QTest::mouseRelease(form.ClientArea(), c.Button, Qt::NoModifier, QPoint(5, 5));
        // Each case presses twice, once on the page and once on the client area, so a moving case
        // expects two started moves.
        EXPECT_EQ(form.SkinForm->MovesStarted(), 2 * c.Moves)
            << "moving " << c.Moving << " maximized " << c.Maximized << " button " << c.Button;
    }
}

TEST_F(FormTest, MovingFollowsTheMouseWhenTheWindowSystemDoesNotMoveIt) {
    TfrmFORM form;
    form.Moving = true;
    form.show();
    const QPoint start = form.pos();
    QTest::mousePress(form.ClientArea(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseMove(form.ClientArea(), QPoint(40, 30));
    QTest::mouseRelease(form.ClientArea(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
    // The press is at (10,10) and the drag goes to (40,30). The window follows by the difference
    // (30,20) when the window system does not move it.
    EXPECT_EQ(form.pos(), start + QPoint(30, 20));
    // After the release the mouse moves the window no more.
    QTest::mouseMove(form.ClientArea(), QPoint(80, 80));
    EXPECT_EQ(form.pos(), start + QPoint(30, 20));
}

TEST_F(FormTest, AHotKeyWorksOnlyWhileItsPageIsCurrent) {
    TfrmFORM form;
    std::vector<std::string> commands;
    form.OnAction = [&](const RHelpAction& action) { commands.push_back(action.Command); };
    // The hot key text is the key, then `*`, then the command. A key added before any notebook
    // exists applies on every page.
    form.AddHotKey("F2*any_page"); // before the notebook: every page
    TNotebook* notebook = form.CreateNotebook();
    // Added right after the notebook is created, so F5 belongs to page 0. F6, added after page 1
    // is created, belongs to page 1, as the cases below check.
    form.AddHotKey("F5*first_page");
    notebook->AddPage(QStringLiteral("p1"));
    form.AddHotKey("F6*second_page");
    form.show();

    struct TCase {
        int Page;
        Qt::Key Key;
        std::vector<std::string> Commands;
    };
    // Each page appears with a key it owns, with the other page's key, which must do nothing, and
    // with F2, which works on both.
    const TCase cases[] = {
        {1, Qt::Key_F5, {}},           {1, Qt::Key_F6, {"second_page"}},
        {0, Qt::Key_F6, {}},           {0, Qt::Key_F5, {"first_page"}},
        {0, Qt::Key_F2, {"any_page"}}, {1, Qt::Key_F2, {"any_page"}},
    };
    for (const TCase& c : cases) {
        notebook->SetPageIndex(c.Page);
        // Cleared for each case, so every case checks only the commands produced by its own key
        // press.
        commands.clear();
        Press(form, c.Key);
        EXPECT_EQ(commands, c.Commands) << "page " << c.Page << " key " << c.Key;
    }
}

TEST_F(FormTest, TheFormSeesKeysBeforeTheControlThatHasTheFocus) {
    TfrmFORM form;
    auto* edit = new QLineEdit(form.CreateNotebook()->Page(0));
    edit->show();
    std::vector<std::string> commands;
    std::vector<QString> editTextSeen;
    form.OnAction = [&](const RHelpAction& action) {
        commands.push_back(action.Command);
        // Records the editor's text at the moment the action runs, which shows whether the editor
        // has handled the key yet.
        editTextSeen.push_back(edit->text());
    };
    form.AddHotKey("A*letter");
    form.show();
    form.activateWindow();
    edit->setFocus();
    Press(form, Qt::Key_A);
    // Must stop the test if it fails, because `editTextSeen[0]` below would otherwise be read out
    // of range.
    ASSERT_EQ(commands, std::vector<std::string>{"letter"});
    // The form had it first; the control still gets it after.
    EXPECT_EQ(editTextSeen[0], QString());
    EXPECT_EQ(edit->text(), QStringLiteral("a"));
}

// A key with Alt is the hot key's alone: the tree with the focus does not move its selection
// as well (the reader's "next" on Alt+Down would skip a row). Alt keys that no hot key takes still
// reach the control.
TEST_F(FormTest, AnAltKeyThatAHotKeyTookDoesNotReachTheControl) {
    TfrmFORM form;
    auto* tree = new QTreeWidget(form.CreateNotebook()->Page(0));
    for (const char* caption : {"one", "two", "three", "four"})
        tree->addTopLevelItem(new QTreeWidgetItem(QStringList(QString::fromLatin1(caption))));
    tree->show();
    std::vector<std::string> commands;
    form.OnAction = [&](const RHelpAction& action) { commands.push_back(action.Command); };
    form.AddHotKey("Alt+Down*next");
    form.show();
    form.activateWindow();
    tree->setFocus();
    // Starts on row 1, so both an Alt+Down that the tree handled and an Alt+Up move would be
    // visible.
    tree->setCurrentItem(tree->topLevelItem(1));

    Press(form, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(commands, std::vector<std::string>{"next"});
    // The tree is still on row 1: the Alt+Down that the hot key used never reached it.
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(1));

    Press(form, Qt::Key_Up, Qt::AltModifier); // no hot key: the tree's own move
    EXPECT_EQ(commands, std::vector<std::string>{"next"});
    // With no hot key on Alt+Up, the tree handles the key itself and moves to row 0.
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(0));
}

TEST_F(FormTest, EscClosesInDialogModeOrWithEscCloseOnly) {
    struct TCase {
        const char* Keys; // what the structure file said, in order
        bool Dialog;
        // When set, `EscClose` is assigned after `SetDialogMode`, so an explicit 0 overrides the
        // Esc closing that dialog mode turns on.
        int EscClose; // -1: not given after "dialog"
        bool Closes;
    };
    const TCase cases[] = {
        {"neither", false, -1, false},
        {"esc_close", false, 1, true},
        {"dialog", true, -1, true},
        {"dialog, then esc_close 0", true, 0, false},
    };
    for (const TCase& c : cases) {
        TfrmFORM form;
        form.SetDialogMode(c.Dialog);
        if (c.EscClose >= 0)
            form.EscClose = c.EscClose == 1;
        form.show();
        Press(form, Qt::Key_Escape);
        EXPECT_EQ(!form.isVisible(), c.Closes) << c.Keys;
    }
}

// Every window but the main one (a window without an owner) closes on Esc until its structure file
// says otherwise; a hot key of its own on Esc runs instead.
TEST_F(FormTest, EscClosesAnOwnedWindowUnlessItsFileOrAHotKeySaysOtherwise) {
    struct TCase {
        const char* Name;
        bool Owned;
        int EscClose; // -1: the file says nothing
        int Dialog;   // -1: the file says nothing
        bool EscHotKey;
        bool Closes;
    };
    // The rows show the defaults: an owned window closes on Esc, the main window does not. An
    // explicit `esc_close` or `dialog` of 0 stops closing for an owned window. A hot key on Esc
    // replaces closing unless `esc_close=1` asks for both.
    const TCase cases[] = {
        {"owned, nothing said", true, -1, -1, false, true},
        {"owned, esc_close=0", true, 0, -1, false, false},
        {"owned, dialog=0", true, -1, 0, false, false},
        {"owned, esc_close=1", true, 1, -1, false, true},
        {"owned, a hot key on Esc", true, -1, -1, true, false},
        {"owned, esc_close=1 and a hot key on Esc", true, 1, -1, true, true},
        {"main window, nothing said", false, -1, -1, false, false},
        {"main window, esc_close=1", false, 1, -1, false, true},
    };
    // One owner is shared by every case; it must stay visible afterwards, so Esc on an owned
    // window never closes its owner.
    TfrmFORM owner;
    owner.show();
    for (const TCase& c : cases) {
        // A null owner makes the form a main window.
        TfrmFORM form(c.Owned ? &owner : nullptr);
        if (c.Dialog >= 0)
            form.SetDialogMode(c.Dialog == 1);
        if (c.EscClose >= 0)
            form.SetEscClose(c.EscClose == 1);
        std::vector<std::string> commands;
        form.OnAction = [&](const RHelpAction& action) { commands.push_back(action.Command); };
        if (c.EscHotKey)
            form.AddHotKey("Esc*escape");
        form.show();
        Press(form, Qt::Key_Escape);
        EXPECT_EQ(!form.isVisible(), c.Closes) << c.Name;
        // The hot key's command runs in every case that has one, even when the window also closes.
        EXPECT_EQ(commands,
                  c.EscHotKey ? std::vector<std::string>{"escape"} : std::vector<std::string>{})
            << c.Name;
    }
    EXPECT_TRUE(owner.isVisible());
}

// A control that keeps Tab for its own contents (here an editor, which would type a tab) is left
// by Tab and Shift+Tab when it is marked so.
TEST_F(FormTest, TabLeavesAControlMarkedToPassItOn) {
    TfrmFORM form;
    QWidget* page = form.ClientArea();
    auto* before = new QLineEdit(page);
    auto* holder = new QWidget(page);
    auto* inner = new QTextEdit(holder);
    auto* after = new QLineEdit(page);
    // The mark is on `holder`, an ancestor of the editor, so the form must look up the parents of
    // the focused widget for the property.
    holder->setProperty(TSkForm::kPassesTab, true);
    form.show();
    // Keyboard focus goes only to widgets in the active window, so the form is made active before
    // `setFocus`.
    QApplication::setActiveWindow(&form);
    inner->setFocus();
    Press(form, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());
    // An empty editor shows that the Tab was used only to move the focus and was never typed.
    EXPECT_TRUE(inner->toPlainText().isEmpty()); // no tab typed
    inner->setFocus();
    Press(form, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(before->hasFocus());
    // Unmarked, the editor keeps its Tab.
    holder->setProperty(TSkForm::kPassesTab, false);
    inner->setFocus();
    Press(form, Qt::Key_Tab);
    EXPECT_TRUE(inner->hasFocus());
    // Without the mark, the editor receives the Tab and inserts one tab character.
    EXPECT_EQ(inner->toPlainText(), "\t");
}

TEST_F(FormTest, RestartNeedsExactlyCtrlAndAlt) {
    struct TCase {
        Qt::KeyboardModifiers Modifiers;
        bool Restarts;
    };
    // Only Ctrl+Alt with no other modifier restarts. Adding Shift or dropping either key leaves Q
    // as a plain key.
    const TCase cases[] = {
        {Qt::ControlModifier | Qt::AltModifier, true},
        {Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, false},
        {Qt::ControlModifier, false},
        {Qt::AltModifier, false},
        {Qt::NoModifier, false},
    };
    for (const TCase& c : cases) {
        TfrmFORM form;
        form.show();
        // The log and the counter are reset per case, so every case shows only what its own key
        // did.
        ShellLog.Opened.clear();
        Terminations = 0;
        Press(form, Qt::Key_Q, c.Modifiers);
        if (c.Restarts) {
            ASSERT_EQ(ShellLog.Opened.size(), 1u);
            // A restart opens the program's own executable with the "open" verb and then ends the
            // program exactly once.
            EXPECT_EQ(ShellLog.Opened[0].File, ExecutableFile());
            EXPECT_EQ(ShellLog.Opened[0].Verb, "open");
            EXPECT_EQ(Terminations, 1);
        } else {
            EXPECT_TRUE(ShellLog.Opened.empty()) << c.Modifiers.toInt();
            EXPECT_EQ(Terminations, 0) << c.Modifiers.toInt();
        }
    }
}

TEST_F(FormTest, CtrlAltEOpensTheStructureFileExceptFromACdRom) {
    struct TCase {
        int DriveKind;
        Qt::KeyboardModifiers Modifiers;
        bool Opens;
    };
    const TCase cases[] = {
        {dkFixed, Qt::ControlModifier | Qt::AltModifier, true},
        {dkNetwork, Qt::ControlModifier | Qt::AltModifier, true},
        {dkCdRom, Qt::ControlModifier | Qt::AltModifier, false},
        {dkFixed, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, false},
    };
    const TTempDisc disc;
    // Writes the file that `StructFile` names, so the open request has a real file behind it.
    disc.Write("struct_demo.txt", "[main]\r\ntype=form\r\n");
    for (const TCase& c : cases) {
        TfrmFORM form;
        form.StructFile = "struct_demo.txt";
        form.show();
        // `DriveKindNow` is the drive kind the form sees; only `dkCdRom` stops Ctrl+Alt+E.
        DriveKindNow = c.DriveKind;
        ShellLog.Opened.clear();
        Press(form, Qt::Key_E, c.Modifiers);
        if (c.Opens) {
            ASSERT_EQ(ShellLog.Opened.size(), 1u) << "drive " << c.DriveKind;
            // The structure file's name is resolved against the program's folder with
            // `ProgramPath` before it is opened.
            EXPECT_EQ(ShellLog.Opened[0].File, ProgramPath("struct_demo.txt"));
            EXPECT_EQ(ShellLog.Opened[0].Verb, "open");
        } else {
            EXPECT_TRUE(ShellLog.Opened.empty()) << "drive " << c.DriveKind;
        }
    }
    // Opening the structure file never ends the program, whatever the drive.
    EXPECT_EQ(Terminations, 0);
}

TEST_F(FormTest, DialogModeSizeAndHelpSetIconsAndSizingAsTheKeysSay) {
    struct TStep {
        const char* Call;
        bool On;
    };
    struct TCase {
        std::vector<TStep> Steps;
        bool FrameSizeable;
        bool Minimize, Maximize, Help;
        bool DialogMode, EscClose, SizeableField;
    };
    // Fields after `Steps` are: frame sizeable, minimize, maximize, help, `DialogMode`,
    // `EscClose`, `Sizeable`. Dialog on removes sizing and both minimize and maximize, and sets
    // `EscClose`; off brings them back and clears `EscClose`. Size off drops sizing and maximize
    // but keeps minimize. Dialog and then size on brings back sizing and maximize, while minimize
    // stays hidden. Help changes only the help icon.
    const TCase cases[] = {
        {{{"dialog", true}}, false, false, false, false, true, true, true},
        {{{"dialog", true}, {"dialog", false}}, true, true, true, false, false, false, true},
        {{{"size", false}}, false, true, false, false, false, false, false},
        {{{"size", false}, {"size", true}}, true, true, true, false, false, false, true},
        {{{"dialog", true}, {"size", true}}, true, false, true, false, true, true, true},
        {{{"help", true}}, true, true, true, true, false, false, true},
        {{{"help", true}, {"help", false}}, true, true, true, false, false, false, true},
    };
    for (const TCase& c : cases) {
        TfrmFORM form;
        std::string name;
        for (const TStep& s : c.Steps) {
            // Builds a readable name such as "dialog on; size on; " so a failure message shows
            // which sequence of calls produced it.
            name += std::string(s.Call) + (s.On ? " on; " : " off; ");
            if (std::string(s.Call) == "dialog")
                form.SetDialogMode(s.On);
            else if (std::string(s.Call) == "size")
                form.SetSizeable(s.On);
            else
                form.SetHelpButton(s.On);
        }
        const TIconsSeen icons = IconsOf(form);
        EXPECT_EQ(form.SkinForm->Sizeable(), c.FrameSizeable) << name;
        EXPECT_EQ(icons.Minimize, c.Minimize) << name;
        EXPECT_EQ(icons.Maximize, c.Maximize) << name;
        EXPECT_EQ(icons.Help, c.Help) << name;
        // Close and the system menu stay on after every sequence.
        EXPECT_TRUE(icons.Close && icons.SystemMenu) << name;
        EXPECT_EQ(form.DialogMode, c.DialogMode) << name;
        EXPECT_EQ(form.EscClose, c.EscClose) << name;
        EXPECT_EQ(form.Sizeable, c.SizeableField) << name;
        EXPECT_EQ(form.HelpButton, c.Help) << name;
        // The title bar shows what the icons say.
        TTitleBar* bar = form.SkinForm->TitleBar();
        EXPECT_EQ(bar->ButtonShown(TTitleBar::TButton::Minimize), c.Minimize) << name;
        EXPECT_EQ(bar->ButtonShown(TTitleBar::TButton::Maximize), c.Maximize) << name;
        EXPECT_EQ(bar->ButtonShown(TTitleBar::TButton::Help), c.Help) << name;
    }
}

TEST_F(FormTest, TheHelpIconRunsTheHelpActionAtTheMousePosition) {
    TfrmFORM form;
    std::vector<RHelpAction> actions;
    form.OnAction = [&](const RHelpAction& action) { actions.push_back(action); };
    form.HelpAction = "help_show*topic";
    form.SetHelpButton(true);
    form.show();
    QToolButton* help = form.SkinForm->TitleBar()->Button(TTitleBar::TButton::Help);
    ASSERT_FALSE(help->isHidden());
    // The cursor is placed on the button first, because the action reports the mouse position at
    // the time of the click.
    QCursor::setPos(help->mapToGlobal(QPoint(3, 4)));
    help->click();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].Command, "help_show*topic");
    // Height 0 and X/Y equal to the cursor's global position are what a help icon click passes to
    // the help action.
    EXPECT_EQ(actions[0].Height, 0);
    EXPECT_EQ(QPoint(actions[0].X, actions[0].Y), QCursor::pos());
}

TEST_F(FormTest, OnMaximizeComesBeforeTheChangeWithTheCurrentState) {
    TfrmFORM form;
    form.show();
    struct TSeen {
        TWindowState Given;
        TWindowState AtCall;
    };
    std::vector<TSeen> seen;
    form.SkinForm->OnMaximize = [&](TWindowState current) {
        // Stores both the argument and the frame's state during the call. Equal values prove the
        // callback runs before the state changes and is given the state being left.
        seen.push_back({current, form.SkinForm->WindowState()});
    };
    QToolButton* maximize = form.SkinForm->TitleBar()->Button(TTitleBar::TButton::Maximize);
    maximize->click();
    EXPECT_EQ(form.SkinForm->WindowState(), TWindowState::Maximized);
    EXPECT_TRUE(form.SkinForm->TitleBar()->Maximized());
    // Maximized, the frame has no border and the client area fills the rest.
    EXPECT_EQ(form.SkinForm->BorderWidth(), 0);
    EXPECT_EQ(form.ClientArea()->size(), ClientSizeOf(form, form.size()));
    // (60,8) lies on the caption and away from the buttons; a double-click there restores the
    // window.
    QTest::mouseDClick(form.SkinForm->TitleBar(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 8));
    EXPECT_EQ(form.SkinForm->WindowState(), TWindowState::Normal);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].Given, TWindowState::Normal);
    EXPECT_EQ(seen[0].AtCall, TWindowState::Normal);
    EXPECT_EQ(seen[1].Given, TWindowState::Maximized);
    EXPECT_EQ(seen[1].AtCall, TWindowState::Maximized);
    // Minimizing is no maximize toggle.
    form.SkinForm->SetWindowState(TWindowState::Minimized);
    // Minimizing does not call `OnMaximize`, so the count stays at two.
    EXPECT_EQ(seen.size(), 2u);
}

TEST_F(FormTest, ADoubleClickOnTheCaptionMaximizesOnlyASizeableWindow) {
    for (bool sizeable : {true, false}) {
        TfrmFORM form;
        form.SetSizeable(sizeable);
        form.show();
        QTest::mouseDClick(form.SkinForm->TitleBar(), Qt::LeftButton, Qt::NoModifier,
                           QPoint(60, 8));
        // For the window that cannot be sized, the double-click leaves it in its normal state.
        EXPECT_EQ(form.SkinForm->WindowState() == TWindowState::Maximized, sizeable);
    }
}

TEST_F(FormTest, OnSizeChangedGetsTheNewClientSize) {
    TfrmFORM form;
    std::vector<QSize> sizes;
    form.OnSizeChanged = [&](int w, int h) { sizes.emplace_back(w, h); };
    form.show();
    form.resize(600, 400);
    ASSERT_FALSE(sizes.empty());
    // The reported size is the client size from `ClientSizeOf`, not the 600x400 outer size.
    EXPECT_EQ(sizes.back(), ClientSizeOf(form, QSize(600, 400)));
    EXPECT_EQ(sizes.back(), form.ClientArea()->size());
    // Hiding the caption (and with it the border) gives the client area the whole window.
    sizes.clear();
    form.SkinForm->SetCaptionVisible(false);
    // Exactly one report comes from hiding the caption, and it is the whole 600x400.
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0], QSize(600, 400));
}

// The engine holds the painting from the start of a resize until the next size report.
TEST_F(FormTest, EveryResizeByTheBorderEndsWithASizeReport) {
    // Drag 0 is a press and release without movement; it must still end in a size report, or
    // painting would stay suspended.
    for (const int drag : {0, 25}) {
        TfrmFORM form;
        form.show();
        std::vector<QSize> sizes;
        // Suspends painting when the resize starts and resumes it in the size report, so one
        // missing report would leave painting off.
        form.SkinForm->OnResizeStart = [&] { form.SkinForm->SuspendPaint(); };
        form.OnSizeChanged = [&](int w, int h) {
            sizes.emplace_back(w, h);
            form.SkinForm->ResumePaint();
        };
        // The right edge at half height, where the frame's grip sits.
        const QPoint edge(form.width() - 1, form.height() / 2);
        QWidget* grip = form.childAt(edge);
        ASSERT_NE(grip, nullptr);
        const QPoint at = grip->mapFrom(&form, edge);
        QTest::mousePress(grip, Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_TRUE(form.SkinForm->PaintSuspended());
        QTest::mouseMove(grip, at + QPoint(drag, 0));
        QTest::mouseRelease(grip, Qt::LeftButton, Qt::NoModifier, at + QPoint(drag, 0));
        EXPECT_FALSE(form.SkinForm->PaintSuspended()) << "drag " << drag;
        EXPECT_EQ(sizes, std::vector<QSize>{form.ClientArea()->size()}) << "drag " << drag;
        // The grip on the right edge widens the window by exactly the drag distance, starting from
        // the default width of 783.
        EXPECT_EQ(form.width(), 783 + drag);
    }
}

TEST_F(FormTest, SetFormBoundsGivesTheHiddenWindowsPagesTheirFinalSizeAtOnce) {
    TfrmFORM form;
    TNotebook* notebook = form.CreateNotebook();
    notebook->AddPage(QStringLiteral("p1"));
    auto* filler = new QWidget(notebook->Page(1));
    filler->show();
    // `TAlign::Client` makes the filler take its page's whole size when the layout runs.
    SetAlign(filler, TAlign::Client);
    std::vector<QSize> sizes;
    form.OnSizeChanged = [&](int w, int h) { sizes.emplace_back(w, h); };
    ASSERT_FALSE(form.isVisible());
    form.SetFormBounds(QRect(30, 40, 500, 380));
    const QSize client = ClientSizeOf(form, QSize(500, 380));
    EXPECT_EQ(form.geometry(), QRect(30, 40, 500, 380));
    EXPECT_EQ(form.ClientArea()->size(), client);
    EXPECT_EQ(notebook->size(), client);
    EXPECT_EQ(notebook->Page(1)->size(), client);
    EXPECT_EQ(filler->size(), client);
    // One report, made while the window is still hidden, carries the final client size.
    EXPECT_EQ(sizes, std::vector<QSize>{client});
    // Shown later, the window reports nothing new.
    form.show();
    // The show makes no second report, because the size was already final.
    EXPECT_EQ(sizes, std::vector<QSize>{client});
    EXPECT_EQ(notebook->Page(1)->size(), client);
}

// The engine applies the skin while the window is still hidden and places controls by the page's
// size right after; the frame's sizes from the skin count at once.
TEST_F(FormTest, ASkinAppliedToTheHiddenWindowSetsTheFrameAtOnce) {
    TTempDisc dir;
    dir.Write("frame.skin", "[style]\n#SkinTitleBar { qproperty-captionHeight: 40; "
                            "qproperty-borderWidth: 7; }\n");
    const TThemeLink link(dir.Folder() + "frame.skin");
    TfrmFORM form;
    TNotebook* notebook = form.CreateNotebook();
    std::vector<QSize> sizes;
    form.OnSizeChanged = [&](int w, int h) { sizes.emplace_back(w, h); };
    link.ApplyTo(&form);
    EXPECT_EQ(form.SkinForm->CaptionHeight(), 40);
    EXPECT_EQ(form.SkinForm->BorderWidth(), 7);
    // Border 7 on both sides and caption 40: 783-14=769 wide and 540-14-40=486 high.
    const QSize client(783 - 14, 540 - 14 - 40);
    EXPECT_EQ(notebook->Page(0)->size(), client);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(sizes.back(), client);
    const size_t reported = sizes.size();
    form.show();
    // The show adds no report, because the skin's sizes already counted while the window was
    // hidden.
    EXPECT_EQ(sizes.size(), reported);
}

TEST_F(FormTest, ShowModalRunsThroughTheRunnerAndGivesTheModalResult) {
    struct TCase {
        int Result; // what the window sets while it runs; 0: it is closed without one
        int Expected;
    };
    // 7 is a result set while the window runs; 0 stands for closing without a result, which makes
    // `ShowModal` return 0.
    for (const TCase c : {TCase{7, 7}, TCase{0, 0}}) {
        TfrmFORM form;
        int runs = 0;
        // The runner replaces the real modal loop and receives the window. Whatever it does to the
        // form decides what `ShowModal` returns.
        SetModalRunner([&](QWidget* window) {
            ++runs;
            EXPECT_EQ(window, &form);
            if (c.Result != 0) {
                form.SetModalResult(c.Result);
                // Setting a nonzero modal result during a modal run hides the window.
                EXPECT_FALSE(form.isVisible());
            } else {
                form.close();
            }
        });
        EXPECT_EQ(form.ShowModal(), c.Expected);
        EXPECT_EQ(runs, 1);
        EXPECT_EQ(form.ModalResult(), c.Expected);
    }
}

TEST_F(FormTest, AModalResultOutsideAModalRunDoesNotCloseTheWindow) {
    TfrmFORM form;
    form.show();
    form.SetModalResult(1);
    // Outside a modal run the result is only stored; the window stays open.
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.ModalResult(), 1);
}

TEST_F(FormTest, AConversionErrorFromAHotKeysActionIsShownNotThrownIntoQt) {
    TfrmFORM form;
    form.OnAction = [](const RHelpAction&) { throw EConvertError(W("'x1' - неверное число")); };
    form.AddHotKey("F9*go");
    form.show();
    Press(form, Qt::Key_F9);
    // The exception is caught inside the key handling and its message is passed to `Messages`, so
    // nothing is thrown back through Qt's event loop.
    EXPECT_EQ(Messages.Messages(), std::vector<std::string>{W("'x1' - неверное число")});
}

TEST_F(FormTest, ClosingTheWindowByItsCloseIconClosesIt) {
    TfrmFORM form;
    form.show();
    form.SkinForm->TitleBar()->Button(TTitleBar::TButton::Close)->click();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(FormTest, FreeingTheFormCallsNothingOfItsEngine) {
    int calls = 0;
    {
        auto* form = new TfrmFORM;
        form->CreateNotebook();
        form->show();
        // The callbacks are set after the show, so only the deletion itself could call them.
        form->OnSizeChanged = [&](int, int) { ++calls; };
        form->OnAction = [&](const RHelpAction&) { ++calls; };
        delete form;
    }
    // Zero calls show that destroying the form, with its notebook and shown window, calls no
    // callback.
    EXPECT_EQ(calls, 0);
}

TEST_F(FormTest, TheShowEffectPlaysWhenTheWindowAppears) {
    // The empty name means no effect, so no animation runs.
    for (const std::string effect : {"", "slide_down"}) {
        TfrmFORM form;
        form.Effect = effect;
        const QPoint place = form.pos();
        form.show();
        EXPECT_EQ(form.SkinForm->Animating(), !effect.empty()) << effect;
        // Placing the window ends the effect where it was put.
        form.SetFormBounds(QRect(place, form.size()));
        EXPECT_FALSE(form.SkinForm->Animating());
        EXPECT_EQ(form.pos(), place);
    }
}

// The reader's own way to end: in a process of its own, since it ends the process or every
// running loop.
TEST(FormEnd, WithoutARunningLoopTheProcessEnds) {
    // The threadsafe style runs the death test in a freshly started copy of the test binary, so
    // the child begins without the parent's Qt state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TfrmFORM form;
            form.show();
            TSkForm::TerminateProgram();
            std::exit(1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(FormEnd, InsideRunningLoopsEveryLoopIsLeftAndTheWindowsClosed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TfrmFORM form;
            form.show();
            bool innerLeft = false;
            QEventLoop outer;
            QTimer::singleShot(0, [&] {
                // A nested loop started from inside the outer one, so `TerminateProgram` runs two
                // loops deep.
                QEventLoop inner;
                QTimer::singleShot(0, [] { TSkForm::TerminateProgram(); });
                inner.exec();
                // Set only when `inner.exec()` returns, which proves the inner loop was left.
                innerLeft = true;
            });
            outer.exec();
            std::exit(innerLeft && !form.isVisible() ? 3 : 1);
        },
        ::testing::ExitedWithCode(3), "");
}
