/*
 * Checks how essay and list text is decoded. DetectEssayCharset chooses a charset from a byte
 * order mark first, then from a meta tag near the start, and otherwise falls back on Windows-1251.
 * EssayAsWindows1251 uses that choice to rewrite the bytes. ListTextAsWindows1251 converts only
 * text that opens with a UTF-8 BOM. ScanUtf8 and LooksLikeUtf8Cyrillic are checked on validity,
 * the first bad offset and character counts, and the INI, line and pack readers are checked to
 * drop a leading BOM before the first section or line.
 */
#include "archive/TextEncoding.h"

#include "archive/DiscFixture.h"
#include "archive/PakIniFile.h"
#include "archive/ResourceLoaders.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

// Three bytes; the UTF-8 BOM case expects a BomSize of 3 for exactly these.
const std::string kBom = "\xEF\xBB\xBF";
// "Привет" in KOI8-R.
const std::string kKoi8Privet = "\xF0\xD2\xC9\xD7\xC5\xD4";

} // namespace

// Each case fixes all four result fields. The capitals case shows Declared comes back lower-cased
// ("UTF-8" gives "utf-8"), and cp1251 and utf8 are accepted as aliases.
TEST(EssayCharset, FoundByBomOrMetaElseWindows1251) {
    struct TCase {
        const char* What;
        std::string Bytes;
        TCharset Charset;
        std::string Declared;
        bool Known;
        size_t Bom;
    };
    // The "s" literals keep their embedded zero bytes, which a plain char pointer would cut short.
    // A BOM reports its length (3 for UTF-8, 2 for UTF-16). An unrecognised label still comes back
    // in Declared, but with KnownLabel false and Windows-1251 used. A meta inside a comment, the
    // word in body text, a tag cut off at the end, or a meta after 9000 leading blanks is not
    // found.
    const TCase cases[] = {
        {"nothing said", "<p>text</p>", TCharset::Windows1251, "", true, 0},
        {"UTF-8 BOM", kBom + "<p>x</p>", TCharset::Utf8, "", true, 3},
        {"UTF-16 LE BOM", "\xFF\xFE<\0"s, TCharset::Utf16Le, "", true, 2},
        {"UTF-16 BE BOM", "\xFE\xFF\0<"s, TCharset::Utf16Be, "", true, 2},
        {"meta charset", "<head><meta charset=\"utf-8\"></head>", TCharset::Utf8, "utf-8", true, 0},
        {"meta charset unquoted, capitals", "<META CHARSET=UTF-8>", TCharset::Utf8, "utf-8", true,
         0},
        {"http-equiv form",
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=koi8-r\">",
         TCharset::Koi8r, "koi8-r", true, 0},
        {"http-equiv, blanks around =",
         "<meta http-equiv='content-type' content='text/html; charset = windows-1251'>",
         TCharset::Windows1251, "windows-1251", true, 0},
        {"cp1251 label", "<meta charset=cp1251>", TCharset::Windows1251, "cp1251", true, 0},
        {"utf8 without the dash", "<meta charset=\"utf8\"/>", TCharset::Utf8, "utf8", true, 0},
        {"unknown label read as Windows-1251", "<meta charset=\"iso-8859-5\">",
         TCharset::Windows1251, "iso-8859-5", false, 0},
        {"a meta in a comment does not count", "<!-- <meta charset=utf-8> --><p>x</p>",
         TCharset::Windows1251, "", true, 0},
        {"a meta without charset is passed over",
         "<meta name=\"author\" content=\"x\"><meta charset=\"utf-8\">", TCharset::Utf8, "utf-8",
         true, 0},
        {"the word in text is no meta", "<p>charset=utf-8</p>", TCharset::Windows1251, "", true, 0},
        {"a meta past the start is not looked for", std::string(9000, ' ') + "<meta charset=utf-8>",
         TCharset::Windows1251, "", true, 0},
        {"a tag cut off at the end", "<meta charset=", TCharset::Windows1251, "", true, 0},
    };
    for (const auto& c : cases) {
        const TEssayCharset found = DetectEssayCharset(c.Bytes);
        EXPECT_EQ(found.Charset, c.Charset) << c.What;
        EXPECT_EQ(found.Declared, c.Declared) << c.What;
        EXPECT_EQ(found.KnownLabel, c.Known) << c.What;
        EXPECT_EQ(found.BomSize, c.Bom) << c.What;
    }
}

TEST(EssayCharset, ConvertedToWindows1251WithReferencesForTheRest) {
    struct TCase {
        const char* What;
        std::string Bytes;
        std::string Expected;
    };
    const std::string meta = "<meta charset=\"utf-8\">";
    const TCase cases[] = {
        {"Windows-1251 unchanged", W("<p>Река ≠</p>"), W("<p>Река ≠</p>")},
        {"UTF-8 by meta", meta + "<p>Река Ёж «ё» — €</p>", W(meta + "<p>Река Ёж «ё» — €</p>")},
        {"UTF-8 by BOM, the BOM dropped", kBom + "<p>Лес</p>", W("<p>Лес</p>")},
        {"characters the code page lacks as references", meta + "<p>a≠b 中 😀</p>",
         W(meta) + "<p>a&#8800;b &#20013; &#128512;</p>"},
        {"malformed bytes as \"?\"", meta + "<p>\xC0\xAF \xE2\x82 x\xFF</p>",
         meta + "<p>?? ?? x?</p>"},
        {"truncated at the end", meta + "\xD0", meta + "?"},
        {"KOI8-R", "<meta charset=koi8-r>" + kKoi8Privet + " \x9C", // 0x9C: a degree sign
         "<meta charset=koi8-r>" + W("Привет °")},
        {"UTF-16 LE with a surrogate pair", "\xFF\xFE\x1F\x04>\x00=\xD8\x00\xDE"s,
         W("П>&#128512;")},
        {"UTF-16 BE, an odd byte left", "\xFE\xFF\x04\x1F\x00"s, W("П?")},
        {"unknown label left as it is", "<meta charset=latin1>\xE9", "<meta charset=latin1>\xE9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EssayAsWindows1251(c.Bytes), c.Expected) << c.What;
}

// With no UTF-8 BOM there is no value, so the caller keeps the bytes as they are. With a BOM, the
// BOM is dropped, and "≠" and the stray 0xFF each become a single "?" rather than a reference as
// essays get. A BOM alone gives an empty string.
TEST(ListText, Utf8WithBomConvertedOthersLeft) {
    EXPECT_FALSE(ListTextAsWindows1251(W("[Окно]\r\n")).has_value());
    EXPECT_FALSE(ListTextAsWindows1251("[main]\r\n").has_value());
    EXPECT_EQ(ListTextAsWindows1251(kBom + "[Окно]\r\nзаголовок=Да ≠\xFF\r\n"),
              W("[Окно]\r\nзаголовок=Да ??\r\n"));
    EXPECT_EQ(ListTextAsWindows1251(kBom), "");
}

// Structure files, tree files, the index and list files all come through these two readers.
TEST(ListText, StructureAndListFilesReadWithABom) {
    // Section and key are written capitalised but looked up in lower case, so ReadString matches
    // Cyrillic names regardless of case.
    const TPakIniFile ini = TPakIniFile::FromBytes(kBom + "[Окно]\r\nЗаголовок = Очерки\r\n");
    EXPECT_EQ(ini.ReadString(W("окно"), W("заголовок"), ""), W("Очерки"));
    ASSERT_EQ(ini.Sections().size(), 1u);
    EXPECT_EQ(ini.Sections()[0].Name, W("Окно")); // no BOM bytes in front of the first section

    // TextLines splits on CRLF after dropping the BOM and keeps the leading tab of the second
    // line.
    EXPECT_EQ(TextLines(kBom + "essays\\а.htm;Первый\r\n\tвторой"),
              (TStrings{W("essays\\а.htm;Первый"), W("\tвторой")}));

    // The disc fixture serves file.ind with a leading BOM, and LoadPackStrings must return the
    // line without it.
    TDisc disc({{"file.ind", kBom + "essays\\а.htm#;#Лес\r\n"}});
    EXPECT_EQ(LoadPackStrings("file.ind"), TStrings{W("essays\\а.htm#;#Лес")});
}

// Cyrillic and WithoutWindows1251 count characters, not bytes: "Лес ё" gives 4, the blank aside.
// The overlong form reports the offset of its lead byte, 1 in "a\xC0\xAF". A UTF-8-encoded
// surrogate is invalid, and the BOM counts as neither Cyrillic nor unmappable.
TEST(ListText, Utf8Scan) {
    struct TCase {
        const char* What;
        std::string Bytes;
        bool Valid;
        size_t FirstBad;
        size_t Cyrillic;
        size_t Without;
    };
    const TCase cases[] = {
        {"ASCII", "plain", true, 0, 0, 0},
        {"Russian UTF-8", "Лес ё", true, 0, 4, 0},
        {"Windows-1251 Russian is not UTF-8", W("Лес ё"), false, 0, 0, 0},
        {"a lone continuation byte", "ab\x80", false, 2, 0, 0},
        {"an overlong form", "a\xC0\xAF", false, 1, 0, 0},
        {"a surrogate", "\xED\xA0\x80", false, 0, 0, 0},
        {"characters without a Windows-1251 form", "≠中", true, 0, 0, 2},
        {"a BOM is no such character", kBom + "x", true, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const TUtf8Scan scan = ScanUtf8(c.Bytes);
        EXPECT_EQ(scan.Valid, c.Valid) << c.What;
        // FirstBad is compared only for invalid input, since no value is expected for it when the
        // scan succeeds.
        if (!c.Valid) {
            EXPECT_EQ(scan.FirstBad, c.FirstBad) << c.What;
        }
        EXPECT_EQ(scan.Cyrillic, c.Cyrillic) << c.What;
        EXPECT_EQ(scan.WithoutWindows1251, c.Without) << c.What;
    }
    // Both valid UTF-8 and Russian letters are needed; UTF-8 carrying only an accented Latin
    // letter is refused.
    EXPECT_TRUE(LooksLikeUtf8Cyrillic("<p>Лес</p>"));
    EXPECT_FALSE(LooksLikeUtf8Cyrillic("<p>caf\xC3\xA9</p>")); // UTF-8, but no Russian
    EXPECT_FALSE(LooksLikeUtf8Cyrillic(W("<p>Лес</p>")));
}
