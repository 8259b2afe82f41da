/*
 * Converts text from UTF-8, UTF-16 or KOI8-R into Windows-1251 bytes, and inspects bytes as UTF-8.
 * For essays, DetectEssayCharset tries byte order marks and then a <meta> charset, and
 * EssayAsWindows1251 decodes each character and writes it through AppendAs1251. List files take
 * only the path for UTF-8 marked with a byte order mark. NextUtf8 is the one UTF-8 decoder, shared
 * by both conversions and by ScanUtf8. Two tables are built on first use and shared: the reverse
 * Windows-1251 map and the KOI8-R map taken from iconv.
 */
#include "archive/TextEncoding.h"

#include "platform/Codec1251.h"

#include <array>
#include <iconv.h>
#include <vector>

namespace {

// Stands for any KOI8-R byte the converter could not map. It lies past the reverse table, so it is
// written as "&#65533;".
constexpr char32_t kReplacement = 0xFFFD;
// Cannot collide with a decoded character, because NextUtf8 rejects everything past U+10FFFF.
constexpr char32_t kBad = 0xFFFFFFFF; // a malformed byte

// Windows-1251 byte by code point; every character of the code page lies below U+2200.
class TReverse1251 {
public:
    TReverse1251() {
        // -1 marks a code point with no Windows-1251 byte. If two bytes map to one code point, the
        // later byte overwrites the earlier one.
        Bytes.fill(-1);
        for (int b = 0; b < 256; ++b)
            if (cp1251::kToUnicode[b] < Bytes.size())
                Bytes[cp1251::kToUnicode[b]] = static_cast<short>(b);
    }
    // Any code point at or past U+2200, U+FFFD included, reports no byte.
    int operator()(char32_t code) const { return code < Bytes.size() ? Bytes[code] : -1; }

private:
    std::array<short, 0x2200> Bytes{};
};

const TReverse1251& Reverse1251() {
    // Built on first use. A function-local static is initialised exactly once, even when several
    // threads call at the same time.
    static const TReverse1251 table;
    return table;
}

// KOI8-R's upper half as code points, from the C library's converter (built once).
const std::array<char32_t, 256>& Koi8rTable() {
    static const std::array<char32_t, 256> table = [] {
        std::array<char32_t, 256> codes{};
        for (int b = 0; b < 128; ++b)
            codes[b] = static_cast<char32_t>(b);
        for (int b = 128; b < 256; ++b)
            codes[b] = kReplacement;
        // UTF-32LE gives exactly four output bytes per character, assembled lowest byte first. If
        // the converter cannot be opened, the whole upper half stays U+FFFD.
        const iconv_t cd = iconv_open("UTF-32LE", "KOI8-R");
        if (cd == reinterpret_cast<iconv_t>(-1))
            return codes;
        for (int b = 128; b < 256; ++b) {
            char in = static_cast<char>(b);
            unsigned char out[4] = {};
            char* inPtr = &in;
            char* outPtr = reinterpret_cast<char*>(out);
            size_t inLeft = 1, outLeft = sizeof out;
            // A byte counts only when the call succeeds and fills all four output bytes; otherwise
            // its entry keeps U+FFFD.
            if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) &&
                outLeft == 0)
                codes[b] = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 |
                                                 static_cast<uint32_t>(out[3]) << 24);
            // Resets the converter's shift state, so each byte is converted on its own.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
        iconv_close(cd);
        return codes;
    }();
    return table;
}

// One well-formed UTF-8 character at text[i] (overlong forms, surrogates and code points past
// U+10FFFF are not), advancing i past it; kBad and one byte on for anything else.
char32_t NextUtf8(std::string_view text, size_t& i) {
    // Precondition: i < text.size().
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int extra;
    char32_t code;
    char32_t least;
    // Lead bytes C0, C1 and F5 to FF never start a well-formed character, and neither do the
    // continuation bytes 80 to BF, so all of them fall to the else.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1, code = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2, code = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3, code = lead & 0x07, least = 0x10000;
    } else {
        ++i;
        return kBad;
    }
    // Checks that enough bytes remain. With extra 2 and i = size - 2, only one continuation byte
    // is left, so the lead byte is bad.
    if (text.size() - i <= static_cast<size_t>(extra)) {
        ++i;
        return kBad;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) {
            ++i;
            return kBad;
        }
        code = (code << 6) | (next & 0x3F);
    }
    // least rejects overlong forms: E0 80 80 decodes to 0, which is below 0x800. A good example is
    // E2 80 94, which builds 0x2, then 0x80, then 0x2014.
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++i;
        return kBad;
    }
    i += static_cast<size_t>(extra) + 1;
    return code;
}

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
           c == ':';
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The charset a <meta> tag's text names, lower-cased; empty when it names none.
std::string MetaCharset(std::string_view tag) {
    std::string lower(tag);
    for (char& c : lower)
        c = AsciiLower(c);
    size_t at = 0;
    // A hit on "charset" that is not followed by "=" and a name is skipped, and the search resumes
    // after it. For content="text/html; charset=koi8-r" the result is "koi8-r".
    while ((at = lower.find("charset", at)) != std::string::npos) {
        at += 7;
        size_t i = at;
        while (i < lower.size() &&
               (lower[i] == ' ' || lower[i] == '\t' || lower[i] == '\r' || lower[i] == '\n'))
            ++i;
        if (i >= lower.size() || lower[i] != '=')
            continue;
        ++i;
        // Opening quotes are skipped. The name ends at the first character IsNameChar rejects, so
        // a closing quote or ";" ends it.
        while (i < lower.size() && (lower[i] == ' ' || lower[i] == '\t' || lower[i] == '"' ||
                                    lower[i] == '\'' || lower[i] == '\r' || lower[i] == '\n'))
            ++i;
        size_t end = i;
        while (end < lower.size() && IsNameChar(lower[end]))
            ++end;
        if (end > i)
            return lower.substr(i, end - i);
    }
    return {};
}

// Where browsers look for the declaration: the start of the page.
constexpr size_t kMetaScanBytes = 8192;

std::string MetaDeclaration(std::string_view bytes) {
    // Only the first kMetaScanBytes bytes are searched; a declaration further on is ignored.
    const std::string_view head = bytes.substr(0, kMetaScanBytes);
    size_t at = 0;
    while ((at = head.find('<', at)) != std::string_view::npos) {
        ++at;
        // A comment is skipped whole, so a <meta> inside it does not count. An unterminated
        // comment ends the scan.
        if (head.substr(at, 3) == "!--") {
            const size_t end = head.find("-->", at + 3);
            if (end == std::string_view::npos)
                break;
            at = end + 3;
            continue;
        }
        // Needs "meta" plus one more character. The check after it rejects "<metadata" and a bare
        // "<meta>".
        if (head.size() - at < 5 || AsciiLower(head[at]) != 'm' ||
            AsciiLower(head[at + 1]) != 'e' || AsciiLower(head[at + 2]) != 't' ||
            AsciiLower(head[at + 3]) != 'a')
            continue;
        const char after = head[at + 4];
        if (after != ' ' && after != '\t' && after != '\r' && after != '\n' && after != '/')
            continue;
        const size_t end = head.find('>', at);
        // Without a closing ">", the rest of the scanned head is searched for the charset.
        std::string charset = MetaCharset(
            head.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at));
        if (!charset.empty())
            return charset;
        // A tag with no charset lets the scan go on to the next "<"; without a ">" there is
        // nothing further to find.
        if (end == std::string_view::npos)
            break;
    }
    return {};
}

std::optional<TCharset> CharsetOfLabel(const std::string& label) {
    // Labels are compared exactly; MetaCharset has already lower-cased them.
    if (label == "utf-8" || label == "utf8" || label == "unicode-1-1-utf-8")
        return TCharset::Utf8;
    if (label == "koi8-r" || label == "koi8r" || label == "koi8" || label == "cskoi8r" ||
        label == "koi")
        return TCharset::Koi8r;
    if (label == "windows-1251" || label == "cp1251" || label == "x-cp1251" ||
        label == "win-1251" || label == "win1251")
        return TCharset::Windows1251;
    return std::nullopt;
}

void AppendReference(std::string& out, char32_t code) {
    out += "&#";
    out += std::to_string(static_cast<uint32_t>(code));
    out += ';';
}

void AppendAs1251(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
        return;
    }
    const int byte = Reverse1251()(code);
    if (byte >= 0)
        out += static_cast<char>(byte);
    else
        AppendReference(out, code);
}

} // namespace

// Windows1251 and any value outside the enumeration reach the final return.
const char* CharsetName(TCharset charset) {
    switch (charset) {
    case TCharset::Utf8:
        return "UTF-8";
    case TCharset::Utf16Le:
        return "UTF-16LE";
    case TCharset::Utf16Be:
        return "UTF-16BE";
    case TCharset::Koi8r:
        return "KOI8-R";
    case TCharset::Windows1251:
        break;
    }
    return "Windows-1251";
}

bool StartsWithUtf8Bom(std::string_view bytes) {
    return bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom;
}

TEssayCharset DetectEssayCharset(std::string_view bytes) {
    TEssayCharset found;
    // A byte order mark outranks any declaration, and the UTF-8 mark is tested first. BomSize lets
    // the converter skip the mark.
    if (StartsWithUtf8Bom(bytes)) {
        found.Charset = TCharset::Utf8;
        found.BomSize = 3;
        return found;
    }
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
        found.Charset = TCharset::Utf16Le;
        found.BomSize = 2;
        return found;
    }
    if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF') {
        found.Charset = TCharset::Utf16Be;
        found.BomSize = 2;
        return found;
    }
    // With no byte order mark, a declared but unknown label still leaves Windows-1251, with
    // KnownLabel false to tell the caller.
    found.Declared = MetaDeclaration(bytes);
    if (found.Declared.empty())
        return found;
    const auto charset = CharsetOfLabel(found.Declared);
    found.KnownLabel = charset.has_value();
    found.Charset = charset.value_or(TCharset::Windows1251);
    return found;
}

std::string EssayAsWindows1251(std::string bytes) {
    // A page over the limit is returned as it is, whatever its encoding.
    if (bytes.size() > kMaxConvertedEssayBytes)
        return bytes;
    const TEssayCharset charset = DetectEssayCharset(bytes);
    // No conversion is done for a page in Windows-1251, which includes a page with no declaration
    // or an unknown one.
    if (charset.Charset == TCharset::Windows1251)
        return bytes;
    const std::string_view text = std::string_view(bytes).substr(charset.BomSize);
    std::string out;
    out.reserve(text.size());
    switch (charset.Charset) {
    case TCharset::Utf8:
        for (size_t i = 0; i < text.size();) {
            // NextUtf8 advances one byte for a malformed byte, so each malformed byte costs one
            // "?" and the next byte is tried as a fresh start.
            const char32_t code = NextUtf8(text, i);
            if (code == kBad)
                out += '?'; // one byte for one: a malformed page never grows eightfold
            else
                AppendAs1251(out, code);
        }
        break;
    case TCharset::Koi8r: {
        const auto& table = Koi8rTable();
        // ASCII bytes pass through. Each upper-half byte becomes its code point, then a
        // Windows-1251 byte or a reference.
        for (const char c : text)
            AppendAs1251(out, table[static_cast<unsigned char>(c)]);
        break;
    }
    case TCharset::Utf16Le:
    case TCharset::Utf16Be: {
        const bool little = charset.Charset == TCharset::Utf16Le;
        auto unit = [&](size_t at) -> char32_t {
            const auto a = static_cast<unsigned char>(text[at]);
            const auto b = static_cast<unsigned char>(text[at + 1]);
            return little ? (a | b << 8) : (a << 8 | b);
        };
        size_t i = 0;
        for (; i + 1 < text.size(); i += 2) {
            const char32_t first = unit(i);
            // The condition i + 3 < size makes sure both units of a pair are present. Example:
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as "&#128512;".
            if (first >= 0xD800 && first <= 0xDBFF && i + 3 < text.size()) {
                const char32_t second = unit(i + 2);
                if (second >= 0xDC00 && second <= 0xDFFF) {
                    AppendAs1251(out, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
                    i += 2;
                    continue;
                }
            }
            // This is either a high surrogate with no low one after it, or a stray low surrogate.
            if (first >= 0xD800 && first <= 0xDFFF)
                out += '?'; // half a pair
            else
                AppendAs1251(out, first);
        }
        // The loop stops with one byte left over when the text after the byte order mark has odd
        // length.
        if (i < text.size())
            out += '?'; // an odd byte at the end
        break;
    }
    // Never reached with a conversion to do, because Windows-1251 returned early.
    case TCharset::Windows1251:
        break;
    }
    return out;
}

std::optional<std::string> ListTextAsWindows1251(std::string_view bytes) {
    // Only a UTF-8 byte order mark marks a list file for conversion; without one the caller keeps
    // its bytes.
    if (!StartsWithUtf8Bom(bytes))
        return std::nullopt;
    const std::string_view text = bytes.substr(kUtf8Bom.size());
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char32_t code = NextUtf8(text, i);
        // Unlike essays, a character the code page lacks becomes "?" rather than a reference. Each
        // character therefore yields exactly one byte, so the text never grows.
        const int byte = code == kBad  ? -1
                         : code < 0x80 ? static_cast<int>(code)
                                       : Reverse1251()(code);
        out += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return out;
}

TUtf8Scan ScanUtf8(std::string_view bytes) {
    TUtf8Scan scan;
    for (size_t i = 0; i < bytes.size();) {
        const size_t at = i;
        const char32_t code = NextUtf8(bytes, i);
        if (code == kBad) {
            // FirstBad keeps only the offset of the first malformed byte; the scan goes on and
            // counts the rest.
            if (scan.Valid) {
                scan.Valid = false;
                scan.FirstBad = at;
            }
            continue;
        }
        if (code < 0x80)
            continue;
        ++scan.MultiByte;
        if (code >= 0x400 && code <= 0x4FF)
            ++scan.Cyrillic;
        // U+FEFF, the byte order mark, is not counted as missing, though it still counts as
        // multi-byte.
        if (Reverse1251()(code) < 0 && code != 0xFEFF)
            ++scan.WithoutWindows1251;
    }
    return scan;
}

bool LooksLikeUtf8Cyrillic(std::string_view bytes) {
    const TUtf8Scan scan = ScanUtf8(bytes);
    return scan.Valid && scan.Cyrillic > 0;
}
