// The reader's command line: what it parses, and the author's preview run as a program offscreen
// on a small loose-file disc (--struct with --dump and --shot).

#include "common/TestSupport.h"

#include "app/CommandLine.h"
#include "archive/ArchiveWriter.h"
#include "platform/Codec1251.h"
#include "platform/HostPath.h"
#include "platform/MemoryServices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// Holds what a run of the reader through a shell gave back. Status stays -1 when popen fails or
// when the child did not end with a normal exit, for example when a signal killed it.
struct TRunText {
    int Status = -1;
    std::string Out;
};

// Each row lists the arguments that follow the program's name, then the fields ParseCommandLine
// should fill in. Error is compared only as empty or not empty; its wording is tested below.
TEST(CommandLine, Parsing) {
    const struct {
        std::vector<std::string> Args;
        // Empty strings mean the option was not given. "-platform offscreen" is accepted without
        // effect on these fields, so that row still gets Dump and no Error.
        std::string Disc, Struct, Shot;
        bool Dump, Help, Error;
    } cases[] = {
        {{}, "", "", "", false, false, false},
        {{"--disc", "/d", "--struct", "s.txt", "--dump"}, "/d", "s.txt", "", true, false, false},
        {{"--struct", "s.txt", "--shot", "a.png"}, "", "s.txt", "a.png", false, false, false},
        {{"--struct"}, "", "", "", false, false, true},
        {{"--wobble"}, "", "", "", false, false, true},
        {{"-platform", "offscreen", "--dump"}, "", "", "", true, false, false},
        {{"--help"}, "", "", "", false, true, false},
        // A disc folder or its archive without the option, as a file manager passes it.
        {{"/media/disc"}, "/media/disc", "", "", false, false, false},
        {{"/media/disc/interface.dat", "--dump"},
         "/media/disc/interface.dat",
         "",
         "",
         true,
         false,
         false},
        {{"/a", "/b"}, "/a", "", "", false, false, true},
        {{"--disc", "/a", "/b"}, "/a", "", "", false, false, true},
    };
    for (const auto& c : cases) {
        // "chitalka" stands in argv[0], because ParseCommandLine takes the whole argument vector,
        // program name included, just as main receives it.
        std::vector<std::string> args{"chitalka"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const TCommandLine line = ParseCommandLine(args);
        // The row with no arguments has no args[1], so it is traced as "(none)" rather than
        // indexed past the end.
        SCOPED_TRACE(args.size() > 1 ? args[1] : "(none)");
        EXPECT_EQ(line.Disc, c.Disc);
        EXPECT_EQ(line.Struct, c.Struct);
        EXPECT_EQ(line.Shot, c.Shot);
        EXPECT_EQ(line.Dump, c.Dump);
        EXPECT_EQ(line.Help, c.Help);
        EXPECT_EQ(!line.Error.empty(), c.Error);
    }
}

// Every mistake of the command line is said in the language of the help.
TEST(CommandLine, MistakesAreSaidInTheLocalesLanguage) {
    // Each entry is a mistake by the tables in this file: an unknown option, an option without its
    // value, two folders, --print without --pdf or the reverse, a bad page range or scale. Every
    // one must give a non-empty English error and a different Russian one.
    const std::vector<std::vector<std::string>> mistakes = {
        {"--wobble"},
        {"--struct"},
        {"/a", "/b"},
        {"--print", "a.htm"},
        {"--pdf", "a.pdf"},
        {"--html", "x"},
        {"--print", "a.htm", "--pdf", "a.pdf", "--pages", "x"},
        {"--print", "a.htm", "--pdf", "a.pdf", "--scale", "1"},
    };
    for (const auto& mistake : mistakes) {
        std::vector<std::string> args{"chitalka"};
        args.insert(args.end(), mistake.begin(), mistake.end());
        SCOPED_TRACE(args[1]);
        // The second argument of ParseCommandLine picks the language of the error: false gives
        // English, true gives Russian.
        const std::string english = ParseCommandLine(args, false).Error;
        const std::string russian = ParseCommandLine(args, true).Error;
        EXPECT_FALSE(english.empty());
        EXPECT_NE(english, russian);
        // Cyrillic letters take two bytes in UTF-8, starting with 0xD0 or 0xD1.
        EXPECT_NE(russian.find_first_of("\xD0\xD1"), std::string::npos) << russian;
    }
    std::string english, russian;
    // A plain file given as the disc gets an error that names it. The folder returned is ignored
    // here; the last argument again picks the language.
    ChooseDiscFolder("/etc/hostname", "/nowhere", "", english, false);
    ChooseDiscFolder("/etc/hostname", "/nowhere", "", russian, true);
    EXPECT_EQ(english, "/etc/hostname: neither a disc folder nor its interface.dat");
    EXPECT_EQ(russian, "/etc/hostname: это не папка диска и не её interface.dat");
}

// Which folder the reader opens: the one named, the folder of a named interface.dat, or the
// installed demo disc when the program's folder holds no disc.
TEST(CommandLine, ChoosingTheDiscFolder) {
    // bin/chitalka stands as the program's folder. withdisc has an interface.dat beside the
    // program. share/chitalka/demo is the installed demo. mydisc has its archive in upper case
    // next to a file that is not one.
    TTempDir dir;
    dir.Write("bin/chitalka", "");
    dir.Write("withdisc/interface.dat", "x");
    dir.Write("share/chitalka/demo/interface.dat", "x");
    dir.Write("mydisc/INTERFACE.DAT", "x");
    dir.Write("mydisc/notes.txt", "x");
    const std::string root = dir.Path().string();
    // The demo path keeps its "bin/..". The first row expects root/share/chitalka/demo back, so
    // the chosen folder comes out with ".." resolved.
    const std::string demo = root + "/bin/../share/chitalka/demo";
    const struct {
        std::string Given, ProgramFolder, Demo;
        std::string Folder;
        bool Error;
    } cases[] = {
        {"", root + "/bin", demo, root + "/share/chitalka/demo", false},
        {"", root + "/withdisc", demo, "", false},         // a disc beside the program comes first
        {"", root + "/bin", root + "/nothing", "", false}, // no demo installed: the program folder
        {"", root + "/bin", "", "", false},
        {root + "/mydisc", root + "/bin", demo, root + "/mydisc", false},
        {root + "/mydisc/INTERFACE.DAT", root + "/bin", demo, root + "/mydisc", false},
        {root + "/mydisc/notes.txt", root + "/bin", demo, "", true},
        {root + "/missing", root + "/bin", demo, root + "/missing", false},
    };
    // An empty expected Folder with no error stands for the program's own folder, as the row
    // comments say. A folder that does not exist is handed back unchanged and without error;
    // checking it is left to DiscFolderProblem.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Given + " | " + c.ProgramFolder + " | " + c.Demo);
        std::string error;
        EXPECT_EQ(ChooseDiscFolder(c.Given, c.ProgramFolder, c.Demo, error), c.Folder);
        EXPECT_EQ(!error.empty(), c.Error) << error;
    }
}

// What keeps a folder from being a disc, in one sentence that names the folder and what is
// missing there.
TEST(DiscFolder, TheProblemNamesTheFolderAndWhatIsMissing) {
    // Six situations: a loose struct_main.txt, an archive that holds one, a folder with neither,
    // an interface.dat that is not an archive, an archive without struct_main.txt, and a plain
    // file where a folder should be.
    TTempDir dir;
    dir.Write("loose/struct_main.txt", "[main]\r\ntype=form\r\n");
    // BuildArchive writes an archive in the disc's format. Its entries give a name, the content
    // and 0, so the upper-case INTERFACE.DAT must still be found.
    dir.Write("packed/INTERFACE.DAT", BuildArchive({{"struct_main.txt", "[main]", 0}}));
    dir.Write("empty/notes.txt", "x");
    dir.Write("badarchive/interface.dat", "not an archive");
    dir.Write("othercontent/interface.dat", BuildArchive({{"tree2.txt", "a", 0}}));
    dir.Write("afile", "x");
    const std::string root = dir.Path().string() + "/";
    const struct {
        std::string Folder;
        // With WholeDisc false any existing folder passes, as the "empty" row shows. A missing
        // folder or a file still fails either way.
        bool WholeDisc;
        std::string English, Russian; // empty: a disc
    } cases[] = {
        {root + "loose", true, "", ""},
        {root + "packed", true, "", ""},
        {root + "empty", false, "", ""}, // a folder is all that --print and --struct need
        {root + "empty", true,
         root + "empty holds no disc: neither interface.dat nor struct_main.txt is there",
         "В папке «" + root +
             "empty» нет диска: там нет ни «interface.dat», ни «struct_main.txt»."},
        {root + "badarchive", true,
         root + "badarchive holds no disc: its interface.dat cannot be read and there is no "
                "struct_main.txt beside it",
         "В папке «" + root +
             "badarchive» нет диска: её «interface.dat» не читается, а «struct_main.txt» рядом с "
             "ним нет."},
        {root + "othercontent", true,
         root + "othercontent holds no disc: its interface.dat holds no struct_main.txt and "
                "there is none beside it",
         "В папке «" + root +
             "othercontent» нет диска: в её «interface.dat» нет «struct_main.txt», и рядом с ним "
             "тоже."},
        {"/no/such/folder", true, "/no/such/folder: no such folder",
         "Не найдена папка диска «/no/such/folder»."},
        {"/no/such/folder", false, "/no/such/folder: no such folder",
         "Не найдена папка диска «/no/such/folder»."},
        {root + "afile", true, root + "afile: not a folder", "«" + root + "afile» — не папка."},
    };
    // Its recorded dialogs are checked after the loop. Reading "badarchive" and "othercontent"
    // must show no dialog; only the returned sentence reports the trouble.
    TRecordedServices services;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Folder);
        // The third argument picks the language, as in ParseCommandLine. Both texts are compared
        // exactly, the Russian one with its guillemets.
        EXPECT_EQ(DiscFolderProblem(c.Folder, c.WholeDisc, false), c.English);
        EXPECT_EQ(DiscFolderProblem(c.Folder, c.WholeDisc, true), c.Russian);
    }
    // The archive layer's own complaint is not a second message.
    EXPECT_TRUE(services.Dialogs.Entries.empty());
    SetProgramFolderOverride("");
}

// A folder without a disc: one message that names it and offers another folder; the reader's
// choice is checked the same way, until it is a disc or the reader declines.
TEST(DiscFolder, AnotherFolderIsOfferedUntilOneHoldsADisc) {
    TTempDir dir;
    dir.Write("good/struct_main.txt", "[main]\r\ntype=form\r\n");
    dir.Write("empty/notes.txt", "x");
    const std::string good = dir.Path().string() + "/good";
    const std::string empty = dir.Path().string() + "/empty";
    using TKind = TRecordingDialogs::TKind;
    // Confirms and Folders are the queued answers to the confirm and folder dialogs, taken in
    // order. Result is what SettleDiscFolder should return, and Asked is the kinds of dialog that
    // must appear, in order.
    const struct {
        const char* What;
        std::deque<bool> Confirms;
        std::deque<std::string> Folders;
        std::optional<std::string> Result;
        std::vector<TKind> Asked;
    } cases[] = {
        {"declined", {false}, {}, std::nullopt, {TKind::Confirm}},
        {"no folder chosen", {true}, {""}, std::nullopt, {TKind::Confirm, TKind::Folder}},
        {"a disc chosen", {true}, {good}, good, {TKind::Confirm, TKind::Folder}},
        {"another empty folder, then a disc",
         {true, true},
         {empty, good},
         good,
         {TKind::Confirm, TKind::Folder, TKind::Confirm, TKind::Folder}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // A new TRecordedServices for each row, so Entries holds only the dialogs of that row.
        TRecordedServices services;
        services.Dialogs.ConfirmAnswers = c.Confirms;
        services.Dialogs.FileAnswers = c.Folders;
        std::ostringstream err;
        // With the third argument true, the problem goes to dialogs and nothing is written to err.
        // The run below, with it false, writes one line to err and shows no dialog.
        EXPECT_EQ(SettleDiscFolder("/no/such/folder", true, true, false, err), c.Result);
        EXPECT_EQ(err.str(), "");
        std::vector<TKind> asked;
        for (const auto& entry : services.Dialogs.Entries)
            asked.push_back(entry.Kind);
        EXPECT_EQ(asked, c.Asked);
        // The message is Russian whatever the locale, and names the folder.
        EXPECT_EQ(cp1251::ToUtf8(services.Dialogs.Entries.front().Text),
                  "Не найдена папка диска «/no/such/folder».\r\n\r\nВыбрать другую папку "
                  "диска?");
        // A third entry exists only when a chosen folder failed too. That confirm must name the
        // chosen folder, here "empty".
        if (asked.size() > 2) {
            EXPECT_NE(cp1251::ToUtf8(services.Dialogs.Entries[2].Text).find(empty + "» нет диска"),
                      std::string::npos);
        }
    }
    // Without a reader in front of it: one line on the error stream, no dialog.
    TRecordedServices services;
    std::ostringstream err;
    // Unattended, the sentence is prefixed with "chitalka: " and ended with a newline, and the
    // result is nullopt.
    EXPECT_EQ(SettleDiscFolder(empty, true, false, false, err), std::nullopt);
    EXPECT_EQ(err.str(),
              "chitalka: " + empty +
                  " holds no disc: neither interface.dat nor struct_main.txt is there\n");
    EXPECT_TRUE(services.Dialogs.Entries.empty());
    std::ostringstream none;
    // A folder that holds a disc is returned as given, and nothing is written.
    EXPECT_EQ(SettleDiscFolder(good, true, false, false, none), good);
    EXPECT_EQ(none.str(), "");
    SetProgramFolderOverride("");
}

// When no --pages is given the range is 1 to 9999. Parity is -1 for every page, 1 for odd and 0
// for even. Scale is the percentage divided by 100, so "--scale 150" gives 1.5. A range that runs
// backwards, a scale of 1000, and --print or --pdf given alone are errors.
TEST(CommandLine, PrintingOptions) {
    const struct {
        std::vector<std::string> Args;
        int First, Last, Parity;
        double Scale;
        bool Error;
    } cases[] = {
        {{"--print", "a.htm", "--pdf", "a.pdf"}, 1, 9999, -1, 1.0, false},
        {{"--print", "a.htm", "--pdf", "a.pdf", "--pages", "2-5"}, 2, 5, -1, 1.0, false},
        {{"--print", "a.htm", "--pdf", "a.pdf", "--odd", "--scale", "150"}, 1, 9999, 1, 1.5, false},
        {{"--print", "a.htm", "--pdf", "a.pdf", "--even"}, 1, 9999, 0, 1.0, false},
        {{"--print", "a.htm", "--pdf", "a.pdf", "--pages", "5-2"}, 5, 2, -1, 1.0, true},
        {{"--print", "a.htm", "--pdf", "a.pdf", "--pages", "x"}, 1, 9999, -1, 1.0, true},
        {{"--print", "a.htm", "--pdf", "a.pdf", "--scale", "1000"}, 1, 9999, -1, 10.0, true},
        {{"--print", "a.htm"}, 1, 9999, -1, 1.0, true},
        {{"--pdf", "a.pdf"}, 1, 9999, -1, 1.0, true},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"chitalka"};
        args.insert(args.end(), c.Args.begin(), c.Args.end());
        const TCommandLine line = ParseCommandLine(args);
        SCOPED_TRACE(args.back());
        EXPECT_EQ(!line.Error.empty(), c.Error) << line.Error;
        // In rows with an error the other fields are not checked, so their values there only fill
        // the table.
        if (c.Error)
            continue;
        EXPECT_EQ(line.FirstPage, c.First);
        EXPECT_EQ(line.LastPage, c.Last);
        EXPECT_EQ(line.Parity, c.Parity);
        EXPECT_DOUBLE_EQ(line.Scale, c.Scale);
    }
    // --preview, --numbers and --landscape are checked apart from the table, without --print.
    const TCommandLine flags =
        ParseCommandLine({"chitalka", "--preview", "b.htm", "--numbers", "--landscape"});
    EXPECT_EQ(flags.Preview, "b.htm");
    EXPECT_TRUE(flags.Numbers);
    EXPECT_TRUE(flags.Landscape);
}

// Runs the built reader with no display at all, in the given locale; standard error follows
// standard output.
TRunText RunWithoutDisplay(const std::string& locale, const std::string& arguments) {
    // DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are removed, so the run has no display to open.
    // LANGUAGE and LC_MESSAGES are removed so that LC_ALL alone decides the language. The reader's
    // path is single-quoted, but arguments reach the shell as they are, so callers quote their own
    // paths.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u LANGUAGE "
                                "-u LC_MESSAGES LC_ALL=" +
                                locale + " '" + CHITALKA_READER + "' " + arguments + " 2>&1";
    TRunText run;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        // fread is called until it returns 0, at end of file or on an error, so the whole output
        // is collected whatever its size.
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            run.Out.append(buffer, n);
        const int status = pclose(pipe);
        // Only a normal exit gives a status; a child ended by a signal is recorded as -1.
        run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return run;
}

// Start is a prefix the output must begin with. Lines is the exact count of newlines, where 0
// means any count. So a version is exactly one line, and a mistake is the problem followed by one
// hint line.
TEST(CommandLine, HelpVersionAndMistakesNeedNoDisplay) {
    const struct {
        std::string Locale, Arguments;
        int Status;
        std::string Start; // how the output begins
        size_t Lines;      // 0: any number
    } cases[] = {
        {"C.UTF-8", "--help", 0, "Usage: chitalka ", 0},
        {"ru_RU.UTF-8", "--help", 0, "Запуск: chitalka ", 0},
        {"ru_RU.UTF-8", "-h", 0, "Запуск: chitalka ", 0},
        {"en_US.UTF-8", "--version", 0, "chitalka " CHITALKA_VERSION "\n", 1},
        {"ru_RU.UTF-8", "-v", 0, "chitalka " CHITALKA_VERSION "\n", 1},
        // A mistake: what is wrong, then one line that says where the options are.
        {"C.UTF-8", "--wobble", 1, "chitalka: unknown option: --wobble\nTry 'chitalka --help'", 2},
        // Under a Russian locale the whole of it is Russian.
        {"ru_RU.UTF-8", "--wobble", 1,
         "chitalka: неизвестный параметр: --wobble\nСписок параметров: chitalka --help\n", 2},
        {"C.UTF-8", "--disc", 1, "chitalka: --disc needs a value\nTry ", 2},
        {"ru_RU.UTF-8", "--disc", 1, "chitalka: параметру --disc нужно значение\nСписок ", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Locale + " " + c.Arguments);
        const TRunText run = RunWithoutDisplay(c.Locale, c.Arguments);
        EXPECT_EQ(run.Status, c.Status) << run.Out;
        // rfind with position 0 can only match at the start, so it returns 0 exactly when Out
        // begins with Start.
        EXPECT_EQ(run.Out.rfind(c.Start, 0), 0u) << run.Out;
        if (c.Lines > 0) {
            EXPECT_EQ(static_cast<size_t>(std::count(run.Out.begin(), run.Out.end(), '\n')),
                      c.Lines)
                << run.Out;
        }
    }
}

// A folder that holds no disc, with no reader in front of the reader (offscreen, or --dump): one
// line on standard error that names the folder and what is missing there, exit status 1, no
// window built.
TEST(DiscFolder, ANonDiscEndsTheUnattendedReaderWithOneLine) {
    // A missing folder, a folder with no disc, and --struct together with a missing disc all end
    // the same way: status 1 and one line.
    TTempDir dir;
    dir.Write("empty/notes.txt", "x");
    const std::string empty = (dir.Path() / "empty").string();
    const struct {
        std::string Locale, Arguments, Out;
    } cases[] = {
        {"C.UTF-8", "/no/such/folder", "chitalka: /no/such/folder: no such folder\n"},
        {"C.UTF-8", "--disc /no/such/folder --dump", "chitalka: /no/such/folder: no such folder\n"},
        {"ru_RU.UTF-8", "/no/such/folder", "chitalka: Не найдена папка диска «/no/such/folder».\n"},
        {"C.UTF-8", "'" + empty + "' --dump",
         "chitalka: " + empty +
             " holds no disc: neither interface.dat nor struct_main.txt is there\n"},
        {"C.UTF-8", "--disc /no/such/folder --struct s.txt --dump",
         "chitalka: /no/such/folder: no such folder\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Locale + " " + c.Arguments);
        // Unlike RunWithoutDisplay, the run gets the offscreen platform. HOME and XDG_CONFIG_HOME
        // point into the temporary folder, so any configuration the run looks up or writes lands
        // there. The locale comes from LC_ALL.
        const std::string command = "env -u LANGUAGE -u LC_MESSAGES QT_QPA_PLATFORM=offscreen "
                                    "HOME='" +
                                    dir.Path().string() + "' XDG_CONFIG_HOME='" +
                                    dir.Path().string() + "/config' LC_ALL=" + c.Locale + " '" +
                                    CHITALKA_READER + "' " + c.Arguments + " 2>&1";
        TRunText run;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
                run.Out.append(buffer, n);
            const int status = pclose(pipe);
            run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        EXPECT_EQ(run.Status, 1) << run.Out;
        // Qt's start-up chatter aside, the one line and nothing else.
        std::string said;
        std::istringstream lines(run.Out);
        // Lines that start with "QStandardPaths:" or "qt." are Qt's own messages and are left out.
        // Every other line must add up to exactly the one expected line.
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("QStandardPaths:", 0) != 0 && line.rfind("qt.", 0) != 0)
                said += line + "\n";
        EXPECT_EQ(said, c.Out);
    }
}

// Status here is the raw value from pclose, not decoded as in TRunText. A clean exit with 0 still
// gives 0, and any failure gives a non-zero value. Out is the standard output split into lines.
struct TRun {
    int Status = -1;
    std::vector<std::string> Out;
    std::string Err;
};

// Runs the built reader offscreen on the disc in a folder; standard error goes to a file in
// scratch so Qt's own warnings never mix with the dump.
TRun RunReaderOn(const std::filesystem::path& disc, const TTempDir& scratch,
                 const std::string& arguments) {
    // Standard error goes to a file in scratch, so it can be read whole after the run and never
    // mixes with the lines of the dump.
    const std::string errFile = (scratch.Path() / "stderr.txt").string();
    // --disc names the folder the reader opens. The arguments are added as they are, so paths
    // inside them must carry their own quotes.
    const std::string command = std::string("QT_QPA_PLATFORM=offscreen '") + CHITALKA_READER +
                                "' --disc '" + disc.string() + "' " + arguments + " 2>'" + errFile +
                                "'";
    TRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::string out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    // The status is stored as pclose returns it. The tests only ask whether it is zero, which
    // holds for a normal exit with status 0.
    run.Status = pclose(pipe);
    std::istringstream lines(out);
    // getline drops each '\n', so a last newline adds no empty line to Out.
    for (std::string line; std::getline(lines, line);)
        run.Out.push_back(line);
    run.Err = ReadFileBytes(errFile);
    return run;
}

// The disc folder and the scratch folder are the same here, so stderr.txt lands next to the
// structure files.
TRun RunReader(const TTempDir& dir, const std::string& arguments) {
    return RunReaderOn(dir.Path(), dir, arguments);
}

// A structure file as the disc stores it: Windows-1251, CR LF.
void WriteStruct(const TTempDir& dir, const std::string& name, const std::string& utf8) {
    // DiscText turns the UTF-8 text into the form the disc stores.
    dir.Write(name, DiscText(utf8));
}

// [child] names box as its master before box is defined, yet the dump lists box first. An object
// whose master comes later is made after that master. The form itself is not listed, and the
// unknown type "wobble" gets no line.
TEST(Preview, DumpListsEveryObjectInCreationOrder) {
    TTempDir dir;
    WriteStruct(dir, "view.txt",
                "[Окно]\ntype=form\nwidth=600\nheight=400\n"
                "[child]\ntype=button\nmaster=box\nleft=4\ntop=5\nwidth=60\nheight=20\n"
                "[box]\ntype=panel\nleft=10\ntop=20\nwidth=200\nheight=100\n"
                "[кнопка]\ntype=button\nleft=1\ntop=2\nwidth=80\nheight=25\nenabled=0\n"
                "[hidden]\ntype=label\nleft=0\ntop=0\nwidth=30\nheight=10\nvisible=0\n"
                "[scroll]\ntype=scroll_box\nleft=0\ntop=200\nwidth=100\nheight=80\n"
                "[inner]\ntype=label\nmaster=scroll\nleft=3\ntop=4\nwidth=20\nheight=10\n"
                "[odd]\ntype=wobble\n");
    // The unknown type is only reported; the run still ends with status 0.
    const TRun run = RunReader(dir, "--struct view.txt --dump");
    EXPECT_EQ(run.Status, 0) << run.Err;
    // Columns: name, type, parent (the master, or the form), left, top, width, height, visible,
    // enabled. visible=0 puts 0 in the eighth column and enabled=0 puts 0 in the ninth.
    EXPECT_EQ(run.Out, (std::vector<std::string>{"box\tpanel\tОкно\t10\t20\t200\t100\t1\t1",
                                                 "child\tbutton\tbox\t4\t5\t60\t20\t1\t1",
                                                 "кнопка\tbutton\tОкно\t1\t2\t80\t25\t1\t0",
                                                 "hidden\tlabel\tОкно\t0\t0\t30\t10\t0\t1",
                                                 "scroll\tscroll_box\tОкно\t0\t200\t100\t80\t1\t1",
                                                 "inner\tlabel\tscroll\t3\t4\t20\t10\t1\t1"}));
    // Reports go to standard error, one a line.
    EXPECT_NE(run.Err.find("view.txt MakeObject. Объект odd имеет неизвестный тип wobble\n"),
              std::string::npos)
        << run.Err;
}

TEST(Preview, ShotSavesAPictureOfTheWindow) {
    TTempDir dir;
    WriteStruct(dir, "view.txt",
                "[w]\ntype=form\nwidth=300\nheight=200\n[b]\ntype=button\n"
                "caption=OK\nleft=10\ntop=10\nwidth=80\nheight=24\n");
    const auto png = dir.Path() / "shot.png";
    const TRun run = RunReader(dir, "--struct view.txt --shot '" + png.string() + "'");
    EXPECT_EQ(run.Status, 0) << run.Err;
    const std::string bytes = ReadFileBytes(png);
    ASSERT_GT(bytes.size(), 8u);
    // A PNG file begins with byte 0x89 followed by "PNG", so bytes 1 to 3 show that a PNG picture
    // was written.
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
}

TEST(Preview, MissingStructureFileIsSaidOnStandardError) {
    TTempDir dir;
    const TRun run = RunReader(dir, "--struct nothing.txt --dump");
    // A missing structure file is not fatal: status 0, nothing dumped, and two reports. They are
    // matched exactly, spacing included.
    EXPECT_EQ(run.Status, 0);
    EXPECT_TRUE(run.Out.empty());
    EXPECT_NE(run.Err.find("Не найден файл  nothing.txt\n"), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("Нету данных в nothing.txt. Это безусловно End...\n"), std::string::npos)
        << run.Err;
}

TEST(Print, WritesThePagesAskedForToAPdfFile) {
    TTempDir dir;
    // The path is given below in the disc's form with a backslash, inside single quotes, so the
    // shell passes the backslash through to the reader.
    dir.Write("docs/five.htm", PagedHtml(5));
    const struct {
        std::string Options;
        int Pages;
    } cases[] = {{"", 5},
                 {"--pages 2-3", 2},
                 {"--odd", 3},
                 {"--even", 2},
                 {"--pages 4-99 --numbers --landscape --scale 50", 2}};
    for (const auto& c : cases) {
        const auto pdf = dir.Path() / "out.pdf";
        // Removing the earlier PDF first means a file left by the previous row cannot pass for
        // this row's output.
        std::filesystem::remove(pdf);
        const TRun run =
            RunReader(dir, "--print 'docs\\five.htm' --pdf '" + pdf.string() + "' " + c.Options);
        EXPECT_EQ(run.Status, 0) << c.Options << ": " << run.Err;
        EXPECT_EQ(PdfPageCount(ReadFileBytes(pdf)), c.Pages) << c.Options;
    }
}

TEST(Print, AMissingDocumentOrAnUnwritableFileIsSaid) {
    TTempDir dir;
    dir.Write("a.htm", PagedHtml(1));
    // A missing document must end with a non-zero status, name the document on standard error and
    // leave no PDF behind.
    const TRun missing =
        RunReader(dir, "--print nothing.htm --pdf '" + (dir.Path() / "x.pdf").string() + "'");
    EXPECT_NE(missing.Status, 0);
    EXPECT_NE(missing.Err.find("nothing.htm"), std::string::npos) << missing.Err;
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "x.pdf"));
    // The folder "no" does not exist, so the PDF cannot be written there; the error must name the
    // file.
    const TRun unwritable =
        RunReader(dir, "--print a.htm --pdf '" + (dir.Path() / "no" / "x.pdf").string() + "'");
    EXPECT_NE(unwritable.Status, 0);
    EXPECT_NE(unwritable.Err.find("x.pdf"), std::string::npos) << unwritable.Err;
}

// The text of a PDF file as a reader's tool extracts it (poppler's pdftotext), from the band
// of each page given in points from its top; the whole page when height is 0.
std::string PdfText(const std::filesystem::path& pdf, int top = 0, int height = 0) {
    std::string command = "pdftotext -enc UTF-8 ";
    // -x, -y, -W and -H crop a band given in points. A width of 2000 takes in the whole width of
    // the page. The final "-" sends the text to standard output.
    if (height > 0)
        command += "-x 0 -y " + std::to_string(top) + " -W 2000 -H " + std::to_string(height) + " ";
    command += "'" + pdf.string() + "' -";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

// The non-empty lines of each page of pdftotext's text.
std::vector<std::vector<std::string>> PageLines(const std::string& text) {
    // pdftotext ends each page with a form feed. Each '\f' therefore starts a new page, and the
    // empty pages it leaves at the end are dropped. For example "a\n\fb\n\f" gives the lines "a",
    // "\fb" and "\f", so pages [a], [b] and [], and after the trailing empty page is dropped, two
    // pages.
    std::vector<std::vector<std::string>> pages(1);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        for (size_t feed; (feed = line.find('\f')) != std::string::npos;) {
            if (feed > 0)
                pages.back().push_back(line.substr(0, feed));
            pages.emplace_back();
            line.erase(0, feed + 1);
        }
        if (!line.empty())
            pages.back().push_back(line);
    }
    while (!pages.empty() && pages.back().empty())
        pages.pop_back();
    return pages;
}

// Words separated by single blanks, as a reader compares sentences.
std::string Words(const std::string& text) {
    // Any run of blanks or line breaks becomes one blank, so a sentence that breaks across lines
    // or pages still matches as one string.
    std::string out;
    std::istringstream words(text);
    for (std::string word; words >> word;)
        out += (out.empty() ? "" : " ") + word;
    return out;
}

TEST(Print, ADemoEssayReadsInOrderWithItsPictureOnceAndPageNumbers) {
    TTempDir scratch;
    const auto pdf = scratch.Path() / "essay.pdf";
    // BinaryDir serves as the disc here, and the demo essay is read from it by its disc path.
    const TRun run =
        RunReaderOn(BinaryDir(), scratch,
                    "--print 'essays\\goroda\\sorokin.htm' --pdf '" + pdf.string() + "' --numbers");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const std::string bytes = ReadFileBytes(pdf);
    const int sheetCount = PdfPageCount(bytes);
    ASSERT_GE(sheetCount, 2);
    // The essay's one picture is carried once, not once per page.
    EXPECT_EQ(PdfPictureCount(bytes), 1);

    // The printable area (an A4 sheet less 15 mm at the top and bottom, in points): the text
    // a reader sees on the pages.
    const std::string text = Words(PdfText(pdf, 43, 842 - 86));
    ASSERT_FALSE(text.empty()) << "pdftotext gave nothing";
    // Sentences of the essay, in their order, Cyrillic intact, none cut or doubled.
    const char* const sentences[] = {
        "Сорокин погост на Светлом озере",
        "Имя погоста объясняют двояко.",
        "Главное сокровище погоста — деревянная церковь Преображения, срубленная в 1678 году.",
        "Всё это построено без единого гвоздя.",
        "Вокруг церкви стоит деревня в два десятка домов.",
        "Главный праздник погоста — Преображение, в августе.",
    };
    // Each search starts where the previous sentence was found, which enforces their order. The
    // second search, from found + 1, fails unless the sentence appears again later.
    size_t at = 0;
    for (const char* sentence : sentences) {
        const size_t found = text.find(sentence, at);
        EXPECT_NE(found, std::string::npos) << sentence;
        if (found == std::string::npos)
            continue;
        EXPECT_EQ(text.find(sentence, found + 1), std::string::npos) << "twice: " << sentence;
        at = found;
    }
    // The lines of each page, none of them on the page before too.
    const auto pages = PageLines(PdfText(pdf, 43, 842 - 86));
    // One group of lines per printed sheet, so no page of the band came out empty.
    ASSERT_EQ(static_cast<int>(pages.size()), sheetCount);
    for (size_t n = 1; n < pages.size(); ++n)
        for (const std::string& line : pages[n]) {
            // Only lines longer than 40 bytes are compared. Such a line found again on the next
            // page means a line was printed twice across a page break.
            if (line.size() > 40) {
                EXPECT_EQ(std::count(pages[n - 1].begin(), pages[n - 1].end(), line), 0) << line;
            }
        }
    // Each page's number stands in its top margin.
    const auto numbers = PageLines(PdfText(pdf, 0, 43));
    ASSERT_EQ(static_cast<int>(numbers.size()), sheetCount);
    for (int n = 0; n < sheetCount; ++n) {
        const auto& band = numbers[static_cast<size_t>(n)];
        EXPECT_NE(std::find(band.begin(), band.end(), std::to_string(n + 1)), band.end())
            << "page " << n + 1;
    }
}

TEST(Print, PreviewDumpListsTheWindowAndItsPages) {
    TTempDir scratch;
    const TRun run =
        RunReaderOn(BinaryDir(), scratch, "--preview 'essays\\goroda\\sorokin.htm' --dump");
    ASSERT_EQ(run.Status, 0) << run.Err;
    ASSERT_GE(run.Out.size(), 6u);
    // The last six dump lines describe the preview. The sixth from the end starts with "pages",
    // then "page\t1" follows, and the third from the end is the number label, "Страница 1 из "
    // plus the page count.
    EXPECT_EQ(run.Out[run.Out.size() - 6].rfind("pages\t", 0), 0u);
    EXPECT_EQ(run.Out[run.Out.size() - 5], "page\t1");
    EXPECT_EQ(run.Out[run.Out.size() - 3].rfind("label_number\tСтраница 1 из ", 0), 0u);
}

} // namespace
