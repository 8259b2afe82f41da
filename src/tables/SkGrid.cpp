/*
 * Shows a grid's cells in a Qt table view and produces its print page. TGridCells keeps a copy of
 * the rows taken from a TGridHtml and answers the view's display requests, caching the plain text
 * of cells with markup. When custom drawing is on, TStripedCells paints each cell with the brush,
 * font and text colour TSkGrid picks for its row and column. TSkGrid loads a table file into a
 * TGridHtml and hands it to the model. For printing it turns its own colours and fonts into
 * TGridPrintSettings for GridPrintPage.
 */
#include "tables/SkGrid.h"

#include "archive/ResourceLoaders.h"
#include "platform/Codec1251.h"
#include "platform/QtText.h"
#include "platform/Services.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextDocumentFragment>

#include <algorithm>
#include <unordered_map>
#include <vector>

// The grid's cells as Qt's view asks for them: Windows-1251 rows, turned into text when shown.
class TGridCells : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void Set(const TGridHtml& table) {
        // The reset brackets the swap so views drop their old rows. Shown is cleared because its
        // keys are row * Columns + column, and under new rows or a new width they would point at
        // other cells.
        beginResetModel();
        Rows.clear();
        Shown.clear();
        Columns = table.ColCount();
        for (int r = 0; r < table.RowCount(); ++r)
            Rows.push_back(table.Row(r));
        endResetModel();
    }
    std::string Cell(int row, int column) const {
        // Rows out of range, negative columns and columns past a short row's end all read as an
        // empty cell instead of throwing.
        if (row < 0 || row >= static_cast<int>(Rows.size()) || column < 0)
            return {};
        const TStrings& cells = Rows[static_cast<size_t>(row)];
        return static_cast<size_t>(column) < cells.size() ? cells[static_cast<size_t>(column)]
                                                          : std::string();
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(Rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : Columns;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Only the display role carries text; every other role gets an empty QVariant.
        if (role != Qt::DisplayRole)
            return {};
        const std::string cell = Cell(index.row(), index.column());
        // Most cells are plain words: only those with markup or references (or too long to
        // draw) are parsed, once, and flattened first (Qt's import of a deeply nested cell
        // never ends).
        if (cell.find_first_of("<&") == std::string::npos && cell.size() <= kMaxGridCellBytes)
            return ToQString(cell);
        // The key is the cell's row-major position: row 2, column 3 of a 5-column grid gives 13.
        const size_t key = static_cast<size_t>(index.row()) * static_cast<size_t>(Columns) +
                           static_cast<size_t>(index.column());
        // Each markup cell is parsed once and then reused. Shown is mutable because data is const.
        auto it = Shown.find(key);
        if (it == Shown.end())
            it =
                Shown
                    .emplace(key, QTextDocumentFragment::fromHtml(ToQString(GridCellFlatHtml(cell)))
                                      .toPlainText())
                    .first;
        return it->second;
    }

private:
    std::vector<TStrings> Rows;
    int Columns = 0;
    mutable std::unordered_map<size_t, QString> Shown; // cells with markup, as shown
};

namespace {

// The striped drawing: the cell's brush and font, the text wrapped from 3 pixels right and 1
// down of the cell's corner.
class TStripedCells : public QStyledItemDelegate {
public:
    // The delegate is parented to the grid. It reads Grid at every paint, so a colour or font
    // change needs only a repaint.
    explicit TStripedCells(TSkGrid* grid) : QStyledItemDelegate(grid), Grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (!Grid->CustomDraw()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // Saving and restoring keeps the font and pen set here from reaching the next cell
        // painted.
        painter->save();
        // A cell without a brush is not filled.
        if (const auto brush = Grid->CellBrush(index.row(), index.column()))
            painter->fillRect(option.rect, *brush);
        painter->setFont(Grid->CellFont(index.row(), index.column()));
        painter->setPen(Grid->CellTextColour(index.row(), index.column()));
        // The text is the model's display text, with the markup already removed.
        painter->drawText(option.rect.adjusted(3, 1, 0, 0), Qt::TextWordWrap,
                          index.data().toString());
        painter->restore();
    }

private:
    TSkGrid* Grid;
};

} // namespace

// Cells has the grid as its Qt parent, so it is deleted with the grid.
TSkGrid::TSkGrid(QWidget* parent) : QTableView(parent), Cells(new TGridCells(this)) {
    setModel(Cells);
    setItemDelegate(new TStripedCells(this));
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setShowGrid(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Both fonts start as the widget's own.
    FixedFont = font();
    CellTextFont = font();
}

TSkGrid::~TSkGrid() = default;

void TSkGrid::LoadData(const std::string& name) {
    TGridHtml table;
    // Empty and TooFewLines leave the grid as it was without a message; only TooLarge is reported.
    switch (table.LoadFromLines(LoadPackStrings(name))) {
    case TGridLoad::Loaded:
        SetCells(table);
        break;
    case TGridLoad::TooLarge:
        Dialogs().ShowMessage(cp1251::FromUtf8("Слишком большая таблица: ") + name);
        break;
    case TGridLoad::Empty:
    case TGridLoad::TooFewLines:
        break;
    }
}

void TSkGrid::SetCells(const TGridHtml& table) {
    Cells->Set(table);
    // Column 0 gets its set width again on every new table, and only when the table has a column.
    if (FirstColWidth > 0 && table.ColCount() > 0)
        setColumnWidth(0, FirstColWidth);
}

int TSkGrid::RowCount() const {
    return Cells->rowCount();
}

int TSkGrid::ColCount() const {
    return Cells->columnCount();
}

std::string TSkGrid::Cell(int row, int column) const {
    return Cells->Cell(row, column);
}

void TSkGrid::SetFirstColWidth(int width) {
    // Negative widths become 0, which leaves column 0 at the default width.
    FirstColWidth = std::clamp(width, 0, kMaxGridPixels);
    if (FirstColWidth > 0 && ColCount() > 0)
        setColumnWidth(0, FirstColWidth);
}

void TSkGrid::SetDefaultColWidth(int width) {
    // The default is at least 1 pixel, so a width of 0 or -5 becomes 1.
    horizontalHeader()->setDefaultSectionSize(std::clamp(width, 1, kMaxGridPixels));
    if (FirstColWidth > 0 && ColCount() > 0)
        setColumnWidth(0, FirstColWidth); // the first column keeps its own width
}

void TSkGrid::SetCustomDraw(bool on) {
    Custom = on;
    // The viewport is repainted so the switch shows at once.
    viewport()->update();
}

std::optional<QColor> TSkGrid::CellBrush(int row, int column) const {
    const auto color = [](const std::optional<TColor>& c) -> std::optional<QColor> {
        if (!c)
            return std::nullopt;
        return ToQColor(*c);
    };
    // A cell is fixed when it lies in the first FixedRows rows or the first FixedCols columns.
    // With both at 1, that means row 0 and column 0.
    if (row < FixedRows || column < FixedCols)
        return color(FixedColor);
    // The stripe counts from 0 over the whole grid, fixed cells included, so the first data row
    // (row 1) takes OddColor.
    const int stripe = StripeRows ? row : column;
    return color(stripe % 2 == 0 ? EvenColor : OddColor);
}

QFont TSkGrid::CellFont(int row, int column) const {
    return row < FixedRows || column < FixedCols ? FixedFont : CellTextFont;
}

QColor TSkGrid::CellTextColour(int row, int column) const {
    return row < FixedRows || column < FixedCols ? FixedTextColor : CellTextColor;
}

std::optional<TStrings> TSkGrid::PrintPage() const {
    TGridPrintSettings settings;
    settings.Fixed = FixedColor;
    settings.Even = EvenColor;
    settings.Odd = OddColor;
    // The text in the colours the screen draws it in, so the fixed cells stay readable on their
    // dark background.
    settings.FixedText =
        RGBColor(FixedTextColor.red(), FixedTextColor.green(), FixedTextColor.blue());
    settings.CellText = RGBColor(CellTextColor.red(), CellTextColor.green(), CellTextColor.blue());
    settings.FixedBold = FixedFont.bold();
    settings.StripeRows = StripeRows;
    settings.ColumnsPerTable = ColumnsPerTable;
    // The callback reads through Cell, so the print gets each cell's raw HTML, not the flattened
    // screen text.
    return GridPrintPage(
        RowCount(), ColCount(), [this](int row, int column) { return Cell(row, column); },
        settings);
}
