/*
 * Tests TChartModel, which loads "caption=value" lines and keeps a maximum, and LayoutBar, which
 * turns a value, that maximum, a margin and a separator height into value, text and separator
 * rectangles. ReadChartValue and ChartValueText check how values are parsed and printed.
 */
#include "chart/ChartData.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A value equal to the maximum gives a value rectangle with Right at w - 2*m, and 50 of 100 gives
// half that. The text rectangle starts 5 past the margin, and the separator spans the full width
// over the bottom s rows.
TEST(ChartData, BarsFillTheWidthUpToTwiceTheMargin) {
    TChartModel chart;
    ASSERT_TRUE(chart.LoadLines({"A=50", "B=100"}));
    EXPECT_EQ(chart.Maximum(), 100);
    const int w = 300, h = 20, m = chart.Margin, s = chart.Separator;
    const TBarLayout b = LayoutBar(w, h, 100, chart.Maximum(), m, s);
    EXPECT_EQ(b.Value, (TBarRect{m, m, w - 2 * m, h - m - s}));
    EXPECT_EQ(b.Text, (TBarRect{m + 5, m, w - 2 * m, h - m - s}));
    EXPECT_EQ(b.Separator, (TBarRect{0, h - s, w, h}));
    EXPECT_TRUE(b.ValueShown);
    EXPECT_EQ(LayoutBar(w, h, 50, chart.Maximum(), m, s).Value.Right, (w - 2 * m) / 2);
}

// Zero, negative, unparsable and valueless lines all leave the maximum at 0 and show no bar; a
// negative value under a positive maximum shows none either.
TEST(ChartData, ZeroAndNegativeValuesDrawNoBar) {
    TChartModel chart;
    chart.LoadLines({"A=0", "B=-5", "C=nonsense", "D"});
    EXPECT_EQ(chart.Maximum(), 0);
    for (const TChartBar& bar : chart.Bars())
        EXPECT_FALSE(LayoutBar(300, 20, bar.Value, chart.Maximum(), 2, 2).ValueShown)
            << bar.Caption;
    EXPECT_FALSE(LayoutBar(300, 20, -5, 10, 2, 2).ValueShown);
}

// LoadLines resets the maximum from the loaded values, so 500 falls to 100. After that SetMaximum
// only raises it: 50 is ignored and 200 kept. So 100 of 200 in width 404 with margin 2 reaches
// (404 - 4) / 2 = 200.
TEST(ChartData, TheMaximumOnlyGrowsAndLoadingStartsItAgain) {
    TChartModel chart;
    chart.SetMaximum(500);
    chart.LoadLines({"A=100"});
    EXPECT_EQ(chart.Maximum(), 100);
    chart.SetMaximum(50);
    EXPECT_EQ(chart.Maximum(), 100);
    chart.SetMaximum(200);
    EXPECT_EQ(LayoutBar(404, 20, 100, chart.Maximum(), 2, 2).Value.Right, 200);
}

// FittedHeight is bars times BarHeight, 3 × 30 = 90. A repeated caption takes the first one's
// value, so the maximum is 2, not 3. More than kMaxChartBars lines make LoadLines return false and
// keep kMaxChartBars bars.
TEST(ChartData, HeightAndRepeatedCaptions) {
    TChartModel chart;
    chart.BarHeight = 30;
    chart.LoadLines({"A=1", "B=2", "A=3"});
    EXPECT_EQ(chart.FittedHeight(), 90);
    EXPECT_EQ(chart.Bars()[2].Value, 1); // both A bars take the first A's value
    EXPECT_EQ(chart.Maximum(), 2);
    TStrings many(kMaxChartBars + 1, "x=1");
    EXPECT_FALSE(chart.LoadLines(many));
    EXPECT_EQ(chart.Bars().size(), kMaxChartBars);
}

// "," or "." serves as the decimal point, with blanks and a sign allowed. Extra separators, units,
// empty text, infinities, NaN and overflow all read as 0. Printing drops a zero fraction and gives
// 0.1 + 0.2 as "0.3".
TEST(ChartData, ValuesReadWithEitherSeparatorAndWrittenWithTheReaders) {
    struct TCase {
        const char* Text;
        double Value;
    };
    const TCase cases[] = {{"12,5", 12.5},   {"12.5", 12.5}, {" 7 ", 7},   {"+3", 3},
                           {"-2,25", -2.25}, {"1e3", 1000},  {"1,2,3", 0}, {"", 0},
                           {"inf", 0},       {"nan", 0},     {"1e999", 0}, {"12 kg", 0}};
    for (const TCase& c : cases)
        EXPECT_EQ(ReadChartValue(c.Text), c.Value) << c.Text;
    EXPECT_EQ(ChartValueText(12.5, ','), "12,5");
    EXPECT_EQ(ChartValueText(12.5, '.'), "12.5");
    EXPECT_EQ(ChartValueText(100, ','), "100");
    EXPECT_EQ(ChartValueText(0.1 + 0.2, '.'), "0.3");
}

} // namespace
