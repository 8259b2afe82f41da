// Hostile pages against the document's limits: each case generated here (big inputs are built by
// the test, never stored), shown without a crash, and the limit said in the page's one report.
// Speed is measured in bench/, not here.

#include "common/QtPictures.h"
#include "common/TestSupport.h"

#include "archive/Archive.h"
#include "archive/Bitmap.h"
#include "document/HtmlDocument.h"
#include "document/PageNormaliser.h"
#include "document/PageSource.h"
#include "document/StyleSheet.h"
#include "platform/HostPath.h"

#include <QBuffer>
#include <QPicture>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

bool Mentions(const std::string& report, const std::string& utf8) {
    return report.find(W(utf8)) != std::string::npos;
}

std::string Page(const std::string& head, const std::string& body) {
    return "<html><head>" + head + "</head><body>" + body + "</body></html>";
}

// Pages read from a program folder of their own, pictures and style sheets as loose files.
class THostilePage : public ::testing::Test {
protected:
    THostilePage() { SetProgramFolderOverride(Dir.Folder()); }
    ~THostilePage() override {
        CloseArchive();
        SetProgramFolderOverride("");
    }
    // The page shown, and every picture asked for as painting asks (a picture whose size the
    // page gives is read only then).
    std::unique_ptr<THtmlDocument> Show(const std::string& html) const {
        auto document = THtmlDocumentBuilder().SetWidth(600).FromText(html, Dir.Folder());
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (const QTextCharFormat format = it.fragment().charFormat();
                    format.isImageFormat())
                    document->resource(QTextDocument::ImageResource,
                                       QUrl(format.toImageFormat().name()));
        return document;
    }
    // The page's report, and how many of its lines mention a text.
    static int Count(const std::string& report, const std::string& utf8) {
        int n = 0;
        for (size_t at = report.find(W(utf8)); at != std::string::npos;
             at = report.find(W(utf8), at + 1))
            ++n;
        return n;
    }
    TTempDir Dir;
};

// ---- pictures ----

TEST_F(THostilePage, APaddedCanvasPastThePictureLimitIsRefused) {
    Dir.Write("p.png", PngBytes(2, 2, Qt::red));
    struct TCase {
        const char* Name;
        std::string Tag;
        bool Shown;
    };
    const TCase cases[] = {
        // 4000 x 6000 with the padding: the limit itself.
        {"at the limit",
         "<img src=\"p.png\" width=\"3998\" height=\"5998\" hspace=\"1\" vspace=\"1\">", true},
        {"past the limit",
         "<img src=\"p.png\" width=\"3999\" height=\"5998\" hspace=\"1\" vspace=\"1\">", false},
        {"each side at most, the product far past",
         "<img src=\"p.png\" width=\"16384\" height=\"16384\" hspace=\"16384\" vspace=\"16384\">",
         false},
        {"extreme CSS values",
         "<img src=\"p.png\" width=\"99999999\" height=\"1e300\" style=\"margin: 1e308px 9e99em "
         "99999999999in -1e308px; padding: 1e308px\">",
         false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto document = Show(Page("", c.Tag));
        const std::string report = document->TakeReport();
        EXPECT_EQ(Mentions(report, "Не удалось показать рисунок"), !c.Shown) << report;
        EXPECT_LE(document->HeldPixels(), kMaxPicturePixels);
        if (!c.Shown) {
            EXPECT_TRUE(Mentions(report, "Picture too large")) << report;
        }
    }
}

TEST_F(THostilePage, PicturesPastThePageBudgetAreLeftOutWithOneMessage) {
    // 4000 x 4000 each: two fill the page's budget exactly, the third and later are left out.
    static_assert(2 * 4000 * 4000 == kMaxPagePixels);
    const std::string big = PngBytes(4000, 4000, Qt::green);
    std::string body;
    for (int i = 0; i < 6; ++i) {
        Dir.Write("big" + std::to_string(i) + ".png", big);
        body += "<img src=\"big" + std::to_string(i) + ".png\">";
    }
    {
        const auto two = Show(Page("", "<img src=\"big0.png\"><img src=\"big1.png\">"));
        EXPECT_EQ(two->HeldPixels(), kMaxPagePixels);
        EXPECT_EQ(two->TakeReport(), "");
    }
    const auto document = Show(Page("", body));
    EXPECT_EQ(document->HeldPixels(), kMaxPagePixels);
    const std::string report = document->TakeReport();
    EXPECT_EQ(Count(report, "Рисунков на странице больше, чем можно показать"), 1) << report;
    EXPECT_TRUE(Mentions(report, "big2.png")) << report;
}

TEST_F(THostilePage, PicturesPastTheBudgetOfAllDocumentsAreLeftOut) {
    static_assert(2 * kMaxPagePixels == kMaxLivePixels);
    Dir.Write("a.png", PngBytes(4000, 4000, Qt::green));
    Dir.Write("b.png", PngBytes(4000, 4000, Qt::blue));
    Dir.Write("small.png", PngBytes(1, 1, Qt::red));
    const std::string full = Page("", "<img src=\"a.png\"><img src=\"b.png\">");
    const int64_t before = THtmlDocument::LivePixels();
    auto first = Show(full);
    const auto second = Show(full);
    ASSERT_EQ(THtmlDocument::LivePixels(), before + kMaxLivePixels);
    const auto third = Show(Page("", "<img src=\"small.png\">"));
    EXPECT_EQ(third->HeldPixels(), 0);
    EXPECT_TRUE(Mentions(third->TakeReport(), "Рисунков на странице больше"));
    // A document let go gives its pixels back.
    first.reset();
    const auto fourth = Show(Page("", "<img src=\"small.png\">"));
    EXPECT_EQ(fourth->HeldPixels(), 1);
    EXPECT_EQ(fourth->TakeReport(), "");
}

TEST_F(THostilePage, APictureDeclaringMoreThanTheLimitIsNeverDecoded) {
    // A 54-byte BMP header claiming 30000 x 30000 and a PNG header claiming 5000 x 5000.
    std::string bmp = "BM";
    auto put32 = [&bmp](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bmp += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put32(54);
    put32(0);
    put32(54);
    put32(40);
    put32(30000);
    put32(30000);
    bmp += std::string("\x01\x00\x18\x00", 4);
    put32(0);
    put32(0);
    put32(0);
    put32(0);
    put32(0);
    put32(0);
    Dir.Write("huge.bmp", bmp);
    const auto document = Show(Page("", "<img src=\"huge.bmp\">"));
    const std::string report = document->TakeReport();
    EXPECT_TRUE(Mentions(report, "Не удалось показать рисунок")) << report;
    EXPECT_EQ(document->HeldPixels(), 0);
}

// ---- style sheets ----

TEST_F(THostilePage, MediaBlocksNestedPastTheLimitAreLeftOutNamingTheSheet) {
    auto nested = [](int depth) {
        return Repeat("@media screen {", depth) + "p { color: #ff0000 }" + Repeat("}", depth);
    };
    struct TCase {
        int Depth;
        bool Cut;
    };
    const TCase cases[] = {{kMaxStyleNesting - 1, false},
                           {kMaxStyleNesting, false},
                           {kMaxStyleNesting + 1, true},
                           {80000, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Depth);
        Dir.Write("deep.css", nested(c.Depth));
        const auto linked = Show(Page("<link rel=\"stylesheet\" href=\"deep.css\">", "<p>x</p>"));
        const std::string report = linked->TakeReport();
        EXPECT_EQ(Mentions(report, "блоки @media вложены глубже"), c.Cut) << report;
        if (c.Cut) {
            EXPECT_TRUE(Mentions(report, "deep.css")) << report;
        }
        const auto inPage = Show(Page("<style>" + nested(c.Depth) + "</style>", "<p>x</p>"));
        EXPECT_EQ(Mentions(inPage->TakeReport(), "блоки @media вложены глубже"), c.Cut);
    }
}

TEST_F(THostilePage, RulesPastTheLimitAreLeftOut) {
    for (const size_t rules : {kMaxStyleRules, kMaxStyleRules + 1}) {
        SCOPED_TRACE(rules);
        std::string css;
        for (size_t i = 0; i < rules; ++i)
            css += ".c" + std::to_string(i) + " { color: red }\n";
        Dir.Write("many.css", css);
        const auto document = Show(Page("<link rel=\"stylesheet\" href=\"many.css\">", "<p>x</p>"));
        const std::string report = document->TakeReport();
        EXPECT_EQ(Mentions(report, "правил больше, чем можно применить к странице"),
                  rules > kMaxStyleRules)
            << report;
    }
}

TEST_F(THostilePage, LinkedSheetsPastTheirBytesAreLeftOut) {
    Dir.Write("big.css", std::string(3 * 1024 * 1024, ' ') + "p { color: red }");
    const auto document =
        Show(Page(Repeat("<link rel=\"stylesheet\" href=\"big.css\">", 200), "<p>x</p>"));
    const std::string report = document->TakeReport();
    EXPECT_EQ(Count(report, "Таблицы стилей страницы больше"), 1) << report;
}

TEST_F(THostilePage, TheCascadeStopsAtItsBudget) {
    // Every rule is indexed under "div" and every element is a div: rules times elements.
    std::string css;
    for (int i = 0; i < 2000; ++i)
        css += "div div { margin-left: " + std::to_string(i % 7) + "px }\n";
    const auto document = Show(Page("<style>" + css + "</style>", Repeat("<div>x</div>", 20000)));
    EXPECT_TRUE(Mentions(document->TakeReport(), "слишком сложна для своих стилей"));
}

// ---- what Qt's importer gets ----

TEST_F(THostilePage, TagsPastTheLimitAreDroppedAndTheirTextKept) {
    struct TCase {
        int Tags;
        bool Cut;
    };
    for (const TCase c : {TCase{kMaxElements - 1, false}, TCase{kMaxElements, false},
                          TCase{kMaxElements + 1, true}}) {
        SCOPED_TRACE(c.Tags);
        const auto document = Show(Page("", Repeat("<br>", c.Tags - 1) + "<b>end</b>"));
        const std::string report = document->TakeReport();
        EXPECT_EQ(Mentions(report, "тегов, дальше показан только текст"), c.Cut) << report;
        EXPECT_TRUE(document->toPlainText().endsWith(QStringLiteral("end")));
    }
}

TEST_F(THostilePage, CellsPastTheLimitAreWrittenAsTheirText) {
    auto table = [](int cells) {
        return "<table><tr>" + Repeat("<td>c</td>", cells - 1) + "<td>end</td></tr></table>";
    };
    for (const int cells : {kMaxTableCells, kMaxTableCells + 1}) {
        const auto document = Show(Page("", table(cells)));
        EXPECT_EQ(Mentions(document->TakeReport(), "ячеек таблиц, дальше показан только их текст"),
                  cells > kMaxTableCells);
        EXPECT_TRUE(document->toPlainText().contains(QStringLiteral("end")));
    }
}

TEST_F(THostilePage, LongWordsGetBreakOpportunities) {
    const std::string word(kMaxDocumentBytes / 2, 'c');
    const auto document = Show(Page("", "<p>" + word + "</p>"));
    const QString text = document->toPlainText();
    EXPECT_EQ(text.count(QChar(0x200B)), static_cast<qsizetype>(word.size() / kMaxWordBytes));
    EXPECT_EQ(text.count(QLatin1Char('c')), static_cast<qsizetype>(word.size()));
    // Words below the limit are kept as written, and a reference is never cut.
    const std::string kept(kMaxWordBytes - 1, 'c');
    EXPECT_FALSE(
        Show(Page("", "<p>" + kept + " " + kept + "</p>"))->toPlainText().contains(QChar(0x200B)));
    const QString referenced =
        Show(Page("", "<p>" + kept + "&amp;" + kept + "</p>"))->toPlainText();
    EXPECT_TRUE(referenced.contains(QStringLiteral("c&")));
}

// A paragraph past the limit becomes blocks of its own, split between words, every word kept;
// one below it stays one block, and a page whose paragraphs are each short is not touched.
TEST_F(THostilePage, LongParagraphsAreSplitIntoBlocksBetweenWords) {
    const int words = static_cast<int>(kMaxDocumentBytes / 2 / 6); // bytes of "слово "
    const auto split = Show(Page("", "<p><b>" + Repeat(W("слово "), words) + "</b></p><p>end</p>"));
    const QString text = split->toPlainText();
    EXPECT_EQ(text.count(QString::fromUtf8("слово")), words);
    EXPECT_GE(split->blockCount(), static_cast<int>(kMaxDocumentBytes / 2 / kMaxParagraphBytes));
    // Bold carries on into the split blocks.
    const QTextBlock middle = split->findBlockByNumber(split->blockCount() / 2);
    EXPECT_EQ(middle.begin().fragment().charFormat().fontWeight(), QFont::Bold);

    const std::string shortParagraph = "<p>" + Repeat("word ", 1000) + "</p>";
    EXPECT_EQ(Show(Page("", shortParagraph))->blockCount(), 1);
    EXPECT_EQ(Show(Page("", Repeat(shortParagraph, 100)))->blockCount(), 100);
}

TEST_F(THostilePage, BigPagesOfCellsAndLineBreaksAreCut) {
    struct TCase {
        std::string Body;
        const char* Says;
    };
    const TCase cases[] = {
        {"<table>" + Repeat("<tr>" + Repeat("<td>c</td>", 20) + "</tr>", 38000) + "</table>",
         "ячеек таблиц"},
        {Repeat("<div>", 511) + Repeat("<br>", 1500000) + Repeat("</div>", 511),
         "тегов, дальше показан только текст"},
    };
    for (const TCase& c : cases) {
        ASSERT_LE(c.Body.size(), kMaxDocumentBytes);
        const auto document = Show(Page("", c.Body));
        EXPECT_TRUE(Mentions(document->TakeReport(), c.Says));
    }
}

// ---- tables ----

TEST_F(THostilePage, TableSpacingPaddingAndBorderAreHeldToTheLimit) {
    struct TCase {
        const char* Attribute;
        const char* Given;
        std::string Held; // the value written for Qt; empty: left as written
    };
    const std::string most = std::to_string(kMaxTableSpacing);
    const TCase cases[] = {
        {"cellspacing", "33554432", most}, {"cellpadding", "33554432", most},
        {"border", "99999999999", most},   {"cellpadding", "1e9", most},
        {"cellspacing", "-5e9", "0"},      {"cellspacing", "7", ""},
        {"cellpadding", "100", ""},        {"border", "wide", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Attribute) + "=" + c.Given);
        const std::string table = std::string("<table ") + c.Attribute + "=\"" + c.Given +
                                  "\"><tr><td>a</td><td>b</td></tr></table>";
        const std::string html = NormalisePage(Page("", table), 16, {}).Html;
        const std::string written = std::string(c.Attribute) + "=\"" +
                                    (c.Held.empty() ? std::string(c.Given) : c.Held) + "\"";
        EXPECT_NE(html.find(written), std::string::npos) << html;
        // Laid out by Qt in no time (2^25 pixels of spacing held it for ever).
        const auto document = Show(Page("", table));
        EXPECT_LT(document->size().width(), 10'000);
    }
}

TEST_F(THostilePage, CellPaddingFromStylesIsHeldToTheLimit) {
    // A side held is written again at the limit, after the cell's own declarations.
    const std::string most = ": " + std::to_string(kMaxTableSpacing) + "px;";
    struct TCase {
        std::string Head;
        std::string Cell; // the cell's attributes
        bool Held;
    };
    const TCase cases[] = {
        {"", "style=\"padding: 33554432px\"", true},
        {"", "style=\"padding-left: 999999999px\"", true},
        {"", "style=\"padding: 2px 3px 2000000em 1px\"", true},
        {"<style>td { padding: 33554432px }</style>", "", true},
        {"", "style=\"padding: 4px\"", false},
        {"", "style=\"padding: 99px\"", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Head + c.Cell);
        const std::string page = Page(c.Head, "<table><tr><td " + c.Cell + ">a</td></tr></table>");
        const std::string html = NormalisePage(page, 16, {}).Html;
        EXPECT_EQ(html.find(most) != std::string::npos, c.Held) << html;
        // Laid out by Qt in no time (a cell padded 2^25 pixels held it for ever).
        EXPECT_LT(Show(page)->size().width(), 10'000);
    }
}

// ---- printing ----

TEST_F(THostilePage, APictureStretchedOverManyPagesIsRecordedOnlyWhereEachPageShowsIt) {
    // Noise, so that no compression makes a whole picture cheap to record.
    QImage noise(1000, 1000, QImage::Format_RGB32);
    uint32_t seed = 12345;
    for (int y = 0; y < noise.height(); ++y) {
        auto* line = reinterpret_cast<uint32_t*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            line[x] = 0xFF000000u | (seed >> 8);
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    noise.save(&buffer, "PNG");
    Dir.Write("noise.png", png.toStdString());
    const auto document = Show(Page("", "<img src=\"noise.png\" width=\"600\" height=\"20000\">"));
    TPageSource source;
    ASSERT_TRUE(source.Preview(*document));
    ASSERT_GE(source.PageCount(), 15);
    // Before, each page held the whole picture (over 3 MB): now a twentieth of it or so.
    for (int n = 0; n < source.PageCount(); ++n)
        EXPECT_LT(static_cast<qsizetype>(source.Page(n).size()), png.size() / 4) << n;
}

} // namespace
