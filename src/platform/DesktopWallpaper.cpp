/*
 * Picks the desktop from the first recognised name in the XDG_CURRENT_DESKTOP list and sets the
 * wallpaper with that desktop's tool: gsettings for the GNOME family, Cinnamon and MATE,
 * xfconf-query for Xfce, Plasma's apply tool or its D-Bus scripting for KDE, and pcmanfm-qt for
 * LXQt. Every tool goes through TToolRun. It runs the tool on the given TProcessRunner with the
 * shared time limit and turns a missing program, a time-out or a non-zero exit into a reason in
 * Windows-1251. Where a tool can read its setting back, the value is compared to what was written,
 * so a setting that did not stay is reported too. The process-wide runner starts as one that
 * starts nothing, until SetProcesses installs another.
 */
#include "platform/DesktopWallpaper.h"

#include "platform/Codec1251.h"

#include <algorithm>
#include <cctype>

namespace {

// Reasons are returned in Windows-1251, so each UTF-8 literal is converted; the program names and
// numbers joined to them here are ASCII and go in as they are.
std::string Ru(const char* utf8) {
    return cp1251::FromUtf8(utf8);
}

class TNoProcesses : public TProcessRunner {
public:
    // Every run gives a default result with Started false, so under this runner each tool yields
    // the "no program" reason.
    TProcessResult Run(const std::string&, const std::vector<std::string>&, int) override {
        return {};
    }
};

TNoProcesses NoProcesses;
// Never null: SetProcesses puts the built-in runner back for nullptr, so Processes() can always
// dereference it.
TProcessRunner* CurrentRunner = &NoProcesses;

enum class TDesktop { Unknown, Gnome, Cinnamon, Kde, Xfce, Mate, Lxqt };

std::string Lower(std::string text) {
    // Through unsigned char, since tolower on a negative char value is undefined.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The first name of the colon-separated list that is a desktop we can set.
TDesktop DesktopOf(const std::string& currentDesktop) {
    size_t from = 0;
    // The loop runs while from <= size so the last name is read too; after it, end is size and
    // from passes size. Names are compared in lower case, so "ubuntu:GNOME" returns Gnome at
    // "ubuntu", and "foo:KDE" skips "foo" and returns Kde.
    while (from <= currentDesktop.size()) {
        size_t end = currentDesktop.find(':', from);
        if (end == std::string::npos)
            end = currentDesktop.size();
        const std::string name = Lower(currentDesktop.substr(from, end - from));
        if (name == "gnome" || name == "ubuntu" || name == "budgie" || name == "budgie-desktop" ||
            name == "unity" || name == "pantheon")
            return TDesktop::Gnome;
        if (name == "x-cinnamon" || name == "cinnamon")
            return TDesktop::Cinnamon;
        if (name == "kde")
            return TDesktop::Kde;
        if (name == "xfce")
            return TDesktop::Xfce;
        if (name == "mate")
            return TDesktop::Mate;
        if (name == "lxqt")
            return TDesktop::Lxqt;
        from = end + 1;
    }
    return TDesktop::Unknown;
}

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Runs one tool; empty when it ran and ended well, else why not.
class TToolRun {
public:
    TToolRun(TProcessRunner& runner) : Runner(runner) {}
    std::string Run(const std::string& program, const std::vector<std::string>& arguments) {
        // Last keeps the whole result so Read can take the output of this same run.
        Last = Runner.Run(program, arguments, kWallpaperToolTimeoutMs);
        // A program that never started has no exit code worth reading, so that case is checked
        // first.
        if (!Last.Started)
            return Ru("нет программы ") + program;
        if (Last.TimedOut)
            return program + Ru(" не ответила вовремя");
        if (Last.ExitCode != 0)
            return program + Ru(" завершилась с кодом ") + std::to_string(Last.ExitCode);
        return {};
    }
    // The tool's output when it ran well, trimmed; a reason in why otherwise.
    std::string Read(const std::string& program, const std::vector<std::string>& arguments,
                     std::string& why) {
        why = Run(program, arguments);
        return why.empty() ? Trimmed(Last.Output) : std::string();
    }

private:
    TProcessRunner& Runner;
    TProcessResult Last;
};

std::string NotKept(const std::string& setting) {
    return Ru("значение ") + setting + Ru(" не сохранилось (нет сеанса рабочего стола?)");
}

// gsettings: sets each key of the schema, then reads the first back (without a session bus
// gsettings takes any value and keeps none).
std::string SetGsettings(TToolRun& tool, const std::string& schema,
                         const std::vector<std::pair<std::string, std::string>>& keys) {
    // Stops at the first key that fails; keys set before it stay set.
    for (const auto& [key, value] : keys)
        if (std::string why = tool.Run("gsettings", {"set", schema, key, value}); !why.empty())
            return why;
    std::string why;
    const std::string back = tool.Read("gsettings", {"get", schema, keys.front().first}, why);
    if (!why.empty())
        return why;
    if (back != "'" + keys.front().second + "'")
        return NotKept(schema + " " + keys.front().first);
    return {};
}

std::string SetXfce(TToolRun& tool, const std::string& file, bool tile) {
    std::string why;
    // -l prints every property of the xfce4-desktop channel, one per line. Each monitor and
    // workspace has its own last-image property, and every one found is set.
    const std::string listing = tool.Read("xfconf-query", {"-c", "xfce4-desktop", "-l"}, why);
    if (!why.empty())
        return why;
    std::vector<std::string> images;
    size_t from = 0;
    while (from < listing.size()) {
        size_t end = listing.find('\n', from);
        if (end == std::string::npos)
            end = listing.size();
        const std::string property = Trimmed(listing.substr(from, end - from));
        const std::string suffix = "/last-image";
        // Longer than the suffix, so a bare "/last-image" is not taken.
        if (property.size() > suffix.size() &&
            property.compare(property.size() - suffix.size(), suffix.size(), suffix) == 0)
            images.push_back(property);
        from = end + 1;
    }
    if (images.empty())
        return Ru("у рабочего стола Xfce нет ни одного монитора с рисунком");
    for (const std::string& property : images) {
        if (why = tool.Run("xfconf-query", {"-c", "xfce4-desktop", "-p", property, "-s", file});
            !why.empty())
            return why;
        // Example: .../monitorHDMI-1/workspace0/last-image gives
        // .../monitorHDMI-1/workspace0/image-style. --create makes the property when it is not
        // there yet.
        const std::string style =
            property.substr(0, property.size() - std::string("last-image").size()) + "image-style";
        // 2 tiles the picture, 5 zooms it to fill the monitor.
        if (why = tool.Run("xfconf-query", {"-c", "xfce4-desktop", "-p", style, "--create", "-t",
                                            "int", "-s", tile ? "2" : "5"});
            !why.empty())
            return why;
        const std::string back =
            tool.Read("xfconf-query", {"-c", "xfce4-desktop", "-p", property}, why);
        if (!why.empty())
            return why;
        // xfconf-query prints the plain path, so the read-back is compared to the file as given,
        // not to a URL.
        if (back != file)
            return NotKept(property);
    }
    return {};
}

std::string PlasmaScript(const std::string& file, bool tile) {
    // FillMode 2 crops to fill (zoom), 3 tiles.
    // The URL escapes quotes and backslashes, so it stands in the script as it is.
    return "for (const d of desktops()) { d.wallpaperPlugin = \"org.kde.image\"; "
           "d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"]; "
           "d.writeConfig(\"Image\", \"" +
           FileUrl(file) + "\"); d.writeConfig(\"FillMode\", " + (tile ? "3" : "2") + "); }";
}

std::string SetKde(TToolRun& tool, const std::string& file, bool tile) {
    // Plasma's own tool where it has one; the scripting interface of the shell otherwise.
    std::string why = tile ? Ru("нет программы plasma-apply-wallpaperimage")
                           : tool.Run("plasma-apply-wallpaperimage", {file});
    if (why.empty())
        return {};
    // qdbus6 is tried first. A reason starting with "no program" means that name is missing, and
    // the next is tried; any other failure is returned at once. When neither exists, the reason
    // from the apply tool is returned.
    for (const char* qdbus : {"qdbus6", "qdbus"}) {
        const std::string viaBus =
            tool.Run(qdbus, {"org.kde.plasmashell", "/PlasmaShell",
                             "org.kde.PlasmaShell.evaluateScript", PlasmaScript(file, tile)});
        if (viaBus.empty())
            return {};
        if (viaBus.find(Ru("нет программы")) != 0)
            return viaBus;
    }
    return why;
}

} // namespace

TProcessRunner& Processes() {
    return *CurrentRunner;
}

void SetProcesses(TProcessRunner* runner) {
    CurrentRunner = runner ? runner : &NoProcesses;
}

std::string FileUrl(const std::string& hostFile) {
    static const char* kHex = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : hostFile) {
        if (std::isalnum(c) || c >= 0x80 ||
            std::string_view("/-._~").find(static_cast<char>(c)) != std::string_view::npos)
            url += static_cast<char>(c);
        else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

std::string ApplyDesktopWallpaper(TProcessRunner& runner, const std::string& currentDesktop,
                                  const std::string& hostFile, bool tile) {
    // No desktop session: no tool is tried.
    if (currentDesktop.empty())
        return Ru("рабочий стол не определён (нет сеанса рабочего стола)");
    TToolRun tool(runner);
    const std::string url = FileUrl(hostFile);
    // The gsettings picture-options values: "wallpaper" tiles and "zoom" fills.
    const std::string options = tile ? "wallpaper" : "zoom";
    switch (DesktopOf(currentDesktop)) {
    case TDesktop::Gnome:
        // The light and dark URIs are both set; only the light one is read back.
        return SetGsettings(
            tool, "org.gnome.desktop.background",
            {{"picture-uri", url}, {"picture-uri-dark", url}, {"picture-options", options}});
    case TDesktop::Cinnamon:
        return SetGsettings(tool, "org.cinnamon.desktop.background",
                            {{"picture-uri", url}, {"picture-options", options}});
    case TDesktop::Mate:
        // MATE keeps a plain path, not a URL.
        return SetGsettings(tool, "org.mate.background",
                            {{"picture-filename", hostFile}, {"picture-options", options}});
    case TDesktop::Xfce:
        return SetXfce(tool, hostFile, tile);
    case TDesktop::Kde:
        return SetKde(tool, hostFile, tile);
    case TDesktop::Lxqt:
        // Nothing is read back here: success rests on the exit code alone.
        return tool.Run("pcmanfm-qt",
                        {"--set-wallpaper=" + hostFile,
                         std::string("--wallpaper-mode=") + (tile ? "tile" : "zoom")});
    case TDesktop::Unknown:
        break;
    }
    // Reached for Unknown, when no name in the list was recognised; the reason quotes the whole
    // list.
    return Ru("рабочий стол ") + currentDesktop + Ru(" не поддерживается");
}
