/*
 * Turns the program's arguments into a TCommandLine and settles which disc folder the reader
 * opens. ParseCommandLine reads the options and stops at the first error. ChooseDiscFolder maps a
 * given folder or interface.dat file, or the lack of one, to a folder. SettleDiscFolder checks
 * that folder with DiscFolderProblem and either reports the problem on a stream or asks the user
 * for another folder until one passes or the user gives up. DiscFolderProblem also makes any
 * existing folder the program folder override, so lookups after it go there.
 */
#include "app/CommandLine.h"

#include "archive/Archive.h"
#include "archive/Utils.h"
#include "platform/Codec1251.h"
#include "platform/HostPath.h"
#include "platform/MemoryServices.h"
#include "platform/Services.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <ostream>

namespace {

// A whole number and nothing else.
bool ReadInt(const std::string& text, int& out) {
    // from_chars must consume the whole text: "12" passes, while "12a" and "" fail. A leading "-"
    // is read as a sign, so "-3" passes as -3.
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, out);
    return error == std::errc() && at == end;
}

constexpr const char* kArchiveName = "interface.dat";

} // namespace

// An empty result means no folder was settled here. The error is set only when the given file is
// not an interface.dat.
std::string ChooseDiscFolder(const std::string& given, const std::string& programFolder,
                             const std::string& installedDemo, std::string& error, bool russian) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!given.empty()) {
        const fs::path path(given);
        // Only an existing regular file is checked here. A folder, a missing path or one the
        // filesystem cannot stat goes back unchanged, for DiscFolderProblem to judge.
        if (!fs::is_regular_file(path, ec))
            return given; // a folder, or a name the reader will say is missing
        std::string name = path.filename().string();
        // The name is compared without regard to ASCII case, so "Interface.DAT" is accepted as the
        // disc's archive.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (name != kArchiveName) {
            error = given + (russian ? ": это не папка диска и не её interface.dat"
                                     : ": neither a disc folder nor its interface.dat");
            return std::string();
        }
        // The path is made absolute first, so a bare "interface.dat" yields the current directory
        // rather than an empty parent. An error there gives an empty result.
        const fs::path folder = fs::absolute(path, ec).parent_path();
        return ec ? std::string() : folder.string();
    }
    // With no folder given, the installed demo is chosen only when the program's own folder has no
    // interface.dat and the demo folder has one. Every other case returns empty.
    if (fs::exists(fs::path(programFolder) / kArchiveName, ec) || installedDemo.empty() ||
        !fs::exists(fs::path(installedDemo) / kArchiveName, ec))
        return std::string();
    // lexically_normal removes "." and ".." steps and doubled separators without touching the
    // disc.
    return fs::path(installedDemo).lexically_normal().string();
}

// Returns the first problem found as a message, or an empty string when the folder will do. With
// wholeDisc false, only existence and being a folder are checked.
std::string DiscFolderProblem(const std::string& folder, bool wholeDisc, bool russian) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Russian messages put the folder in «» quotes, while English ones start with the bare path.
    const std::string quoted = russian ? "«" + folder + "»" : folder;
    if (!fs::exists(folder, ec))
        return russian ? "Не найдена папка диска " + quoted + "." : folder + ": no such folder";
    if (!fs::is_directory(folder, ec))
        return russian ? quoted + " — не папка." : folder + ": not a folder";
    // This is set before the wholeDisc test, so every folder that passes the first two checks
    // becomes the program folder. The ProgramDir() lookup below already looks inside it.
    SetProgramFolderOverride(cp1251::FromUtf8(folder));
    if (!wholeDisc)
        return {};
    // Looked up as the main window looks it up: the archive first, then the loose files. Whatever
    // the archive layer would say on the way is part of the one message below.
    TRecordingDialogs quiet;
    const TDialogsGuard guard(&quiet);
    const bool hasArchive = ResolveHostFile(ProgramDir() + kArchiveName).has_value();
    // All three outcomes are taken before CloseArchive, so the archive is closed again whichever
    // message follows.
    const bool archiveRead = OpenArchive(kArchiveName);
    const bool hasMain = PackFileExists("struct_main.txt");
    CloseArchive();
    // struct_main.txt found anywhere settles it. The other two flags only choose which of three
    // messages explains its absence: no archive file, an unreadable archive, or an archive without
    // it.
    if (hasMain)
        return {};
    if (!hasArchive)
        return russian ? "В папке " + quoted +
                             " нет диска: там нет ни «interface.dat», ни «struct_main.txt»."
                       : folder + " holds no disc: neither interface.dat nor struct_main.txt is "
                                  "there";
    if (!archiveRead)
        return russian ? "В папке " + quoted +
                             " нет диска: её «interface.dat» не читается, а «struct_main.txt» "
                             "рядом с ним нет."
                       : folder + " holds no disc: its interface.dat cannot be read and there is "
                                  "no struct_main.txt beside it";
    return russian ? "В папке " + quoted +
                         " нет диска: в её «interface.dat» нет «struct_main.txt», и рядом с ним "
                         "тоже."
                   : folder + " holds no disc: its interface.dat holds no struct_main.txt and "
                              "there is none beside it";
}

// Returns the folder that passed, which with ask may differ from the one given. It returns nullopt
// when the folder failed or, with ask, when the user declined or cancelled.
std::optional<std::string> SettleDiscFolder(const std::string& folder, bool wholeDisc, bool ask,
                                            bool russian, std::ostream& err) {
    std::string chosen = folder;
    for (;;) {
        // Without ask, the folder is checked once and its problem, in the caller's language, goes
        // to err prefixed with "chitalka: ".
        if (!ask) {
            const std::string problem = DiscFolderProblem(chosen, wholeDisc, russian);
            if (problem.empty())
                return chosen;
            err << "chitalka: " << problem << '\n';
            return std::nullopt;
        }
        // The reader's own messages are Russian, whatever the locale.
        const std::string problem = DiscFolderProblem(chosen, wholeDisc, true);
        if (problem.empty())
            return chosen;
        // Confirm and FolderDialog take Windows-1251 text, hence the conversions. A "no" ends the
        // loop with nullopt.
        if (!Dialogs().Confirm(cp1251::FromUtf8(problem + "\r\n\r\nВыбрать другую папку диска?")))
            return std::nullopt;
        const std::string answer = Dialogs().FolderDialog(cp1251::FromUtf8("Папка диска"));
        if (answer.empty())
            return std::nullopt;
        // The chosen folder becomes a host path and goes round the loop again, so the user is
        // asked until a folder passes or the user stops.
        chosen = ToHostPath(answer);
    }
}

// args[0], the program's own name, is skipped. The first error stops the pass and later arguments
// are not looked at. Repeats overwrite: the last of --odd and --even wins, and a value option
// given twice keeps its last value.
TCommandLine ParseCommandLine(const std::vector<std::string>& args, bool russian) {
    TCommandLine line;
    const auto say = [russian](const std::string& english, const std::string& inRussian) {
        return russian ? inRussian : english;
    };
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the following argument as the value and steps i over it, so the value is never
        // read as an option. At the end of the list it sets Error and leaves the target as it was.
        auto value = [&](std::string& target) {
            if (i + 1 >= args.size()) {
                line.Error = say(a + " needs a value", "параметру " + a + " нужно значение");
                return;
            }
            target = args[++i];
        };
        if (a == "-h" || a == "--help" || a == "--help-all")
            line.Help = true;
        else if (a == "-v" || a == "--version")
            line.Version = true;
        else if (a == "--disc")
            value(line.Disc);
        else if (a == "--struct")
            value(line.Struct);
        else if (a == "--shot")
            value(line.Shot);
        else if (a == "--dump")
            line.Dump = true;
        else if (a == "--html")
            value(line.Html);
        else if (a == "--print")
            value(line.Print);
        else if (a == "--pdf")
            value(line.Pdf);
        else if (a == "--preview")
            value(line.Preview);
        else if (a == "--odd")
            line.Parity = 1;
        else if (a == "--even")
            line.Parity = 0;
        else if (a == "--numbers")
            line.Numbers = true;
        else if (a == "--landscape")
            line.Landscape = true;
        else if (a == "--pages") {
            // The range splits at the first "-": "2-5" gives FirstPage 2 and LastPage 5. "5-2",
            // "0-3", "7" and "-2-5" all fail, the last because its first part is empty. The Error
            // check comes first, so a missing-value message from value() stays in place.
            std::string range;
            value(range);
            const size_t dash = range.find('-');
            if (line.Error.empty() &&
                (dash == std::string::npos || !ReadInt(range.substr(0, dash), line.FirstPage) ||
                 !ReadInt(range.substr(dash + 1), line.LastPage) || line.FirstPage < 1 ||
                 line.LastPage < line.FirstPage))
                line.Error = say("--pages needs FIRST-LAST, such as 2-5",
                                 "--pages: нужно С-ПО, например 2-5");
        } else if (a == "--scale") {
            std::string percent;
            value(percent);
            int number = 0;
            // "150" passes and gives Scale 1.5, while "20" and "401" fail the bounds.
            if (line.Error.empty() && (!ReadInt(percent, number) || number < 25 || number > 400))
                line.Error = say("--scale needs a percentage from 25 to 400",
                                 "--scale: нужен процент от 25 до 400");
            line.Scale = number / 100.0;
        } else if (a.rfind("-platform", 0) == 0 || a.rfind("-style", 0) == 0 ||
                   a.rfind("-display", 0) == 0) {
            // These are matched by prefix, so "-platform", "-stylesheet" or "-display" each skip
            // the next argument as their value. When none follows, i passes the end and the loop
            // stops.
            ++i; // Qt's own options, with their value, are Qt's business
        } else if (!a.empty() && a[0] != '-') {
            // A disc folder or its interface.dat, as a file manager passes it.
            if (line.Disc.empty())
                line.Disc = a;
            else
                line.Error = say("one disc at a time: ", "только один диск за раз: ") + a;
        } else {
            line.Error = say("unknown option: ", "неизвестный параметр: ") + a;
        }
        if (!line.Error.empty())
            break;
    }
    // The pairing rules are checked only when the loop ended cleanly, and in this order, so at
    // most one of them is reported. --print and --pdf need each other, and --html needs --struct.
    if (line.Error.empty() && !line.Print.empty() && line.Pdf.empty())
        line.Error = say("--print needs --pdf OUT.pdf", "для --print нужен --pdf ФАЙЛ.pdf");
    if (line.Error.empty() && line.Print.empty() && !line.Pdf.empty())
        line.Error = say("--pdf goes with --print DOC", "--pdf указывают вместе с --print ДОК");
    if (line.Error.empty() && !line.Html.empty() && line.Struct.empty())
        line.Error =
            say("--html goes with --struct FILE", "--html указывают вместе с --struct ФАЙЛ");
    return line;
}

std::string HintText(bool russian) {
    return russian ? "Список параметров: chitalka --help\n"
                   : "Try 'chitalka --help' for the list of options.\n";
}

// The Russian and English texts list the same options and forms, so a change to one belongs in the
// other too.
std::string UsageText(bool russian) {
    if (russian)
        return "Запуск: chitalka [--disc ПАПКА | ПАПКА | interface.dat] [--struct ФАЙЛ] [--dump]\n"
               "                [--shot ФАЙЛ.png]\n"
               "       chitalka [--disc ПАПКА] --struct ФАЙЛ --html ИМЯ\n"
               "       chitalka [--disc ПАПКА] --print ДОК --pdf ФАЙЛ.pdf [--pages С-ПО | --odd |\n"
               "                --even] [--numbers] [--landscape] [--scale ПРОЦЕНТ]\n"
               "       chitalka [--disc ПАПКА] --preview ДОК [--dump] [--shot ФАЙЛ.png]\n"
               "\n"
               "Читалка сборника очерков с диска в ПАПКЕ: из архива interface.dat или из\n"
               "отдельных файлов. Без ПАПКИ читается диск рядом с программой, а если его нет,\n"
               "установленный демонстрационный диск.\n"
               "\n"
               "  --disc ПАПКА     папка диска; так же понимается ПАПКА или её interface.dat\n"
               "                   без параметра\n"
               "  --struct ФАЙЛ    построить один файл структуры в отдельном окне (просмотр\n"
               "                   для автора диска)\n"
               "  --dump           вывести построенное, по строке на объект, и выйти\n"
               "  --shot ФАЙЛ.png  сохранить снимок окна и выйти\n"
               "  --html ИМЯ       вывести страницу, которую показывает объект ИМЯ (html,\n"
               "                   html_grid, list_img) после построения ФАЙЛА, и выйти\n"
               "  --print ДОК      сверстать документ ДОК (его имя в архиве), как это делает\n"
               "                   предварительный просмотр, и записать страницы в файл --pdf\n"
               "  --pages С-ПО     только страницы с С по ПО; --odd, --even: только нечётные\n"
               "                   или чётные\n"
               "  --numbers        печатать номера страниц вверху справа\n"
               "  --landscape      альбомная ориентация вместо книжной\n"
               "  --scale ПРОЦЕНТ  масштаб печати, от 25 до 400 (больше — крупнее шрифт)\n"
               "  --preview ДОК    открыть предварительный просмотр ДОК (с --dump: список его\n"
               "                   объектов и страниц; с --shot: сохранить снимок)\n"
               "  -h, --help       показать эту справку\n"
               "  -v, --version    показать версию\n";
    return "Usage: chitalka [--disc DIR | DIR | interface.dat] [--struct FILE] [--dump]\n"
           "                [--shot FILE.png]\n"
           "       chitalka [--disc DIR] --struct FILE --html NAME\n"
           "       chitalka [--disc DIR] --print DOC --pdf OUT.pdf [--pages FIRST-LAST | --odd |\n"
           "                --even] [--numbers] [--landscape] [--scale PERCENT]\n"
           "       chitalka [--disc DIR] --preview DOC [--dump] [--shot FILE.png]\n"
           "\n"
           "Reads the essay collection on the disc in DIR, from its interface.dat archive or\n"
           "from loose files. Without DIR it reads the disc beside the program or, when there\n"
           "is none, the installed demo disc.\n"
           "\n"
           "  --disc DIR       the disc folder to read; DIR or its interface.dat without the\n"
           "                   option means the same\n"
           "  --struct FILE    build one structure file in a generic window (author's preview)\n"
           "  --dump           print what was built, one line per object, then exit\n"
           "  --shot FILE.png  save a picture of the window, then exit\n"
           "  --html NAME      print the page that the object NAME (html, html_grid, list_img)\n"
           "                   shows once FILE is built, then exit\n"
           "  --print DOC      lay the document DOC (its name in the archive) out as the print\n"
           "                   preview does and write its pages to the PDF file of --pdf\n"
           "  --pages A-B      only pages A to B; --odd, --even: only the odd or even pages\n"
           "  --numbers        print page numbers at the top right of each page\n"
           "  --landscape      landscape paper instead of portrait\n"
           "  --scale PERCENT  the print scale, 25 to 400 (larger prints larger type)\n"
           "  --preview DOC    open the print preview of DOC (with --dump: list its objects and\n"
           "                   its pages, page, zoom and labels; with --shot: save its picture)\n"
           "  -h, --help       show this help\n"
           "  -v, --version    show the version\n";
}
