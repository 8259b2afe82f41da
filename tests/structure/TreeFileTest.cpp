#include "structure/TreeFile.h"

#include "archive/DiscFixture.h"
#include "archive/PakIniFile.h"
#include "archive/ResourceLoaders.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TLineCase {
    const char* Line;
    TTreeLayout Layout;
    size_t Level;
    const char* Caption;
    const char* Document;
    const char* Picture;
};

// The fields each layout cuts, as the trees and the disc checker read them.
const TLineCase kLineCases[] = {
    {"Caption;essays\\a.htm;pics\\p.bmp", TTreeLayout::CaptionFirst, 0, "Caption", "essays\\a.htm",
     "pics\\p.bmp"},
    {"\t\t Caption ; a.htm ; p.bmp ", TTreeLayout::CaptionFirst, 3, "Caption ", "a.htm", "p.bmp"},
    {"Caption only", TTreeLayout::CaptionFirst, 0, "Caption only", "", ""},
    {"a.htm;Caption;ignored;more", TTreeLayout::DocumentFirst, 0, "Caption", "a.htm", ""},
    {"  a.htm ", TTreeLayout::DocumentFirst, 2, "", "a.htm", ""},
    {"\tCaption; b.htm;#x", TTreeLayout::CheckTree, 1, "Caption", " b.htm;#x", ""},
    {"Heading", TTreeLayout::CheckTree, 0, "Heading", "", ""},
    {"", TTreeLayout::CaptionFirst, 0, "", "", ""},
    {"\t \t", TTreeLayout::DocumentFirst, 3, "", "", ""},
};

TEST(TreeFile, LinesAreCutAsTheirLayoutSays) {
    for (const TLineCase& c : kLineCases) {
        SCOPED_TRACE(c.Line);
        const TTreeLine line = ReadTreeLine(c.Line, c.Layout);
        EXPECT_EQ(line.Level, c.Level);
        EXPECT_EQ(line.Caption, c.Caption);
        EXPECT_EQ(line.Document, c.Document);
        EXPECT_EQ(line.Picture, c.Picture);
    }
}

std::vector<size_t> Parents(const std::vector<size_t>& levels, size_t maxDepth) {
    TTreePlacer placer(maxDepth);
    std::vector<size_t> parents;
    for (const size_t level : levels)
        parents.push_back(placer.Place(level));
    return parents;
}

TEST(TreeFile, EachLineGoesUnderTheNearestShallowerLine) {
    constexpr size_t N = kNoParent;
    // An indented first line is a top node; a line deeper by several levels is still a child;
    // going back out finds the ancestor with a smaller level.
    EXPECT_EQ(Parents({2, 3, 5, 4, 1, 0, 1}, 100), (std::vector<size_t>{N, 0, 1, 1, 0, N, 5}));
    // Siblings at the top and an equal level.
    EXPECT_EQ(Parents({0, 0, 1, 1}, 100), (std::vector<size_t>{N, N, 1, 1}));
}

TEST(TreeFile, NestingPastTheMaximumStaysBesideTheDeepestAncestor) {
    std::vector<size_t> levels;
    for (size_t i = 0; i < 10; ++i)
        levels.push_back(i);
    const std::vector<size_t> parents = Parents(levels, 3);
    // Depth 0, 1, 2 nest; from then on each line replaces the deepest one on the path.
    EXPECT_EQ(parents, (std::vector<size_t>{kNoParent, 0, 1, 1, 1, 1, 1, 1, 1, 1}));
}

} // namespace

// A tree file and a structure file saved as UTF-8 with a byte order mark read as the same files
// in Windows-1251: the mark is no part of the first line, so the first node keeps its caption
// and its level.
TEST(TreeFile, Utf8FilesWithAByteOrderMark) {
    const std::string bom = "\xEF\xBB\xBF";
    TDisc disc({{"tree2.txt", bom + "essays\\а.htm;Первый очерк\r\n\tessays\\б.htm;Второй\r\n"},
                {"struct_main.txt", bom + "[Главное]\r\ntype=form\r\ncaption=Очерки\r\n"}});
    const TStrings lines = LoadPackStrings("tree2.txt");
    ASSERT_EQ(lines.size(), 2u);
    const TTreeLine first = ReadTreeLine(lines[0], TTreeLayout::DocumentFirst);
    EXPECT_EQ(first.Level, 0u);
    EXPECT_EQ(first.Document, W("essays\\а.htm"));
    EXPECT_EQ(first.Caption, W("Первый очерк"));
    const TTreeLine second = ReadTreeLine(lines[1], TTreeLayout::DocumentFirst);
    EXPECT_EQ(second.Level, 1u);
    EXPECT_EQ(second.Caption, W("Второй"));

    const TPakIniFile structure("struct_main.txt");
    EXPECT_EQ(structure.ReadString(W("главное"), "caption", ""), W("Очерки"));
    EXPECT_TRUE(disc.Dialogs.Messages().empty());
}
