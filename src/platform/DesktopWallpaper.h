#pragma once
// Making a picture file the wallpaper of the desktop the reader runs on. There is no one way on
// Linux: each desktop keeps its wallpaper in its own setting, set with its own tool. The desktop
// is known from XDG_CURRENT_DESKTOP; each tool is run without a shell, with a time limit, through
// a process runner that tests replace, and the value is read back where the tool allows.

#include <string>
#include <vector>

struct TProcessResult {
    bool Started = false;  // false: the program is missing or could not be started
    bool TimedOut = false; // ended at the time limit
    int ExitCode = -1;
    std::string Output; // standard output, as the program wrote it (UTF-8)
};

// Runs a program with its arguments (no shell) and waits at most timeoutMs for it.
class TProcessRunner {
public:
    virtual ~TProcessRunner() = default;
    virtual TProcessResult Run(const std::string& program,
                               const std::vector<std::string>& arguments, int timeoutMs) = 0;
};

// The process-wide runner: the reader installs one that starts programs; the built-in one starts
// nothing. nullptr restores the built-in one.
TProcessRunner& Processes();
void SetProcesses(TProcessRunner* runner);

// How long one desktop tool may take.
constexpr int kWallpaperToolTimeoutMs = 5000;

// Sets hostFile (a host path, UTF-8) as the wallpaper of the desktop that currentDesktop (the
// value of XDG_CURRENT_DESKTOP) names, zoomed to fill the screen, or tiled. Empty when it was set;
// otherwise why not, in Windows-1251 (no desktop session, a desktop it cannot set, a tool that is
// missing, failed or took too long, a value that did not stay).
std::string ApplyDesktopWallpaper(TProcessRunner& runner, const std::string& currentDesktop,
                                  const std::string& hostFile, bool tile);

// file:// URL of a host path, as gsettings keeps picture names (reserved characters escaped).
std::string FileUrl(const std::string& hostFile);
