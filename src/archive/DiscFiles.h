#pragma once
// Which files a disc may make the reader open or start. A disc is untrusted input, like a web
// page: every name it gives (documents, pictures, style sheets, tree and list files, structure
// files, programs, media and movies, files a link opens) must be a file of the disc itself: an
// entry of the archive, or a host file whose canonical path (".", "..", absolute names and
// symbolic links resolved) lies under the program folder. Anything else is refused with a message
// naming it, and nothing is read or started.
//
// The rule lives here, beside the archive's lookup, because this is the lowest layer that knows
// both halves of a disc (the archive's entries above the host paths of platform/), and every read
// of a disc's name already passes through it (TPack, PackFileExists). The host half, canonical
// containment, is platform/HostPath's InsideProgramFolder.
//
// Names the user chose in a dialog are the user's, not the disc's: TrustUserFile lets them
// through.

#include "platform/HostPath.h"

#include <cstddef>
#include <optional>
#include <string>

enum class TDiscPlace {
    Entry,    // an entry of the archive
    HostFile, // a host file under the program folder (or one the user chose)
    Outside,  // a host file that exists outside the disc: refused
    Missing,  // neither
};

struct TDiscFile {
    TDiscPlace Place = TDiscPlace::Missing;
    int Entry = -1;       // Entry: the archive's index
    std::string HostPath; // HostFile and Outside: the host path found
    std::string Name;     // HostFile and Outside: the name, as the system spells it, that found it
};

// Where a name lands, looked up as the archive's readers do: the archive first (its folder's
// prefix cut from an absolute name), then the disk (a relative name from the program folder).
TDiscFile LocateDiscFile(const std::string& name);
// The host half alone, for what must be a file on the disk (programs, icons, splash pictures).
TDiscFile LocateDiscHostFile(const std::string& name);
// The host path of a disc's file on the disk; none when missing or outside the disc, and an
// outside one is reported (ReportOutsideDisc).
std::optional<std::string> DiscHostFile(const std::string& name);

// Reads a disc's host file (LocateDiscFile's HostFile) whole, at most maxBytes: false with the
// message to show in problem when it is not a regular file (refused like a file outside the
// disc), is larger, or cannot be read.
bool ReadDiscHostFile(const TDiscFile& file, const std::string& name, std::string& out,
                      std::string& problem, size_t maxBytes = kMaxReadFileBytes);
// "Файл слишком велик: " and the name.
std::string TooLargeFileText(const std::string& name);

// True when the name exists only outside the disc.
bool IsOutsideDisc(const std::string& name);
// "Файл вне диска не открыт: " and the name.
std::string OutsideDiscText(const std::string& name);
// The refusal text when the name is outside the disc, else otherwise (the caller's "not found").
std::string MissingFileText(const std::string& name, const std::string& otherwise);
// Shows the refusal in a message box.
void ReportOutsideDisc(const std::string& name);

// A file the user chose in a dialog: opened wherever it is.
void TrustUserFile(const std::string& name);

// Programs, scripts and desktop launchers: what the shell would start rather than show.
bool IsProgramFile(const std::string& hostPath);

// Where the reader's answers to "may this disc start that program" are kept: one key per disc
// (named by a stable id of the program folder's canonical path), one value per program (its path
// inside the disc, "|" for each folder separator), "yes" or "no".
std::string StartPermissionKey();
std::string StartPermissionName(const std::string& hostPath);
// Asks the reader, the first time, whether the disc may start the program; the answer, yes or
// no, is remembered in the settings store.
bool MayStartProgram(const std::string& hostPath, const std::string& shownName);

// The desktop is the reader's, not the disc's: the first time a disc asks to change the
// wallpaper (from a button or from a window's own action alike) the reader is asked, and the
// answer is kept per disc below WallpaperPermissionKey.
std::string WallpaperPermissionKey();
bool MayChangeWallpaper();

// Opens a disc's file on the disk through the shell: refused outside the disc (with the message),
// a program asks first (MayStartProgram), a missing one shows missingText followed by the name
// when missingText is given. Messages and the question name shownName (the name itself when
// empty). Never through a shell command line: a program starts directly with its parameters.
// False when nothing was opened or started.
bool OpenDiscFile(const std::string& name, const std::string& parameters, const std::string& verb,
                  const std::string& missingText, const std::string& shownName = {});
