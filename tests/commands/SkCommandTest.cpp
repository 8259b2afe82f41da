/*
 * Tests TSkCommand and GetParam. TSkCommand splits a string on "//" into commands and each command
 * on "*" into a lower-cased name and its parameters. GetParam returns a parameter as written or,
 * for an open_file parameter, asks the dialog service for a file. Parse results are read through
 * Count, Items, Rest and CommandText. The GetParam tests install recording dialogs with
 * TDialogsGuard so that each prompt and its filter can be checked.
 */
#include "commands/SkCommand.h"
#include "common/TestSupport.h"
#include "platform/MemoryServices.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// One expected command: the name, the raw text after its first "*", the non-empty parameters, and
// the unparsed text after its "//".
struct TExpected {
    std::string Name, ParamText;
    TStrings Params;
    std::string Rest;
};

struct TParseCase {
    std::string Text;
    std::vector<TExpected> Commands;
};

// Lets gtest print a parameterised case as its quoted input instead of raw bytes.
void PrintTo(const TParseCase& c, std::ostream* os) {
    *os << '"' << c.Text << '"';
}

// A segment with no name, from separators alone or a leading "*", yields no command. Empty
// parameters are dropped from Params but kept in ParamText: "tree**x*" gives tree and x. In
// "a////b" the first "//" ends a, so its Rest is "//b", and the empty segment after it is skipped.
std::vector<TParseCase> ParseCases() {
    return {
        {"tree_go_history*tree*3", {{"tree_go_history", "tree*3", {"tree", "3"}, ""}}},
        {"html_go_history*html*0//load",
         {{"html_go_history", "html*0", {"html", "0"}, "load"}, {"load", "", {}, ""}}},
        {"tree_go*tree**x*", {{"tree_go", "tree**x*", {"tree", "x"}, ""}}},
        {"//load", {{"load", "", {}, ""}}},
        // Empty and separator-only strings, and segments without a name.
        {"", {}},
        {"//", {}},
        {"*", {}},
        {"**", {}},
        {"////", {}},
        {"*//*//", {}},
        {"*load*x", {}},
        {"//*x//", {}},
        {"a////b", {{"a", "", {}, "//b"}, {"b", "", {}, ""}}},
        {"a//", {{"a", "", {}, ""}}},
        {"load*", {{"load", "", {}, ""}}},
        // Names are lower-cased, Cyrillic and Ё too; parameters keep their case.
        {"Tree_GO*Tree*TREE", {{"tree_go", "Tree*TREE", {"Tree", "TREE"}, ""}}},
        {W("ЗАГРУЗИТЬ*Документ//ЁЛКА"),
         {{W("загрузить"), W("Документ"), {W("Документ")}, W("ЁЛКА")}, {W("ёлка"), "", {}, ""}}},
        // Nothing is trimmed.
        {" tree_go*tree", {{" tree_go", "tree", {"tree"}, ""}}},
        {"load* x * //next ", {{"load", " x * ", {" x ", " "}, "next "}, {"next ", "", {}, ""}}},
        // Rest holds every command still to come, unparsed.
        {"a*1//B*2//c*3",
         {{"a", "1", {"1"}, "B*2//c*3"}, {"b", "2", {"2"}, "c*3"}, {"c", "3", {"3"}, ""}}},
        // A URL's "//" ends the command like any other.
        {"load*http://site.ru/A.htm",
         {{"load", "http:", {"http:"}, "site.ru/A.htm"}, {"site.ru/a.htm", "", {}, ""}}},
    };
}

class ParseTest : public ::testing::TestWithParam<TParseCase> {};

// Count and Items must agree on the size, and Rest is compared for every command, not just the
// last.
TEST_P(ParseTest, GivesTheCommandsInOrder) {
    const TParseCase& c = GetParam();
    const TSkCommand parsed(c.Text);
    ASSERT_EQ(parsed.Count(), static_cast<int>(c.Commands.size()));
    ASSERT_EQ(parsed.Items().size(), c.Commands.size());
    for (size_t i = 0; i < c.Commands.size(); ++i) {
        SCOPED_TRACE(i);
        const RCommand& got = parsed.Items()[i];
        EXPECT_EQ(got.Name, c.Commands[i].Name);
        EXPECT_EQ(got.ParamText, c.Commands[i].ParamText);
        EXPECT_EQ(got.Params, c.Commands[i].Params);
        EXPECT_EQ(parsed.Rest(static_cast<int>(i)), c.Commands[i].Rest);
    }
}

INSTANTIATE_TEST_SUITE_P(CommandStrings, ParseTest, ::testing::ValuesIn(ParseCases()));

// Parse replaces the earlier commands rather than adding to them, and a string of separators
// leaves none.
TEST(SkCommand, ParseReplacesTheEarlierList) {
    TSkCommand parsed("a*1//b*2");
    parsed.Parse("c");
    ASSERT_EQ(parsed.Count(), 1);
    EXPECT_EQ(parsed.Items()[0].Name, "c");
    parsed.Parse("//");
    EXPECT_EQ(parsed.Count(), 0);
    EXPECT_TRUE(parsed.Items().empty());
}

TEST(SkCommand, KeepsAtMostTheLimitOfCommands) {
    // Builds n commands, each followed by "//".
    auto commands = [](int n) {
        std::string text;
        for (int i = 0; i < n; ++i)
            text += "c" + std::to_string(i) + "*p//";
        return text;
    };
    // Up to kMaxCommandsPerString commands are kept with Cut false. One more keeps exactly the
    // limit, sets Cut, and the last kept command is the limit-minus-one one. Empty segments do not
    // count toward the limit.
    for (const int n : {kMaxCommandsPerString - 1, kMaxCommandsPerString}) {
        const TSkCommand parsed(commands(n));
        EXPECT_EQ(parsed.Count(), n);
        EXPECT_FALSE(parsed.Cut());
    }
    const TSkCommand parsed(commands(kMaxCommandsPerString + 1));
    EXPECT_EQ(parsed.Count(), kMaxCommandsPerString);
    EXPECT_TRUE(parsed.Cut());
    EXPECT_EQ(parsed.CommandText(kMaxCommandsPerString - 1),
              "c" + std::to_string(kMaxCommandsPerString - 1) + "*p");
    // Segments without a name count for nothing.
    EXPECT_FALSE(TSkCommand(std::string(200000, '/') + "load").Cut());
}

TEST(SkCommand, LongStringsKeepOneCopyOfTheText) {
    // Every command's rest is the one text's tail, read on demand, not a copy per command.
    const std::string text = std::string(200000, 'x') + "//" + "a//b";
    const TSkCommand parsed(text);
    ASSERT_EQ(parsed.Count(), 3);
    // An index past the last command gives an empty rest.
    EXPECT_EQ(parsed.Rest(0), "a//b");
    EXPECT_EQ(parsed.Rest(1), "b");
    EXPECT_EQ(parsed.Rest(2), "");
    EXPECT_EQ(parsed.Rest(3), "");
}

// CommandText lower-cases the name, so LOAD and load agree, but Doc and doc stay different.
TEST(SkCommand, NameCaseDoesNotMatterButParameterCaseDoes) {
    const TSkCommand upper("LOAD*Doc"), lower("load*Doc"), other("load*doc");
    EXPECT_EQ(upper.CommandText(0), lower.CommandText(0));
    EXPECT_NE(lower.CommandText(0), other.CommandText(0));
}

// CommandText rejoins the lower-cased name and the non-empty parameters with "*" and keeps blanks
// untouched. It gives "" for any index outside the list, negative included.
TEST(SkCommand, CommandTextDropsEmptyParametersAndLowersTheName) {
    struct TCase {
        std::string Text;
        int Index;
        std::string Expected;
    };
    const TCase cases[] = {
        {"Tree_Go*tree**X*", 0, "tree_go*tree*X"},
        {"a//B*1***2", 1, "b*1*2"},
        {"load*", 0, "load"},
        {" Load* x ", 0, " load* x "},
        {"", 0, ""},
        {"a", 1, ""},
        {"a", -1, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(TSkCommand(c.Text).CommandText(c.Index), c.Expected);
    }
}

// Only a parameter that is exactly open_file or begins "open_file(" prompts. A leading blank,
// "open_files" or "xopen_file" comes back as written, an index out of range gives "", and no
// dialog is opened by any of them.
TEST(GetParam, PlainParametersComeBackAsWritten) {
    TRecordingDialogs dialogs;
    TDialogsGuard guard(&dialogs);
    const TStrings params = {"Tree", W("Документ"), " open_file(.txt)", "open_files", "xopen_file"};
    struct TCase {
        int Index;
        std::string Expected;
    };
    const TCase cases[] = {
        {0, "Tree"},       {1, W("Документ")}, {2, " open_file(.txt)"},
        {3, "open_files"}, {4, "xopen_file"},  {5, ""},
        {100, ""},         {-1, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Index);
        EXPECT_EQ(GetParam(params, c.Index), c.Expected);
    }
    EXPECT_EQ(GetParam({}, 0), "");
    EXPECT_TRUE(dialogs.Entries.empty());
}

// The filter is "*" plus the parenthesised extension, lower-cased, or "*" alone when there is
// none; a missing ")" or text after it is tolerated. The parameter's name is matched in any case.
// With one answer queued, the first read returns it and the second, which prompts again, gets "".
TEST(GetParam, FileChoiceOpensTheDialogWithItsFilter) {
    struct TCase {
        std::string Command;
        int Index;
        std::string Filter;
    };
    const TCase cases[] = {
        {"save*open_file(.txt)*x", 0, "*.txt"},
        {"copy*src*Open_File(.BMP)", 1, "*.bmp"},
        {"save*open_file", 0, "*"},
        {"save*x*OPEN_FILE()", 1, "*"},
        {"save*open_file(.htm", 0, "*.htm"},
        {"save*open_file(.doc)tail", 0, "*.doc"},
        {W("save*open_file(.ТХТ)"), 0, W("*.тхт")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Command);
        TRecordingDialogs dialogs;
        TDialogsGuard guard(&dialogs);
        dialogs.FileAnswers = {"/home/reader/Chosen File.txt"};
        const TSkCommand parsed(c.Command);
        ASSERT_EQ(parsed.Count(), 1);
        EXPECT_EQ(GetParam(parsed.Items()[0].Params, c.Index), "/home/reader/Chosen File.txt");
        // Read again: the dialog comes up again, and this time the reader cancels.
        EXPECT_EQ(GetParam(parsed.Items()[0].Params, c.Index), "");
        ASSERT_EQ(dialogs.Entries.size(), 2u);
        for (const auto& entry : dialogs.Entries) {
            EXPECT_EQ(entry.Kind, TRecordingDialogs::TKind::OpenFile);
            EXPECT_EQ(entry.Text, c.Filter);
        }
    }
}

TEST(GetParam, OtherParametersOfAFileChoiceCommandOpenNoDialog) {
    TRecordingDialogs dialogs;
    TDialogsGuard guard(&dialogs);
    const TSkCommand parsed("copy*Src*open_file(.txt)");
    // Params are Src and the open_file one, so index 0 is plain and index 2 is past the end;
    // neither prompts.
    EXPECT_EQ(GetParam(parsed.Items()[0].Params, 0), "Src");
    EXPECT_EQ(GetParam(parsed.Items()[0].Params, 2), "");
    EXPECT_TRUE(dialogs.Entries.empty());
}

} // namespace
