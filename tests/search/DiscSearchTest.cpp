#include "search/DiscSearch.h"

#include "common/TestSupport.h"
#include "platform/FolderListing.h"
#include "platform/HostPath.h"
#include "platform/MemoryServices.h"

#include <gtest/gtest.h>

// A loose disc authored on Windows: no archive, and every folder and file name on disk differs
// in letter case from the name "file.ind" gives. The search finds every document and reads each
// folder once, not once per document.
TEST(DiscSearch, LooseDiscWithNamesOfOtherCaseReadsEachFolderOnce) {
    TTempDir disc;
    TRecordingDialogs dialogs;
    TDialogsGuard guard{&dialogs};
    constexpr int kEssays = 320;
    std::string index;
    for (int i = 0; i < kEssays; ++i) {
        const std::string number = std::to_string(i);
        index += "essays\\essay" + number + ".htm#;#" + number + "\r\n";
        disc.Write("Essays/Essay" + number + ".HTM",
                   i % 40 == 0 ? W("<p>редкое слово</p>") : "<p>text</p>");
    }
    disc.Write("file.ind", index);
    CloseArchive();
    SetProgramFolderOverride(disc.Folder());
    ClearFolderListings();
    const size_t reads = FolderListingStats().Reads;

    TDiscSearch search(W("редкое"));
    search.Run(ReadSearchIndex());
    TDiscSearch again(W("редкое"));
    again.Run(ReadSearchIndex());

    EXPECT_EQ(search.DocumentsRead, static_cast<size_t>(kEssays));
    EXPECT_EQ(search.Hits.size(), static_cast<size_t>(kEssays / 40));
    EXPECT_EQ(again.Hits, search.Hits);
    EXPECT_TRUE(dialogs.Messages().empty());
    // The disc's folder (for "essays" and the absent archive) and "Essays".
    EXPECT_EQ(FolderListingStats().Reads, reads + 2);
    SetProgramFolderOverride("");
}
