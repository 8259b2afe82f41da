#include "structure/TreeFile.h"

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
