#pragma once
// The bar chart of "diagram": a bar a data line, stacked from the top in file order, each with its
// caption at the left and its value at the right over a grey ground and above a thin separator.
// The chart is exactly as high as its bars; the numbers come from chart/ChartData.h.

#include "SkinControl/SkControl.h"
#include "chart/ChartData.h"

#include <QColor>
#include <QFont>
#include <QWidget>

#include <string>

class QPainter;

// One bar as it is painted: its value and caption, the chart's colours and fonts.
class TPoloska {
public:
    TPoloska(const TChartBar& bar, double maximum) : Bar(bar), Maximum(maximum) {}
    void Paint(QPainter& painter, const QRect& area, int margin, int separator,
               const class TskDiagram& chart) const;

private:
    TChartBar Bar;
    double Maximum;
};

class TskDiagram : public QWidget, public TSkControlData {
public:
    explicit TskDiagram(QWidget* parent);

    // A disk file by name, relative names from the program folder; false with the reason in
    // problem when it cannot be read (the chart keeps what it showed).
    bool LoadFile(const std::string& name, std::string& problem);
    void LoadLines(const TStrings& lines);
    void SetMaximum(double maximum);
    void SetBarHeight(int height);
    void SetMargin(int margin);
    void SetSeparator(int separator);
    void FitHeight();

    const TChartModel& Model() const { return Chart; }
    // The screen rectangle of bar n, as it is painted.
    QRect BarRect(int n) const;

    QColor Background{128, 128, 128};
    QColor SeparatorColor{192, 192, 192};
    QColor BarColor{255, 0, 0};
    QFont CaptionFont;
    QColor CaptionColor{Qt::white};
    QFont NumberFont;
    QColor NumberColor{Qt::white};
    char DecimalSeparator = '.'; // the reader's locale's

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TChartModel Chart;
};
