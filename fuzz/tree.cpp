// Tree files and line lists. The lines of the input (split as every list file is) are placed as
// the topic tree places them, in both layouts, and loaded as a checkable tree's file; the trees
// are then walked, searched and opened. The placing lives in the tree control, so the control is
// made here, offscreen.
#include "FuzzQt.h"
#include "FuzzSupport.h"
#include "SkinControl/SkTree.h"
#include "archive/ResourceLoaders.h"

#include <QTreeWidgetItemIterator>

namespace {

// The depth of every node stays within the control's limit.
void CheckDepths(QTreeWidget& tree) {
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
        int depth = 0;
        for (const QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent())
            ++depth;
        FUZZ_CHECK(depth < TSkTree::kMaxDepth);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnsureQtApplication();
    QuietDialogs();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const bool captionFirst = data[0] & 1;
    const bool openBlock = data[0] & 2;
    const std::string_view text = AsText(data + 1, size - 1);
    const TStrings lines = TextLines(text);

    TSkTree tree(nullptr);
    tree.CaptionFirst = captionFirst;
    tree.OpenBlock = openBlock;
    tree.ParseTreeLines(lines);
    FUZZ_CHECK(tree.NodeRecords.size() == lines.size());
    CheckDepths(tree);
    for (size_t i = 0; i < tree.NodeRecords.size(); ++i) {
        const QTreeWidgetItem* node = tree.NodeRecords[i]->Node;
        FUZZ_CHECK(tree.AbsoluteIndex(node) == static_cast<int>(i));
        FUZZ_CHECK(tree.NodeAtAbsoluteIndex(static_cast<int>(i)) == node);
    }
    tree.SelectFirst();
    for (size_t i = 0; i < 4 && i < lines.size(); ++i)
        tree.SelectNext();
    if (!lines.empty())
        (void)tree.FastFind(lines.back());
    tree.ExpandAllNodes();
    tree.CollapseAllNodes();

    // The checkable tree reads its file by name: the input as a file of this process.
    const std::string& file = ScratchFile(".txt");
    WriteScratch(file, text);
    TSkTreeEx checkable(nullptr);
    checkable.CheckBoxes = captionFirst;
    checkable.LoadTreeExFile(file);
    CheckDepths(checkable);
    checkable.CheckAll();
    checkable.SelectNext();
    return 0;
}
