#include "platform/HostPath.h"
#include "common/TestSupport.h"
#include "platform/FolderListing.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>

TEST(HostPath, AbsoluteMeansHostAbsolute) {
    EXPECT_TRUE(IsAbsolutePath("/usr/share"));
    EXPECT_FALSE(IsAbsolutePath("\\pics\\x.bmp")); // program-relative to the callers
    EXPECT_FALSE(IsAbsolutePath("docs/a.htm"));
    EXPECT_FALSE(IsAbsolutePath(""));
}

TEST(HostPath, HostSpellingUsesSlashesAndUtf8) {
    EXPECT_EQ(ToHostPath(W("папка\\файл.htm")), "папка/файл.htm");
    EXPECT_EQ(FromHostPath("папка/файл.htm"), W("папка/файл.htm"));
}

namespace {

namespace fs = std::filesystem;

// Each test starts with no listing kept and the default bounds, and leaves the defaults.
class FolderListing : public ::testing::Test {
protected:
    void SetUp() override {
        ClearFolderListings();
        SetDefaults();
    }
    void TearDown() override { SetDefaults(); }
    static void SetDefaults() {
        SetFolderListingLimits(kMaxFolderListings, kMaxFolderListingBytes, kFolderTimestampGrain);
    }
    static size_t Reads() { return FolderListingStats().Reads; }
    // Listings are trusted from the moment they are read; a test that changes a folder waits
    // first until the file system's clock has moved past the folder's change time, as it has
    // long done on a real disc.
    static void TrustListingsAtOnce() {
        SetFolderListingLimits(kMaxFolderListings, kMaxFolderListingBytes, {});
    }
    void WaitPastChangeOf(const fs::path& folder) const {
        struct stat was {};
        ASSERT_EQ(::stat(folder.c_str(), &was), 0);
        const fs::path probe = Scratch.Path() / "tick";
        for (;;) {
            std::ofstream(probe) << "x";
            struct stat now {};
            ASSERT_EQ(::stat(probe.c_str(), &now), 0);
            if (now.st_ctim.tv_sec > was.st_ctim.tv_sec ||
                (now.st_ctim.tv_sec == was.st_ctim.tv_sec &&
                 now.st_ctim.tv_nsec > was.st_ctim.tv_nsec))
                return;
        }
    }
    TTempDir Scratch; // outside the folders looked at
};

std::string Found(const std::optional<std::string>& host, const TTempDir& dir) {
    if (!host)
        return "(none)";
    const std::string root = dir.Path().string() + "/";
    return host->starts_with(root) ? host->substr(root.size()) : *host;
}

} // namespace

TEST_F(FolderListing, ResolvesExactThenWithoutRegardToCase) {
    TTempDir dir;
    for (const char* name : {"Docs/Глава/Essay One.HTM", "Docs/Ёлка.txt", "Docs/Я.htm",
                             "Docs/Глава/Вложенная/Last.Txt", "Mixed/Item/x.txt", "Mixed/ITEM",
                             "Same/a.txt", "Same/A.TXT"})
        dir.Write(name, "x");
    // Of names that fold alike the first in the folder's own order wins, as reading it finds.
    std::string firstAlike;
    for (const auto& entry : fs::directory_iterator(dir.Path() / "Same")) {
        firstAlike = "Same/" + entry.path().filename().string();
        break;
    }
    const std::string base = dir.Folder();
    struct TCase {
        const char* Name;
        bool Folder;
        std::string Expected; // relative to the folder, "(none)" when not found
    };
    const TCase cases[] = {
        {"Docs/Глава/Essay One.HTM", false, "Docs/Глава/Essay One.HTM"},
        {"docs\\глава\\essay one.htm", false, "Docs/Глава/Essay One.HTM"},
        {"DOCS/ГЛАВА/ESSAY ONE.htm", false, "Docs/Глава/Essay One.HTM"},
        {"docs/ёлка.TXT", false, "Docs/Ёлка.txt"},
        {"DOCS/ЁЛКА.txt", false, "Docs/Ёлка.txt"},
        {"docs/я.HTM", false, "Docs/Я.htm"},
        {"docs/глава/вложенная/LAST.TXT", false, "Docs/Глава/Вложенная/Last.Txt"},
        {"DOCS\\ГЛАВА", true, "Docs/Глава"},
        {"docs/глава/ВЛОЖЕННАЯ", true, "Docs/Глава/Вложенная"},
        {"mixed/item", false, "Mixed/ITEM"}, // the file, not the folder that folds alike
        {"mixed/item", true, "Mixed/Item"},
        {"MIXED/ITEM/X.TXT", false, "Mixed/Item/x.txt"},
        {"Same/A.TXT", false, "Same/A.TXT"}, // the exact spelling wins
        {"Same/a.txt", false, "Same/a.txt"},
        {"same/A.txt", false, firstAlike},
        {"docs/глава", false, "(none)"}, // a folder is not a file
        {"docs/ёлка.txt", true, "(none)"},
        {"docs/глава/essay.htm", false, "(none)"},
        {"docs/essay one.htm", false, "(none)"},
        {"docs/глава/essay one.htm/x", false, "(none)"},
        {"nowhere/essay one.htm", false, "(none)"},
        {"docs/е.htm", false, "(none)"}, // е is not ё
    };
    // Twice: the first pass reads the folders, the second uses what was kept; then with nothing
    // kept (each folder larger than the bound), as a folder of a hostile size is looked in.
    for (const size_t bound : {kMaxFolderListingBytes, size_t{0}}) {
        ClearFolderListings();
        SetFolderListingLimits(kMaxFolderListings, bound, kFolderTimestampGrain);
        for (int pass = 0; pass < 2; ++pass) {
            for (const auto& c : cases) {
                const std::string name = base + W(c.Name);
                const auto host = c.Folder ? ResolveHostFolder(name) : ResolveHostFile(name);
                EXPECT_EQ(Found(host, dir), c.Expected)
                    << c.Name << " pass " << pass << " bound " << bound;
                if (!c.Folder) {
                    EXPECT_EQ(HostFileExists(name), c.Expected != "(none)") << c.Name;
                }
            }
        }
    }
}

TEST_F(FolderListing, SeesEntriesAddedRenamedOrRemovedAfterTheFirstLookup) {
    struct TCase {
        const char* What;
        const char* Before;       // the file in "Folder" at the first lookup, or none
        const char* Request;      // looked up before and after the change
        const char* After;        // the file the change leaves, or none
        const char* ExpectBefore; // relative to "Folder", "(none)" when not found
        const char* ExpectAfter;
    };
    const TCase cases[] = {
        {"added", nullptr, "NEW.txt", "New.TXT", "(none)", "Folder/New.TXT"},
        {"removed", "Old.txt", "old.TXT", nullptr, "Folder/Old.txt", "(none)"},
        {"renamed in case", "Old.txt", "old.TXT", "OLD.txt", "Folder/Old.txt", "Folder/OLD.txt"},
        {"renamed away", "Old.txt", "old.TXT", "Other.txt", "Folder/Old.txt", "(none)"},
        {"renamed to", "Other.txt", "old.TXT", "Old.txt", "(none)", "Folder/Old.txt"},
    };
    // First with listings trusted at once (the folder's times tell the change), then with none
    // trusted (a change within the timestamps' grain).
    for (const bool trusted : {true, false}) {
        for (const auto& c : cases) {
            ClearFolderListings();
            if (trusted)
                TrustListingsAtOnce();
            else
                SetFolderListingLimits(kMaxFolderListings, kMaxFolderListingBytes,
                                       std::chrono::hours(1));
            TTempDir dir;
            fs::create_directories(dir.Path() / "Folder");
            dir.Write("Folder/Unrelated.txt", "x");
            if (c.Before)
                dir.Write(std::string("Folder/") + c.Before, "x");
            const std::string name = dir.Folder() + "Folder/" + c.Request;
            EXPECT_EQ(Found(ResolveHostFile(name), dir), c.ExpectBefore) << c.What;
            if (trusted)
                WaitPastChangeOf(dir.Path() / "Folder");
            const fs::path folder = dir.Path() / "Folder";
            if (c.Before && c.After)
                fs::rename(folder / c.Before, folder / c.After);
            else if (c.Before)
                fs::remove(folder / c.Before);
            else
                dir.Write(std::string("Folder/") + c.After, "x");
            const size_t reads = Reads();
            EXPECT_EQ(Found(ResolveHostFile(name), dir), c.ExpectAfter) << c.What;
            EXPECT_EQ(Reads(), reads + 1) << c.What << ": read again once";
            EXPECT_EQ(Found(ResolveHostFile(name), dir), c.ExpectAfter) << c.What;
            if (trusted) {
                EXPECT_EQ(Reads(), reads + 1) << c.What << ": then kept";
            }
        }
    }
}

TEST_F(FolderListing, NameWhoseKindChangedWithoutTheFolderChangingIsLookedAtAgain) {
    TrustListingsAtOnce();
    TTempDir dir;
    dir.Write("Target", "x");
    fs::create_directories(dir.Path() / "Links");
    fs::create_symlink(dir.Path() / "Target", dir.Path() / "Links/Link");
    const std::string name = dir.Folder() + "Links/LINK";
    EXPECT_EQ(Found(ResolveHostFile(name), dir), "Links/Link");
    // The link's folder keeps its times; what the link points to becomes a folder.
    fs::remove(dir.Path() / "Target");
    fs::create_directories(dir.Path() / "Target");
    EXPECT_EQ(Found(ResolveHostFile(name), dir), "(none)");
    EXPECT_EQ(Found(ResolveHostFolder(name), dir), "Links/Link");
    // A link to nothing is still an entry that is not a folder, as reading the folder sees it.
    fs::remove(dir.Path() / "Target");
    EXPECT_EQ(Found(ResolveHostFolder(name), dir), "(none)");
    const size_t reads = Reads();
    EXPECT_EQ(Found(ResolveHostFile(name), dir), "Links/Link");
    EXPECT_EQ(Reads(), reads); // not taken for an entry that has gone
}

TEST_F(FolderListing, KeepsAtMostItsBoundLeastRecentlyUsedDroppedFirst) {
    TTempDir dir;
    for (const char* folder : {"a", "b", "c"})
        dir.Write(std::string(folder) + "/File.txt", "x");
    const auto look = [&](const char* folder) {
        EXPECT_TRUE(HostFileExists(dir.Folder() + folder + "/FILE.TXT")) << folder;
    };
    SetFolderListingLimits(2, kMaxFolderListingBytes, kFolderTimestampGrain);
    look("a");
    look("b");
    look("a");
    look("c"); // b goes: a was used after it
    EXPECT_EQ(FolderListingStats().Folders, 2u);
    size_t reads = Reads();
    look("a");
    EXPECT_EQ(Reads(), reads);
    look("b");
    EXPECT_EQ(Reads(), reads + 1);
    EXPECT_EQ(FolderListingStats().Folders, 2u);

    // A folder larger than the bytes allowed is read on each lookup, and still found in.
    ClearFolderListings();
    SetFolderListingLimits(kMaxFolderListings, 64, kFolderTimestampGrain);
    reads = Reads();
    look("a");
    look("a");
    EXPECT_EQ(Reads(), reads + 2);
    EXPECT_EQ(FolderListingStats().Folders, 0u);
    EXPECT_EQ(FolderListingStats().Bytes, 0u);
}

// A disc authored on Windows: every name differs in case from the file's. Each folder is read
// once, however many names are looked up in it, and whether or not the folder just changed.
TEST_F(FolderListing, ManyNamesOfOtherCaseReadEachFolderOnce) {
    TTempDir dir;
    constexpr int kEssays = 400;
    for (int i = 0; i < kEssays; ++i)
        dir.Write("Essays/Essay" + std::to_string(i) + ".HTM", "x");
    const size_t reads = Reads();
    for (int pass = 0; pass < 3; ++pass)
        for (int i = 0; i < kEssays; ++i)
            ASSERT_TRUE(HostFileExists(dir.Folder() + "essays\\essay" + std::to_string(i) + ".htm"))
                << i;
    EXPECT_EQ(Reads(), reads + 2); // the disc's folder ("essays") and "Essays"
}

TEST(HostPath, ReadHostFileReadsWholeFileAndReportsMissing) {
    TTempDir dir;
    std::string bytes("a\0b\r\nc", 6);
    dir.Write("f.bin", bytes);
    std::string out = "old";
    EXPECT_TRUE(ReadHostFile(dir.Folder() + "F.BIN", out));
    EXPECT_EQ(out, bytes);
    EXPECT_FALSE(ReadHostFile(dir.Folder() + "none.bin", out));
    EXPECT_TRUE(out.empty());
}

TEST(HostPath, ProgramFolderOverrideHasTrailingSeparator) {
    TTempDir dir;
    SetProgramFolderOverride(dir.Path().string());
    EXPECT_EQ(ProgramFolder(), dir.Folder());
    SetProgramFolderOverride("");
    EXPECT_FALSE(ProgramFolder().empty());
    EXPECT_EQ(ProgramFolder().back(), '/');
}

TEST(DriveKind, FromMountTable) {
    const char* mounts = "/dev/vda1 / ext4 rw 0 0\n"
                         "tmpfs /tmp tmpfs rw 0 0\n"
                         "/dev/sr0 /media/cdrom iso9660 ro 0 0\n"
                         "/dev/sdb1 /media/usb vfat rw 0 0\n"
                         "server:/x /mnt/net nfs4 rw 0 0\n"
                         "/dev/loop0 /mnt/My\\040Disc udf ro 0 0\n"
                         "/dev/sdc1 /data ext4 rw 0 0\n";
    auto removable = [](const std::string& device) { return device == "sdb"; };
    struct TCase {
        const char* Path;
        int Kind;
    };
    const TCase cases[] = {{"/home/u", dkFixed},        {"/tmp/x", dkRamDisk},
                           {"/media/cdrom/a", dkCdRom}, {"/media/cdromx", dkFixed},
                           {"/media/usb", dkRemovable}, {"/mnt/net/y", dkNetwork},
                           {"/mnt/My Disc/z", dkCdRom}, {"/data/z", dkFixed}};
    for (const auto& c : cases)
        EXPECT_EQ(DriveKindFromMounts(mounts, c.Path, +removable), c.Kind) << c.Path;
}
