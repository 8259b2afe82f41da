/*
 * Checks the picture size limits, the bitmap type, the BMP and JPEG decoders and encoders, and
 * loading pictures by name. BMP files are assembled field by field by MakeBmp from a TBmpSpec, and
 * each variant pairs such a spec with a function giving the expected colour at every pixel. JPEG
 * files are written through libjpeg by WriteJpeg from a TJpegSpec, whose Row callback supplies the
 * samples. ErrorOf turns a thrown EPictureError into its text, so cases match expected errors by
 * substring. The exhaustive tests cut and damage every byte of valid files, and require that no
 * other exception escapes.
 */
#include "DiscFixture.h"

#include "archive/Archive.h"
#include "archive/Bitmap.h"
#include "archive/BmpCodec.h"
#include "archive/JpegCodec.h"
#include "archive/ResourceLoaders.h"
#include "common/TestSupport.h"
#include "platform/HostPath.h"
#include "platform/MemoryServices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include <jpeglib.h>

using namespace std::string_literals;

namespace {

// Low byte first, as every BMP field is little-endian.
void Put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
// Overwrites four bytes in place; the caller must keep at + 4 within the string.
void Patch32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The text of the picture error a call raises; empty when it succeeds. Any other exception
// fails the test.
std::string ErrorOf(const std::function<void()>& call) {
    // Only EPictureError is caught here. Any other exception propagates into the test body, where
    // gtest records it as a failure, or where EXPECT_NO_THROW reports it.
    try {
        call();
    } catch (const EPictureError& error) {
        return error.what();
    }
    return {};
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// ---- BMP files written here, field by field ----

struct TBmpSpec {
    uint32_t HeaderSize = 40; // 12: OS/2 core; 16, 64: OS/2 2.x; 40, 52, 56, 108, 124: Windows
    uint32_t Bits = 24;
    uint32_t Compression = 0;
    int32_t Width = 5;
    int32_t Height = 3; // negative: rows top-down
    uint32_t ColorsUsed = 0;
    std::vector<uint32_t> Palette; // 0xAARRGGBB; written as B G R (0)
    std::vector<uint32_t> Masks;   // after a 40-byte header, or inside a larger one
    std::string Pixels;            // rows as stored
    size_t Gap = 0;                // unused bytes between the palette and the pixels
    int64_t OffBits = -1;          // -1: where the pixels are
};

// The headers come first, then the palette, the gap and the rows, all in one string with the
// 14-byte file header prepended. Take the default 40-byte header, 24 bits and 5 x 3 pixels: each
// 15-byte row pads to 16, giving 48 pixel bytes. The pixel offset is 14 + 40 = 54 and the file
// size is 102.
std::string MakeBmp(const TBmpSpec& s) {
    std::string info;
    Put32(info, s.HeaderSize);
    if (s.HeaderSize == 12) {
        // In a 12-byte core header, width and height are written as 16-bit fields.
        Put16(info, static_cast<uint32_t>(s.Width));
        Put16(info, static_cast<uint32_t>(s.Height));
        Put16(info, 1);
        Put16(info, s.Bits);
    } else {
        Put32(info, static_cast<uint32_t>(s.Width));
        Put32(info, static_cast<uint32_t>(s.Height));
        Put16(info, 1);
        Put16(info, s.Bits);
        if (s.HeaderSize >= 40) {
            Put32(info, s.Compression);
            // The image size field is the byte count of Pixels as given, even for run-length data.
            Put32(info, static_cast<uint32_t>(s.Pixels.size()));
            Put32(info, 2835);
            Put32(info, 2835);
            Put32(info, s.ColorsUsed);
            Put32(info, 0);
        }
        // Headers above 40 bytes carry their masks right after the 40-byte fields, except the
        // 64-byte header, which gets none. The resize then pads the header with zeros up to
        // HeaderSize.
        if (s.HeaderSize > 40 && s.HeaderSize != 64)
            for (uint32_t mask : s.Masks)
                Put32(info, mask);
        info.resize(s.HeaderSize, '\0');
    }
    // With a 40-byte header, masks go after the header and before any palette.
    if (s.HeaderSize == 40)
        for (uint32_t mask : s.Masks)
            Put32(info, mask);
    for (uint32_t color : s.Palette) {
        info += static_cast<char>(color & 0xFF);
        info += static_cast<char>((color >> 8) & 0xFF);
        info += static_cast<char>((color >> 16) & 0xFF);
        // A palette entry is three bytes under a 12-byte header and four bytes under any other.
        if (s.HeaderSize != 12)
            info += '\0';
    }
    // Filler bytes of 0x5A, so rows read from the wrong place would not be zeros.
    info.append(s.Gap, '\x5A');
    // The default offset points just past the gap, which is where Pixels are appended.
    const uint32_t offBits =
        s.OffBits >= 0 ? static_cast<uint32_t>(s.OffBits) : static_cast<uint32_t>(14 + info.size());
    std::string out = "BM";
    Put32(out, static_cast<uint32_t>(14 + info.size() + s.Pixels.size()));
    Put32(out, 0);
    Put32(out, offBits);
    return out + info + s.Pixels;
}

// Colours of the test pictures.
uint32_t PaletteColor(int i) {
    return Argb(0xFF, (i * 37 + 11) & 0xFF, (255 - i * 13) & 0xFF, (i * 71) & 0xFF);
}
// Within a 5 x 3 picture the channels stay in range: red at most 4 * 50 = 200, green 2 * 80 = 160
// and blue 6 * 20 + 3 = 123.
uint32_t DirectColor(int x, int y) {
    return Argb(0xFF, x * 50, y * 80, (x + y) * 20 + 3);
}

std::vector<uint32_t> MakePalette(int count) {
    std::vector<uint32_t> palette;
    for (int i = 0; i < count; ++i)
        palette.push_back(PaletteColor(i));
    return palette;
}

// Rows of a picture as a BMP stores them: bottom-up unless topDown, each padded to 4 bytes.
std::string Rows(int width, int height, bool topDown,
                 const std::function<void(std::string&, int, int)>& putRow) {
    // putRow gets the display row (0 at the top), while rows are stored bottom first unless
    // topDown. For height 3 bottom-up, the first stored row is display row 2. Each row is then
    // padded with zeros to a multiple of 4, so 15 bytes become 16.
    std::string out;
    for (int r = 0; r < height; ++r) {
        std::string row;
        putRow(row, width, topDown ? r : height - 1 - r);
        row.resize((row.size() + 3) / 4 * 4, '\0');
        out += row;
    }
    return out;
}

// Index of pixel (x, y) for the indexed pictures: every colour of the palette appears.
int IndexAt(int x, int y, int colours) {
    return (x * 3 + y * 5) % colours;
}

std::string IndexedRows(int bits, int colours, int width, int height, bool topDown) {
    return Rows(width, height, topDown, [&](std::string& row, int w, int y) {
        const int perByte = 8 / bits;
        // The byte count is rounded up: 5 pixels at 4 bits need (20 + 7) / 8 = 3 bytes.
        row.assign(static_cast<size_t>((w * bits + 7) / 8), '\0');
        for (int x = 0; x < w; ++x) {
            // The leftmost pixel of a byte takes its high bits. At 4 bits, x = 0 shifts by 4 and x
            // = 1 by 0; at 1 bit, x = 0 shifts by 7.
            const int shift = 8 - bits * (x % perByte + 1);
            row[x / perByte] = static_cast<char>(static_cast<unsigned char>(row[x / perByte]) |
                                                 (IndexAt(x, y, colours) << shift));
        }
    });
}

// 5-5-5 or 5-6-5 channel values of pixel (x, y) for the 16-bit pictures.
struct T16 {
    uint32_t R, G, B;
};
T16 Channels16(int x, int y, bool g6) {
    // Each channel is kept within its field: modulo 32 for 5 bits and modulo 64 for a 6-bit green.
    return {(x * 7u + y) % 32, (y * 11u + x) % (g6 ? 64 : 32), (x * 5u + y * 3) % 32};
}
uint32_t Expand(uint32_t v, uint32_t max) {
    // Scales a field value to 0..255 with rounding: 31 of 31 gives 255, and 16 of 31 gives
    // lround(131.6) = 132.
    return static_cast<uint32_t>(std::lround(v * 255.0 / max));
}

struct TBmpVariant {
    const char* Name;
    TBmpSpec Spec;
    std::function<uint32_t(int, int)> Expected; // display coordinates, top row 0
};

// Every variant is 5 x 3. Each pairs a spec with the colour expected at each display pixel, top
// row 0.
std::vector<TBmpVariant> BmpVariants() {
    std::vector<TBmpVariant> out;
    const int w = 5, h = 3;
    auto indexed = [&](const char* name, uint32_t header, int bits, int colours, uint32_t used,
                       bool topDown) {
        TBmpSpec s;
        s.HeaderSize = header;
        s.Bits = static_cast<uint32_t>(bits);
        // A negative height marks rows stored top-down.
        s.Height = topDown ? -h : h;
        s.ColorsUsed = used;
        s.Palette = MakePalette(colours);
        s.Pixels = IndexedRows(bits, colours, w, h, topDown);
        out.push_back(
            {name, s, [colours](int x, int y) { return PaletteColor(IndexAt(x, y, colours)); }});
    };
    indexed("1 bit", 40, 1, 2, 2, false);
    indexed("1 bit, top-down", 40, 1, 2, 0, true);
    indexed("4 bits, 16 colours", 40, 4, 16, 0, false);
    indexed("4 bits, 7 colours", 40, 4, 7, 7, false);
    indexed("8 bits, 15 colours", 40, 8, 15, 15, false);
    indexed("8 bits, top-down", 40, 8, 15, 15, true);
    // No colour count is written under a core header, so only the palette written after it is
    // there.
    indexed("OS/2 core, 1 bit", 12, 1, 2, 0, false);
    indexed("OS/2 core, 4 bits", 12, 4, 16, 0, false);
    indexed("OS/2 2.x, 8 bits", 64, 8, 15, 15, false);
    indexed("V5 header, 8 bits", 124, 8, 15, 15, false);
    {
        TBmpSpec s; // indices past a 7-colour palette show black
        s.Bits = 4;
        s.ColorsUsed = 7;
        s.Palette = MakePalette(7);
        // The indices come from 16 colours while the palette has only 7. Indices 7 to 15 are
        // expected to come out opaque black.
        s.Pixels = IndexedRows(4, 16, w, h, false);
        out.push_back({"4 bits, index past the palette", s, [](int x, int y) {
                           const int i = IndexAt(x, y, 16);
                           return i < 7 ? PaletteColor(i) : Argb(0xFF, 0, 0, 0);
                       }});
    }

    auto direct = [&](const char* name, uint32_t header, bool topDown, bool four) {
        TBmpSpec s;
        s.HeaderSize = header;
        s.Bits = four ? 32 : 24;
        s.Height = topDown ? -h : h;
        s.Pixels = Rows(w, h, topDown, [four](std::string& row, int width, int y) {
            for (int x = 0; x < width; ++x) {
                const uint32_t c = DirectColor(x, y);
                row += static_cast<char>(BlueOfPixel(c));
                row += static_cast<char>(GreenOfPixel(c));
                row += static_cast<char>(RedOfPixel(c));
                if (four)
                    row += '\x00'; // not alpha in an uncompressed picture: still opaque
            }
        });
        out.push_back({name, s, DirectColor});
    };
    direct("24 bits", 40, false, false);
    direct("24 bits, top-down", 40, true, false);
    // Core header with 24 bits: width and height in 16-bit fields and no palette.
    direct("24 bits, OS/2 core", 12, false, false);
    direct("32 bits", 40, false, true);
    // A 108-byte header with compression 0 and no masks, read top-down; the fourth byte of each
    // pixel is zero.
    direct("32 bits, V4 header", 108, true, true);

    auto sixteen = [&](const char* name, uint32_t header, bool fields, bool g6) {
        TBmpSpec s;
        s.HeaderSize = header;
        s.Bits = 16;
        // Without bit fields the pixel words are packed 5-5-5 (red shifted by 10), and that layout
        // is what the expected colours assume.
        if (fields) {
            s.Compression = 3;
            s.Masks = g6 ? std::vector<uint32_t>{0xF800, 0x07E0, 0x001F}
                         : std::vector<uint32_t>{0x7C00, 0x03E0, 0x001F};
        }
        s.Pixels = Rows(w, h, false, [g6](std::string& row, int width, int y) {
            for (int x = 0; x < width; ++x) {
                const T16 c = Channels16(x, y, g6);
                // Packs the channels by the same shifts as the masks chosen above: red at bit 11
                // for 5-6-5, bit 10 for 5-5-5.
                Put16(row, g6 ? (c.R << 11 | c.G << 5 | c.B) : (c.R << 10 | c.G << 5 | c.B));
            }
        });
        out.push_back({name, s, [g6](int x, int y) {
                           const T16 c = Channels16(x, y, g6);
                           return Argb(0xFF, Expand(c.R, 31), Expand(c.G, g6 ? 63 : 31),
                                       Expand(c.B, 31));
                       }});
    };
    sixteen("16 bits, 5-5-5", 40, false, false);
    sixteen("16 bits, bit fields 5-6-5", 40, true, true);
    // The 108-byte header holds its 5-5-5 masks inside itself rather than after it.
    sixteen("16 bits, bit fields in a V4 header", 108, true, false);

    // 32 bits with bit fields: B G R A words, alpha from its mask.
    auto alphaPixel = [](int x, int y) {
        // Alpha is 40x + 9y, at most 160 + 18 = 178 for 5 x 3, so the shift never spills past the
        // top byte.
        return (DirectColor(x, y) & 0xFFFFFF) | ((40u * x + 9 * y) << 24);
    };
    TBmpSpec v5;
    v5.HeaderSize = 124;
    v5.Bits = 32;
    v5.Compression = 3;
    // Masks are written in red, green, blue, alpha order, the fourth being the alpha mask.
    v5.Masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    v5.Pixels = Rows(w, h, false, [&](std::string& row, int width, int y) {
        for (int x = 0; x < width; ++x)
            Put32(row, alphaPixel(x, y));
    });
    out.push_back({"32 bits, V5 with alpha mask", v5, alphaPixel});

    TBmpSpec swapped; // red and blue masks exchanged, no alpha mask: opaque
    swapped.Bits = 32;
    swapped.Compression = 3;
    swapped.Masks = {0x000000FF, 0x0000FF00, 0x00FF0000};
    swapped.Pixels = Rows(w, h, false, [](std::string& row, int width, int y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t c = DirectColor(x, y);
            // The top byte 0xAB is outside every mask, and the expected colour is fully opaque, so
            // those bits must not reach the alpha.
            Put32(row, 0xAB000000 | BlueOfPixel(c) << 16 | GreenOfPixel(c) << 8 | RedOfPixel(c));
        }
    });
    out.push_back({"32 bits, bit fields after the header", swapped, DirectColor});

    TBmpSpec gap; // the pixel data offset, not the palette's end, tells where the rows are
    gap.Bits = 8;
    gap.ColorsUsed = 15;
    gap.Palette = MakePalette(15);
    // Ten filler bytes sit between the palette and the rows; the pixel offset still points past
    // them.
    gap.Gap = 10;
    gap.Pixels = IndexedRows(8, 15, w, h, false);
    out.push_back({"8 bits, gap before the rows", gap,
                   [](int x, int y) { return PaletteColor(IndexAt(x, y, 15)); }});

    TBmpSpec core; // a core header has no colour count: the room before the rows tells it
    core.HeaderSize = 12;
    core.Bits = 8;
    core.Palette = MakePalette(15);
    // 15 three-byte entries, 45 bytes in all, fill the room between the 12-byte header and the
    // rows.
    core.Pixels = IndexedRows(8, 15, w, h, false);
    out.push_back({"OS/2 core, 8 bits, short palette", core,
                   [](int x, int y) { return PaletteColor(IndexAt(x, y, 15)); }});
    return out;
}

// Run-length pictures written code by code.
struct TRleCase {
    const char* Name;
    uint32_t Compression; // 1: RLE8, 2: RLE4
    int Width, Height;
    bool TopDown;
    std::vector<unsigned char> Codes;
    // Index 0 marks pixels no code writes.
    std::vector<std::vector<int>> Expected; // palette indices, top row first
};

const std::vector<TRleCase>& RleCases() {
    // Codes are listed in storage order, so for a bottom-up picture the code row labelled "row 0"
    // fills the last Expected row. In the first case, row 2 of Expected is three 1s followed by
    // the literal 2 3 2. The run of 8 on the final code row is expected cut to the width of 6.
    static const std::vector<TRleCase> cases = {
        {"RLE8: runs, literal with padding, skip, clipped run",
         1,
         6,
         3,
         false,
         {3, 1, 0, 3, 2, 3, 2, 0, 0, 0, // row 0: run of three 1s, literal 2 3 2 + pad, EOL
          0, 2, 2, 0, 2, 3, 0, 0,       // row 1: move right 2, two 3s, EOL
          8, 1, 0, 1},                  // row 2: run of 8 cut to the width, end
         {{1, 1, 1, 1, 1, 1}, {0, 0, 3, 3, 0, 0}, {1, 1, 1, 2, 3, 2}}},
        {"RLE8: move up and right, no end code",
         1,
         4,
         3,
         false,
         {0, 2, 1, 1, 2, 2},
         {{0, 0, 0, 0}, {0, 2, 2, 0}, {0, 0, 0, 0}}},
        {"RLE8: rows past the height are ignored",
         1,
         2,
         2,
         false,
         {2, 1, 0, 0, 2, 2, 0, 0, 2, 3, 0, 0, 2, 3, 0, 1},
         {{2, 2}, {1, 1}}},
        {"RLE8: top-down", 1, 3, 2, true, {3, 1, 0, 0, 1, 2, 0, 1}, {{1, 1, 1}, {2, 0, 0}}},
        {"RLE4: alternating run, literal without padding",
         2,
         5,
         2,
         false,
         {5, 0x12, 0, 0,           // row 0: 1 2 1 2 1
          0, 3, 0x21, 0x30, 0, 1}, // row 1: literal 2 1 3 (two bytes, even), end
         {{2, 1, 3, 0, 0}, {1, 2, 1, 2, 1}}},
        {"RLE4: odd literal padded, run clipped",
         2,
         4,
         1,
         false,
         {0, 5, 0x12, 0x31, 0x20, 0, 7, 0x33},
         {{1, 2, 3, 1}}},
    };
    return cases;
}

// Stored under a 40-byte header with a 4-colour palette, the codes forming the pixel data
// unchanged.
std::string MakeRleBmp(const TRleCase& c) {
    TBmpSpec s;
    s.Bits = c.Compression == 1 ? 8 : 4;
    s.Compression = c.Compression;
    s.Width = c.Width;
    s.Height = c.TopDown ? -c.Height : c.Height;
    s.ColorsUsed = 4;
    s.Palette = MakePalette(4);
    s.Pixels.assign(c.Codes.begin(), c.Codes.end());
    return MakeBmp(s);
}

// ---- JPEG files written here with the library ----

struct TJpegSpec {
    int Width = 16;
    int Height = 16;
    J_COLOR_SPACE Input = JCS_RGB;
    int Components = 3;
    J_COLOR_SPACE Stored = JCS_UNKNOWN; // JCS_UNKNOWN: the library's default for the input
    bool NoAdobeMarker = false;
    int Quality = 90;
    std::vector<jpeg_scan_info> Scans; // empty: one baseline scan
    // The samples of row y, Components bytes a pixel.
    std::function<void(std::vector<unsigned char>&, int y)> Row;
};

// The file is built in memory: jpeg_mem_dest allocates the buffer, which is copied out after
// jpeg_finish_compress and released with free before the compressor is destroyed.
std::string WriteJpeg(const TJpegSpec& spec) {
    jpeg_compress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error); // a test writer: the library's own exit on error is fine
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(spec.Width);
    info.image_height = static_cast<JDIMENSION>(spec.Height);
    info.input_components = spec.Components;
    info.in_color_space = spec.Input;
    // in_color_space must be set before jpeg_set_defaults, which derives the stored colour space
    // and its defaults from it.
    jpeg_set_defaults(&info);
    if (spec.Stored != JCS_UNKNOWN)
        jpeg_set_colorspace(&info, spec.Stored);
    // Has to follow jpeg_set_colorspace, since that call sets the Adobe marker flag for CMYK and
    // YCCK and would undo this.
    if (spec.NoAdobeMarker)
        info.write_Adobe_marker = FALSE;
    jpeg_set_quality(&info, spec.Quality, TRUE);
    if (!spec.Scans.empty()) {
        // The library keeps a pointer into spec.Scans, so the vector must stay unchanged until
        // compression finishes.
        info.scan_info = spec.Scans.data();
        info.num_scans = static_cast<int>(spec.Scans.size());
    }
    jpeg_start_compress(&info, TRUE);
    // Row is called once per scanline with y equal to next_scanline, and must fill Width *
    // Components bytes.
    std::vector<unsigned char> row(static_cast<size_t>(spec.Width * spec.Components));
    while (info.next_scanline < info.image_height) {
        spec.Row(row, static_cast<int>(info.next_scanline));
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&info, &pointer, 1);
    }
    jpeg_finish_compress(&info);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    jpeg_destroy_compress(&info);
    return out;
}

// Smooth in both directions; every channel stays within 0..255 up to 40 x 40.
uint32_t Gradient(int x, int y) {
    return Argb(0xFF, x * 6, y * 6, 255 - (x + y) * 3);
}

TBitmap GradientBitmap(int width, int height) {
    TBitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixel(x, y, Gradient(x, y));
    return bitmap;
}

// A 16 x 16 RGB gradient; the row callback derives x from the row size, so any Width works.
TJpegSpec RgbSpec() {
    TJpegSpec spec;
    spec.Row = [](std::vector<unsigned char>& row, int y) {
        for (size_t x = 0; x * 3 < row.size(); ++x) {
            const uint32_t c = Gradient(static_cast<int>(x), y);
            row[x * 3] = static_cast<unsigned char>(RedOfPixel(c));
            row[x * 3 + 1] = static_cast<unsigned char>(GreenOfPixel(c));
            row[x * 3 + 2] = static_cast<unsigned char>(BlueOfPixel(c));
        }
    };
    return spec;
}

// A progressive script of the given number of scans (2 to 190) for three components: the DC
// coefficients of all three, then one AC coefficient of one component a scan.
std::vector<jpeg_scan_info> ProgressiveScript(int scans) {
    // Value-initialised, the DC scan has Ss, Se, Ah and Al all zero. Each AC scan sends a single
    // coefficient k of one component. That gives at most 1 + 3 * 63 = 190 scans, and a request for
    // 12 yields the DC scan plus coefficients 1 to 11 of component 0.
    std::vector<jpeg_scan_info> script;
    jpeg_scan_info dc{};
    dc.comps_in_scan = 3;
    for (int i = 0; i < 3; ++i)
        dc.component_index[i] = i;
    script.push_back(dc);
    for (int ci = 0; ci < 3; ++ci)
        for (int k = 1; k <= 63 && static_cast<int>(script.size()) < scans; ++k) {
            jpeg_scan_info ac{};
            ac.comps_in_scan = 1;
            ac.component_index[0] = ci;
            ac.Ss = k;
            ac.Se = k;
            script.push_back(ac);
        }
    return script;
}

// Offset of the start-of-frame segment (after its marker and length) in a JPEG file.
size_t FrameOffset(const std::string& jpeg) {
    // Starts after the two-byte start marker and steps from segment to segment, each a marker and
    // a big-endian length that counts itself. The returned offset points at the precision byte,
    // which is followed by height and width.
    size_t p = 2;
    while (p + 4 <= jpeg.size()) {
        const auto marker = static_cast<unsigned char>(jpeg[p + 1]);
        const size_t length = static_cast<unsigned char>(jpeg[p + 2]) * 256u +
                              static_cast<unsigned char>(jpeg[p + 3]);
        // 0xC0 to 0xC2 are the baseline, extended and progressive frame markers.
        if (marker >= 0xC0 && marker <= 0xC2)
            return p + 4;
        p += 2 + length;
    }
    // Reports the failure and returns 0, so WithSize then writes into the first bytes.
    ADD_FAILURE() << "no frame header";
    return 0;
}

// Only the frame's height and width fields change, both big-endian; the coded data still describes
// the original size.
std::string WithSize(std::string jpeg, uint32_t width, uint32_t height) {
    const size_t frame = FrameOffset(jpeg);
    jpeg[frame + 1] = static_cast<char>(height >> 8);
    jpeg[frame + 2] = static_cast<char>(height & 0xFF);
    jpeg[frame + 3] = static_cast<char>(width >> 8);
    jpeg[frame + 4] = static_cast<char>(width & 0xFF);
    return jpeg;
}

// Compares all four 8-bit fields, alpha included.
int MaxChannelDifference(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                       static_cast<int>((b >> shift) & 0xFF)));
    return most;
}

// The largest channel difference between two pictures of the same size.
int MaxDifference(const TBitmap& a, const TBitmap& b) {
    // EXPECT instead of ASSERT, so a size mismatch is reported but the overlapping area is still
    // compared.
    EXPECT_EQ(a.Width(), b.Width());
    EXPECT_EQ(a.Height(), b.Height());
    int most = 0;
    for (int y = 0; y < std::min(a.Height(), b.Height()); ++y)
        for (int x = 0; x < std::min(a.Width(), b.Width()); ++x)
            most = std::max(most, MaxChannelDifference(a.Pixel(x, y), b.Pixel(x, y)));
    return most;
}

} // namespace

// Each side may be at most 16384, and the pixel count has its own bound. 4096 * 5859 = 23,998,464
// passes, while 4096 * 5860 = 24,002,560 is refused. Zero and negative sides give a separate
// message.
TEST(Picture, SizeLimits) {
    struct TCase {
        int64_t Width, Height;
        const char* Error; // empty: accepted
    };
    const TCase cases[] = {
        {1, 1, ""},
        {16384, 1, ""},
        {1, 16384, ""},
        {16385, 1, "Picture too large: 16385 x 1"},
        {1, 16385, "Picture too large: 1 x 16385"},
        {4096, 5859, ""}, // 23,998,464 pixels
        {4096, 5860, "Picture too large: 4096 x 5860"},
        {65500, 65500, "Picture too large: 65500 x 65500"},
        {0, 5, "Invalid picture size 0 x 5"},
        {5, -1, "Invalid picture size 5 x -1"},
    };
    for (const auto& c : cases) {
        const std::string error = ErrorOf([&] { CheckPictureSize(c.Width, c.Height); });
        // An empty Error requires no error at all; otherwise the message only has to contain it.
        EXPECT_TRUE(c.Error[0] ? Contains(error, c.Error) : error.empty())
            << c.Width << " x " << c.Height << ": " << error;
    }
}

TEST(Picture, BitmapLayout) {
    TBitmap bitmap(3, 2, Argb(0x80, 1, 2, 3));
    // 3 pixels of 4 bytes make 12 bytes a row, with no padding.
    EXPECT_EQ(bitmap.BytesPerLine(), 12);
    bitmap.SetPixel(2, 1, 0xFF102030);
    // Pixel (2, 1) sits at index 1 * 3 + 2 = 5, rows running top first.
    EXPECT_EQ(bitmap.Bits()[1 * 3 + 2], 0xFF102030u); // rows top first, no padding
    EXPECT_EQ(bitmap.Pixel(0, 0), 0x80010203u);
    EXPECT_TRUE(TBitmap().Empty());
    // Constructing a bitmap with a negative side raises the picture error.
    EXPECT_TRUE(Contains(ErrorOf([] { TBitmap(-1, 2); }), "Invalid picture size"));
}

// ASSERT leaves the whole test body, so the first wrong pixel also stops every later variant.
// SCOPED_TRACE names the variant in that report.
TEST(Bmp, VariantsPixelByPixel) {
    for (const auto& variant : BmpVariants()) {
        SCOPED_TRACE(variant.Name);
        TBitmap bitmap;
        ASSERT_EQ(ErrorOf([&] { bitmap = DecodeBmp(MakeBmp(variant.Spec)); }), "");
        // Top-down variants carry a negative height, while the decoded picture reports its
        // absolute value.
        const int height = std::abs(variant.Spec.Height);
        ASSERT_EQ(bitmap.Width(), variant.Spec.Width);
        ASSERT_EQ(bitmap.Height(), height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < variant.Spec.Width; ++x)
                ASSERT_EQ(bitmap.Pixel(x, y), variant.Expected(x, y)) << "at " << x << "," << y;
    }
}

TEST(Bmp, RunLengthPixelByPixel) {
    for (const auto& c : RleCases()) {
        SCOPED_TRACE(c.Name);
        TBitmap bitmap;
        ASSERT_EQ(ErrorOf([&] { bitmap = DecodeBmp(MakeRleBmp(c)); }), "");
        ASSERT_EQ(bitmap.Width(), c.Width);
        ASSERT_EQ(bitmap.Height(), c.Height);
        for (int y = 0; y < c.Height; ++y)
            for (int x = 0; x < c.Width; ++x)
                ASSERT_EQ(bitmap.Pixel(x, y), PaletteColor(c.Expected[y][x]))
                    << "at " << x << "," << y;
    }
}

TEST(Bmp, EncodeThenDecode) {
    // A 7-pixel row is 21 bytes at 24 bits, padded to 24. The expected file is therefore 14 + 40 +
    // 24 * 5 = 174 bytes, a 24-bit file with a 40-byte header.
    const TBitmap original = GradientBitmap(7, 5); // 21-byte rows: padding on every row
    const std::string file = EncodeBmp(original);
    EXPECT_EQ(file.size(), 14u + 40u + 24u * 5u);
    // Exact equality, so the round trip must also restore the gradient's opaque alpha.
    EXPECT_EQ(DecodeBmp(file), original);
}

TEST(Bmp, DamagedAndHostileFiles) {
    auto base = [] {
        TBmpSpec s;
        // 5 x 3 at 24 bits, every pixel byte 0x7F.
        s.Pixels = Rows(5, 3, false,
                        [](std::string& row, int width, int) { row.assign(width * 3, '\x7F'); });
        return s;
    };
    auto with = [&](const std::function<void(TBmpSpec&)>& change) {
        TBmpSpec s = base();
        change(s);
        return MakeBmp(s);
    };
    const std::string valid = MakeBmp(base());
    std::string badHeaderSize = valid;
    // Offset 14 is the info header's size field.
    Patch32(badHeaderSize, 14, 0xFFFFFFFF);
    std::string headerInside = valid;
    // Offset 10 is the pixel data offset; 20 falls inside the 54 bytes of headers.
    Patch32(headerInside, 10, 20);
    std::string dataPastEnd = valid;
    // An offset far past the 102-byte file.
    Patch32(dataPastEnd, 10, 0x7FFFFFF0);

    struct TCase {
        const char* What;
        std::string Bytes;
        const char* Error;
    };
    // "Ten bytes" is shorter than the 14-byte file header, and "header cut" keeps only 16 of the
    // 40 info bytes. In "pixel rows cut", 43 is the 48 stored pixel bytes less the five removed;
    // the 47 quoted is one row's padding less than 48.
    const TCase cases[] = {
        {"empty", "", "data too short"},
        {"ten bytes", "BM\x10\0\0\0\0\0\0\0"s, "data too short"},
        {"no signature", "XY" + valid.substr(2), "no \"BM\" signature"},
        {"header size past the file", badHeaderSize, "unsupported header size 4294967295"},
        {"header cut", valid.substr(0, 30), "header truncated"},
        {"huge sides", with([](TBmpSpec& s) {
             // Both sides go past 16384.
             s.Width = 100000;
             s.Height = 100000;
         }),
         "Picture too large: 100000 x 100000"},
        {"one side past the limit", with([](TBmpSpec& s) {
             s.Width = 16385;
             s.Height = 1;
         }),
         "Picture too large: 16385 x 1"},
        {"too many pixels", with([](TBmpSpec& s) {
             // A negative height of -5860 is reported in the error as 5860.
             s.Width = 4096;
             s.Height = -5860;
         }),
         "Picture too large: 4096 x 5860"},
        {"just within the limits, no data", with([](TBmpSpec& s) {
             // Accepted by the size check, while the file still carries only the 48 bytes of the
             // small picture.
             s.Width = 4096;
             s.Height = 5859;
         }),
         "pixel data truncated"},
        {"zero width", with([](TBmpSpec& s) { s.Width = 0; }), "Invalid picture size 0 x 3"},
        {"negative width", with([](TBmpSpec& s) { s.Width = -5; }), "Invalid picture size -5 x 3"},
        {"height of -2^31", with([](TBmpSpec& s) { s.Height = INT32_MIN; }), "invalid height"},
        {"pixel rows cut", valid.substr(0, valid.size() - 5),
         "pixel data truncated: 43 of 47 bytes"},
        {"pixel data offset inside the header", headerInside, "inside the header"},
        {"pixel data offset past the end", dataPastEnd, "pixel data offset past the end"},
        {"palette count past the file", with([](TBmpSpec& s) {
             // 256 entries would need 1024 bytes after the header, but only 40 are written; with
             // no pixels, the offset is set to 0.
             s.Bits = 8;
             s.ColorsUsed = 256;
             s.Palette = MakePalette(10);
             s.Pixels.clear();
             s.OffBits = 0;
         }),
         "palette of 256 colours past the end of the data"},
        {"palette count above the bit count", with([](TBmpSpec& s) {
             // 17 colours exceed the 16 that 4 bits can index.
             s.Bits = 4;
             s.ColorsUsed = 17;
             s.Palette = MakePalette(17);
         }),
         "palette of 17 colours for 4 bits a pixel"},
        {"palette count of 2^32-1", with([](TBmpSpec& s) {
             s.Bits = 8;
             s.ColorsUsed = 0xFFFFFFFF;
         }),
         "palette of 4294967295 colours for 8 bits a pixel"},
        {"unknown bit count", with([](TBmpSpec& s) { s.Bits = 7; }),
         "7 bits a pixel with compression 0"},
        {"RLE8 with 4 bits", with([](TBmpSpec& s) {
             s.Bits = 4;
             s.Compression = 1;
         }),
         "4 bits a pixel with compression 1"},
        {"bit fields with 24 bits", with([](TBmpSpec& s) { s.Compression = 3; }),
         "24 bits a pixel with compression 3"},
        {"embedded JPEG", with([](TBmpSpec& s) { s.Compression = 4; }),
         "unsupported compression 4"},
        {"masks cut", with([](TBmpSpec& s) {
                          // No masks, palette or pixels are written, so the file ends right after
                          // its 40-byte header.
                          s.Bits = 32;
                          s.Compression = 3;
                          s.Pixels.clear();
                      }).substr(0, 14 + 40 + 6),
         "colour masks truncated"},
        {"empty masks", with([](TBmpSpec& s) {
             s.Bits = 32;
             s.Compression = 3;
             s.Masks = {0, 0, 0};
         }),
         "empty colour masks"},
        {"RLE8 literal cut", with([](TBmpSpec& s) {
             s.Bits = 8;
             s.Compression = 1;
             s.Palette = MakePalette(4);
             // A literal of five bytes that supplies only two.
             s.Pixels = "\x00\x05\x01\x02"s;
         }),
         "run-length data truncated"},
        {"RLE8 move cut", with([](TBmpSpec& s) {
             s.Bits = 8;
             s.Compression = 1;
             // A move code (0, 2) without its second byte.
             s.Pixels = "\x00\x02\x01"s;
         }),
         "run-length data truncated"},
        {"RLE4 code cut", with([](TBmpSpec& s) {
             s.Bits = 4;
             s.Compression = 2;
             // A run of two, then a count of 3 with no colour byte after it.
             s.Pixels = "\x02\x11\x03"s;
         }),
         "run-length data truncated"},
    };
    for (const auto& c : cases) {
        const std::string error = ErrorOf([&] { DecodeBmp(c.Bytes); });
        EXPECT_TRUE(Contains(error, c.Error)) << c.What << ": \"" << error << "\"";
        // Every message starts with "Invalid BMP picture: ", except the size errors, which have
        // their own wording.
        EXPECT_TRUE(error.rfind("Invalid BMP picture: ", 0) == 0 ||
                    Contains(error, "Picture too large") || Contains(error, "Invalid picture size"))
            << c.What << ": " << error;
    }
}

// Every cut and every damaged byte of valid files gives a picture or our error, nothing else.
TEST(Bmp, EveryCutAndDamagedByteIsHandled) {
    // Each file is decoded at every length from 0 up to one byte short, and with each byte set to
    // four values. Both a picture and an EPictureError count as handled. EXPECT_NO_THROW fails
    // only when another exception comes through ErrorOf.
    std::vector<std::string> files;
    for (const auto& variant : BmpVariants())
        files.push_back(MakeBmp(variant.Spec));
    for (const auto& c : RleCases())
        files.push_back(MakeRleBmp(c));
    for (const std::string& file : files) {
        for (size_t length = 0; length < file.size(); ++length)
            EXPECT_NO_THROW(ErrorOf([&] { DecodeBmp(file.substr(0, length)); })) << length;
        for (size_t at = 0; at < file.size(); ++at)
            for (unsigned char value : {0x00, 0x7F, 0x80, 0xFF}) {
                std::string damaged = file;
                damaged[at] = static_cast<char>(value);
                EXPECT_NO_THROW(ErrorOf([&] { DecodeBmp(damaged); })) << at;
            }
    }
}

TEST(Jpeg, RoundTripThroughBitmapToJpeg) {
    // 37 x 21 fills no whole number of 8-pixel blocks either way, so the edge blocks are partial.
    const TBitmap original = GradientBitmap(37, 21); // not a whole number of blocks
    // A null bitmap gives a null result, not an error.
    EXPECT_EQ(BitmapToJpeg(nullptr, 90), nullptr);
    const auto picture = BitmapToJpeg(&original, 95);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width, 37);
    EXPECT_EQ(picture->Height, 21);
    ASSERT_GT(picture->Bytes.size(), 4u);
    // A JPEG file starts with the bytes FF D8.
    EXPECT_EQ(picture->Bytes.substr(0, 2), "\xFF\xD8");
    const TBitmap decoded = DecodeJpeg(picture->Bytes);
    // At quality 95 the smooth gradient must come back within 12 in every channel, with every
    // pixel fully opaque.
    EXPECT_LE(MaxDifference(decoded, original), 12);
    for (int y = 0; y < decoded.Height(); ++y)
        for (int x = 0; x < decoded.Width(); ++x)
            ASSERT_EQ(AlphaOf(decoded.Pixel(x, y)), 0xFFu);
}

TEST(Jpeg, QualityIsUsedAndClamped) {
    TBitmap noisy(32, 32);
    // A fixed seed makes the noise, and so the file sizes, the same on every run.
    std::mt19937 random(7);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            noisy.SetPixel(x, y, 0xFF000000 | (random() & 0xFFFFFF));
    EXPECT_LT(EncodeJpeg(noisy, 10).size(), EncodeJpeg(noisy, 95).size());
    // Qualities outside 0..100 are clamped: 150 must give the same bytes as 100, and -5 the same
    // as 0.
    EXPECT_EQ(BitmapToJpeg(&noisy, 150)->Bytes, EncodeJpeg(noisy, 100));
    EXPECT_EQ(BitmapToJpeg(&noisy, -5)->Bytes, EncodeJpeg(noisy, 0));
    EXPECT_NO_THROW(DecodeJpeg(EncodeJpeg(noisy, 0)));

    const TBitmap empty;
    // An empty bitmap raises this exact error instead of producing a file.
    EXPECT_EQ(ErrorOf([&] { BitmapToJpeg(&empty, 90); }),
              "JPEG compression failed: the picture is empty");
}

TEST(Jpeg, ColourSpaces) {
    // Uniform pictures, one per stored colour space; CMYK samples are ink amounts, stored
    // inverted when the file carries Adobe's marker (the library writes it for CMYK and YCCK).
    struct TCase {
        const char* What;
        J_COLOR_SPACE Input;
        int Components;
        J_COLOR_SPACE Stored;
        bool NoAdobeMarker;
        std::vector<unsigned char> Sample;
        uint32_t Expected;
    };
    // Adobe cases are given inverted samples. Red, with no cyan and no black ink, becomes 255 0 0
    // 255, while without the marker the same red is 0 255 255 0. An inverted black of 128 means
    // 127 of 255 black ink, which is why grey 128 is expected.
    const TCase cases[] = {
        {"greyscale", JCS_GRAYSCALE, 1, JCS_UNKNOWN, false, {90}, Argb(0xFF, 90, 90, 90)},
        {"YCbCr", JCS_RGB, 3, JCS_UNKNOWN, false, {200, 40, 100}, Argb(0xFF, 200, 40, 100)},
        {"RGB stored as RGB", JCS_RGB, 3, JCS_RGB, false, {10, 220, 130}, Argb(0xFF, 10, 220, 130)},
        {"Adobe CMYK: red", JCS_CMYK, 4, JCS_CMYK, false, {255, 0, 0, 255}, Argb(0xFF, 255, 0, 0)},
        {"Adobe CMYK: half black",
         JCS_CMYK,
         4,
         JCS_CMYK,
         false,
         {255, 255, 255, 128},
         Argb(0xFF, 128, 128, 128)},
        {"plain CMYK: red", JCS_CMYK, 4, JCS_CMYK, true, {0, 255, 255, 0}, Argb(0xFF, 255, 0, 0)},
        {"plain CMYK: cyan", JCS_CMYK, 4, JCS_CMYK, true, {255, 0, 0, 0}, Argb(0xFF, 0, 255, 255)},
        {"YCCK: blue", JCS_CMYK, 4, JCS_YCCK, false, {0, 0, 255, 255}, Argb(0xFF, 0, 0, 255)},
    };
    for (const auto& c : cases) {
        TJpegSpec spec;
        spec.Width = 8;
        spec.Height = 8;
        spec.Input = c.Input;
        spec.Components = c.Components;
        spec.Stored = c.Stored;
        spec.NoAdobeMarker = c.NoAdobeMarker;
        spec.Quality = 100;
        // Repeats the sample across the row, one pixel every Components bytes.
        spec.Row = [&](std::vector<unsigned char>& row, int) {
            for (size_t i = 0; i < row.size(); ++i)
                row[i] = c.Sample[i % c.Sample.size()];
        };
        TBitmap bitmap;
        ASSERT_EQ(ErrorOf([&] { bitmap = DecodeJpeg(WriteJpeg(spec)); }), "") << c.What;
        ASSERT_EQ(bitmap.Width(), 8);
        // One inner pixel is checked against a tolerance of 3 at quality 100.
        EXPECT_LE(MaxChannelDifference(bitmap.Pixel(3, 4), c.Expected), 3)
            << c.What << ": " << std::hex << bitmap.Pixel(3, 4);
    }
}

TEST(Jpeg, ProgressiveScanLimit) {
    struct TCase {
        int Scans;
        const char* Error; // empty: decoded
    };
    // The expected text hard-codes 100 while the cases use kMaxJpegScans, so changing the constant
    // also means changing these strings. 190 is the longest script ProgressiveScript can make.
    const TCase cases[] = {
        {2, ""},
        {kMaxJpegScans, ""},
        {kMaxJpegScans + 1, "Invalid JPEG picture: more than 100 progressive scans"},
        {190, "Invalid JPEG picture: more than 100 progressive scans"},
    };
    for (const auto& c : cases) {
        TJpegSpec spec = RgbSpec();
        spec.Scans = ProgressiveScript(c.Scans);
        // ProgressiveScript cannot go beyond 190 scans, so this confirms each case really has the
        // count it names.
        ASSERT_EQ(spec.Scans.size(), static_cast<size_t>(c.Scans));
        const std::string file = WriteJpeg(spec);
        TBitmap bitmap;
        EXPECT_EQ(ErrorOf([&] { bitmap = DecodeJpeg(file); }), c.Error) << c.Scans << " scans";
        if (!c.Error[0]) {
            // A decoded picture must keep the full 16 x 16 size of RgbSpec.
            EXPECT_EQ(bitmap.Width() * bitmap.Height(), 16 * 16) << c.Scans << " scans";
        }
    }
}

TEST(Jpeg, CorruptDataWarningLimit) {
    const std::string valid = WriteJpeg(RgbSpec());
    // Each stray byte before a marker is one corrupt-data warning.
    auto withWarnings = [&](int count) {
        std::string junk;
        // Each group is one stray zero byte, then an empty comment segment whose length of 2
        // covers only itself. All groups sit right after the start marker.
        for (int i = 0; i < count; ++i)
            junk += "\x00\xFF\xFE\x00\x02"s; // a stray byte, then an empty comment
        return valid.substr(0, 2) + junk + valid.substr(2);
    };
    EXPECT_EQ(ErrorOf([&] { DecodeJpeg(withWarnings(1)); }), "");
    EXPECT_EQ(ErrorOf([&] { DecodeJpeg(withWarnings(kMaxJpegWarnings)); }), "");
    // As with the scan limit, the text hard-codes 100 next to kMaxJpegWarnings. The last warning's
    // own message is appended in parentheses.
    EXPECT_EQ(ErrorOf([&] { DecodeJpeg(withWarnings(kMaxJpegWarnings + 1)); }),
              "Invalid JPEG picture: more than 100 corrupt-data warnings (Corrupt JPEG data: 1 "
              "extraneous bytes before marker 0xfe)");
}

TEST(Jpeg, SizeCheckedFromTheHeaderBeforeDecoding) {
    TJpegSpec spec = RgbSpec();
    spec.Width = 8;
    spec.Height = 8;
    const std::string small = WriteJpeg(spec);
    // The file is far too small for any of the patched sizes, so a size refusal has to come from
    // the header alone.
    ASSERT_LT(small.size(), 1000u);
    struct TCase {
        uint32_t Width, Height;
        const char* Error; // empty: not refused for its size
    };
    const TCase cases[] = {
        {65500, 65500, "Picture too large: 65500 x 65500"},
        {16385, 8, "Picture too large: 16385 x 8"},
        {4096, 5860, "Picture too large: 4096 x 5860"},
        {16384, 8, ""},
        {8, 16384, ""},
    };
    for (const auto& c : cases) {
        const std::string error = ErrorOf([&] { DecodeJpeg(WithSize(small, c.Width, c.Height)); });
        if (c.Error[0]) {
            EXPECT_TRUE(Contains(error, c.Error)) << c.Width << " x " << c.Height << ": " << error;
        } else {
            // Sizes within the limits may still fail for their mismatched data, but not with a
            // size error.
            EXPECT_FALSE(Contains(error, "too large")) << c.Width << " x " << c.Height;
        }
    }
}

TEST(Jpeg, DamagedFiles) {
    const std::string valid = WriteJpeg(RgbSpec());
    std::mt19937 random(11);
    std::string garbage(300, '\0');
    for (char& c : garbage)
        c = static_cast<char>(random());
    // The first two bytes are set so the expected message can quote them.
    garbage[0] = 'G';
    garbage[1] = 'A';
    struct TCase {
        const char* What;
        std::string Bytes;
        const char* Error;
    };
    const TCase cases[] = {
        {"empty", "", "Invalid JPEG picture: Premature end of input file"},
        {"garbage", garbage, "Invalid JPEG picture: Not a JPEG file: starts with 0x47 0x41"},
        {"a BMP file", EncodeBmp(GradientBitmap(2, 2)), "Not a JPEG file: starts with 0x42 0x4d"},
        {"cut in the header", valid.substr(0, 100),
         "Invalid JPEG picture: Premature end of input file"},
        {"cut in the data", valid.substr(0, valid.size() - 10),
         "Invalid JPEG picture: Premature end of input file"},
        {"only the start marker", valid.substr(0, 2),
         "Invalid JPEG picture: Premature end of input file"},
        {"tables without a picture", "\xFF\xD8\xFF\xD9"s, "Invalid JPEG picture: "},
    };
    for (const auto& c : cases) {
        const std::string error = ErrorOf([&] { DecodeJpeg(c.Bytes); });
        // An empty error would pass Contains for the prefix-only case, so a non-empty error is
        // also required.
        EXPECT_TRUE(!error.empty() && Contains(error, c.Error))
            << c.What << ": \"" << error << "\"";
    }
}

// Every cut and every damaged byte of valid files gives a picture or our error, nothing else.
TEST(Jpeg, EveryCutAndDamagedByteIsHandled) {
    // Three files cover a baseline picture, a 12-scan progressive one and a one-component grey
    // one. Every cut and two damaged byte values are tried on each. As with BMP, only an exception
    // other than EPictureError fails.
    TJpegSpec baseline = RgbSpec();
    TJpegSpec progressive = RgbSpec();
    progressive.Scans = ProgressiveScript(12);
    TJpegSpec grey = RgbSpec();
    grey.Input = JCS_GRAYSCALE;
    grey.Components = 1;
    // Samples run from 0 to 15 * 9 + 15 * 5 = 210 over the 16 x 16 picture.
    grey.Row = [](std::vector<unsigned char>& row, int y) {
        for (size_t x = 0; x < row.size(); ++x)
            row[x] = static_cast<unsigned char>(x * 9 + static_cast<size_t>(y) * 5);
    };
    for (const std::string& file : {WriteJpeg(baseline), WriteJpeg(progressive), WriteJpeg(grey)}) {
        for (size_t length = 0; length < file.size(); ++length)
            EXPECT_NO_THROW(ErrorOf([&] { DecodeJpeg(file.substr(0, length)); })) << length;
        for (size_t at = 0; at < file.size(); ++at)
            for (unsigned char value : {0x00, 0xFF}) {
                std::string damaged = file;
                damaged[at] = static_cast<char>(value);
                EXPECT_NO_THROW(ErrorOf([&] { DecodeJpeg(damaged); })) << at;
            }
    }
}

TEST(PackBitmap, DecoderChosenByExtension) {
    const TBitmap picture = GradientBitmap(6, 4);
    const std::string jpeg = EncodeJpeg(picture, 90);
    const std::string bmp = EncodeBmp(picture);
    // File contents are swapped against their extensions on purpose. In these cases, names ending
    // in .bmp in any letter case are read as BMP, and every other name, with or without an
    // extension, as JPEG.
    TDisc disc({{"a.jpg", jpeg},
                {"b.jpeg", jpeg},
                {"c.gif", jpeg},
                {"d.bmp", bmp},
                {"pics.old\\photo", jpeg},
                {"e.png", bmp},
                {"f.bmp", jpeg},
                {"noext", bmp}});
    struct TCase {
        const char* Name;
        const char* Error; // empty: decoded to the picture
    };
    const TCase cases[] = {
        {"A.JPG", ""},
        {"b.jpeg", ""},
        {"c.gif", ""},
        {"D.BMP", ""},
        {"d.Bmp", ""},
        {"pics.old\\photo", ""}, // the extension is from the last "." on, whatever it is
        {"e.png", "Invalid JPEG picture: Not a JPEG file: starts with 0x42 0x4d: e.png"},
        {"F.BMP", "Invalid BMP picture: no \"BM\" signature: F.BMP"},
        {"noext", "Invalid JPEG picture: Not a JPEG file: starts with 0x42 0x4d: noext"},
    };
    for (const auto& c : cases) {
        TBitmap bitmap;
        EXPECT_EQ(ErrorOf([&] { bitmap = LoadPackBitmap(c.Name); }), c.Error) << c.Name;
        if (!c.Error[0]) {
            // 16 allows for the JPEG loss; the BMP entries decode exactly.
            EXPECT_LE(MaxDifference(bitmap, picture), 16) << c.Name;
        }
    }
    // Decoding errors are raised to the caller and show no dialog.
    EXPECT_TRUE(disc.Dialogs.Messages().empty());
}

TEST(PackBitmap, MissingNameGivesAnEmptyBitmap) {
    TDisc disc({});
    // The 2 x 2 content must be replaced by an empty bitmap, not left in place.
    TBitmap bitmap = GradientBitmap(2, 2);
    EXPECT_NO_THROW(bitmap = LoadPackBitmap("absent.jpg"));
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_NO_THROW(bitmap = LoadPackBitmap(W("Нет.bmp")));
    EXPECT_TRUE(bitmap.Empty());
    // One message for each missing name, in call order, with the name as given.
    EXPECT_EQ(disc.Dialogs.Messages(),
              (std::vector<std::string>{W("Не найден файл \r\n") + "absent.jpg",
                                        W("Не найден файл \r\n") + W("Нет.bmp")}));
}

TEST(PackBitmap, LooseFileOnDisk) {
    TDisc disc({});
    disc.Dir.Write("pics/x.bmp", EncodeBmp(GradientBitmap(3, 3)));
    // The backslash name finds the file written under pics/ in the program folder, and the decoded
    // pixels must match exactly.
    EXPECT_EQ(LoadPackBitmap("pics\\x.bmp"), GradientBitmap(3, 3));
    EXPECT_TRUE(disc.Dialogs.Messages().empty());
}
