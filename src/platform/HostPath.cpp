/*
 * Bridges the program's Windows-1251 names, which may use backslashes and any letter case, to the
 * host's UTF-8 file system. ToHostPath converts a name. Resolve tries it as spelt and, when that
 * fails, walks it component by component, asking MatchFolderEntry for the entry that differs only
 * in case. The read functions open the resolved path once and read it only when it is a regular
 * file within a size bound. The rest find the program folder (which may be overridden) and the
 * data folder, tell what kind of drive holds a path from the mount table, and check whether a name
 * lies within the program folder.
 */
#include "platform/HostPath.h"

#include "platform/Codec1251.h"
#include "platform/FolderListing.h"
#include "platform/PathNames.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Empty means no override, and ProgramFolder uses the executable's folder; otherwise a
// Windows-1251 path made absolute by SetProgramFolderOverride.
std::string gProgramFolderOverride;

std::optional<std::string> Resolve(std::string_view name, bool wantFolder) {
    if (name.empty())
        return std::nullopt;
    const std::string host = ToHostPath(name);
    std::error_code ec;
    const auto status = fs::status(host, ec);
    // The common case: the name exists as spelt with the wanted kind, and no folder is listed.
    if (!ec && (wantFolder ? fs::is_directory(status) : fs::is_regular_file(status)))
        return host;
    // Walk the components, keeping those that exist as spelt.
    std::vector<std::string> parts;
    std::string part;
    // Split on '/': a leading or doubled slash gives empty parts, skipped below, and a trailing
    // slash gives an empty last part.
    for (char c : host) {
        if (c == '/') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    // Between components current is empty or ends in '/', the form MatchFolderEntry takes for a
    // folder.
    std::string current = host[0] == '/' ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& p = parts[i];
        const bool last = i + 1 == parts.size();
        if (p.empty() || p == ".")
            continue;
        std::string candidate = current + p;
        std::error_code probe;
        const auto st = fs::status(candidate, probe);
        // Every component but the last must be a folder; the last must be a folder or a regular
        // file, as asked.
        bool ok = !probe && (last ? (wantFolder ? fs::is_directory(st) : fs::is_regular_file(st))
                                  : fs::is_directory(st));
        // ".." is never matched by case: it either leads to an existing folder or the lookup
        // fails. Example: for "DATA\\Pic.BMP" with data/pic.bmp on disc, DATA fails as spelt and
        // matches "data", current becomes "data/", then Pic.BMP matches "pic.bmp", giving
        // "data/pic.bmp".
        if (!ok && p != "..") {
            auto match = MatchFolderEntry(current, p, !last || wantFolder);
            if (!match)
                return std::nullopt;
            candidate = current + *match;
        } else if (!ok) {
            return std::nullopt;
        }
        current = last ? candidate : candidate + "/";
    }
    return current;
}

} // namespace

bool IsAbsolutePath(std::string_view name) {
#ifdef _WIN32
    // A drive letter ("C:...") or two leading separators count as absolute on Windows.
    return (name.size() >= 2 && name[1] == ':') ||
           (name.size() >= 2 && IsPathSeparator(name[0]) && IsPathSeparator(name[1]));
#else
    return !name.empty() && name[0] == '/';
#endif
}

std::string ToHostPath(std::string_view name) {
    // The code page is converted first, then each backslash becomes '/', so "DATA\\A.TXT" gives
    // "DATA/A.TXT".
    std::string out = cp1251::ToUtf8(name);
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

std::string FromHostPath(std::string_view hostPath) {
    return cp1251::FromUtf8(hostPath);
}

std::optional<std::string> ResolveHostFile(std::string_view name) {
    return Resolve(name, false);
}
std::optional<std::string> ResolveHostFolder(std::string_view name) {
    return Resolve(name, true);
}
bool HostFileExists(std::string_view name) {
    return ResolveHostFile(name).has_value();
}

bool ReadHostFile(std::string_view name, std::string& out) {
    // Cleared first, so out is empty when the name does not resolve.
    out.clear();
    const auto host = ResolveHostFile(name);
    return host && ReadResolvedHostFile(*host, out);
}

bool ReadResolvedHostFile(const std::string& hostPath, std::string& out) {
    return ReadRegularHostFile(hostPath, out) == THostRead::Read;
}

THostRead ReadRegularHostFile(const std::string& hostPath, std::string& out, size_t maxBytes) {
    out.clear();
    // Opened without waiting (a FIFO would block in open itself), then asked what it is: the
    // answer is about the very file opened, whatever the name points to by now.
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return THostRead::Failed;
    struct stat st {};
    THostRead result = THostRead::Read;
    // Checked on the open descriptor, in this order. A FIFO or folder is NotAFile, and a regular
    // file larger than maxBytes is TooLarge, with out left empty in both cases.
    if (::fstat(fd, &st) != 0)
        result = THostRead::Failed;
    else if (!S_ISREG(st.st_mode))
        result = THostRead::NotAFile;
    else if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > maxBytes)
        result = THostRead::TooLarge;
    if (result == THostRead::Read) {
        // Read up to the size fstat gave, so a file that grew afterwards is cut at that size.
        // EINTR retries the read; any other error or end of file stops it.
        out.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break; // shrunk while read: keep what was there
            done += static_cast<size_t>(n);
        }
        out.resize(done);
    }
    ::close(fd);
    // A short read still counts as Read.
    return result;
}

bool IsRegularHostFile(const std::string& hostPath) {
    struct stat st {};
    return ::stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ExecutableFile() {
    std::error_code ec;
    // /proc/self/exe links to the running executable; on error the name is empty.
    const auto exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : FromHostPath(exe.string());
}

std::string ProgramFolder() {
    std::string folder = gProgramFolderOverride;
    if (folder.empty()) {
        folder = paths::FolderOf(ExecutableFile());
    }
    // Ends in a separator so callers can append a file name.
    if (folder.empty() || !IsPathSeparator(folder.back()))
        folder += '/';
    return folder;
}

void SetProgramFolderOverride(const std::string& folder) {
    if (folder.empty()) {
        gProgramFolderOverride.clear();
        return;
    }
    std::error_code ec;
    // Made absolute against the current folder and normalised, so "./a/../app" becomes
    // "<current>/app". When that fails the name is kept as given.
    const auto absolute = fs::absolute(ToHostPath(folder), ec);
    gProgramFolderOverride = ec ? folder : FromHostPath(absolute.lexically_normal().string());
}

std::string DataFolder() {
    std::string base;
    // XDG_DATA_HOME first, then HOME/.local/share, then the temporary folder; an empty variable
    // counts as unset.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.local/share";
    else
        base = fs::temp_directory_path().string();
    const std::string folder = base + "/chitalka";
    std::error_code ec;
    // A failure to create the folder is not reported: the name is returned with a trailing '/'
    // either way.
    fs::create_directories(folder, ec);
    return FromHostPath(folder) + "/";
}

int DriveKindFromMounts(std::string_view mounts, const std::string& hostPath,
                        bool (*removable)(const std::string& device)) {
    std::istringstream lines{std::string(mounts)};
    std::string line, bestPoint, bestType, bestDevice;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device, point, type;
        // Each line starts with device, mount point and type; a line with fewer fields is passed
        // over.
        if (!(fields >> device >> point >> type))
            continue;
        // The mount table escapes blanks as \040.
        std::string decoded;
        for (size_t i = 0; i < point.size(); ++i) {
            if (point[i] == '\\' && i + 3 < point.size()) {
                // Example: "/media/my\\040cd" gives "/media/my cd": the three digits after the
                // backslash are read as octal, and 040 is 32, a space.
                decoded +=
                    static_cast<char>(std::strtol(point.substr(i + 1, 3).c_str(), nullptr, 8));
                i += 3;
            } else {
                decoded += point[i];
            }
        }
        // The mount point must be a whole-component prefix: "/media/cd" holds "/media/cd" and
        // "/media/cd/a", but not "/media/cdrom".
        const bool inside = hostPath.compare(0, decoded.size(), decoded) == 0 &&
                            (decoded == "/" || hostPath.size() == decoded.size() ||
                             hostPath[decoded.size()] == '/');
        // The longest mount point wins, and >= lets a later line for the same point replace an
        // earlier one. For /media/cd/a.txt with "/" and "/media/cd" mounted, "/media/cd" is
        // chosen.
        if (inside && decoded.size() >= bestPoint.size()) {
            bestPoint = decoded;
            bestType = type;
            bestDevice = device;
        }
    }
    // Any type with "iso" in its name counts as a CD-ROM too.
    if (bestType == "iso9660" || bestType == "udf" || bestType.find("iso") != std::string::npos)
        return dkCdRom;
    static const char* const network[] = {"nfs",        "nfs4",  "cifs",  "smb3",
                                          "smbfs",      "ncpfs", "afs",   "9p",
                                          "fuse.sshfs", "sshfs", "davfs", "fuse.davfs2"};
    for (const char* kind : network)
        if (bestType == kind)
            return dkNetwork;
    if (bestType == "tmpfs" || bestType == "ramfs")
        return dkRamDisk;
    // When no line matched, bestType and bestDevice are empty, and the result is dkFixed.
    if (removable && bestDevice.rfind("/dev/", 0) == 0) {
        // Only names starting with "sd" lose trailing digits; any other device name is asked about
        // as it is.
        std::string device = bestDevice.substr(5);
        // A partition's removable flag is its disk's: sdb1 -> sdb.
        while (!device.empty() && device.back() >= '0' && device.back() <= '9' &&
               device.rfind("sd", 0) == 0)
            device.pop_back();
        if (removable(device))
            return dkRemovable;
    }
    return dkFixed;
}

int DriveKindOfPath(const std::string& hostPath) {
    std::ifstream in("/proc/self/mounts");
    std::stringstream text;
    text << in.rdbuf();
    // Reads /sys/block/<disk>/removable; a missing file or any value but 1 means not removable.
    return DriveKindFromMounts(text.str(), hostPath, [](const std::string& device) {
        std::ifstream flag("/sys/block/" + device + "/removable");
        int value = 0;
        return static_cast<bool>(flag >> value) && value == 1;
    });
}

bool InsideProgramFolder(std::string_view name) {
    namespace fs = std::filesystem;
    // Every read of a loose disc asks: the folder's canonical path is worked out once per folder.
    thread_local std::string cachedFor;
    thread_local fs::path folder;
    if (const std::string current = ProgramFolder(); current != cachedFor || folder.empty()) {
        std::error_code folderError;
        // weakly_canonical resolves links and ".." as far as the path exists; on failure the
        // folder is cleared and every answer is false.
        folder = fs::weakly_canonical(fs::path(ToHostPath(current)), folderError);
        if (folderError)
            folder.clear();
        cachedFor = current;
    }
    if (folder.empty())
        return false;
    // A relative name is the program folder's, whatever folder this process runs in.
    std::string host = ToHostPath(name);
    if (!IsAbsolutePath(host))
        host = ToHostPath(ProgramFolder()) + host;
    std::error_code error;
    const fs::path file = fs::weakly_canonical(fs::path(host), error);
    if (error)
        return false;
    auto p = file.begin();
    // Each component of the folder must equal the file's at the same place. Example: folder
    // /opt/app/ with "data/x.bin" gives /opt/app/data/x.bin, which is inside, while "../etc/x"
    // gives /opt/etc/x, which differs at "etc".
    for (const fs::path& part : folder) {
        if (part.empty())
            continue; // the folder's trailing separator
        if (p == file.end() || part != *p)
            return false;
        ++p;
    }
    // The file needs at least one more component, so the program folder itself is not inside it.
    return p != file.end();
}
