#pragma once
// The print preview window: how a view's document comes out of the printer, page by page, and
// printing it. Its toolbar, labels and scroll area come from "struct_print.txt" through its own
// engine; the window makes the page field inside the scroll box "ScrollBox" and finds every other
// control by the action it carries (buttons, the zoom box) or by name (the three labels), all of
// them optional. Only one preview exists at a time.

#include "forms/SkForm.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QPainter;
class THtmlPrinter;
class TSkComboBox;
class TSkHtml;
class TSkLabel;
class TSkScrollBox;
class TSkSpeedButton;
class TSkStract;
class TfrmPreviewForm;

// A page of the preview: paints its page and hands mouse input to the window.
class TPageBox : public QWidget {
public:
    TPageBox(QWidget* parent, TfrmPreviewForm* form, bool mouse);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TfrmPreviewForm* Form;
    bool Mouse;
};

// The zoom box's items: whole page, page width, the kept zoom, then fixed values.
constexpr int kZoomWholePage = 0;
constexpr int kZoomPageWidth = 1;
constexpr int kZoomManual = 2;

class TfrmPreviewForm : public TSkForm {
public:
    // Builds the window for the view's document and lays it out into pages; cancelled: the user
    // cancelled that first layout (the window is then not shown).
    TfrmPreviewForm(QWidget* owner, TSkHtml& viewer, bool& cancelled);
    ~TfrmPreviewForm() override;

    // The preview that exists now, if any.
    static TfrmPreviewForm* Current();

    // Off for every caller; with it off "print" opens the print dialog.
    bool PreviewOption = false;

    TSkStract* Engine() const { return FEngine.get(); }
    THtmlPrinter& Printer() const { return *FPrinter; }
    int CurrentPage() const { return FCurrentPage; }
    double Zoom() const { return FZoom; }
    bool PageNumbers() const { return FPageNumbers; }
    bool PrintZoomMode() const { return FPrintZoom; }
    int PageCount() const;

    QWidget* PageContainer = nullptr;
    QWidget* PagePanel1 = nullptr;
    QWidget* PagePanel2 = nullptr;
    TPageBox* PageBox1 = nullptr;
    TPageBox* PageBox2 = nullptr;

    void DoAction(const RHelpAction& action);
    void GoToPage(int page);
    void UpdateNavButtons();
    void FormResize();
    void ZoomChanged();
    void SetPageMode(bool two);
    void SetFitMode(int zoomIndex);
    bool RenderPreview();
    void TogglePageNumbers();
    void DrawPageNumber(QPainter& canvas, int numPage, int width, int height);
    void ToggleOrientation();
    void GoToPageDialog();
    void PrintFromDialog();
    void PrintOddPages();
    void PrintEvenPages();
    void PagePaint(TPageBox* box, QPainter& painter);
    void PageMouseDown(QMouseEvent* event);
    void PageMouseMove(QMouseEvent* event);
    void PageMouseUp(QMouseEvent* event);

    // The window's state after its object lines (--dump): "pages", "page" (from 1), "zoom" in
    // per cent, and the three labels' captions, each a name, a tab and the value, in UTF-8.
    std::vector<std::string> StateLines() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TSkSpeedButton* Button(const char* command) const;
    void SetDown(const char* command, bool down);
    bool IsDown(const char* command) const;
    void SetBoxCursors(int cursor);
    void FormShow();
    void FormCloseQuery();
    void PrintEveryOther(int parity);
    void ShowPrintZoom();
    // The labels found by name (optional).
    TSkLabel* Label(const char* name) const;

    std::unique_ptr<THtmlPrinter> FPrinter;
    std::unique_ptr<TSkStract> FEngine;
    QPointer<TSkScrollBox> FScrollBox;
    QPointer<TSkComboBox> FZoomBox;
    QPointer<TSkLabel> FNumberLabel, FZoomLabel, FPrintZoomLabel;
    std::string FNumberPattern, FZoomPattern, FPrintZoomPattern;
    int FCurrentPage = 0;
    double FZoom = 1.0;
    bool FPageNumbers = false;
    bool FPrintZoom = false;
    bool FDragging = false;
    int FDragX = 0, FDragY = 0;
    bool FClosed = false;
};

// A Delphi-style format pattern ("Страница %d из %d", "%.0f") filled with numbers in order: %d
// takes a whole number, %f, %g, %e and %n a fractional one, "%%" is a percent sign. Extra
// values are ignored; a missing one leaves its specifier as it is.
std::string FormatPattern(const std::string& pattern, const std::vector<double>& values);
