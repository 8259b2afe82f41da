#pragma once
// The page a grid prints: its cells as HTML tables, column 0 repeated in front of each group of
// "print_column" data columns, the grid's colours as bgcolor attributes and its text colours as
// the screen shows them. Cell text goes in as written, except that a character reference left
// without its ";" gets one (the page's HTML reader would print "&nbsp" as it stands); an empty
// cell is "&nbsp;".

#include "archive/Utils.h"

#include <functional>
#include <optional>

// Larger grids are not printed ("Слишком большая таблица"): each cell is three lines of the page.
constexpr int kMaxPrintedGridSide = 500;

struct TGridPrintSettings {
    std::optional<TColor> Fixed; // none: no attribute
    std::optional<TColor> Even;
    std::optional<TColor> Odd;
    // The text colours of the fixed cells (first row and column) and of the others; none: black.
    // A colour that would not stand out from its cell's background prints black or white instead.
    std::optional<TColor> FixedText;
    std::optional<TColor> CellText;
    bool FixedBold = false;
    bool StripeRows = true;
    int ColumnsPerTable = 0; // 0: every data column in one table
};

// The whole page, or none when the grid is too large. cell(row, column) gives a cell's text.
std::optional<TStrings> GridPrintPage(int rows, int columns,
                                      const std::function<std::string(int, int)>& cell,
                                      const TGridPrintSettings& settings);

// " bgcolor=\"#RRGGBB\"" for a colour, red first as the screen shows it; nothing for none.
std::string BackgroundAttribute(const std::optional<TColor>& color);

// The text colour to print on a background (none: the white paper): the wanted one when it stands
// out enough to be read (a contrast ratio of 4.5 or more), else black or white, whichever stands
// out more.
TColor ReadableTextColor(TColor wanted, const std::optional<TColor>& background);

// Text with a ";" put after each character reference that lacks it ("&nbsp" to "&nbsp;",
// "&#171" to "&#171;"); references the page's reader does not know and lone "&" stay as written.
std::string CloseCharacterReferences(const std::string& text);
