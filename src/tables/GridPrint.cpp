#include "tables/GridPrint.h"

#include "document/HtmlLines.h"

#include <algorithm>
#include <cstdio>

std::string BackgroundAttribute(const std::optional<TColor>& color) {
    if (!color)
        return {};
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02X%02X%02X", RedOf(*color), GreenOf(*color),
                  BlueOf(*color));
    return std::string(" bgcolor=\"#") + digits + "\"";
}

std::optional<TStrings> GridPrintPage(int rows, int columns,
                                      const std::function<std::string(int, int)>& cell,
                                      const TGridPrintSettings& settings) {
    if (rows > kMaxPrintedGridSide || columns > kMaxPrintedGridSide)
        return std::nullopt;
    const std::string fixed = BackgroundAttribute(settings.Fixed);
    const std::string even = BackgroundAttribute(settings.Even);
    const std::string odd = BackgroundAttribute(settings.Odd);
    TStrings page;
    const auto addCell = [&](const std::string& attribute, const std::string& text) {
        page.push_back("     <td" + attribute + ">");
        page.push_back(text.empty() ? "&nbsp" : text);
        page.push_back("      </td>");
    };
    const auto addTable = [&](int first, int last) { // data columns first..last-1
        page.push_back("<table width=100% border=\"1\" cellpadding=\"2\" cellspacing=\"0\">");
        for (int r = 0; r < rows; ++r) {
            page.push_back("  <tr>");
            addCell(fixed, cell(r, 0));
            for (int c = first; c < last; ++c) {
                const int stripe = settings.StripeRows ? r : c;
                addCell(r == 0 ? fixed : (stripe % 2 == 0 ? even : odd), cell(r, c));
            }
            page.push_back("  </tr>");
        }
        page.push_back("</table><p>");
    };
    if (columns > 0) {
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
