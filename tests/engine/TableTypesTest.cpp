// Tables, the picture strip and charts placed by structure files: their keys, what they show,
// and what a choice in the strip fires.

#include "common/QtPictures.h"
#include "engine/SkHelpers.h"
#include "engine/StructWindow.h"

#include "SkinControl/SkButtons.h"
#include "chart/SkDiagram.h"
#include "platform/QtText.h"
#include "strip/ListImg.h"
#include "tables/SkGrid.h"
#include "tables/SkHtmlGrid.h"
#include "viewer/SkHtml.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

namespace {

// Each test appends its control sections to this form section, so every control sits in an 800 by
// 600 form.
const char* const kForm = "[main]\ntype=form\nwidth=800\nheight=600\n";

// OnAction is set in the constructor, before any Build, because Rebuild copies it into the engine
// only when it is already set; each handed command is stored as UTF-8 so tests can compare it with
// plain literals.
struct TOwned : TStructWindow {
    std::vector<std::string> Handed;
    TOwned() {
        OnAction = [this](const RHelpAction& action) {
            Handed.push_back(cp1251::ToUtf8(action.Command));
        };
    }
};

// Plain text of the view's document, so a test can look for a word without matching markup.
QString Shown(TSkHtml* view) {
    return view->Viewer->document()->toPlainText();
}

TEST(TableTypes, AnHtmlGridShowsItsDataFileOnceItsKeysAreRead) {
    TStructWindow w;
    // The first line gives the table's two dimensions, then one cell per line: here four cells.
    w.File("rivers.txt", "2#2\nРека\nДлина\nСеверная\n1280\n");
    w.Build(std::string(kForm) +
            "[g]\ntype=html_grid\nwidth=400\nheight=200\nload=rivers.txt\ncolor_noteven=#E0E0FF\n"
            "width_table=-1\n");
    // An empty list means neither the data file nor any key raised a message.
    EXPECT_EQ(w.Messages(), std::vector<std::string>{});
    auto* grid = w.Find<TskHtmlGrid>("g");
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(Shown(grid).contains(QString::fromUtf8("Северная")));
    // Keys after "load" still count: the table is rendered once, after all of them.
    EXPECT_EQ(grid->Table.Output.front(),
              "<table height=\"100%\" border=\"0\" cellpadding=\"5\" cellspacing=\"1\">");
    // The third output line is the first cell, and it carries the colour of color_noteven, which
    // comes after load in the section.
    EXPECT_EQ(grid->Table.Output[2], "<td bgcolor=\"#E0E0FF\">" + W("Река") + "</td>");
}

TEST(TableTypes, AnHtmlGridSizedByItsKeys) {
    TStructWindow w;
    w.Build(std::string(kForm) + "[g]\ntype=html_grid\nline=2\nrow=3\ncenter=1\n");
    auto* grid = w.Find<TskHtmlGrid>("g");
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->Table.RowCount(), 2);
    EXPECT_EQ(grid->Table.ColCount(), 3);
    // Twelve lines in all, counted as one opening line, then for each of the 2 rows its 3 cells
    // plus two more lines, then one closing line.
    EXPECT_EQ(grid->Table.Output.size(), 1u + 2 * (3 + 2) + 1);
    // A data file asking for more cells than a table holds is said, and the table stays.
    w.File("huge.txt", "100000000#100000000\n");
    grid->LoadData("huge.txt");
    ASSERT_EQ(w.Messages().size(), 1u);
    EXPECT_NE(w.Messages()[0].find("Слишком большая таблица"), std::string::npos);
    EXPECT_EQ(grid->Table.RowCount(), 2);
}

// Three items, each line written as thumbnail=big picture with an optional hint after ';'; the
// second has no hint. Every picture the keys name is written as a 16 by 16 gray PNG. action=show
// makes a choice hand "show*" plus the item's name.
struct TStrip : TOwned {
    TListImg* Strip = nullptr;
    TSkButton* Next = nullptr;
    TSkButton* Previous = nullptr;
    TStrip() {
        File("strip.txt", "t1.png=big1.png;Первая\nt2.png=big2.png\nt3.png=big3.png;Третья\n");
        for (const char* picture :
             {"t1.png", "t2.png", "t3.png", "prev.png", "prev_off.png", "next.png"})
            Dir.Write(picture, PngBytes(16, 16, Qt::gray));
        Build(std::string(kForm) +
              "[prev]\ntype=button\n[next]\ntype=button\n"
              "[s]\ntype=list_img\nwidth=400\nheight=80\naction=show\n"
              "prev_gif=prev.png*prev_off.png\nnext_gif=next.png\nprev_button=prev\n"
              "next_button=next\nload=strip.txt\n");
        Strip = Find<TListImg>("s");
        Next = Find<TSkButton>("next");
        Previous = Find<TSkButton>("prev");
    }
    // Converts the item's name the same way TOwned converts commands, so both sides of a
    // comparison match; n must be below the three items.
    std::string Item(int n) const {
        return cp1251::ToUtf8(Strip->Model.ItemList()[static_cast<size_t>(n)].Name);
    }
};

TEST(TableTypes, AStripChoiceFiresItsActionWithTheName) {
    TStrip w;
    ASSERT_NE(w.Strip, nullptr);
    EXPECT_EQ(w.Messages(), std::vector<std::string>{});
    // Nothing is current after loading, so the bound previous button starts disabled.
    EXPECT_FALSE(w.Previous->isEnabled());
    // Choosing item 1 makes it current, which enables both bound buttons.
    w.Strip->LinkClicked(w.Strip->Model.ItemList()[1].Name);
    EXPECT_EQ(w.Handed, std::vector<std::string>{"show*" + w.Item(1)});
    EXPECT_TRUE(w.Previous->isEnabled());
    EXPECT_TRUE(w.Next->isEnabled());
    // The bound button, then the right arrow key: on the last item it fires the last again.
    w.Next->click();
    EXPECT_FALSE(w.Next->isEnabled());
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(w.Strip->View->Viewer, &right);
    EXPECT_EQ(w.Handed, (std::vector<std::string>{"show*" + w.Item(1), "show*" + w.Item(2),
                                                  "show*" + w.Item(2)}));
    // The page's previous arrow and the left arrow key step back.
    w.Strip->LinkClicked("prev");
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(w.Strip->View->Viewer, &left);
    EXPECT_EQ(w.Handed.back(), "show*" + w.Item(0));
    EXPECT_EQ(w.Strip->Model.CurrentPosition(), 0);
    EXPECT_FALSE(w.Previous->isEnabled());
}

TEST(TableTypes, AStripLinkInItsPageReachesTheStrip) {
    TStrip w;
    ASSERT_NE(w.Strip, nullptr);
    // What the page's own link handling hands over for a thumbnail and for the arrows.
    w.Strip->View->LinkClick(w.Strip->Model.ItemList()[2].Name);
    w.Strip->View->LinkClick("$prev");
    EXPECT_EQ(w.Handed, (std::vector<std::string>{"show*" + w.Item(2), "show*" + w.Item(1)}));
    // Hovering a thumbnail shows its hint; leaving it clears it.
    w.Strip->HoverItem(w.Strip->Model.ItemList()[0].Name);
    EXPECT_EQ(FromQString(w.Strip->View->Viewer->toolTip()), W("Первая"));
    w.Strip->HoverItem("");
    EXPECT_TRUE(w.Strip->View->Viewer->toolTip().isEmpty());
}

TEST(TableTypes, AChartIsAsHighAsItsBarsWhateverTheKeyOrder) {
    // Both key orders must give the same result, so the height is not fixed before the data file
    // is read.
    for (const char* keys :
         {"height_line=30\nload=data.txt\n", "load=data.txt\nheight_line=30\n"}) {
        TStructWindow w;
        w.File("data.txt", "A=50\nB=100\n");
        w.Build(std::string(kForm) + "[c]\ntype=diagram\nwidth=300\n" + keys + "max=50\n");
        auto* chart = w.Find<TskDiagram>("c");
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(w.Messages(), std::vector<std::string>{});
        // Two bars of height_line 30 each give 60.
        EXPECT_EQ(chart->height(), 60);
        // The largest value in the data is 100, so max=50 is ignored.
        EXPECT_EQ(chart->Model().Maximum(), 100); // "max" below the data's changes nothing
    }
}

TEST(TableTypes, AChartDataFileMustBeTheDiscs) {
    TStructWindow w;
    // The messages come in section order: the missing file first, then the path that climbs out of
    // the program folder, which is refused.
    w.Build(std::string(kForm) + "[c]\ntype=diagram\nload=missing.txt\n[d]\ntype=diagram\n"
                                 "load=../../../../etc/hostname\n");
    const std::vector<std::string> messages = w.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find("missing.txt"), std::string::npos);
    EXPECT_NE(messages[1].find("Файл вне диска не открыт"), std::string::npos);
}

} // namespace

namespace {

TEST(TableTypes, AGridShowsItsTableFileInStripes) {
    TStructWindow w;
    // The empty line is an empty cell, in row 1, column 2.
    w.File("t.txt", "3#3\nРека\nДлина\nБассейн\nСеверная\n1280\n\nКаменка\n640\nСеверная\n");
    w.Build(std::string(kForm) +
            "[g]\ntype=grid\nwidth=400\nheight=200\nload=t.txt\ncolor_fix=#FF0000\n"
            "color_even=#00FF00\ncolor_noteven=#0000FF\ndraw_line=1\nwidth_fix=120\n"
            "width_cell=80\nprint_column=1\n");
    EXPECT_EQ(w.Messages(), std::vector<std::string>{});
    auto* grid = w.Find<TSkGrid>("g");
    ASSERT_NE(grid, nullptr);
    // Cell takes the row first: row 1, column 0 holds "Северная".
    EXPECT_EQ(grid->Cell(1, 0), W("Северная"));
    EXPECT_TRUE(grid->CustomDraw());
    EXPECT_EQ(grid->CellBrush(0, 2), QColor(255, 0, 0)); // fixed row
    EXPECT_EQ(grid->CellBrush(1, 0), QColor(255, 0, 0)); // fixed column
    // Row 1 counts as odd and takes color_noteven (blue); row 2 takes color_even (green).
    EXPECT_EQ(grid->CellBrush(1, 1), QColor(0, 0, 255)); // odd row
    EXPECT_EQ(grid->CellBrush(2, 1), QColor(0, 255, 0)); // even row
    EXPECT_EQ(grid->columnWidth(0), 120);
    EXPECT_EQ(grid->columnWidth(1), 80);
    // Printed one data column a table, red first as on the screen, an empty cell as "&nbsp;".
    const TStrings page = *grid->PrintPage();
    // Columns 1 and 2 are data columns beside fixed column 0, so there are two tables, each closed
    // by this line.
    EXPECT_EQ(std::count(page.begin(), page.end(), "</table><p>"), 2);
    EXPECT_EQ(page[5], "     <td bgcolor=\"#FF0000\">");
    EXPECT_NE(std::find(page.begin(), page.end(), "&nbsp;"), page.end());
}

TEST(TableTypes, AGridPrintsItsPageThroughThePreview) {
    TStructWindow w;
    w.File("t.txt", "2#2\nРека\nДлина\nСеверная\n1280\n");
    // The font key is the family and the point size, separated by '*'.
    w.Build(std::string(kForm) + "[g]\ntype=grid\nload=t.txt\nfont_cell=DejaVu Serif*11\n");
    QString previewed;
    QFont font;
    // The second action gets the page just before the preview. It is cleared again before the
    // checks, so a failed expectation cannot leave it set for the next test.
    SetHtmlPrintActions({nullptr, [&](TSkStract&, TSkHtml& page) {
                             previewed = page.Viewer->toPlainText();
                             font = page.Viewer->document()->defaultFont();
                         }});
    w.Run("grid_print*g");
    SetHtmlPrintActions({});
    EXPECT_EQ(w.Messages(), std::vector<std::string>{});
    EXPECT_TRUE(previewed.contains(QString::fromUtf8("Северная"))) << previewed.toStdString();
    EXPECT_EQ(font.family(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(font.pointSize(), 11);
}

// The page handed to the preview, as its cells come out: an empty cell blank, every cell's text
// standing out from its background (the fixed cells light on dark brown, as on the screen).
TEST(TableTypes, AGridPrintsEmptyCellsBlankAndItsFixedCellsReadable) {
    // The first run sets a light bold font for the fixed cells and the second sets none; the fixed
    // cells must be readable on the dark brown in both.
    for (const char* fixedFont : {"font_fix=DejaVu Sans*9*#FBF1DC*b\n", ""}) {
        TStructWindow w;
        // The last cell's entities have no closing ';' and must still come out as «640», leaving
        // no '&' in the text.
        w.File("t.txt", "3#2\nРека\nДлина\nСеверная\n\nКаменка\n&laquo640&raquo\n");
        w.Build(std::string(kForm) + "[g]\ntype=grid\nload=t.txt\ncolor_fix=#7A3B1E\n" + fixedFont +
                "font_cell=DejaVu Sans*9*#3B2818\ncolor_even=#FFFAF0\n");
        QString text;
        int cells = 0;
        std::vector<std::string> unreadable;
        SetHtmlPrintActions(
            {nullptr, [&](TSkStract&, TSkHtml& page) {
                 QTextDocument* document = page.Viewer->document();
                 text = document->toPlainText();
                 // Only blocks inside a table are checked; others are skipped.
                 for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
                     auto* table = qobject_cast<QTextTable*>(QTextCursor(b).currentTable());
                     if (!table)
                         continue;
                     const QTextTableCell cell = table->cellAt(b.position());
                     const QBrush back = cell.format().background();
                     // A cell with no background counts as white paper (255).
                     const int paper =
                         back.style() == Qt::NoBrush ? 255 : qGray(back.color().rgb());
                     for (auto f = b.begin(); !f.atEnd(); ++f) {
                         if (f.fragment().text().trimmed().isEmpty())
                             continue;
                         ++cells;
                         const QBrush ink = f.fragment().charFormat().foreground();
                         // Text with no colour of its own counts as black (0). qGray weighs red,
                         // green and blue as 11, 16 and 5 out of 32. #7A3B1E gives 76, so black
                         // text on it differs by only 76 and is flagged, while #FBF1DC gives 241,
                         // a difference of 165.
                         const int gray = ink.style() == Qt::NoBrush ? 0 : qGray(ink.color().rgb());
                         if (std::abs(gray - paper) < 100)
                             unreadable.push_back(f.fragment().text().toStdString());
                     }
                 }
             }});
        w.Run("grid_print*g");
        SetHtmlPrintActions({});
        EXPECT_FALSE(text.contains('&')) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8("«640»"))) << text.toStdString();
        // Six cells, one of them empty, leave at least five with text.
        EXPECT_GE(cells, 5);
        EXPECT_EQ(unreadable, std::vector<std::string>{}) << fixedFont;
    }
}

TEST(TableTypes, AGridTooLargeToPrintSaysSo) {
    TStructWindow w;
    // One row of 501 columns, which printing refuses with a message.
    std::string file = "1#501\n";
    for (int i = 0; i < 501; ++i)
        file += "c\n";
    w.File("wide.txt", file);
    w.Build(std::string(kForm) + "[g]\ntype=grid\nload=wide.txt\n");
    w.Run("grid_print*g");
    const std::vector<std::string> messages = w.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages[0].find("Слишком большая таблица"), std::string::npos);
}

} // namespace

namespace {

// A strip driving an HTML view: the chosen picture is shown there. Nothing is current at first,
// so the first step forward goes to the second item.
TEST(TableTypes, AStripShowsTheChosenPictureInAView) {
    TStructWindow w;
    // The strip names big pictures with backslashes while the files sit under pics/, so the view
    // has to resolve those paths.
    w.File("strip.txt", "t1.png=pics\\big1.png\nt2.png=pics\\big2.png\n");
    for (const char* picture : {"t1.png", "t2.png", "pics/big1.png", "pics/big2.png"})
        w.Dir.Write(picture, PngBytes(40, 30, Qt::darkGreen));
    w.Build(std::string(kForm) + "[s]\ntype=list_img\nwidth=300\nheight=70\naction=html_load*view\n"
                                 "load=strip.txt\n[view]\ntype=html\nwidth=300\nheight=200\n");
    auto* strip = w.Find<TListImg>("s");
    auto* view = w.Find<TSkHtml>("view");
    ASSERT_TRUE(strip && view);
    strip->Step(1);
    EXPECT_TRUE(view->Viewer->toHtml().contains(QStringLiteral("big2.png")));
    strip->Step(-1);
    EXPECT_TRUE(view->Viewer->toHtml().contains(QStringLiteral("big1.png")));
    EXPECT_EQ(w.Messages(), std::vector<std::string>{});
}

// A picture taller than its view is shown from its top, however it was chosen.
TEST(TableTypes, AStripsChosenPictureShowsFromItsTop) {
    TStructWindow w;
    w.File("strip.txt", "t1.png=pics\\big1.png\nt2.png=pics\\big2.png\n");
    for (const char* picture : {"t1.png", "t2.png"})
        w.Dir.Write(picture, PngBytes(40, 30, Qt::darkGreen));
    for (const char* picture : {"pics/big1.png", "pics/big2.png"})
        w.Dir.Write(picture, PngBytes(300, 500, Qt::darkGreen));
    w.Build(std::string(kForm) +
            "[s]\ntype=list_img\nwidth=300\nheight=70\naction=html_load*view\n"
            "load=strip.txt\n[view]\ntype=html\ntop=80\nwidth=400\nheight=200\n");
    w.Form->show();
    auto* strip = w.Find<TListImg>("s");
    auto* view = w.Find<TSkHtml>("view");
    ASSERT_TRUE(strip && view);
    const auto check = [&](const char* how) {
        // Lets the layout settle before the scroll range is read; without it the maximum can still
        // be zero.
        QApplication::processEvents();
        EXPECT_GT(view->Viewer->verticalScrollBar()->maximum(), 0) << how;
        EXPECT_EQ(view->Position(), 0) << how;
    };
    view->LoadFile("pics/big2.png");
    // Read before any events run, so the position is already at the top on return from LoadFile.
    EXPECT_EQ(view->Position(), 0) << "at once";
    check("plain load");
    view->LoadFile("pics/big1.png");
    check("plain load 2");
    strip->Step(1);
    check("step");
    strip->LinkClicked(W("pics\\big1.png"));
    check("click");
    // Scrolls down first, so the next step has to bring the view back to the top.
    view->SetPosition(100);
    strip->Step(1);
    check("after scrolling");
}

} // namespace
