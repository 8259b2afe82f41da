// The document built with no widget at all (the program runs a QGuiApplication only): a page from
// an archive with its style sheet and pictures, names with ".." steps, padded pictures, and what
// a page lacks listed once.

#include "common/QtPictures.h"
#include "common/TestSupport.h"

#include "archive/Archive.h"
#include "archive/ArchiveWriter.h"
#include "document/HtmlDocument.h"
#include "document/PaddedPicture.h"
#include "platform/ConvertError.h"
#include "platform/HostPath.h"
#include "platform/QtText.h"

#include <QAbstractTextDocumentLayout>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The pictures of a document in their order, as its layout draws them.
std::vector<QImage> Pictures(const QTextDocument& document) {
    std::vector<QImage> pictures;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat())
                pictures.push_back(
                    document
                        .resource(QTextDocument::ImageResource, QUrl(format.toImageFormat().name()))
                        .value<QImage>());
        }
    return pictures;
}

// A program folder of its own; the archive, when a test opens one, is closed afterwards.
class TDocumentTest : public ::testing::Test {
protected:
    TDocumentTest() { SetProgramFolderOverride(Dir.Folder()); }
    ~TDocumentTest() override {
        CloseArchive();
        SetProgramFolderOverride("");
    }
    TTempDir Dir;
};

TEST_F(TDocumentTest, APageFromTheArchiveWithItsStyleSheetAndPictures) {
    ASSERT_EQ(QGuiApplication::instance()->inherits("QApplication"), false);
    const std::vector<TArchiveItem> items = {
        {"docs\\b.htm",
         W("<html><head><title>Вторая</title><link rel=\"stylesheet\" href=\"css/s.css\"></head>"
           "<body><p class=\"r\">Справа красным</p><p><img src=\"../img/p.png\">"
           "<img src=\"./../img/p.png\" hspace=\"3\" vspace=\"2\"></p></body></html>"),
         1},
        {"docs\\css\\s.css", ".r { text-align: right; color: #FF0000; line-height: 150% }"},
        {"img\\p.png", PngBytes(7, 5, Qt::blue)},
    };
    Dir.Write("interface.dat", BuildArchive(items));
    ASSERT_TRUE(OpenArchive("interface.dat"));

    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(20);
    const auto document =
        THtmlDocumentBuilder().SetFont(font).SetWidth(300).FromFile("docs\\b.htm");
    EXPECT_EQ(document->File(), Dir.Folder() + "docs\\b.htm");
    EXPECT_EQ(document->BaseFolder(), Dir.Folder() + "docs\\");
    EXPECT_EQ(cp1251::ToUtf8(FromQString(document->metaInformation(QTextDocument::DocumentTitle))),
              "Вторая");
    EXPECT_EQ(document->defaultFont().pixelSize(), 20);
    EXPECT_EQ(document->textWidth(), 300);
    EXPECT_EQ(document->Missing(), std::vector<std::string>{});
    EXPECT_EQ(document->Problems(), std::vector<std::string>{});

    // The style sheet reached the page: aligned right, red, its line height in the font's pixels.
    const QTextBlock first = document->begin();
    EXPECT_EQ(first.text(), QStringLiteral("Справа красным"));
    EXPECT_TRUE(first.blockFormat().alignment() & Qt::AlignRight);
    EXPECT_EQ(first.begin().fragment().charFormat().foreground().color(), QColor(0xFF, 0, 0));
    EXPECT_EQ(first.blockFormat().lineHeight(), 30);

    // Both pictures came from the archive entry the ".." steps lead to; the second with its
    // spacing drawn around it, transparent.
    const std::vector<QImage> pictures = Pictures(*document);
    ASSERT_EQ(pictures.size(), 2u);
    EXPECT_EQ(pictures[0].size(), QSize(7, 5));
    EXPECT_EQ(pictures[0].pixelColor(3, 3), QColor(Qt::blue));
    EXPECT_EQ(pictures[1].size(), QSize(7 + 6, 5 + 4));
    EXPECT_EQ(pictures[1].pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(pictures[1].pixelColor(3 + 3, 2 + 2), QColor(Qt::blue));
    EXPECT_EQ(ToHostPath(document->ResolveName("./../img/p.png")),
              ToHostPath(Dir.Folder() + "img/p.png"));

    // The same page from its text, its names taken in the folder given.
    const TPack page("docs\\b.htm");
    const auto fromText =
        THtmlDocumentBuilder().SetFont(font).FromText(page.Content(), Dir.Folder() + "docs\\");
    EXPECT_EQ(fromText->File(), "");
    EXPECT_EQ(fromText->toPlainText(), document->toPlainText());
    EXPECT_EQ(Pictures(*fromText).size(), 2u);
    EXPECT_EQ(fromText->Missing(), std::vector<std::string>{});
}

TEST_F(TDocumentTest, WhatAPageLacksIsListedOnce) {
    Dir.Write("sub/bad.png", "not a picture at all");
    const auto document = THtmlDocumentBuilder().FromText(
        "<html><head><link rel=\"stylesheet\" href=\"none.css\"></head><body>"
        "<p><img src=\"none.png\">text<img src=\"none.png\" hspace=\"2\">"
        "<img src=\"bad.png\"><img src=\"bad.png\"></p></body></html>",
        Dir.Folder() + "sub\\");
    EXPECT_NE(document->toPlainText().indexOf(QStringLiteral("text")), -1);
    const std::vector<std::string> missing = {Dir.Folder() + "sub\\none.css",
                                              Dir.Folder() + "sub\\none.png"};
    EXPECT_EQ(document->Missing(), missing);
    ASSERT_EQ(document->Problems().size(), 1u);
    EXPECT_EQ(document->Problems()[0].rfind(
                  W("Не удалось показать рисунок ") + Dir.Folder() + "sub\\bad.png: ", 0),
              0u);
    // Laid out again at another width, nothing is read or listed twice.
    document->setTextWidth(123);
    document->documentLayout()->documentSize();
    EXPECT_EQ(document->Missing(), missing);
    const std::string problem = document->Problems().front();
    EXPECT_EQ(document->TakeReport(),
              W("Не найден файл \r\n") + missing[0] + "\r\n" + missing[1] + "\r\n" + problem);
    EXPECT_EQ(document->Missing(), std::vector<std::string>{});
    EXPECT_EQ(document->TakeReport(), "");

    // A document that is nowhere is refused.
    try {
        THtmlDocumentBuilder().FromFile("gone.htm");
        ADD_FAILURE() << "no error";
    } catch (const EInOutError& error) {
        EXPECT_EQ(std::string(error.what()),
                  W("Не найден файл (HtmlView): ") + Dir.Folder() + "gone.htm");
    }
}

// Pages saved as UTF-8 (a meta charset or a byte order mark) or KOI8-R show their text as a
// browser shows it, characters without a Windows-1251 form included; a Windows-1251 page is
// shown as before.
TEST_F(TDocumentTest, PagesInOtherEncodingsShowTheirText) {
    struct TCase {
        const char* File;
        std::string Bytes;
        QString Text;
    };
    const TCase cases[] = {
        {"utf8.htm",
         "<html><head><meta charset=\"utf-8\"><title>Река</title></head>"
         "<body><p>Тихая река ≠ «море» 中</p></body></html>",
         QStringLiteral("Тихая река ≠ «море» 中")},
        {"bom.htm", "\xEF\xBB\xBF<p>Лес — ёлки</p>", QStringLiteral("Лес — ёлки")},
        {"koi8.htm",
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=koi8-r\">"
         "<p>\xF0\xD2\xC9\xD7\xC5\xD4</p>",
         QStringLiteral("Привет")},
        {"cp1251.htm", W("<p>Очерк</p>"), QStringLiteral("Очерк")},
    };
    for (const auto& c : cases) {
        Dir.Write(c.File, c.Bytes);
        const auto document = THtmlDocumentBuilder().FromFile(c.File);
        EXPECT_EQ(document->toPlainText().trimmed(), c.Text) << c.File;
    }
    const auto titled = THtmlDocumentBuilder().FromFile("utf8.htm");
    EXPECT_EQ(titled->metaInformation(QTextDocument::DocumentTitle), QStringLiteral("Река"));
}

} // namespace

namespace {

// The pixel size the text (UTF-8) is laid out in.
int PixelSizeOf(const QTextDocument& document, const std::string& utf8) {
    const QTextCursor found = document.find(QString::fromStdString(utf8));
    if (found.isNull())
        return -1;
    QTextCursor inside(found);
    inside.setPosition(found.selectionStart() + 1);
    return QFontInfo(inside.charFormat().font().resolve(document.defaultFont())).pixelSize();
}

} // namespace

TEST_F(TDocumentTest, TextWithoutASizeIsABrowsersAndHeadingsScaleFromTheBody) {
    const struct {
        const char* BodyCss;
        const char* Text;
        int Px;
    } cases[] = {
        {"", "Текст", 16},
        {"", "Первый", 32},
        {"", "Второй", 24},
        {"", "Третий", 19},
        {"", "Четвёртый", 16},
        {"", "Пятый", 13},
        {"", "Шестой", 11},
        {"", "мелко", 13},
        {"", "крупно", 32},
        {"", "половина", 24},
        {"", "меньше", 13},
        {"", "больше", 19},
        // A small body: its text and the headings scale from it.
        {"font-size: small", "Текст", 13},
        {"font-size: small", "Первый", 26},
        {"font-size: small", "Третий", 15},
        {"font-size: small", "Четвёртый", 13},
        {"font-size: small", "мелко", 13},
        {"font-size: small", "меньше", 11},
        {"font-size: small", "больше", 16},
        {"font-size: small", "половина", 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.BodyCss) + " " + c.Text);
        const auto document = THtmlDocumentBuilder().FromText(
            W(std::string("<html><head><style>body { font-family: 'DejaVu Sans'; ") + c.BodyCss +
              " }</style></head><body><h1>Первый</h1><h2>Второй</h2><h3>Третий</h3>"
              "<h4>Четвёртый</h4><h5>Пятый</h5><h6>Шестой</h6><p>Текст</p>"
              "<p style=\"font-size: small\">мелко</p><p style=\"font-size: xx-large\">крупно</p>"
              "<p style=\"font-size: 150%\">половина</p><p><small>меньше</small> "
              "<big>больше</big></p></body></html>"));
        EXPECT_EQ(PixelSizeOf(*document, c.Text), c.Px);
    }
}

TEST_F(TDocumentTest, AWideListingInAPaddedBlockStaysWithinThePage) {
    std::string line;
    for (int i = 0; i < 30; ++i)
        line += "(word" + std::to_string(i) + " ";
    const auto document = THtmlDocumentBuilder().SetWidth(400).FromText(
        "<html><head><style>div.example { background-color: #eeeeec; padding: 12px }"
        "</style></head><body><div class=\"example\"><pre>" +
        line + "\n" + line + "</pre></div><p>after</p></body></html>");
    EXPECT_LE(document->documentLayout()->documentSize().width(), 400.0);
    EXPECT_NE(FromQString(document->toPlainText()).find("word29"), std::string::npos);
}
