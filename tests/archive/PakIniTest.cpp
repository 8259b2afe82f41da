/*
 * Checks the section-and-key text reader, built from bytes or loaded by name, and the line
 * splitter used for plain text lists. Dump turns a parsed result into one string, so each table
 * case compares the whole structure at once. The lookup and list tests parse one text and query it
 * with names in other letter cases. The by-name tests build a TDisc first, because it sets the
 * program folder, opens the archive and records dialogs for as long as it lives. They then check
 * the "not found" messages it recorded.
 */
#include "DiscFixture.h"

#include "archive/Archive.h"
#include "archive/PakIniFile.h"
#include "archive/ResourceLoaders.h"
#include "common/TestSupport.h"
#include "platform/HostPath.h"
#include "platform/MemoryServices.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

// Every section with its lines: "[name]", then "key=value" or "|bare" lines.
std::string Dump(const TPakIniFile& ini) {
    // Bare lines get a "|" prefix so they stay apart from a key with an empty value: "k=" dumps as
    // "k=", while a bare "k" dumps as "|k".
    std::string out;
    for (const TIniSection& section : ini.Sections()) {
        out += "[" + section.Name + "]\n";
        for (const TIniLine& line : section.Lines)
            out += (line.IsKey ? line.Key + "=" + line.Value : "|" + line.Key) + "\n";
    }
    return out;
}

} // namespace

// Each case compares the full dump, so a line that is missing or extra fails as surely as a wrong
// value. For example, "  type  =  button  " must come out as "type=button".
TEST(PakIniFile, ReadingRules) {
    struct TCase {
        const char* What;
        std::string Text;
        std::string Expected; // Dump of the result
    };
    // In the split case, "x = b = c" breaks at the first '=' only: the key is "x" and the value is
    // "b = c" with its inner blanks kept. "=v" gives an empty key and "k=" an empty value.
    const TCase cases[] = {
        {"blanks around the equals sign", "[btn]\r\n  type  =  button  \r\n",
         "[btn]\ntype=button\n"},
        {"tabs and control characters trimmed", "\t[a]\x01\n\tkey\t=\tvalue\x02\x1f\n",
         "[a]\nkey=value\n"},
        {"split at the first equals sign", "[a]\nx = b = c\n=v\nk=\n", "[a]\nx=b = c\n=v\nk=\n"},
        {"value keeps its case", "[a]\nKey=MiXeD Value\n", "[a]\nKey=MiXeD Value\n"},
        {"semicolon line is skipped", "[a]\n;type=x\n  ; note\nk=v;not a comment\n",
         "[a]\nk=v;not a comment\n"},
        {"empty lines skipped", "\n\n[a]\n\n   \nk=v\n\n", "[a]\nk=v\n"},
        {"lines before the first section ignored", "k=v\nbare\n;c\n[a]\nx=1\n", "[a]\nx=1\n"},
        {"bare lines kept unchanged", "[m]\n  item one  \nk=v\nitem two\n",
         "[m]\n|item one\nk=v\n|item two\n"},
        {"section name trimmed", "[  Main Form \t]\nk=v\n", "[Main Form]\nk=v\n"},
        {"brackets take precedence over equals", "[a=b]\nk=v\n", "[a=b]\nk=v\n"},
        {"unclosed bracket is a bare line", "[a]\n[b\n", "[a]\n|[b\n"},
        {"empty section name", "[]\nk=v\n", "[]\nk=v\n"},
        {"repeated sections kept apart", "[a]\nk=1\n[b]\n[A]\nk=2\n", "[a]\nk=1\n[b]\n[A]\nk=2\n"},
        {"CR, LF and CR LF end lines", "[a]\rx=1\ny=2\r\nz=3\n\rw=4", "[a]\nx=1\ny=2\nz=3\nw=4\n"},
        {"NUL ends the text", "[a]\nk=v\0\n[b]\nx=y\n"s, "[a]\nk=v\n"},
        {"NUL inside a line", "[a]\nk=va\0lue\n"s, "[a]\nk=va\n"},
        {"empty text", "", ""},
        {"Windows-1251 text kept", W("[Главная]\nЗаголовок = Очерки\n"),
         W("[Главная]\nЗаголовок=Очерки\n")},
    };
    // What names the failing case, because the loop reports every case against the same source
    // line.
    for (const auto& c : cases)
        EXPECT_EQ(Dump(TPakIniFile::FromBytes(c.Text)), c.Expected) << c.What;
}

// Two sections differ only in case ("MainForm" and "mainform"), and one section has two keys
// differing only in case. These cases show that a lookup uses only the first match of each.
TEST(PakIniFile, LookupsIgnoreCaseAndFindTheFirst) {
    const std::string text = W("[MainForm]\n"
                               "Type = form\n"
                               "Caption=First\n"
                               "caption=Second\n"
                               "bare line\n"
                               "[Кнопка]\n"
                               "Цвет=#FF0000\n"
                               "[mainform]\n"
                               "type=panel\n"
                               "extra=1\n");
    // Parsed once; every case and the existence checks below read the same object.
    const TPakIniFile ini = TPakIniFile::FromBytes(text);

    struct TCase {
        std::string Section, Key, Expected;
    };
    // "extra" sits only in the second "mainform" section, and the default comes back for it. This
    // shows the second section is never searched once the first one matches.
    const TCase cases[] = {
        {"mainform", "type", "form"},           // capital header found in lower case
        {"MAINFORM", "TYPE", "form"},           // the first of two sections of that name
        {"MainForm", "caption", "First"},       // the first of two keys
        {"mainform", "extra", "<default>"},     // only in the second section: not found
        {"mainform", "bare line", "<default>"}, // a bare line is no key
        {W("кнопка"), W("ЦВЕТ"), "#FF0000"},    // Cyrillic letters compared without case
        {W("КНОПКА"), W("цвет"), "#FF0000"},    {"missing", "type", "<default>"},
        {"mainform", "missing", "<default>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.ReadString(c.Section, c.Key, "<default>"), c.Expected)
            << c.Section << "/" << c.Key;

    // SectionExists and ValueExists follow the same rules as ReadString: case is ignored, Cyrillic
    // included, and "main" is not a prefix match.
    EXPECT_TRUE(ini.SectionExists("MAINFORM"));
    EXPECT_TRUE(ini.SectionExists(W("кНОПКА")));
    EXPECT_FALSE(ini.SectionExists("main"));
    EXPECT_TRUE(ini.ValueExists("mainform", "CAPTION"));
    // False for the same reason as the "extra" lookup above: only the first section named
    // "mainform" is consulted.
    EXPECT_FALSE(ini.ValueExists("mainform", "extra"));
    EXPECT_FALSE(ini.ValueExists("missing", "type"));
}

// The lines of the first "Menu" section cover a duplicate key, a bare line and values holding ';',
// '*' and '/'. A later "MENU" section differs only in case.
TEST(PakIniFile, ListOperations) {
    const TPakIniFile ini = TPakIniFile::FromBytes("[Menu]\n"
                                                   "caption = Open;Close\n"
                                                   "first item\n"
                                                   "action=load*a.htm//nil\n"
                                                   "caption=again\n"
                                                   "[other]\n"
                                                   "[MENU]\n"
                                                   "late=1\n");
    // Each target starts with "left over", so a call that appended instead of replacing would fail
    // the comparison.
    TStrings list = {"left over"}; // the targets are replaced, not appended to
    ini.ReadSections(list);
    // All section names are listed in file order, including the two that differ only in case and
    // the empty "other".
    EXPECT_EQ(list, (TStrings{"Menu", "other", "MENU"}));
    list = {"left over"};
    // Only key names are listed: the duplicate "caption" is kept twice and the bare "first item"
    // is left out. "late" never appears because the first matching section is the one read.
    ini.ReadSection("menu", list);
    EXPECT_EQ(list, (TStrings{"caption", "action", "caption"}));
    list = {"left over"};
    ini.ReadSectionValues("MENU", list);
    // Whole "key=value" lines come back; ';' inside a value is not a comment, so "Open;Close"
    // stays whole.
    EXPECT_EQ(list, (TStrings{"caption=Open;Close", "action=load*a.htm//nil", "caption=again"}));
    list = {"left over"};
    // A missing section and an empty one both leave the target empty, not untouched.
    ini.ReadSection("missing", list);
    EXPECT_TRUE(list.empty());
    list = {"left over"};
    ini.ReadSectionValues("other", list);
    EXPECT_TRUE(list.empty());

    // The engine reads a section's lines in file order, bare lines included.
    const TIniSection* menu = ini.FindSection("mEnU");
    // ASSERT stops the test before Lines is indexed when the section is null or shorter than four
    // lines.
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->Lines.size(), 4u);
    EXPECT_TRUE(menu->Lines[0].IsKey);
    EXPECT_FALSE(menu->Lines[1].IsKey);
    // Text() gives the bare line as written; for a key line it gives the "key=value" form seen in
    // the next check.
    EXPECT_EQ(menu->Lines[1].Text(), "first item");
    EXPECT_EQ(menu->Lines[2].Text(), "action=load*a.htm//nil");
    EXPECT_EQ(ini.FindSection("missing"), nullptr);
}

// 600 sections with numbered names, each looked up in upper case, so a lookup must reach sections
// far down the list. ASSERT stops at the first miss instead of reporting hundreds.
TEST(PakIniFile, ManySectionsEachFound) {
    std::string text;
    for (int i = 0; i < 600; ++i)
        text += "[Object" + std::to_string(i) + "]\ntype=button\nleft=" + std::to_string(i) + "\n";
    const TPakIniFile ini = TPakIniFile::FromBytes(text);
    ASSERT_EQ(ini.Sections().size(), 600u);
    for (int i = 0; i < 600; ++i)
        ASSERT_EQ(ini.ReadString("OBJECT" + std::to_string(i), "Left", ""), std::to_string(i));
}

// A second load must drop the old sections entirely rather than merge with them.
TEST(PakIniFile, LoadFromBytesReplacesTheContent) {
    TPakIniFile ini = TPakIniFile::FromBytes("[old]\nk=1\n");
    ini.LoadFromBytes("[new]\nk=2\n");
    EXPECT_FALSE(ini.SectionExists("old"));
    EXPECT_EQ(ini.ReadString("new", "k", ""), "2");
}

TEST(PakIniFile, ReadByNameFromTheArchive) {
    // Entry names are stored in lower case and opened below in mixed case, so the name lookup must
    // ignore case, Cyrillic letters included.
    TDisc disc({{"struct_main.txt", "[frmMain]\r\ntype = form\r\n"},
                {W("окно.txt"), W("[Окно]\nзаголовок=Да\n")}});
    const TPakIniFile ini("Struct_Main.TXT");
    EXPECT_EQ(ini.ReadString("FRMMAIN", "type", ""), "form");
    const TPakIniFile cyrillic(W("ОКНО.txt"));
    EXPECT_EQ(cyrillic.ReadString(W("окно"), W("Заголовок"), ""), W("Да"));
    // Names that are found raise no dialog.
    EXPECT_TRUE(disc.Dialogs.Messages().empty());

    // A name found neither in the archive nor in the program folder yields an empty reader and
    // exactly one "not found" message.
    const TPakIniFile missing("struct_none.txt");
    EXPECT_TRUE(missing.Sections().empty());
    EXPECT_EQ(disc.Dialogs.Messages(), std::vector<std::string>{NotFound("struct_none.txt")});
}

// The text splitter keeps each line byte for byte. A break ends a line, but a final break adds no
// empty line. LF followed by CR counts as two breaks, while CR LF is one.
TEST(PackStrings, LinesOfAText) {
    struct TCase {
        const char* What;
        std::string Text;
        TStrings Expected;
    };
    const TCase cases[] = {
        {"CR LF, LF and CR", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"final break adds no line", "a\r\n", {"a"}},
        {"empty text", "", {}},
        {"one empty line", "\r\n", {""}},
        {"LF CR is two breaks", "a\n\rb", {"a", "", "b"}},
        {"CR CR LF", "a\r\r\nb", {"a", "", "b"}},
        {"empty lines kept", "\n\nx\n\n", {"", "", "x", ""}},
        {"lines unchanged", "  blanks  \r\n\tTab", {"  blanks  ", "\tTab"}},
        {"NUL ends the text", "x\0y\nz"s, {"x"}},
        {"NUL at the start", "\0abc"s, {}},
        {"Windows-1251 bytes kept", W("Очерк\r\nЁж"), {W("Очерк"), W("Ёж")}},
    };
    // What names the failing case, since all cases share this check.
    for (const auto& c : cases)
        EXPECT_EQ(TextLines(c.Text), c.Expected) << c.What;
}

TEST(PackStrings, LoadByName) {
    // The archive entry holds a NUL after the second line, so "ignored" must not appear in the
    // result.
    TDisc disc({{"file.ind", "doc1.htm\r\ndoc2.htm\r\n\0ignored\r\n"s}});
    EXPECT_EQ(LoadPackStrings("FILE.IND"), (TStrings{"doc1.htm", "doc2.htm"}));
    EXPECT_TRUE(disc.Dialogs.Messages().empty());

    // The file is written into the program folder but is not in the archive, so this load is
    // answered from disk.
    disc.Dir.Write("loose.txt", "one\ntwo");
    EXPECT_EQ(LoadPackStrings("loose.txt"), (TStrings{"one", "two"}));

    // A missing name gives an empty list plus one message; the loads above added none.
    EXPECT_TRUE(LoadPackStrings("absent.ind").empty());
    EXPECT_EQ(disc.Dialogs.Messages(), std::vector<std::string>{NotFound("absent.ind")});
}
