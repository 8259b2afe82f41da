// chitalka-disc run as a subprocess, the way a disc author runs it.

#include "archive/ArchiveWriter.h"
#include "archive/DiscFixture.h"
#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <random>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct TResult {
    int Status = -1;
    std::string Out;
    std::string Err;
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string Utf8(const std::string& cp1251Text) {
    return cp1251::ToUtf8(cp1251Text);
}

// Every regular file under a folder: relative UTF-8 name -> bytes.
std::map<std::string, std::string> FilesUnder(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files[entry.path().lexically_relative(root).generic_string()] =
                ReadFileBytes(entry.path());
    return files;
}

class DiscToolTest : public ::testing::Test {
protected:
    // Runs the tool with the arguments in the locale (the messages' language); standard output
    // and error captured through files.
    TResult Run(const std::vector<std::string>& args, const char* locale = "C.UTF-8") {
        const std::string out = (Dir.Path() / ".stdout").string();
        const std::string err = (Dir.Path() / ".stderr").string();
        std::vector<std::string> argv = {CHITALKA_DISC_TOOL};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> pointers;
        for (auto& a : argv)
            pointers.push_back(a.data());
        pointers.push_back(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int in = open("/dev/null", O_RDONLY);
            if (o < 0 || e < 0 || in < 0)
                _exit(126);
            dup2(o, 1);
            dup2(e, 2);
            dup2(in, 0);
            setenv("LC_ALL", locale, 1);
            unsetenv("LANGUAGE");
            execv(pointers[0], pointers.data());
            _exit(127);
        }
        TResult result;
        int status = 0;
        if (pid > 0 && waitpid(pid, &status, 0) == pid)
            result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        result.Out = ReadFileBytes(out);
        result.Err = ReadFileBytes(err);
        fs::remove(out);
        fs::remove(err);
        return result;
    }

    std::string Path(const std::string& relative) const { return (Dir.Path() / relative).string(); }
    std::string WriteArchive(const std::string& relative, const std::string& bytes) const {
        return Dir.Write(relative, bytes).string();
    }

    TTempDir Dir;
};

} // namespace

// A disc folder with Cyrillic names packed, listed, read back, extracted and packed again.
TEST_F(DiscToolTest, RoundTrip) {
    std::string allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes += static_cast<char>(i);
    struct TFile {
        std::string Disk;   // UTF-8 name on disk
        std::string Stored; // Windows-1251 name in the archive
        std::string Bytes;
        int Flag;
    };
    const std::vector<TFile> files = {
        {"Struct_Main.txt", "struct_main.txt", "[main]\r\nobject=a\r\n", 0},
        {"Папка/Файл.HTM", W("папка\\файл.htm"), W("<p>Привет, мир</p>"), 0},
        {"pics/All.bin", "pics\\all.bin", allBytes, 0},
        {"Документы/Эссе.DOC", W("документы\\эссе.doc"), "doc \xC9 bytes", 1},
        {"empty.txt", "empty.txt", "", 0},
        {"Ёлка.txt", W("ёлка.txt"), "yo", 0},
    };
    for (const auto& f : files)
        Dir.Write("src/" + f.Disk, f.Bytes);
    const std::string archive = Path("disc/interface.dat");
    fs::create_directories(Path("disc"));

    TResult r = Run({"pack", Path("src"), archive, "--scramble", "*.doc"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, "");
    EXPECT_EQ(FilesUnder(Path("disc")).size(), 1u); // no temporary file left behind

    // The directory: sorted by stored name, data from offset 15 in that order.
    std::vector<TFile> sorted = files;
    std::sort(sorted.begin(), sorted.end(),
              [](const TFile& a, const TFile& b) { return a.Stored < b.Stored; });
    const std::string bytes = ReadFileBytes(archive);
    std::string expected;
    int64_t offset = 15;
    for (const auto& f : sorted) {
        expected += Utf8(f.Stored) + "\t" + std::to_string(f.Bytes.size()) + "\t" +
                    std::to_string(offset) + "\t" + std::to_string(f.Flag) + "\n";
        std::string stored = f.Bytes;
        if (f.Flag == 1)
            for (char& c : stored)
                c = static_cast<char>(static_cast<unsigned char>(c) ^ 0xC9);
        EXPECT_EQ(bytes.substr(static_cast<size_t>(offset), f.Bytes.size()), stored) << f.Disk;
        offset += static_cast<int64_t>(f.Bytes.size());
    }
    EXPECT_EQ(bytes.substr(0, 7), std::string("BMA\0\0\0\0", 7)); // reserved bytes zero
    r = Run({"list", archive});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, expected);

    // cat: the reader's lookup, so any letter case in the request.
    for (const auto& f : files) {
        for (const std::string& request :
             {Utf8(f.Stored), Utf8(cp1251::Upper(f.Stored)), Path("disc/") + Utf8(f.Stored)}) {
            r = Run({"cat", archive, request});
            EXPECT_EQ(r.Status, 0) << request << ": " << r.Err;
            EXPECT_EQ(r.Out, f.Bytes) << request;
            EXPECT_EQ(r.Err, "") << request;
        }
    }
    // A name the archive lacks comes from the disk beside it, in any letter case.
    Dir.Write("disc/Loose.TXT", "loose");
    r = Run({"cat", archive, "loose.txt"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "loose");
    // Neither: the reader's message, nothing on standard output, status 1.
    r = Run({"cat", archive, "Нет.txt"});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, "Не найден файл \r\nНет.txt\n");

    // extract writes lower-case UTF-8 names, byte-identical.
    r = Run({"extract", archive, Path("out")});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Err, "");
    std::map<std::string, std::string> expectedFiles;
    for (const auto& f : files) {
        std::string name = Utf8(f.Stored);
        std::replace(name.begin(), name.end(), '\\', '/');
        expectedFiles[name] = f.Bytes;
    }
    EXPECT_EQ(FilesUnder(Path("out")), expectedFiles);

    // Packing the extracted folder again gives the same archive.
    r = Run({"pack", Path("out"), Path("again.dat"), "--scramble=*.DOC"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(ReadFileBytes(Path("again.dat")), bytes);
    r = Run({"verify", archive});
    EXPECT_EQ(r.Status, 0) << r.Out;
    EXPECT_EQ(Lines(r.Out).size(), 1u);
    EXPECT_TRUE(Contains(r.Out, "OK")) << r.Out;
}

// Patterns match the relative name with "/" separators, ignoring case, Cyrillic included.
TEST_F(DiscToolTest, ScrambleGlobs) {
    for (const char* name : {"a.doc", "Документы/Эссе.DOC", "pics/x.jpg", "readme.txt"})
        Dir.Write(std::string("src/") + name, "data");
    struct TCase {
        std::vector<std::string> Globs;
        std::set<std::string> Scrambled; // stored names, UTF-8
    };
    const TCase cases[] = {
        {{}, {}},
        {{"*.doc"}, {"a.doc", "документы\\эссе.doc"}},
        {{"ДОКУМЕНТЫ/*"}, {"документы\\эссе.doc"}},
        {{"pics/?.JPG"}, {"pics\\x.jpg"}},
        {{"[ar]*"}, {"a.doc", "readme.txt"}},
        {{"*.txt", "*/*"}, {"readme.txt", "документы\\эссе.doc", "pics\\x.jpg"}},
        {{"x.jpg"}, {}}, // the whole relative name must match
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"pack", Path("src"), Path("a.dat")};
        for (const auto& g : c.Globs) {
            args.push_back("--scramble");
            args.push_back(g);
        }
        TResult r = Run(args);
        ASSERT_EQ(r.Status, 0) << r.Err;
        r = Run({"list", Path("a.dat")});
        std::set<std::string> scrambled;
        for (const auto& line : Lines(r.Out))
            if (line.substr(line.size() - 2) == "\t1")
                scrambled.insert(line.substr(0, line.find('\t')));
        EXPECT_EQ(scrambled, c.Scrambled) << (c.Globs.empty() ? "" : c.Globs[0]);
        r = Run({"cat", Path("a.dat"), "pics\\x.jpg"});
        EXPECT_EQ(r.Out, "data");
    }
}

// Equal names: the later entry is the one the reader returns; an upper-case name is never found.
TEST_F(DiscToolTest, DuplicatesAndUnreachableNames) {
    const std::string archive = WriteArchive("dup.dat", BuildArchive({
                                                            {"dup.txt", "first", 0},
                                                            {"Upper.txt", "upper", 0},
                                                            {W("папка\\дубль.txt"), "one", 1},
                                                            {"dup.txt", "second", 0},
                                                            {W("папка\\дубль.txt"), "two", 2},
                                                        }));
    TResult r = Run({"list", archive});
    EXPECT_EQ(r.Status, 0);
    const auto lines = Lines(r.Out);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].substr(0, 8), "dup.txt\t");
    EXPECT_EQ(lines[1].substr(0, 10), "Upper.txt\t");
    EXPECT_EQ(lines[3].substr(0, 8), "dup.txt\t");
    EXPECT_EQ(lines[4], "папка\\дубль.txt\t3\t" + std::to_string(15 + 5 + 5 + 3 + 6) + "\t2");

    struct TCase {
        std::string Name;
        int Status;
        std::string Out;
    };
    const TCase cases[] = {
        {"dup.txt", 0, "second"},
        {"Папка\\Дубль.TXT", 0, "two"},
        {"Upper.txt", 1, ""},
    };
    for (const auto& c : cases) {
        r = Run({"cat", archive, c.Name});
        EXPECT_EQ(r.Status, c.Status) << c.Name;
        EXPECT_EQ(r.Out, c.Out) << c.Name;
    }

    r = Run({"extract", archive, Path("out")});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(Lines(r.Err).size(), 1u) << r.Err; // the skipped upper-case name
    EXPECT_TRUE(Contains(r.Err, "Upper.txt")) << r.Err;
    const std::map<std::string, std::string> expected = {{"dup.txt", "second"},
                                                         {"папка/дубль.txt", "two"}};
    EXPECT_EQ(FilesUnder(Path("out")), expected);

    r = Run({"verify", archive});
    EXPECT_EQ(r.Status, 1);
    ASSERT_EQ(Lines(r.Out).size(), 1u) << r.Out;
    EXPECT_TRUE(Contains(r.Out, "Upper.txt")) << r.Out;
}

// Damaged archives: a clear line and a non-zero status, never a crash; a wrong signature is
// exactly the reader's one message.
TEST_F(DiscToolTest, DamagedArchives) {
    const std::string valid = BuildArchive({{"a.txt", "alpha", 0}});
    std::string badSignature = valid;
    badSignature[0] = 'X';
    std::string pastEnd = Header(15 + 4) + "data";
    AppendDirectoryEntry(pastEnd, "big.txt", 1000, 15, 0);
    std::string negativeSize = Header(15 + 4) + "data";
    AppendDirectoryEntry(negativeSize, "neg.txt", -1, 15, 0);
    std::string negativeOffset = Header(15 + 4) + "data";
    AppendDirectoryEntry(negativeOffset, "off.txt", 4, -16, 0);
    std::string longName = Header(15);
    longName += '\xFF';
    longName += "a name cut by the end of the file";
    // A directory starting inside the header parses, but no writer makes it.
    std::string inHeader = Header(7);
    inHeader.append(9, '\0'); // size 0, offset 0, flag 0

    struct TCase {
        const char* What;
        std::string Bytes;
        std::string Command;
        std::string Name; // for cat
        int Status;
        std::string Out;     // expected standard output; "*" for not checked
        size_t ErrLines;     // lines on standard error
        std::string ErrPart; // text the error (or verify's report) contains
    };
    const std::string signature = "Неверная сигнатура архива";
    const TCase cases[] = {
        {"truncated header", valid.substr(0, 10), "list", "", 1, "", 1, "header"},
        {"truncated header", valid.substr(0, 10), "cat", "a.txt", 1, "", 1, "header"},
        {"truncated header", valid.substr(0, 10), "verify", "", 1, "*", 0, "header"},
        {"truncated directory", valid.substr(0, valid.size() - 3), "list", "", 1, "", 1,
         "directory is cut short"},
        {"truncated directory", valid.substr(0, valid.size() - 3), "extract", "", 1, "", 1,
         "directory is cut short"},
        {"truncated directory", valid.substr(0, valid.size() - 3), "verify", "", 1, "*", 0,
         "directory is cut short"},
        {"name cut by the end", longName, "list", "", 1, "", 1, "directory is cut short"},
        {"name cut by the end", longName, "verify", "", 1, "*", 0, "offset 15"},
        {"wrong signature", badSignature, "list", "", 1, "", 1, signature},
        {"wrong signature", badSignature, "cat", "a.txt", 1, "", 1, signature},
        {"wrong signature", badSignature, "extract", "", 1, "", 1, signature},
        {"wrong signature", badSignature, "verify", "", 1, "*", 0, "signature"},
        {"directory offset negative", Header(0x80000000u) + "data", "list", "", 1, "", 1,
         "-2147483648"},
        {"directory offset past the end", Header(500) + "data", "verify", "", 1, "*", 0, "500"},
        {"directory inside the header", inHeader, "verify", "", 1, "*", 0, "inside the 15-byte"},
        {"entry past the end", pastEnd, "list", "", 0, "big.txt\t1000\t15\t0\n", 0, ""},
        {"entry past the end", pastEnd, "verify", "", 1, "*", 0, "big.txt"},
        {"entry past the end", pastEnd, "cat", "big.txt", 1, pastEnd.substr(15), 1, "big.txt"},
        {"entry past the end", pastEnd, "extract", "", 1, "*", 1, "big.txt"},
        {"negative size", negativeSize, "verify", "", 1, "*", 0, "negative size -1"},
        {"negative size", negativeSize, "cat", "neg.txt", 1, "", 1, "negative size -1"},
        {"negative offset", negativeOffset, "verify", "", 1, "*", 0, "negative offset -16"},
        {"negative offset", negativeOffset, "cat", "off.txt", 1, "", 1, "negative offset"},
    };
    Dir.Write("a.txt", "on disk beside the archive"); // no fall-back from a damaged archive
    for (const auto& c : cases) {
        const std::string archive = WriteArchive("bad.dat", c.Bytes);
        std::vector<std::string> args = {c.Command, archive};
        if (c.Command == "cat")
            args.push_back(c.Name);
        if (c.Command == "extract")
            args.push_back(Path("extracted"));
        const TResult r = Run(args);
        const std::string what = std::string(c.What) + ", " + c.Command;
        EXPECT_EQ(r.Status, c.Status) << what << "\n" << r.Out << r.Err;
        if (c.Out != "*") {
            EXPECT_EQ(r.Out, c.Out) << what;
        }
        EXPECT_EQ(Lines(r.Err).size(), c.ErrLines) << what << "\n" << r.Err;
        if (c.Command == "verify") {
            EXPECT_EQ(Lines(r.Out).size(), 1u) << what << "\n" << r.Out; // one problem each
            EXPECT_TRUE(Contains(r.Out, c.ErrPart)) << what << "\n" << r.Out;
        } else {
            EXPECT_TRUE(Contains(r.Err, c.ErrPart)) << what << "\n" << r.Err;
        }
        if (c.ErrPart == signature && c.Command != "verify") {
            EXPECT_EQ(r.Err, signature + "\n") << what; // exactly the reader's message
        }
    }
    const TResult missing = Run({"list", Path("absent.dat")});
    EXPECT_EQ(missing.Status, 1);
    EXPECT_EQ(Lines(missing.Err).size(), 1u);
    EXPECT_TRUE(Contains(missing.Err, "no such file")) << missing.Err;
}

TEST_F(DiscToolTest, VerifyAcceptsSoundArchives) {
    struct TCase {
        const char* What;
        std::string Bytes;
        std::string Summary;
    };
    const TCase cases[] = {
        {"0-byte archive", "", "OK, 0 entries, 0 names, 0 bytes"},
        {"duplicates and scrambling",
         BuildArchive({{"a.txt", "1", 1}, {"a.txt", "22", 0}, {W("б.txt"), "", 2}}),
         "OK, 3 entries, 2 names, "},
    };
    for (const auto& c : cases) {
        const std::string archive = WriteArchive("ok.dat", c.Bytes);
        const TResult r = Run({"verify", archive});
        EXPECT_EQ(r.Status, 0) << c.What << "\n" << r.Out;
        EXPECT_EQ(r.Err, "") << c.What;
        EXPECT_EQ(Lines(r.Out).size(), 1u) << c.What;
        EXPECT_TRUE(Contains(r.Out, c.Summary)) << c.What << "\n" << r.Out;
    }
    const TResult r = Run({"list", WriteArchive("ok.dat", "")});
    EXPECT_EQ(r.Status, 0);
    EXPECT_EQ(r.Out, "");
}

// Names that would leave the target folder are refused, each named; the others are written.
TEST_F(DiscToolTest, ExtractRefusesEscapingNames) {
    const std::vector<std::string> refused = {"..\\x.txt",   "\\abs.txt",        "/abs2.txt",
                                              "c:\\win.txt", "a\\..\\..\\b.txt", "..",
                                              "link\\f.txt"};
    std::vector<TArchiveItem> items = {{"good.txt", "g", 0}, {W("под\\хорошо.txt"), "ok", 0}};
    for (const auto& name : refused)
        items.push_back({name, "evil", 0});
    const std::string archive = WriteArchive("evil.dat", BuildArchive(items));
    fs::create_directories(Path("target"));
    fs::create_directories(Path("elsewhere"));
    fs::create_directory_symlink(Path("elsewhere"), Path("target/link"));

    const TResult r = Run({"extract", archive, Path("target")});
    EXPECT_EQ(r.Status, 1);
    const auto lines = Lines(r.Err);
    ASSERT_EQ(lines.size(), refused.size()) << r.Err;
    for (size_t i = 0; i < refused.size(); ++i)
        EXPECT_TRUE(Contains(lines[i], "\"" + refused[i] + "\"")) << lines[i];
    EXPECT_EQ(ReadFileBytes(Path("target/good.txt")), "g");
    EXPECT_EQ(ReadFileBytes(Path("target/под/хорошо.txt")), "ok");
    EXPECT_EQ(FilesUnder(Path("target")).size(), 2u);
    EXPECT_TRUE(FilesUnder(Path("elsewhere")).empty());
    EXPECT_FALSE(fs::exists(Path("x.txt")));
    EXPECT_FALSE(fs::exists(Path("b.txt")));
}

TEST_F(DiscToolTest, PackRefusesWhatItCannotStore) {
    struct TCase {
        const char* What;
        std::vector<std::string> Files;
        std::string ErrPart;
    };
    const TCase cases[] = {
        {"a name outside Windows-1251", {"ok.txt", "日本.txt"}, "日本.txt"},
        {"names equal but for case", {"Readme.txt", "README.TXT"}, "readme.txt"},
        {"a name over 255 bytes", {std::string(250, 'a') + "/" + std::string(10, 'b')}, "255"},
    };
    for (const auto& c : cases) {
        fs::remove_all(Path("src"));
        fs::create_directories(Path("src"));
        for (const auto& f : c.Files)
            Dir.Write("src/" + f, "x");
        WriteArchive("old.dat", "earlier archive");
        const TResult r = Run({"pack", Path("src"), Path("old.dat")});
        EXPECT_EQ(r.Status, 1) << c.What;
        EXPECT_EQ(Lines(r.Err).size(), 1u) << c.What << "\n" << r.Err;
        EXPECT_TRUE(Contains(r.Err, c.ErrPart)) << c.What << "\n" << r.Err;
        // The earlier archive is kept whole, and no temporary file is left.
        EXPECT_EQ(ReadFileBytes(Path("old.dat")), "earlier archive") << c.What;
    }
    const TResult missing = Run({"pack", Path("none"), Path("x.dat")});
    EXPECT_EQ(missing.Status, 1);
    EXPECT_FALSE(fs::exists(Path("x.dat")));
    for (const auto& entry : fs::directory_iterator(Dir.Path())) {
        EXPECT_EQ(entry.path().filename().string().find(".old.dat."), std::string::npos);
    }
}

TEST_F(DiscToolTest, PackEmptyFolderAndArchiveInsideIt) {
    fs::create_directories(Path("empty"));
    TResult r = Run({"pack", Path("empty"), Path("empty.dat")});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_TRUE(fs::exists(Path("empty.dat")));
    EXPECT_EQ(fs::file_size(Path("empty.dat")), 0u);

    // Packing into the folder being packed never stores the archive in itself.
    Dir.Write("disc/a.txt", "a");
    for (int run = 0; run < 2; ++run) {
        r = Run({"pack", Path("disc"), Path("disc/interface.dat")});
        EXPECT_EQ(r.Status, 0) << r.Err;
        r = Run({"list", Path("disc/interface.dat")});
        EXPECT_EQ(r.Out, "a.txt\t1\t15\t0\n") << run;
    }
}

// pack reads each file in pieces and writes it straight to the archive; the bytes are still those
// of the whole-archive writer: files larger than a piece, empty ones, scrambled ones, subfolders.
TEST_F(DiscToolTest, PackStreamsTheSameBytesAsTheWholeArchiveWriter) {
    std::mt19937 random(23);
    auto randomBytes = [&random](size_t size) {
        std::string bytes(size, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random() & 0xFF);
        return bytes;
    };
    struct TFile {
        std::string Relative; // UTF-8
        std::string Stored;   // Windows-1251, as the archive names it
        size_t Size;
        uint8_t Flag;
    };
    const std::vector<TFile> files = {
        {"A.txt", "a.txt", 5, 0},
        {"big.bin", "big.bin", (5u << 20) / 2 + 7, 0}, // over two reading pieces
        {"exact.doc", "exact.doc", 1u << 20, 1},       // exactly one piece, scrambled
        {"empty.doc", "empty.doc", 0, 1},
        {"Папка/Очерк.doc", W("папка\\очерк.doc"), 300000, 1},
        {"Папка/sub/z.htm", W("папка\\sub\\z.htm"), 3u << 20, 0},
    };
    std::vector<TArchiveItem> items;
    for (const auto& f : files) {
        TArchiveItem item{f.Stored, randomBytes(f.Size), f.Flag};
        Dir.Write("src/" + f.Relative, item.Bytes);
        items.push_back(std::move(item));
    }
    std::sort(items.begin(), items.end(),
              [](const TArchiveItem& a, const TArchiveItem& b) { return a.Name < b.Name; });
    const TResult r = Run({"pack", Path("src"), Path("out.dat"), "--scramble", "*.doc"});
    ASSERT_EQ(r.Status, 0) << r.Err;
    const std::string packed = ReadFileBytes(Path("out.dat"));
    const std::string expected = BuildArchive(items);
    ASSERT_EQ(packed.size(), expected.size());
    EXPECT_TRUE(packed == expected) << "the archives differ";
}

TEST_F(DiscToolTest, Usage) {
    struct TCase {
        std::vector<std::string> Args;
        int Status;
        bool UsageOnStdout;
        bool UsageOnStderr;
    };
    const TCase cases[] = {
        {{"--help"}, 0, true, false},
        {{}, 2, false, true},
        {{"frobnicate"}, 2, false, true},
        {{"pack", "onlyone"}, 2, false, true},
        {{"pack", "a", "b", "--frob"}, 2, false, true},
        {{"pack", "a", "b", "--scramble"}, 2, false, true},
        {{"list"}, 2, false, true},
        {{"cat", "a.dat"}, 2, false, true},
        {{"extract", "a.dat"}, 2, false, true},
        {{"verify", "a", "b"}, 2, false, true},
        {{"list", "--help"}, 0, true, false},
    };
    for (const auto& c : cases) {
        const TResult r = Run(c.Args);
        const std::string what = c.Args.empty() ? "(none)" : c.Args[0];
        EXPECT_EQ(r.Status, c.Status) << what;
        EXPECT_EQ(Contains(r.Out, "usage: chitalka-disc"), c.UsageOnStdout) << what << r.Out;
        EXPECT_EQ(Contains(r.Err, "usage: chitalka-disc"), c.UsageOnStderr) << what << r.Err;
    }
    const TResult help = Run({"--help"});
    for (const char* command : {"pack", "list", "cat", "extract", "verify", "check"})
        EXPECT_TRUE(Contains(help.Out, std::string("  ") + command + " ")) << command;
}

// --help in the user's language, --version, and an unknown option with a one-line hint.
TEST_F(DiscToolTest, HelpVersionAndUnknownOptions) {
    const struct {
        std::vector<std::string> Args;
        const char* Locale;
        int Status;
        std::string Out, Err; // how each begins
    } cases[] = {
        {{"--help"}, "ru_RU.UTF-8", 0, "Запуск: chitalka-disc КОМАНДА", ""},
        {{"list", "--help"},
         "ru_RU.UTF-8",
         0,
         "Запуск: chitalka-disc list ARCHIVE\n  по строке",
         ""},
        {{"--version"}, "C.UTF-8", 0, "chitalka-disc " CHITALKA_VERSION "\n", ""},
        {{"-v"}, "ru_RU.UTF-8", 0, "chitalka-disc " CHITALKA_VERSION "\n", ""},
        {{"--frob"},
         "C.UTF-8",
         1,
         "",
         "chitalka-disc: unknown option \"--frob\"\nTry 'chitalka-disc --help' for the list of "
         "commands.\n"},
        {{"--frob"},
         "ru_RU.UTF-8",
         1,
         "",
         "chitalka-disc: неизвестный параметр \"--frob\"\nСписок команд и параметров: "
         "chitalka-disc --help\n"},
        {{"check"}, "ru_RU.UTF-8", 2, "", "Запуск: chitalka-disc check DISC\n"},
    };
    for (const auto& c : cases) {
        const TResult r = Run(c.Args, c.Locale);
        SCOPED_TRACE(c.Args[0] + " " + c.Locale);
        EXPECT_EQ(r.Status, c.Status) << r.Err;
        EXPECT_EQ(r.Out.rfind(c.Out, 0), 0u) << r.Out;
        if (c.Err.empty())
            EXPECT_EQ(r.Err, "");
        else
            EXPECT_EQ(r.Err, c.Err);
    }
    // An unknown command is said in the same language as the list that follows it.
    const TResult unknown = Run({"frob"}, "ru_RU.UTF-8");
    EXPECT_EQ(unknown.Status, 2);
    EXPECT_EQ(unknown.Err.rfind("chitalka-disc: неизвестная команда \"frob\"\nЗапуск: ", 0), 0u)
        << unknown.Err;
    // Every command's summary is in the Russian text too.
    const TResult russian = Run({"--help"}, "ru_RU.UTF-8");
    for (const char* command : {"pack", "list", "cat", "extract", "verify", "check", "tokens"})
        EXPECT_TRUE(Contains(russian.Out, std::string("  ") + command + " ")) << command;
}

// tokens: the tokenizer's events for a document read from the disk, one line each.
TEST_F(DiscToolTest, TokensOfDocuments) {
    struct TCase {
        std::vector<std::string> Options;
        std::string Document; // fixture
        std::string Expected; // fixture
    };
    const TCase cases[] = {
        {{}, "essay.htm", "essay.tokens.txt"},
        {{"--blocks"}, "broken.htm", "broken.blocks.txt"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"tokens",
                                         std::string(CHITALKA_TOKENIZER_FIXTURES "/") + c.Document};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        TResult r = Run(args);
        EXPECT_EQ(r.Status, 0) << c.Document << "\n" << r.Err;
        EXPECT_EQ(r.Err, "") << c.Document;
        EXPECT_EQ(r.Out, ReadFileBytes(std::string(CHITALKA_TOKENIZER_FIXTURES "/") + c.Expected))
            << c.Document;
        // The option may come first.
        std::rotate(args.begin() + 1, args.begin() + 2, args.end());
        EXPECT_EQ(Run(args).Out, r.Out) << c.Document;
    }

    // A Cyrillic file name; text written as UTF-8 with its control characters escaped.
    const std::string name =
        Dir.Write("Эссе.htm", W("<p>Ёж\tи\\уж\r\nвместе</p><p>&nbsp;")).string();
    TResult r = Run({"tokens", name, "--blocks"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "OnBlock\t<p>\nOnTag\tp\n"
                     "OnBlock\tЁж\\tи\\\\уж\\r\\nвместе\nOnText\tЁж\\tи\\\\уж\\r\\nвместе\n"
                     "OnBlock\t</p>\nOnTag\t/p\nOnBlock\t<p>\nOnTag\tp\n"
                     "OnBlock\t&nbsp;\nOnText\t\u00A0\n");
    r = Run({"tokens", Dir.Write("empty.htm", "").string()});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, "");

    // A name the disk does not hold: the reader's message, nothing on standard output.
    r = Run({"tokens", Path("нет.htm")});
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Out, "");
    EXPECT_EQ(r.Err, "Не найден файл \r\n" + Path("нет.htm") + "\n");
}

TEST_F(DiscToolTest, TokensUsage) {
    const std::string file = Dir.Write("a.htm", "<p>a</p>").string();
    struct TCase {
        std::vector<std::string> Args;
        int Status;
    };
    const TCase cases[] = {
        {{"tokens"}, 2},
        {{"tokens", file, file}, 2},
        {{"tokens", file, "--frob"}, 2},
        {{"tokens", "--blocks"}, 2},
        {{"tokens", ""}, 2},
        {{"tokens", "--help"}, 0},
    };
    for (const auto& c : cases) {
        const TResult r = Run(c.Args);
        const std::string what = c.Args.size() > 1 ? c.Args[1] : "(none)";
        EXPECT_EQ(r.Status, c.Status) << what;
        EXPECT_TRUE(Contains(c.Status == 0 ? r.Out : r.Err, "usage: chitalka-disc tokens FILE"))
            << what << "\n"
            << r.Out << r.Err;
    }
    EXPECT_TRUE(Contains(Run({"--help"}).Out, "  tokens FILE [--blocks]"));
}

// The all-documents search over a loose-file disc: hits in index order, the title element
// skipped, case folded, a tag between two words splitting them; no hits is not an error.
TEST_F(DiscToolTest, SearchOfADisc) {
    Dir.Write("file.ind",
              W("a.htm#;#Первое\r\nb.htm#;#Второе\r\nc.htm#;#Третье\r\n\r\nnone.htm\r\n"));
    Dir.Write("a.htm", W("<html><head><title>река</title></head><body><p>Лес</p></body></html>"));
    Dir.Write("b.htm", W("<p>Большая РЕКА течёт</p>"));
    Dir.Write("c.htm", W("<p>река</p><p>большая <b>река</b></p>"));
    struct TCase {
        std::string Text;
        std::string Expected;
    };
    const TCase cases[] = {
        {"река", "b.htm\tВторое\nc.htm\tТретье\n"}, // a.htm has it only in its title
        {"БОЛЬШАЯ РЕКА", "b.htm\tВторое\n"},        // c.htm has a tag between the words
        {"нигде", ""},
    };
    for (const auto& c : cases) {
        TResult r = Run({"search", Dir.Path().string(), c.Text});
        EXPECT_EQ(r.Status, 0) << c.Text << "\n" << r.Err;
        EXPECT_EQ(r.Out, c.Expected) << c.Text;
    }
    TResult stats = Run({"search", Dir.Path().string(), "река", "--stats"});
    EXPECT_EQ(stats.Status, 0) << stats.Err;
    const auto lines = Lines(stats.Out);
    ASSERT_EQ(lines.size(), 3u) << stats.Out;
    EXPECT_TRUE(Contains(lines.back(), "documents read")) << lines.back();
}

// check: the demo disc, loose and packed beside the reader, comes out clean.
TEST_F(DiscToolTest, CheckFindsNothingOnTheDemoDisc) {
    for (const std::string& disc : {std::string(CHITALKA_DEMO_DIR), BinaryDir()}) {
        const TResult r = Run({"check", disc});
        EXPECT_EQ(r.Status, 0) << disc << "\n" << r.Out << r.Err;
        const auto lines = Lines(r.Out);
        ASSERT_EQ(lines.size(), 1u) << disc << "\n" << r.Out;
        EXPECT_TRUE(Contains(lines[0], "clean: 9 structure files, 3 tree files, 44 essays"))
            << lines[0];
        EXPECT_EQ(r.Err, "") << disc;
    }
}

// check: a small disc with one fault of each kind; each is said once, where it stands.
TEST_F(DiscToolTest, CheckReportsEachFaultOnce) {
    const std::string disc = "disc/";
    Dir.Write(disc + "struct_main.txt", W("[main]\r\ntype=form\r\n"
                                          "[menu_x]\r\ntype=pop_menu\r\ncaption=Оглавление\r\n"
                                          "action=load_tree*0*tree_gone.txt\r\n"
                                          "[lab]\r\ntype=label\r\nhtml_title=view\r\n"
                                          "[title]\r\ntype=label\r\ncaptoin=Привет\r\n"
                                          "[gadget]\r\ntype=gadget\r\n"
                                          "[tree]\r\ntype=tree\r\nlink_html=html2\r\n"
                                          "but_next=title\r\naction=load\r\n"
                                          "[next]\r\ntype=sp_button\r\naction=tree_next*tre\r\n"
                                          "[view]\r\ntype=html\r\n"
                                          "[list]\r\ntype=list_box\r\nload=missing_list.txt\r\n"
                                          "[lost]\r\ntype=label\r\nmaster=nowhere\r\n"
                                          "[inlabel]\r\ntype=label\r\nmaster=title\r\n"
                                          "[ring1]\r\ntype=panel\r\nmaster=ring2\r\n"
                                          "[ring2]\r\ntype=panel\r\nmaster=ring1\r\n"
                                          "[title]\r\ntype=label\r\n"
                                          "[dlg]\r\ntype=button\r\naction=form_show*dialog.txt\r\n"
                                          "[keys]\r\ntype=hot_key\r\nk=Ctrl+G*visible*ghost*1\r\n"
                                          "k2=Ctrl+H*menu_show*menu_x*title\r\n"));
    Dir.Write(disc + "dialog.txt", "[dialog]\r\ntype=form\r\n[x]\r\ntype=widget\r\n");
    Dir.Write(disc + "tree2.txt", W("essays\\a.htm;А\r\nessays\\gone.htm;Нет\r\n;Раздел\r\n"
                                    "\tessays\\b.htm;Б\r\n"));
    Dir.Write(disc + "file.ind", W("essays\\a.htm#;#А\r\nessays\\absent.htm#;#Нет\r\n"));
    Dir.Write(disc + "essays/a.htm",
              "<html><head><title>A</title><link rel=\"stylesheet\" href=\"../css/s.css\">"
              "</head><body><a name=\"top\"></a>\r\n"
              "<a href=\"b.htm#sec\">1</a> <a href=\"./b.htm\">2</a> "
              "<a href=\"../essays/sub/../b.htm#sec\">3</a> <a href=\"#top\">4</a> "
              "<a href=\"http://example.org/x\">5</a> <img src=\"../pics/p.png\">\r\n"
              "<a href=\"$load*essays\\b.htm\">6</a>\r\n"
              "<a href=\"nothere.htm\">x</a> <a href=\"b.htm#nope\">y</a> "
              "<img src=\"../pics/none.png\"> <a href=\"$load*essays\\gone2.htm\">z</a>\r\n"
              "</body></html>\r\n");
    Dir.Write(disc + "essays/b.htm", "<p><a name=\"sec\"></a>B</p>");
    Dir.Write(disc + "essays/orphan.htm", "<p>orphan</p>");
    Dir.Write(disc + "css/s.css", "p {}");
    Dir.Write(disc + "pics/p.png", "png");

    const TResult r = Run({"check", Path(disc)});
    EXPECT_EQ(r.Status, 1) << r.Err;
    auto lines = Lines(r.Out);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(Contains(lines.back(), "23 faults in 2 structure files, 1 tree files, 3 essays"))
        << lines.back();
    lines.pop_back();
    const std::vector<std::string> expected = {
        "struct_main.txt [menu_x] action: command \"load_tree\": no tree file \"tree_gone.txt\" "
        "on the disc",
        "struct_main.txt [lab] html_title: \"view\" is created after this object, so the reader "
        "does not find it then",
        "struct_main.txt [title] captoin: a key that type \"label\" does not know",
        "struct_main.txt [gadget] type: unknown type \"gadget\"",
        "struct_main.txt [tree] link_html: no section named \"html2\"",
        "struct_main.txt [tree] but_next: \"title\" is of type \"label\", not \"sp_button\"",
        "struct_main.txt [next] action: command \"tree_next\": no section named \"tre\"",
        "struct_main.txt [list] load: no file \"missing_list.txt\" on the disc",
        "struct_main.txt [lost] master: no section named \"nowhere\"",
        "struct_main.txt [inlabel] master: \"title\" is of type \"label\", which holds no "
        "objects",
        "struct_main.txt [ring1] master: the masters form a cycle through \"ring2\": the reader "
        "never places it",
        "struct_main.txt [ring2] master: the masters form a cycle through \"ring1\": the reader "
        "never places it",
        "struct_main.txt [title]: a second section of this name: the reader reads the first "
        "one's keys only",
        "struct_main.txt [keys] k: command \"visible\": no section named \"ghost\"",
        "struct_main.txt [keys] k2: command \"menu_show\": \"title\" is of type \"label\", not "
        "\"button\" or \"sp_button\"",
        "dialog.txt [x] type: unknown type \"widget\"",
        "essays\\a.htm: link \"nothere.htm\": no file \"essays\\nothere.htm\" on the disc",
        "essays\\a.htm: link \"b.htm#nope\": no anchor \"nope\" in essays\\b.htm",
        "essays\\a.htm: picture \"../pics/none.png\": no file \"pics\\none.png\" on the disc",
        "essays\\a.htm: link \"$load*essays\\gone2.htm\": command \"load\": no document "
        "\"essays\\gone2.htm\" on the disc",
        "tree2.txt:2: no document \"essays\\gone.htm\" on the disc",
        "file.ind:2: no document \"essays\\absent.htm\" on the disc",
        "essays\\orphan.htm: no tree reaches this essay",
    };
    EXPECT_EQ(lines, expected);
    // Under a Russian locale the same faults in the same order, each where it stood, said in
    // Russian; the summary too.
    const TResult russian = Run({"check", Path(disc)}, "ru_RU.UTF-8");
    EXPECT_EQ(russian.Status, 1) << russian.Err;
    auto russianLines = Lines(russian.Out);
    ASSERT_EQ(russianLines.size(), expected.size() + 1) << russian.Out;
    EXPECT_EQ(russianLines.back(), "23 ошибки; проверено: 2 файла структуры, 1 файл дерева, "
                                   "3 очерка, 12 ссылок");
    russianLines.pop_back();
    for (size_t i = 0; i < expected.size(); ++i) {
        const std::string where = expected[i].substr(0, expected[i].find(": "));
        EXPECT_EQ(russianLines[i].substr(0, where.size() + 2), where + ": ") << russianLines[i];
        EXPECT_NE(russianLines[i], expected[i]);
    }
    for (const char* line :
         {"struct_main.txt [menu_x] action: команда \"load_tree\": на диске нет файла дерева "
          "\"tree_gone.txt\"",
          "struct_main.txt [title] captoin: тип \"label\" не знает такого ключа",
          "struct_main.txt [tree] but_next: \"title\" имеет тип \"label\", а не \"sp_button\"",
          "struct_main.txt [keys] k2: команда \"menu_show\": \"title\" имеет тип \"label\", а не "
          "\"button\" или \"sp_button\"",
          "essays\\a.htm: ссылка \"b.htm#nope\": нет якоря \"nope\" в essays\\b.htm",
          "tree2.txt:2: на диске нет документа \"essays\\gone.htm\"",
          "essays\\orphan.htm: ни одно дерево не ведёт к этому очерку"})
        EXPECT_NE(std::find(russianLines.begin(), russianLines.end(), line), russianLines.end())
            << line << "\n"
            << russian.Out;
    // The same disc packed into an archive beside nothing else gives the same report.
    fs::create_directories(Path("packed"));
    const TResult pack = Run({"pack", Path(disc), Path("packed/interface.dat")});
    ASSERT_EQ(pack.Status, 0) << pack.Err;
    const TResult packed = Run({"check", Path("packed")});
    EXPECT_EQ(packed.Status, 1);
    EXPECT_EQ(packed.Out, r.Out);
}

TEST_F(DiscToolTest, CheckUsage) {
    EXPECT_EQ(Run({"check"}).Status, 2);
    EXPECT_EQ(Run({"check", "a", "b"}).Status, 2);
    const TResult missing = Run({"check", Path("no-such-folder")});
    EXPECT_EQ(missing.Status, 2);
    EXPECT_TRUE(Contains(missing.Err, "not a folder")) << missing.Err;
    Dir.Write("bad/interface.dat", "not an archive at all");
    const TResult bad = Run({"check", Path("bad")});
    EXPECT_EQ(bad.Status, 2) << bad.Out;
    Dir.Write("empty/readme.txt", "nothing to check");
    const TResult empty = Run({"check", Path("empty")});
    EXPECT_EQ(empty.Status, 0) << empty.Out;
    EXPECT_TRUE(Contains(empty.Out, "clean: 0 structure files")) << empty.Out;
    const TResult russianEmpty = Run({"check", Path("empty")}, "ru_RU.UTF-8");
    EXPECT_EQ(russianEmpty.Out, "ошибок нет; проверено: 0 файлов структуры, 0 файлов деревьев, "
                                "0 очерков, 0 ссылок\n");
    const TResult russianMissing = Run({"check", Path("no-such-folder")}, "ru_RU.UTF-8");
    EXPECT_EQ(russianMissing.Status, 2);
    EXPECT_TRUE(Contains(russianMissing.Err, ": это не папка")) << russianMissing.Err;
}

// check: whatever bytes a disc's files hold, the check ends with a report, never a crash.
TEST_F(DiscToolTest, CheckSurvivesGarbage) {
    std::string noise;
    uint32_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245u + 12345u;
        const char c = static_cast<char>(seed >> 24);
        // Now and then the characters the formats cut at, so that the parsers get far.
        noise += (i % 7 == 0) ? "[=;*#<>/\\\r\n\t$"[seed % 14] : c;
    }
    for (const char* name : {"struct_main.txt", "struct_x.txt", "tree2.txt", "file.ind",
                             "essays/a.htm", "essays/b.html"})
        Dir.Write(std::string("junk/") + name, noise);
    Dir.Write("junk/struct_empty.txt", "");
    const TResult r = Run({"check", Path("junk")});
    EXPECT_TRUE(r.Status == 0 || r.Status == 1) << r.Status << r.Err;
    EXPECT_TRUE(Contains(Lines(r.Out).back(), "3 structure files")) << r.Out;
    EXPECT_TRUE(Contains(r.Out, "struct_empty.txt: no sections: the reader builds nothing from it"))
        << r.Out;
}

// check: containers nested past what the reader builds are named once, with what is left out.
TEST_F(DiscToolTest, CheckNamesTheContainerNestedTooDeep) {
    std::string text = "[w]\r\ntype=form\r\n";
    for (int i = 0; i < 70; ++i)
        text += "[p" + std::to_string(i) + "]\r\ntype=panel\r\n" +
                (i > 0 ? "master=p" + std::to_string(i - 1) + "\r\n" : std::string());
    Dir.Write("deep/struct_deep.txt", text);
    const TResult r = Run({"check", Path("deep")});
    EXPECT_EQ(r.Status, 1) << r.Err;
    EXPECT_TRUE(Contains(r.Out, "struct_deep.txt [p64]: nested deeper than 64 levels: the reader "
                                "leaves out the 5 objects inside it"))
        << r.Out;
}

// check: a file whose encoding differs from what the reader takes it to be in, and a picture a
// skin or a style sheet names that the disc lacks, are each named where they stand.
TEST_F(DiscToolTest, CheckNamesEncodingsAndThePicturesOfSkinsAndStyleSheets) {
    const std::string disc = "enc/";
    const std::string bom = "\xEF\xBB\xBF";
    const std::string badStructure = bom + "[b]\r\ntype=form\r\ncaption=\xFF\r\n";
    Dir.Write(disc + "struct_b.txt", badStructure);
    Dir.Write(disc + "struct_main.txt", "[main]\r\ntype=form\r\nskin=skins\\warm.skin*main\r\n"
                                        "[list]\r\ntype=list_box\r\nload=list.txt\r\n");
    Dir.Write(disc + "list.txt", "Первый\r\nВторой\r\n");                       // UTF-8, no BOM
    Dir.Write(disc + "struct_u.txt", "[u]\r\ntype=form\r\ncaption=Очерки\r\n"); // UTF-8, no BOM
    Dir.Write(disc + "skins/warm.skin", "[pictures]\r\ntitle = title.png\r\n"
                                        "paper = ..\\shared\\paper.jpg\r\n[style]\r\n"
                                        "#SkinClient { background: url(picture:paper); }\r\n");
    Dir.Write(disc + "skins/title.png", "png");
    Dir.Write(disc + "css/s.css",
              "a { background-image: url(icon.png) } /* url(commented.png) */\r\n"
              "@import url(more.css);\r\nb { background: url('../pics/ok.png') }\r\n"
              "i { background: url(data:image/png;base64,AAAA) }\r\n");
    Dir.Write(disc + "pics/ok.png", "png");
    const std::string badEssay = "<meta charset=\"utf-8\"><p>" + W("Очерк") + "</p>";
    struct TEssay {
        const char* Name;
        std::string Bytes;
    };
    const TEssay essays[] = {
        {"bad.htm", badEssay},
        {"bom.htm", bom + "<p>Лес</p>"},
        {"koi8.htm", "<meta charset=koi8-r><p>\xF0\xD2\xC9\xD7\xC5\xD4</p>"},
        {"nodecl.htm", "<p>Очерк</p>"},
        {"said1251.htm", "<meta http-equiv=\"Content-Type\" "
                         "content=\"text/html; charset=windows-1251\"><p>Очерк</p>"},
        {"unknown.htm", "<meta charset=\"iso-8859-5\"><p>\xBE</p>"},
        {"utf8.htm", "<meta charset=\"utf-8\"><link rel=\"stylesheet\" href=\"../css/s.css\">"
                     "<p style=\"background: url(../pics/gone.png)\">Очерк</p>"
                     "<style>p { background: url(../pics/ok.png) } q { background: "
                     "url(missing.png) }</style>"},
    };
    std::string tree;
    for (const TEssay& essay : essays) {
        Dir.Write(disc + "essays/" + essay.Name, essay.Bytes);
        tree += std::string("essays\\") + essay.Name + ";Очерк\r\n";
    }
    Dir.Write(disc + "tree2.txt", tree); // UTF-8 without a BOM
    Dir.Write(disc + "file.ind", bom + "essays\\utf8.htm#;#Юникод ≠\r\n");

    const TResult r = Run({"check", Path(disc)});
    EXPECT_EQ(r.Status, 1) << r.Err;
    auto lines = Lines(r.Out);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(Contains(lines.back(), "14 faults in 3 structure files, 1 tree files, 7 essays"))
        << lines.back();
    lines.pop_back();
    const std::string noBom = ": saved as UTF-8 without a byte order mark: the reader reads it as "
                              "Windows-1251 and its Russian text comes out garbled; save it as "
                              "Windows-1251, or as UTF-8 with a byte order mark";
    const std::vector<std::string> expected = {
        "struct_b.txt: starts with a UTF-8 byte order mark but is not UTF-8 (a malformed byte at "
        "offset " +
            std::to_string(badStructure.find('\xFF')) +
            "): the reader reads \"?\" there; save it as UTF-8 throughout",
        "skins\\warm.skin:3: picture \"paper\": no file \"shared\\paper.jpg\" on the disc",
        "list.txt" + noBom,
        "struct_u.txt" + noBom,
        "essays\\bad.htm: declares charset \"utf-8\" but is not UTF-8 (a malformed byte at "
        "offset " +
            std::to_string(badEssay.find('<', 22) + 3) +
            "): the reader shows \"?\" for such bytes; save it as UTF-8, or declare the "
            "charset it is saved in",
        "essays\\nodecl.htm: UTF-8 text that declares no charset: the reader reads it as "
        "Windows-1251 and its Russian text comes out garbled; add <meta charset=\"utf-8\"> to its "
        "head, or save it as Windows-1251",
        "essays\\said1251.htm: declares charset \"windows-1251\" but is UTF-8 text: the reader "
        "shows its Russian text garbled; declare \"utf-8\", or save it in the charset it declares",
        "essays\\unknown.htm: declares charset \"iso-8859-5\", which the reader does not know: it "
        "reads the page as Windows-1251; save it as UTF-8, KOI8-R or Windows-1251 and declare "
        "that",
        "css\\s.css: picture \"icon.png\": no file \"css\\icon.png\" on the disc",
        "css\\s.css: style sheet \"more.css\": no file \"css\\more.css\" on the disc",
        "essays\\utf8.htm: picture \"../pics/gone.png\": no file \"pics\\gone.png\" on the disc",
        "essays\\utf8.htm: picture \"missing.png\": no file \"essays\\missing.png\" on the disc",
        "tree2.txt" + noBom,
        "file.ind: characters without a Windows-1251 form, 1 of them: the reader reads \"?\" for "
        "each",
    };
    EXPECT_EQ(lines, expected);

    // Saved as they should be, the same files are clean of encoding faults.
    Dir.Write(disc + "struct_b.txt", bom + "[b]\r\ntype=form\r\ncaption=Лес\r\n");
    Dir.Write(disc + "struct_u.txt", W("[u]\r\ntype=form\r\ncaption=Очерки\r\n"));
    Dir.Write(disc + "essays/bad.htm", "<meta charset=\"utf-8\"><p>Очерк</p>");
    Dir.Write(disc + "essays/nodecl.htm", W("<p>Очерк</p>"));
    Dir.Write(disc + "essays/said1251.htm", "<meta charset=\"utf-8\"><p>Очерк</p>");
    Dir.Write(disc + "essays/unknown.htm", "<meta charset=\"koi8-r\"><p>\xBE</p>");
    Dir.Write(disc + "tree2.txt", bom + tree);
    Dir.Write(disc + "list.txt", W("Первый\r\nВторой\r\n"));
    Dir.Write(disc + "file.ind", bom + "essays\\utf8.htm#;#Юникод\r\n");
    const TResult fixed = Run({"check", Path(disc)});
    EXPECT_TRUE(Contains(Lines(fixed.Out).back(), "5 faults in 3 structure files")) << fixed.Out;
    EXPECT_FALSE(Contains(fixed.Out, "UTF-8")) << fixed.Out;
    EXPECT_FALSE(Contains(fixed.Out, "charset")) << fixed.Out;
}

// search: an essay saved as UTF-8 with a utf-8 meta charset is found by its text; one in UTF-8
// that declares nothing is read as Windows-1251, as the reader shows it, and is not.
TEST_F(DiscToolTest, SearchFindsEssaysSavedAsUtf8) {
    Dir.Write("u/file.ind", "\xEF\xBB\xBF"
                            "utf8.htm#;#Юникод\r\nplain.htm#;#Без метки\r\n");
    Dir.Write("u/utf8.htm", "<meta charset=\"utf-8\"><p>Тихая река</p>");
    Dir.Write("u/plain.htm", "<p>Тихая река</p>");
    const TResult r = Run({"search", Path("u"), "тихая РЕКА"});
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, "utf8.htm\tЮникод\n");
    // tokens shows the text the search reads, a character without a Windows-1251 form as the
    // byte its reference gives (U+4E2D: "-").
    Dir.Write("u/tokens.htm", "<meta charset=\"utf-8\"><p>Река 中</p>");
    const TResult tokens = Run({"tokens", Path("u/tokens.htm")});
    EXPECT_EQ(tokens.Status, 0) << tokens.Err;
    EXPECT_TRUE(Contains(tokens.Out, "OnText\tРека -\n")) << tokens.Out;
}
