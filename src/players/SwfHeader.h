#pragma once
// What the movie player needs to know of a SWF file before it shows it, and the host movie made
// for it. The emulator has no frame control of its own, so an ActionScript 1/2 movie is loaded
// into a level of a small host movie of ours that answers go-to-frame, current frame and the
// rest; the host must have the movie's stage size, frame rate and background, because a loaded
// movie plays on its host's stage at its host's rate.

#include <cstdint>
#include <string>

// Movies larger than this are refused: the player keeps the whole file in memory twice.
inline constexpr std::size_t kMaxMovieBytes = 64u * 1024u * 1024u;

enum class TSwfCompression { None, Zlib, Lzma };

struct TSwfHeader {
    TSwfCompression Compression = TSwfCompression::None;
    int Version = 0;
    // The frame rectangle in twips (1/20 pixel).
    std::int32_t XMin = 0, XMax = 0, YMin = 0, YMax = 0;
    // Frames per second in 8.8 fixed point, as the file stores it.
    std::uint16_t FrameRate = 0;
    std::uint16_t FrameCount = 0;
    bool HasBackground = false;
    std::uint8_t Red = 0, Green = 0, Blue = 0;
    bool ActionScript3 = false;
    // False for LZMA files: only the signature and version were read, the movie can only be
    // played as it is.
    bool Complete = false;

    int Width() const { return (XMax - XMin) / 20; }
    int Height() const { return (YMax - YMin) / 20; }
};

// Reads the header, the file attributes and the background colour of a whole SWF file. False
// with a reason (UTF-8, for the reader) when the bytes are not a movie this player can show.
bool ReadSwfHeader(const std::string& bytes, TSwfHeader& header, std::string& error);

// The host template (an uncompressed SWF whose tags are FileAttributes, SetBackgroundColor,
// DoAction, ShowFrame, End) with the movie's frame rectangle, frame rate and background colour.
// False with a reason when the template is not such a file.
bool MakeHostMovie(const std::string& hostTemplate, const TSwfHeader& movie, std::string& host,
                   std::string& error);
