/*
 * Covers the skin-file reader TThemeLink and the shared picture decoder DecodePicture. A skin is a
 * text file with a [style] section of style sheet text and a [pictures] section of name=file
 * lines. A link built from its path gives the style sheet with each url(picture:name) replaced by
 * a quoted absolute file name, gives the decoded pictures by name, and records one message per
 * file when something is wrong. Each check writes its files into a TTempDisc folder, builds a
 * link, then reads the fixture's recorded Messages, the sheet text and the pictures. Results are
 * kept per path until ClearSkinCache, so a second link to the same path does not read the file
 * again.
 */
#include "common/QtPictures.h"
#include "common/TestSupport.h"
#include "forms/FormTestSupport.h"

#include "SkinControl/SkinFile.h"
#include "archive/BmpCodec.h"
#include "archive/JpegCodec.h"
#include "document/Pictures.h"
#include "platform/Theme.h"

#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <string>

namespace {

// Encodes a w x h BMP filled with one ARGB colour and returns its bytes, ready for
// TTempDisc::Write or DecodePicture.
std::string BmpOf(int w, int h, uint32_t argb) {
    return EncodeBmp(TBitmap(w, h, argb));
}

// A 1 x 1 GIF whose only pixel is red.
const std::string kRedGif("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\x00\x00\x00\x00\x00"
                          ",\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                          35);

// The files the style sheet's picture urls point to.
QStringList PictureFiles(const QString& sheet) {
    // Static, so the pattern is compiled once. It captures only quoted urls, the form the reader
    // writes after resolving picture names.
    static const QRegularExpression url(QStringLiteral(R"re(url\("([^"]*)"\))re"));
    QStringList files;
    for (auto m = url.globalMatch(sheet); m.hasNext();)
        files << m.next().captured(1);
    return files;
}

// True when text begins with head. When head is longer than text, compare takes only what text has
// and the result is false, not an error.
bool StartsWith(const std::string& text, const std::string& head) {
    return text.compare(0, head.size(), head) == 0;
}

} // namespace

using SkinFileTest = FormTest;

// The style lines are kept verbatim, including leading and trailing blanks, with each CR LF turned
// into LF. The ';' comment lines, the section headers and the [pictures] section do not appear in
// the sheet. Picture names are matched without regard to case, and blanks inside url( ) and around
// the quotes are ignored. So "Back", "PICTURE:back" and the key " back " all name one picture, and
// both urls get the same absolute file name.
TEST_F(SkinFileTest, TheStyleSectionIsKeptAsWrittenWithPictureNamesResolved) {
    TTempDisc dir;
    dir.Write("back.bmp", BmpOf(3, 2, Argb(0xFF, 0x10, 0x20, 0x30)));
    dir.Write("warm.skin", "; the demo skin\r\n"
                           "[style]\r\n"
                           "  QWidget { color: #102030; }   \r\n"
                           "*[theme=\"panel\"] {\r\n"
                           "    background: url(picture:Back);\r\n"
                           "    border-image: url( \"PICTURE:back\" ) 1 1 1 1;\r\n"
                           "}\r\n"
                           "[pictures]\r\n"
                           "; name=file\r\n"
                           " back = back.bmp \r\n");
    const TThemeLink link(dir.Folder() + "warm.skin");
    EXPECT_TRUE(Messages.Messages().empty());
    ASSERT_FALSE(link.Empty());
    const QStringList files = PictureFiles(link.StyleSheet());
    // Exactly two urls must come out, one for background and one for border-image.
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0], files[1]);
    EXPECT_TRUE(QFileInfo(files[0]).isAbsolute());
    QString expected = QStringLiteral("  QWidget { color: #102030; }   \n"
                                      "*[theme=\"panel\"] {\n"
                                      "    background: url(\"%1\");\n"
                                      "    border-image: url(\"%1\") 1 1 1 1;\n"
                                      "}\n")
                           .arg(files[0]);
    EXPECT_EQ(link.StyleSheet(), expected);
    // The url leads to a readable image with the same pixels: 3 x 2, with the last pixel (2, 1) in
    // the fill colour.
    const QImage written(files[0]);
    ASSERT_EQ(written.size(), QSize(3, 2));
    EXPECT_EQ(written.pixel(2, 1), qRgb(0x10, 0x20, 0x30));
    // Picture also ignores case. A name the skin does not list gives a null pixmap rather than an
    // error or a message.
    EXPECT_EQ(link.Picture("BACK").size(), QSize(3, 2));
    EXPECT_TRUE(link.Picture("front").isNull());
}

// One skin may mix all four formats in [pictures]. Each is decoded to its own size and its first
// pixel. The GIF is the 1 x 1 one, so its size differs from the other three.
TEST_F(SkinFileTest, PicturesMayBeBmpPngGifOrJpeg) {
    TTempDisc dir;
    TBitmap blue(4, 4, Argb(0xFF, 0, 0, 0xFF));
    dir.Write("a.bmp", BmpOf(4, 4, Argb(0xFF, 0, 0xFF, 0)));
    dir.Write("b.png", PngBytes(4, 4, QColor(0xFF, 0xFF, 0)));
    dir.Write("c.gif", kRedGif);
    dir.Write("d.jpg", EncodeJpeg(blue, 95));
    dir.Write("all.skin", "[pictures]\nbmp=a.bmp\npng=b.png\ngif=c.gif\njpeg=d.jpg\n[style]\n"
                          "QLabel { background: url(picture:bmp); }\n");
    const TThemeLink link(dir.Folder() + "all.skin");
    EXPECT_TRUE(Messages.Messages().empty());
    struct TCase {
        const char* Name;
        QSize Size;
        QColor Color;
    };
    const TCase cases[] = {
        {"bmp", {4, 4}, QColor(0, 0xFF, 0)},
        {"png", {4, 4}, QColor(0xFF, 0xFF, 0)},
        {"gif", {1, 1}, QColor(0xFF, 0, 0)},
        {"jpeg", {4, 4}, QColor(0, 0, 0xFF)},
    };
    // Every channel gets the same tolerance of 8, so one loop serves the lossless formats and the
    // lossy JPEG alike.
    for (const TCase& c : cases) {
        const QImage image = link.Picture(c.Name).toImage();
        ASSERT_EQ(image.size(), c.Size) << c.Name;
        const QColor seen = image.pixelColor(0, 0);
        // JPEG is lossy; a few steps either way.
        EXPECT_NEAR(seen.red(), c.Color.red(), 8) << c.Name;
        EXPECT_NEAR(seen.green(), c.Color.green(), 8) << c.Name;
        EXPECT_NEAR(seen.blue(), c.Color.blue(), 8) << c.Name;
    }
}

// The one decoding of skins, tree nodes, the splash and the view: each format by its first bytes,
// and data that is no picture, or a picture past the limits, an EPictureError.
TEST_F(SkinFileTest, PicturesDecodeByTheirFirstBytes) {
    const struct {
        const char* Kind;
        std::string Bytes;
        QRgb Pixel;
    } cases[] = {
        {"bmp", BmpOf(2, 1, Argb(0xFF, 0x10, 0x20, 0x30)), qRgb(0x10, 0x20, 0x30)},
        {"jpeg", EncodeJpeg(TBitmap(8, 8, Argb(0xFF, 0, 0, 0)), 90), qRgb(0, 0, 0)},
        {"png", PngBytes(3, 2, QColor(0, 0, 255)), qRgb(0, 0, 255)},
        {"gif", kRedGif, qRgb(255, 0, 0)},
    };
    // Only the bytes are given, with no file name, so the format must be recognised from the
    // content.
    for (const auto& c : cases) {
        const QImage image = DecodePicture(c.Bytes);
        ASSERT_FALSE(image.isNull()) << c.Kind;
        const QRgb pixel = image.pixel(0, 0);
        // JPEG is lossy: a channel may be off by one or two.
        EXPECT_LE(std::abs(qRed(pixel) - qRed(c.Pixel)), 2) << c.Kind;
        EXPECT_LE(std::abs(qGreen(pixel) - qGreen(c.Pixel)), 2) << c.Kind;
        EXPECT_LE(std::abs(qBlue(pixel) - qBlue(c.Pixel)), 2) << c.Kind;
    }
    // Plain text, empty input and a bare BMP signature with nothing after it are each refused by
    // throwing EPictureError rather than returning a null image.
    EXPECT_THROW(DecodePicture("no picture at all"), EPictureError);
    EXPECT_THROW(DecodePicture(""), EPictureError);
    EXPECT_THROW(DecodePicture(std::string("BM", 2)), EPictureError);
    // A PNG whose header claims 20000 x 20000: refused from the header.
    std::string huge = PngBytes(1, 1, QColor(0, 0, 0));
    const char side[4] = {0, 0, 0x4E, 0x20};
    // In a PNG the IHDR width and height are the big-endian 32-bit values at bytes 16 and 20.
    // Overwriting both with 0x4E20 makes the header claim 20000 for each side.
    huge.replace(16, 4, side, 4);
    huge.replace(20, 4, side, 4);
    EXPECT_THROW(DecodePicture(huge), EPictureError);
}

// File names in [pictures] count from the folder of the .skin file. A backslash separates folders
// like a slash, and "." and ".." segments are followed, so "../shared/./paper.png" read from
// skins/ reaches shared/paper.png.
TEST_F(SkinFileTest, PictureNamesCountFromTheSkinFilesFolder) {
    TTempDisc dir;
    dir.Write("skins/pics/title.bmp", BmpOf(5, 1, Argb(0xFF, 1, 2, 3)));
    dir.Write("shared/paper.png", PngBytes(2, 7, Qt::white));
    dir.Write("skins/warm.skin", "[style]\n[pictures]\ntitle=pics\\title.bmp\n"
                                 "paper=../shared/./paper.png\n");
    const TThemeLink link(dir.Folder() + "skins/warm.skin");
    EXPECT_TRUE(Messages.Messages().empty());
    EXPECT_EQ(link.Picture("title").size(), QSize(5, 1));
    EXPECT_EQ(link.Picture("paper").size(), QSize(2, 7));
}

// Each kind of fault yields exactly one message, beginning with the fixed prefix and the skin's
// full path and naming the fault, with lines counted from 1. Faults in the file's structure (text
// before the first section, a missing or empty [style]) leave the link empty. Bad picture lines,
// missing or damaged pictures, unknown picture names and unknown sections are reported, yet the
// skin is still used.
TEST_F(SkinFileTest, FaultsAreNamedInOneMessage) {
    struct TCase {
        const char* Name;
        std::string Text;
        bool Loaded;          // the skin is used despite the fault
        std::string Mentions; // a part of the message
    };
    const TCase cases[] = {
        {"text before any section", "QLabel { color: red; }\n[style]\n", false,
         W("строка 1: текст вне раздела")},
        {"no style section", "[pictures]\n", false, W("нет раздела [style]")},
        {"an empty file", "", false, W("нет раздела [style]")},
        {"a picture line without a name", "[style]\nQLabel {}\n[pictures]\n=x.png\n", true,
         W("строка 4: ожидается имя=файл картинки")},
        {"a picture line without =", "[style]\nQLabel {}\n[pictures]\nx.png\n", true,
         W("строка 4: ожидается")},
        {"a missing picture", "[style]\nQLabel {}\n[pictures]\nlogo=logo.png\n", true,
         W("картинка logo: не найден файл ")},
        {"a damaged picture", "[style]\nQLabel {}\n[pictures]\nbad=bad.png\n", true,
         W("картинка bad: ")},
        {"an unknown picture", "[style]\nQLabel { image: url(picture:nope); }\n", true,
         W("неизвестная картинка nope")},
        {"an unknown section", "[style]\nQLabel {}\n[colours]\nx=1\n", true,
         W("строка 3: неизвестный раздел [colours]")},
    };
    for (const TCase& c : cases) {
        TTempDisc dir;
        // bad.png starts like a PNG but holds no picture, so the "damaged picture" case gets past
        // finding the file and fails only when decoding.
        dir.Write("bad.png", "\x89PNG this is not a picture");
        dir.Write("s.skin", c.Text);
        const std::string path = dir.Folder() + "s.skin";
        // The fixture's messages accumulate, so they are cleared before each link is built;
        // otherwise the count of one would include earlier cases.
        Messages.Clear();
        const TThemeLink link(path);
        const auto messages = Messages.Messages();
        ASSERT_EQ(messages.size(), 1u) << c.Name;
        EXPECT_TRUE(StartsWith(messages[0], W("Ошибка в файле скина ") + path)) << c.Name;
        EXPECT_NE(messages[0].find(c.Mentions), std::string::npos)
            << c.Name << ": " << cp1251::ToUtf8(messages[0]);
        EXPECT_EQ(!link.Empty(), c.Loaded) << c.Name;
    }
}

// An unknown name becomes an empty quoted url, and the rest of the rule, here the colour, is kept
// unchanged.
TEST_F(SkinFileTest, AnUnknownPictureLeavesAnEmptyUrl) {
    TTempDisc dir;
    dir.Write("s.skin", "[style]\nQLabel { image: url(picture:nope); color: red; }\n");
    const TThemeLink link(dir.Folder() + "s.skin");
    EXPECT_EQ(link.StyleSheet(), QStringLiteral("QLabel { image: url(\"\"); color: red; }\n"));
}

// A missing file is reported once per path. The second link to the same path takes the cached
// empty result and adds no message.
TEST_F(SkinFileTest, AMissingSkinFileIsReportedOnceAndGivesAnEmptySkin) {
    TTempDisc dir;
    const std::string path = dir.Folder() + "none.skin";
    const TThemeLink first(path);
    const TThemeLink second(path);
    EXPECT_EQ(Messages.Messages(), std::vector<std::string>{W("Не найден файл \r\n") + path});
    EXPECT_TRUE(first.Empty());
    EXPECT_TRUE(second.Empty());
    // Forgetting what was read reads it again.
    ClearSkinCache();
    // After ClearSkinCache the same path is read and reported again, which makes the second
    // message.
    const TThemeLink third(path);
    EXPECT_EQ(Messages.Messages().size(), 2u);
    // No name at all is no skin, and no message.
    const TThemeLink none("");
    EXPECT_TRUE(none.Empty());
    EXPECT_EQ(Messages.Messages().size(), 2u);
}

// ApplyTo puts the link's sheet on the host unchanged. The label's background then follows its
// theme property through dark, light and dark again, so each SetThemeObject must take effect at
// the next grab. A theme name may hold Cyrillic text, and a widget never given one reads "".
TEST_F(SkinFileTest, ThemeObjectsSelectTheirRulesByProperty) {
    TTempDisc dir;
    dir.Write("t.skin", "[style]\n"
                        "*[theme=\"panel_dark\"] { background: rgb(16, 32, 48); }\n"
                        "*[theme=\"panel_light\"] { background: rgb(240, 230, 200); }\n");
    const TThemeLink link(dir.Folder() + "t.skin");
    QWidget host;
    host.resize(60, 40);
    auto* label = new QLabel(&host);
    label->setGeometry(10, 10, 40, 20);
    link.ApplyTo(&host);
    EXPECT_EQ(host.styleSheet(), link.StyleSheet());

    struct TCase {
        std::string Theme;
        QColor Color;
    };
    const TCase cases[] = {
        {"panel_dark", QColor(16, 32, 48)},
        {"panel_light", QColor(240, 230, 200)},
        {"panel_dark", QColor(16, 32, 48)},
    };
    for (const TCase& c : cases) {
        SetThemeObject(label, c.Theme);
        EXPECT_EQ(ThemeObject(label), c.Theme);
        const QImage shot = host.grab().toImage();
        EXPECT_EQ(shot.pixelColor(30, 20), c.Color) << c.Theme;
    }
    SetThemeObject(label, W("тёмная"));
    EXPECT_EQ(ThemeObject(label), W("тёмная"));
    EXPECT_EQ(ThemeObject(&host), "");
}
