#pragma once
// Printing a view: with the print dialog ("html_print"), through the print preview
// ("html_preview", and the picture and table printing), and without any window (the command
// line's --print).

#include <iosfwd>
#include <string>

class QWidget;
class TSkHtml;

// The print dialog with page numbers, its last page the number of pages the view's document
// prints to (counted under the busy cursor); on confirmation prints the chosen range, or all
// pages. An error on the way only puts the normal cursor back.
void PrintWithDialog(TSkHtml& viewer);

// Opens the print preview for the view, modally, unless no printer exists ("Принтер не найден."),
// a preview is open already, or the user cancelled its first layout. option: off for every
// caller here; with it off the preview's "print" opens the print dialog.
void PrintPreview(QWidget* owner, TSkHtml& viewer, bool option = false);

// Makes the engine carry out "html_print" and "html_preview" with the two above.
void InstallPrintActions();

// The command line's printing of one document to a PDF file, laid out as the preview lays it.
struct THeadlessPrint {
    std::string Document; // archive name, Windows-1251
    std::string Pdf;      // the file to write, Windows-1251 host path
    int First = 1;        // pages, from 1
    int Last = 9999;
    int Parity = -1;      // 1: odd pages only, 0: even pages only, -1: the range
    bool Numbers = false; // page numbers as the preview's switch prints them
    bool Landscape = false;
    double Scale = 1.0; // the print scale
};

// 0 when the file was written; 1 with a line on err (UTF-8) for a missing document or a file
// that cannot be written.
int PrintToPdf(const THeadlessPrint& request, std::ostream& err);
