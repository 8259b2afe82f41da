// The two document trees in structure files: their keys, their clicks, selections and keys
// through the dispatcher, the tree actions, the history menus of a topic tree and favorites made
// from trees.

#include "engine/StructWindow.h"

#include "SkinControl/SkTree.h"
#include "platform/Controls.h"
#include "platform/HostPath.h"
#include "platform/QtText.h"
#include "platform/Theme.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QTreeWidgetItemIterator>

#include <set>
#include <utility>

#include <gtest/gtest.h>

namespace {

using TMessages = std::vector<std::string>;

// The form section that every window here is built from; the tree, menu and button sections of
// each test are appended after it.
const char* const kForm = "[main]\ntype=form\nwidth=800\nheight=600\nreg_dat=\\Software\\Trees\n";

// The tree file's rules: one entry per line, with tabs giving the depth and "caption;document" as
// the form. An entry without a document, such as "Глава", is a heading. "Статья" lies under
// "Глава", and "Глава" lies under "Вторая", so "Статья" is hidden until its branch opens.
const char* const kTreeFile = "Первая;one.htm\n"
                              "Вторая;two.htm\n"
                              "\tГлава\n"
                              "\t\tСтатья;article.htm\n"
                              "Третья;three.htm\n";

// A plain tree whose action is "load". The tests expect each document to be handed on as "load*"
// followed by the document, as in "load*one.htm".
const char* const kTree = "[t]\ntype=tree\nwidth=300\nheight=400\naction=load\nload=tree.txt\n";

// Two headings, each holding documents: "Раздел" holds "А" and "Б", and "Другой" holds "В". The
// document names are Latin, as "A.HTM" at the treeex_go test shows.
const char* const kCheckFile = "Раздел\n"
                               "\tА;a.htm\n"
                               "\tБ;b.htm\n"
                               "Другой\n"
                               "\tВ;c.htm\n";

// The "check" key comes before "load" here, so the items get check boxes. The "plain" tree in
// CheckableTreeActions shows that the order matters.
const char* const kTreeEx =
    "[x]\ntype=tree_ex\nwidth=300\nheight=400\naction=open\ncheck=1\nload=check.txt\n";

// A window with the tree files written, recording what its engine hands over.
struct TTreeWindow : TStructWindow {
    // Commands the engine handed over, in UTF-8 and in the order they came.
    std::vector<std::string> Handed;
    TTreeWindow() {
        // Every action the engine hands to the window is stored, with its cp1251 command converted
        // so that it compares with the UTF-8 literals.
        OnAction = [this](const RHelpAction& action) {
            Handed.push_back(cp1251::ToUtf8(action.Command));
        };
        // The files are written in the constructor, before any Build, so the "load=" keys of the
        // tests find them.
        File("tree.txt", kTreeFile);
        File("check.txt", kCheckFile);
    }
    // Returns the commands collected so far and empties the list, so each check sees only what
    // came after the one before.
    std::vector<std::string> TakeHanded() { return std::exchange(Handed, {}); }
};

// The first node or item of that caption (UTF-8).
QTreeWidgetItem* Node(QTreeWidget* tree, const std::string& caption) {
    // The iterator walks every item in pre-order, including children of collapsed branches. The
    // first item with a matching caption wins, and nullptr comes back when there is none.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (cp1251::ToUtf8(FromQString((*it)->text(0))) == caption)
            return *it;
    return nullptr;
}

std::string CaptionOf(const QTreeWidgetItem* item) {
    // A null item reads as "(none)", so a missing selection prints and compares as an ordinary
    // string.
    return item ? cp1251::ToUtf8(FromQString(item->text(0))) : std::string("(none)");
}

// Each item is rendered as "caption=action", with " (checked)" added when it is checked, so a
// whole menu compares as one vector.
std::vector<std::string> Items(const TSkPopMenu* menu) {
    std::vector<std::string> items;
    for (int i = 0; i < menu->ItemCount(); ++i) {
        const TSkItem* item = menu->ItemAt(i);
        items.push_back(cp1251::ToUtf8(item->Caption()) + "=" + cp1251::ToUtf8(item->Action) +
                        (item->isChecked() ? " (checked)" : ""));
    }
    return items;
}

// sendEvent delivers the event synchronously, so its effect can be checked on the next line.
void SendKey(QWidget* target, QEvent::Type type, int key, const QString& text = {}) {
    QKeyEvent event(type, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &event);
}

void Click(QWidget* target, const QPoint& at) {
    // A press with the left button held and then a release with none held, like a real click. The
    // position is in the target's own coordinates.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress
                                          ? Qt::MouseButtons(Qt::LeftButton)
                                          : Qt::MouseButtons(Qt::NoButton);
        QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
}

} // namespace

// A click on a plain tree runs its action with the selected node's document. The cases expect
// "load" and "load*" to give the same command. They expect "insert" in "show*insert*top" to be
// replaced by the document. A heading, or an empty action, should hand over nothing.
TEST(TreeEngineTest, ATreeClickRunsItsActionWithTheSelectedDocument) {
    struct TCase {
        const char* Action;
        const char* Node;
        std::vector<std::string> Handed;
    };
    const TCase cases[] = {
        {"load", "Первая", {"load*one.htm"}},
        {"load*", "Вторая", {"load*two.htm"}},
        {"show*insert*top", "Статья", {"show*article.htm*top"}},
        {"load", "Глава", {}}, // a heading runs nothing
        {"", "Первая", {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Action + std::string(" / ") + c.Node);
        // A fresh window for each case, so that no commands or messages carry over between cases.
        TTreeWindow w;
        w.Build(std::string(kForm) + "[t]\ntype=tree\nload=tree.txt\naction=" + c.Action + "\n");
        auto* tree = w.Find<TSkTree>("t");
        ASSERT_NE(tree, nullptr);
        // Only selecting a node must not run the action; the click that follows does.
        tree->SelectNode(Node(tree, c.Node));
        EXPECT_TRUE(w.Handed.empty()); // selecting is no click
        tree->FireClick();
        EXPECT_EQ(w.Handed, c.Handed);
        EXPECT_EQ(w.Messages(), TMessages{});
    }

    // A key released in the tree clicks it; so does the mouse.
    TTreeWindow w;
    w.Build(std::string(kForm) + kTree);
    auto* tree = w.Find<TSkTree>("t");
    // Without a "skin" key the tree is expected to take the "default" theme object.
    EXPECT_EQ(ThemeObject(tree), "default");
    tree->SelectNode(Node(tree, "Первая"));
    // The press moves the selection from "Первая" to "Вторая". Only the release counts as a click,
    // so exactly one command is expected.
    SendKey(tree, QEvent::KeyPress, Qt::Key_Down);
    SendKey(tree, QEvent::KeyRelease, Qt::Key_Down);
    EXPECT_EQ(w.TakeHanded(), (TMessages{"load*two.htm"}));
    // Item rectangles are in viewport coordinates, so the click goes to the viewport and not to
    // the tree itself.
    const QPoint third = tree->visualItemRect(Node(tree, "Третья")).center();
    Click(tree->viewport(), third);
    EXPECT_EQ(w.TakeHanded(), (TMessages{"load*three.htm"}));
    // With nothing selected a click runs nothing.
    tree->SelectNode(nullptr);
    // Goes straight through the engine's click handler, bypassing the widget's events.
    w.Engine->ClickControl(tree);
    EXPECT_TRUE(w.Handed.empty());
}

// History position 0 is the newest visit. After three selections, position 0 is "Третья" and
// position 2 is "Первая". Going back takes position 0 to 1, handing on two.htm, and then to 2,
// handing on one.htm. A further back at position 2 does nothing, and forward returns to 1.
TEST(TreeEngineTest, BackForwardAndHistoryPositionsGoThroughTheTree) {
    TTreeWindow w;
    w.Build(std::string(kForm) + kTree + "[p]\ntype=panel\n");
    auto* tree = w.Find<TSkTree>("t");
    for (const char* caption : {"Первая", "Вторая", "Третья"})
        tree->SelectNode(Node(tree, caption));
    w.Run("tree_back*t");
    EXPECT_EQ(tree->HistoryPos, 1);
    w.Run("tree_back*T"); // object names ignore case
    w.Run("tree_back*t"); // the oldest entry: nothing more
    EXPECT_EQ(tree->HistoryPos, 2);
    w.Run("tree_forward*t");
    EXPECT_EQ(w.TakeHanded(), (TMessages{"load*two.htm", "load*one.htm", "load*two.htm"}));
    // Jumping to position 0 selects "Третья" again. The count of three entries that follows shows
    // that moves through the history add no new entries.
    w.Run("tree_go_history*t*0");
    EXPECT_EQ(tree->Selected(), Node(tree, "Третья"));
    EXPECT_EQ(w.TakeHanded(), (TMessages{"load*three.htm"}));
    EXPECT_EQ(tree->HistoryNodes.size(), 3u);

    // A position that is not a number ends the command string with the reason.
    w.Run("tree_go_history*t*abc//visible*p*0");
    EXPECT_EQ(w.Messages(), (TMessages{"Команда tree_go_history*t*abc не выполнена: 'abc' is "
                                       "not a valid integer value"}));
    EXPECT_TRUE(IsShown(w.Find<TSkPanel>("p")));
    EXPECT_TRUE(w.Handed.empty());
    // A missing tree is reported and its action skipped; the rest goes on.
    w.Dialogs.Clear();
    // Here the missing control is only reported. The next command still runs and hides the panel.
    w.Run("tree_back*nosuch//visible*p*0");
    EXPECT_EQ(w.Messages(),
              (TMessages{TStructWindow::Report("GetComponent. Не найден контрол: nosuch")}));
    EXPECT_FALSE(IsShown(w.Find<TSkPanel>("p")));
}

// tree_go should find a document without regard to case and open a collapsed branch to reach it.
// An unknown or empty document should leave nothing selected. No action should be handed on, yet
// each found node counts as a visit; the two misses add none, which gives two entries.
TEST(TreeEngineTest, TreeGoSelectsTheNodeOfADocumentWithoutRunningTheAction) {
    TTreeWindow w;
    w.Build(std::string(kForm) + kTree);
    auto* tree = w.Find<TSkTree>("t");
    struct TCase {
        const char* Document;
        const char* Selected;
    };
    const TCase cases[] = {
        {"TWO.HTM", "Вторая"},
        {"article.htm", "Статья"}, // inside a collapsed branch: made visible
        {"none.htm", "(none)"},
        {"", "(none)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Document);
        w.Run(std::string("tree_go*t*") + c.Document);
        EXPECT_EQ(CaptionOf(tree->Selected()), c.Selected);
    }
    EXPECT_TRUE(Node(tree, "Глава")->isExpanded());
    EXPECT_TRUE(w.Handed.empty());
    // The selections were visits.
    EXPECT_EQ(tree->HistoryNodes.size(), 2u);
    EXPECT_EQ(w.Messages(), TMessages{});
}

// tree_next with nothing selected changes nothing, as the three commands that follow show.
// Starting from "Первая", next, next and then prev move through "Вторая", "Третья" and "Вторая".
// Each move hands on its document.
TEST(TreeEngineTest, NextPreviousExpandCollapseAndShowOrHide) {
    TTreeWindow w;
    w.Build(std::string(kForm) + kTree);
    auto* tree = w.Find<TSkTree>("t");
    w.Run("tree_next*t"); // nothing selected
    tree->SelectNode(Node(tree, "Первая"));
    w.Run("tree_next*t//tree_next*t//tree_prev*t");
    EXPECT_EQ(w.TakeHanded(), (TMessages{"load*two.htm", "load*three.htm", "load*two.htm"}));

    tree->SelectNode(Node(tree, "Вторая"));
    // Expanding "Вторая" also opens "Глава" inside it. Collapsing closes only "Вторая", and
    // "Глава" is still open later.
    w.Run("tree_expand*t");
    EXPECT_TRUE(Node(tree, "Вторая")->isExpanded());
    EXPECT_TRUE(Node(tree, "Глава")->isExpanded());
    EXPECT_TRUE(IsShown(tree));
    w.Run("tree_collapse*t");
    EXPECT_FALSE(Node(tree, "Вторая")->isExpanded());
    EXPECT_TRUE(IsShown(tree));
    w.Run("tree_show_or_hide*t");
    EXPECT_FALSE(IsShown(tree));
    // While hidden, the tree still expands, but it is not shown.
    w.Run("tree_expand*t"); // a hidden tree stays hidden
    EXPECT_FALSE(IsShown(tree));
    EXPECT_TRUE(Node(tree, "Глава")->isExpanded());
    w.Run("tree_show_or_hide*t");
    EXPECT_TRUE(IsShown(tree));
    EXPECT_TRUE(w.Handed.empty());
}

// With three visits, the "back" menu lists older entries nearest first, "prev" lists newer ones,
// and "full" lists all of them with the current entry checked. "both" has both keys and lists the
// back entries before the prev entries. Each item's action is tree_go_history with the entry's
// position.
TEST(TreeEngineTest, HistoryMenusOfATree) {
    TTreeWindow w;
    w.Build(std::string(kForm) + kTree +
            "[back]\ntype=pop_menu\nglob_action=nil\nhistory_back=t\n"
            "[prev]\ntype=pop_menu\nglob_action=nil\nhistory_prev=t\n"
            "[full]\ntype=pop_menu\nglob_action=nil\nhistory_full=t\n"
            "[both]\ntype=pop_menu\nglob_action=nil\nhistory_back=t\nhistory_prev=t\n");
    auto* tree = w.Find<TSkTree>("t");
    for (const char* caption : {"Первая", "Вторая", "Третья"})
        tree->SelectNode(Node(tree, caption));
    TSkPopMenu* back = w.Engine->GetPopMenu("back");
    TSkPopMenu* prev = w.Engine->GetPopMenu("prev");
    TSkPopMenu* full = w.Engine->GetPopMenu("full");
    TSkPopMenu* both = w.Engine->GetPopMenu("both");
    w.Run("menu_show*back//menu_show*prev//menu_show*full");
    EXPECT_EQ(Items(back), (TMessages{"Вторая=tree_go_history*t*1", "Первая=tree_go_history*t*2"}));
    EXPECT_EQ(Items(prev), TMessages{}); // position 0 has no newer entries
    EXPECT_EQ(Items(full), (TMessages{"Третья=tree_go_history*t*0 (checked)",
                                      "Вторая=tree_go_history*t*1", "Первая=tree_go_history*t*2"}));

    // The first back item runs tree_go_history*t*1, which selects "Вторая" and hands on two.htm.
    w.Engine->ClickControl(back->ItemAt(0)); // back to "Вторая"
    EXPECT_EQ(w.TakeHanded(), (TMessages{"load*two.htm"}));
    EXPECT_EQ(tree->HistoryPos, 1);
    w.Run("menu_show*back//menu_show*prev//menu_show*full//menu_show*both");
    EXPECT_EQ(Items(back), (TMessages{"Первая=tree_go_history*t*2"}));
    EXPECT_EQ(Items(prev), (TMessages{"Третья=tree_go_history*t*0"}));
    EXPECT_EQ(Items(full),
              (TMessages{"Третья=tree_go_history*t*0", "Вторая=tree_go_history*t*1 (checked)",
                         "Первая=tree_go_history*t*2"}));
    EXPECT_EQ(Items(both), (TMessages{"Первая=tree_go_history*t*2", "Третья=tree_go_history*t*0"}));
    // The newer visits start at the nearest one, as the older ones do.
    w.Run("tree_back*t//menu_show*prev");
    EXPECT_EQ(Items(prev), (TMessages{"Вторая=tree_go_history*t*1", "Третья=tree_go_history*t*0"}));
    w.TakeHanded();

    // After a reload the old entries find their nodes again by their documents.
    tree->LoadTreeFile("tree.txt");
    tree->SelectNode(Node(tree, "Статья"));
    w.Run("menu_show*full");
    EXPECT_EQ(Items(full),
              (TMessages{"Статья=tree_go_history*t*0 (checked)", "Третья=tree_go_history*t*1",
                         "Вторая=tree_go_history*t*2", "Первая=tree_go_history*t*3"}));
    // One popup is recorded for each menu_show that ran: three, then four, then one, then one.
    EXPECT_EQ(w.Popups.size(), 3u + 4u + 1u + 1u);
    EXPECT_EQ(w.Messages(), TMessages{});
}

// A speed button's drop-down arrow opens its menu without the button's action: a history menu
// is filled all the same, as "menu_show" fills it.
TEST(TreeEngineTest, AHistoryMenuOpenedByAButtonsArrowIsFilledFirst) {
    TTreeWindow w;
    w.Build(std::string(kForm) + kTree +
            "[back]\ntype=pop_menu\nglob_action=nil\nhistory_back=t\n"
            "[b]\ntype=sp_button\nleft=400\ntop=10\nwidth=60\nheight=30\nmenu=back\n");
    auto* tree = w.Find<TSkTree>("t");
    auto* button = w.Find<TSkSpeedButton>("b");
    for (const char* caption : {"Первая", "Вторая"})
        tree->SelectNode(Node(tree, caption));
    QStyleOptionToolButton option;
    option.initFrom(button);
    option.features = QStyleOptionToolButton::MenuButtonPopup;
    option.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
    const QRect arrow = button->style()->subControlRect(QStyle::CC_ToolButton, &option,
                                                        QStyle::SC_ToolButtonMenu, button);
    ASSERT_FALSE(arrow.isEmpty());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(arrow.center()),
                      QPointF(button->mapToGlobal(arrow.center())), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The press lands on the arrow. The test expects exactly one popup, of the "back" menu,
    // already filled. After two visits, position 0 is "Вторая", so the only older entry is
    // "Первая" at 1, and no action runs.
    QApplication::sendEvent(button, &press);
    ASSERT_EQ(w.Popups.size(), 1u);
    EXPECT_EQ(w.Popups[0].Menu, w.Engine->GetPopMenu("back"));
    EXPECT_EQ(Items(w.Engine->GetPopMenu("back")), (TMessages{"Первая=tree_go_history*t*1"}));
    EXPECT_EQ(w.TakeHanded(), TMessages{});
    EXPECT_EQ(w.Messages(), TMessages{});
}

// Thirteen nodes, "Узел 0" to "Узел 12". A favorite from the plain tree is expected to carry its
// action, for example "pick*12". A favorite from the checkable tree is expected to carry only the
// document. The list is newest first, and the "fav" menu shows its own item before the favorites.
TEST(TreeEngineTest, FavoritesOfTreeNodesAndCheckableItems) {
    TTreeWindow w;
    std::string nodes;
    for (int n = 0; n <= 12; ++n)
        nodes += "Узел " + std::to_string(n) + ";n" + std::to_string(n) + ".htm\n";
    w.File("many.txt", nodes);
    w.Build(std::string(kForm) + "[t]\ntype=tree\naction=pick\nload=many.txt\n" + kTreeEx +
            "[fav]\ntype=pop_menu\ncaption=Добавить\naction=add\nglob_action=nil\nfavorite=1\n");
    auto* tree = w.Find<TSkTree>("t");
    auto* checkable = w.Find<TSkTreeEx>("x");
    TSkPopMenu* fav = w.Engine->GetPopMenu("fav");

    // With no node selected, and later for a heading, nothing should be added.
    w.Run("tree_add_favorite*t"); // nothing selected: nothing added
    EXPECT_EQ(Favorites(*w.Engine), TMessages{});
    tree->SelectNode(Node(tree, "Узел 1"));
    w.Run("tree_add_favorite*t");
    tree->SelectNode(Node(tree, "Узел 12"));
    w.Run("tree_add_favorite*t");
    checkable->SelectItem(Node(checkable, "Раздел")); // a heading: nothing added
    w.Run("treeex_add_favorite*x");
    checkable->SelectItem(Node(checkable, "Б"));
    w.Run("treeex_add_favorite*x");
    EXPECT_EQ(Favorites(*w.Engine), (TMessages{"Б=b.htm", "Узел 12=pick*12", "Узел 1=pick*1"}));
    EXPECT_EQ(Items(fav),
              (TMessages{"Добавить=add", "Б=b.htm", "Узел 12=pick*12", "Узел 1=pick*1"}));

    // Deleting node 1's favorite leaves node 12's, whose value also contains "pick*1".
    tree->SelectNode(Node(tree, "Узел 1"));
    // Deleting must match the whole value: "pick*12" starts with "pick*1", yet it has to survive.
    w.Run("tree_del_favorite*t");
    EXPECT_EQ(Favorites(*w.Engine), (TMessages{"Б=b.htm", "Узел 12=pick*12"}));
    EXPECT_EQ(Items(fav), (TMessages{"Добавить=add", "Б=b.htm", "Узел 12=pick*12"}));
    tree->SelectNode(Node(tree, "Узел 12"));
    w.Run("tree_del_favorite*t");
    // Deleting a favorite that is already gone is expected to change nothing and to report
    // nothing.
    w.Run("tree_del_favorite*t"); // already gone: nothing happens
    EXPECT_EQ(Favorites(*w.Engine), (TMessages{"Б=b.htm"}));
    EXPECT_EQ(Items(fav), (TMessages{"Добавить=add", "Б=b.htm"}));
    EXPECT_EQ(w.Messages(), TMessages{});
}

// Unlike the plain tree, the checkable tree runs its action as soon as an item is selected, and a
// click runs it again. A heading runs nothing either way.
TEST(TreeEngineTest, CheckableTreeSelectionClickAndSpaceBar) {
    TTreeWindow w;
    w.Build(std::string(kForm) + kTreeEx);
    auto* tree = w.Find<TSkTreeEx>("x");
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem* a = Node(tree, "А");
    tree->SelectItem(a); // the selection runs the action
    EXPECT_EQ(w.TakeHanded(), (TMessages{"open*a.htm"}));
    w.Engine->ClickControl(tree); // and so does a click
    EXPECT_EQ(w.TakeHanded(), (TMessages{"open*a.htm"}));
    tree->SelectItem(Node(tree, "Другой")); // a heading runs nothing
    w.Engine->ClickControl(tree);
    EXPECT_TRUE(w.Handed.empty());

    // The space bar inverts the selected item's check box, through the engine's key handler.
    tree->SelectItem(a);
    w.TakeHanded();
    tree->setFocus();
    // The space key press is expected to check "А". The item's record mirrors the box. The
    // engine's KeyControl with key code 32, the space character, unchecks it again.
    SendKey(tree, QEvent::KeyPress, Qt::Key_Space, " ");
    EXPECT_EQ(a->checkState(0), Qt::Checked);
    EXPECT_EQ(tree->RecordOf(a)->Checked, 1);
    w.Engine->KeyControl(tree, 32, 0);
    EXPECT_EQ(a->checkState(0), Qt::Unchecked);
    EXPECT_EQ(tree->RecordOf(a)->Checked, 0);
    // Key code 65 is not space, so the box keeps its state.
    w.Engine->KeyControl(tree, 65, 0); // another key changes nothing
    EXPECT_EQ(a->checkState(0), Qt::Unchecked);
    tree->SelectItem(Node(tree, "Раздел"));
    w.Engine->KeyControl(tree, 32, 0); // a heading has no check box
    EXPECT_FALSE(tree->HasCheckBox(Node(tree, "Раздел")));
    EXPECT_TRUE(w.Handed.empty());

    // Checking all and unchecking all should set every item record's Checked field.
    w.Run("treeex_check_all*x");
    for (const auto& record : tree->ItemRecords)
        EXPECT_EQ(record->Checked, 1);
    w.Run("treeex_un_check_all*x");
    for (const auto& record : tree->ItemRecords)
        EXPECT_EQ(record->Checked, 0);
    EXPECT_EQ(w.Messages(), TMessages{});
}

TEST(TreeEngineTest, CheckableTreeActions) {
    TTreeWindow w;
    w.Build(std::string(kForm) + kTreeEx +
            "[plain]\ntype=tree_ex\nload=check.txt\ncheck=1\n"); // "check" after "load": no boxes
    auto* tree = w.Find<TSkTreeEx>("x");
    auto* plain = w.Find<TSkTreeEx>("plain");
    EXPECT_TRUE(tree->HasCheckBox(Node(tree, "В")));
    EXPECT_FALSE(plain->HasCheckBox(Node(plain, "В")));
    w.Run("treeex_check_all*plain");
    EXPECT_EQ(plain->ItemRecords[0]->Checked, 0);

    // treeex_go matches documents without regard to case and opens the branch that holds the
    // document. Going to c.htm is expected to open "Другой" and close "Раздел". Unlike tree_go,
    // each success runs the action, and an unknown document changes nothing.
    w.Run("treeex_go*x*A.HTM"); // Latin "A.HTM" names "a.htm"
    EXPECT_EQ(tree->Selected(), Node(tree, "А"));
    EXPECT_TRUE(Node(tree, "Раздел")->isExpanded());
    w.Run("treeex_go*x*c.htm"); // the other branch opens, the first closes
    EXPECT_EQ(tree->Selected(), Node(tree, "В"));
    EXPECT_TRUE(Node(tree, "Другой")->isExpanded());
    EXPECT_FALSE(Node(tree, "Раздел")->isExpanded());
    w.Run("treeex_go*x*none.htm"); // no such document: nothing changes
    EXPECT_EQ(tree->Selected(), Node(tree, "В"));
    EXPECT_EQ(w.TakeHanded(), (TMessages{"open*a.htm", "open*c.htm"}));

    // From "В", prev stops on the heading "Другой", which runs nothing. Next comes back to "В" and
    // hands on c.htm, so only one command is expected.
    w.Run("treeex_prev*x//treeex_next*x"); // over the heading, which runs nothing, and back
    EXPECT_EQ(w.TakeHanded(), (TMessages{"open*c.htm"}));
    EXPECT_EQ(tree->Selected(), Node(tree, "В"));
    // Starting from "Б": prev goes to "А", and next goes back to "Б", each handing on its
    // document.
    w.Run("treeex_go*x*b.htm//treeex_prev*x//treeex_next*x");
    EXPECT_EQ(w.TakeHanded(), (TMessages{"open*b.htm", "open*a.htm", "open*b.htm"}));

    w.Run("treeex_show_or_hide*x");
    EXPECT_FALSE(IsShown(tree));
    w.Run("treeex_show_or_hide*x");
    EXPECT_TRUE(IsShown(tree));
    EXPECT_EQ(w.Messages(), TMessages{});
}

// The keys of a plain tree. max_height and max_width cut the 500×500 size to 200×250, and
// min_height becomes a constraint. Because "open_block" comes before "load", the loaded branches
// are open. In "font_select", an empty name field keeps the default name while size, color and
// bold are set. Only the first part of "skin" is used.
TEST(TreeEngineTest, TreeKeys) {
    TTreeWindow w;
    w.Build(std::string(kForm) +
            "[next]\ntype=sp_button\naction=tree_next*t\n"
            "[prev]\ntype=sp_button\naction=tree_prev*t\n"
            "[t]\ntype=tree\nwidth=500\nheight=500\nmax_height=200\nmax_width=250\n"
            "min_height=50\naction=load\nbut_next=next\nbut_prev=prev\nopen_block=1\nbordur=1\n"
            "color=#102030\ncolor_select=#C01020\nfont=Liberation Serif*14\n"
            "font_select=*16*#00FF00*B\nskin=tree_look*ignored\nlink_html=view\ncheck=1\n"
            "load=tree.txt\n"
            "[next2]\ntype=sp_button\nbut_next_tree=t\n"
            "[prev2]\ntype=sp_button\nbut_prev_tree=t\n");
    auto* tree = w.Find<TSkTree>("t");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->height(), 200);
    EXPECT_EQ(tree->width(), 250);
    EXPECT_EQ(GetConstraints(tree).MinHeight, 50);
    EXPECT_EQ(tree->Action, "load");
    EXPECT_TRUE(tree->OpenBlock);
    EXPECT_TRUE(Node(tree, "Глава")->isExpanded()); // "open_block" before "load"
    EXPECT_TRUE(tree->Bordered);
    EXPECT_EQ(tree->SelectColor, RGBColor(0xC0, 0x10, 0x20));
    EXPECT_EQ(tree->SelectFont.Size, 16);
    EXPECT_EQ(tree->SelectFont.Color, RGBColor(0, 0xFF, 0));
    EXPECT_TRUE(tree->SelectFont.Bold);
    EXPECT_EQ(tree->SelectFont.Name, TFontSpec().Name); // the parts the value leaves out stay
    EXPECT_EQ(tree->font().pointSize(), 14);
    EXPECT_EQ(ThemeObject(tree), "tree_look");
    // The buttons named last win: the speed buttons' own keys came after the tree's.
    EXPECT_EQ(tree->NextButton, w.Find<TSkSpeedButton>("next2"));
    EXPECT_EQ(tree->PrevButton, w.Find<TSkSpeedButton>("prev2"));
    // There is no document view of that name: the lookup says so, the tree works without it.
    EXPECT_EQ(w.Messages(),
              (TMessages{TStructWindow::Report("GetComponent. Не найден контрол: view")}));

    tree->SelectNode(Node(tree, "Первая"));
    // At the first node the previous button is disabled. After the "next" button's action moves to
    // "Вторая", it is enabled.
    EXPECT_FALSE(w.Find<TSkSpeedButton>("prev2")->isEnabled());
    EXPECT_TRUE(w.Find<TSkSpeedButton>("next2")->isEnabled());
    w.Engine->ClickControl(w.Find<TSkSpeedButton>("next"));
    EXPECT_EQ(w.TakeHanded(), (TMessages{"load*two.htm"}));
    EXPECT_TRUE(w.Find<TSkSpeedButton>("prev2")->isEnabled());
}

// Both ways of tying buttons work in one window. The tree's "but_next=n" sets the next button, and
// q's "but_prev_tree=t" sets the previous one. The two unknown names are reported in section
// order, and each leaves its button unset.
TEST(TreeEngineTest, TreeButtonKeysOfTheTreeAndOfTheButtons) {
    TTreeWindow w;
    w.Build(std::string(kForm) + "[n]\ntype=sp_button\n[p]\ntype=sp_button\n" + kTree +
            "but_next=n\nbut_prev=nobutton\n[q]\ntype=sp_button\nbut_prev_tree=t\n"
            "but_next_tree=notree\n");
    auto* tree = w.Find<TSkTree>("t");
    EXPECT_EQ(tree->NextButton, w.Find<TSkSpeedButton>("n"));
    EXPECT_EQ(tree->PrevButton, w.Find<TSkSpeedButton>("q"));
    EXPECT_EQ(w.Messages(),
              (TMessages{TStructWindow::Reports({"GetComponent. Не найден контрол: nobutton",
                                                 "GetComponent. Не найден контрол: notree"})}));
}

// The keys of a checkable tree. min_width enlarges the 300 width to 320. max_height is ignored.
// "bordur=0" removes the frame. Without a "check" key the items have no boxes.
TEST(TreeEngineTest, CheckableTreeKeys) {
    TTreeWindow w;
    w.Build(std::string(kForm) +
            "[x]\ntype=tree_ex\nwidth=300\nheight=300\nmin_width=320\nmax_height=100\n"
            "color_bg=#0A0B0C\ncolor_bg_select=#C01020\ncolor_text=#FFFFFF\n"
            "color_text_select=#000000\ncolor_track=#808080\ncolor_scroll=#404040\nbordur=0\n"
            "skin=ex_look\naction=open\nlink_html=view\nload=check.txt\n");
    auto* tree = w.Find<TSkTreeEx>("x");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->width(), 320);
    EXPECT_EQ(tree->height(), 300); // "max_height" is no key of this tree
    EXPECT_FALSE(tree->Bordered);
    EXPECT_EQ(tree->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(ThemeObject(tree), "ex_look");
    EXPECT_EQ(tree->Action, "open");
    EXPECT_FALSE(tree->HasCheckBox(Node(tree, "А"))); // no "check" key
    // Only the two headings are visible at first, so the bottom rows of the viewport hold no item
    // and show the "color_bg" color.
    const QImage shot = tree->viewport()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(150, shot.height() - 3), QColor(0x0A, 0x0B, 0x0C));
    EXPECT_EQ(w.Messages(),
              (TMessages{TStructWindow::Report("GetComponent. Не найден контрол: view")}));
}

// The three topic trees of the demo disc, read as the main window reads them (document first):
// every essay once in each, the same essays in all three, the foreword first.
TEST(TreeEngineTest, TheDemoDiscsTreesHoldEveryEssayOnce) {
    // The window is built over the demo folder, and its messages are checked to be empty at the
    // end.
    TStructWindow w(FromHostPath(std::string(CHITALKA_SOURCE_DIR) + "/content/demo/"));
    std::set<std::string> first;
    for (const char* file : {"tree2.txt", "tree_alpha.txt", "tree_time.txt"}) {
        SCOPED_TRACE(file);
        TSkTree tree(nullptr);
        // These files list the document before the caption on each line, so the caption-first
        // reading is turned off.
        tree.CaptionFirst = false;
        tree.LoadTreeFile(file);
        std::set<std::string> documents;
        for (const auto& record : tree.NodeRecords) {
            if (record->Document.empty())
                continue;
            // Documents are compared in lower case, so two spellings of one document count as a
            // duplicate. Each document must also lead back to its own node and have a caption.
            EXPECT_TRUE(documents.insert(cp1251::Lower(record->Document)).second)
                << record->Document;
            EXPECT_EQ(tree.FindNodeByDocument(record->Document), record->Node);
            EXPECT_FALSE(tree.CaptionOf(record->Node).empty());
        }
        EXPECT_EQ(documents.size(), 44u);
        ASSERT_FALSE(tree.NodeRecords.empty());
        EXPECT_EQ(tree.NodeRecords[0]->Document, "essays\\kraj\\predislovie.htm");
        // The first file's set becomes the reference that the other two must equal.
        if (first.empty())
            first = documents;
        EXPECT_EQ(documents, first);
    }
    EXPECT_EQ(w.Messages(), TMessages{});
}
