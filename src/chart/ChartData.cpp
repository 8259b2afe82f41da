/*
 * Computes the bar chart's numbers: values parsed from "caption=value" lines, a running maximum,
 * and the rectangles of each bar. LoadLines reads the lines, then AddBar passes every bar through
 * SetMaximum, which only ever raises Max. LayoutBar scales a value against that maximum.
 */
#include "chart/ChartData.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_map>

namespace {

// A non-finite value draws nothing. Clamping to 2^24 either way keeps lround and the cast inside
// int.
int RoundedPixels(double value) {
    if (!std::isfinite(value))
        return 0;
    constexpr double kLimit = 1 << 24; // far past any screen, well inside int
    return static_cast<int>(std::lround(std::clamp(value, -kLimit, kLimit)));
}

} // namespace

TBarLayout LayoutBar(int width, int height, double value, double maximum, int margin,
                     int separator) {
    TBarLayout layout;
    // A maximum of 0 gives every bar width 0. Example: width 200, margin 2, maximum 50 and value
    // 25 give a scale of 3.92 and a Right of 98.
    const double scale = maximum == 0 ? 0 : (width - 2.0 * margin) / maximum;
    layout.Value = {margin, margin, RoundedPixels(scale * value), height - margin - separator};
    layout.Text = {margin + 5, margin, width - 2 * margin, height - margin - separator};
    layout.Separator = {0, height - separator, width, height};
    layout.ValueShown = value != 0 && layout.Value.Right > layout.Value.Left;
    return layout;
}

double ReadChartValue(const std::string& text) {
    std::string number = Trim(text);
    for (char& c : number)
        if (c == ',')
            c = '.';
    // from_chars rejects a leading "+", so one is skipped here. "1,5" reads as 1.5, while "12abc",
    // an empty text, "inf" and out-of-range text all give 0.
    const char* begin = number.data();
    const char* end = begin + number.size();
    if (begin != end && *begin == '+')
        ++begin;
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end || begin == end || !std::isfinite(value))
        return 0;
    return value;
}

std::string ChartValueText(double value, char decimalSeparator) {
    char text[64];
    // Example: 1.5 with "," gives "1,5", and 1e20 gives "1E+20".
    std::snprintf(text, sizeof text, "%.15G", value);
    std::string out = text;
    for (char& c : out)
        if (c == '.')
            c = decimalSeparator;
    return out;
}

void TChartModel::Clear() {
    BarList.clear();
    Max = 0;
}

void TChartModel::SetMaximum(double maximum) {
    if (maximum >= Max)
        Max = maximum;
}

void TChartModel::AddBar(const std::string& caption, double value) {
    SetMaximum(value);
    BarList.push_back({caption, value});
}

bool TChartModel::LoadLines(const TStrings& lines) {
    Clear();
    std::vector<TChartBar> read;
    std::unordered_map<std::string, double> firstValue; // by caption
    // Lines past kMaxChartBars are dropped. A line without "=" becomes a caption with value 0.
    const size_t count = std::min(lines.size(), kMaxChartBars);
    read.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const std::string& line = lines[i];
        std::string value = line;
        const std::string caption = SplitHead(value, "=");
        // emplace keeps the first value for a caption, so a repeated caption reuses that value.
        const auto [found, added] = firstValue.emplace(caption, ReadChartValue(value));
        read.push_back({caption, found->second});
    }
    double largest = 0;
    for (const TChartBar& bar : read)
        largest = std::max(largest, bar.Value);
    SetMaximum(largest);
    for (const TChartBar& bar : read)
        AddBar(bar.Caption, bar.Value);
    return count == lines.size();
}

int TChartModel::FittedHeight() const {
    const long long height = static_cast<long long>(BarList.size()) * BarHeight;
    // The product is taken in long long and clamped, so many bars or a negative BarHeight never
    // overflow int or go below 0.
    return static_cast<int>(std::clamp<long long>(height, 0, std::numeric_limits<int>::max()));
}
