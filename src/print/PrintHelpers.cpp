/*
 * Three ways to print a TSkHtml view through THtmlPrinter: with the print dialog, through the
 * modal preview form, and with no window to a PDF file for the command line. InstallPrintActions
 * hands the first two to the engine as its "html_print" and "html_preview" actions.
 */
#include "print/PrintHelpers.h"

#include "archive/Archive.h"
#include "archive/Utils.h"
#include "document/HtmlDocument.h"
#include "engine/SkHelpers.h"
#include "engine/SkStract.h"
#include "forms/SkForm.h"
#include "platform/Codec1251.h"
#include "platform/Services.h"
#include "print/HtmlPrinter.h"
#include "print/frmPreview.h"
#include "viewer/SkHtml.h"

#include <QPainter>

#include <exception>
#include <ostream>

void PrintWithDialog(TSkHtml& viewer) {
    try {
        TPrintRequest request;
        request.Printer = DefaultPrinter();
        THtmlPrinter printer(*viewer.Document(), viewer.Title(), request.Printer);
        // PageCount lays the document out, which can take a while, hence the busy cursor around
        // it.
        BusyCursor(true);
        const int pages = printer.PageCount();
        BusyCursor(false);
        request.MinPage = 1;
        request.MaxPage = pages;
        request.FromPage = 1;
        request.ToPage = pages;
        if (!Dialogs().PrintDialog(request))
            return;
        printer.TakeRequest(request);
        // Without a range, 9999 asks for every page; Print clamps it to the last page.
        if (request.Range)
            printer.Print(request.FromPage, request.ToPage);
        else
            printer.Print(1, 9999);
    } catch (...) {
        // Every exception is swallowed here; the cursor is put back in case PageCount threw under
        // the busy cursor.
        BusyCursor(false);
    }
}

void PrintPreview(QWidget* owner, TSkHtml& viewer, bool option) {
    if (CheckPrinter(cp1251::FromUtf8("Принтер не найден.")))
        return;
    if (TfrmPreviewForm::Current())
        return; // one preview at a time
    bool cancelled = false;
    // The form lays the document out in its constructor and sets cancelled when its status dialog
    // was cancelled; the form is then not shown.
    TfrmPreviewForm form(owner, viewer, cancelled);
    form.PreviewOption = option;
    if (!cancelled)
        form.ShowModal();
}

void InstallPrintActions() {
    THtmlPrintActions actions;
    actions.Print = [](TSkHtml& view) { PrintWithDialog(view); };
    actions.Preview = [](TSkStract& engine, TSkHtml& view) {
        PrintPreview(engine.Form, view, false);
    };
    SetHtmlPrintActions(std::move(actions));
}

int PrintToPdf(const THeadlessPrint& request, std::ostream& err) {
    try {
        TSkHtml view(nullptr);
        view.LoadFile(request.Document);
        // The PDF printer with an output file set before any Print means no save dialog is asked.
        THtmlPrinter printer(*view.Document(), view.Title(), PdfPrinterName());
        printer.SetOutputFile(request.Pdf);
        printer.SetOrientation(request.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        printer.SetPrintScale(request.Scale);
        if (request.Numbers) {
            // Read back after SetPrintScale, so the numbers use the scale as clamped.
            const double scale = printer.PrintScale();
            printer.Source().OnPrintHeader = [scale](QPainter& canvas, int page, int width, int,
                                                     bool&) {
                DrawPageNumberOn(canvas, page, width, scale);
            };
        }
        // Laid out with the orientation, the scale and the page-number hook already set.
        printer.Preview();
        if (request.Parity < 0) {
            printer.Print(request.First, request.Last);
        } else {
            printer.BeginBatch();
            // Parity 1 takes pages 1, 3, 5…, parity 0 pages 2, 4…, each page its own job of one
            // file. Any other parity matches no page and ends in the "no pages" error.
            for (int n = 1; n <= printer.PageCount(); ++n)
                if (n % 2 == request.Parity)
                    printer.Print(n, n);
            printer.EndBatch();
        }
        // Print's cancel result is not looked at; only whether some job printed pages decides the
        // exit code.
        if (printer.Jobs().empty()) {
            err << "chitalka: no pages to print\n";
            return 1;
        }
        return 0;
    } catch (const std::exception& error) {
        // Exception texts are Windows-1251 and err takes UTF-8.
        err << "chitalka: " << cp1251::ToUtf8(error.what()) << '\n';
        return 1;
    }
}
