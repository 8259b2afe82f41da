#pragma once
// The bar chart's numbers: its data file ("caption=value" a line), the maximum that fills a bar,
// and where each bar's parts lie. Qt-free; the chart control paints what this computes.
//
// Values are read with "," or "." as the decimal separator (discs were made on systems that
// write either); anything that is not a finite number counts as 0.

#include "archive/Utils.h"

#include <string>
#include <vector>

struct TChartBar {
    std::string Caption;
    double Value = 0;
};

struct TBarRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TBarRect&) const = default;
};

// One bar of width w and height h: the value bar, the text area and the separator strip.
struct TBarLayout {
    TBarRect Value;
    TBarRect Text;
    TBarRect Separator;
    bool ValueShown = false; // a value of 0, or one that lies left of the margin, draws no bar
};

TBarLayout LayoutBar(int width, int height, double value, double maximum, int margin,
                     int separator);

double ReadChartValue(const std::string& text);
// The shortest general form, up to 15 significant digits, with that decimal separator.
std::string ChartValueText(double value, char decimalSeparator);

// Bars a chart holds at most; a longer file's later lines are left out.
constexpr size_t kMaxChartBars = 2000;
// The most a chart data file may hold: far more than kMaxChartBars lines need.
constexpr size_t kMaxChartFileBytes = size_t{4} << 20;

class TChartModel {
public:
    // Every bar replaced: the maximum starts again from 0 and becomes the largest value (never
    // below 0). Two lines of one caption both take the first one's value. False when lines past
    // kMaxChartBars were left out.
    bool LoadLines(const TStrings& lines);
    // Only ever grows.
    void SetMaximum(double maximum);
    void AddBar(const std::string& caption, double value);
    void Clear();

    double Maximum() const { return Max; }
    const std::vector<TChartBar>& Bars() const { return BarList; }
    // The chart is exactly as high as its bars.
    int FittedHeight() const;

    int BarHeight = 20;
    int Margin = 2;
    int Separator = 2;

private:
    std::vector<TChartBar> BarList;
    double Max = 0;
};
