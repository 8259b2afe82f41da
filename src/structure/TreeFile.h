#pragma once
// Tree files: one node a line, its level the tabs and blanks in front of it, its fields cut at
// ";". Three layouts share the format:
//  - caption first ("caption;document;picture"): the main tree;
//  - document first ("document;caption", the rest ignored): the other trees;
//  - the check tree ("caption;document"): everything after the first ";" is the document, as
//    written, and a line without one is a heading that opens nothing.
// A node lies under the nearest line above it with a smaller level, the first line is always a
// top node, and nesting past a maximum depth puts the node beside its deepest ancestor instead.
// Qt-free: the tree controls build their items from this, the disc checker reads the same fields.

#include <cstddef>
#include <string>
#include <vector>

enum class TTreeLayout { CaptionFirst, DocumentFirst, CheckTree };

struct TTreeLine {
    size_t Level = 0;
    std::string Caption;  // as written
    std::string Document; // trimmed, apart from the check tree's
    std::string Picture;  // caption first only, trimmed
};

TTreeLine ReadTreeLine(const std::string& line, TTreeLayout layout);

constexpr size_t kNoParent = static_cast<size_t>(-1);

// Where each line's node goes: the index of its parent line, or kNoParent for a top node. The
// walk keeps only the path to the current node, so any number of lines costs linear time.
class TTreePlacer {
public:
    explicit TTreePlacer(size_t maxDepth) : MaxDepth(maxDepth) {}
    // The parent of the next line, which has that level.
    size_t Place(size_t level);

private:
    struct TStep {
        size_t Line;
        size_t Level;
    };
    size_t MaxDepth;
    size_t Lines = 0;
    std::vector<TStep> Path; // top first; levels strictly increase
};
