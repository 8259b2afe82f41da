/*
 * Splits one tree-file line into its level and fields, and gives each line its parent from the
 * levels seen so far, so Place must get the lines in file order.
 */
#include "structure/TreeFile.h"

#include "archive/Utils.h"

TTreeLine ReadTreeLine(const std::string& line, TTreeLayout layout) {
    TTreeLine out;
    // Each tab or blank counts one level, mixed freely: "\t A;b" has level 2.
    while (out.Level < line.size() && (line[out.Level] == '\t' || line[out.Level] == ' '))
        ++out.Level;
    std::string rest = line.substr(out.Level);
    switch (layout) {
    case TTreeLayout::CaptionFirst:
        out.Caption = SplitHead(rest, ";");
        out.Document = Trim(SplitHead(rest, ";"));
        out.Picture = Trim(rest);
        break;
    case TTreeLayout::DocumentFirst:
        out.Document = Trim(SplitHead(rest, ";"));
        out.Caption = SplitHead(rest, ";");
        break;
    case TTreeLayout::CheckTree:
        out.Caption = SplitHead(rest, ";");
        out.Document = std::move(rest);
        break;
    }
    return out;
}

size_t TTreePlacer::Place(size_t level) {
    if (Lines == 0)
        level = 0; // the first line is a top node whatever its indent
    while (!Path.empty() && Path.back().Level >= level)
        Path.pop_back();
    if (Path.size() >= MaxDepth)
        Path.pop_back();
    const size_t parent = Path.empty() ? kNoParent : Path.back().Line;
    Path.push_back({Lines++, level});
    return parent;
}
