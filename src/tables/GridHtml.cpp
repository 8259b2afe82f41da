/*
 * Keeps a table as rows of cell strings and turns it into HTML lines. LoadFromLines reads a header
 * of rows and columns, then one cell a line, row by row; the setters clamp the counts so the cells
 * stay within kMaxGridCells and the columns within kMaxGridColumns. BuildHtml clears Output, then
 * fills it with the table tag, a line for each <tr>, cell and </tr>, and </table>.
 */
#include "tables/GridHtml.h"

#include "document/MarkupTokenizer.h"
#include "platform/ConvertError.h"
#include "tables/GridPrint.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string_view>
#include <utility>

namespace {

// Counts a key or a file can ask for, held to what the model can hold.
int HeldCount(int value, int limit) {
    return std::clamp(value, 0, limit);
}

// A size key's pixels held to kMaxGridPixels; below 0 it counts as least.
int HeldPixels(int value, int least = 0) {
    return value < 0 ? least : std::min(value, kMaxGridPixels);
}

// A computed size wins; otherwise a setting of 0 gives "100%" and a negative one (a key below 0,
// held to -1) gives "", which leaves the attribute out.
std::string SizeText(int computed, int setting) {
    if (computed != 0)
        return std::to_string(computed);
    if (setting == 0)
        return "100%";
    return setting < 0 ? std::string() : std::to_string(setting);
}

} // namespace

// Text is copied with each "<" escaped; a tag from the break set becomes one "<p>", never first
// and never twice in a row, and every other tag is dropped.
std::string GridCellFlatHtml(const std::string& cell) {
    static const std::set<std::string, std::less<>> breaks = {
        "br", "p",  "div", "tr", "li", "table", "h1",  "h2",         "h3", "h4",
        "h5", "h6", "dt",  "dd", "ul", "ol",    "pre", "blockquote", "hr", "center"};
    std::string out;
    TTokenizer tokens(cell);
    TToken token;
    // The cap is checked only between tokens, so the last text may run past it; the cut below
    // trims that.
    while (out.size() < kMaxGridCellBytes && tokens.Next(token)) {
        if (token.Kind == TTokenKind::Text) {
            for (char c : token.Raw)
                out += c == '<' ? std::string_view("&lt;") : std::string_view(&c, 1);
        } else if ((token.Kind == TTokenKind::StartTag || token.Kind == TTokenKind::EndTag) &&
                   breaks.count(token.Name) != 0 && !out.empty() && !out.ends_with("<p>")) {
            out += "<p>";
        }
    }
    if (out.ends_with("<p>"))
        out.resize(out.size() - 3); // a closing block adds no line
    if (out.size() > kMaxGridCellBytes) {
        size_t cut = kMaxGridCellBytes;
        // Never inside a reference or a "<p>" (both short).
        const size_t open = out.find_last_of("&<", cut - 1);
        // Steps back to an "&" or "<" fewer than 32 bytes before the cut when no ";" or ">" closes
        // it first: a cut inside "&lt;" moves to its "&".
        if (open != std::string::npos && cut - open < 32 && out.find_first_of(";>", open) >= cut)
            cut = open;
        out.resize(cut);
    }
    return out;
}

// The first two "#"-separated fields, rows then columns: "2#3" reads as 2 rows and 3 columns.
std::pair<int, int> ReadGridHeader(const std::string& line) {
    std::string rest = line;
    const std::string rows = SplitHead(rest, "#");
    const std::string columns = SplitHead(rest, "#");
    return {StrToIntDef(rows, 0), StrToIntDef(columns, 0)};
}

void TGridHtml::SetRowCount(int rows) {
    // The limit divides by the current columns (at least 1), so rows set before columns are
    // bounded by the old column count.
    const int limit = static_cast<int>(kMaxGridCells / static_cast<size_t>(std::max(Columns, 1)));
    Rows.resize(static_cast<size_t>(HeldCount(rows, limit)));
}

void TGridHtml::SetColCount(int columns) {
    const size_t rows = std::max<size_t>(Rows.size(), 1);
    Columns = HeldCount(columns,
                        static_cast<int>(std::min<size_t>(kMaxGridColumns, kMaxGridCells / rows)));
    for (TStrings& row : Rows)
        row.resize(static_cast<size_t>(Columns), " ");
}

void TGridHtml::SetSize(int rows, int columns) {
    SetRowCount(rows);
    SetColCount(columns);
}

void TGridHtml::ClearCells() {
    for (TStrings& row : Rows)
        for (std::string& cell : row)
            cell.clear();
}

TGridLoad TGridHtml::LoadFromLines(const TStrings& lines) {
    if (lines.empty())
        return TGridLoad::Empty;
    const auto [rows, columns] = ReadGridHeader(lines[0]);
    const size_t heldRows = static_cast<size_t>(std::max(rows, 0));
    const size_t heldColumns = static_cast<size_t>(std::max(columns, 0));
    // Checked by division before any multiplication, and before the grid is touched, so a refused
    // file leaves the old cells; "2#3" needs six lines after the header, and any extra lines are
    // ignored.
    if (heldColumns > static_cast<size_t>(kMaxGridColumns) ||
        (heldColumns > 0 && heldRows > kMaxGridCells / heldColumns))
        return TGridLoad::TooLarge;
    if (lines.size() - 1 < heldRows * heldColumns)
        return TGridLoad::TooFewLines;
    Rows.clear(); // the new sizes from nothing, so the cell limit holds whatever came before
    Columns = 0;
    SetSize(rows, columns);
    ClearCells();
    size_t next = 1;
    for (TStrings& row : Rows)
        for (std::string& cell : row)
            cell = lines[next++];
    return TGridLoad::Loaded;
}

std::string TGridHtml::TableTag() const {
    // Each width held first, the sum in 64 bits: four columns of INT_MAX made a negative width.
    const int64_t first = HeldPixels(FirstColWidth);
    const int64_t other = HeldPixels(ColWidth);
    // FirstColWidth 100, ColWidth 50 and 3 columns give 100 + 2 × 50 = 200; without a first width,
    // 3 × 50 = 150.
    const int64_t sum = first > 0 ? first + (Columns - 1) * other : Columns * other;
    const int computed = static_cast<int>(std::min<int64_t>(sum, kMaxGridPixels));
    const std::string width = SizeText(computed, HeldPixels(TableWidth, -1));
    const std::string height = SizeText(0, HeldPixels(TableHeight, -1));
    std::string tag = "<table";
    if (!width.empty())
        tag += " width=\"" + width + "\"";
    if (!height.empty())
        tag += " height=\"" + height + "\"";
    tag += " border=\"0\" cellpadding=\"5\" cellspacing=\"" +
           std::to_string(std::clamp(CellSpacing, 0, kMaxGridSpacing)) + "\">";
    return tag;
}

const TStrings& TGridHtml::BuildHtml() {
    Output.clear();
    if (Rows.empty() || Columns == 0)
        return Output;
    // Each row takes its cells plus <tr> and </tr>; the two more are the table tag and </table>.
    Output.reserve(Rows.size() * (static_cast<size_t>(Columns) + 2) + 2);
    Output.push_back(TableTag());
    const auto stripe = [this](size_t index) {
        // Index 0 gives OddColor and index 1 EvenColor, counting rows when StripeRows is set,
        // columns otherwise.
        return (index + 1) % 2 == 0 ? EvenColor : OddColor;
    };
    for (size_t r = 0; r < Rows.size(); ++r) {
        Output.push_back("<tr>");
        const TStrings& row = Rows[r];
        for (size_t c = 0; c < static_cast<size_t>(Columns); ++c) {
            // A row grown after the columns were set has no cells yet: they show empty.
            const std::string cell = c < row.size() ? row[c] : std::string();
            std::string width;
            // Widths go on the first row only: cell (0,0) takes FirstColWidth when it is positive,
            // and every other first-row cell, or (0,0) without it, takes ColWidth.
            if (r == 0 && c == 0 && FirstColWidth > 0)
                width = "Width=\"" + std::to_string(HeldPixels(FirstColWidth)) + "\" ";
            if (r == 0 && width.empty() && ColWidth > 0)
                width = "Width=\"" + std::to_string(HeldPixels(ColWidth)) + "\" ";
            Output.push_back("<td " + width + "bgcolor=\"" + (StripeRows ? stripe(r) : stripe(c)) +
                             "\">" + (cell.empty() ? "&nbsp;" : CloseCharacterReferences(cell)) +
                             "</td>");
        }
        Output.push_back("</tr>");
    }
    Output.push_back("</table>");
    return Output;
}
