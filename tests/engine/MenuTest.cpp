// Menus built from their sections, history menus, and the favorites with their storage in the
// settings store.

#include "engine/StructWindow.h"

#include "commands/SkHotKey.h"
#include "platform/ConvertError.h"
#include "platform/Services.h"
#include "platform/SkinFrame.h"

#include <gtest/gtest.h>

namespace {

using TMessages = std::vector<std::string>;

const char* const kForm = "[main]\ntype=form\nreg_dat=\\Software\\Fav\n";

// The favorites menu of these tests: two fixed items, a last group of one.
const char* const kFavoritesMenu = "[fav]\ntype=pop_menu\ncaption=Добавить;Удалить\n"
                                   "action=add;del\nlast_caption=Очистить\nlast_action=clear\n"
                                   "glob_action=load\nfavorite=1\n";

// Converts each item's caption from cp1251 to UTF-8 so that it can be compared with the UTF-8
// literals of these tests.
std::vector<std::string> Captions(const TSkPopMenu* menu) {
    std::vector<std::string> captions;
    for (int i = 0; i < menu->ItemCount(); ++i)
        captions.push_back(cp1251::ToUtf8(menu->ItemAt(i)->Caption()));
    return captions;
}

std::vector<std::string> Actions(const TSkPopMenu* menu) {
    std::vector<std::string> actions;
    for (int i = 0; i < menu->ItemCount(); ++i)
        actions.push_back(cp1251::ToUtf8(menu->ItemAt(i)->Action));
    return actions;
}

std::string Setting(const TStructWindow& w, const std::string& name) {
    const auto it = w.Store.Values.find("software/fav/" + name);
    return it == w.Store.Values.end() ? "<none>" : cp1251::ToUtf8(it->second);
}

// Entries are written as "caption=value" in UTF-8. W converts them before they reach AddFavorite.
void Add(TStructWindow& w, const std::string& utf8Entry) {
    w.Engine->AddFavorite(W(utf8Entry));
}

TEST(MenuTest, FixedGroupsWithActionsKeysCheckAndLength) {
    TStructWindow w;
    // There are three captions but only one action, so items 1 and 2 take glob_action. The key
    // list has four texts for three fixed items: the empty second text leaves item 1 without a
    // key, and "Ctrl+9" is surplus. With length=10 the long caption is shortened to "Очень...".
    w.Build(std::string(kForm) + "[m]\ntype=pop_menu\ncaption=Один;Очень длинный пункт;Три\n"
                                 "action=test*1*a\nkey=Ctrl+1;;F5;Ctrl+9\nglob_action=test*g\n"
                                 "last_caption=Выход\nlast_action=test*exit\nlast_key=Alt+X\n"
                                 "check=1\nlength=10\n");
    TSkPopMenu* m = w.Engine->GetPopMenu("m");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Captions(m), (std::vector<std::string>{"Один", "Очень...", "Три", "Выход"}));
    // Order is the fixed group first, then the last group. Only item 0 has its own action.
    EXPECT_EQ(Actions(m), (std::vector<std::string>{"test*1*a", "test*g", "test*g", "test*exit"}));
    EXPECT_EQ(m->FixedCount, 3);
    EXPECT_EQ(m->LastCount, 1);
    EXPECT_EQ(m->GlobalAction, "test*g");
    EXPECT_EQ(m->CaptionLength, 10);
    // check=1 counts from zero, so the second item is the checked one.
    EXPECT_EQ(m->CheckIndex, 1);
    EXPECT_TRUE(m->ItemAt(1)->isChecked());
    EXPECT_FALSE(m->ItemAt(0)->isChecked());

    // Items with a key text are hot keys of the window; surplus key texts are ignored.
    const TSkHotKey& keys = w.Form->HotKeys;
    // There are three keys: item 0, item 2 and the last item. Item 1's empty key text adds no hot
    // key, so the indices follow the items that have keys.
    ASSERT_EQ(keys.Count(), 3);
    EXPECT_EQ(keys.ShortCutOf(0), TextToShortCut("Ctrl+1"));
    EXPECT_EQ(keys.CommandOf(0), "test*1*a");
    EXPECT_EQ(keys.ShortCutOf(1), TextToShortCut("F5"));
    EXPECT_EQ(keys.CommandOf(1), "test*g");
    EXPECT_EQ(keys.ShortCutOf(2), TextToShortCut("Alt+X"));
    EXPECT_EQ(keys.CommandOf(2), "test*exit");

    // A click on an item runs its action.
    m->ItemAt(0)->trigger();
    m->ItemAt(2)->trigger();
    // Item 2 has no action of its own, so it runs glob_action test*g. Each test* action shows up
    // without its prefix, and an action with nothing after the name ends in "*".
    EXPECT_EQ(w.Messages(), (TMessages{"1*a", "g*"}));
}

TEST(MenuTest, HotKeyOfAMenuItemRunsThroughTheWindow) {
    TStructWindow w;
    w.Build(std::string(kForm) + "[m]\ntype=pop_menu\ncaption=Один\naction=test*hot\nkey=F7\n");
    // 0x76 is the Windows virtual-key code of F7, the key the section gives to its only item.
    w.Form->FormKeyDown(0x76, 0);
    EXPECT_EQ(w.Messages(), TMessages{"hot*"});
}

TEST(MenuTest, MissingParametersBuildNothing) {
    // Each case below lacks caption or action and has no glob_action. The last one shows that a
    // capitalised CAPTION is read but still has no action beside it.
    const std::string message = "надо указать все параметры:\r\nCaption, Action и можно Key";
    for (const char* keys :
         {"caption=Один\n", "action=nil\n", "history_back=html\n", "CAPTION=Один\nkey=F2\n"}) {
        TStructWindow w;
        w.Build(std::string(kForm) + "[half]\ntype=pop_menu\n" + keys);
        TSkPopMenu* m = w.Engine->GetPopMenu("half");
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->ItemCount(), 0) << keys;
        EXPECT_EQ(w.Form->HotKeys.Count(), 0) << keys;
        // Its keys are not applied: a history key does not make it a history menu.
        EXPECT_FALSE(w.Engine->RefreshHistoryItems(m)) << keys;
        EXPECT_EQ(w.Messages(), TMessages{"Для меню half " + message}) << keys;
    }
    // glob_action alone is enough; so are caption and action written in capitals.
    for (const char* keys : {"glob_action=nil\n", "Caption=Один\nACTION=nil\n"}) {
        TStructWindow w;
        w.Build(std::string(kForm) + "[ok]\ntype=pop_menu\n" + keys);
        EXPECT_EQ(w.Messages(), TMessages{}) << keys;
    }
}

TEST(MenuTest, CaptionsDriveTheGroups) {
    TStructWindow w;
    // Captions set the item count. In m, one action covers the first of three items and
    // glob_action fills the other two. In n, three actions for one caption give a single item.
    w.Build(std::string(kForm) + "[m]\ntype=pop_menu\ncaption=А;Б;В\naction=x\n"
                                 "glob_action=g\n"
                                 "[n]\ntype=pop_menu\ncaption=А\naction=x;y;z\n");
    EXPECT_EQ(Actions(w.Engine->GetPopMenu("m")), (std::vector<std::string>{"x", "g", "g"}));
    EXPECT_EQ(Actions(w.Engine->GetPopMenu("n")), (std::vector<std::string>{"x"}));
}

TEST(MenuTest, MalformedCheckOrLengthEndsTheBuild) {
    for (const char* keys : {"check=first\n", "length=10x\n"}) {
        TStructWindow w;
        // The engine is assembled step by step, so that LoadStructure runs directly inside
        // EXPECT_THROW.
        w.File(TStructWindow::kFile,
               std::string(kForm) + "[m]\ntype=pop_menu\nglob_action=nil\n" + keys);
        w.Form = std::make_unique<TfrmFORM>();
        w.Engine = std::make_unique<TSkStract>(w.Form.get(), TStructWindow::kFile);
        // A check or length value that is not a whole number stops the load with EConvertError
        // instead of a message.
        EXPECT_THROW(w.Engine->LoadStructure(), EConvertError) << keys;
    }
}

TEST(MenuTest, SystemMenuLink) {
    TStructWindow w;
    w.Build(std::string(kForm) + "[sys]\ntype=pop_menu\nglob_action=nil\nmenu_system=1\n");
    // With menu_system=1 the skin frame's system menu is the pop menu itself.
    EXPECT_EQ(w.Form->SkinForm->SystemMenu(), w.Engine->GetPopMenu("sys"));
    TStructWindow v;
    v.Build(std::string(kForm) + "[sys]\ntype=pop_menu\nglob_action=nil\nmenu_system=1\n"
                                 "[own]\ntype=pop_menu\nglob_action=nil\nmenu_system=0\n");
    // When the [own] section follows with menu_system=0, the frame ends up with the form's own
    // system menu.
    EXPECT_EQ(v.Form->SkinForm->SystemMenu(), v.Form->SystemMenu);
}

TEST(MenuTest, HistoryMenusStayEmptyUntilThereIsAHistory) {
    TStructWindow w;
    w.Build(std::string(kForm) + "[hist]\ntype=pop_menu\nglob_action=load\ncaption=Назад\n"
                                 "action=nil\nhistory_back=html\nhistory_prev=html\n"
                                 "[plain]\ntype=pop_menu\ncaption=Один\naction=nil\n");
    TSkPopMenu* hist = w.Engine->GetPopMenu("hist");
    EXPECT_TRUE(hist->ShowBack);
    EXPECT_TRUE(hist->ShowPrev);
    EXPECT_EQ(hist->HistoryTarget, "html");
    EXPECT_EQ(hist->ItemCount(), 1);
    // Two commands separated by "//" show both menus, giving two popups. Showing the history menu
    // rebuilds its items from the history.
    w.Run("menu_show*hist//menu_show*plain");
    EXPECT_EQ(hist->ItemCount(), 0); // no view or tree of that name: an empty history
    EXPECT_EQ(w.Engine->GetPopMenu("plain")->ItemCount(), 1);
    // A menu without history keys keeps its fixed item, and the refresh reports false.
    EXPECT_FALSE(w.Engine->RefreshHistoryItems(w.Engine->GetPopMenu("plain")));
    EXPECT_EQ(w.Popups.size(), 2u);
    EXPECT_EQ(w.Messages(), TMessages{});
}

TEST(MenuTest, FavoritesComeNewestFirstBetweenTheGroups) {
    TStructWindow w;
    w.Build(std::string(kForm) + kFavoritesMenu);
    // Ten favorites are added, oldest first.
    for (int n = 1; n <= 10; ++n)
        Add(w, "Тема " + std::to_string(n) + "=t" + std::to_string(n) + ".htm");
    TSkPopMenu* fav = w.Engine->GetPopMenu("fav");
    std::vector<std::string> expected{"Добавить", "Удалить"};
    for (int n = 10; n >= 1; --n)
        expected.push_back("Тема " + std::to_string(n));
    expected.push_back("Очистить");
    // Favorites sit between the fixed group and the last group, newest at the top.
    EXPECT_EQ(Captions(fav), expected);
    // The item's action is glob_action, then "*", then the value. Value keeps the bare value.
    EXPECT_EQ(cp1251::ToUtf8(fav->ItemAt(2)->Action), "load*t10.htm");
    EXPECT_EQ(fav->ItemAt(2)->Value, "t10.htm");
    EXPECT_EQ(Favorites(*w.Engine).front(), "Тема 10=t10.htm");
    EXPECT_EQ(w.Messages(), TMessages{});
}

TEST(MenuTest, TwentyFirstFavoriteDropsTheOldest) {
    TStructWindow w;
    w.Build(std::string(kForm) + kFavoritesMenu +
            "[second]\ntype=pop_menu\nglob_action=go*insert\nfavorite=1\n");
    // The twenty-first entry pushes "Тема 1" out of the list, which holds at most 20.
    for (int n = 1; n <= 21; ++n)
        Add(w, "Тема " + std::to_string(n) + "=t" + std::to_string(n));
    const auto list = Favorites(*w.Engine);
    ASSERT_EQ(list.size(), 20u);
    EXPECT_EQ(list.front(), "Тема 21=t21");
    EXPECT_EQ(list.back(), "Тема 2=t2");
    TSkPopMenu* fav = w.Engine->GetPopMenu("fav");
    // This is 2 fixed items, 20 favorites and 1 last item.
    ASSERT_EQ(fav->ItemCount(), 23);
    EXPECT_EQ(cp1251::ToUtf8(fav->ItemAt(2)->Caption()), "Тема 21");
    EXPECT_EQ(cp1251::ToUtf8(fav->ItemAt(21)->Caption()), "Тема 2");
    EXPECT_EQ(cp1251::ToUtf8(fav->ItemAt(22)->Caption()), "Очистить");
    TSkPopMenu* second = w.Engine->GetPopMenu("second");
    ASSERT_EQ(second->ItemCount(), 20);
    // In glob_action go*insert the "insert" part is replaced by the value, giving go*t21.
    EXPECT_EQ(second->ItemAt(0)->Action, "go*t21");
    EXPECT_EQ(cp1251::ToUtf8(second->ItemAt(19)->Caption()), "Тема 2");
}

TEST(MenuTest, DuplicatesAndReplacedValues) {
    TStructWindow w;
    w.Build(std::string(kForm) + kFavoritesMenu +
            "[direct]\ntype=pop_menu\nglob_action=nil\nfavorite=1\n");
    Add(w, "Первая=x.htm");
    Add(w, "первая=X.HTM"); // the same entry, letter case aside: nothing changes
    EXPECT_EQ(Favorites(*w.Engine), (std::vector<std::string>{"Первая=x.htm"}));
    EXPECT_EQ(Captions(w.Engine->GetPopMenu("fav")),
              (std::vector<std::string>{"Добавить", "Удалить", "Первая", "Очистить"}));

    // The same value under another caption replaces the older item and entry; the menu whose
    // action is the value itself keeps its older item and stops the visit there.
    Add(w, "Другая=x.htm");
    EXPECT_EQ(Favorites(*w.Engine), (std::vector<std::string>{"Другая=x.htm"}));
    EXPECT_EQ(Captions(w.Engine->GetPopMenu("fav")),
              (std::vector<std::string>{"Добавить", "Удалить", "Другая", "Очистить"}));
    EXPECT_EQ(Captions(w.Engine->GetPopMenu("direct")), (std::vector<std::string>{"Первая"}));
    // With glob_action nil, the item's action is the value itself.
    EXPECT_EQ(w.Engine->GetPopMenu("direct")->ItemAt(0)->Action, "x.htm");
}

TEST(MenuTest, DeleteFavoriteTakesTheFirstMatch) {
    TStructWindow w;
    w.Build(std::string(kForm) + kFavoritesMenu);
    Add(w, "А=doc1.htm");
    Add(w, "Б=doc12.htm");
    Add(w, "В=old/doc1.htm");
    // Every entry holding the text is a match; only the newest goes from the list.
    w.Engine->DeleteFavorite("DOC1");
    EXPECT_EQ(Favorites(*w.Engine), (std::vector<std::string>{"Б=doc12.htm", "А=doc1.htm"}));
    // Menu items go by their exact value (letter case aside).
    w.Run("menu_del_favore*Doc1.htm");
    EXPECT_EQ(Favorites(*w.Engine), (std::vector<std::string>{"Б=doc12.htm"}));
    // В is still shown: DeleteFavorite changed only the list, while the menu command removed both
    // А's item and its entry.
    EXPECT_EQ(Captions(w.Engine->GetPopMenu("fav")),
              (std::vector<std::string>{"Добавить", "Удалить", "В", "Б", "Очистить"}));
    // No entry matches, so nothing changes and no message is shown.
    w.Engine->DeleteFavorite("nothing");
    EXPECT_EQ(Favorites(*w.Engine).size(), 1u);
    EXPECT_EQ(w.Messages(), TMessages{});
}

TEST(MenuTest, FavoritesAreStoredAndReadBack) {
    TStructWindow w;
    // Entries seeded in the store as favorite_0 to favorite_4 are read in index order, and
    // favorite_0 becomes the top item of the group.
    for (int n = 0; n < 5; ++n)
        w.Store.WriteString("\\Software\\Fav", "favorite_" + std::to_string(n),
                            W("Тема " + std::to_string(n) + "=t" + std::to_string(n)));
    w.Build(std::string(kForm) + kFavoritesMenu);
    EXPECT_EQ(Favorites(*w.Engine), (std::vector<std::string>{"Тема 0=t0", "Тема 1=t1", "Тема 2=t2",
                                                              "Тема 3=t3", "Тема 4=t4"}));
    EXPECT_EQ(cp1251::ToUtf8(w.Engine->GetPopMenu("fav")->ItemAt(2)->Caption()), "Тема 0");

    // Each deletion is stored at once.
    w.Engine->DeleteFavorite("t4");
    w.Engine->DeleteFavorite("t0");
    // Deleting t4 and t0 rewrites the store straight away: the three remaining entries move down
    // to indices 0 to 2.
    EXPECT_EQ(Setting(w, "favorite_0"), "Тема 1=t1");
    EXPECT_EQ(Setting(w, "favorite_3"), "<none>");
    // Closing leaves the compacted entries in place and no stale keys 3 or 4.
    w.Close();
    EXPECT_EQ(Setting(w, "favorite_0"), "Тема 1=t1");
    EXPECT_EQ(Setting(w, "favorite_1"), "Тема 2=t2");
    EXPECT_EQ(Setting(w, "favorite_2"), "Тема 3=t3");
    EXPECT_EQ(Setting(w, "favorite_3"), "<none>");
    EXPECT_EQ(Setting(w, "favorite_4"), "<none>");

    // A new engine on the same store shows them again, in the same order.
    w.Rebuild();
    Add(w, "Новая=new");
    EXPECT_EQ(Captions(w.Engine->GetPopMenu("fav")),
              (std::vector<std::string>{"Добавить", "Удалить", "Новая", "Тема 1", "Тема 2",
                                        "Тема 3", "Очистить"}));
    w.Close();
    // The newest entry is stored as favorite_0 and the oldest of the four as favorite_3.
    EXPECT_EQ(Setting(w, "favorite_0"), "Новая=new");
    EXPECT_EQ(Setting(w, "favorite_3"), "Тема 3=t3");
    EXPECT_EQ(w.Messages(), TMessages{});
}

TEST(MenuTest, FavoritesConfigurationErrors) {
    {
        TStructWindow w;
        // The form has no section with favorite=1, so adding reports a message instead of storing
        // anything.
        w.Build(std::string(kForm));
        Add(w, "А=a");
        EXPECT_EQ(w.Messages(),
                  TMessages{TStructWindow::Report(
                      "AddFavorite. Укажите меню которое хранит избранное (favorite)")});
    }
    {
        TStructWindow w;
        // [NoGlob] comes before [fav], so the visit stops before [fav] is reached. Its three items
        // are the two fixed ones and the last one.
        w.Build(std::string(kForm) + "[NoGlob]\ntype=pop_menu\ncaption=А\naction=a\nfavorite=1\n" +
                kFavoritesMenu);
        Add(w, "Б=b");
        EXPECT_EQ(w.Messages(),
                  TMessages{TStructWindow::Report(
                      "NoGlob.AddFavorite. Пропишите в меню glob_action для работы избранного")});
        // The visit stops at the faulty menu; the entry is kept in the list.
        EXPECT_EQ(w.Engine->GetPopMenu("fav")->ItemCount(), 3);
        EXPECT_EQ(Favorites(*w.Engine), (std::vector<std::string>{"Б=b"}));
    }
    {
        TStructWindow w;
        // Without reg_dat, reading favorites during the build reports its own message.
        w.Build(std::string("[main]\ntype=form\n") + kFavoritesMenu);
        EXPECT_EQ(w.Messages(), TMessages{TStructWindow::Report(
                                    "ReadFavorite. Укажите путь в реестре (reg_dat для form)")});
        // Clearing the dialogs leaves only the message from writing at Close for the next check.
        // Nothing reaches the store.
        w.Dialogs.Clear();
        Add(w, "В=c");
        w.Close();
        EXPECT_EQ(w.Messages(), TMessages{TStructWindow::Report(
                                    "WriteReg. Укажите путь в реестре (reg_dat для form)")});
        EXPECT_TRUE(w.Store.Values.empty());
    }
}

} // namespace
