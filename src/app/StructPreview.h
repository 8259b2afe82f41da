#pragma once
// The disc author's preview: one structure file built in a generic window, then shown, listed
// object by object (--dump) or saved as a picture (--shot).

#include "platform/MemoryServices.h"
#include "platform/Services.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

class QWidget;
class TSkStract;

// Messages of a run without a reader in front of it (--dump, --shot): one line each on a stream,
// every question answered "no", every file dialog cancelled.
class TLineDialogs : public TDialogService {
public:
    explicit TLineDialogs(std::ostream& stream) : Stream(stream) {}
    void ShowMessage(const std::string& text, const TFontSpec* = nullptr) override { Line(text); }
    void ShowNotice(const std::string& text) override { Line(text); }
    void ShowError(const std::string& text) override { Line(text); }
    // One line per error, each with its heading, as though each were shown alone.
    void ShowErrors(const std::string& heading, const std::vector<std::string>& lines) override {
        for (const std::string& line : lines)
            Line(heading + "\r\n" + line);
    }
    bool Confirm(const std::string& text) override {
        Line(text);
        return false;
    }
    std::string OpenFileDialog(const std::string&) override { return {}; }
    std::string SaveFileDialog(const std::string&, const std::string&,
                               const std::string&) override {
        return {};
    }

private:
    void Line(const std::string& text);
    std::ostream& Stream;
};

// A run without a reader in front of it (--dump, --shot) while this lives: messages on the stream,
// modal windows and menus closed at once, the user's stored positions and favorites untouched.
// With unattended false it changes nothing.
class TUnattendedRun {
public:
    TUnattendedRun(bool unattended, std::ostream& messages);
    ~TUnattendedRun();
    TUnattendedRun(const TUnattendedRun&) = delete;
    TUnattendedRun& operator=(const TUnattendedRun&) = delete;

private:
    bool Unattended;
    TLineDialogs LineDialogs;
    TMemorySettings ScratchSettings;
    std::optional<TDialogsGuard> DialogsGuard;
    std::optional<TSettingsGuard> SettingsGuard;
};

// Shows the window, lets it lay itself out and saves its picture as a PNG file (--shot): 0, or 1
// with a line on err when the file cannot be written.
int SaveShot(QWidget& window, const std::string& shot, std::ostream& err);

struct TStructPreviewRequest {
    std::string StructFile; // Windows-1251, read through the archive like any structure file
    bool Dump = false;
    std::string Shot; // UTF-8 host path of the PNG to write, or empty
    // The object whose page is printed (--html), Windows-1251, or empty.
    std::string HtmlObject;
};

// Builds and shows (or dumps, or pictures) the window; the exit status of the program.
int RunStructPreview(const TStructPreviewRequest& request, std::ostream& out, std::ostream& err);

// One line per object the engine made, in creation order: name, type keyword, parent name,
// left, top, width, height, visible (1/0), enabled (1/0), separated by tabs, in UTF-8. The parent
// is the nearest enclosing object of the engine, else the window's (form section's) name.
std::vector<std::string> DumpLines(const TSkStract& engine);

// Waits, at most kPlayerLoadWait, for the window's players to finish loading, then one line per
// player in creation order, in UTF-8: "media", name, file, length in ms, position in ms, state
// ("playing", "paused", "stopped" or "error"); "flash", name, movie, frame count, current frame,
// playing (1/0). A player that failed has said why on the message stream.
inline constexpr int kPlayerLoadWaitMs = 8000;
void WaitForPlayers(const TSkStract& engine);
std::vector<std::string> PlayerLines(const TSkStract& engine);
