/*
 * Builds a grid's printed page as HTML lines. GridPrintPage makes one attribute string for each
 * kind of cell (fixed, even stripe, odd stripe) before any cell is written. It then pulls each
 * cell's text through the caller's callback and writes one table per group of data columns, with
 * column 0 in front of each group. Colours become bgcolor through HexColor and a style colour
 * through ReadableTextColor. Cell text passes through CloseCharacterReferences.
 */
#include "tables/GridPrint.h"

#include "document/HtmlLines.h"
#include "search/HtmlParser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Six hex digits and the terminator fit the eight bytes, so RGB(204, 204, 204) becomes "#CCCCCC".
std::string HexColor(TColor color) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02X%02X%02X", RedOf(color), GreenOf(color),
                  BlueOf(color));
    return std::string("#") + digits;
}

// Relative luminance, 0 for black to 1 for white, as the usual contrast rule weighs the colours.
double Luminance(TColor color) {
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(RedOf(color)) + 0.7152 * channel(GreenOf(color)) +
           0.0722 * channel(BlueOf(color));
}

// The ratio runs from 1 for two equal colours to 21 for black on white, which is (1 + 0.05) / (0 +
// 0.05).
double Contrast(TColor a, TColor b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

TColor ReadableTextColor(TColor wanted, const std::optional<TColor>& background) {
    const TColor paper = background.value_or(RGBColor(255, 255, 255));
    // On white paper a pale grey that fails this test gives way to black, whose ratio there is 21.
    if (Contrast(wanted, paper) >= 4.5)
        return wanted;
    const TColor black = RGBColor(0, 0, 0);
    const TColor white = RGBColor(255, 255, 255);
    return Contrast(black, paper) >= Contrast(white, paper) ? black : white;
}

std::string CloseCharacterReferences(const std::string& text) {
    if (text.find('&') == std::string::npos)
        return text;
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const auto isHex = [&](char c) {
        return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    std::string out;
    out.reserve(text.size() + 8);
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i++];
        out += c;
        if (c != '&')
            continue;
        // The reference's length after the "&": digits after "#" or "#x", or the longest name
        // the reader knows at the start of the letters and digits that follow ("&laquo640" is
        // "«640", as browsers read it).
        size_t length = 0;
        // For "&#171" the length is 4, counting the "#", so "#171" is copied and a ";" is added.
        // "&#x" with no hex digits after it gets length 0 and stays as written.
        if (i < text.size() && text[i] == '#') {
            size_t end = i + 1;
            const bool hex = end < text.size() && (text[end] == 'x' || text[end] == 'X');
            if (hex)
                ++end;
            const size_t digits = end;
            while (end < text.size() && (hex ? isHex(text[end]) : isDigit(text[end])))
                ++end;
            if (end > digits)
                length = end - i;
        } else {
            size_t end = i;
            while (end < text.size() && end - i < 10 && (isLetter(text[end]) || isDigit(text[end])))
                ++end;
            // Candidates are tried longest first, and shorter ones only while none has matched. No
            // name shorter than two characters is tried.
            for (size_t n = end - i; n >= 2 && length == 0; --n)
                if (ReferenceByte(std::string_view(text.data() + i, n)) >= 0)
                    length = n;
        }
        if (length == 0)
            continue;
        // For "&nbsp x", "nbsp" is copied and i moves on to the space. That is neither ";" nor
        // "=", so the output is "&nbsp; x".
        out.append(text, i, length);
        i += length;
        // A name followed by "=" is a link's query ("?a=1&copy=2"), not a reference.
        if (i >= text.size() || (text[i] != ';' && text[i] != '='))
            out += ';';
    }
    return out;
}

std::string BackgroundAttribute(const std::optional<TColor>& color) {
    if (!color)
        return {};
    return " bgcolor=\"" + HexColor(*color) + "\"";
}

std::optional<TStrings> GridPrintPage(int rows, int columns,
                                      const std::function<std::string(int, int)>& cell,
                                      const TGridPrintSettings& settings) {
    // Each cell costs three page lines, so at this limit 500 by 500 cells already come to about
    // 750,000 lines.
    if (rows > kMaxPrintedGridSide || columns > kMaxPrintedGridSide)
        return std::nullopt;
    // Each kind of cell: its background and a text colour that can be read on it.
    const auto attributes = [](const std::optional<TColor>& background,
                               const std::optional<TColor>& text, bool bold) {
        const TColor ink = ReadableTextColor(text.value_or(RGBColor(0, 0, 0)), background);
        std::string style;
        // Ink that comes out black adds no style, so a cell with no background and no text colour
        // gets no attribute at all.
        if (ink != RGBColor(0, 0, 0)) // black is the page's own
            style += "color:" + HexColor(ink) + ";";
        if (bold)
            style += "font-weight:bold;";
        return BackgroundAttribute(background) +
               (style.empty() ? std::string() : " style=\"" + style + "\"");
    };
    const std::string fixed = attributes(settings.Fixed, settings.FixedText, settings.FixedBold);
    const std::string even = attributes(settings.Even, settings.CellText, false);
    const std::string odd = attributes(settings.Odd, settings.CellText, false);
    TStrings page;
    const auto addCell = [&](const std::string& attribute, const std::string& text) {
        page.push_back("     <td" + attribute + ">");
        page.push_back(text.empty() ? "&nbsp;" : CloseCharacterReferences(text));
        page.push_back("      </td>");
    };
    const auto addTable = [&](int first, int last) { // data columns first..last-1
        page.push_back("<table width=100% border=\"1\" cellpadding=\"2\" cellspacing=\"0\">");
        for (int r = 0; r < rows; ++r) {
            page.push_back("  <tr>");
            // Column 0 opens every row of every table, always in the fixed attributes.
            addCell(fixed, cell(r, 0));
            for (int c = first; c < last; ++c) {
                const int stripe = settings.StripeRows ? r : c;
                // Row 0 is fixed throughout. Elsewhere the stripe counts from 0: with StripeRows,
                // row 1 is odd and row 2 even; without it, the column number decides.
                addCell(r == 0 ? fixed : (stripe % 2 == 0 ? even : odd), cell(r, c));
            }
            page.push_back("  </tr>");
        }
        page.push_back("</table><p>");
    };
    if (columns > 0) {
        // Column 0 is no data column, so groups start at 1. With 7 columns and ColumnsPerTable 3
        // the tables hold columns 1 to 3 and 4 to 6. With 0 columns no table is written, and only
        // the head and tail wrap the page.
        const int group = settings.ColumnsPerTable > 0 ? settings.ColumnsPerTable : columns;
        // A grid of one column still prints that column.
        if (columns == 1)
            addTable(1, 1);
        for (int first = 1; first < columns; first += group)
            addTable(first, std::min(first + group, columns));
    }
    WrapHtmlTail(page);
    WrapHtmlHead(page, "");
    return page;
}
