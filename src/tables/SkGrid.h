#pragma once
// "grid": a table of text cells drawn in stripes with its own fonts and colours, the first row and
// column fixed (headers), printed as HTML tables (tables/GridPrint.h). Its cells come from a
// table file ("load"), in the format of "html_grid": on the screen a cell shows its text without
// the markup, on paper the cell's HTML as written.

#include "SkinControl/SkControl.h"
#include "tables/GridHtml.h"
#include "tables/GridPrint.h"

#include <QColor>
#include <QFont>
#include <QTableView>

#include <optional>
#include <string>

class TGridCells;

class TSkGrid : public QTableView, public TSkControlData {
public:
    explicit TSkGrid(QWidget* parent);
    ~TSkGrid() override;

    // The table file by name; a file the grid cannot take is said and the grid stays as it was.
    void LoadData(const std::string& name);
    void SetCells(const TGridHtml& table);
    int RowCount() const;
    int ColCount() const;
    std::string Cell(int row, int column) const;

    void SetFirstColWidth(int width);
    void SetDefaultColWidth(int width);
    // Any colour key switches the striped drawing on; without one the style draws the cells.
    void SetCustomDraw(bool on);
    bool CustomDraw() const { return Custom; }

    // The page the grid prints; none when it is too large ("Слишком большая таблица").
    std::optional<TStrings> PrintPage() const;

    // The brush and font of a cell as the striped drawing paints it (no brush: none set).
    std::optional<QColor> CellBrush(int row, int column) const;
    QFont CellFont(int row, int column) const;
    QColor CellTextColour(int row, int column) const;

    QFont FixedFont;
    QColor FixedTextColor{Qt::black};
    QFont CellTextFont;
    QColor CellTextColor{Qt::black};
    std::optional<TColor> OddColor;
    std::optional<TColor> EvenColor;
    std::optional<TColor> FixedColor;
    bool StripeRows = true;
    int ColumnsPerTable = 0; // "print_column"
    int FixedRows = 1;
    int FixedCols = 1;

private:
    TGridCells* Cells;
    bool Custom = false;
    int FirstColWidth = 0;
};
