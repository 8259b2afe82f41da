/*
 * Covers the two skin tree views. TSkTree is the topic tree: it loads a file of indented
 * "caption;document" lines into nodes with records, pictures, a visit history, searches and
 * navigation buttons. TSkTreeEx is the checkable tree, whose records exist only for items that
 * name a document. The helpers write tree files through DiscText, describe a tree as a shape
 * string and find items by UTF-8 caption. Captions and messages are read back through
 * cp1251::ToUtf8 because the trees keep Windows-1251 text. Keys and mouse clicks are sent straight
 * to the widgets, and the OnClick handlers record what each action would have opened.
 */
#include "ControlsFixture.h"

#include "SkinControl/SkButtons.h"
#include "SkinControl/SkTree.h"
#include "archive/BmpCodec.h"
#include "common/TestSupport.h"
#include "platform/QtText.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QPixmap>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Lines of a tree file (UTF-8) as the Windows-1251 text of the file, CR LF after each.
std::string FileText(const std::vector<std::string>& lines) {
    // Ends every line with '\n' and hands the whole text to DiscText, which produces the form
    // written to disc.
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return DiscText(text);
}

std::string Caption(const QTreeWidgetItem* item) {
    // The tree's Windows-1251 caption is turned into UTF-8 to match the literals. An empty caption
    // reads "_" so that it stays visible in a shape string.
    const std::string caption = cp1251::ToUtf8(FromQString(item->text(0)));
    return caption.empty() ? "_" : caption;
}

// The tree's shape: captions, children in parentheses, siblings separated by blanks; an empty
// caption is "_".
std::string ShapeOf(const QTreeWidgetItem* item) {
    // For kBook this gives "Первая Вторая(Глава(Статья) Ещё) Третья": a leaf is its caption alone,
    // and a branch lists its children in parentheses.
    std::string shape = Caption(item);
    if (item->childCount() == 0)
        return shape;
    shape += "(";
    for (int i = 0; i < item->childCount(); ++i)
        shape += (i ? " " : "") + ShapeOf(item->child(i));
    return shape + ")";
}

std::string ShapeOf(const QTreeWidget& tree) {
    std::string shape;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        shape += (i ? " " : "") + ShapeOf(tree.topLevelItem(i));
    return shape;
}

// The first item of that caption (UTF-8), in tree order.
QTreeWidgetItem* Item(QTreeWidget& tree, const std::string& caption) {
    // The iterator visits every item depth first in display order, collapsed branches included, so
    // the first match in file order wins; nullptr if none matches.
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        if (Caption(*it) == caption)
            return *it;
    return nullptr;
}

int DepthOf(const QTreeWidgetItem* item) {
    // Counts ancestors, so a top-level item has depth 0 and a child of a top-level item has depth
    // 1.
    int depth = 0;
    for (const QTreeWidgetItem* up = item->parent(); up; up = up->parent())
        ++depth;
    return depth;
}

void SendKey(QWidget* target, QEvent::Type type, int key, const QString& text = {},
             bool autoRepeat = false) {
    // Sends a single event synchronously, so a press and its release can be paired, left unpaired
    // or marked as auto-repeat as each check needs.
    QKeyEvent event(type, key, Qt::NoModifier, text, autoRepeat);
    QApplication::sendEvent(target, &event);
}

void MouseEvent(QWidget* target, QEvent::Type type, const QPoint& at) {
    // Here the position is local and the global one is derived, unlike SendMouse in the splitter
    // tests. The left button counts as held except in the release.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A double click as the platform delivers it: a click, then a press that is also a double click.
void DoubleClick(QWidget* target, const QPoint& at) {
    // Five events in the order a real double click produces them. Trees that treat the first press
    // as a click therefore see one click before the double click.
    for (QEvent::Type type :
         {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonPress,
          QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
        MouseEvent(target, type, at);
}

// Renders the widget with grab and reads one pixel of the resulting image.
QColor PixelAt(QWidget* widget, const QPoint& point) {
    return widget->grab().toImage().pixelColor(point);
}

// Adds a temporary folder and factories that write a tree file and load it into a new 300 x 280
// tree on the Page. The unique_ptr owns the tree, so it is destroyed at the end of each check or
// loop iteration.
class TreeTest : public ControlsTest {
protected:
    // Writes a tree file into the test's folder and gives its full name.
    std::string File(const std::string& name, const std::vector<std::string>& lines) {
        Dir.Write(name, FileText(lines));
        return Dir.Folder() + name;
    }
    // CaptionFirst must be set before loading because it decides which field of every line is the
    // caption and which the document.
    std::unique_ptr<TSkTree> Tree(const std::vector<std::string>& lines, bool captionFirst = true) {
        auto tree = std::make_unique<TSkTree>(Page);
        SetBounds(tree.get(), QRect(0, 0, 300, 280));
        tree->CaptionFirst = captionFirst;
        tree->LoadTreeFile(File("tree.txt", lines));
        return tree;
    }
    // CheckBoxes must be set before loading: items get or lack their check boxes when they are
    // created.
    std::unique_ptr<TSkTreeEx> TreeEx(const std::vector<std::string>& lines, bool checkBoxes) {
        auto tree = std::make_unique<TSkTreeEx>(Page);
        SetBounds(tree.get(), QRect(0, 0, 300, 280));
        tree->CheckBoxes = checkBoxes;
        tree->LoadTreeExFile(File("tree_ex.txt", lines));
        return tree;
    }
    // Recorded keeps the messages in Windows-1251; they come back as UTF-8 so they can be compared
    // with the literals.
    std::vector<std::string> Messages() const { return Utf8Texts(Recorded.Messages()); }
    TTempDisc Dir;
};

// Three top-level essays. The second holds the heading Глава, whose document is empty, with Статья
// under it, and then the essay Ещё.
const std::vector<std::string> kBook = {
    "Первая;one.htm",         "Вторая;two.htm", "\tГлава;",
    "\t\tСтатья;article.htm", "\tЕщё;more.htm", "Третья;three.htm",
};

} // namespace

// ---- the topic tree

TEST_F(TreeTest, LineFieldsFollowTheLayout) {
    struct TCase {
        const char* Name;
        std::string Line;
        bool CaptionFirst;
        std::string Caption;  // UTF-8
        std::string Document; // UTF-8
    };
    // In the caption-first layout the caption is kept as written and the document after ';' is
    // trimmed. In the document-first layout the first field is the document, the second is the
    // caption with its blanks, and anything after a second ';' is ignored. A line without ';' is
    // all caption or all document depending on the layout.
    const TCase cases[] = {
        {"two fields, caption first", "Глава;doc.htm", true, "Глава", "doc.htm"},
        {"two fields, document first", "Глава;doc.htm", false, "doc.htm", "Глава"},
        {"no separator, caption first", "Только заголовок", true, "Только заголовок", ""},
        {"no separator, document first", "Только заголовок", false, "", "Только заголовок"},
        {"empty line", "", true, "", ""},
        {"document trimmed, caption as written", "Глава ; doc.htm \t", true, "Глава ", "doc.htm"},
        {"second layout keeps the caption's blanks", "doc.htm;  Глава", false, "  Глава",
         "doc.htm"},
        {"second layout ignores the rest", "doc.htm;Глава;pic.bmp;x", false, "Глава", "doc.htm"},
        {"empty document is a heading", "Раздел;", true, "Раздел", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case loads a one-line file. Every line, the empty one too, makes one node and one
        // record and names no picture, so the image index is -1.
        auto tree = Tree({c.Line}, c.CaptionFirst);
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* node = tree->topLevelItem(0);
        EXPECT_EQ(cp1251::ToUtf8(tree->CaptionOf(node)), c.Caption);
        ASSERT_EQ(tree->NodeRecords.size(), 1u);
        EXPECT_EQ(cp1251::ToUtf8(tree->NodeRecords[0]->Document), c.Document);
        EXPECT_EQ(tree->NodeRecords[0]->Node, node);
        EXPECT_EQ(tree->RecordOf(node), tree->NodeRecords[0].get());
        EXPECT_EQ(tree->ImageIndexOf(node), -1);
    }
    // None of these lines is a fault, so nothing is reported.
    EXPECT_EQ(Messages(), std::vector<std::string>{});
}

TEST_F(TreeTest, IndentationPlacesTheNodes) {
    struct TCase {
        const char* Name;
        std::vector<std::string> Lines;
        const char* Shape;
    };
    // The first line counts as level 0 whatever its indent. Every other line's level is its count
    // of leading tabs and blanks, and it becomes a child of the nearest line above with a lower
    // level, or a top-level node if there is none. In "jump of three levels", B and C at 3 and D
    // at 1 all reach A at 0 first, giving A(B C D). E at 0 finds nothing lower and becomes top
    // level.
    const TCase cases[] = {
        {"tabs and blanks count one level each", {"A", "\tB", " \tC", " D", "E"}, "A(B(C) D) E"},
        {"indented first line is top level", {"\t\tA", "B", "\tC"}, "A B(C)"},
        {"indented first line, next one level in", {"\tA", "\tB"}, "A(B)"},
        {"level 3 to level 1", {"A", "\tB", "\t\tC", "\t\t\tD", "\tE", "F"}, "A(B(C(D)) E) F"},
        {"level 3 to level 0", {"A", "\tB", "\t\tC", "\t\t\tD", "E"}, "A(B(C(D))) E"},
        {"empty line is a top-level node", {"A", "", "\tB"}, "A _(B)"},
        // Not the one-level rule: a deeper jump is a child, the lines as deep its siblings.
        {"jump of three levels", {"A", "\t\t\tB", "\t\t\tC", "\tD", "E"}, "A(B C D) E"},
        {"jump, then back to a level between", {"A", "\t\tB", "\tC", "\t\tD"}, "A(B C(D))"},
        {"blanks as two levels each", {"A", "  B", "  C", "    D", "  E", "F"}, "A(B C(D) E) F"},
        {"deep first line, then top level", {"\t\t\tA", "B"}, "A B"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto tree = Tree(c.Lines);
        EXPECT_EQ(ShapeOf(*tree), c.Shape);
        // Each line, empty ones included, makes exactly one record, so the counts match.
        EXPECT_EQ(tree->NodeRecords.size(), c.Lines.size());
        // File order is tree order: a record's index is its node's absolute index.
        for (size_t i = 0; i < tree->NodeRecords.size(); ++i) {
            QTreeWidgetItem* node = tree->NodeRecords[i]->Node;
            EXPECT_EQ(tree->AbsoluteIndex(node), static_cast<int>(i));
            EXPECT_EQ(tree->NodeAtAbsoluteIndex(static_cast<int>(i)), node);
        }
    }
}

TEST_F(TreeTest, DepthStopsAtTheLimitAndEverythingExpands) {
    std::vector<std::string> lines;
    for (int i = 0; i < 1000; ++i)
        lines.push_back(std::string(static_cast<size_t>(i), '\t') + "N" + std::to_string(i));
    auto tree = std::make_unique<TSkTree>(Page);
    tree->SetOpenBlock(true);
    tree->LoadTreeFile(File("deep.txt", lines));
    ASSERT_EQ(tree->NodeRecords.size(), 1000u);
    int deepest = 0;
    bool allExpanded = true;
    for (const auto& record : tree->NodeRecords) {
        deepest = std::max(deepest, DepthOf(record->Node));
        if (record->Node->childCount() > 0 && !record->Node->isExpanded())
            allExpanded = false;
    }
    EXPECT_EQ(deepest, TSkTree::kMaxDepth - 1); // levels 0 to 255
    EXPECT_TRUE(allExpanded);
    // Past the limit the lines stand side by side at the last level.
    EXPECT_EQ(DepthOf(tree->NodeRecords[999]->Node), TSkTree::kMaxDepth - 1);
    EXPECT_EQ(tree->NodeRecords[999]->Node->parent(), tree->NodeRecords[998]->Node->parent());
    // Absolute indices keep file order through the capped part as well.
    EXPECT_EQ(tree->AbsoluteIndex(tree->NodeRecords[500]->Node), 500);
}

TEST_F(TreeTest, LinesWrittenAsDeepAfterAJumpStandSideBySide) {
    // Were each such line a child of the one before, this file would make a chain 20,000 deep.
    std::vector<std::string> lines = {"Корень"};
    // Each of the 20,000 lines is five tabs deep below a root at level 0. The nearest line above
    // with a lower level is always the root, so all of them become its children at depth 1.
    for (int i = 0; i < 20000; ++i)
        lines.push_back("\t\t\t\t\tN" + std::to_string(i));
    auto tree = std::make_unique<TSkTree>(Page);
    tree->SetOpenBlock(true);
    tree->LoadTreeFile(File("wide.txt", lines));
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 20000);
    EXPECT_EQ(DepthOf(tree->NodeRecords.back()->Node), 1);
}

// Loading replaces all nodes and records. A missing file records one message with its path and
// empties the tree, yet TreeFile still takes the new name. Find, fast-find and select calls on the
// empty tree then return nothing without error.
TEST_F(TreeTest, LoadingReplacesTheNodesAndAMissingFileLeavesTheTreeEmpty) {
    auto tree = Tree(kBook);
    EXPECT_EQ(tree->TreeFile, Dir.Folder() + "tree.txt");
    EXPECT_EQ(ShapeOf(*tree), "Первая Вторая(Глава(Статья) Ещё) Третья");
    tree->LoadTreeFile(File("other.txt", {"Один;1.htm"}));
    EXPECT_EQ(ShapeOf(*tree), "Один");
    EXPECT_EQ(tree->NodeRecords.size(), 1u);
    tree->LoadTreeFile(Dir.Folder() + "missing.txt");
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_TRUE(tree->NodeRecords.empty());
    EXPECT_EQ(tree->TreeFile, Dir.Folder() + "missing.txt");
    EXPECT_EQ(Messages(), std::vector<std::string>{"Не найден файл \r\n" +
                                                   cp1251::ToUtf8(Dir.Folder()) + "missing.txt"});
    EXPECT_EQ(tree->FindNodeByDocument("1.htm"), nullptr);
    EXPECT_EQ(tree->FastFind(""), nullptr);
    tree->SelectFirst(); // nothing to select
    EXPECT_EQ(tree->Selected(), nullptr);
}

// The third field of a line names a picture. It is trimmed and matched without regard to case, so
// "book.bmp" and " BOOK.bmp " share one loaded image. A name that fails is remembered too, so
// none.bmp, listed twice, is reported only once. A blank field gives no image and no message.
TEST_F(TreeTest, PicturesAreLoadedOncePerNameAndABrokenOneGivesNoImage) {
    TBitmap picture(2, 1, Argb(0xFF, 0x10, 0x20, 0x30));
    picture.SetPixel(1, 0, Argb(0xFF, 0xFF, 0xFF, 0xFF));
    Dir.Write("pics/book.bmp", EncodeBmp(picture));
    Dir.Write("pics/broken.bmp", "BM not a picture");
    const std::string pics = cp1251::ToUtf8(Dir.Folder()) + "pics/";
    auto tree = Tree({"Книга;a.htm;" + pics + "book.bmp", "Снова;b.htm; " + pics + "BOOK.bmp ",
                      "Нет;c.htm;" + pics + "none.bmp", "Опять нет;d.htm;" + pics + "none.bmp",
                      "Сломана;e.htm;" + pics + "broken.bmp", "Без;f.htm; "});
    // Only the one decoded picture enters Images; failed names add nothing there.
    EXPECT_EQ(tree->Images.size(), 1u);
    EXPECT_EQ(tree->ImageIndexOf(Item(*tree, "Книга")), 0);
    EXPECT_EQ(tree->ImageIndexOf(Item(*tree, "Снова")), 0);
    EXPECT_FALSE(Item(*tree, "Книга")->icon(0).isNull());
    for (const char* caption : {"Нет", "Опять нет", "Сломана", "Без"}) {
        SCOPED_TRACE(caption);
        EXPECT_EQ(tree->ImageIndexOf(Item(*tree, caption)), -1);
        EXPECT_TRUE(Item(*tree, caption)->icon(0).isNull());
    }
    // Once for the missing picture, once for the broken one.
    const std::vector<std::string> messages = Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Не найден файл \r\n" + pics + "none.bmp");
    EXPECT_NE(messages[1].find("broken.bmp"), std::string::npos);
    // The picture is its own mask: its white pixel is transparent.
    ASSERT_EQ(tree->Images[0].size(), QSize(2, 1));
    EXPECT_EQ(tree->Images[0].pixelColor(0, 0), QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(tree->Images[0].pixelColor(1, 0).alpha(), 0);
    // The cache outlives a reload: the same names load nothing again.
    Recorded.Clear();
    tree->LoadTreeFile(Dir.Folder() + "tree.txt");
    EXPECT_EQ(tree->Images.size(), 1u);
    // ImageIndexFor trims and ignores case the same way, so this name with a leading blank and
    // other letter case finds index 0.
    EXPECT_EQ(tree->ImageIndexFor(" " + Dir.Folder() + "pics/Book.BMP"), 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{});
}

// FindNodeByDocument ignores case only for Latin letters: "DOC.HTM" finds A, the first of the two
// matching documents, while the Cyrillic folder name written in other case finds nothing. An empty
// name never matches a heading, and "doc" does not match "doc.htm".
TEST_F(TreeTest, DocumentsAreFoundIgnoringLatinCase) {
    auto tree = Tree({"A;Doc.htm", "B;doc.htm", "C;Папка\\Файл.htm", "D;"});
    struct TCase {
        std::string Name; // UTF-8
        const char* Found;
    };
    const TCase cases[] = {
        {"DOC.HTM", "A"},
        {"doc.htm", "A"},
        {"Папка\\Файл.htm", "C"},
        {"папка\\файл.htm", nullptr}, // Cyrillic letters are compared exactly
        {"", nullptr},                // a heading is no document
        {"doc", nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QTreeWidgetItem* node = tree->FindNodeByDocument(W(c.Name));
        EXPECT_EQ(node, c.Found ? Item(*tree, c.Found) : nullptr);
    }
    // SelectedDocument is empty both with nothing selected and when a heading is selected.
    EXPECT_EQ(tree->SelectedDocument(), "");
    tree->SelectNode(Item(*tree, "D"));
    EXPECT_EQ(tree->SelectedDocument(), ""); // a heading
    tree->SelectNode(Item(*tree, "B"));
    EXPECT_EQ(tree->SelectedDocument(), "doc.htm");
}

// The search starts at the node after the selected one in tree order, wraps past the end and
// reaches the selected node itself last. With nothing selected, or the last node selected, it
// starts at the first node. Case is ignored in the code page, so "ГАММА" finds Гамма. With Альфа
// selected, "альфа" skips Бета and finds Альфа вторая.
TEST_F(TreeTest, FastFindWrapsAroundAndReachesTheSelectedNodeLast) {
    auto tree = Tree({"Альфа;1", "Бета;2", "\tАльфа вторая;3", "Гамма;4", "Бета последняя;5"});
    struct TCase {
        const char* Name;
        const char* Selected; // nullptr: none
        std::string Text;
        const char* Found; // nullptr: none
    };
    const TCase cases[] = {
        {"nothing selected: from the first", nullptr, "альфа", "Альфа"},
        {"from the node after the selected one", "Альфа", "альфа", "Альфа вторая"},
        {"round past the end", "Альфа вторая", "альфа", "Альфа"},
        {"last node selected: from the first", "Бета последняя", "бета", "Бета"},
        {"only the selected node matches", "Гамма", "гамма", "Гамма"},
        {"code-page lower-casing", nullptr, "ГАММА", "Гамма"},
        {"no match", "Бета", "дельта", nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        tree->SelectNode(c.Selected ? Item(*tree, c.Selected) : nullptr);
        QTreeWidgetItem* found = tree->FastFind(W(c.Text));
        EXPECT_EQ(found, c.Found ? Item(*tree, c.Found) : nullptr);
    }
}

// Each selection of a new node is a visit, and past twenty the oldest drop. HistoryNodes runs
// oldest first (its front is Узел 6), while HistoryCaptions and HistoryNode(n) run newest first.
// So HistoryNode(n) is HistoryNodes[19 - n], and positions outside 0 to 19 give nullptr.
TEST_F(TreeTest, HistoryKeepsTheLastTwentyVisits) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 25; ++i)
        lines.push_back("Узел " + std::to_string(i) + ";n" + std::to_string(i) + ".htm");
    auto tree = Tree(lines);
    for (int i = 1; i <= 25; ++i)
        tree->SelectNode(Item(*tree, "Узел " + std::to_string(i)));
    ASSERT_EQ(tree->HistoryNodes.size(), 20u);
    ASSERT_EQ(tree->HistoryCaptions.size(), 20u);
    EXPECT_EQ(cp1251::ToUtf8(tree->HistoryCaptions[0]), "Узел 25");
    EXPECT_EQ(cp1251::ToUtf8(tree->HistoryCaptions[19]), "Узел 6");
    EXPECT_EQ(tree->HistoryNodes.front(), Item(*tree, "Узел 6"));
    for (int n = 0; n < 20; ++n) {
        EXPECT_EQ(tree->HistoryNode(n), tree->HistoryNodes[static_cast<size_t>(19 - n)]);
        EXPECT_EQ(tree->CaptionOf(tree->HistoryNode(n)),
                  tree->HistoryCaptions[static_cast<size_t>(n)]);
    }
    EXPECT_EQ(tree->HistoryNode(-1), nullptr);
    EXPECT_EQ(tree->HistoryNode(20), nullptr);
    EXPECT_EQ(tree->HistoryPos, 0);
    // Selecting the node already selected is no visit; selecting none is no visit either.
    tree->SelectNode(Item(*tree, "Узел 25"));
    tree->SelectNode(nullptr);
    EXPECT_EQ(tree->HistoryNodes.size(), 20u);
    EXPECT_EQ(cp1251::ToUtf8(tree->HistoryCaptions[0]), "Узел 25");
}

// HistoryPos counts back from the newest visit at 0. After visiting Первая, Вторая and Статья, two
// steps back reach position 2, Первая, and OnClick fires at each step without new visits being
// recorded. A new visit goes ahead of everything and resets the position to 0. The entries stepped
// over are kept, so Статья is still there.
TEST_F(TreeTest, GoingBackTwiceThenANewVisitKeepsTheOlderEntries) {
    auto tree = Tree(kBook);
    std::vector<std::string> clicked;
    tree->Events.OnClick = [&] { clicked.push_back(tree->SelectedDocument()); };
    for (const char* caption : {"Первая", "Вторая", "Статья"})
        tree->SelectNode(Item(*tree, caption));
    tree->GoHistory(tree->HistoryPos + 1);
    tree->GoHistory(tree->HistoryPos + 1);
    EXPECT_EQ(tree->HistoryPos, 2);
    EXPECT_EQ(tree->Selected(), Item(*tree, "Первая"));
    // Each step selects its node and fires the click, so the handler sees the documents of both
    // nodes passed.
    EXPECT_EQ(clicked, (std::vector<std::string>{"two.htm", "one.htm"}));
    EXPECT_TRUE(tree->RecordHistory);
    EXPECT_EQ(tree->HistoryNodes.size(), 3u); // going through the history records nothing

    tree->GoHistory(tree->HistoryPos - 1); // forward
    EXPECT_EQ(tree->HistoryPos, 1);
    EXPECT_EQ(tree->Selected(), Item(*tree, "Вторая"));
    for (int position : {-1, 3, 100}) // outside the history: nothing happens
        tree->GoHistory(position);
    EXPECT_EQ(tree->HistoryPos, 1);
    EXPECT_EQ(clicked.size(), 3u);

    tree->SelectNode(Item(*tree, "Третья"));
    EXPECT_EQ(tree->HistoryPos, 0);
    std::vector<std::string> captions;
    for (const std::string& caption : tree->HistoryCaptions)
        captions.push_back(cp1251::ToUtf8(caption));
    EXPECT_EQ(captions, (std::vector<std::string>{"Третья", "Статья", "Вторая", "Первая"}));
}

// Visits are matched to the tree each time they are read. A visit with a document finds the node
// holding that document, a heading finds a node by its caption, and a visit whose document is gone
// gives nullptr but keeps its document for HistoryDocument and HistoryLeadsSomewhere.
TEST_F(TreeTest, AReloadFindsTheVisitsAgainByTheirDocuments) {
    auto tree = Tree(kBook);
    std::vector<std::string> clicked; // the document each click runs the action with
    tree->Events.OnClick = [&] { clicked.push_back(tree->ClickDocument()); };
    for (const char* caption : {"Первая", "Глава", "Статья"})
        tree->SelectNode(Item(*tree, caption));
    // Another order of the same essays, without "Статья" and with another heading.
    tree->LoadTreeFile(File("other.txt", {"Третья;three.htm", "Раздел;", "\tПервая;one.htm",
                                          "\tГлава;", "Вторая;two.htm"}));
    ASSERT_EQ(tree->HistoryCaptions.size(), 3u);
    EXPECT_EQ(tree->HistoryNode(2), Item(*tree, "Первая")); // by its document
    EXPECT_EQ(tree->HistoryNode(1), Item(*tree, "Глава"));  // a heading: by its caption
    EXPECT_EQ(tree->HistoryNode(0), nullptr);               // not in this tree
    EXPECT_EQ(tree->HistoryDocument(0), "article.htm");
    EXPECT_TRUE(tree->HistoryLeadsSomewhere(0));

    // Going to an essay of the new tree selects its node and clicks it.
    tree->GoHistory(2);
    EXPECT_EQ(tree->HistoryPos, 2);
    EXPECT_EQ(tree->Selected(), Item(*tree, "Первая"));
    // Reaching Первая opens the collapsed heading Раздел above it.
    EXPECT_TRUE(Item(*tree, "Раздел")->isExpanded());
    // One the new tree lacks still shows its essay: the click carries the visit's document,
    // once, and the tree selects nothing.
    tree->GoHistory(0);
    EXPECT_EQ(tree->Selected(), nullptr);
    EXPECT_EQ(clicked, (std::vector<std::string>{"one.htm", "article.htm"}));
    // ClickDocument holds the visit's document only during that click and is empty again
    // afterwards.
    EXPECT_EQ(tree->ClickDocument(), "");
    EXPECT_TRUE(tree->RecordHistory);
    EXPECT_EQ(tree->HistoryCaptions.size(), 3u); // going through the history records nothing

    // A heading the new tree lacks leads nowhere: nothing is selected and nothing fires.
    tree->LoadTreeFile(File("bare.txt", {"Третья;three.htm"}));
    // Position 1 is the heading Глава, which bare.txt lacks, and a heading has no document to fall
    // back on.
    EXPECT_FALSE(tree->HistoryLeadsSomewhere(1));
    // This selection records a visit, which moves the old Глава from position 1 to 2.
    tree->SelectNode(Item(*tree, "Третья"));
    tree->GoHistory(2); // the old "Глава"
    EXPECT_EQ(tree->HistoryPos, 2);
    EXPECT_EQ(tree->Selected(), nullptr);
    EXPECT_EQ(clicked.size(), 2u);
    tree->GoHistory(0);
    EXPECT_EQ(tree->Selected(), Item(*tree, "Третья"));
    EXPECT_EQ(clicked.back(), "three.htm");
}

// An exception thrown by OnClick while going through the history is caught without a message, and
// the move still completes: the selection changes and RecordHistory stays true. FireClick, by
// contrast, records the exception's text as a message.
TEST_F(TreeTest, GoingThroughTheHistorySwallowsTheClicksErrors) {
    auto tree = Tree(kBook);
    tree->SelectNode(Item(*tree, "Первая"));
    tree->SelectNode(Item(*tree, "Вторая"));
    tree->Events.OnClick = [] { throw std::runtime_error("broken action"); };
    tree->GoHistory(1);
    EXPECT_EQ(tree->Selected(), Item(*tree, "Первая"));
    EXPECT_TRUE(tree->RecordHistory);
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    // A click elsewhere shows what went wrong.
    tree->FireClick();
    EXPECT_EQ(Messages(), std::vector<std::string>{"broken action"});
}

// SelectNext and SelectPrev step over visible rows only, fire the click on the node they reach and
// expand nothing. They do nothing with no selection or at the end of the visible rows. SelectFirst
// itself fires no click. After Вторая is expanded the visible rows are Первая, Вторая, Глава, Ещё,
// Третья, so going back from Третья gives Ещё, then Глава.
TEST_F(TreeTest, NextAndPreviousMoveOverVisibleNodesAndClick) {
    auto tree = Tree(kBook);
    std::vector<std::string> clicked;
    tree->Events.OnClick = [&] { clicked.push_back(Caption(tree->Selected())); };
    tree->SelectNext(); // nothing selected: nothing happens
    tree->SelectFirst();
    EXPECT_EQ(tree->Selected(), Item(*tree, "Первая"));
    tree->SelectNext();
    tree->SelectNext(); // "Глава" and "Ещё" are hidden in the collapsed "Вторая"
    tree->SelectNext(); // the last visible node: nothing
    Item(*tree, "Вторая")->setExpanded(true);
    tree->SelectPrev();
    tree->SelectPrev();
    EXPECT_EQ(clicked, (std::vector<std::string>{"Вторая", "Третья", "Ещё", "Глава"}));
    EXPECT_FALSE(Item(*tree, "Глава")->isExpanded()); // moving expands nothing
}

// Both walks skip headings and visit every essay in file order, collapsed or not, expanding
// branches to show the essay reached; at either end they stop without wrapping. From the heading
// Глава the next essay is Статья and the previous one is Вторая.
TEST_F(TreeTest, ReadingInOrderGoesFromEssayToEssayThroughCollapsedBranches) {
    auto tree = Tree(kBook);
    std::vector<std::string> clicked;
    tree->Events.OnClick = [&] { clicked.push_back(Caption(tree->Selected())); };
    // Nothing selected: the first essay going forward, the last going back.
    tree->SelectNextDocument();
    EXPECT_EQ(tree->Selected(), Item(*tree, "Первая"));
    tree->SelectNode(nullptr);
    tree->SelectPrevDocument();
    EXPECT_EQ(tree->Selected(), Item(*tree, "Третья"));
    clicked.clear();

    tree->SelectNode(Item(*tree, "Первая"));
    tree->collapseAll();
    for (int i = 0; i < 5; ++i) // the last time at the last essay: nothing, no wrap
        tree->SelectNextDocument();
    EXPECT_EQ(clicked, (std::vector<std::string>{"Вторая", "Статья", "Ещё", "Третья"}));
    EXPECT_TRUE(Item(*tree, "Глава")->isExpanded()); // opened on the way to "Статья"
    tree->collapseAll();
    clicked.clear();
    for (int i = 0; i < 5; ++i)
        tree->SelectPrevDocument();
    EXPECT_EQ(clicked, (std::vector<std::string>{"Ещё", "Статья", "Вторая", "Первая"}));
    // From a heading: the essays beside it.
    tree->SelectNode(Item(*tree, "Глава"));
    tree->SelectNextDocument();
    EXPECT_EQ(tree->Selected(), Item(*tree, "Статья"));
    tree->SelectNode(Item(*tree, "Глава"));
    tree->SelectPrevDocument();
    EXPECT_EQ(tree->Selected(), Item(*tree, "Вторая"));
}

// After each selection Next is enabled when a visible row follows and Previous when one precedes.
// Clearing the selection leaves both buttons as they were, and switching RecordHistory off does
// not stop them from updating.
TEST_F(TreeTest, NavigationButtonsFollowTheSelection) {
    auto tree = Tree(kBook);
    TSkSpeedButton next(Page), previous(Page);
    tree->NextButton = &next;
    tree->PrevButton = &previous;
    struct TCase {
        const char* Selected;
        bool Next;
        bool Previous;
    };
    const TCase cases[] = {
        {"Первая", true, false}, {"Вторая", true, true}, {"Третья", false, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Selected);
        tree->SelectNode(Item(*tree, c.Selected));
        EXPECT_EQ(next.isEnabled(), c.Next);
        EXPECT_EQ(previous.isEnabled(), c.Previous);
    }
    tree->SelectNode(nullptr); // no selection: the buttons keep their state
    EXPECT_FALSE(next.isEnabled());
    EXPECT_TRUE(previous.isEnabled());
    tree->RecordHistory = false; // the buttons follow also while nothing is recorded
    tree->SelectNode(Item(*tree, "Первая"));
    EXPECT_TRUE(next.isEnabled());
    EXPECT_FALSE(previous.isEnabled());
    // A node inside collapsed branches (a link the view followed) is shown with its neighbours.
    tree->SelectNode(Item(*tree, "Статья"));
    EXPECT_TRUE(Item(*tree, "Вторая")->isExpanded());
    EXPECT_TRUE(Item(*tree, "Глава")->isExpanded());
    EXPECT_TRUE(next.isEnabled());
    EXPECT_TRUE(previous.isEnabled());
}

// The button actions are matched without regard to case, with or without a '*' part after the
// name. Buttons for the next and previous document follow essays instead of rows. On the heading
// Начало Next is on, because Первая follows, and Previous is off, because no essay comes earlier.
// On Вторая Next is off although the heading Конец follows.
TEST_F(TreeTest, ButtonsThatStepOverEssaysAreEnabledWhileThereIsAnEssay) {
    // Headings at both ends: the first and the last essay have nodes beyond them.
    auto tree = Tree({"Начало;", "Первая;one.htm", "Вторая;two.htm", "Конец;"});
    TSkSpeedButton next(Page), previous(Page), plainNext(Page);
    next.Action = "Tree_Next_Doc*tree";
    previous.Action = "tree_prev_doc";
    struct TCase {
        const char* Selected;
        bool Next;
        bool Previous;
    };
    const TCase cases[] = {{"Начало", true, false},
                           {"Первая", true, false},
                           {"Вторая", false, true},
                           {"Конец", false, true}};
    tree->NextButton = &next;
    tree->PrevButton = &previous;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Selected);
        tree->SelectNode(Item(*tree, c.Selected));
        EXPECT_EQ(next.isEnabled(), c.Next);
        EXPECT_EQ(previous.isEnabled(), c.Previous);
    }
    // A button of "tree_next" still follows the visible nodes.
    plainNext.Action = "tree_next*tree";
    tree->NextButton = &plainNext;
    tree->SelectNode(Item(*tree, "Вторая"));
    EXPECT_TRUE(plainNext.isEnabled());
}

// FindCaption looks through the records starting after index After and wraps around. Essays are
// tried over the whole round first, and only when none matches are the headings tried in the same
// order. A start of -1, or one beyond the records, begins at the first record. The text may occur
// anywhere in the caption, with case ignored: "кемж" finds Соль-Кемжа.
TEST_F(TreeTest, TypeAheadFindsEssaysFirstFromTheRecordAfterItsStart) {
    auto tree = Tree({"Соль;", "\tСоль-Кемжа;a.htm", "Огонь, соль и глина;", "\tСоль Кемжи;b.htm",
                      "Солнце;", "Конец;c.htm"});
    struct TCase {
        const char* Name;
        int After;
        std::string Text;
        const char* Found; // nullptr: none
    };
    const TCase cases[] = {
        {"from the first record", -1, "соль", "Соль-Кемжа"},
        {"headings are passed", 1, "соль", "Соль Кемжи"},
        {"round past the end", 3, "соль", "Соль-Кемжа"},
        {"a start beyond the records: from the first", 99, "кемж", "Соль-Кемжа"},
        {"no essay matches: the headings", 0, "солн", "Солнце"},
        {"headings also round", 4, "огонь", "Огонь, соль и глина"},
        {"code-page lower-casing", -1, "КОНЕЦ", "Конец"},
        {"no match", -1, "дельта", nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QTreeWidgetItem* found = tree->FindCaption(W(c.Text), c.After);
        EXPECT_EQ(found, c.Found ? Item(*tree, c.Found) : nullptr);
    }
}

// A node with children shows an expand button in its indentation whatever the style sheet; a
// document shows none.
TEST_F(TreeTest, OnlyBranchesDrawAnExpandButton) {
    auto tree = Tree(kBook);
    tree->setStyleSheet(QStringLiteral("QTreeView { background-color: #ffffff; color: #000000; }"));
    Page->show();
    QApplication::processEvents();
    const QImage shot = tree->viewport()->grab().toImage();
    // Counts dark pixels in the row's indentation strip on the white sheet. The branch Вторая must
    // show more than four of them; the leaf Третья must show none.
    auto inkIn = [&](const char* caption) {
        const QRect row = tree->visualItemRect(Item(*tree, caption));
        int ink = 0;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = 0; x < tree->indentation(); ++x)
                if (qGray(shot.pixel(x, y)) < 200)
                    ++ink;
        return ink;
    };
    EXPECT_GT(inkIn("Вторая"), 4);
    EXPECT_EQ(inkIn("Третья"), 0);
}

// With OpenBlock on, everything is expanded at once and again at every load. Switching it off
// collapses nothing, and CollapseAllNodes and ExpandAllNodes then work as usual.
TEST_F(TreeTest, OpenBlockExpandsEverythingAtLoadAndWhenSwitchedOn) {
    auto tree = Tree(kBook);
    EXPECT_FALSE(Item(*tree, "Вторая")->isExpanded());
    tree->SetOpenBlock(true);
    EXPECT_TRUE(Item(*tree, "Вторая")->isExpanded());
    EXPECT_TRUE(Item(*tree, "Глава")->isExpanded());
    tree->LoadTreeFile(Dir.Folder() + "tree.txt");
    EXPECT_TRUE(Item(*tree, "Глава")->isExpanded());
    tree->SetOpenBlock(false); // only the buttons come back
    EXPECT_TRUE(Item(*tree, "Глава")->isExpanded());
    EXPECT_FALSE(tree->OpenBlock);
    tree->CollapseAllNodes();
    EXPECT_FALSE(Item(*tree, "Вторая")->isExpanded());
    tree->ExpandAllNodes();
    EXPECT_TRUE(Item(*tree, "Глава")->isExpanded());
    EXPECT_TRUE(tree->isVisible());
}

// ToggleVisible keeps the geometry it had when hiding and restores it when showing, so bounds set
// while hidden are replaced by the earlier (30, 40).
TEST_F(TreeTest, ShowOrHideKeepsThePosition) {
    auto tree = Tree(kBook);
    SetBounds(tree.get(), QRect(30, 40, 200, 150));
    tree->ToggleVisible();
    EXPECT_FALSE(IsShown(tree.get()));
    SetBounds(tree.get(), QRect(0, 0, 200, 150));
    tree->ToggleVisible();
    EXPECT_TRUE(IsShown(tree.get()));
    EXPECT_EQ(tree->geometry().topLeft(), QPoint(30, 40));
}

// A click fires on the release of a key that was pressed in the tree, not on the press, and not on
// an auto-repeat release. Down moves to Вторая and its release clicks, and the release of Shift
// clicks again on the same node. A left mouse click on a row fires a click; a right one does not.
TEST_F(TreeTest, KeysAndMouseFireTheClick) {
    auto tree = Tree(kBook);
    std::vector<std::string> clicked;
    tree->Events.OnClick = [&] { clicked.push_back(Caption(tree->Selected())); };
    tree->setFocus();
    // SelectFirst selects without firing, so the first recorded click comes from the Down key.
    tree->SelectFirst();
    SendKey(tree.get(), QEvent::KeyPress, Qt::Key_Down);
    SendKey(tree.get(), QEvent::KeyRelease, Qt::Key_Down);
    SendKey(tree.get(), QEvent::KeyRelease, Qt::Key_Down, {}, true); // auto-repeat: no click
    SendKey(tree.get(), QEvent::KeyPress, Qt::Key_Shift);            // any key
    SendKey(tree.get(), QEvent::KeyRelease, Qt::Key_Shift);
    // A key pressed elsewhere (Esc closing another window) and released here is no click, even
    // while another key pressed here is held.
    SendKey(tree.get(), QEvent::KeyPress, Qt::Key_Control);
    SendKey(tree.get(), QEvent::KeyRelease, Qt::Key_Escape);
    EXPECT_EQ(clicked, (std::vector<std::string>{"Вторая", "Вторая"}));

    clicked.clear();
    const QPoint third = tree->visualItemRect(Item(*tree, "Третья")).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, third);
    EXPECT_EQ(clicked, (std::vector<std::string>{"Третья"}));
    QTest::mouseClick(tree->viewport(), Qt::RightButton, Qt::NoModifier, third);
    EXPECT_EQ(clicked.size(), 1u);
}

// A click below the last node keeps the selection in both trees (Qt's view would clear it).
TEST_F(TreeTest, AClickOnTheEmptyPartKeepsTheSelection) {
    auto tree = Tree(kBook);
    auto checkable = TreeEx({"A;a", "B;b"}, false);
    const std::pair<QTreeWidget*, QTreeWidgetItem*> clicks[] = {
        {tree.get(), Item(*tree, "Вторая")}, {checkable.get(), Item(*checkable, "B")}};
    // For each tree, a click first selects a row, then a second click lands near the viewport's
    // bottom where, as the ASSERT confirms, no item lies.
    for (const auto& [view, item] : clicks) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->visualItemRect(item).center());
        const QPoint below(20, view->viewport()->height() - 3);
        ASSERT_EQ(view->itemAt(below), nullptr);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, below);
    }
    EXPECT_EQ(tree->Selected(), Item(*tree, "Вторая"));
    EXPECT_EQ(checkable->Selected(), Item(*checkable, "B"));
}

// A double click toggles the selected node alone and leaves the expansion of its children
// unchanged. The second double click collapses the node again, so each double click toggles
// exactly once.
TEST_F(TreeTest, DoubleClickTogglesTheSelectedNodeOnly) {
    auto tree = Tree(kBook);
    int clicks = 0;
    tree->Events.OnClick = [&] { ++clicks; };
    QTreeWidgetItem* second = Item(*tree, "Вторая");
    const QPoint at = tree->visualItemRect(second).center();
    DoubleClick(tree->viewport(), at);
    EXPECT_TRUE(second->isExpanded());
    EXPECT_FALSE(Item(*tree, "Глава")->isExpanded()); // not its children
    DoubleClick(tree->viewport(), at);
    EXPECT_FALSE(second->isExpanded());
    EXPECT_EQ(clicks, 2); // the first half of each double click is a click

    // With no node selected a double click on the empty part changes nothing.
    tree->SelectNode(nullptr);
    // This point lies below the last row; with no selection there is no node to toggle.
    DoubleClick(tree->viewport(), QPoint(150, 270));
    EXPECT_FALSE(second->isExpanded());
}

// A new tree hides its header, selects single rows, allows no editing and has no frame. Its select
// font is white, and its select colour starts as the palette's highlight. SetBordered(true) gives
// it a styled panel frame.
TEST_F(TreeTest, CreationSettingsAndSelectionWithoutFiring) {
    TSkTree tree(Page);
    EXPECT_TRUE(tree.isHeaderHidden());
    EXPECT_EQ(tree.selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(tree.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(tree.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(tree.frameShape(), QFrame::NoFrame);
    EXPECT_FALSE(tree.Bordered);
    EXPECT_TRUE(tree.RecordHistory);
    EXPECT_TRUE(tree.CaptionFirst);
    EXPECT_EQ(tree.SelectFont.Color, RGBColor(255, 255, 255));
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);
    EXPECT_EQ(tree.SelectColor, RGBColor(highlight.red(), highlight.green(), highlight.blue()));
    tree.SetBordered(true);
    EXPECT_EQ(tree.frameShape(), QFrame::StyledPanel);

    auto loaded = Tree(kBook);
    int clicks = 0;
    loaded->Events.OnClick = [&] { ++clicks; };
    // SelectNode expands the collapsed ancestors of the node and fires no OnClick; only FireClick
    // fires it, and FireClick does nothing when no handler is set.
    loaded->SelectNode(Item(*loaded, "Статья")); // inside a collapsed branch
    EXPECT_EQ(loaded->Selected(), Item(*loaded, "Статья"));
    EXPECT_TRUE(Item(*loaded, "Глава")->isExpanded()); // made visible
    loaded->SelectNode(nullptr);
    EXPECT_EQ(loaded->Selected(), nullptr);
    EXPECT_EQ(clicks, 0);
    loaded->FireClick();
    EXPECT_EQ(clicks, 1);
    TSkTree silent(Page);
    silent.FireClick(); // no handler: nothing happens
}

// SelectStyleChanged applies SelectColor and SelectFont. The whole selected row, indentation
// included, is then filled in the select colour even without focus, and only the selected node's
// font becomes bold at 14 points. SetBackColor paints the empty area below the rows.
TEST_F(TreeTest, SelectedRowIsDrawnInTheSelectColourAndFontAlsoWithoutFocus) {
    auto tree = Tree(kBook);
    tree->SetOpenBlock(true);
    tree->SelectColor = RGBColor(200, 30, 40);
    tree->SelectFont.Size = 14;
    tree->SelectFont.Bold = true;
    tree->SelectStyleChanged();
    QTreeWidgetItem* article = Item(*tree, "Статья");
    tree->SelectNode(article);
    tree->clearFocus();
    ASSERT_FALSE(tree->hasFocus());
    const QRect row = tree->visualItemRect(article);
    // At the row's right end (past the caption) and in its indentation: the whole row.
    EXPECT_EQ(PixelAt(tree->viewport(), QPoint(row.right() - 2, row.center().y())),
              QColor(200, 30, 40));
    EXPECT_EQ(PixelAt(tree->viewport(), QPoint(3, row.center().y())), QColor(200, 30, 40));
    const QRect other = tree->visualItemRect(Item(*tree, "Третья"));
    EXPECT_NE(PixelAt(tree->viewport(), QPoint(other.right() - 2, other.center().y())),
              QColor(200, 30, 40));
    EXPECT_TRUE(tree->NodeFont(article).bold());
    EXPECT_EQ(tree->NodeFont(article).pointSize(), 14);
    EXPECT_FALSE(tree->NodeFont(Item(*tree, "Третья")).bold());

    tree->SetBackColor(RGBColor(10, 200, 20));
    EXPECT_EQ(PixelAt(tree->viewport(), QPoint(150, tree->viewport()->height() - 3)),
              QColor(10, 200, 20));
}

// ---- the checkable tree

TEST_F(TreeTest, CheckableTreeLinesCutAtTheFirstSemicolon) {
    struct TCase {
        const char* Name;
        std::string Line;
        std::string Caption;  // UTF-8
        const char* Document; // nullptr: a heading without record
    };
    // The checkable tree splits at the first ';' only and trims nothing. A line with no document,
    // or an empty one, is a heading: it gets no record and no check box. Records start unchecked.
    const TCase cases[] = {
        {"caption and document", "Глава;doc.htm", "Глава", "doc.htm"},
        {"two separators", "Глава;doc.htm;second", "Глава", "doc.htm;second"},
        {"nothing trimmed", "Глава ; doc.htm ", "Глава ", " doc.htm "},
        {"no separator: a heading", "Раздел", "Раздел", nullptr},
        {"empty document: a heading", "Раздел;", "Раздел", nullptr},
        {"empty line", "", "", nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto tree = TreeEx({c.Line}, true);
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* item = tree->topLevelItem(0);
        EXPECT_EQ(cp1251::ToUtf8(tree->CaptionOf(item)), c.Caption);
        if (c.Document) {
            ASSERT_EQ(tree->ItemRecords.size(), 1u);
            EXPECT_EQ(tree->ItemRecords[0]->Document, c.Document);
            EXPECT_EQ(tree->RecordOf(item), tree->ItemRecords[0].get());
            EXPECT_EQ(tree->ItemRecords[0]->Checked, 0);
            EXPECT_TRUE(tree->HasCheckBox(item));
            EXPECT_EQ(item->checkState(0), Qt::Unchecked);
        } else {
            EXPECT_TRUE(tree->ItemRecords.empty());
            EXPECT_EQ(tree->RecordOf(item), nullptr);
            EXPECT_FALSE(tree->HasCheckBox(item));
        }
    }
}

// Items are placed by the same rule as in the topic tree: the indented first line counts as level
// 0, and F, three levels below E, is still its child. Records exist only for the five lines with
// documents, in file order. FindItemByDocument ignores Latin case, so "D" finds the item whose
// document is "d".
TEST_F(TreeTest, CheckableTreePlacesItemsAsTheTopicTreeDoes) {
    auto tree = TreeEx({"\tA;a", "B", "\tC;c", "\t\tD;d", "E;e", "\t\t\tF;f"}, false);
    EXPECT_EQ(ShapeOf(*tree), "A B(C(D)) E(F)");
    ASSERT_EQ(tree->ItemRecords.size(), 5u);
    EXPECT_EQ(tree->ItemRecords[1]->Document, "c"); // file order, headings left out
    EXPECT_EQ(tree->FindItemByDocument("D"), Item(*tree, "D"));
    EXPECT_EQ(tree->FindItemByDocument("x"), nullptr);
    EXPECT_FALSE(tree->HasCheckBox(Item(*tree, "A"))); // loaded without check boxes
    tree->LoadTreeExFile(Dir.Folder() + "missing.txt");
    EXPECT_EQ(tree->topLevelItemCount(), 0);
    EXPECT_TRUE(tree->ItemRecords.empty());
    EXPECT_EQ(tree->FindItemByDocument("a"), nullptr);
}

// checks() gives the check state of each record's item, then '/', then each record's Checked
// field; "010/010" means only B is checked in both. CheckAll, ClearChecks and the operations on
// the selected item keep the two in step, and do nothing with no selection or on a heading.
TEST_F(TreeTest, CheckOperationsMirrorTheirStateInTheRecords) {
    auto tree = TreeEx({"Раздел", "\tA;a", "\tB;b", "C;c"}, true);
    auto checks = [&] {
        std::string states;
        for (const auto& record : tree->ItemRecords)
            states += record->Item->checkState(0) == Qt::Checked ? '1' : '0';
        states += '/';
        for (const auto& record : tree->ItemRecords)
            states += static_cast<char>('0' + record->Checked);
        return states;
    };
    tree->CheckAll();
    EXPECT_EQ(checks(), "111/111");
    EXPECT_FALSE(tree->HasCheckBox(Item(*tree, "Раздел")));
    tree->ClearChecks();
    EXPECT_EQ(checks(), "000/000");
    tree->ToggleSelectedCheck(); // nothing selected
    tree->SetSelectedChecked(true);
    EXPECT_EQ(checks(), "000/000");
    tree->SelectItem(Item(*tree, "B"));
    tree->ToggleSelectedCheck();
    EXPECT_EQ(checks(), "010/010");
    tree->SetSelectedChecked(false);
    EXPECT_EQ(checks(), "000/000");
    // Checked by the user: the record follows; a heading has nothing to check.
    Item(*tree, "C")->setCheckState(0, Qt::Checked);
    EXPECT_EQ(checks(), "001/001");
    tree->SelectItem(Item(*tree, "Раздел"));
    tree->ToggleSelectedCheck();
    tree->SetSelectedChecked(true);
    EXPECT_EQ(checks(), "001/001");

    // Loaded without check boxes: checking all changes nothing.
    auto plain = TreeEx({"A;a", "B;b"}, false);
    plain->CheckAll();
    for (const auto& record : plain->ItemRecords) {
        EXPECT_FALSE(plain->HasCheckBox(record->Item));
        EXPECT_EQ(record->Checked, 0);
    }
    plain->CheckBoxes = true; // too late for the items already loaded
    plain->CheckAll();
    EXPECT_FALSE(plain->HasCheckBox(plain->ItemRecords[0]->Item));
}

// A space press goes only to OnKeyDown, where the hook inverts the check once; the item ends
// unchecked, so the view adds no toggle of its own. The hook receives 32 for the space bar and
// 0x28 for Down, and Down still moves the selection.
TEST_F(TreeTest, SpaceGoesToTheKeyHookAndDoubleClickUnchecks) {
    auto tree = TreeEx({"A;a", "B;b"}, true);
    std::vector<int> keys;
    tree->Events.OnKeyDown = [&](int key, int) {
        keys.push_back(key);
        if (key == 32)
            tree->ToggleSelectedCheck(); // as the engine's KeyControl does
    };
    QTreeWidgetItem* a = Item(*tree, "A");
    tree->setFocus();
    tree->SelectItem(a);
    tree->SetSelectedChecked(true);
    SendKey(tree.get(), QEvent::KeyPress, Qt::Key_Space, " ");
    EXPECT_EQ(a->checkState(0), Qt::Unchecked); // inverted once, not back again by Qt
    EXPECT_EQ(tree->RecordOf(a)->Checked, 0);
    SendKey(tree.get(), QEvent::KeyPress, Qt::Key_Down);
    EXPECT_EQ(keys, (std::vector<int>{32, 0x28}));
    EXPECT_EQ(tree->Selected(), Item(*tree, "B"));

    tree->Events.OnKeyDown = nullptr; // without the hook the space bar does nothing
    SendKey(tree.get(), QEvent::KeyPress, Qt::Key_Space, " ");
    EXPECT_EQ(Item(*tree, "B")->checkState(0), Qt::Unchecked);

    QTreeWidgetItem* b = Item(*tree, "B");
    tree->SetSelectedChecked(true);
    QRect text = tree->visualItemRect(b);
    // A double click on the text of a checked item unchecks both the item and its record.
    DoubleClick(tree->viewport(), QPoint(text.right() - 10, text.center().y()));
    EXPECT_EQ(b->checkState(0), Qt::Unchecked);
    EXPECT_EQ(tree->RecordOf(b)->Checked, 0);
}

// Expanding one top-level item collapses the other top-level items together with their open
// descendants, so A2 closes too. Expanding A2, which is not top level, closes nothing.
TEST_F(TreeTest, ExpandingATopLevelBranchClosesTheOthers) {
    auto tree = TreeEx({"A", "\tA1;a1", "\tA2", "\t\tA21;a21", "B", "\tB1;b1"}, false);
    QTreeWidgetItem* a = Item(*tree, "A");
    QTreeWidgetItem* b = Item(*tree, "B");
    a->setExpanded(true);
    Item(*tree, "A2")->setExpanded(true); // not a top-level item: nothing else closes
    EXPECT_TRUE(a->isExpanded());
    b->setExpanded(true);
    EXPECT_TRUE(b->isExpanded());
    EXPECT_FALSE(a->isExpanded());
    EXPECT_FALSE(Item(*tree, "A2")->isExpanded());

    // Making an item visible opens its branch from the top down, so its parents stay open.
    tree->MakeVisible(Item(*tree, "A21"));
    EXPECT_TRUE(a->isExpanded());
    EXPECT_TRUE(Item(*tree, "A2")->isExpanded());
    EXPECT_FALSE(b->isExpanded());
}

// OnItemSelected fires only when the selection moves to a different item, not on reselecting or on
// clearing. SelectItem expands the item it selects, while SelectNext moves without expanding. A
// mouse click that changes the selection raises OnItemSelected and no OnClick; a click on the item
// already selected fires OnClick.
TEST_F(TreeTest, ANewlySelectedItemRaisesTheSelectionEvent) {
    auto tree = TreeEx({"A", "\tA1;a1", "B;b", "\tB1;b1", "C;c"}, false);
    std::vector<std::string> selected;
    int clicks = 0;
    tree->OnItemSelected = [&](QTreeWidgetItem* item) { selected.push_back(Caption(item)); };
    tree->Events.OnClick = [&] { ++clicks; };
    tree->SelectItem(Item(*tree, "A"));
    EXPECT_TRUE(Item(*tree, "A")->isExpanded()); // selecting expands
    tree->SelectItem(Item(*tree, "A"));          // not newly selected
    tree->SelectItem(nullptr);                   // nothing selected now
    EXPECT_EQ(selected, (std::vector<std::string>{"A"}));

    selected.clear();
    tree->SelectItem(Item(*tree, "A1"));
    // A1 is visible because selecting A expanded it, so the step from A1 reaches B.
    tree->SelectNext(); // "B", not expanded on the way
    EXPECT_FALSE(Item(*tree, "B")->isExpanded());
    tree->SelectNext();
    tree->SelectNext(); // the last visible item: nothing
    tree->SelectPrev();
    EXPECT_TRUE(tree->AutoExpand);
    EXPECT_EQ(selected, (std::vector<std::string>{"A1", "B", "C", "B"}));

    // A click that selects runs the action once, through the selection; a click on the
    // selected item is a click.
    selected.clear();
    const QPoint c = tree->visualItemRect(Item(*tree, "C")).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, c);
    EXPECT_EQ(selected, (std::vector<std::string>{"C"}));
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, c);
    EXPECT_EQ(selected.size(), 1u);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(tree->SelectedDocument(), "c");
}

// SetColor takes the part to paint: Back for the viewport's empty area and SelectBack for the
// selected row. Unlike the topic tree, the checkable tree starts Bordered.
TEST_F(TreeTest, CheckableTreeShowOrHideAndColours) {
    auto tree = TreeEx({"A;a", "B;b"}, false);
    tree->ToggleVisible();
    EXPECT_FALSE(IsShown(tree.get()));
    tree->ToggleVisible();
    EXPECT_TRUE(IsShown(tree.get()));
    tree->SetColor(TSkTreeEx::TColorPart::Back, RGBColor(10, 200, 20));
    tree->SetColor(TSkTreeEx::TColorPart::SelectBack, RGBColor(200, 30, 40));
    tree->SelectItem(Item(*tree, "A"));
    EXPECT_EQ(PixelAt(tree->viewport(), QPoint(150, tree->viewport()->height() - 3)),
              QColor(10, 200, 20));
    const QRect a = tree->visualItemRect(Item(*tree, "A"));
    EXPECT_EQ(PixelAt(tree->viewport(), QPoint(a.right() - 2, a.center().y())),
              QColor(200, 30, 40));
    EXPECT_TRUE(tree->Bordered);
    tree->SetBordered(false);
    EXPECT_EQ(tree->frameShape(), QFrame::NoFrame);
}

// A tree file saved as UTF-8 with a byte order mark shows the same nodes as one saved in
// Windows-1251; a caption character without a Windows-1251 form shows as "?".
TEST_F(TreeTest, AUtf8FileWithAByteOrderMarkShowsItsCaptions) {
    // A leading EF BB BF marks the file as UTF-8. Its text is converted to Windows-1251, a
    // character without a Windows-1251 form becomes '?', and CR LF ends lines just as LF does.
    auto tree = std::make_unique<TSkTree>(Page);
    SetBounds(tree.get(), QRect(0, 0, 300, 280));
    Dir.Write("utf8.txt", "\xEF\xBB\xBF"
                          "Первая;one.htm\r\n\tГлава ≠ два;two.htm\r\n");
    tree->LoadTreeFile(Dir.Folder() + "utf8.txt");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* first = tree->topLevelItem(0);
    EXPECT_EQ(cp1251::ToUtf8(tree->CaptionOf(first)), "Первая");
    ASSERT_EQ(first->childCount(), 1);
    EXPECT_EQ(cp1251::ToUtf8(tree->CaptionOf(first->child(0))), "Глава ? два");
    EXPECT_EQ(tree->NodeRecords[0]->Document, "one.htm");
    EXPECT_EQ(Messages(), std::vector<std::string>{});
}
