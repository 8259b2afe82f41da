#pragma once
// What printing asks of an HTML view: its document laid out into the pages of the chosen printer
// (the page source), the print scale, the page-header and page-progress events, and printing a
// range of pages as one job. Any view can be handed over: the main view, or a hidden view made
// for a picture or a table.
//
// The printer is the system's default printer, or, where the system has none, the PDF printer:
// its jobs go to a PDF file whose name the save dialog asks for. A batch of jobs (the odd or the
// even pages, one job per page) goes into one PDF file, asked for once.

#include "document/PageSource.h"
#include "platform/Services.h"

#include <QPainter>
#include <QPrinter>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class QTextDocument;

// A page number as the preview's page-number switch prints it, on the page-header event's canvas:
// 8-point Arial (or the nearest sans font), right-aligned at the page width less the number's
// width at the print scale and 5 pixels, its top 30 pixels times the print scale plus 10 down.
void DrawPageNumberOn(QPainter& canvas, int numPage, int width, double printScale);

class THtmlPrinter {
public:
    // document: not owned, it outlives the printer; title: the name suggested for a PDF file.
    // printerName: the printer to use (DefaultPrinter()); the PDF printer's name or an empty name
    // gives the PDF printer.
    THtmlPrinter(const QTextDocument& document, std::string title, const std::string& printerName);
    ~THtmlPrinter();
    THtmlPrinter(const THtmlPrinter&) = delete;
    THtmlPrinter& operator=(const THtmlPrinter&) = delete;

    TPageSource& Source() { return Pages; }
    bool IsPdf() const { return Pdf; }

    // The print scale of the layout (kept within its limits).
    double PrintScale() const { return Pages.PrintScale(); }
    void SetPrintScale(double scale) { Pages.SetPrintScale(scale); }

    // Asks the printer for that orientation and takes over what it accepted; the pages are laid
    // out anew by the next Preview.
    void SetOrientation(QPageLayout::Orientation orientation);
    QPageLayout::Orientation Orientation() const { return Pages.Orientation(); }

    // Lays the document out into pages; false when an event stopped it.
    bool Preview();
    // The number of pages the document prints to (laid out first when it was not).
    int PageCount();

    // The answer of the print dialog: the printer chosen, or the file to print to.
    void TakeRequest(const TPrintRequest& request);
    // A PDF file to write without asking (the headless printing).
    void SetOutputFile(const std::string& hostPath);

    // One job of pages first..last (1-based; past the end means to the end). False when it was
    // cancelled: by the progress event, or the save dialog of the PDF printer answered cancel.
    // An error of the printer is an EInOutError.
    bool Print(int first, int last);
    // Jobs between these two go into one PDF file with the PDF printer.
    void BeginBatch();
    void EndBatch();

    // The jobs printed, as page ranges that were actually printed.
    const std::vector<std::pair<int, int>>& Jobs() const { return PrintedJobs; }
    // The PDF file written last (host path), empty when none.
    const std::string& OutputFile() const { return FileName; }

private:
    bool OpenPdf();
    void TakePaper();

    const QTextDocument& Document;
    std::string Title;
    bool Pdf;
    std::unique_ptr<QPrinter> Printer;
    TPageSource Pages;
    bool LaidOut = false;
    bool Batch = false;
    QPainter BatchPainter;
    bool BatchHasPages = false;
    std::string FileName;
    bool FileChosen = false;
    std::vector<std::pair<int, int>> PrintedJobs;
};
