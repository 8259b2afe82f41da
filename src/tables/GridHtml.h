#pragma once
// The table model of an "html_grid" and its HTML writer: rows of cell strings (cell text is HTML
// and goes into the page as written, a character reference without its ";" closed), the table's
// sizes and stripe colours, and the page lines generated from them.
//
// Data file: line 1 is "rows#columns" (a missing or malformed number counts as 0, anything after
// a second "#" is ignored), then one line per cell, row by row. The file is taken only when it
// has a line for every cell; extra lines are ignored.
//
// A hostile header or key cannot ask for more than kMaxGridCells cells: the sizes are held to it;
// nor for sizes past kMaxGridPixels or spacing past kMaxGridSpacing.

#include "archive/Utils.h"

#include <cstddef>
#include <string>

// Cells a table holds at most (a thousand rows of a thousand columns).
constexpr size_t kMaxGridCells = 1'000'000;
constexpr int kMaxGridColumns = 10'000;
// Widths and heights written into the table, in pixels, at most; and its cell spacing. Qt lays a
// table of larger ones out without end.
constexpr int kMaxGridPixels = 100'000;
constexpr int kMaxGridSpacing = 100;

enum class TGridLoad {
    Loaded,
    Empty,       // no lines: nothing changed
    TooFewLines, // fewer cell lines than the header asks for: nothing changed
    TooLarge,    // the header asks for more than kMaxGridCells cells: nothing changed
};

class TGridHtml {
public:
    // Growing appends rows without cells (until SetColCount runs); shrinking drops rows from
    // the end.
    void SetRowCount(int rows);
    // Every row cut to that many cells or padded with cells of one space.
    void SetColCount(int columns);
    void SetSize(int rows, int columns);
    void ClearCells();
    int RowCount() const { return static_cast<int>(Rows.size()); }
    int ColCount() const { return Columns; }
    TStrings& Row(int index) { return Rows.at(static_cast<size_t>(index)); }
    const TStrings& Row(int index) const { return Rows.at(static_cast<size_t>(index)); }

    TGridLoad LoadFromLines(const TStrings& lines);

    // The opening table tag.
    std::string TableTag() const;
    // The table, one line a row's tag or cell; nothing when a count is 0. Kept in Output too.
    const TStrings& BuildHtml();

    int TableWidth = 0;  // 0: "100%"; negative: no width; else pixels
    int TableHeight = 0; // the same rule
    int CellSpacing = 1;
    bool StripeRows = true; // false: stripes follow the columns
    std::string OddColor = "#CCCCCC";
    std::string EvenColor = "#FFFFFF";
    int FirstColWidth = 0;               // pixels; 0 is not set
    int ColWidth = 0;                    // pixels of every other column; 0 is not set
    std::string BorderColor = "#FFFFFF"; // kept for the key; the page draws no border
    TStrings Output;

private:
    std::vector<TStrings> Rows;
    int Columns = 0;
};

// A "grid" cell with markup as it is shown: its text without its tags, each block or line break
// one "<p>", character references kept as written, a "<" that opens no tag written "&lt;"; at
// most kMaxGridCellBytes bytes. Flat, so that Qt's import of it costs time linear in its length
// whatever the cell's nesting (20,000 nested divs or 3,000 nested tables took it for ever).
constexpr size_t kMaxGridCellBytes = 8 * 1024;
std::string GridCellFlatHtml(const std::string& cell);

// The rows and columns a header line asks for ("2#3"); each is 0 when missing or malformed.
std::pair<int, int> ReadGridHeader(const std::string& line);
