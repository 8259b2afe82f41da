// The page source: a document laid out into pages with no line cut by a break, the print scale
// and its limits, the header and progress events with their stop flags, floating pictures kept
// on their own page, and a page range printed to PDF.

#include "common/QtPictures.h"
#include "common/TestSupport.h"

#include "document/HtmlDocument.h"
#include "document/PageSource.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Numbered paragraphs, long enough to fill several pages.
std::string Essay(int paragraphs, const std::string& before = {}) {
    std::string html = "<html><body>" + before;
    for (int n = 1; n <= paragraphs; ++n)
        html += "<p align=\"justify\">" + W("Абзац ") + std::to_string(n) + ". " +
                W("Строка текста, которая повторяется, чтобы абзац занял несколько строк. ") +
                W("Строка текста, которая повторяется, чтобы абзац занял несколько строк.") +
                "</p>";
    return html + "</body></html>";
}

// Lines whose box crosses a page break of the laid-out clone.
int CutLines(const QTextDocument& document) {
    const double page = document.pageSize().height();
    int cut = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QRectF box = document.documentLayout()->blockBoundingRect(block);
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const double top = box.top() + line.y();
            const double bottom = top + line.height();
            if (std::floor(top / page) != std::floor((bottom - 0.01) / page))
                ++cut;
        }
    }
    return cut;
}

// Pages first..last of the source printed to PDF: the file's bytes; done tells whether the run
// ended unstopped.
std::string PdfOf(TPageSource& source, int first, int last, bool* done = nullptr) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setPageLayout(source.Paper());
        const bool finished = source.Print(pdf, first, last);
        if (done)
            *done = finished;
    }
    return bytes.toStdString();
}

class TPageSourceTest : public ::testing::Test {
protected:
    std::unique_ptr<THtmlDocument> Document(const std::string& html) {
        return THtmlDocumentBuilder().SetFont(QFont("DejaVu Sans", 12)).FromText(html);
    }
    TTempDisc Disc;
};

TEST_F(TPageSourceTest, PagesBreakBetweenLinesAndTheScaleChangesTheirNumber) {
    const auto document = Document(Essay(120));
    TPageSource source;
    ASSERT_TRUE(source.Preview(*document));
    const int pages = source.PageCount();
    EXPECT_GT(pages, 3);
    ASSERT_NE(source.LaidOut(), nullptr);
    EXPECT_EQ(CutLines(*source.LaidOut()), 0);
    for (int n = 0; n < pages; ++n)
        EXPECT_GT(source.Page(n).size(), 0u) << "page " << n;
    EXPECT_EQ(source.Page(pages).size(), 0u); // beyond the count: a blank page

    // Larger type: more pages, still no line cut; the scale stays within its limits.
    source.SetPrintScale(2.0);
    ASSERT_TRUE(source.Preview(*document));
    EXPECT_GT(source.PageCount(), pages * 3 / 2);
    EXPECT_EQ(CutLines(*source.LaidOut()), 0);
    source.SetPrintScale(0.5);
    ASSERT_TRUE(source.Preview(*document));
    EXPECT_LT(source.PageCount(), pages);
    source.SetPrintScale(10);
    EXPECT_EQ(source.PrintScale(), kMaxPrintScale);
    source.SetPrintScale(0.01);
    EXPECT_EQ(source.PrintScale(), kMinPrintScale);
}

TEST_F(TPageSourceTest, PaperFiguresFollowTheLayoutAndTheOrientation) {
    TPageSource source;
    source.SetPaper(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                QMarginsF(25.4, 12.7, 25.4, 12.7), QPageLayout::Millimeter),
                    600);
    EXPECT_EQ(source.ResolutionX(), 600);
    // 210 × 297 mm at 600 dpi, to the dot as Qt rounds the paper's points.
    EXPECT_NEAR(source.PaperSize().width(), 4961, 3);
    EXPECT_NEAR(source.PaperSize().height(), 7016, 3);
    EXPECT_EQ(source.PrintableOffset(), QPoint(600, 300));
    QPageLayout landscape = source.Paper();
    landscape.setOrientation(QPageLayout::Landscape);
    source.SetPaper(landscape, 600);
    EXPECT_EQ(source.Orientation(), QPageLayout::Landscape);
    EXPECT_NEAR(source.PaperSize().width(), 7016, 3);
    EXPECT_NEAR(source.PaperSize().height(), 4961, 3);
}

TEST_F(TPageSourceTest, HeaderAndProgressEventsAndTheirStopFlags) {
    const auto document = Document(Essay(60));
    TPageSource source;
    std::vector<int> headers;
    std::vector<int> progress;
    source.OnPrintHeader = [&](QPainter& canvas, int page, int width, int height, bool&) {
        EXPECT_TRUE(canvas.isActive());
        // The printable area's right and bottom edges on an A4 sheet, in page pixels.
        EXPECT_EQ(width, std::lround((210 - 15) / 25.4 * 96));
        EXPECT_EQ(height, std::lround((297 - 15) / 25.4 * 96));
        headers.push_back(page);
    };
    source.OnProgress = [&](int page, bool&) { progress.push_back(page); };
    ASSERT_TRUE(source.Preview(*document));
    const int pages = source.PageCount();
    ASSERT_GT(pages, 2);
    ASSERT_EQ(static_cast<int>(headers.size()), pages);
    for (int n = 0; n < pages; ++n)
        EXPECT_EQ(headers[static_cast<size_t>(n)], n + 1);
    // Formatting reports page 0 only.
    EXPECT_EQ(std::count(progress.begin(), progress.end(), 0), static_cast<long>(progress.size()));

    // Printing reports the page numbers; a stop at page 2 ends the run there.
    progress.clear();
    source.OnProgress = [&](int page, bool& stop) {
        progress.push_back(page);
        stop = page == 2;
    };
    bool done = true;
    PdfOf(source, 1, 9999, &done);
    EXPECT_FALSE(done);
    EXPECT_EQ(progress, (std::vector<int>{1, 2}));

    // A stop while formatting keeps the pages recorded so far.
    source.OnProgress = [calls = 0](int, bool& stop) mutable { stop = ++calls == 3; };
    EXPECT_FALSE(source.Preview(*document));
    EXPECT_EQ(source.PageCount(), 1);
    // The header's stop flag ends the layout after its page.
    source.OnProgress = nullptr;
    source.OnPrintHeader = [](QPainter&, int page, int, int, bool& stop) { stop = page == 2; };
    EXPECT_FALSE(source.Preview(*document));
    EXPECT_EQ(source.PageCount(), 2);
}

TEST_F(TPageSourceTest, AFloatingPictureIsDrawnOnItsOwnPageOnly) {
    // A noisy picture, so that its recorded bytes are many.
    QImage noise(240, 240, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x + y * 7) % 256));
    QByteArray png;
    QBuffer pngBuffer(&png);
    pngBuffer.open(QIODevice::WriteOnly);
    noise.save(&pngBuffer, "PNG");
    Disc.Write("noise.png", png.toStdString());
    const auto document =
        Document(Essay(100, "<img src=\"noise.png\" align=\"left\" width=\"240\" height=\"240\">"));
    TPageSource source;
    ASSERT_TRUE(source.Preview(*document));
    ASSERT_GT(source.PageCount(), 3);
    // The picture, compressed, is most of page 1's bytes and none of the others'.
    const uint first = source.Page(0).size();
    EXPECT_GT(first, 30'000u);
    for (int n = 1; n < source.PageCount(); ++n)
        EXPECT_LT(source.Page(n).size() * 3, first) << "page " << n;

    // The PDF of all pages carries the picture once.
    bool done = false;
    const std::string pdf = PdfOf(source, 1, 9999, &done);
    EXPECT_TRUE(done);
    EXPECT_EQ(PdfPageCount(pdf), source.PageCount());
    EXPECT_EQ(PdfPictureCount(pdf), 1);
}

TEST_F(TPageSourceTest, APageRangeIsPrintedAndARangeBeyondTheEndIsCut) {
    const auto document = Document(Essay(80));
    TPageSource source;
    ASSERT_TRUE(source.Preview(*document));
    ASSERT_GT(source.PageCount(), 3);
    const struct {
        int First, Last, Pages;
    } cases[] = {{2, 3, 2}, {1, 1, 1}, {3, 9999, source.PageCount() - 2}, {0, 2, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(PdfPageCount(PdfOf(source, c.First, c.Last)), c.Pages)
            << c.First << "-" << c.Last;
}

} // namespace
