// Printing's three costs over the longest demo essay and a generated essay of about 300 KB with
// 40 floating pictures: laying the document out into preview pages (the page source), painting
// one page at 100 % zoom, and writing all pages to a PDF file (its size is reported as a counter).
// Runs offscreen; the demo essay is read from the disc packed into the build folder.

#include "archive/Archive.h"
#include "document/HtmlDocument.h"
#include "document/PageSource.h"
#include "platform/Codec1251.h"
#include "platform/HostPath.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// The generated essay: 44 chapters of justified paragraphs, 40 pictures floated left and right.
std::string GeneratedEssay() {
    // The sentence is converted to cp1251 once and repeated five times per paragraph, so 44
    // chapters of 12 paragraphs hold 2640 copies of it.
    const std::string sentence = cp1251::FromUtf8(
        "Плотники рубили избы без единого гвоздя, и каждый венец ложился на место так плотно, "
        "что зимний ветер не находил щели. ");
    std::string html =
        "<html><head><title>" + cp1251::FromUtf8("Большой очерк") + "</title></head><body>";
    int picture = 0;
    for (int chapter = 1; chapter <= 44; ++chapter) {
        html += "<h2>" + cp1251::FromUtf8("Глава ") + std::to_string(chapter) + "</h2>";
        for (int paragraph = 0; paragraph < 12; ++paragraph) {
            // Only the fourth paragraph of a chapter takes a picture, and the counter stops at 40,
            // so chapters 41 to 44 have none; odd chapters float their picture left, even ones
            // right.
            if (paragraph == 3 && picture < 40)
                html += "<img src=\"pic" + std::to_string(picture++) + ".png\" align=\"" +
                        (chapter % 2 ? "left" : "right") + "\" width=\"240\" height=\"180\">";
            html += "<p align=\"justify\">";
            for (int n = 0; n < 5; ++n)
                html += sentence;
            html += "</p>";
        }
    }
    return html + "</body></html>";
}

// Holds both documents for all benchmarks; Folder is a temporary folder that QTemporaryDir removes
// with the corpus, taking the pictures and big.htm with it.
struct TCorpus {
    QTemporaryDir Folder;
    std::unique_ptr<THtmlDocument> Generated;
    std::unique_ptr<THtmlDocument> Demo;
    size_t GeneratedBytes = 0;
    size_t DemoBytes = 0;

    TCorpus() {
        // The 40 pictures pic0.png to pic39.png are the names GeneratedEssay refers to; each is
        // 320 by 240 with a pattern shifted by n, and the essay shows them at 240 by 180.
        for (int n = 0; n < 40; ++n) {
            QImage image(320, 240, QImage::Format_RGB32);
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    image.setPixel(x, y,
                                   qRgb((x + n * 13) % 256, (y * 2 + n) % 256, (x * y) % 256));
            image.save(Folder.filePath(QStringLiteral("pic%1.png").arg(n)), "PNG");
        }
        QFile file(Folder.filePath(QStringLiteral("big.htm")));
        file.open(QIODevice::WriteOnly);
        const std::string html = GeneratedEssay();
        GeneratedBytes = html.size();
        file.write(html.data(), static_cast<qint64>(html.size()));
        file.close();
        // The program folder is set before each FromFile call, so the relative name "big.htm" is
        // taken from the temporary folder and the demo essay's name from the build folder.
        SetProgramFolderOverride(cp1251::FromUtf8(Folder.path().toStdString() + "/"));
        Generated = THtmlDocumentBuilder().FromFile("big.htm");
        // The longest essay of the demo disc.
        SetProgramFolderOverride(cp1251::FromUtf8(std::string(CHITALKA_BUILD_DIR) + "/"));
        QDir::setCurrent(QStringLiteral(CHITALKA_BUILD_DIR));
        OpenArchive("interface.dat");
        Demo = THtmlDocumentBuilder().FromFile("essays\\kraj\\karta.htm");
        // The raw packed bytes of the essay, reported as html_kb.
        DemoBytes = TPack("essays\\kraj\\karta.htm").Content().size();
    }
};

// Built on the first call only; main calls it before any benchmark runs.
TCorpus& Corpus() {
    static TCorpus corpus;
    return corpus;
}

// Argument 0 selects the generated essay, 1 the demo essay.
THtmlDocument& Essay(const benchmark::State& state) {
    return state.range(0) == 0 ? *Corpus().Generated : *Corpus().Demo;
}

void BM_LayoutIntoPages(benchmark::State& state) {
    THtmlDocument& document = Essay(state);
    TPageSource source;
    for (auto _ : state)
        benchmark::DoNotOptimize(source.Preview(document));
    // The page count comes from the last layout done in the loop.
    state.counters["pages"] = source.PageCount();
    const size_t bytes = state.range(0) == 0 ? Corpus().GeneratedBytes : Corpus().DemoBytes;
    state.counters["html_kb"] = static_cast<double>(bytes) / 1024;
}

void BM_PaintOnePageAt100(benchmark::State& state) {
    TPageSource source;
    source.Preview(Essay(state));
    // The page at 100 % zoom: the sheet at the screen's 96 dots per inch.
    const QSize paper = source.PaperSize();
    // The sheet in printer dots is scaled to 96 dots per inch with integer division: a sheet 4960
    // dots wide at 600 dots per inch gives 4960 * 96 / 600 = 793 pixels.
    QImage screen(paper.width() * 96 / source.ResolutionX(),
                  paper.height() * 96 / source.ResolutionY(), QImage::Format_ARGB32_Premultiplied);
    int page = 0;
    for (auto _ : state) {
        screen.fill(Qt::white);
        QPainter painter(&screen);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The printable offset is scaled the same way, so the page picture sits inside the sheet's
        // margin.
        painter.translate(source.PrintableOffset() * 96 / source.ResolutionX());
        painter.drawPicture(0, 0, source.Page(page));
        painter.end();
        // Each iteration paints the next page and wraps to page 0, so the time is spread over all
        // pages; this needs a layout of at least one page.
        page = (page + 1) % source.PageCount();
    }
}

void BM_WriteAllPagesToPdf(benchmark::State& state) {
    TPageSource source;
    source.Preview(Essay(state));
    qint64 size = 0;
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            QPdfWriter pdf(&buffer);
            pdf.setPageLayout(source.Paper());
            pdf.setResolution(1200);
            // Pages 1 to 9999 cover every page of any essay shorter than that.
            source.Print(pdf, 1, 9999);
        }
        size = buffer.size();
    }
    state.counters["pdf_kb"] = static_cast<double>(size) / 1024;
    state.counters["pages"] = source.PageCount();
}

// Argument 0: the generated essay; 1: the longest demo essay.
BENCHMARK(BM_LayoutIntoPages)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintOnePageAt100)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteAllPagesToPdf)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // A platform the caller already chose is kept; offscreen is set only when none is.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The pictures and both documents are made here, before the first benchmark starts.
    Corpus();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
