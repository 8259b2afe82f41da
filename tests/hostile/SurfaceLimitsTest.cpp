// Hostile structure files against the tables, the picture controls and the message boxes: each
// case generated here (big inputs are built by the test, never stored), shown within its limit.
// Before the limits, each of these held the reader for ever or took gigabytes. Speed is measured
// in bench/.

#include "../engine/StructWindow.h"
#include "common/QtPictures.h"

#include "SkinControl/SkPictures.h"
#include "platform/QtServices.h"
#include "tables/GridHtml.h"
#include "tables/SkGrid.h"
#include "tables/SkHtmlGrid.h"

#include <QAbstractItemModel>
#include <QMovie>

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

namespace {

// The number of an attribute in a tag ("width=\"120\""); -1 when absent.
int64_t AttributeNumber(const std::string& tag, const std::string& name) {
    // Finds the first `name="` in the tag, and std::stoll reads the digits after the quote,
    // stopping at the closing quote. A minus sign is kept, so a negative attribute comes back
    // negative. If no number follows, stoll throws and the test fails.
    const size_t at = tag.find(name + "=\"");
    if (at == std::string::npos)
        return -1;
    return std::stoll(tag.substr(at + name.size() + 2));
}

// Counts the dialog entries whose text holds the message, rather than just checking for one, so a
// test can require the message to appear exactly once. The expected text goes through W first, so
// both sides are compared in the same form.
int Messages(const TStructWindow& w, const std::string& utf8) {
    int n = 0;
    for (const auto& entry : w.Dialogs.Entries)
        if (entry.Text.find(W(utf8)) != std::string::npos)
            ++n;
    return n;
}

// ---- tables ----

TEST(HostileTables, SizeKeysAtTheEndsOfAnIntGiveASaneTable) {
    // INT_MAX and INT_MIN as decimal text, to be pasted into the grid's size keys.
    const std::string max = std::to_string(INT_MAX);
    const std::string min = std::to_string(INT_MIN);
    const struct {
        const char* Name;
        std::string Keys;
    } cases[] = {
        {"spacing INT_MAX", "size_bordur=" + max + "\n"},
        {"spacing INT_MIN", "size_bordur=" + min + "\n"},
        {"column widths INT_MAX over four columns",
         "width_row=" + max + "\nwidth_one_row=" + max + "\n"},
        {"other columns INT_MAX", "width_row=" + max + "\n"},
        {"table width and height INT_MAX", "width_table=" + max + "\nheight_table=" + max + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TStructWindow w;
        w.File("four.dat", "2#4\n" + Repeat("a\n", 8));
        w.Build("[main]\ntype=form\nwidth=900\nheight=700\n[t]\ntype=html_grid\nwidth=800\n"
                "height=600\n" +
                c.Keys + "load=four.dat\n");
        auto* grid = w.Find<TskHtmlGrid>("t");
        ASSERT_NE(grid, nullptr);
        // Width and spacing must be present and in range: an absent attribute gives -1, which
        // fails their `>= 0` checks. Height only has an upper bound, so a table tag without a
        // height passes.
        const std::string tag = grid->Table.TableTag();
        const int64_t width = AttributeNumber(tag, "width");
        EXPECT_LE(width, kMaxGridPixels) << tag;
        EXPECT_GE(width, 0) << tag;
        EXPECT_LE(AttributeNumber(tag, "height"), kMaxGridPixels) << tag;
        const int64_t spacing = AttributeNumber(tag, "cellspacing");
        EXPECT_GE(spacing, 0) << tag;
        EXPECT_LE(spacing, kMaxGridSpacing) << tag;
        // rfind at position 0 is a prefix test, so only cell lines are checked. A cell line
        // without the capitalised "Width" attribute gives -1 and passes.
        for (const std::string& line : grid->Table.Output)
            if (line.rfind("<td", 0) == 0) {
                EXPECT_LE(AttributeNumber(line, "Width"), kMaxGridPixels) << line;
            }
    }
}

// Each hostile cell must show as its bare text within kMaxGridCellBytes, even when deeply nested,
// unclosed or a megabyte long. The cell's raw markup is kept unchanged.
TEST(HostileTables, DeeplyNestedGridCellsAreShownAsTheirText) {
    const struct {
        const char* Name;
        std::string Cell;
        std::string Shown; // UTF-8; "" when only bounds are checked
    } cases[] = {
        {"20,000 nested divs", Repeat("<div>", 20000) + "deep" + Repeat("</div>", 20000), "deep"},
        {"3,000 nested tables",
         Repeat("<table><tr><td>", 3000) + "x" + Repeat("</td></tr></table>", 3000), "x"},
        {"unclosed tags", Repeat("<b><i><span>", 30000) + "y", "y"},
        {"references kept", "a &amp; b &lt;c&gt; &#1040;", "a & b <c> А"},
        {"a stray \"<\" is text", "1 < 2", "1 < 2"},
        {"script and comments left out", "<script>bad()</script><!-- x -->ok", "ok"},
        {"blocks as lines", "<p>one</p><div>two</div>", "one\ntwo"},
        {"a megabyte of text", Repeat("word ", 200000), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TStructWindow w;
        w.File("cells.dat", "1#2\nplain\n");
        // The cell goes in as written, not through the UTF-8 helper: it is markup.
        w.Dir.Write("cells.dat", "1#2\r\nplain\r\n" + W(c.Cell) + "\r\n");
        w.Build("[main]\ntype=form\nwidth=900\nheight=700\n[t]\ntype=grid\nwidth=800\n"
                "height=600\nload=cells.dat\n");
        auto* grid = w.Find<TSkGrid>("t");
        ASSERT_NE(grid, nullptr);
        // The header gives two columns: "plain" is column 0 of row 0, and the hostile cell is
        // column 1.
        ASSERT_EQ(grid->ColCount(), 2);
        // Reads the model's display text for the cell. It is trimmed before comparing, so spacing
        // left by block elements around the text does not count.
        const QString shown = grid->model()->data(grid->model()->index(0, 1)).toString();
        // An empty Shown means the case, such as the megabyte of text, checks only the bounds
        // below.
        if (!std::string(c.Shown).empty()) {
            EXPECT_EQ(shown.trimmed(), QString::fromStdString(c.Shown));
        }
        EXPECT_LE(shown.size(), static_cast<qsizetype>(kMaxGridCellBytes));
        // The flattening function is also checked directly: its output must be bounded and free of
        // nesting and script tags. This proves the displayed text was not produced by passing
        // markup through.
        const std::string flat = GridCellFlatHtml(W(c.Cell));
        EXPECT_LE(flat.size(), kMaxGridCellBytes);
        for (const char* tag : {"<div", "<table", "<td", "<b>", "<script"})
            EXPECT_EQ(flat.find(tag), std::string::npos) << tag;
        // The cell itself stays as written, for printing and for the grid's commands.
        EXPECT_EQ(grid->Cell(0, 1), W(c.Cell));
    }
}

// ---- pictures ----

// An 8-bit run-length BMP of 2 KB whose data ends at once: every pixel of width x height the
// first colour.
std::string RleBmp(int width, int height) {
    std::string out = "BM";
    const auto put = [&out](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    // The 256 four-byte palette entries written below make up 1024 of this offset, where the pixel
    // data starts.
    const uint32_t offset = 14 + 40 + 1024;
    put(offset + 2, 4);
    put(0, 4);
    put(offset, 4);
    put(40, 4);
    put(static_cast<uint32_t>(width), 4);
    put(static_cast<uint32_t>(height), 4);
    put(1, 2);
    put(8, 2);
    put(1, 4); // run-length, 8 bits
    put(2, 4);
    put(0, 4);
    put(0, 4);
    put(256, 4);
    put(0, 4);
    // Every palette entry is the same colour, so whatever index the decoder fills missing pixels
    // with, they all come out one colour.
    for (int i = 0; i < 256; ++i)
        put(0x0000FF00, 4);
    out += std::string("\x00\x01", 2); // end of the picture
    // Pads the file to exactly 2 KB. Its header still declares width × height pixels, e.g. 4898 ×
    // 4898 = 23,990,404, the "24 million" of the test case.
    out.resize(2048, '\0');
    return out;
}

// A GIF of frames one pixel each on a screen of width x height.
std::string TinyFramesGif(int width, int height, int frames) {
    std::string out = "GIF89a";
    const auto put16 = [&out](int v) {
        out += static_cast<char>(v & 0xFF);
        out += static_cast<char>((v >> 8) & 0xFF);
    };
    put16(width);
    put16(height);
    out += std::string("\x80\x00\x00\x00\x00\x00\xff\xff\xff", 9);
    out += std::string("!\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (int i = 0; i < frames; ++i) {
        out += std::string("!\xf9\x04\x00\x01\x00\x00\x00", 8);
        out += ',';
        // Each frame is a single pixel on the top row at x = i % width. With 1,000 frames on a
        // 4,898-wide screen, x runs from 0 to 999.
        put16(i % width);
        put16(0);
        put16(1);
        put16(1);
        out += std::string("\x00\x02\x02\x44\x01\x00", 6);
    }
    return out + ";";
}

TEST(HostilePictures, PictureControlsOfAllWindowsShareOneBudget) {
    const struct {
        const char* Name;
        const char* Type; // "image" or "gif"
        std::string Bytes;
        int64_t Pixels; // each one shown holds
    } cases[] = {
        {"20 BMPs of 2 KB declaring 24 million pixels", "image", RleBmp(4898, 4898),
         int64_t{4898} * 4898},
        {"20 GIFs of 1,000 one-pixel frames on a 4,898 x 4,898 screen", "gif",
         TinyFramesGif(4898, 4898, 1000), 3 * int64_t{4898} * 4898},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The shared counter's value before this window is the baseline. The budget and the
        // expected count below are measured against what was already in use.
        const int64_t before = TPixelShare::InUse();
        TStructWindow w;
        std::string sections;
        for (int i = 0; i < 20; ++i) {
            const std::string n = std::to_string(i);
            w.Dir.Write("p" + n + ".pic", c.Bytes);
            sections += "[c" + n + "]\ntype=" + c.Type + "\nleft=" + std::to_string(10 * i) +
                        "\nwidth=10\nheight=10\nload=p" + n + ".pic\n";
        }
        w.Build("[main]\ntype=form\nwidth=900\nheight=700\n" + sections);
        int64_t held = 0;
        int shown = 0;
        for (int i = 0; i < 20; ++i) {
            const std::string n = "c" + std::to_string(i);
            // Each control reports what it holds. The sum is compared with the counter's growth,
            // and controls holding more than zero count as shown.
            const int64_t own = std::string(c.Type) == "gif" ? w.Find<TSkGif>(n)->HeldPixels()
                                                             : w.Find<TSkImage>(n)->HeldPixels();
            held += own;
            shown += own > 0;
        }
        EXPECT_LE(TPixelShare::InUse(), kMaxControlPixels);
        EXPECT_EQ(held, TPixelShare::InUse() - before);
        // Integer division: as many whole pictures as fit in the remaining budget are shown. A
        // remainder smaller than one picture stays unused.
        EXPECT_EQ(shown, static_cast<int>((kMaxControlPixels - before) / c.Pixels));
        EXPECT_EQ(Messages(w, "Рисунков в окнах больше, чем можно показать"), 1);
        // The images left out were never decoded: nothing but the ones shown reached memory.
        if (std::string(c.Type) == "image") {
            EXPECT_EQ(w.Find<TSkImage>("c19")->Shown().isNull(), true);
        }
    }
    // Windows gone give their pixels back.
    EXPECT_EQ(TPixelShare::InUse(), 0);
}

TEST(HostilePictures, AFitToAVastPanelKeepsABoundedCopy) {
    const struct {
        int Side;
        bool Bounded;
    } cases[] = {{800, false}, {4898, false}, {4899, true}, {16000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Side);
        TStructWindow w;
        w.Dir.Write("p.png", PngBytes(400, 400, Qt::red));
        const std::string side = std::to_string(c.Side);
        std::string sections;
        for (int i = 0; i < 3; ++i) {
            const std::string n = std::to_string(i);
            // Each of the three panels holds an image with scale=1, so the 400 × 400 picture is
            // fitted to the panel's full side.
            sections += "[box" + n + "]\ntype=panel\nwidth=" + side + "\nheight=" + side +
                        "\n[img" + n + "]\ntype=image\nmaster=box" + n + "\nscale=1\nload=p.png\n";
        }
        w.Build("[main]\ntype=form\nwidth=900\nheight=700\n" + sections);
        for (int i = 0; i < 3; ++i) {
            auto* image = w.Find<TSkImage>("img" + std::to_string(i));
            ASSERT_NE(image, nullptr);
            // The control and its reported size stay the panel's full size even when the kept copy
            // is smaller. The red centre pixel shows the smaller copy is the scaled picture, not a
            // blank.
            EXPECT_EQ(image->ShownSize(), QSize(c.Side, c.Side));
            EXPECT_EQ(image->size(), QSize(c.Side, c.Side));
            const QSize kept = image->Shown().size();
            EXPECT_LE(int64_t{kept.width()} * kept.height(), kMaxFittedPixels);
            EXPECT_EQ(kept != QSize(c.Side, c.Side), c.Bounded);
            EXPECT_EQ(image->Shown().pixelColor(kept.width() / 2, kept.height() / 2),
                      QColor(Qt::red));
        }
    }
}

// ---- message boxes ----

TEST(HostileMessages, AMessageIsCutToWhatABoxCanShow) {
    // The UTF-8 bytes of one ellipsis character. When text is cut, the ellipsis adds one QChar to
    // the box's length.
    const std::string ellipsis = "\xE2\x80\xA6";
    const struct {
        const char* Name;
        std::string Text; // Windows-1251
        qsizetype Length; // of the box's text
        bool Cut;
    } cases[] = {
        {"short", "short text", 10, false},
        {"at the length", std::string(kMaxMessageChars, 'x'), kMaxMessageChars, false},
        {"past the length", std::string(kMaxMessageChars + 1, 'x'), kMaxMessageChars + 1, true},
        {"ten megabytes", std::string(10'000'000, 'x'), kMaxMessageChars + 1, true},
        {"at the lines", Repeat("a\r\n", kMaxMessageLines - 1) + "a", 2 * kMaxMessageLines - 1,
         false},
        {"past the lines", Repeat("a\r\n", 100'000), 2 * kMaxMessageLines, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each "\r\n" must become "\n". So kMaxMessageLines − 1 repeats of "a\r\n" plus a final
        // "a" give 2·kMaxMessageLines − 1 characters, with no cut.
        const QString shown = MessageBoxText(c.Text);
        EXPECT_EQ(shown.size(), c.Length);
        EXPECT_EQ(shown.endsWith(QString::fromUtf8(ellipsis.c_str())), c.Cut);
        EXPECT_LE(shown.count(u'\n'), kMaxMessageLines);
        EXPECT_FALSE(shown.contains(u'\r'));
    }
}

} // namespace
