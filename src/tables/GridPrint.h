#pragma once
// The page a grid prints: its cells as HTML tables, column 0 repeated in front of each group of
// "print_column" data columns, the grid's colours as bgcolor attributes. Cell text goes in
// unchanged, an empty cell as "&nbsp" (as printed pages have always had it).

#include "archive/Utils.h"

#include <functional>
#include <optional>

// Larger grids are not printed ("Слишком большая таблица"): each cell is three lines of the page.
constexpr int kMaxPrintedGridSide = 500;

struct TGridPrintSettings {
    std::optional<TColor> Fixed; // none: no attribute
    std::optional<TColor> Even;
    std::optional<TColor> Odd;
    bool StripeRows = true;
    int ColumnsPerTable = 0; // 0: every data column in one table
};

// The whole page, or none when the grid is too large. cell(row, column) gives a cell's text.
std::optional<TStrings> GridPrintPage(int rows, int columns,
                                      const std::function<std::string(int, int)>& cell,
                                      const TGridPrintSettings& settings);

// " bgcolor=\"#RRGGBB\"" for a colour, red first as the screen shows it; nothing for none.
std::string BackgroundAttribute(const std::optional<TColor>& color);
