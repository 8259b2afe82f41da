// The document view as a structure file makes it: its keys, its links to a tree and a label, its
// command links through the dispatcher, and the html_* actions.

#include "engine/StructWindow.h"

#include "SkinControl/SkPopMenu.h"
#include "SkinControl/SkTree.h"
#include "archive/Archive.h"
#include "platform/QtText.h"
#include "viewer/SkHtml.h"

#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using TMessages = std::vector<std::string>;

// Builds 100 paragraphs so that each page is long enough to scroll, which the position and go_top
// checks rely on.
std::string Lines(const std::string& tag) {
    std::string body;
    for (int i = 0; i < 100; ++i)
        body += "<p>" + tag + " " + std::to_string(i) + "</p>\n";
    return body;
}

// Builds a window from structure text with a label, a tree and an html view, and shows the form so
// the view lays out its document. The extra text is appended after the html section, so a test can
// add sections.
struct THtmlWindow : TStructWindow {
    std::vector<std::string> Handed;
    explicit THtmlWindow(const std::string& extra = {}) {
        // Only commands the engine does not handle itself reach OnAction, so an empty Handed shows
        // that no tree or view action leaked through.
        OnAction = [this](const RHelpAction& action) {
            Handed.push_back(cp1251::ToUtf8(action.Command));
        };
        // Each tree line gives a caption and then a document, so SelectedDocument can be matched
        // against the file the view shows.
        File("tree.txt", "Первая;a.htm\nВторая;b.htm\nТретья;c.htm\n");
        // The "$hello*Мир" anchor is a command link passed on through the view's action; the
        // "b.htm" anchor is an ordinary document link.
        File("a.htm", "<html><head><title>Первая</title></head><body>"
                      "<p><a href=\"$hello*Мир\">команда</a> <a href=\"b.htm\">дальше</a></p>" +
                          Lines("a") + "</body></html>");
        File("b.htm",
             "<html><head><title>Вторая</title></head><body>" + Lines("b") + "</body></html>");
        File("c.htm",
             "<html><head><title>Третья</title></head><body>" + Lines("c") + "</body></html>");
        // label_title and link_tree bind the view to the label and the tree by section name;
        // load=a.htm makes a.htm the first history entry.
        Build("[main]\ntype=form\nwidth=800\nheight=600\n"
              "[title]\ntype=label\nwidth=300\nheight=20\n"
              "[t]\ntype=tree\nwidth=200\nheight=400\naction=load\nload=tree.txt\n"
              "[html]\ntype=html\nwidth=500\nheight=300\naction=pre\ncolor=#102030\n"
              "font_size=14\nmove_cursor=0\nlabel_title=title\nlink_tree=t\nload=a.htm\n" +
              extra);
        Form->show();
    }
};

TEST(HtmlEngineTest, KeysOfTheViewTakeEffect) {
    THtmlWindow w;
    auto* view = w.Find<TSkHtml>("html");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(w.Messages(), TMessages{});
    EXPECT_EQ(view->Action, "pre");
    EXPECT_EQ(view->Viewer->palette().color(QPalette::Base), QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(view->Viewer->document()->defaultFont().pointSize(), 14);
    EXPECT_EQ(view->TitleLabel, w.Find<TSkLabel>("title"));
    EXPECT_EQ(view->LinkedTree, w.Find<TSkTree>("t"));
    EXPECT_FALSE(view->MoveCursor);
    // CurrentFile is a full path under the test folder, and StripBasePath reduces it to the name
    // given in load=.
    EXPECT_EQ(StripBasePath(view->CurrentFile(), w.Dir.Folder()), "a.htm");
    EXPECT_EQ(cp1251::ToUtf8(w.Find<TSkLabel>("title")->FullCaption), "Первая");
    EXPECT_TRUE(view->OnAction != nullptr);
}

TEST(HtmlEngineTest, HistoryAndTopActionsThroughTheDispatcher) {
    THtmlWindow w;
    auto* view = w.Find<TSkHtml>("html");
    auto* tree = w.Find<TSkTree>("t");
    auto* label = w.Find<TSkLabel>("title");
    ASSERT_NE(view, nullptr);
    auto shown = [&] { return StripBasePath(view->CurrentFile(), w.Dir.Folder()); };
    // Commands are written as name*object*argument, and html_load also moves the tree's selection
    // to the matching node.
    w.Run("html_load*html*b.htm");
    EXPECT_EQ(tree->SelectedDocument(), "b.htm");
    w.Run("html_load*html*c.htm");
    EXPECT_EQ(shown(), "c.htm");
    EXPECT_EQ(cp1251::ToUtf8(label->FullCaption), "Третья");

    // Going back restores the title label and the tree selection from the history entry, not just
    // the page.
    w.Run("html_back*html");
    EXPECT_EQ(shown(), "b.htm");
    EXPECT_EQ(cp1251::ToUtf8(label->FullCaption), "Вторая");
    EXPECT_EQ(tree->SelectedDocument(), "b.htm");
    w.Run("html_back*html");
    EXPECT_EQ(shown(), "a.htm");
    EXPECT_EQ(tree->SelectedDocument(), "a.htm");
    w.Run("html_forward*html");
    EXPECT_EQ(shown(), "b.htm");
    EXPECT_EQ(cp1251::ToUtf8(label->FullCaption), "Вторая");
    // Index 0 picks c.htm, the newest of a, b and c, even though the view stands at b.htm.
    w.Run("html_go_history*html*0");
    EXPECT_EQ(shown(), "c.htm");

    // The 100 lines of c.htm make the page long enough for position 400; go_top must reset both
    // Position and the scroll bar.
    view->SetPosition(400);
    ASSERT_EQ(view->Position(), 400);
    w.Run("html_go_top*html");
    EXPECT_EQ(view->Position(), 0);
    EXPECT_EQ(view->VertBar->value(), 0);
    // The tree's own action never ran: only the engine's commands reached the window.
    EXPECT_EQ(w.Handed, TMessages{});
    EXPECT_EQ(w.Messages(), TMessages{});
}

TEST(HtmlEngineTest, HistoryMenusOfTheViewStartAtTheNearestVisit) {
    THtmlWindow w("[back]\ntype=pop_menu\nglob_action=nil\nhistory_back=html\n"
                  "[prev]\ntype=pop_menu\nglob_action=nil\nhistory_prev=html\n");
    // Commands joined by // run in order, so the view ends at a.htm with b.htm and c.htm ahead of
    // it.
    w.Run("html_load*html*b.htm//html_load*html*c.htm//html_back*html//html_back*html");
    auto titles = [&](const char* name) {
        TMessages list;
        const TSkPopMenu* menu = w.Engine->GetPopMenu(name);
        for (int i = 0; i < menu->ItemCount(); ++i)
            list.push_back(cp1251::ToUtf8(menu->ItemAt(i)->Caption()));
        return list;
    };
    // The menus are filled from the view's history when shown, so they are shown again after each
    // move before their items are read.
    w.Run("menu_show*prev//menu_show*back");
    // history_prev lists the pages ahead, nearest first, while history_back lists the pages
    // behind, which is empty at the first page.
    EXPECT_EQ(titles("prev"), (TMessages{"Вторая", "Третья"}));
    EXPECT_EQ(titles("back"), TMessages{});
    w.Run("html_forward*html//menu_show*prev//menu_show*back");
    EXPECT_EQ(titles("prev"), TMessages{"Третья"});
    EXPECT_EQ(titles("back"), TMessages{"Первая"});
    EXPECT_EQ(w.Messages(), TMessages{});
}

TEST(HtmlEngineTest, LoadingByActionKeepsTreeAndViewInStep) {
    THtmlWindow w;
    auto* view = w.Find<TSkHtml>("html");
    auto* tree = w.Find<TSkTree>("t");
    ASSERT_NE(view, nullptr);
    auto shown = [&] { return StripBasePath(view->CurrentFile(), w.Dir.Folder()); };
    // An anchor is no part of the document's name in the tree.
    w.Run("html_load*html*b.htm#part");
    EXPECT_EQ(shown(), "b.htm");
    EXPECT_EQ(tree->SelectedDocument(), "b.htm");
    // A document that is not there: the view says so and keeps its page, the tree its node.
    w.Run("html_load*html*gone.htm");
    // The failure comes back as one message naming the whole command and the missing file, and the
    // run goes on.
    EXPECT_EQ(w.Messages(), TMessages{"Команда html_load*html*gone.htm не выполнена: "
                                      "Не найден файл (HtmlView): gone.htm"});
    EXPECT_EQ(shown(), "b.htm");
    EXPECT_EQ(tree->SelectedDocument(), "b.htm");
    // The failed load adds no history entry, leaving only a.htm and b.htm.
    EXPECT_EQ(view->History().size(), 2u);
}

TEST(HtmlEngineTest, LinksOfADocumentReachTheDispatcherAndTheTree) {
    THtmlWindow w;
    auto* view = w.Find<TSkHtml>("html");
    auto* tree = w.Find<TSkTree>("t");
    ASSERT_NE(view, nullptr);
    // Clicks the middle of the first match so that the click lands inside the link rather than on
    // its edge.
    auto click = [&](const char* text) {
        const QTextCursor found = view->Viewer->document()->find(QString::fromUtf8(text));
        ASSERT_FALSE(found.isNull());
        QTextCursor middle(view->Viewer->document());
        middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
        QTest::mouseClick(view->Viewer->viewport(), Qt::LeftButton, {},
                          view->Viewer->cursorRect(middle).center());
    };
    // The command is not the engine's: it reaches the window with the view's action in front.
    click("команда");
    // The leading $ is dropped, and the rest, hello*Мир, follows "pre*".
    EXPECT_EQ(w.Handed, TMessages{"pre*hello*Мир"});
    click("дальше");
    // An ordinary link loads through the view, and the tree follows it to the matching node.
    EXPECT_EQ(StripBasePath(view->CurrentFile(), w.Dir.Folder()), "b.htm");
    EXPECT_EQ(tree->SelectedDocument(), "b.htm");
    EXPECT_EQ(w.Handed, TMessages{"pre*hello*Мир"}); // the tree's "load" did not run
    EXPECT_EQ(w.Messages(), TMessages{});
}

} // namespace
