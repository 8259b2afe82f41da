/*
 * Checks that TGridHtml turns a grid of cell strings into the lines of an HTML table and loads its
 * cells from a data file. A data file is a rows#columns header followed by one line per cell, row
 * by row. LoadFromLines replaces the grid only when the file is whole, and BuildHtml returns the
 * lines and also keeps them in Output. The sizing calls pad new cells with a space, and the cases
 * show how stripe colours, column widths and the table tag follow the grid's settings.
 */
#include "tables/GridHtml.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(GridHtml, DefaultStripesRowsFromGreyAndLeavesEmptyCellsAsNbsp) {
    TGridHtml grid;
    // Header 2#2 needs four cell lines: row 0 gets "a" and an empty string, and row 1 gets
    // "<b>c</b>" and "d", the markup passed through unchanged.
    ASSERT_EQ(grid.LoadFromLines({"2#2", "a", "", "<b>c</b>", "d"}), TGridLoad::Loaded);
    // A negative height drops the height attribute from the tag, as the table-tag cases show.
    grid.TableHeight = -1;
    EXPECT_EQ(
        grid.BuildHtml(),
        (TStrings{"<table width=\"100%\" border=\"0\" cellpadding=\"5\" cellspacing=\"1\">", "<tr>",
                  "<td bgcolor=\"#CCCCCC\">a</td>", "<td bgcolor=\"#CCCCCC\">&nbsp;</td>", "</tr>",
                  "<tr>", "<td bgcolor=\"#FFFFFF\"><b>c</b></td>", "<td bgcolor=\"#FFFFFF\">d</td>",
                  "</tr>", "</table>"}));
    EXPECT_EQ(grid.Output, grid.BuildHtml());
}

TEST(GridHtml, ColumnStripesAndWidthsOnlyInTheFirstRow) {
    TGridHtml grid;
    // SetSize takes rows and then columns: 2 rows of 3 cells, each a single space.
    grid.SetSize(2, 3);
    grid.StripeRows = false;
    grid.FirstColWidth = 100;
    grid.ColWidth = 50;
    grid.TableHeight = -1;
    const TStrings& html = grid.BuildHtml();
    EXPECT_EQ(html[0], "<table width=\"200\" border=\"0\" cellpadding=\"5\" cellspacing=\"1\">");
    // Column stripes start grey at column 0 and alternate. Widths appear only in the first row,
    // where the first column takes FirstColWidth and the rest take ColWidth, so the table is 100 +
    // 2 × 50 = 200 wide.
    EXPECT_EQ(html[2], "<td Width=\"100\" bgcolor=\"#CCCCCC\"> </td>");
    EXPECT_EQ(html[3], "<td Width=\"50\" bgcolor=\"#FFFFFF\"> </td>");
    EXPECT_EQ(html[4], "<td Width=\"50\" bgcolor=\"#CCCCCC\"> </td>");
    EXPECT_EQ(html[7], "<td bgcolor=\"#CCCCCC\"> </td>");
    EXPECT_EQ(html[8], "<td bgcolor=\"#FFFFFF\"> </td>");
}

TEST(GridHtml, TableTagSizes) {
    struct TCase {
        int First, Column, Table, Height, Columns;
        const char* Tag;
    };
    // With ColWidth set, the width comes from the columns and TableWidth is ignored. With
    // FirstColWidth 0 every column takes ColWidth, so 3 × 40 = 120 despite 640. FirstColWidth
    // alone gives 100. With neither width set, TableWidth 0 means 100% and -1 drops the attribute.
    const TCase cases[] = {
        {0, 0, 0, 0, 3, "<table width=\"100%\" height=\"100%\" border=\"0\""},
        {0, 0, -1, -1, 3, "<table border=\"0\""},
        {0, 0, 640, 480, 3, "<table width=\"640\" height=\"480\" border=\"0\""},
        {0, 40, 640, -1, 3, "<table width=\"120\" border=\"0\""},
        {100, 50, -1, -1, 3, "<table width=\"200\" border=\"0\""},
        {100, 0, -1, -1, 3, "<table width=\"100\" border=\"0\""},
    };
    for (const TCase& c : cases) {
        TGridHtml grid;
        grid.SetSize(1, c.Columns);
        grid.FirstColWidth = c.First;
        grid.ColWidth = c.Column;
        grid.TableWidth = c.Table;
        grid.TableHeight = c.Height;
        grid.CellSpacing = 4;
        EXPECT_EQ(grid.TableTag(), std::string(c.Tag) + " cellpadding=\"5\" cellspacing=\"4\">");
    }
}

TEST(GridHtml, DataFilesAreTakenOnlyWhole) {
    TGridHtml grid;
    // Only the first two header fields count, and lines past rows × columns are ignored.
    ASSERT_EQ(grid.LoadFromLines({"2#2#ignored", "a", "b", "c", "d", "extra"}), TGridLoad::Loaded);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Row(1), (TStrings{"c", "d"}));
    // Too few lines, no lines, or a header past the limit: the table stays as it was.
    EXPECT_EQ(grid.LoadFromLines({"2#2", "a", "b", "c"}), TGridLoad::TooFewLines);
    EXPECT_EQ(grid.LoadFromLines({}), TGridLoad::Empty);
    EXPECT_EQ(grid.LoadFromLines({"100000000#100000000"}), TGridLoad::TooLarge);
    // One row of 20000 columns is already refused, so the limit bites well short of any overflow.
    EXPECT_EQ(grid.LoadFromLines({"1#20000", "x"}), TGridLoad::TooLarge);
    EXPECT_EQ(grid.Row(1), (TStrings{"c", "d"}));
    // A malformed or missing number counts as 0: nothing to show.
    ASSERT_EQ(grid.LoadFromLines({"x#2"}), TGridLoad::Loaded);
    EXPECT_EQ(grid.RowCount(), 0);
    EXPECT_TRUE(grid.BuildHtml().empty());
}

TEST(GridHtml, SizesPadWithASpaceAndRowsGrowWithoutCells) {
    TGridHtml grid;
    grid.SetSize(1, 2);
    EXPECT_EQ(grid.Row(0), (TStrings{" ", " "}));
    grid.Row(0)[0] = "kept";
    // Widening appends space cells and keeps the existing ones; narrowing drops cells from the
    // end.
    grid.SetColCount(3);
    EXPECT_EQ(grid.Row(0), (TStrings{"kept", " ", " "}));
    grid.SetColCount(1);
    EXPECT_EQ(grid.Row(0), (TStrings{"kept"}));
    // Unlike SetSize and SetColCount, growing the row count adds rows with no cells at all.
    grid.SetRowCount(2);
    EXPECT_TRUE(grid.Row(1).empty());
    // A row still without cells shows them empty rather than failing.
    EXPECT_EQ(grid.BuildHtml()[5], "<td bgcolor=\"#FFFFFF\">&nbsp;</td>");
    // ClearCells keeps the shape but sets each cell to "" rather than to the padding space.
    grid.ClearCells();
    EXPECT_EQ(grid.Row(0), (TStrings{""}));
    // Keys past the limit are held to it, never allocated as asked.
    grid.SetSize(2'000'000'000, 2'000'000'000);
    EXPECT_LE(static_cast<size_t>(grid.RowCount()) * static_cast<size_t>(grid.ColCount()),
              kMaxGridCells);
    // Negative sizes clamp to zero.
    grid.SetSize(-5, -5);
    EXPECT_EQ(grid.RowCount(), 0);
}

TEST(GridHtml, HeaderNumbers) {
    EXPECT_EQ(ReadGridHeader("3#4"), std::make_pair(3, 4));
    EXPECT_EQ(ReadGridHeader(" 3 # 4 "), std::make_pair(3, 4));
    EXPECT_EQ(ReadGridHeader("3"), std::make_pair(3, 0));
    EXPECT_EQ(ReadGridHeader("#4"), std::make_pair(0, 4));
    // A bad field, here the letter in "3x" or a column count beyond int range, makes the whole
    // header read as 0#0 instead of keeping the good part.
    EXPECT_EQ(ReadGridHeader("3x#99999999999"), std::make_pair(0, 0));
}

} // namespace
