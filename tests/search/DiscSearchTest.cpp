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

// Documents saved as UTF-8 (declared by a meta charset or a byte order mark) or KOI8-R are found
// by their text as the view shows it, from an index saved as UTF-8 with a byte order mark; a
// character without a Windows-1251 form counts as its numeric reference does (its code's low
// byte), and a page that only declares nothing stays Windows-1251.
TEST(DiscSearch, DocumentsInOtherEncodings) {
    TTempDir disc;
    TRecordingDialogs dialogs;
    TDialogsGuard guard{&dialogs};
    disc.Write("file.ind", "\xEF\xBB\xBF"
                           "utf8.htm#;#Юникод\r\nbom.htm#;#БОМ\r\n"
                           "koi8.htm#;#КОИ\r\ncp.htm#;#Windows\r\nmojibake.htm#;#Без метки\r\n");
    disc.Write("utf8.htm", "<html><head><meta charset=\"utf-8\"><title>Заголовок</title></head>"
                           "<body><p>Тихая РЕКА течёт, 中</p></body></html>");
    disc.Write("bom.htm", "\xEF\xBB\xBF<p>Тихий лес</p>");
    // "Тихая река" in KOI8-R.
    disc.Write("koi8.htm", "<meta charset=koi8-r><p>\xF4\xC9\xC8\xC1\xD1 \xD2\xC5\xCB\xC1</p>");
    disc.Write("cp.htm", W("<p>тихая река</p>"));
    disc.Write("mojibake.htm", "<p>тихая река</p>"); // UTF-8 that says nothing: not found
    CloseArchive();
    SetProgramFolderOverride(disc.Folder());
    ClearFolderListings();

    struct TCase {
        std::string Text;
        TStrings Hits;
    };
    const TCase cases[] = {
        {W("тихая река"), {W("utf8.htm#;#Юникод"), W("koi8.htm#;#КОИ"), W("cp.htm#;#Windows")}},
        {W("тихий"), {W("bom.htm#;#БОМ")}},
        {W("заголовок"), {}}, // the title is skipped in every encoding
        // 中 is U+4E2D: as "&#20013;" it reads as the byte 0x2D, "-".
        {W("течёт, -"), {W("utf8.htm#;#Юникод")}},
    };
    for (const auto& c : cases) {
        TDiscSearch search(c.Text);
        search.Run(ReadSearchIndex());
        EXPECT_EQ(search.Hits, c.Hits) << cp1251::ToUtf8(c.Text);
    }
    EXPECT_TRUE(dialogs.Messages().empty());
    SetProgramFolderOverride("");
}
