/*
 * Draws a bar chart widget whose data lives in a TChartModel. Loading data or changing the bar
 * height refits the widget's height to the model's FittedHeight and schedules a repaint.
 * paintEvent paints only the bars that the exposed rectangle crosses. For each one it builds a
 * short-lived TPoloska, which asks LayoutBar for the bar's rectangles and fills them with the
 * widget's colours and fonts. LoadFile reads the data from a host file in the disc folder and puts
 * the reason in problem when it cannot.
 */
#include "chart/SkDiagram.h"

#include "archive/DiscFiles.h"
#include "archive/ResourceLoaders.h"
#include "platform/Codec1251.h"
#include "platform/HostPath.h"
#include "platform/QtText.h"

#include <QLocale>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {

// Layout rectangles have an exclusive Right and Bottom, while QRect corners are inclusive, hence
// the minus one. top shifts bar-relative rows to widget rows: Left 0 and Right 10 give x 0 to 9,
// width 10.
QRect ToQRect(const TBarRect& r, int top) {
    return QRect(QPoint(r.Left, top + r.Top), QPoint(r.Right - 1, top + r.Bottom - 1));
}

} // namespace

TskDiagram::TskDiagram(QWidget* parent) : QWidget(parent) {
    resize(300, 200);
    CaptionFont = QFont(QStringLiteral("Verdana"));
    NumberFont = QFont(QStringLiteral("Verdana"));
    // Only a single ASCII character fits the char field, so any other locale decimal point falls
    // back to '.'.
    const QString point = QLocale().decimalPoint();
    DecimalSeparator =
        point.size() == 1 && point[0].unicode() < 128 ? static_cast<char>(point[0].unicode()) : '.';
}

bool TskDiagram::LoadFile(const std::string& name, std::string& problem) {
    // The data file is a file of the disc's folder (never read from the archive).
    const TDiscFile file = LocateDiscHostFile(name);
    std::string bytes;
    if (file.Place != TDiscPlace::HostFile) {
        problem = file.Place == TDiscPlace::Outside
                      ? OutsideDiscText(name)
                      : cp1251::FromUtf8("Не найден файл \r\n") + name;
        return false;
    }
    if (!ReadDiscHostFile(file, name, bytes, problem, kMaxChartFileBytes))
        return false;
    const TStrings lines = TextLines(bytes);
    LoadLines(lines);
    // Too many lines is only a warning. The lines are still loaded and true is returned with
    // problem set, so a caller should look at problem even on success.
    if (lines.size() > kMaxChartBars)
        problem = cp1251::FromUtf8("Слишком много строк в файле диаграммы, показаны первые ") +
                  std::to_string(kMaxChartBars) + ": " + name;
    return true;
}

void TskDiagram::LoadLines(const TStrings& lines) {
    Chart.LoadLines(lines);
    FitHeight();
    update();
}

void TskDiagram::SetMaximum(double maximum) {
    Chart.SetMaximum(maximum);
    update();
}

void TskDiagram::SetBarHeight(int height) {
    Chart.BarHeight = std::clamp(height, 0, 10'000);
    FitHeight();
}

void TskDiagram::SetMargin(int margin) {
    Chart.Margin = std::clamp(margin, 0, 10'000);
    update();
}

void TskDiagram::SetSeparator(int separator) {
    Chart.Separator = std::clamp(separator, 0, 10'000);
    update();
}

void TskDiagram::FitHeight() {
    // The height a widget may have is bounded; a chart of many tall bars stops there.
    resize(width(), std::min(Chart.FittedHeight(), QWIDGETSIZE_MAX));
    update();
}

QRect TskDiagram::BarRect(int n) const {
    return QRect(0, n * Chart.BarHeight, width(), Chart.BarHeight);
}

void TskDiagram::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const std::vector<TChartBar>& bars = Chart.Bars();
    // Only the rows that the exposed rectangle crosses are painted. With BarHeight 20 and an
    // exposed band from y 45 to y 130, first is 2 and last is 6, cut to the last bar. With no
    // bars, last is -1 and nothing is painted. A zero BarHeight counts as 1 here so the division
    // cannot be by zero.
    const int height = std::max(Chart.BarHeight, 1);
    const int first = std::max(event->rect().top() / height, 0);
    const int last = std::min(event->rect().bottom() / height, static_cast<int>(bars.size()) - 1);
    for (int n = first; n <= last; ++n)
        TPoloska(bars[static_cast<size_t>(n)], Chart.Maximum())
            .Paint(painter, BarRect(n), Chart.Margin, Chart.Separator, *this);
}

void TPoloska::Paint(QPainter& painter, const QRect& area, int margin, int separator,
                     const TskDiagram& chart) const {
    const TBarLayout layout =
        LayoutBar(area.width(), area.height(), Bar.Value, Maximum, margin, separator);
    // Later fills cover earlier ones: the ground, then the value bar when the layout shows one,
    // then the separator. The caption and the number share one text rectangle, aligned left and
    // right.
    painter.fillRect(area, chart.Background);
    if (layout.ValueShown)
        painter.fillRect(ToQRect(layout.Value, area.top()), chart.BarColor);
    painter.fillRect(ToQRect(layout.Separator, area.top()), chart.SeparatorColor);
    const QRect text = ToQRect(layout.Text, area.top());
    painter.setFont(chart.CaptionFont);
    painter.setPen(chart.CaptionColor);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     ToQString(Bar.Caption));
    painter.setFont(chart.NumberFont);
    painter.setPen(chart.NumberColor);
    painter.drawText(text, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                     ToQString(ChartValueText(Bar.Value, chart.DecimalSeparator)));
}
