/*
 * Tests for `TSkPopMenu`, which keeps its own list of `TSkItem` entries alongside the `QMenu`
 * action list. They cover shortening captions, placing, finding and deleting items, parsing
 * shortcut texts, item clicks and popping up through a replaceable runner. `ExpectInStep` checks
 * after each change that the item list and the action list hold the same objects in the same
 * order. `AddItem` takes caption, action and key text, while `InsertItem` takes index, caption,
 * key text and action.
 */
#include "ControlsFixture.h"

#include "SkinControl/SkPopMenu.h"
#include "common/TestSupport.h"
#include "platform/ConvertError.h"
#include "platform/Modal.h"

#include <QKeySequence>

#include <string>
#include <vector>

namespace {

// The menu's own action list and its item list must agree.
void ExpectInStep(const TSkPopMenu& menu) {
    // Compares objects, not captions, so a stale or duplicated action also fails.
    const QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), menu.ItemCount());
    for (int i = 0; i < menu.ItemCount(); ++i)
        EXPECT_EQ(actions[i], menu.ItemAt(i)) << "item " << i;
}

std::vector<std::string> Actions(const TSkPopMenu& menu) {
    std::vector<std::string> actions;
    for (int i = 0; i < menu.ItemCount(); ++i)
        actions.push_back(menu.ItemAt(i)->Action);
    return actions;
}

} // namespace

TEST_F(ControlsTest, MenuCaptionsAreAbbreviatedToTheLimit) {
    struct TCase {
        int Limit;
        std::string Caption, Shown;
    };
    // A caption at least as long as the limit is cut to limit - 1 characters. If that part
    // contains a blank, it is cut again at the last blank and "..." is added. Otherwise the first
    // limit - 1 characters are kept as they are. A limit of 0 turns this off. The Cyrillic case
    // keeps its nine letters, so the count is in letters, not bytes.
    const TCase cases[] = {
        {10, "abcd efghijklmnopqrstu", "abcd..."}, // 22 characters, last blank at 5
        {10, "abcdefghi", "abcdefghi"},            // shorter than the limit
        {10, "abcdefghij", "abcdefghi"},           // the limit's length, no blank
        {10, "abc defghi", "abc..."},              // the limit's length is cut too
        {0, "abcd efghijklmnopqrstu", "abcd efghijklmnopqrstu"},
        {10, W("Избранное и история"), W("Избранное")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Caption);
        TSkPopMenu menu(Page);
        menu.CaptionLength = c.Limit;
        EXPECT_EQ(menu.AddItem(c.Caption, "act", "")->Caption(), c.Shown);
        EXPECT_EQ(menu.InsertItem(0, c.Caption, "", "act")->Caption(), c.Shown);
    }
}

TEST_F(ControlsTest, MenuStartsEmpty) {
    TSkPopMenu menu(Page);
    // A new menu belongs to the widget it was made on, has nothing checked and has no caption
    // limit. Lookups on the empty list give null or -1, and `DeleteAt` and `ClearItems` do
    // nothing.
    EXPECT_EQ(menu.MenuOwner, Page);
    EXPECT_EQ(menu.CheckIndex, -1);
    EXPECT_EQ(menu.CaptionLength, 0);
    EXPECT_EQ(menu.ItemCount(), 0);
    EXPECT_EQ(menu.FindByAction(""), nullptr);
    EXPECT_EQ(menu.FindByAction("load"), nullptr);
    EXPECT_EQ(menu.FindByValue("a.htm"), nullptr);
    EXPECT_EQ(menu.DeleteByAction("load"), -1);
    EXPECT_EQ(menu.DeleteByValue("a.htm"), -1);
    EXPECT_EQ(menu.ItemAt(0), nullptr);
    menu.DeleteAt(0);
    menu.ClearItems();
    EXPECT_EQ(menu.ItemCount(), 0);
}

TEST_F(ControlsTest, MenuItemAtGivesNoneOutsideTheList) {
    TSkPopMenu menu(Page);
    TSkItem* first = menu.AddItem("one", "a1", "");
    TSkItem* second = menu.AddItem("two", "a2", "");
    EXPECT_EQ(menu.ItemCount(), 2);
    // Negative indexes and indexes at or past the count give null instead of failing.
    for (int index : {-1, 2, 100})
        EXPECT_EQ(menu.ItemAt(index), nullptr) << index;
    EXPECT_EQ(menu.ItemAt(0), first);
    EXPECT_EQ(menu.ItemAt(1), second);
}

TEST_F(ControlsTest, MenuInsertPutsItemsWhereAsked) {
    TSkPopMenu menu(Page);
    struct TStep {
        int Index;
        const char* Action;
        int At; // where the new item stands afterwards
    };
    // Traced on the growing list: 5 on an empty list gives [a]; 0 gives [b,a]; 1 gives [b,d,a]; 3,
    // which equals the count, appends; 99 is clamped to the end, position 4; -3 is clamped to
    // position 0.
    const TStep steps[] = {{5, "a", 0}, {0, "b", 0},  {1, "d", 1},
                           {3, "e", 3}, {99, "f", 4}, {-3, "g", 0}};
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.Action);
        TSkItem* item = menu.InsertItem(step.Index, "caption", "", step.Action);
        EXPECT_EQ(item->Action, step.Action);
        EXPECT_EQ(menu.ItemAt(step.At), item);
        ExpectInStep(menu);
    }
    // An empty menu appends whatever the index; otherwise it is kept inside the list.
    EXPECT_EQ(Actions(menu), (std::vector<std::string>{"g", "b", "d", "a", "e", "f"}));
    ExpectInStep(menu);
}

TEST_F(ControlsTest, MenuFindsAndDeletesTheFirstMatch) {
    TSkPopMenu menu(Page);
    for (const char* action : {"load*a", "load*b", "load*c"})
        menu.AddItem(action, action, "")->Value = "shared";
    menu.ItemAt(2)->Value = W("Другое");
    // Matching ignores letter case, including Cyrillic. When values repeat, the first item in the
    // list is returned.
    EXPECT_EQ(menu.FindByAction("LOAD*B"), menu.ItemAt(1)); // letter case ignored
    EXPECT_EQ(menu.FindByValue(W("ДРУГОЕ")), menu.ItemAt(2));
    EXPECT_EQ(menu.FindByValue("SHARED"), menu.ItemAt(0));

    // Each delete removes only the first match and returns its index in the list as it stood.
    // After the first delete, "Load*C" is at index 1, and a second try finds nothing and returns
    // -1.
    EXPECT_EQ(menu.DeleteByValue("shared"), 0);
    EXPECT_EQ(Actions(menu), (std::vector<std::string>{"load*b", "load*c"}));
    EXPECT_EQ(menu.DeleteByAction("Load*C"), 1);
    EXPECT_EQ(menu.DeleteByAction("load*c"), -1);
    EXPECT_EQ(Actions(menu), (std::vector<std::string>{"load*b"}));
    ExpectInStep(menu);
}

TEST_F(ControlsTest, MenuDeletesAndClearsItsItems) {
    TSkPopMenu menu(Page);
    for (const char* action : {"a", "b", "c"})
        menu.AddItem(action, action, "");
    // Indexes outside the list, 3 and -1, leave the menu unchanged.
    menu.DeleteAt(3);
    EXPECT_EQ(menu.ItemCount(), 3);
    menu.DeleteAt(-1);
    EXPECT_EQ(menu.ItemCount(), 3);
    menu.DeleteAt(1);
    EXPECT_EQ(Actions(menu), (std::vector<std::string>{"a", "c"}));
    ExpectInStep(menu);
    delete menu.ItemAt(0); // destroyed from outside: the list follows
    EXPECT_EQ(Actions(menu), (std::vector<std::string>{"c"}));
    ExpectInStep(menu);
    menu.ClearItems();
    EXPECT_EQ(menu.ItemCount(), 0);
    EXPECT_TRUE(menu.actions().isEmpty());
}

TEST_F(ControlsTest, MenuShowsTheShortcutOfTheKeyText) {
    struct TCase {
        const char* KeyText;
        QKeySequence Keys;
    };
    // Each case is a key text and the expected shortcut. A caret stands for Ctrl. Empty text, a
    // modifier with no key, or an unknown key name give no shortcut, and then `ShortCut` is 0.
    const TCase cases[] = {
        {"Ctrl+F", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {"F5", QKeySequence(Qt::Key_F5)},
        {"Shift+Alt+Del", QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_Delete)},
        {"^Left", QKeySequence(Qt::CTRL | Qt::Key_Left)},
        {"Ctrl+5", QKeySequence(Qt::CTRL | Qt::Key_5)},
        {"", QKeySequence()},
        {"Ctrl+", QKeySequence()},
        {"NoSuchKey", QKeySequence()},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.KeyText);
        TSkPopMenu menu(Page);
        TSkItem* item = menu.AddItem("Find", "find", c.KeyText);
        EXPECT_EQ(item->shortcut(), c.Keys);
        EXPECT_EQ(item->ShortCut != 0, !c.Keys.isEmpty());
        // The key text sets only the shortcut and never changes the caption.
        EXPECT_EQ(item->Caption(), "Find");
    }
}

TEST_F(ControlsTest, MenuSeparatorIsALine) {
    TSkPopMenu menu(Page);
    // Only a caption of exactly one dash becomes a separator.
    EXPECT_TRUE(menu.AddItem("-", "", "")->isSeparator());
    EXPECT_FALSE(menu.AddItem("--", "", "")->isSeparator());
}

TEST_F(ControlsTest, MenuItemClickGivesTheItem) {
    TSkPopMenu menu(Page);
    std::vector<TSkItem*> clicked;
    menu.OnItemClick = [&](TSkItem* item) { clicked.push_back(item); };
    menu.AddItem("one", "a", "");
    TSkItem* second = menu.AddItem("two", "b", "");
    second->trigger();
    EXPECT_EQ(clicked, (std::vector<TSkItem*>{second}));

    // The clicked item's action may empty the menu.
    menu.OnItemClick = [&](TSkItem*) { menu.ClearItems(); };
    menu.ItemAt(0)->trigger();
    EXPECT_EQ(menu.ItemCount(), 0);

    // An exception from the click handler is caught and recorded as a message, as with the panel
    // hooks.
    menu.OnItemClick = [](TSkItem*) { throw EConvertError("bad"); };
    menu.AddItem("three", "c", "")->trigger();
    EXPECT_EQ(Recorded.Messages(), (std::vector<std::string>{"bad"}));
}

TEST_F(ControlsTest, MenuUnchecksEveryItem) {
    TSkPopMenu menu(Page);
    for (const char* action : {"a", "b"}) {
        TSkItem* item = menu.AddItem(action, action, "");
        item->setCheckable(true);
        item->setChecked(true);
    }
    menu.UncheckAll();
    EXPECT_FALSE(menu.ItemAt(0)->isChecked());
    EXPECT_FALSE(menu.ItemAt(1)->isChecked());
}

TEST_F(ControlsTest, MenuPopsUpThroughTheRunner) {
    std::vector<QPoint> places;
    // The guard replaces the runner for this test. Here the runner records the point and opens and
    // closes the menu, so no event loop is needed.
    TMenuRunnerGuard runner([&](QMenu* menu, const QPoint& at) {
        places.push_back(at);
        menu->popup(at); // shows it, as the reader's runner does, and closes it again
        menu->close();
    });
    TSkPopMenu menu(Page);
    menu.AddItem("one", "a", "");
    int before = 0;
    menu.OnBeforePopup = [&] { ++before; };
    // `PopupAt` calls `OnBeforePopup` once and passes the point to the runner unchanged.
    menu.PopupAt(30, 40);
    EXPECT_EQ(places, (std::vector<QPoint>{QPoint(30, 40)}));
    EXPECT_EQ(before, 1);
}
