#pragma once
// The case-insensitive half of the host name lookup: which entry of a folder a name component
// means when it does not exist as spelt. A disc authored on Windows is full of such names, and a
// search reads thousands of them from the same few folders, so each folder's listing is kept
// after it was first read, its names folded by the code page's case rules (platform/Codec1251.h):
// a later lookup in the folder costs a hash lookup and a stat or two, not a directory read.
//
// A kept listing is used while the folder's device, inode, modification and change times are
// those it was read at; any entry added, removed or renamed in the folder changes them. A file
// system's timestamps are coarse (a clock tick here, a second on a CD, two on FAT), so a change
// made within the tick after the listing was read may leave them as they were. Two rules cover
// that:
// - an entry the listing names is looked at (stat) before it is returned; when it has gone, the
//   folder is read again;
// - "no such entry" from a listing read less than a grain after the folder's last change is not
//   trusted: the folder is read again (at most for a grain after each change).
// The listings kept are bounded: at most kMaxFolderListings folders and kMaxFolderListingBytes
// (estimated) together, the least recently used dropped first; a folder larger than the bound
// alone is read on each lookup as before.
//
// Not thread-safe: the reader looks names up from its one UI thread only.

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

constexpr size_t kMaxFolderListings = 512;
constexpr size_t kMaxFolderListingBytes = 16 * 1024 * 1024;
// The coarsest timestamp step of the file systems a disc comes on (FAT's two seconds).
constexpr std::chrono::nanoseconds kFolderTimestampGrain = std::chrono::seconds(2);

// The name of an entry of folder (host spelling, "" for the current folder, else ending in "/")
// that equals part (host spelling, one component) without regard to case: a folder when
// wantFolder, else anything but a folder. When several names fold alike, the first in the
// folder's own order that has the wanted kind, as reading the folder finds it. None when there
// is no such entry or the folder cannot be read.
std::optional<std::string> MatchFolderEntry(const std::string& folder, const std::string& part,
                                            bool wantFolder);

// For tests and benchmarks: how many times a folder was read, what is kept now.
struct TFolderListingStats {
    size_t Reads = 0;
    size_t Folders = 0;
    size_t Bytes = 0;
};
TFolderListingStats FolderListingStats();
// Drops every kept listing (the read count stays).
void ClearFolderListings();
// Bounds and timestamp grain in place of the defaults above; a test's own values, restored by
// calling it with the defaults.
void SetFolderListingLimits(size_t folders, size_t bytes, std::chrono::nanoseconds grain);
