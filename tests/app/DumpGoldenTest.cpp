// The reader's --dump output kept as golden files: every window of the demo disc (packed and
// loose) and small discs that exercise the build order and its reports. A change to how windows
// are built must leave these byte for byte; CHITALKA_UPDATE_GOLDENS=1 rewrites them after an
// intended change, to be reviewed in the diff.

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct TGoldenCase {
    const char* Golden;    // file under tests/goldens
    const char* Disc;      // "@build" for the packed demo disc, else under the source tree
    const char* Arguments; // after --disc
};

std::string DiscPath(const std::string& disc) {
    return disc == "@build" ? BinaryDir() : std::string(CHITALKA_SOURCE_DIR) + "/" + disc;
}

// Qt's own start-up chatter is not the reader's output.
bool IsPlatformNoise(const std::string& line) {
    return line.rfind("QStandardPaths:", 0) == 0 || line.rfind("qt.", 0) == 0 ||
           line.rfind("Fontconfig", 0) == 0;
}

// Standard output, then the reports of standard error; the settings store and runtime folder
// are fresh for every run so that favorites and saved positions of earlier runs play no part.
std::string RunDump(const TGoldenCase& c) {
    TTempDir home;
    const std::string errFile = (home.Path() / "stderr.txt").string();
    const std::string env = "HOME='" + home.Path().string() + "' XDG_CONFIG_HOME='" +
                            home.Path().string() + "/config' XDG_DATA_HOME='" +
                            home.Path().string() + "/data' XDG_RUNTIME_DIR='" +
                            home.Path().string() + "' QT_QPA_PLATFORM=offscreen ";
    const std::string command = env + "'" + CHITALKA_READER + "' --disc '" + DiscPath(c.Disc) +
                                "' " + c.Arguments + " 2>'" + errFile + "'";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        out += "--- exit " + std::to_string(pclose(pipe)) + "\n";
    }
    out += "--- reports\n";
    std::istringstream err(ReadFileBytes(errFile));
    for (std::string line; std::getline(err, line);)
        if (!IsPlatformNoise(line))
            out += line + "\n";
    return out;
}

// Test names show the golden's name, not the case's bytes.
void PrintTo(const TGoldenCase& c, std::ostream* os) {
    *os << c.Golden;
}

class DumpGolden : public ::testing::TestWithParam<TGoldenCase> {};

TEST_P(DumpGolden, MatchesTheKeptOutput) {
    const TGoldenCase& c = GetParam();
    const std::string golden = std::string(CHITALKA_SOURCE_DIR) + "/tests/goldens/" + c.Golden;
    const std::string actual = RunDump(c);
    if (std::getenv("CHITALKA_UPDATE_GOLDENS")) {
        std::ofstream(golden, std::ios::binary) << actual;
        GTEST_SKIP() << "rewrote " << golden;
    }
    EXPECT_EQ(actual, ReadFileBytes(golden)) << "golden: " << golden;
}

const TGoldenCase kCases[] = {
    {"demo_main_window.txt", "@build", "--dump"},
    {"demo_loose_main_window.txt", "content/demo", "--dump"},
    {"demo_struct_main.txt", "@build", "--struct struct_main.txt --dump"},
    {"demo_struct_find.txt", "@build", "--struct struct_find.txt --dump"},
    {"demo_struct_message.txt", "@build", "--struct struct_message.txt --dump"},
    {"demo_struct_viewpic.txt", "@build", "--struct struct_viewpic.txt --dump"},
    {"demo_struct_gallery.txt", "@build", "--struct struct_gallery.txt --dump"},
    {"demo_struct_gallery_dialog.txt", "@build", "--struct struct_gallery_dialog.txt --dump"},
    {"demo_struct_numbers.txt", "@build", "--struct struct_numbers.txt --dump"},
    {"demo_html_rivers.txt", "@build", "--struct struct_numbers.txt --html html_rivers"},
    {"demo_html_not_a_page.txt", "@build", "--struct struct_numbers.txt --html lb_title"},
    {"demo_preview.txt", "@build", "--preview 'essays\\goroda\\sorokin.htm' --dump"},
    {"build_order.txt", "tests/fixtures/discs/build_order", "--struct struct_order.txt --dump"},
    {"build_faults.txt", "tests/fixtures/discs/faults", "--struct struct_faults.txt --dump"},
    {"build_bad_number.txt", "tests/fixtures/discs/faults",
     "--struct struct_bad_number.txt --dump"},
};

INSTANTIATE_TEST_SUITE_P(Windows, DumpGolden, ::testing::ValuesIn(kCases), [](const auto& param) {
    std::string name = param.param.Golden;
    name = name.substr(0, name.find('.'));
    return name;
});

} // namespace
