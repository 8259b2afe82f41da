/*
 * Reads what the player needs from a SWF file's header and builds the host movie around it.
 * ReadWithLayout checks the signature and the lengths, inflates a zlib body or takes an
 * uncompressed one as it is, and hands it to ParseBody. ParseBody decodes the bit-packed frame
 * rectangle, then walks the tags up to the first frame, noting the attributes and where the
 * background colour lies. MakeHostMovie reads its template through the same path, copies the
 * template's tags with the colour bytes overwritten, and writes a new uncompressed header with the
 * movie's rectangle and rate. LZMA files stop after the signature and version.
 */
#include "players/SwfHeader.h"

#include <zlib.h>

#include <algorithm>

namespace {

// These are the tag codes as the SWF format numbers them; bit 0x08 in the first byte of
// FileAttributes marks an ActionScript 3 movie.
constexpr int kTagEnd = 0;
constexpr int kTagShowFrame = 1;
constexpr int kTagSetBackgroundColor = 9;
constexpr int kTagFileAttributes = 69;
constexpr std::uint8_t kAttributeActionScript3 = 0x08;
// Signature, version and file length.
constexpr std::size_t kFileHeaderSize = 8;

// Reads little-endian, folding from the highest byte down: bytes 10 00 00 00 give 16. The caller
// must make sure four bytes remain.
std::uint32_t Le32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

std::uint16_t Le16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                      static_cast<std::uint8_t>(bytes[at + 1]) << 8);
}

// Writes the lowest byte first, so it mirrors Le32: 16 becomes 10 00 00 00.
void PutLe32(std::string& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutLe16(std::string& bytes, std::uint16_t value) {
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>(value >> 8);
}

// Where the parts of an uncompressed movie lie, counted from the start of the file.
struct TLayout {
    // The offset just past the frame rate and frame count, where the first tag's header starts.
    std::size_t TagsStart = 0;
    // Tags always follow the 8-byte file header, so a real colour can never start at 0, and 0 can
    // safely mark its absence.
    std::size_t BackgroundAt = 0; // the colour's first byte; 0 without the tag
};

// Inflates the body of a zlib-compressed movie, never beyond the length its header declares.
// A stream cut short keeps what came out of it: the header and first tags are what matter here.
bool Inflate(const std::string& bytes, std::size_t declared, std::string& body,
             std::string& error) {
    // The body starts with the file's own 8 bytes, so offsets in the body match those of an
    // uncompressed file.
    body.assign(bytes, 0, kFileHeaderSize);
    // declared counts the whole file including its 8 header bytes; ReadWithLayout has already made
    // sure it is at least 8.
    const std::size_t wanted = declared - kFileHeaderSize;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) {
        error = "не удалось начать распаковку";
        return false;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + kFileHeaderSize));
    stream.avail_in = static_cast<uInt>(bytes.size() - kFileHeaderSize);
    std::string chunk(64 * 1024, '\0');
    int result = Z_OK;
    while (body.size() - kFileHeaderSize < wanted) {
        // room caps each inflate call, so the body never grows past the declared length even when
        // the stream holds more.
        const std::size_t room = std::min(chunk.size(), wanted - (body.size() - kFileHeaderSize));
        stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
        stream.avail_out = static_cast<uInt>(room);
        result = inflate(&stream, Z_NO_FLUSH);
        body.append(chunk.data(), room - stream.avail_out);
        // Z_STREAM_END and Z_BUF_ERROR (input used up) also end the loop. Neither counts as an
        // error below, so a truncated stream returns the part that was inflated.
        if (result != Z_OK)
            break;
    }
    inflateEnd(&stream);
    // Only these three results are treated as damage.
    if (result == Z_DATA_ERROR || result == Z_MEM_ERROR || result == Z_NEED_DICT) {
        error = "сжатые данные повреждены";
        return false;
    }
    return true;
}

class TBitReader {
public:
    // Bit counts bits from the start of bytes, so reading begins on the byte boundary at.
    TBitReader(const std::string& bytes, std::size_t at) : Bytes(bytes), Bit(at * 8) {}
    bool Read(int count, std::uint32_t& value) {
        value = 0;
        for (int i = 0; i < count; ++i, ++Bit) {
            if (Bit / 8 >= Bytes.size())
                return false;
            const auto byte = static_cast<std::uint8_t>(Bytes[Bit / 8]);
            // Bits are taken most significant first within each byte, which is how SWF packs its
            // bit fields.
            value = (value << 1) | ((byte >> (7 - Bit % 8)) & 1u);
        }
        return true;
    }
    bool ReadSigned(int count, std::int32_t& value) {
        std::uint32_t raw = 0;
        if (!Read(count, raw))
            return false;
        // The sign bit is copied into the high bits: the 5-bit value 11110 reads as raw 30, bit 4
        // is set, and the result is -2. A count of 0 gives 0, and a count of 32 needs no
        // extension.
        if (count > 0 && count < 32 && (raw & (1u << (count - 1))))
            raw |= ~((1u << count) - 1); // sign extension
        value = static_cast<std::int32_t>(raw);
        return true;
    }
    // Rounds up to the next whole byte. Starting at byte 8 (bit 64) and reading 5 + 4×15 bits
    // leaves Bit at 129, so the next byte is 17.
    std::size_t NextByte() const { return (Bit + 7) / 8; }

private:
    const std::string& Bytes;
    std::size_t Bit;
};

// Reads an uncompressed movie's frame header and scans its tags up to the first frame for the
// file attributes and the background colour.
bool ParseBody(const std::string& body, TSwfHeader& header, TLayout& layout, std::string& error) {
    TBitReader bits(body, kFileHeaderSize);
    // The 5-bit field gives the width of each coordinate, from 0 to 31 bits.
    std::uint32_t size = 0;
    if (!bits.Read(5, size) || !bits.ReadSigned(static_cast<int>(size), header.XMin) ||
        !bits.ReadSigned(static_cast<int>(size), header.XMax) ||
        !bits.ReadSigned(static_cast<int>(size), header.YMin) ||
        !bits.ReadSigned(static_cast<int>(size), header.YMax)) {
        error = "заголовок ролика обрезан";
        return false;
    }
    std::size_t at = bits.NextByte();
    if (at + 4 > body.size()) {
        error = "заголовок ролика обрезан";
        return false;
    }
    // The frame rate and frame count are 16 bits each, and they follow the rectangle once it is
    // padded to a whole byte.
    header.FrameRate = Le16(body, at);
    header.FrameCount = Le16(body, at + 2);
    at += 4;
    layout.TagsStart = at;
    // An empty or inverted rectangle is refused, and the message gives its size in pixels.
    if (header.XMax <= header.XMin || header.YMax <= header.YMin) {
        error = "у ролика нет кадра (размер " + std::to_string(header.Width()) + "x" +
                std::to_string(header.Height()) + ")";
        return false;
    }
    for (bool first = true;; first = false) {
        if (at + 2 > body.size()) {
            error = "ролик обрезан до первого кадра";
            return false;
        }
        // The tag header keeps the code in its upper 10 bits and the length in its low 6. Bytes 43
        // 02 read as 0x0243, which is code 9 (SetBackgroundColor) with length 3.
        const std::uint16_t codeAndLength = Le16(body, at);
        const int code = codeAndLength >> 6;
        std::size_t length = codeAndLength & 0x3F;
        at += 2;
        // A length of 63 marks the long form, where the real length is in the next four bytes.
        if (length == 0x3F) {
            if (at + 4 > body.size()) {
                error = "ролик обрезан до первого кадра";
                return false;
            }
            length = Le32(body, at);
            at += 4;
        }
        // The length is compared with the bytes that remain, so adding it to at below cannot run
        // past the body.
        if (length > body.size() - at) {
            error = "ролик повреждён: запись длиннее файла";
            return false;
        }
        // FileAttributes is honoured only as the very first tag.
        if (first && code == kTagFileAttributes && length >= 1)
            header.ActionScript3 = (static_cast<std::uint8_t>(body[at]) & kAttributeActionScript3);
        // Only the first SetBackgroundColor is kept; once BackgroundAt is set, later ones are
        // skipped.
        if (code == kTagSetBackgroundColor && length >= 3 && layout.BackgroundAt == 0) {
            header.HasBackground = true;
            header.Red = static_cast<std::uint8_t>(body[at]);
            header.Green = static_cast<std::uint8_t>(body[at + 1]);
            header.Blue = static_cast<std::uint8_t>(body[at + 2]);
            layout.BackgroundAt = at;
        }
        at += length;
        // Parsing stops at the first ShowFrame or End, and the tags after it are never read.
        if (code == kTagShowFrame || code == kTagEnd)
            return true;
    }
}

bool ReadWithLayout(const std::string& bytes, TSwfHeader& header, TLayout& layout,
                    std::string& body, std::string& error) {
    // The header is reset, so no field from an earlier read survives a failure.
    header = TSwfHeader{};
    if (bytes.size() < kFileHeaderSize) {
        error = "файл слишком короткий для ролика Flash";
        return false;
    }
    const std::string signature = bytes.substr(1, 2);
    // The first byte must be F (uncompressed), C (zlib) or Z (LZMA), followed by "WS".
    if (signature != "WS" || (bytes[0] != 'F' && bytes[0] != 'C' && bytes[0] != 'Z')) {
        error = "это не ролик Flash";
        return false;
    }
    header.Version = static_cast<std::uint8_t>(bytes[3]);
    const std::size_t declared = Le32(bytes, 4);
    // The file's own size is checked before its declared length.
    if (bytes.size() > kMaxMovieBytes) {
        error = "ролик больше 64 МБ";
        return false;
    }
    // An uncompressed movie's length is the file's own: a huge one is a broken header.
    if (declared < kFileHeaderSize || (bytes[0] == 'F' && declared > kMaxMovieBytes)) {
        error = "в заголовке ролика неверная длина";
        return false;
    }
    if (declared > kMaxMovieBytes) {
        error = "распакованный ролик больше 64 МБ";
        return false;
    }
    if (bytes[0] == 'Z') {
        header.Compression = TSwfCompression::Lzma;
        // LZMA bodies are not unpacked, so Complete stays false and the layout and body stay
        // empty.
        return true;
    }
    if (bytes[0] == 'C') {
        header.Compression = TSwfCompression::Zlib;
        if (!Inflate(bytes, declared, body, error))
            return false;
    } else {
        // The uncompressed file is copied whole, so the offsets in layout refer to the file
        // itself.
        body = bytes;
    }
    if (!ParseBody(body, header, layout, error))
        return false;
    // Complete is set only once the frame header and the tags up to the first frame have been
    // parsed.
    header.Complete = true;
    return true;
}

int SignedBits(std::int32_t value) {
    // Counts the fewest bits that hold the value in two's complement. 100 needs 7 magnitude bits
    // plus the sign, which makes 8. For -1, the complement is 0, so it needs 1 bit. For -100, the
    // complement is 99, so it needs 8.
    int bits = 1; // the sign
    for (std::uint32_t magnitude = value < 0 ? ~static_cast<std::uint32_t>(value)
                                             : static_cast<std::uint32_t>(value);
         magnitude != 0; magnitude >>= 1)
        ++bits;
    return bits;
}

std::string WriteRect(const TSwfHeader& h) {
    // All four coordinates share one width, the widest of them.
    const int size =
        std::max({SignedBits(h.XMin), SignedBits(h.XMax), SignedBits(h.YMin), SignedBits(h.YMax)});
    std::string out;
    std::uint32_t accumulator = 0;
    int filled = 0;
    // put shifts the low count bits of value in most significant first and emits each byte as it
    // fills.
    const auto put = [&](std::uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            accumulator = (accumulator << 1) | ((value >> i) & 1u);
            if (++filled == 8) {
                out += static_cast<char>(accumulator);
                accumulator = 0;
                filled = 0;
            }
        }
    };
    put(static_cast<std::uint32_t>(size), 5);
    for (std::int32_t value : {h.XMin, h.XMax, h.YMin, h.YMax})
        put(static_cast<std::uint32_t>(value), size);
    if (filled > 0)
        out += static_cast<char>(accumulator << (8 - filled));
    return out;
}

} // namespace

bool ReadSwfHeader(const std::string& bytes, TSwfHeader& header, std::string& error) {
    TLayout layout;
    std::string body;
    // The layout and body are thrown away; only the header and the error reach the caller.
    return ReadWithLayout(bytes, header, layout, body, error);
}

bool MakeHostMovie(const std::string& hostTemplate, const TSwfHeader& movie, std::string& host,
                   std::string& error) {
    TSwfHeader own;
    TLayout layout;
    std::string body;
    if (!ReadWithLayout(hostTemplate, own, layout, body, error)) {
        error = "шаблон ведущего ролика: " + error;
        return false;
    }
    // The template's tags are copied as raw bytes and the colour is patched in place, so the
    // template must be uncompressed and must carry the colour tag.
    if (own.Compression != TSwfCompression::None || layout.BackgroundAt == 0) {
        error = "шаблон ведущего ролика должен быть несжатым и задавать цвет фона";
        return false;
    }
    std::string tags = body.substr(layout.TagsStart);
    // The colour's offset is made relative to the copied tags.
    const std::size_t colour = layout.BackgroundAt - layout.TagsStart;
    // A movie without a background colour shows on white, as Flash showed it.
    tags[colour] = static_cast<char>(movie.HasBackground ? movie.Red : 0xFF);
    tags[colour + 1] = static_cast<char>(movie.HasBackground ? movie.Green : 0xFF);
    tags[colour + 2] = static_cast<char>(movie.HasBackground ? movie.Blue : 0xFF);

    // The rectangle is encoded afresh rather than patched: its bit width depends on the values, so
    // its byte length can differ from the template's.
    std::string rest = WriteRect(movie);
    PutLe16(rest, movie.FrameRate);
    // The frame count stays the template's own; the movie supplies only its rectangle, rate and
    // colour.
    PutLe16(rest, own.FrameCount);
    rest += tags;
    host = "FWS";
    host += static_cast<char>(own.Version);
    // The length field counts the 8-byte header plus everything after it.
    PutLe32(host, static_cast<std::uint32_t>(kFileHeaderSize + rest.size()));
    host += rest;
    return true;
}
