/*
 * Implements the chitalka-disc command-line tool's dispatch and its archive commands. RunDisc
 * matches the first argument against the DiscCommands table and passes the remaining arguments to
 * that command's function. pack walks a folder, turns each file's path into the archive's
 * lower-case Windows-1251 name, and streams the files through TArchiveStreamWriter into a
 * TAtomicFile, which replaces the target only once the whole archive is written. list, extract and
 * verify open the archive with TArchiveFile and read its directory scan directly. cat instead
 * opens the archive through the reader's own archive code and counts the reader's dialogs to learn
 * whether the name was found.
 */
#include "DiscCommands.h"

#include "archive/ArchiveWriter.h"
#include "platform/Codec1251.h"
#include "platform/HostPath.h"
#include "platform/Language.h"
#include "platform/MemoryServices.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fnmatch.h>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace fs = std::filesystem;

namespace {

// The header's length in bytes, as DescribeScanError also states. verify uses it to reject a
// directory offset that would fall inside the header.
constexpr int64_t kHeaderSize = 15;

// Joins a count with the singular or plural word: Counted(1, "entry", "entries") gives "1 entry",
// and a count of 0 or 2 takes the plural.
std::string Counted(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Quoted(const std::string& utf8) {
    return "\"" + utf8 + "\"";
}
// Entry names are stored in Windows-1251, so they are converted to UTF-8 before quoting for the
// terminal.
std::string EntryText(const std::string& entryName) {
    return Quoted(cp1251::ToUtf8(entryName));
}

// Forwards to the console and counts what the reader showed: a "not found" box is the reader's
// only sign that a name was missing.
class TCountingDialogs : public TDialogService {
public:
    // Only messages and errors are counted, because those are what the reader shows for a missing
    // name. Confirmations and file dialogs are forwarded without counting.
    void ShowMessage(const std::string& text, const TFontSpec* font) override {
        ++Count;
        Console.ShowMessage(text, font);
    }
    void ShowError(const std::string& text) override {
        ++Count;
        Console.ShowError(text);
    }
    bool Confirm(const std::string& text) override { return Console.Confirm(text); }
    std::string OpenFileDialog(const std::string& filter) override {
        return Console.OpenFileDialog(filter);
    }
    std::string SaveFileDialog(const std::string& fileName, const std::string& defaultExt,
                               const std::string& filter) override {
        return Console.SaveFileDialog(fileName, defaultExt, filter);
    }
    // cat reads this after the reader has fetched a name. Any value above zero makes cat exit with
    // kExitFailure.
    int Count = 0;

private:
    TStderrDialogs Console;
};

// An archive being written: a temporary file in the target's folder, renamed over the target only
// when complete, so that a failed run leaves any earlier archive whole.
class TAtomicFile : public IArchiveSink {
public:
    // The temporary name ".NAME.XXXXXX" sits in the target's own folder so that the final rename
    // stays on one filesystem. Errors are recorded through Fail rather than thrown, so the caller
    // must check Ok() before writing.
    explicit TAtomicFile(const fs::path& target) : Target(target) {
        const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
        TempPath = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
        Fd = mkstemp(TempPath.data());
        if (Fd < 0) {
            Fail();
            return;
        }
        // umask can only be read by setting it, so it is set to 0 and restored at once. mkstemp
        // creates the file with mode 0600; fchmod then gives it 0666 less the umask, the mode an
        // ordinary newly created file would get.
        const mode_t mask = umask(0);
        umask(mask);
        if (fchmod(Fd, 0666 & ~mask) != 0)
            Fail();
    }
    // Any run that ends without a successful Commit, including early returns and exceptions in
    // PackCommand, removes the temporary file here.
    ~TAtomicFile() override {
        if (Fd >= 0)
            close(Fd);
        if (!Committed && !TempPath.empty())
            unlink(TempPath.c_str());
    }
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    bool Ok() const { return Error.empty(); }
    const std::string& ErrorText() const { return Error; }

    // End advances only when every byte was written, so after a failure the next append would not
    // skip over a gap.
    bool Append(const char* data, size_t size) override {
        // The archive is written front to back; only the header is written again at its place.
        if (WriteAt(End, data, size))
            End += size;
        return Ok();
    }
    // Loops because pwrite may write fewer bytes than asked. An EINTR interruption is retried; a
    // result of zero is treated as a failure so the loop cannot spin without progress.
    bool WriteAt(uint64_t offset, const char* data, size_t size) override {
        while (Ok() && size > 0) {
            const ssize_t n = pwrite(Fd, data, size, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                Fail();
                break;
            }
            data += n;
            offset += static_cast<uint64_t>(n);
            size -= static_cast<size_t>(n);
        }
        return Ok();
    }
    // Order matters: fsync makes the data durable before the rename makes it visible under the
    // target's name. close still runs after an earlier failure so the descriptor is released.
    // Committed is true only if all three steps succeeded; otherwise the destructor unlinks the
    // temporary file.
    bool Commit() {
        if (Ok() && fsync(Fd) != 0)
            Fail();
        if (Fd >= 0 && close(Fd) != 0 && Ok())
            Fail();
        Fd = -1;
        if (Ok() && std::rename(TempPath.c_str(), Target.c_str()) != 0)
            Fail();
        Committed = Ok();
        return Committed;
    }

private:
    // Keeps the first error's text; later failures caused by it do not overwrite it.
    void Fail() {
        if (Error.empty())
            Error = std::strerror(errno);
    }
    fs::path Target;
    std::string TempPath;
    int Fd = -1;
    uint64_t End = 0; // where the next appended bytes go
    bool Committed = false;
    std::string Error;
};

// Compares path components rather than characters: root /a/b against path /a/bc/x mismatches at
// "b" versus "bc" and gives false, where a string prefix test would give true. A path equal to
// root counts as inside.
bool IsInside(const fs::path& path, const fs::path& root) {
    const auto [rootEnd, pathAt] =
        std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return rootEnd == root.end();
}

} // namespace

// Every line gets the tool's name in front and goes to standard error, so results on standard
// output stay clean.
void ReportError(const std::string& utf8) {
    std::cerr << "chitalka-disc: " << utf8 << '\n';
}

// Prints nothing for an unknown name. It always returns kExitUsage, so callers can write return
// CommandUsage(...).
int CommandUsage(std::string_view command) {
    for (const auto& c : DiscCommands())
        if (c.Name == command)
            std::cerr << (RussianMessages() ? "Запуск: chitalka-disc " : "usage: chitalka-disc ")
                      << c.Name << ' ' << c.Arguments << '\n';
    return kExitUsage;
}

// The argument is made absolute and normalised: "disc/../disc2" run in /home/u becomes
// /home/u/disc2. The folder must also be representable in Windows-1251, since the reader names its
// program folder in that encoding. After reporting either problem it returns nullopt.
std::optional<std::string> DiscFolderArgument(const std::string& argument, bool russian) {
    std::error_code ec;
    const std::string folder = fs::absolute(argument, ec).lexically_normal().string();
    if (ec || !fs::is_directory(folder, ec)) {
        ReportError(argument + (russian ? ": это не папка" : ": not a folder"));
        return std::nullopt;
    }
    if (!cp1251::Utf8Representable(folder)) {
        ReportError(folder + (russian ? ": читалка не может записать этот путь в Windows-1251"
                                      : ": the reader cannot name this path in Windows-1251"));
        return std::nullopt;
    }
    return folder;
}

// Built once on the first call. The order here is the order of the help text, and RunDisc finds a
// command by its exact Name.
const std::vector<TDiscCommand>& DiscCommands() {
    static const std::vector<TDiscCommand> commands = {
        {"pack", "DIR OUT [--scramble GLOB]...",
         "pack the files under DIR into OUT, scrambling those GLOB matches",
         "упаковать файлы из DIR в OUT, зашифровав те, что подходят под GLOB", PackCommand},
        {"list", "ARCHIVE", "one line per directory entry: name, size, offset, flag",
         "по строке на запись каталога: имя, размер, смещение, признак", ListCommand},
        {"cat", "ARCHIVE NAME", "write what the reader reads for NAME to standard output",
         "вывести то, что читалка прочтёт под именем NAME", CatCommand},
        {"extract", "ARCHIVE DIR", "write every entry that the reader can find under DIR",
         "записать в DIR каждую запись, которую читалка может найти", ExtractCommand},
        {"verify", "ARCHIVE", "check the header, the directory and every entry's bounds",
         "проверить заголовок, каталог и границы каждой записи", VerifyCommand},
        {"check", "DISC",
         "what the reader would not find in DISC's structure files, trees, index and essays",
         "чего читалка не найдёт в файлах структуры, деревьях, индексе и очерках DISC",
         CheckCommand},
        {"tokens", "FILE [--blocks]",
         "the search tokenizer's events for a document, one line each (OnBlock with --blocks)",
         "события разбора документа для поиска, по строке на каждое (OnBlock с --blocks)",
         TokensCommand},
        {"search", "DISC TEXT [--stats]",
         "the documents of DISC's file.ind that the search window finds TEXT in: name, tab, "
         "title",
         "документы из file.ind диска DISC, в которых окно поиска находит TEXT: имя, табуляция, "
         "заголовок",
         SearchCommand},
    };
    return commands;
}

// width is the longest "name arguments" head, and each summary starts two spaces past it. The pack
// head has 33 characters, so "  --help" is padded by 29 spaces to line up. The width - 4 and width
// - 7 subtractions need a width of at least 7.
std::string DiscUsage(bool russian) {
    std::ostringstream out;
    if (russian)
        out << "Запуск: chitalka-disc КОМАНДА АРГУМЕНТЫ...\n"
               "Инструмент автора диска для архивов interface.dat. Имена в терминале — UTF-8;\n"
               "в архиве они в Windows-1251, строчными буквами, с \"\\\" между папками.\n\n"
               "Команды:\n";
    else
        out << "usage: chitalka-disc COMMAND ARGUMENTS...\n"
               "The disc author's tool for interface.dat archives. Names on the terminal are "
               "UTF-8;\n"
               "inside the archive they are Windows-1251, lower case, with \"\\\" between "
               "folders.\n\n"
               "Commands:\n";
    std::vector<std::string> heads;
    size_t width = 0;
    for (const auto& c : DiscCommands()) {
        heads.push_back(std::string(c.Name) + " " + std::string(c.Arguments));
        width = std::max(width, heads.back().size());
    }
    for (size_t i = 0; i < heads.size(); ++i) {
        // heads was filled in table order, so index i in heads and in DiscCommands() name the same
        // command.
        const TDiscCommand& command = DiscCommands()[i];
        out << "  " << heads[i] << std::string(width - heads[i].size() + 2, ' ')
            << (russian ? command.SummaryRu : command.Summary) << '\n';
    }
    out << "  --help" << std::string(width - 4, ' ') << (russian ? "эта справка\n" : "this text\n");
    out << "  --version" << std::string(width - 7, ' ')
        << (russian ? "версия программы\n" : "the program's version\n");
    return out.str();
}

// Checks run in order: no arguments, help, version, an unknown option, then the command table.
// Help and version go to standard output with kExitOk. An unknown option exits with kExitFailure,
// while an unknown command exits with kExitUsage.
int RunDisc(const TDiscArgs& args) {
    const bool russian = RussianMessages();
    if (args.empty()) {
        std::cerr << DiscUsage(russian);
        return kExitUsage;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        std::cout << DiscUsage(russian);
        return kExitOk;
    }
    if (args[0] == "--version" || args[0] == "-v") {
        std::cout << "chitalka-disc " CHITALKA_VERSION "\n";
        return kExitOk;
    }
    // An option the tool does not know: one line that says where the list is.
    if (args[0].size() > 1 && args[0][0] == '-') {
        ReportError((russian ? "неизвестный параметр " : "unknown option ") + Quoted(args[0]));
        std::cerr << (russian ? "Список команд и параметров: chitalka-disc --help\n"
                              : "Try 'chitalka-disc --help' for the list of commands.\n");
        return kExitFailure;
    }
    for (const auto& command : DiscCommands()) {
        if (command.Name != args[0])
            continue;
        const TDiscArgs rest(args.begin() + 1, args.end());
        // A "--help" anywhere after the command prints that command's usage instead of running it.
        // As a result, no command can receive "--help" as an argument.
        if (std::find(rest.begin(), rest.end(), "--help") != rest.end()) {
            std::cout << (russian ? "Запуск: chitalka-disc " : "usage: chitalka-disc ")
                      << command.Name << ' ' << command.Arguments << "\n  "
                      << (russian ? command.SummaryRu : command.Summary) << '\n';
            return kExitOk;
        }
        return command.Run(rest);
    }
    ReportError((russian ? "неизвестная команда " : "unknown command ") + Quoted(args[0]));
    std::cerr << DiscUsage(russian);
    return kExitUsage;
}

// ---- Archive files ----

TArchiveFile::~TArchiveFile() {
    // File is set only once Open reaches fopen, and Open can return false after that point, so it
    // may still need closing here.
    if (File)
        std::fclose(File);
}

// The regular-file test comes first so that a folder and a missing path get their own messages.
// Open does not judge whether the scan succeeded; callers that need a readable directory call
// Accept next.
bool TArchiveFile::Open(const std::string& hostPath) {
    std::error_code ec;
    if (!fs::is_regular_file(hostPath, ec)) {
        ReportError(hostPath + ": " + (fs::exists(hostPath, ec) ? "not a file" : "no such file"));
        return false;
    }
    File = std::fopen(hostPath.c_str(), "rb");
    if (!File) {
        ReportError(hostPath + ": " + std::strerror(errno));
        return false;
    }
    Size = static_cast<int64_t>(fs::file_size(hostPath, ec));
    if (ec) {
        ReportError(hostPath + ": " + ec.message());
        return false;
    }
    Path = hostPath;
    Scan = ScanDirectory(File, Size);
    return true;
}

// A wrong signature is shown through Dialogs() with the reader's own Russian message, as the
// reader would show it. Other scan errors get the detailed English text from DescribeScanError.
bool TArchiveFile::Accept() const {
    if (Scan.Error == TDirectoryError::None)
        return true;
    if (Scan.Error == TDirectoryError::BadSignature)
        Dialogs().ShowMessage(cp1251::FromUtf8("Неверная сигнатура архива")); // as the reader
    else
        ReportError(Path + ": " + DescribeScanError(Scan, Size));
    return false;
}

// Returns an empty string for TDirectoryError::None. The final return after the switch covers
// values outside the listed cases.
std::string DescribeScanError(const TDirectoryScan& scan, int64_t fileSize) {
    const std::string size = std::to_string(fileSize) + " bytes";
    switch (scan.Error) {
    case TDirectoryError::None:
        return {};
    case TDirectoryError::ShortHeader:
        return "the header is cut short: the file has " + size + ", a header needs 15";
    case TDirectoryError::BadSignature:
        return "wrong signature: the file does not begin with \"BMA\"";
    case TDirectoryError::BadOffset:
        return "the directory offset " + std::to_string(DirectoryStart(scan.DirOffset)) +
               " does not lie inside the file (" + size + ")";
    case TDirectoryError::Truncated:
        return "the directory is cut short: the entry at offset " +
               std::to_string(scan.ErrorPosition) + " runs past the end of the file (" + size + ")";
    }
    return {};
}

// The bound test runs only when neither value is negative, and it adds in int64_t. With size 100
// at offset 950 in a 1000-byte file, 1050 > 1000 is reported; ending exactly at 1000 is fine. When
// both are negative the result is "negative size -1; negative offset -5". An empty result means
// the entry is whole.
std::string EntryProblem(const TData& entry, int64_t fileSize) {
    std::vector<std::string> problems;
    if (entry.EntrySize < 0)
        problems.push_back("negative size " + std::to_string(entry.EntrySize));
    if (entry.EntryOffset < 0)
        problems.push_back("negative offset " + std::to_string(entry.EntryOffset));
    if (problems.empty() && static_cast<int64_t>(entry.EntryOffset) + entry.EntrySize > fileSize)
        problems.push_back("its " + std::to_string(entry.EntrySize) + " bytes at offset " +
                           std::to_string(entry.EntryOffset) + " reach past the end of the file (" +
                           std::to_string(fileSize) + " bytes)");
    std::string out;
    for (const auto& p : problems)
        out += (out.empty() ? "" : "; ") + p;
    return out;
}

// Both sides are lower-cased, so matching ignores case. Because no FNM_PATHNAME flag is given, "*"
// also matches "/", so "*.htm" matches "docs/a.htm". The pattern must be representable in
// Windows-1251; PackCommand checks this first.
bool GlobMatches(const std::string& pattern, const std::string& name) {
    // Byte-wise on Windows-1251 text: the tool keeps the C locale, where fnmatch matches bytes.
    const std::string p = cp1251::Lower(cp1251::FromUtf8(pattern));
    const std::string n = cp1251::Lower(cp1251::FromUtf8(name));
    return fnmatch(p.c_str(), n.c_str(), 0) == 0;
}

// Refuses empty names, names starting with a separator, names containing NUL and names with a
// drive letter such as "c:". It splits on separators, drops empty and "." parts, and refuses any
// "..". For example, "docs\.\a.htm" becomes FOLDER/docs/a.htm, while "docs\..\x" and "." give
// nullopt.
std::optional<std::string> ExtractTarget(const std::string& folder, const std::string& entryName) {
    if (entryName.empty() || IsPathSeparator(entryName[0]) ||
        entryName.find('\0') != std::string::npos || (entryName.size() >= 2 && entryName[1] == ':'))
        return std::nullopt;
    std::string relative;
    std::string part;
    // Called at each separator and once at the end. It returns false only for a ".." part; an
    // empty or "." part adds nothing.
    auto flush = [&]() -> bool {
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
            relative += (relative.empty() ? "" : "/") + cp1251::ToUtf8(part);
        part.clear();
        return true;
    };
    for (char c : entryName) {
        if (IsPathSeparator(c)) {
            if (!flush())
                return std::nullopt;
        } else {
            part += c;
        }
    }
    if (!flush() || relative.empty())
        return std::nullopt;
    return (fs::path(folder) / relative).string();
}

// ---- pack ----

int PackCommand(const TDiscArgs& args) {
    std::vector<std::string> positional;
    std::vector<std::string> globs;
    // Accepts "--scramble GLOB" and "--scramble=GLOB" (substr(11) skips "--scramble=", leaving
    // "*.htm" from "--scramble=*.htm"). Any other argument starting with "-" is refused, except a
    // lone "-", which counts as a positional argument.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--scramble") {
            if (i + 1 == args.size())
                return CommandUsage("pack");
            globs.push_back(args[++i]);
        } else if (a.rfind("--scramble=", 0) == 0) {
            globs.push_back(a.substr(11));
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            ReportError("unknown option " + Quoted(a));
            return CommandUsage("pack");
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2)
        return CommandUsage("pack");
    // Patterns are matched after conversion to Windows-1251 (see GlobMatches), so one that cannot
    // be converted is refused before any work is done.
    for (const auto& glob : globs) {
        if (!cp1251::Utf8Representable(glob)) {
            ReportError("the pattern " + Quoted(glob) + " cannot be written in Windows-1251");
            return kExitFailure;
        }
    }
    const fs::path root = positional[0];
    const fs::path out = positional[1];
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        ReportError(root.string() + ": not a folder");
        return kExitFailure;
    }

    struct TSource {
        std::string Relative; // UTF-8, "/" separators
        fs::path Path;
    };
    std::map<std::string, TSource> byName; // stored name -> file: sorted, and duplicates caught
    bool failed = false;
    // Uses increment(ec) so a folder that cannot be read ends the walk with ec set, and the error
    // is reported below instead of thrown.
    fs::recursive_directory_iterator it(root, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code kind;
        if (!it->is_regular_file(kind))
            continue; // folders are walked; links to folders, devices and sockets are not files
        // When OUT does not exist yet, equivalent sets kind and returns false, so no file is
        // skipped.
        if (fs::equivalent(it->path(), out, kind))
            continue; // an archive written into the folder it packs
        const std::string relative = it->path().lexically_relative(root).generic_string();
        if (!cp1251::Utf8Representable(relative)) {
            ReportError(it->path().string() + ": the name cannot be written in Windows-1251");
            failed = true;
            continue;
        }
        // "Docs/Intro.htm" is stored as "docs\intro.htm" in Windows-1251. Lower-casing is what
        // lets "A.htm" and "a.htm" collide in byName.
        std::string stored = cp1251::Lower(cp1251::FromUtf8(relative));
        std::replace(stored.begin(), stored.end(), '/', '\\');
        // Names over 255 bytes are refused. All name problems are collected before TAtomicFile is
        // created, so a refused folder never touches OUT.
        if (stored.size() > 255) {
            ReportError(it->path().string() + ": the name is longer than 255 bytes in the archive");
            failed = true;
            continue;
        }
        const auto [at, added] = byName.emplace(stored, TSource{relative, it->path()});
        if (!added) {
            ReportError(at->second.Path.string() + " and " + it->path().string() +
                        ": the same name in the archive, " + Quoted(cp1251::ToUtf8(stored)));
            failed = true;
        }
    }
    if (ec) {
        ReportError(root.string() + ": " + ec.message());
        return kExitFailure;
    }
    if (failed)
        return kExitFailure;

    // Each file goes to the archive as it is read, in pieces: memory holds one piece and the
    // directory, never the archive.
    TAtomicFile file(out);
    if (!file.Ok()) {
        ReportError(out.string() + ": " + file.ErrorText());
        return kExitFailure;
    }
    TArchiveStreamWriter writer(file);
    // One 1 MiB piece at a time, as the comment above says.
    std::vector<char> buffer(1 << 20);
    try {
        for (const auto& [stored, source] : byName) {
            // An entry is scrambled if any pattern matches its UTF-8 relative path; later patterns
            // cannot clear the flag.
            uint8_t flag = 0;
            for (const auto& glob : globs)
                if (GlobMatches(glob, source.Relative))
                    flag = 1;
            std::ifstream in(source.Path, std::ios::binary);
            if (!in) {
                ReportError(source.Path.string() + ": cannot be read");
                return kExitFailure;
            }
            // A failed BeginEntry or AppendData stops the loop. Finish then runs only if the sink
            // has no recorded error, and Commit renames only in that case.
            if (!writer.BeginEntry(stored, flag))
                break;
            bool written = true;
            // The last read is short, and may be empty when a file's size is a multiple of the
            // buffer; gcount passes exactly what was read.
            while (written && in) {
                in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
                written = writer.AppendData(buffer.data(), static_cast<size_t>(in.gcount()));
            }
            if (in.bad()) {
                ReportError(source.Path.string() + ": cannot be read");
                return kExitFailure;
            }
            if (!written)
                break;
        }
        if (file.Ok())
            writer.Finish();
    } catch (const std::length_error& e) {
        ReportError(out.string() + ": " + e.what());
        return kExitFailure;
    }
    if (!file.Commit()) {
        ReportError(out.string() + ": " + file.ErrorText());
        return kExitFailure;
    }
    return kExitOk;
}

// ---- list ----

int ListCommand(const TDiscArgs& args) {
    // Accept must pass, so a damaged directory is reported rather than listed. Each line holds the
    // name, size, offset and flag, separated by tabs; the flag is cast to int so it prints as a
    // number.
    if (args.size() != 1)
        return CommandUsage("list");
    TArchiveFile archive;
    if (!archive.Open(args[0]) || !archive.Accept())
        return kExitFailure;
    for (const TData& e : archive.Scan.Entries)
        std::cout << cp1251::ToUtf8(e.EntryName) << '\t' << e.EntrySize << '\t' << e.EntryOffset
                  << '\t' << static_cast<int>(e.Scrambled) << '\n';
    return kExitOk;
}

// ---- cat ----

int CatCommand(const TDiscArgs& args) {
    // The name is checked before the archive is opened, since the reader can only be asked for
    // Windows-1251 names.
    if (args.size() != 2)
        return CommandUsage("cat");
    const std::string& name = args[1];
    if (name.empty())
        return CommandUsage("cat");
    if (!cp1251::Utf8Representable(name)) {
        ReportError(Quoted(name) + ": the name cannot be written in Windows-1251");
        return kExitFailure;
    }
    TArchiveFile archive;
    if (!archive.Open(args[0]) || !archive.Accept())
        return kExitFailure;
    // The archive's full path is handed to the reader, so it too must be representable in
    // Windows-1251.
    const fs::path absolute = fs::absolute(args[0]).lexically_normal();
    if (!cp1251::Utf8Representable(absolute.string())) {
        ReportError(absolute.string() + ": the reader cannot name this path in Windows-1251");
        return kExitFailure;
    }
    // As the reader sees it: the archive's folder is the program folder.
    SetProgramFolderOverride(FromHostPath(absolute.parent_path().string()));
    // While guard lives, dialogs receives the reader's messages during the read, and its Count
    // decides the exit status.
    TCountingDialogs dialogs;
    TDialogsGuard guard(&dialogs);
    if (!OpenArchive(FromHostPath(absolute.string()))) {
        ReportError(args[0] + ": the reader could not open the archive");
        return kExitFailure;
    }
    const std::string request = cp1251::FromUtf8(name);
    // Whatever the reader returns is written, even for a missing name. The "not found" dialog's
    // count is what marks that case as failed.
    const TPack pack(request);
    std::cout.write(pack.Data(), static_cast<std::streamsize>(pack.Size()));
    std::cout.flush();
    int status = dialogs.Count > 0 ? kExitFailure : kExitOk;
    const TDatPack& state = DatPack();
    // Repeats the reader's lookup (base path stripped, lower case) to find the entry actually
    // read, so damaged bounds can be reported. An index below zero means no entry, and nothing
    // more is checked.
    const int index = FindEntry(cp1251::Lower(StripBasePath(request, state.BasePath)));
    if (index >= 0) {
        const std::string problem =
            EntryProblem(state.Entries[static_cast<size_t>(index)], state.ArchiveSize);
        if (!problem.empty()) {
            ReportError(args[0] + ": entry " + Quoted(name) + ": " + problem);
            status = kExitFailure;
        }
    }
    // CloseArchive comes after the last use of state, which belongs to the open archive.
    CloseArchive();
    // Checked once after all output, so any failed write to standard output makes cat fail.
    if (!std::cout) {
        ReportError("cannot write to standard output");
        return kExitFailure;
    }
    return status;
}

// ---- extract ----

int ExtractCommand(const TDiscArgs& args) {
    if (args.size() != 2)
        return CommandUsage("extract");
    TArchiveFile archive;
    if (!archive.Open(args[0]) || !archive.Accept())
        return kExitFailure;
    std::error_code ec;
    // weakly_canonical resolves symbolic links in the folder, so IsInside below compares real
    // paths.
    fs::create_directories(args[1], ec);
    const fs::path root = fs::weakly_canonical(args[1], ec);
    if (ec || !fs::is_directory(root)) {
        ReportError(args[1] + ": cannot be made a folder");
        return kExitFailure;
    }
    const auto& entries = archive.Scan.Entries;
    // A lookup returns the last entry of a name.
    std::unordered_map<std::string_view, size_t> last;
    for (size_t i = 0; i < entries.size(); ++i)
        last[entries[i].EntryName] = i;

    int status = kExitOk;
    size_t written = 0;
    std::string bytes;
    for (size_t i = 0; i < entries.size(); ++i) {
        const TData& e = entries[i];
        // Only the last entry of each name is written. For entries "a", "b", "a", the map holds
        // a=2 and b=1, so index 0 is skipped.
        if (last[e.EntryName] != i)
            continue;
        const auto target = ExtractTarget(root.string(), e.EntryName);
        if (!target) {
            ReportError("refused " + EntryText(e.EntryName) + ": the name leads out of " + args[1]);
            status = kExitFailure;
            continue;
        }
        // Entries with upper-case letters are skipped with a warning but do not change the exit
        // status.
        if (e.EntryName != cp1251::Lower(e.EntryName)) {
            std::cerr << "chitalka-disc: skipped " << EntryText(e.EntryName)
                      << ": the reader never finds a name with upper-case letters\n";
            continue;
        }
        const fs::path path = *target;
        fs::create_directories(path.parent_path(), ec);
        // A symbolic link already in the folder must not carry a file out of it.
        const fs::path parent = fs::weakly_canonical(path.parent_path(), ec);
        // The parent folder must resolve inside root, and the target itself must not be a symbolic
        // link. Otherwise writing could land outside DIR.
        if (ec || !IsInside(parent, root) || fs::is_symlink(path)) {
            ReportError("refused " + EntryText(e.EntryName) +
                        ": a symbolic link in the target folder leads out of it");
            status = kExitFailure;
            continue;
        }
        // A damaged entry is written as the reader would return it, and reported.
        const std::string problem = EntryProblem(e, archive.Size);
        if (!problem.empty()) {
            ReportError("entry " + EntryText(e.EntryName) + ": " + problem);
            status = kExitFailure;
        }
        // bytes is reused across entries; ReadEntryBytes fills it with what the reader would
        // return for e.
        ReadEntryBytes(archive.File, archive.Size, e, bytes);
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        file.close();
        // Testing after close catches both write and close failures.
        if (!file) {
            ReportError(path.string() + ": cannot be written");
            status = kExitFailure;
            continue;
        }
        ++written;
    }
    // The total counts every directory entry, so skipped duplicates and upper-case names make
    // written smaller than the total.
    std::cout << "extracted " << written << " of " << entries.size() << " entries to " << args[1]
              << '\n';
    return status;
}

// ---- verify ----

int VerifyCommand(const TDiscArgs& args) {
    // Accept is not called, so every scan error, including a wrong signature, is described as text
    // here.
    if (args.size() != 1)
        return CommandUsage("verify");
    TArchiveFile archive;
    if (!archive.Open(args[0]))
        return kExitFailure;
    const TDirectoryScan& scan = archive.Scan;
    std::vector<std::string> problems;
    // A Truncated scan still has the header and the entries read before the cut, so those are
    // checked too.
    const bool headerRead =
        scan.Error == TDirectoryError::None || scan.Error == TDirectoryError::Truncated;
    if (!headerRead) {
        problems.push_back(DescribeScanError(scan, archive.Size));
    } else {
        const int32_t start = DirectoryStart(scan.DirOffset);
        // A directory starting before byte 15 would overlap the header.
        if (archive.Size > 0 && start < kHeaderSize)
            problems.push_back("the directory offset " + std::to_string(start) +
                               " lies inside the 15-byte header");
        for (size_t i = 0; i < scan.Entries.size(); ++i) {
            const TData& e = scan.Entries[i];
            const std::string where =
                "entry " + std::to_string(i + 1) + " " + EntryText(e.EntryName);
            const std::string problem = EntryProblem(e, archive.Size);
            if (!problem.empty())
                problems.push_back(where + ": " + problem);
            if (e.EntryName != cp1251::Lower(e.EntryName))
                problems.push_back(where +
                                   ": never found, the reader looks names up in lower case");
        }
        // The truncation is reported after the problems of the entries that were read.
        if (scan.Error == TDirectoryError::Truncated)
            problems.push_back(DescribeScanError(scan, archive.Size));
    }
    for (const auto& p : problems)
        std::cout << args[0] << ": " << p << '\n';
    if (!problems.empty())
        return kExitFailure;
    // Counts distinct names. Three entries where one name repeats give "3 entries, 2 names".
    std::unordered_map<std::string_view, int> names;
    for (const TData& e : scan.Entries)
        ++names[e.EntryName];
    std::cout << args[0] << ": OK, " << Counted(scan.Entries.size(), "entry", "entries") << ", "
              << Counted(names.size(), "name", "names") << ", "
              << Counted(static_cast<size_t>(archive.Size), "byte", "bytes") << '\n';
    return kExitOk;
}
