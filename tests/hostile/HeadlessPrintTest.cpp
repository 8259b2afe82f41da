// Printing to a file from the command line, where nobody can answer a box: a page whose report
// says something (cut cells, pictures left out) still prints, its messages on standard error.
// Before, the report's box waited for ever for a click that never came.

#include "common/TestSupport.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace {

struct TPrintRun {
    int Status = -1;
    std::string Err;
};

// The reader run on the folder's disc, held to two minutes so that a hang fails, never blocks.
TPrintRun PrintToPdf(const TTempDir& dir, const std::string& document,
                     const std::filesystem::path& pdf) {
    const std::string err = (dir.Path() / "stderr.txt").string();
    const std::string command = std::string("QT_QPA_PLATFORM=offscreen timeout 120 '") +
                                CHITALKA_READER + "' --disc '" + dir.Path().string() +
                                "' --print " + document + " --pdf '" + pdf.string() + "' 2>'" +
                                err + "'";
    TPrintRun run;
    run.Status = std::system(command.c_str());
    run.Err = ReadFileBytes(err);
    return run;
}

TEST(HeadlessPrint, APageWithSomethingToSayStillPrints) {
    const struct {
        const char* Name;
        std::string Body;
        const char* Says; // on standard error, UTF-8
    } cases[] = {
        {"100,000 tiny tables", Repeat("<table><tr><td>x</td></tr></table>", 100000),
         "ячеек таблиц"},
        {"a picture that is not there", "<p>text</p><img src=\"missing.png\">", "missing.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir dir;
        dir.Write("page.htm", "<html><body>" + c.Body + "</body></html>");
        const auto pdf = dir.Path() / "out.pdf";
        const TPrintRun run = PrintToPdf(dir, "page.htm", pdf);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_NE(run.Err.find(c.Says), std::string::npos) << run.Err;
        EXPECT_GE(PdfPageCount(ReadFileBytes(pdf)), 1);
    }
}

} // namespace
