// The data files of tables, picture strips and charts: the input's lines read as a table file
// (and its page written), as a strip file (its page built after a few choices) and as a chart
// file (every bar laid out at a size taken from the input's first bytes).
#include "FuzzSupport.h"
#include "archive/ResourceLoaders.h"
#include "chart/ChartData.h"
#include "strip/StripPage.h"
#include "tables/GridHtml.h"
#include "tables/GridPrint.h"

#include <climits>
#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    const int width = static_cast<int8_t>(data[0]) * 8;
    const int height = static_cast<int8_t>(data[1]);
    const int margin = static_cast<int8_t>(data[2]) / 8;
    const int separator = static_cast<int8_t>(data[3]) / 8;
    const TStrings lines = TextLines(AsText(data + 4, size - 4));

    TGridHtml table;
    if (table.LoadFromLines(lines) == TGridLoad::Loaded) {
        const size_t rows = static_cast<size_t>(table.RowCount());
        const size_t columns = static_cast<size_t>(table.ColCount());
        FUZZ_CHECK(rows * columns <= kMaxGridCells);
        const size_t written = table.BuildHtml().size();
        FUZZ_CHECK(written == (rows == 0 || columns == 0 ? 0 : rows * (columns + 2) + 2));
        TGridPrintSettings settings;
        settings.ColumnsPerTable = static_cast<int>(data[0] % 4);
        const auto page = GridPrintPage(
            table.RowCount(), table.ColCount(),
            [&](int row, int column) { return table.Row(row).at(static_cast<size_t>(column)); },
            settings);
        FUZZ_CHECK(page.has_value() == (rows <= 500 && columns <= 500));
    }

    // The table's size keys from the input's first bytes, at the ends of an int too.
    const auto spread = [](int v, uint32_t factor) {
        return static_cast<int>(static_cast<uint32_t>(v) * factor); // wraps, as C++20 defines
    };
    table.CellSpacing = spread(width, 0x01010101u);
    table.ColWidth = height == 0 ? INT_MAX : spread(height, 0x01000001u);
    table.FirstColWidth = spread(margin, 0x10000001u);
    table.TableWidth = spread(separator, 0x01000000u);
    const std::string tag = table.TableTag();
    FUZZ_CHECK(tag.find('-') == std::string::npos);
    // A grid's cells as shown: flat, within their length.
    for (const std::string& line : lines) {
        const std::string flat = GridCellFlatHtml(line);
        FUZZ_CHECK(flat.size() <= kMaxGridCellBytes);
        for (size_t at = flat.find('<'); at != std::string::npos; at = flat.find('<', at + 1))
            FUZZ_CHECK(flat.compare(at, 3, "<p>") == 0);
    }

    TStripModel strip;
    strip.LoadList(lines, "/disc/");
    strip.PreviousImage = "p.png";
    strip.NextImage = "n.png";
    strip.NextDisabledImage = "n0.png";
    for (int step = 0; step < 3; ++step) {
        strip.Choose(step == 1 ? "prev" : "next");
        FUZZ_CHECK(strip.CurrentPosition() >= 0);
        FUZZ_CHECK(strip.ItemList().empty() ||
                   strip.CurrentPosition() < static_cast<int>(strip.ItemList().size()));
    }
    const TStrings page = strip.BuildPage();
    FUZZ_CHECK(page.empty() == strip.ItemList().empty());

    TChartModel chart;
    chart.LoadLines(lines);
    FUZZ_CHECK(chart.Bars().size() <= kMaxChartBars);
    FUZZ_CHECK(chart.Maximum() >= 0 && std::isfinite(chart.Maximum()));
    for (const TChartBar& bar : chart.Bars()) {
        FUZZ_CHECK(std::isfinite(bar.Value));
        const TBarLayout layout =
            LayoutBar(width, height, bar.Value, chart.Maximum(), margin, separator);
        FUZZ_CHECK(!layout.ValueShown || layout.Value.Right > layout.Value.Left);
        (void)ChartValueText(bar.Value, ',');
    }
    return 0;
}
