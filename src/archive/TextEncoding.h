#pragma once
// Text that comes in another encoding than the system's Windows-1251: essays saved as UTF-8 or
// KOI8-R (as pages authored elsewhere are), structure, tree, index and list files saved as UTF-8
// with a byte order mark. Everything is converted once, where the bytes are read, so the rest of
// the system keeps working on Windows-1251 bytes.
// Qt-free: the document core, the search and the disc checker use it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

enum class TCharset { Windows1251, Utf8, Utf16Le, Utf16Be, Koi8r };

// An essay's encoding, as a browser finds it: a byte order mark first, then a charset declared by
// a <meta> tag near the start ("<meta charset=...>" or the http-equiv Content-Type form); none, or
// one the reader does not know, leaves Windows-1251.
struct TEssayCharset {
    TCharset Charset = TCharset::Windows1251;
    size_t BomSize = 0;     // the byte order mark's bytes (0: none)
    std::string Declared;   // the <meta> charset as written, lower-cased; empty when none
    bool KnownLabel = true; // false: a declared charset the reader does not know
};

TEssayCharset DetectEssayCharset(std::string_view bytes);
const char* CharsetName(TCharset charset);

// The essay in Windows-1251: unchanged when it is Windows-1251 already, else converted with every
// character the code page lacks written as a numeric character reference ("&#8800;"), so a view
// still shows it exactly (the search's parser reads such a reference by its own rule), and each
// byte that is no part of a well-formed UTF-8 character as "?", as the code page's own converter
// does.
// References make a page longer (a KOI8-R box-drawing line up to seven times), so a page past
// kMaxConvertedEssayBytes, far more than a view shows, is left as it is.
constexpr size_t kMaxConvertedEssayBytes = 32 * 1024 * 1024;
std::string EssayAsWindows1251(std::string bytes);

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
bool StartsWithUtf8Bom(std::string_view bytes);

// A structure, tree, index or list file: one that starts with a UTF-8 byte order mark is UTF-8
// and comes back converted (characters the code page lacks, and malformed bytes, as "?"); any
// other is Windows-1251 already and gives nothing.
std::optional<std::string> ListTextAsWindows1251(std::string_view bytes);

// What a look at bytes as UTF-8 finds, for the disc checker.
struct TUtf8Scan {
    bool Valid = true;             // every byte belongs to a well-formed UTF-8 character
    size_t FirstBad = 0;           // offset of the first malformed byte, when not Valid
    size_t MultiByte = 0;          // characters of two bytes or more
    size_t Cyrillic = 0;           // of those, Cyrillic letters (U+0400 to U+04FF)
    size_t WithoutWindows1251 = 0; // characters the code page lacks
};

TUtf8Scan ScanUtf8(std::string_view bytes);
// Valid UTF-8 with Cyrillic letters in it: Windows-1251 Russian text is never that, so a file
// that should be Windows-1251 and is this was saved as UTF-8.
bool LooksLikeUtf8Cyrillic(std::string_view bytes);
