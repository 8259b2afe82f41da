#include "platform/FolderListing.h"

#include "platform/Codec1251.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <list>
#include <unordered_map>
#include <vector>

namespace {

constexpr uint32_t kNoEntry = UINT32_MAX;
// What one kept name costs beyond its bytes: its string, hash node, bucket and chain link.
constexpr size_t kBytesPerName = 128;
constexpr size_t kBytesPerFolder = 256;

int64_t Nanoseconds(const timespec& t) {
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// What changes when an entry of the folder is added, removed or renamed, or the folder itself is
// replaced (the change time cannot be set back by anyone).
struct TFolderStamp {
    dev_t Device = 0;
    ino_t Inode = 0;
    int64_t Modified = 0;
    int64_t Changed = 0;
    bool operator==(const TFolderStamp&) const = default;
};

std::optional<TFolderStamp> StampOf(const std::string& folder) {
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return TFolderStamp{st.st_dev, st.st_ino, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)};
}

struct TListing {
    std::string Folder;
    TFolderStamp Stamp;
    // "No such entry" may be trusted: the folder had not changed for a grain when it was read.
    bool Settled = false;
    std::vector<std::string> Names;                  // the folder's own order
    std::vector<uint32_t> Next;                      // the next name that folds alike, or kNoEntry
    std::unordered_map<std::string, uint32_t> First; // folded name -> its first name
    size_t Bytes = 0;
};

struct TCache {
    std::list<TListing> Listings; // most recently used first
    std::unordered_map<std::string, std::list<TListing>::iterator> ByFolder;
    size_t Bytes = 0;
    size_t Reads = 0;
    size_t MaxFolders = kMaxFolderListings;
    size_t MaxBytes = kMaxFolderListingBytes;
    std::chrono::nanoseconds Grain = kFolderTimestampGrain;

    void Drop(std::list<TListing>::iterator it) {
        Bytes -= it->Bytes;
        ByFolder.erase(it->Folder);
        Listings.erase(it);
    }
    void Trim() {
        while (!Listings.empty() && (Listings.size() > MaxFolders || Bytes > MaxBytes))
            Drop(std::prev(Listings.end()));
    }
    void Keep(TListing&& listing) {
        if (listing.Bytes > MaxBytes || MaxFolders == 0)
            return;
        Bytes += listing.Bytes;
        Listings.push_front(std::move(listing));
        ByFolder[Listings.front().Folder] = Listings.begin();
        Trim();
    }
};

TCache& Cache() {
    static TCache cache;
    return cache;
}

std::string Folded(std::string_view hostName) {
    return cp1251::Lower(cp1251::FromUtf8(hostName));
}

// Reads the folder's names in its own order, each chained to the earlier ones that fold alike.
bool ReadListing(const std::string& openName, TListing& out) {
    DIR* dir = ::opendir(openName.c_str());
    if (!dir)
        return false;
    ++Cache().Reads;
    std::vector<uint32_t> last; // per First entry: the latest name of its chain
    bool ok = true;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            ok = errno == 0;
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        const auto index = static_cast<uint32_t>(out.Names.size());
        out.Names.emplace_back(name);
        out.Next.push_back(kNoEntry);
        out.Bytes += kBytesPerName + 2 * name.size();
        const auto [it, added] = out.First.try_emplace(Folded(name), index);
        if (added) {
            last.push_back(index);
            continue;
        }
        // Rare (names that differ only in case): walk to the chain's end.
        uint32_t tail = it->second;
        while (out.Next[tail] != kNoEntry)
            tail = out.Next[tail];
        out.Next[tail] = index;
    }
    ::closedir(dir);
    out.Bytes += kBytesPerFolder + out.Folder.size();
    return ok;
}

enum class TKind { Gone, Folder, Other };

// As reading the folder would see the entry now: a link counts as what it points to, a link to
// nothing (or one that cannot be followed) as something other than a folder.
TKind KindOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? TKind::Folder : TKind::Other;
    if (::lstat(path.c_str(), &st) == 0)
        return TKind::Other;
    return errno == ENOENT || errno == ENOTDIR ? TKind::Gone : TKind::Other;
}

enum class TPick { Found, None, Stale };

// The first name of the chain with the wanted kind. A kept listing whose name has gone is stale;
// a fresh one just passes over it (removed while it was being read).
TPick Pick(const TListing& listing, const std::string& folded, bool wantFolder, bool fresh,
           std::string& found) {
    const auto it = listing.First.find(folded);
    if (it == listing.First.end())
        return TPick::None;
    for (uint32_t i = it->second; i != kNoEntry; i = listing.Next[i]) {
        const TKind kind = KindOf(listing.Folder + listing.Names[i]);
        if (kind == TKind::Gone) {
            if (!fresh)
                return TPick::Stale;
            continue;
        }
        if ((kind == TKind::Folder) == wantFolder) {
            found = listing.Names[i];
            return TPick::Found;
        }
    }
    return TPick::None;
}

int64_t Now() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

} // namespace

std::optional<std::string> MatchFolderEntry(const std::string& folder, const std::string& part,
                                            bool wantFolder) {
    TCache& cache = Cache();
    const std::string openName = folder.empty() ? std::string(".") : folder;
    const std::string folded = Folded(part);
    std::string found;
    // Taken before the folder's stamp: a change after this moment gets a later change time.
    const int64_t now = Now();
    const auto stamp = StampOf(openName);
    if (const auto kept = cache.ByFolder.find(folder); kept != cache.ByFolder.end()) {
        const auto it = kept->second;
        if (stamp && it->Stamp == *stamp) {
            cache.Listings.splice(cache.Listings.begin(), cache.Listings, it);
            const TPick pick = Pick(*it, folded, wantFolder, false, found);
            if (pick == TPick::Found)
                return found;
            if (pick == TPick::None && it->Settled)
                return std::nullopt;
        }
        cache.Drop(it);
    }
    TListing listing;
    listing.Folder = folder;
    if (!ReadListing(openName, listing))
        return std::nullopt;
    const TPick pick = Pick(listing, folded, wantFolder, true, found);
    if (stamp) {
        listing.Stamp = *stamp;
        listing.Settled = stamp->Changed <= now - cache.Grain.count();
        cache.Keep(std::move(listing));
    }
    if (pick == TPick::Found)
        return found;
    return std::nullopt;
}

TFolderListingStats FolderListingStats() {
    const TCache& cache = Cache();
    return {cache.Reads, cache.Listings.size(), cache.Bytes};
}

void ClearFolderListings() {
    TCache& cache = Cache();
    cache.Listings.clear();
    cache.ByFolder.clear();
    cache.Bytes = 0;
}

void SetFolderListingLimits(size_t folders, size_t bytes, std::chrono::nanoseconds grain) {
    TCache& cache = Cache();
    cache.MaxFolders = folders;
    cache.MaxBytes = bytes;
    cache.Grain = grain;
    cache.Trim();
}
