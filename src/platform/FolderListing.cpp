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

// A name of the wanted kind that is there now, or, when it has gone, the reason to say so.
enum class TPick { Found, None, Gone };
TPick PickName(const std::string& folder, const std::string& name, bool wantFolder) {
    const TKind kind = KindOf(folder + name);
    if (kind == TKind::Gone)
        return TPick::Gone;
    return (kind == TKind::Folder) == wantFolder ? TPick::Found : TPick::None;
}

// Reads the folder's names in its own order, each chained to the earlier ones that fold alike,
// and finds on the way the first that folds to the name wanted and has the wanted kind (one
// removed while the folder is read is passed over). Names past maxBytes are not kept: the rest
// is only scanned for the answer, in constant memory. False when the folder cannot be read.
bool ReadListing(const std::string& openName, const std::string& folded, bool wantFolder,
                 size_t maxBytes, TListing& out, std::optional<std::string>& found) {
    DIR* dir = ::opendir(openName.c_str());
    if (!dir)
        return false;
    ++Cache().Reads;
    bool keeping = true;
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
        std::string key = Folded(name);
        if (!found && key == folded &&
            PickName(out.Folder, std::string(name), wantFolder) == TPick::Found)
            found = std::string(name);
        if (!keeping) {
            if (found)
                break;
            continue;
        }
        out.Bytes += kBytesPerName + 2 * name.size();
        if (out.Bytes > maxBytes) {
            keeping = false;
            decltype(out.Names)().swap(out.Names);
            decltype(out.Next)().swap(out.Next);
            decltype(out.First)().swap(out.First);
            if (found)
                break;
            continue;
        }
        const auto index = static_cast<uint32_t>(out.Names.size());
        out.Names.emplace_back(name);
        out.Next.push_back(kNoEntry);
        const auto [it, added] = out.First.try_emplace(std::move(key), index);
        if (added)
            continue;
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

// The first name of a kept listing's chain with the wanted kind; stale when one has gone.
TPick PickKept(const TListing& listing, const std::string& folded, bool wantFolder,
               std::string& found) {
    const auto it = listing.First.find(folded);
    if (it == listing.First.end())
        return TPick::None;
    for (uint32_t i = it->second; i != kNoEntry; i = listing.Next[i]) {
        const TPick pick = PickName(listing.Folder, listing.Names[i], wantFolder);
        if (pick == TPick::Gone)
            return pick;
        if (pick == TPick::Found) {
            found = listing.Names[i];
            return pick;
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
    // Taken before the folder's stamp: a change after this moment gets a later change time.
    const int64_t now = Now();
    const auto stamp = StampOf(openName);
    if (const auto kept = cache.ByFolder.find(folder); kept != cache.ByFolder.end()) {
        const auto it = kept->second;
        if (stamp && it->Stamp == *stamp) {
            cache.Listings.splice(cache.Listings.begin(), cache.Listings, it);
            std::string found;
            const TPick pick = PickKept(*it, folded, wantFolder, found);
            if (pick == TPick::Found)
                return found;
            if (pick == TPick::None && it->Settled)
                return std::nullopt;
        }
        cache.Drop(it);
    }
    TListing listing;
    listing.Folder = folder;
    std::optional<std::string> result;
    if (!ReadListing(openName, folded, wantFolder, cache.MaxBytes, listing, result))
        return std::nullopt;
    if (stamp) {
        listing.Stamp = *stamp;
        listing.Settled = stamp->Changed <= now - cache.Grain.count();
        cache.Keep(std::move(listing));
    }
    return result;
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
