#include "archive/DiscFiles.h"

#include "archive/Archive.h"
#include "archive/Utils.h"
#include "platform/Codec1251.h"
#include "platform/HostPath.h"
#include "platform/Services.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The reader's own key; the answers about programs live below it.
const char* const kReaderKey = "\\Software\\Tavrel\\Marovind";
const char* const kPermissionsKey = "DiscPrograms";
const char* const kWallpaperKey = "DiscWallpaper";

std::set<std::string>& TrustedFiles() {
    static std::set<std::string> files; // canonical host paths
    return files;
}

std::string Canonical(const std::string& hostPath) {
    std::error_code error;
    const fs::path path = fs::weakly_canonical(fs::path(hostPath), error);
    return error ? std::string() : path.string();
}

std::string CanonicalProgramFolder() {
    std::string folder = Canonical(ToHostPath(ProgramFolder()));
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// Where a host candidate lands: inside the disc, a file the user chose, or outside.
TDiscPlace PlaceOf(const std::string& hostPath) {
    // Only a regular file is a disc's file: a FIFO, a device or a socket would hold the reader.
    if (!IsRegularHostFile(hostPath))
        return TDiscPlace::Outside;
    if (InsideProgramFolder(FromHostPath(hostPath)))
        return TDiscPlace::HostFile;
    const std::string canonical = Canonical(hostPath);
    if (!canonical.empty() && TrustedFiles().count(canonical))
        return TDiscPlace::HostFile;
    return TDiscPlace::Outside;
}

// The names a disc's name can stand for on the disk, in the order the archive's readers try them:
// as given (a relative one from the program folder), then from the archive's folder.
TDiscFile LocateOnDisk(const std::string& name, const std::string& relative) {
    const TDatPack& pack = DatPack();
    const std::string candidates[] = {ProgramPath(name), ExpandPath(relative, pack.BasePath)};
    TDiscFile outside;
    for (const std::string& candidate : candidates) {
        const auto host = ResolveHostFile(candidate);
        if (!host)
            continue;
        const TDiscPlace place = PlaceOf(*host);
        if (place == TDiscPlace::HostFile)
            return {place, -1, *host, candidate};
        if (outside.Place == TDiscPlace::Missing)
            outside = {place, -1, *host, candidate};
    }
    return outside;
}

std::string PermissionValue(bool allowed) {
    return allowed ? "yes" : "no";
}

} // namespace

TDiscFile LocateDiscFile(const std::string& name) {
    if (name.empty())
        return {};
    const TDatPack& pack = DatPack();
    const std::string relative = cp1251::Lower(StripBasePath(name, pack.BasePath));
    if (const int index = FindEntry(relative); index >= 0)
        return {TDiscPlace::Entry, index, {}, {}};
    return LocateOnDisk(name, relative);
}

TDiscFile LocateDiscHostFile(const std::string& name) {
    if (name.empty())
        return {};
    return LocateOnDisk(name, cp1251::Lower(StripBasePath(name, DatPack().BasePath)));
}

std::optional<std::string> DiscHostFile(const std::string& name) {
    const TDiscFile file = LocateDiscHostFile(name);
    if (file.Place == TDiscPlace::Outside)
        ReportOutsideDisc(name);
    if (file.Place != TDiscPlace::HostFile)
        return std::nullopt;
    return file.HostPath;
}

bool IsOutsideDisc(const std::string& name) {
    return LocateDiscFile(name).Place == TDiscPlace::Outside;
}

std::string OutsideDiscText(const std::string& name) {
    return cp1251::FromUtf8("Файл вне диска не открыт: ") + name;
}

std::string TooLargeFileText(const std::string& name) {
    return cp1251::FromUtf8("Файл слишком велик: ") + name;
}

bool ReadDiscHostFile(const TDiscFile& file, const std::string& name, std::string& out,
                      std::string& problem, size_t maxBytes) {
    switch (ReadRegularHostFile(file.HostPath, out, maxBytes)) {
    case THostRead::Read:
        return true;
    case THostRead::NotAFile:
        problem = OutsideDiscText(name);
        break;
    case THostRead::TooLarge:
        problem = TooLargeFileText(name);
        break;
    case THostRead::Failed:
        problem = cp1251::FromUtf8("Не найден файл \r\n") + name;
        break;
    }
    return false;
}

std::string MissingFileText(const std::string& name, const std::string& otherwise) {
    return IsOutsideDisc(name) ? OutsideDiscText(name) : otherwise;
}

void ReportOutsideDisc(const std::string& name) {
    Dialogs().ShowMessage(OutsideDiscText(name));
}

void TrustUserFile(const std::string& name) {
    if (name.empty())
        return;
    const auto host = ResolveHostFile(name);
    const std::string canonical = Canonical(host ? *host : ToHostPath(name));
    if (!canonical.empty())
        TrustedFiles().insert(canonical);
}

bool IsProgramFile(const std::string& hostPath) {
    std::error_code error;
    const fs::file_status status = fs::status(fs::path(hostPath), error);
    if (error)
        return false;
    if (fs::is_directory(status))
        return true;
    constexpr auto kExecutable =
        fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    if ((status.permissions() & kExecutable) != fs::perms::none)
        return true;
    // What a desktop handler would run although no execute bit says so.
    static const char* const kinds[] = {
        ".exe", ".com", ".bat",      ".cmd", ".scr", ".pif", ".msi", ".lnk",     ".vbs",
        ".vbe", ".js",  ".jse",      ".wsf", ".wsh", ".ps1", ".sh",  ".desktop", ".jar",
        ".py",  ".pl",  ".appimage", ".run", ".bin", ".hta", ".reg", ".cpl"};
    std::string ext = fs::path(hostPath).extension().string();
    ext = cp1251::Lower(ext);
    for (const char* kind : kinds)
        if (ext == kind)
            return true;
    return false;
}

namespace {

// A stable id of the disc: the 64-bit FNV-1a hash of its folder's canonical path, so that a disc
// read from another place (another mount, another copy) asks again.
std::string DiscId() {
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : CanonicalProgramFolder()) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char id[17];
    std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(hash));
    return id;
}

// Asks the reader once whether the disc may do what the question says; the answer is kept as
// the value name below the key.
bool AskOnce(const std::string& key, const std::string& name, const std::string& question) {
    if (const auto known = Settings().ReadString(key, name))
        return *known == PermissionValue(true);
    const bool allowed = Dialogs().Confirm(question);
    Settings().WriteString(key, name, PermissionValue(allowed));
    return allowed;
}

} // namespace

std::string StartPermissionKey() {
    return std::string(kReaderKey) + "\\" + kPermissionsKey + "\\" + DiscId();
}

std::string WallpaperPermissionKey() {
    return std::string(kReaderKey) + "\\" + kWallpaperKey + "\\" + DiscId();
}

bool MayChangeWallpaper() {
    return AskOnce(WallpaperPermissionKey(), "wallpaper",
                   cp1251::FromUtf8("Этот диск хочет сменить рисунок рабочего стола. Разрешить?"));
}

std::string StartPermissionName(const std::string& hostPath) {
    const std::string folder = CanonicalProgramFolder();
    std::string inside = Canonical(hostPath);
    if (inside.compare(0, folder.size(), folder) == 0)
        inside.erase(0, folder.size());
    while (!inside.empty() && inside.front() == '/')
        inside.erase(0, 1);
    // The settings store takes either separator for a sub-key.
    for (char& c : inside)
        if (c == '/' || c == '\\')
            c = '|';
    return FromHostPath(inside);
}

bool MayStartProgram(const std::string& hostPath, const std::string& shownName) {
    return AskOnce(StartPermissionKey(), StartPermissionName(hostPath),
                   cp1251::FromUtf8("Этот диск хочет запустить программу ") + shownName +
                       cp1251::FromUtf8(". Разрешить?"));
}

bool OpenDiscFile(const std::string& name, const std::string& parameters, const std::string& verb,
                  const std::string& missingText, const std::string& shownName) {
    const std::string& shown = shownName.empty() ? name : shownName;
    const TDiscFile file = LocateDiscHostFile(name);
    if (file.Place == TDiscPlace::Outside) {
        ReportOutsideDisc(shown);
        return false;
    }
    if (file.Place != TDiscPlace::HostFile) {
        if (!missingText.empty())
            Dialogs().ShowMessage(missingText + shown);
        return false;
    }
    if (IsProgramFile(file.HostPath) && !MayStartProgram(file.HostPath, shown))
        return false;
    // The very name that was found inside (the shell resolves it the same way); a program starts
    // directly from it with its parameters as a list, never through a shell command line.
    return Shell().ShellOpen(file.Name, parameters, verb);
}
