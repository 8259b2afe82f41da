/*
 * Binds a QTextDocument to one QPrinter and a TPageSource that lays the document out into pages of
 * that printer's paper. The constructor picks the PDF printer or a named one and copies its paper
 * into the page source. TakeRequest and SetOrientation change the printer and copy the paper
 * again, dropping the layout when the paper differs. Print lays out on demand, clamps the range,
 * asks for a PDF file when none is chosen and records the pages it printed. Between BeginBatch and
 * EndBatch, PDF jobs share one painter, so they go into one file.
 */
#include "print/HtmlPrinter.h"

#include "platform/Codec1251.h"
#include "platform/ConvertError.h"
#include "platform/QtText.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

// The printer's margins unless it needs wider ones.
const QMarginsF kMargins(20, 15, 15, 15); // millimetres: left, top, right, bottom

// A title made a file name: no folder separators or characters file systems refuse.
std::string FileNameOf(const std::string& title) {
    // Each separator or refused character becomes '_', then trailing spaces and dots are cut:
    // "a/b: c. " gives "a_b_ c". A title of only dots or spaces gives "document".
    std::string name;
    for (const char c : title)
        name += std::string_view("/\\:*?\"<>|\r\n\t").find(c) == std::string_view::npos ? c : '_';
    while (!name.empty() && (name.back() == ' ' || name.back() == '.'))
        name.pop_back();
    return name.empty() ? std::string("document") : name;
}

} // namespace

void DrawPageNumberOn(QPainter& canvas, int numPage, int width, double printScale) {
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    // 8 points of paper whatever the canvas's own resolution: its units are page pixels.
    const int deviceDpi = canvas.device() ? canvas.device()->logicalDpiY() : 96;
    // The point size is page pixels per inch over the device's dpi, times 8, so a device of twice
    // the dpi gets half the point size; a device without a dpi counts as 96.
    font.setPointSizeF(8.0 * kPagePixelsPerInch / (deviceDpi > 0 ? deviceDpi : 96));
    // save and restore give the caller its font, pen and background mode back.
    canvas.save();
    canvas.setFont(font);
    canvas.setPen(Qt::black);
    canvas.setBackgroundMode(Qt::TransparentMode);
    const QString text = QString::number(numPage);
    const QFontMetricsF metrics(font, canvas.device());
    // The box ends at x and the text is right-aligned in it, so its right edge is at x: width 700
    // and an advance of 12 at scale 1.5 give 700 - 18 - 5 = 677.
    const double x = width - std::round(metrics.horizontalAdvance(text) * printScale) - 5;
    // Scale 1.5 puts the top at 45 + 10 = 55.
    const double y = std::round(30 * printScale) + 10;
    canvas.drawText(QRectF(x - 200, y, 200, metrics.height()), Qt::AlignRight | Qt::AlignTop, text);
    canvas.restore();
}

// An empty printer name or the PDF printer's name selects PDF output; any other name is set as the
// native printer. The margins are asked for before TakePaper, so the page source gets the layout
// the printer accepted.
THtmlPrinter::THtmlPrinter(const QTextDocument& document, std::string title,
                           const std::string& printerName)
    : Document(document), Title(std::move(title)),
      Pdf(printerName.empty() || printerName == PdfPrinterName()),
      Printer(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    if (Pdf)
        Printer->setOutputFormat(QPrinter::PdfFormat);
    else
        Printer->setPrinterName(ToQString(printerName));
    Printer->setPageMargins(kMargins, QPageLayout::Millimeter);
    TakePaper();
}

THtmlPrinter::~THtmlPrinter() {
    // A batch that was never ended is finished here by ending its painter.
    if (BatchPainter.isActive())
        BatchPainter.end();
}

void THtmlPrinter::TakePaper() {
    Pages.SetPaper(Printer->pageLayout(), Printer->resolution());
}

void THtmlPrinter::SetOrientation(QPageLayout::Orientation orientation) {
    Printer->setPageOrientation(orientation);
    TakePaper();
}

bool THtmlPrinter::Preview() {
    // Marked as laid out even when an event stopped the layout, so PageCount does not start it
    // again.
    LaidOut = true;
    return Pages.Preview(Document);
}

int THtmlPrinter::PageCount() {
    if (!LaidOut)
        Preview();
    return Pages.PageCount();
}

// An output file wins and forces PDF; a named non-PDF printer switches to native output with the
// margins set again; a request with neither keeps the current mode.
void THtmlPrinter::TakeRequest(const TPrintRequest& request) {
    if (!request.OutputFile.empty()) {
        Pdf = true;
        Printer->setOutputFormat(QPrinter::PdfFormat);
        SetOutputFile(request.OutputFile);
    } else if (!request.Printer.empty() && request.Printer != PdfPrinterName()) {
        Pdf = false;
        Printer->setOutputFormat(QPrinter::NativeFormat);
        Printer->setPrinterName(ToQString(request.Printer));
        Printer->setPageMargins(kMargins, QPageLayout::Millimeter);
    }
    // Another printer may have other paper: its pages are laid out anew before printing.
    const QPageLayout before = Pages.Paper();
    TakePaper();
    // Only changed paper drops the layout; the next PageCount or Print lays the document out
    // again.
    if (!(Pages.Paper() == before))
        LaidOut = false;
}

void THtmlPrinter::SetOutputFile(const std::string& hostPath) {
    FileName = hostPath;
    // An empty path leaves no file chosen, so the next PDF job asks with the save dialog.
    FileChosen = !hostPath.empty();
    Printer->setOutputFileName(ToQString(hostPath));
}

bool THtmlPrinter::OpenPdf() {
    // The dialog suggests the title as a file name plus ".pdf"; an empty answer is a cancel, and
    // Print then returns false.
    if (!FileChosen) {
        const std::string chosen =
            Dialogs().SaveFileDialog(FileNameOf(Title) + ".pdf", "pdf", "*.pdf");
        if (chosen.empty())
            return false;
        SetOutputFile(chosen);
    }
    return true;
}

bool THtmlPrinter::Print(int first, int last) {
    // Lays the document out if it was not. Print(1, 9999) on 12 pages prints 1..12; a range wholly
    // past the end prints nothing and returns true without a job.
    PageCount();
    first = std::max(first, 1);
    last = std::min(last, Pages.PageCount());
    if (first > last)
        return true;
    if (Pdf && !OpenPdf())
        return false;
    int printed = 0;
    bool done = false;
    // In a batch the painter is begun by the first job and stays open, so every job goes into the
    // file chosen then; BatchHasPages tells Pages.Print whether earlier jobs already put pages
    // into it.
    if (Batch && Pdf) {
        if (!BatchPainter.isActive() && !BatchPainter.begin(Printer.get()))
            throw EInOutError(cp1251::FromUtf8("Не удалось записать файл ") + FileName);
        done = Pages.Print(*Printer, BatchPainter, first, last, BatchHasPages, &printed);
        BatchHasPages = BatchHasPages || printed > 0;
    } else {
        QPainter painter;
        if (!painter.begin(Printer.get()))
            throw EInOutError(Pdf ? cp1251::FromUtf8("Не удалось записать файл ") + FileName
                                  : cp1251::FromUtf8("Не удалось начать печать"));
        done = Pages.Print(*Printer, painter, first, last, false, &printed);
        painter.end();
        // The next single job asks for its own file.
        if (Pdf)
            FileChosen = false;
    }
    // The job is recorded as the pages actually printed: first 3 with 2 pages printed gives (3,
    // 4). A job that printed nothing is not recorded.
    if (printed > 0)
        PrintedJobs.emplace_back(first, first + printed - 1);
    return done;
}

void THtmlPrinter::BeginBatch() {
    // The painter is begun by the batch's first PDF job, not here, so an empty batch writes no
    // file.
    Batch = true;
    BatchHasPages = false;
}

void THtmlPrinter::EndBatch() {
    Batch = false;
    // Ending the painter finishes the batch's file; the next job asks for a new one.
    if (BatchPainter.isActive())
        BatchPainter.end();
    if (Pdf)
        FileChosen = false;
}
