#include "tables/GridPrint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

std::string Cell(int row, int column) {
    return "r" + std::to_string(row) + "c" + std::to_string(column);
}

// The columns of each printed table, read back from the page's cells in the first row.
std::vector<std::vector<std::string>> FirstRows(const TStrings& page) {
    std::vector<std::vector<std::string>> tables;
    bool firstRow = false;
    for (size_t i = 0; i < page.size(); ++i) {
        if (page[i].rfind("<table", 0) == 0) {
            tables.emplace_back();
            firstRow = true;
        } else if (page[i] == "  </tr>") {
            firstRow = false;
        } else if (firstRow && page[i].rfind("     <td", 0) == 0) {
            tables.back().push_back(page[i + 1]);
        }
    }
    return tables;
}

TEST(GridPrint, ColumnZeroLeadsEachGroupOfColumns) {
    using T = std::vector<std::vector<std::string>>;
    TGridPrintSettings settings;
    EXPECT_EQ(FirstRows(*GridPrintPage(3, 3, Cell, settings)), (T{{"r0c0", "r0c1", "r0c2"}}));
    settings.ColumnsPerTable = 2;
    EXPECT_EQ(FirstRows(*GridPrintPage(3, 6, Cell, settings)),
              (T{{"r0c0", "r0c1", "r0c2"}, {"r0c0", "r0c3", "r0c4"}, {"r0c0", "r0c5"}}));
    // A grid of one column prints that column.
    EXPECT_EQ(FirstRows(*GridPrintPage(2, 1, Cell, settings)), (T{{"r0c0"}}));
}

TEST(GridPrint, PageLinesColoursAndEmptyCells) {
    TGridPrintSettings settings;
    settings.Fixed = RGBColor(255, 0, 0);
    settings.Odd = RGBColor(0x12, 0x34, 0x56);
    const auto cell = [](int row, int column) {
        return row == 1 && column == 1 ? std::string() : Cell(row, column);
    };
    const TStrings page = *GridPrintPage(2, 2, cell, settings);
    EXPECT_EQ(page, (TStrings{"<html>",
                              "<head></head>",
                              "<body >",
                              "<table width=100% border=\"1\" cellpadding=\"2\" cellspacing=\"0\">",
                              "  <tr>",
                              "     <td bgcolor=\"#FF0000\">",
                              "r0c0",
                              "      </td>",
                              "     <td bgcolor=\"#FF0000\">",
                              "r0c1",
                              "      </td>",
                              "  </tr>",
                              "  <tr>",
                              "     <td bgcolor=\"#FF0000\">",
                              "r1c0",
                              "      </td>",
                              "     <td bgcolor=\"#123456\">",
                              "&nbsp",
                              "      </td>",
                              "  </tr>",
                              "</table><p>",
                              "</body>",
                              "</html>"}));
}

TEST(GridPrint, StripesFollowRowsOrColumnsAndUnsetColoursGiveNoAttribute) {
    TGridPrintSettings settings;
    settings.Even = RGBColor(0, 0, 255);
    settings.StripeRows = false;
    const TStrings page = *GridPrintPage(2, 3, Cell, settings);
    // Row 1: column 1 is odd (no colour set), column 2 even.
    const auto at = std::find(page.begin(), page.end(), "r1c1");
    ASSERT_NE(at, page.end());
    EXPECT_EQ(*(at - 1), "     <td>");
    EXPECT_EQ(*(at + 2), "     <td bgcolor=\"#0000FF\">");
}

TEST(GridPrint, FiveHundredIsTheLargestSide) {
    const TGridPrintSettings settings;
    EXPECT_TRUE(GridPrintPage(1, 500, Cell, settings));
    EXPECT_TRUE(GridPrintPage(500, 1, Cell, settings));
    EXPECT_FALSE(GridPrintPage(1, 501, Cell, settings));
    EXPECT_FALSE(GridPrintPage(501, 1, Cell, settings));
}

} // namespace
