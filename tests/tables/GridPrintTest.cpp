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
                              "     <td bgcolor=\"#123456\" style=\"color:#FFFFFF;\">",
                              "&nbsp;",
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
    EXPECT_EQ(*(at + 2), "     <td bgcolor=\"#0000FF\" style=\"color:#FFFFFF;\">");
}

// The fixed cells in the screen's text colour and weight; a colour that cannot be read on its
// background gives way to black or white.
TEST(GridPrint, TextColoursAreReadableOnTheirCells) {
    TGridPrintSettings settings;
    settings.Fixed = RGBColor(0x7A, 0x3B, 0x1E); // dark brown
    settings.Even = RGBColor(0xFF, 0xFA, 0xF0);
    settings.FixedBold = true;
    const auto cellLine = [&](int row, int column) {
        const TStrings page = *GridPrintPage(2, 2, Cell, settings);
        const auto at = std::find(page.begin(), page.end(), Cell(row, column));
        return at == page.end() ? std::string() : *(at - 1);
    };
    // No text colour given: black on the dark fixed cells would vanish, white is printed.
    EXPECT_EQ(cellLine(0, 1),
              "     <td bgcolor=\"#7A3B1E\" style=\"color:#FFFFFF;font-weight:bold;\">");
    EXPECT_EQ(cellLine(1, 0), cellLine(0, 1));
    EXPECT_EQ(cellLine(1, 1), "     <td>"); // black on white paper, as printed always
    settings.FixedText = RGBColor(0xFB, 0xF1, 0xDC);
    settings.CellText = RGBColor(0x3B, 0x28, 0x18);
    EXPECT_EQ(cellLine(0, 1),
              "     <td bgcolor=\"#7A3B1E\" style=\"color:#FBF1DC;font-weight:bold;\">");
    EXPECT_EQ(cellLine(1, 1), "     <td style=\"color:#3B2818;\">");

    const struct {
        TColor Wanted;
        std::optional<TColor> Background;
        TColor Printed;
    } cases[] = {
        {RGBColor(0, 0, 0), RGBColor(0x7A, 0x3B, 0x1E), RGBColor(255, 255, 255)},
        {RGBColor(0xFB, 0xF1, 0xDC), RGBColor(0x7A, 0x3B, 0x1E), RGBColor(0xFB, 0xF1, 0xDC)},
        {RGBColor(0xFF, 0xFF, 0xE0), std::nullopt, RGBColor(0, 0, 0)}, // pale on paper
        {RGBColor(0x80, 0x80, 0x80), RGBColor(0x70, 0x70, 0x70), RGBColor(255, 255, 255)},
        {RGBColor(0x20, 0x20, 0x20), RGBColor(0xC0, 0xC0, 0xC0), RGBColor(0x20, 0x20, 0x20)},
        {RGBColor(0xA0, 0xA0, 0xA0), RGBColor(0xB0, 0xB0, 0xB0), RGBColor(0, 0, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadableTextColor(c.Wanted, c.Background), c.Printed) << std::hex << c.Wanted;
}

// Qt's reader prints a reference without its ";" as it stands ("&nbsp" on paper).
TEST(GridPrint, CharacterReferencesAreClosed) {
    const struct {
        const char* Text;
        const char* Printed;
    } cases[] = {
        {"&nbsp", "&nbsp;"},
        {"a&nbsp b", "a&nbsp; b"},
        {"&nbsp;", "&nbsp;"},
        {"&laquo<b>x</b>&raquo", "&laquo;<b>x</b>&raquo;"},
        {"&#171 &#xAB", "&#171; &#xAB;"},
        {"Tom &amp Jerry", "Tom &amp; Jerry"},
        {"R&D", "R&D"},     // not a name the reader knows
        {"a & b", "a & b"}, // a lone ampersand
        {"&", "&"},         // at the end
        {"&unknownname", "&unknownname"},
        {"&laquo640&raquo", "&laquo;640&raquo;"}, // the longest name known, as browsers read it
        {"&copyright", "&copy;right"},
        {"&#", "&#"},
        {"&#x", "&#x"},
        {"&#1234567890123", "&#1234567890123;"},
        {"<a href=\"x?a=1&b=2\">", "<a href=\"x?a=1&b=2\">"},
        {"<a href=\"x?a=1&copy=2\">", "<a href=\"x?a=1&copy=2\">"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CloseCharacterReferences(c.Text), c.Printed) << c.Text;
    // An empty cell is a closed no-break space, a cell's references are closed.
    const auto cell = [](int row, int column) {
        return row == 1 && column == 1 ? std::string("&copy 1990") : std::string();
    };
    const TStrings page = *GridPrintPage(2, 2, cell, TGridPrintSettings());
    EXPECT_EQ(std::count(page.begin(), page.end(), "&nbsp;"), 3);
    EXPECT_EQ(std::count(page.begin(), page.end(), "&copy; 1990"), 1);
    EXPECT_EQ(std::count(page.begin(), page.end(), "&nbsp"), 0);
}

TEST(GridPrint, FiveHundredIsTheLargestSide) {
    const TGridPrintSettings settings;
    EXPECT_TRUE(GridPrintPage(1, 500, Cell, settings));
    EXPECT_TRUE(GridPrintPage(500, 1, Cell, settings));
    EXPECT_FALSE(GridPrintPage(1, 501, Cell, settings));
    EXPECT_FALSE(GridPrintPage(501, 1, Cell, settings));
}

} // namespace
