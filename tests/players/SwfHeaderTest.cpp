// Reading a movie's header before it is shown, and the host movie made from a template.
#include "players/SwfHeader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// A writer of its own, so that the reader is checked against bytes laid out by hand.
struct TBits {
    // Bytes holds whole bytes already written; Pending collects the bits of the byte being built
    // and Filled counts them, from 0 to 7 between calls.
    std::string Bytes;
    std::uint32_t Pending = 0;
    int Filled = 0;
    // Writes the low count bits of value, highest bit first, so fields pack most significant bit
    // first; e.g. Put(16, 5) leaves 10000 in Pending with Filled at 5.
    void Put(std::uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            Pending = (Pending << 1) | ((value >> i) & 1u);
            if (++Filled == 8) {
                Bytes += static_cast<char>(Pending);
                Pending = Filled = 0;
            }
        }
    }
    // Pads a partial last byte with zero bits on the right: five pending bits 10000 shift left by
    // three to 0x80. The reset means a second call adds no byte.
    std::string Done() {
        if (Filled > 0)
            Bytes += static_cast<char>(Pending << (8 - Filled));
        Pending = Filled = 0;
        return Bytes;
    }
};

// A rectangle is a 5-bit width followed by four values of that width. Negative values keep only
// their low bits, which is their two's complement form. With 16 bits that is 5 + 64 = 69 bits, so
// 9 bytes, with 3 zero bits of padding.
std::string Rect(int xMin, int xMax, int yMin, int yMax, int bits = 16) {
    TBits out;
    out.Put(static_cast<std::uint32_t>(bits), 5);
    for (int value : {xMin, xMax, yMin, yMax})
        out.Put(static_cast<std::uint32_t>(value), bits);
    return out.Done();
}

// Little-endian, low byte first; only the low 16 bits of value survive.
std::string Le16(int value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

// Low half first, so Le32(0x12345678) gives 78 56 34 12.
std::string Le32(std::uint32_t value) {
    return Le16(static_cast<int>(value & 0xFFFF)) + Le16(static_cast<int>(value >> 16));
}

// A tag header keeps the code above the low 6 bits and the length in them. Bodies of 63 bytes or
// more set all six bits and add a 32-bit length. E.g. Tag(9, three bytes) is 9 << 6 | 3 = 0x0243,
// written 43 02.
std::string Tag(int code, const std::string& body) {
    if (body.size() < 0x3F)
        return Le16(code << 6 | static_cast<int>(body.size())) + body;
    return Le16(code << 6 | 0x3F) + Le32(static_cast<std::uint32_t>(body.size())) + body;
}

std::string Background(int r, int g, int b) {
    return Tag(9, {static_cast<char>(r), static_cast<char>(g), static_cast<char>(b)});
}

// Both tags have empty bodies, so each is just its two header bytes.
const std::string kShowFrame = Tag(1, "");
const std::string kEnd = Tag(0, "");

// The part after the file length: frame rectangle, rate, count and tags.
std::string Body(const std::string& rect, int rate, int frames, const std::string& tags) {
    return rect + Le16(rate) + Le16(frames) + tags;
}

// The declared length counts the 8 header bytes (signature, version and length) plus the body.
std::string Fws(int version, const std::string& body) {
    return "FWS" + std::string(1, static_cast<char>(version)) +
           Le32(static_cast<std::uint32_t>(8 + body.size())) + body;
}

// compressBound sizes the buffer for the worst case, and compress shrinks size to the bytes
// actually written. The declared length is still the unpacked 8 + body size, not the size of the
// packed data.
std::string Cws(int version, const std::string& body) {
    uLongf size = compressBound(static_cast<uLong>(body.size()));
    std::string packed(size, '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &size,
             reinterpret_cast<const Bytef*>(body.data()), static_cast<uLong>(body.size()));
    packed.resize(size);
    return "CWS" + std::string(1, static_cast<char>(version)) +
           Le32(static_cast<std::uint32_t>(8 + body.size())) + packed;
}

// 320x240 at 10 frames a second, 30 frames, on a blue background.
const std::string kMovieBody = Body(Rect(0, 6400, 0, 4800), 0x0A00, 30,
                                    Tag(69, std::string("\x00\x00\x00\x00", 4)) +
                                        Background(0x10, 0x20, 0xC0) + kShowFrame + kEnd);

// These values follow from kMovieBody: 6400 by 4800 in the rectangle reads as 320 by 240, with tag
// 69 zeroed and the background 10 20 C0.
void ExpectMovie(const TSwfHeader& h) {
    EXPECT_TRUE(h.Complete);
    EXPECT_EQ(h.Width(), 320);
    EXPECT_EQ(h.Height(), 240);
    EXPECT_EQ(h.FrameRate, 0x0A00);
    EXPECT_EQ(h.FrameCount, 30);
    EXPECT_TRUE(h.HasBackground);
    EXPECT_EQ(h.Red, 0x10);
    EXPECT_EQ(h.Green, 0x20);
    EXPECT_EQ(h.Blue, 0xC0);
    EXPECT_FALSE(h.ActionScript3);
}

// Each file runs through the same checks, once stored plainly and once zlib-packed, so both read
// paths must agree on every field of kMovieBody.
TEST(SwfHeader, ReadsUncompressedAndZlibMovies) {
    for (const std::string& file : {Fws(8, kMovieBody), Cws(8, kMovieBody)}) {
        TSwfHeader header;
        std::string error;
        ASSERT_TRUE(ReadSwfHeader(file, header, error)) << error;
        EXPECT_EQ(header.Version, 8);
        EXPECT_EQ(header.Compression,
                  file[0] == 'C' ? TSwfCompression::Zlib : TSwfCompression::None);
        ExpectMovie(header);
    }
}

// The 200-byte tag forces the long-length form. A first byte of 0x08 in tag 69 turns on
// ActionScript3. The rectangle from -200 to 1800 reads back as a width of 100, from the span and
// not from the maximum.
TEST(SwfHeader, ActionScript3FlagAndNegativeOriginAndLongTags) {
    const std::string longTag = Tag(12, std::string(200, '\x00'));
    const std::string file =
        Fws(10, Body(Rect(-200, 1800, -400, 600), 0x1800, 5,
                     Tag(69, std::string("\x08\x00\x00\x00", 4)) + longTag + kShowFrame));
    TSwfHeader header;
    std::string error;
    ASSERT_TRUE(ReadSwfHeader(file, header, error)) << error;
    EXPECT_TRUE(header.ActionScript3);
    EXPECT_EQ(header.XMin, -200);
    EXPECT_EQ(header.YMin, -400);
    EXPECT_EQ(header.Width(), 100);
    EXPECT_EQ(header.Height(), 50);
    EXPECT_FALSE(header.HasBackground);
}

// Signature "ZWS" with version byte 0x0D is accepted and sets Lzma, but the body is not unpacked,
// so Complete stays false.
TEST(SwfHeader, LzmaMoviesAreKnownButNotRead) {
    const std::string file = "ZWS\x0D" + Le32(1000) + std::string(20, '\x5D');
    TSwfHeader header;
    std::string error;
    ASSERT_TRUE(ReadSwfHeader(file, header, error)) << error;
    EXPECT_EQ(header.Compression, TSwfCompression::Lzma);
    EXPECT_EQ(header.Version, 13);
    EXPECT_FALSE(header.Complete);
}

// Every case must fail and leave a message. The replaced bytes 4 to 7 are the declared length.
// Offset 10 lies past the two-byte zlib header, inside the packed data. A cut at 10 bytes stops
// two bytes into the nine-byte rectangle.
TEST(SwfHeader, RefusesBrokenAndHostileFiles) {
    const std::string good = Fws(8, kMovieBody);
    std::string hugeLength = good;
    hugeLength.replace(4, 4, Le32(0x7FFFFFFF));
    std::string tinyLength = good;
    tinyLength.replace(4, 4, Le32(3));
    std::string badZlib = Cws(8, kMovieBody);
    badZlib.replace(10, 6, "garbag");
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"signature only", "FWS"},
        {"a picture", "GIF89a\x01\x00\x01\x00\x00\x00"},
        {"garbage after the signature",
         "FWS\x08" + Le32(100) + "\xff\xee\xdd\xcc\xbb\xaa\x99\x88\x77\x66\x55\x44"},
        {"declared length over the limit", hugeLength},
        {"declared length shorter than the header", tinyLength},
        {"cut inside the rectangle", good.substr(0, 10)},
        {"cut before the first frame", good.substr(0, 20)},
        {"tag longer than the file",
         Fws(8, Body(Rect(0, 20, 0, 20), 0x0100, 1, Le16(12 << 6 | 0x3F) + Le32(0xFFFFFFF0)))},
        {"empty frame", Fws(8, Body(Rect(0, 0, 0, 0), 0x0100, 1, kShowFrame))},
        {"corrupt zlib data", badZlib},
        {"zlib stream cut after the header", Cws(8, kMovieBody).substr(0, 9)},
    };
    for (const auto& c : cases) {
        TSwfHeader header;
        std::string error;
        EXPECT_FALSE(ReadSwfHeader(c.bytes, header, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

// Both lengths are too large, but the plain one is reported as a broken length. The 100 MB packed
// one is reported as over the 64 MB unpacked limit.
TEST(SwfHeader, TellsABrokenLengthFromALargeMovie) {
    std::string fws = Fws(8, kMovieBody);
    fws.replace(4, 4, Le32(0x7FFFFFFF));
    std::string cws = Cws(8, kMovieBody);
    cws.replace(4, 4, Le32(100u * 1024u * 1024u));
    TSwfHeader header;
    std::string error;
    EXPECT_FALSE(ReadSwfHeader(fws, header, error));
    EXPECT_EQ(error, "в заголовке ролика неверная длина");
    EXPECT_FALSE(ReadSwfHeader(cws, header, error));
    EXPECT_EQ(error, "распакованный ролик больше 64 МБ");
}

// The template as the movie writer lays it out: attributes, background, actions, one frame.
const std::string kActions = Tag(12, std::string("\x07\x00", 2));
// The frame rate, rectangle and white background here are the parts the host rewrite replaces. The
// tag 12 actions must pass through unchanged.
const std::string kTemplate =
    Fws(8, Body(Rect(0, 200, 0, 200), 0x0C00, 1,
                Tag(69, std::string(4, '\x00')) + Background(0xFF, 0xFF, 0xFF) + kActions +
                    kShowFrame + kEnd));

// The host keeps the template's version, plain storage and single frame. It takes the movie's
// rectangle, rate and background. The last check compares the file size with only the low 16 bits
// of the declared length, which is enough for a file this small.
TEST(SwfHeader, HostTakesTheMoviesStageRateAndBackground) {
    TSwfHeader movie;
    std::string error;
    ASSERT_TRUE(ReadSwfHeader(Cws(8, kMovieBody), movie, error)) << error;
    movie.XMin = -40; // an origin away from 0 survives the rewrite
    std::string host;
    ASSERT_TRUE(MakeHostMovie(kTemplate, movie, host, error)) << error;

    TSwfHeader read;
    ASSERT_TRUE(ReadSwfHeader(host, read, error)) << error;
    EXPECT_EQ(read.Compression, TSwfCompression::None);
    EXPECT_EQ(read.Version, 8);
    EXPECT_EQ(read.XMin, -40);
    EXPECT_EQ(read.XMax, 6400);
    EXPECT_EQ(read.YMax, 4800);
    EXPECT_EQ(read.FrameRate, 0x0A00);
    EXPECT_EQ(read.FrameCount, 1);
    EXPECT_EQ(std::vector<int>({read.Red, read.Green, read.Blue}),
              std::vector<int>({0x10, 0x20, 0xC0}));
    EXPECT_EQ(host.size(), static_cast<std::size_t>(static_cast<std::uint8_t>(host[4]) |
                                                    static_cast<std::uint8_t>(host[5]) << 8));
    // The host's actions come through unchanged.
    EXPECT_NE(host.find(kActions + kShowFrame + kEnd), std::string::npos);
}

// The movie has no background tag, and the host still reads back as white.
TEST(SwfHeader, MovieWithoutBackgroundGetsWhite) {
    TSwfHeader movie;
    std::string error;
    ASSERT_TRUE(
        ReadSwfHeader(Fws(6, Body(Rect(0, 400, 0, 400), 0x0100, 2, kShowFrame)), movie, error));
    std::string host;
    ASSERT_TRUE(MakeHostMovie(kTemplate, movie, host, error)) << error;
    TSwfHeader read;
    ASSERT_TRUE(ReadSwfHeader(host, read, error)) << error;
    EXPECT_EQ(std::vector<int>({read.Red, read.Green, read.Blue}),
              std::vector<int>({0xFF, 0xFF, 0xFF}));
}

// Rewriting fails, with a message, for a template cut after its signature, for one lacking the
// background tag to replace, and for a zlib-packed one.
TEST(SwfHeader, RefusesTemplatesItCannotRewrite) {
    TSwfHeader movie;
    std::string error;
    ASSERT_TRUE(ReadSwfHeader(Fws(8, kMovieBody), movie, error));
    const std::string noBackground =
        Fws(8, Body(Rect(0, 200, 0, 200), 0x0C00, 1, kActions + kShowFrame + kEnd));
    for (const std::string& bad : {std::string("FWS"), noBackground, Cws(8, kMovieBody)}) {
        std::string host;
        EXPECT_FALSE(MakeHostMovie(bad, movie, host, error));
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
