// The wallpaper on each desktop: the exact commands run for it, the value read back, and the
// reason given when it cannot be set.

#include "common/TestSupport.h"

#include "platform/DesktopWallpaper.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Records each command as one line ("program arg arg ...") and answers from a script: a program
// not installed does not start; "get"-like commands answer what was set before.
class TFakeRunner : public TProcessRunner {
public:
    // Joins program and arguments with single spaces so tests compare whole command lines. Every
    // call is recorded, including calls to programs that are not installed, so the list shows
    // everything that was tried.
    TProcessResult Run(const std::string& program, const std::vector<std::string>& arguments,
                       int timeoutMs) override {
        std::string line = program;
        for (const std::string& argument : arguments)
            line += " " + argument;
        Commands.push_back(line);
        Timeouts.push_back(timeoutMs);
        TProcessResult result;
        // A program not in Installed gets the default result, which the tests treat as a program
        // that did not start.
        if (!Installed.count(program))
            return result;
        result.Started = true;
        result.ExitCode = 0;
        // Failing is checked before Answer, so a failing program returns its exit code and no
        // output.
        if (const auto found = Failing.find(program); found != Failing.end()) {
            result.ExitCode = found->second;
            return result;
        }
        if (Answer)
            result.Output = Answer(program, arguments);
        return result;
    }
    // Installed, Failing and Answer script the fake's replies. Commands and Timeouts record the
    // calls, one entry each per call, in the same order.
    std::set<std::string> Installed;
    std::map<std::string, int> Failing; // program, exit code
    std::function<std::string(const std::string&, const std::vector<std::string>&)> Answer;
    std::vector<std::string> Commands;
    std::vector<int> Timeouts;
};

const std::string kFile = "/home/r/.local/share/chitalka/Sailboat.bmp";
// The same path as kFile written as a file URL. It needs no escaping, since it contains no
// characters FileUrl escapes.
const std::string kUrl = "file:///home/r/.local/share/chitalka/Sailboat.bmp";

// gsettings that keeps what it is given, as a session does.
void KeepGsettings(TFakeRunner& runner) {
    runner.Installed.insert("gsettings");
    // Held by shared_ptr so the map outlives this function inside the copied lambda and keeps
    // values between calls.
    auto values = std::make_shared<std::map<std::string, std::string>>();
    runner.Answer = [values](const std::string&, const std::vector<std::string>& a) {
        // For "set schema key value", the value is stored under "schema key". A later "get"
        // answers it in single quotes with a newline; a key never set answers "''\n".
        if (a[0] == "set")
            (*values)[a[1] + " " + a[2]] = a[3];
        return a[0] == "get" ? "'" + (*values)[a[1] + " " + a[2]] + "'\n" : std::string();
    };
}

TEST(DesktopWallpaper, GnomeFamilySetsBothPictureKeysZoomed) {
    // Plain, colon-separated and Unity desktop names must all produce the same command sequence.
    for (const char* desktop : {"GNOME", "ubuntu:GNOME", "Budgie:GNOME", "Unity"}) {
        TFakeRunner runner;
        KeepGsettings(runner);
        EXPECT_EQ(ApplyDesktopWallpaper(runner, desktop, kFile, false), "") << desktop;
        const std::string schema = "gsettings set org.gnome.desktop.background ";
        // Both the light and dark picture keys are set, then the zoom option, then picture-uri is
        // read back to confirm the session kept it.
        EXPECT_EQ(runner.Commands,
                  (std::vector<std::string>{schema + "picture-uri " + kUrl,
                                            schema + "picture-uri-dark " + kUrl,
                                            schema + "picture-options zoom",
                                            "gsettings get org.gnome.desktop.background "
                                            "picture-uri"}))
            << desktop;
        // Every command is given the same time limit, kWallpaperToolTimeoutMs.
        for (int timeout : runner.Timeouts)
            EXPECT_EQ(timeout, kWallpaperToolTimeoutMs);
    }
}

TEST(DesktopWallpaper, CinnamonAndMateUseTheirOwnSchemas) {
    TFakeRunner cinnamon;
    KeepGsettings(cinnamon);
    EXPECT_EQ(ApplyDesktopWallpaper(cinnamon, "X-Cinnamon", kFile, false), "");
    EXPECT_EQ(cinnamon.Commands,
              (std::vector<std::string>{
                  "gsettings set org.cinnamon.desktop.background picture-uri " + kUrl,
                  "gsettings set org.cinnamon.desktop.background picture-options zoom",
                  "gsettings get org.cinnamon.desktop.background picture-uri"}));
    TFakeRunner mate;
    KeepGsettings(mate);
    // MATE is expected to get the plain file path rather than a URL and the "wallpaper" option.
    // Cinnamon gets a URL and "zoom", and neither sets a dark key.
    EXPECT_EQ(ApplyDesktopWallpaper(mate, "MATE", kFile, true), "");
    EXPECT_EQ(mate.Commands, (std::vector<std::string>{
                                 "gsettings set org.mate.background picture-filename " + kFile,
                                 "gsettings set org.mate.background picture-options wallpaper",
                                 "gsettings get org.mate.background picture-filename"}));
}

TEST(DesktopWallpaper, GsettingsWithoutASessionKeepsNothing) {
    TFakeRunner runner;
    // The read-back value never matches what was set, so the apply must report that the value was
    // not kept.
    runner.Installed.insert("gsettings"); // answers every "get" with the default
    runner.Answer = [](const std::string&, const std::vector<std::string>& a) {
        return a[0] == "get" ? std::string("''\n") : std::string();
    };
    // Messages come back in Windows-1251 and are converted to compare with UTF-8 literals.
    EXPECT_EQ(cp1251::ToUtf8(ApplyDesktopWallpaper(runner, "GNOME", kFile, false)),
              "значение org.gnome.desktop.background picture-uri не сохранилось (нет сеанса "
              "рабочего стола?)");
}

TEST(DesktopWallpaper, KdeUsesItsToolOrTheShellScript) {
    TFakeRunner tool;
    tool.Installed.insert("plasma-apply-wallpaperimage");
    EXPECT_EQ(ApplyDesktopWallpaper(tool, "KDE", kFile, false), "");
    EXPECT_EQ(tool.Commands, std::vector<std::string>{"plasma-apply-wallpaperimage " + kFile});

    // With only qdbus installed, plasma-apply-wallpaperimage is tried and fails to start, then a
    // qdbus6 command is tried, and finally qdbus runs the shell script.
    TFakeRunner bus;
    bus.Installed.insert("qdbus");
    EXPECT_EQ(ApplyDesktopWallpaper(bus, "KDE", kFile, false), "");
    ASSERT_EQ(bus.Commands.size(), 3u);
    EXPECT_EQ(bus.Commands[0], "plasma-apply-wallpaperimage " + kFile);
    EXPECT_EQ(bus.Commands[1].rfind("qdbus6 ", 0), 0u);
    const std::string prefix =
        "qdbus org.kde.plasmashell /PlasmaShell org.kde.PlasmaShell.evaluateScript ";
    ASSERT_EQ(bus.Commands[2].rfind(prefix, 0), 0u);
    // The script must write the image as a URL and set FillMode to 2.
    const std::string script = bus.Commands[2].substr(prefix.size());
    EXPECT_NE(script.find("d.writeConfig(\"Image\", \"" + kUrl + "\")"), std::string::npos);
    EXPECT_NE(script.find("d.writeConfig(\"FillMode\", 2)"), std::string::npos);

    // With nothing installed, the message names only the first tool tried.
    TFakeRunner none;
    EXPECT_EQ(cp1251::ToUtf8(ApplyDesktopWallpaper(none, "KDE", kFile, false)),
              "нет программы plasma-apply-wallpaperimage");
}

TEST(DesktopWallpaper, XfceSetsEveryMonitorsLastImage) {
    TFakeRunner runner;
    runner.Installed.insert("xfconf-query");
    auto values = std::make_shared<std::map<std::string, std::string>>();
    const std::string m0 = "/backdrop/screen0/monitorHDMI-1/workspace0/last-image";
    const std::string m1 = "/backdrop/screen0/monitoreDP-1/workspace0/last-image";
    // "-l" lists the properties, and only the last-image paths are used. A command whose fifth
    // argument is "-s" stores its value. A four-argument "-p path" query reads the value back.
    runner.Answer = [&, values](const std::string&, const std::vector<std::string>& a) {
        if (a.size() == 3 && a[2] == "-l")
            return "/backdrop/screen0/monitorHDMI-1/workspace0/color-style\n" + m0 + "\n" + m1 +
                   "\n/last-settings-migration-version\n";
        if (a.size() >= 6 && a[4] == "-s")
            (*values)[a[3]] = a[5];
        return a.size() == 4 ? (*values)[a[3]] + "\n" : std::string();
    };
    EXPECT_EQ(ApplyDesktopWallpaper(runner, "XFCE", kFile, false), "");
    // Replaces the trailing "last-image", ten characters, with "image-style" for the same monitor.
    auto style = [](const std::string& image) {
        return image.substr(0, image.size() - 10) + "image-style";
    };
    const std::string q = "xfconf-query -c xfce4-desktop ";
    // For each monitor in listing order: set the image, create image-style as an int of 5, then
    // read the image back.
    EXPECT_EQ(runner.Commands, (std::vector<std::string>{
                                   q + "-l",
                                   q + "-p " + m0 + " -s " + kFile,
                                   q + "-p " + style(m0) + " --create -t int -s 5",
                                   q + "-p " + m0,
                                   q + "-p " + m1 + " -s " + kFile,
                                   q + "-p " + style(m1) + " --create -t int -s 5",
                                   q + "-p " + m1,
                               }));

    // With no Answer, the listing comes back empty, so no monitor is found.
    TFakeRunner empty;
    empty.Installed.insert("xfconf-query");
    EXPECT_EQ(cp1251::ToUtf8(ApplyDesktopWallpaper(empty, "XFCE", kFile, false)),
              "у рабочего стола Xfce нет ни одного монитора с рисунком");
}

TEST(DesktopWallpaper, LxqtAsksPcmanfmQt) {
    TFakeRunner runner;
    runner.Installed.insert("pcmanfm-qt");
    EXPECT_EQ(ApplyDesktopWallpaper(runner, "LXQt", kFile, false), "");
    EXPECT_EQ(runner.Commands, std::vector<std::string>{"pcmanfm-qt --set-wallpaper=" + kFile +
                                                        " --wallpaper-mode=zoom"});
}

TEST(DesktopWallpaper, EveryFailureSaysWhy) {
    struct TCase {
        const char* Desktop;
        const char* Installed;
        int ExitCode;
        const char* Why;
    };
    for (const TCase& c : {
             TCase{"", "gsettings", 0, "рабочий стол не определён (нет сеанса рабочего стола)"},
             TCase{"Hyprland", "gsettings", 0, "рабочий стол Hyprland не поддерживается"},
             TCase{"GNOME", "", 0, "нет программы gsettings"},
             TCase{"GNOME", "gsettings", 1, "gsettings завершилась с кодом 1"},
             TCase{"LXQt", "pcmanfm-qt", 2, "pcmanfm-qt завершилась с кодом 2"},
         }) {
        TFakeRunner runner;
        // An empty Installed string means no program is installed.
        if (*c.Installed)
            runner.Installed.insert(c.Installed);
        // A non-zero exit code makes the installed program fail with that code.
        if (c.ExitCode)
            runner.Failing[c.Installed] = c.ExitCode;
        EXPECT_EQ(cp1251::ToUtf8(ApplyDesktopWallpaper(runner, c.Desktop, kFile, false)), c.Why)
            << c.Desktop;
    }
    // A tool that hangs is ended at the time limit.
    struct THanging : TProcessRunner {
        TProcessResult Run(const std::string&, const std::vector<std::string>&, int) override {
            // Every call reports a program that started but timed out.
            TProcessResult result;
            result.Started = true;
            result.TimedOut = true;
            return result;
        }
    } hanging;
    EXPECT_EQ(cp1251::ToUtf8(ApplyDesktopWallpaper(hanging, "LXQt", kFile, false)),
              "pcmanfm-qt не ответила вовремя");
    // The built-in runner starts nothing.
    EXPECT_EQ(cp1251::ToUtf8(ApplyDesktopWallpaper(Processes(), "MATE", kFile, false)),
              "нет программы gsettings");
}

TEST(DesktopWallpaper, FileUrlEscapesWhatAUrlCannotHold) {
    // Space, both quote marks, "#" and "%" become %XX escapes, while the Cyrillic folder name is
    // kept as raw bytes.
    EXPECT_EQ(FileUrl("/a b/c'd\"e#%.bmp"), "file:///a%20b/c%27d%22e%23%25.bmp");
    EXPECT_EQ(FileUrl("/дом/x.bmp"), "file:///дом/x.bmp");
}

} // namespace
