#pragma once
// The page source: a document laid out into the pages of a printer's paper, one recorded picture
// per page, which the print preview paints and printing draws again at the printer's resolution.
//
// Qt paints a document at printer resolution far too small unless it is paginated first, so the
// source lays a clone of the document out at 96 dots per inch with the page size set; Qt's
// pagination moves every line that would cross a page break to the next page. Qt would also
// paint every floating picture on every page (a long essay printed each of its pictures on each
// of its pages), so the clone draws its pictures through a handler that skips those outside the
// painter's clip.
//
// Page units: the layout works in pixels at 96 dpi ("page pixels"); the paper, its printable area
// and the printer's resolution are the printer's, in its dots, as the preview's arithmetic needs.

#include <QPageLayout>
#include <QPicture>
#include <QPointer>
#include <QTextDocument>

#include <functional>
#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QTextDocument;

// The print scale: the size of the printed type relative to the document's own, 1.0 as on
// screen; a larger scale prints larger type on more pages. The command line's "--scale 125" and
// the preview's "125%" both mean 1.25.
constexpr double kMinPrintScale = 0.25;
constexpr double kMaxPrintScale = 4.0;
constexpr double PrintScalePercent(double scale) {
    return scale * 100;
}
// Pixels per inch of the layout.
constexpr double kPagePixelsPerInch = 96.0;

// A picture is printed with at most this many of its pixels along each side of a page pixel
// (4 at 96 page pixels per inch: 384 dots per inch), so that a picture stretched far past its
// size, or one far larger than its place, costs each page no more than the page itself.
constexpr double kMaxPrintPicturePixelsPerPagePixel = 4.0;
// The size a part of a picture is printed at, its part's size held to the bound above over the
// place (in page pixels) it fills; never empty.
QSize PrintedPictureSize(QSize part, QSizeF target);

class TPageSource {
public:
    // The page-header event: for every page laid out or printed, after its content, on a painter
    // in page pixels whose origin is the sheet's top-left corner; width and height are the
    // printable area's right and bottom edges from there. May set stop.
    using THeaderEvent =
        std::function<void(QPainter& canvas, int numPage, int width, int height, bool& stop)>;
    // The page-progress event: 0 while the document is formatted, then the page number printed.
    // May set stop; the run ends at this page.
    using TProgressEvent = std::function<void(int page, bool& stop)>;

    TPageSource();
    ~TPageSource();
    TPageSource(const TPageSource&) = delete;
    TPageSource& operator=(const TPageSource&) = delete;

    // The paper: size, orientation and margins (the printable area), and the printer's dots per
    // inch. Pages laid out before stay until the next Preview.
    void SetPaper(const QPageLayout& layout, int resolution);
    const QPageLayout& Paper() const { return Layout; }
    QPageLayout::Orientation Orientation() const { return Layout.orientation(); }

    // Kept within kMinPrintScale..kMaxPrintScale.
    double PrintScale() const { return Scale; }
    void SetPrintScale(double scale);

    THeaderEvent OnPrintHeader;
    TProgressEvent OnProgress;

    // Lays the document out into pages and records each page's picture. False when stopped by an
    // event: the pages recorded until then stay. The document must outlive the source's pages'
    // use of its pictures only while Preview runs; the source keeps a clone of its own.
    bool Preview(const QTextDocument& document);

    int PageCount() const { return static_cast<int>(Pictures.size()); }
    // The picture of page n (0-based), in page pixels, origin at the printable area's top-left.
    const QPicture& Page(int n) const;

    // The printer's figures, in its dots.
    int ResolutionX() const { return Resolution; }
    int ResolutionY() const { return Resolution; }
    QSize PaperSize() const;        // the whole sheet
    QPoint PrintableOffset() const; // the printable area's top-left corner on the sheet
    QSize PrintableSize() const;

    // Prints pages first..last (1-based; last beyond the count means to the end) of the last
    // layout on a device whose page layout matches the paper: each page drawn anew at the
    // device's resolution, the progress event with the page number before each page. False when
    // stopped (the pages printed until then stay printed). A device that cannot be painted on is
    // an EInOutError.
    bool Print(QPagedPaintDevice& device, int first, int last);
    // The same on a painter already active on the device, for several runs into one document;
    // pageBefore: the device holds pages already, the first page printed starts a new one. The
    // pages actually printed are added to printed.
    bool Print(QPagedPaintDevice& device, QPainter& painter, int first, int last, bool pageBefore,
               int* printed = nullptr);

    // Draws page n on a painter in page pixels whose origin is the printable area's top-left
    // corner, content then header. False when the header event asked to stop.
    bool DrawPage(QPainter& painter, int n);

    // The clone as laid out, with its page size (for checks of where the pages break); none
    // before the first layout.
    const QTextDocument* LaidOut() const { return Clone.data(); }

private:
    void Clear();

    QPageLayout Layout;
    int Resolution = 1200;
    double Scale = 1.0;
    // The clone laid out into pages (a child of the document, whose pictures and style sheets it
    // asks for through it); gone with that document.
    QPointer<QTextDocument> Clone;
    double PageHeight = 0; // in the clone's units
    double PageWidth = 0;
    std::vector<QPicture> Pictures;
};
