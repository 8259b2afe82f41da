#include "search/HtmlParser.h"

#include "search/ByteScan.h"

#include <cstring>

namespace {

constexpr std::array<std::string_view, 256> MakeEntityNames() {
    std::array<std::string_view, 256> names{};
    names[34] = "quot";
    names[38] = "amp";
    names[60] = "lt";
    names[62] = "gt";
    constexpr std::string_view latin1[96] = {
        "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",
        "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn",
        "sup2",   "sup3",   "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",
        "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde",
        "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
        "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
        "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",
        "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
        "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
        "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
        "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
    };
    for (size_t i = 0; i < 96; ++i)
        names[160 + i] = latin1[i];
    return names;
}

// Character classes of the scanner, one bit each.
enum : unsigned char {
    kSpace = 1,     // TAB, LF, CR, space
    kNameStop = 2,  // ends a tag name or an unquoted value: whitespace, ">"
    kAttrStop = 4,  // ends an attribute name: whitespace, "=", ">"
    kPlainStop = 8, // ends a tag name that needs no more than a look for its ">": also "<", "&"
};

constexpr std::array<unsigned char, 256> MakeClasses() {
    std::array<unsigned char, 256> c{};
    for (unsigned char s : {'\t', '\n', '\r', ' '})
        c[s] = kSpace | kNameStop | kAttrStop;
    c['>'] = kNameStop | kAttrStop;
    c['='] = kAttrStop;
    for (unsigned char s : {'\t', '\n', '\r', ' ', '>', '<', '&'})
        c[s] |= kPlainStop;
    return c;
}

constexpr std::array<unsigned char, 256> kClass = MakeClasses();

inline bool Is(char c, unsigned char cls) {
    return (kClass[static_cast<unsigned char>(c)] & cls) != 0;
}

// Named references by a hash of the name packed into a number: a lookup costs one or two
// comparisons of numbers.
class TNameTable {
public:
    TNameTable() {
        for (size_t code = 0; code < 256; ++code) {
            const std::string_view name = EntityNames[code];
            if (name.empty())
                continue;
            const uint64_t key = Pack(name);
            size_t h = Hash(key);
            while (Slots[h].Key != 0)
                h = (h + 1) % Slots.size();
            Slots[h] = {key, static_cast<unsigned char>(code)};
        }
    }
    int Find(std::string_view name) const {
        if (name.empty() || name.size() > kLongest)
            return -1;
        const uint64_t key = Pack(name);
        for (size_t h = Hash(key); Slots[h].Key != 0; h = (h + 1) % Slots.size())
            if (Slots[h].Key == key)
                return Slots[h].Code;
        return -1;
    }

private:
    static constexpr size_t kLongest = 6; // "curren", "frac14", "middot", "plusmn", ...
    // The bytes and the length: distinct names give distinct numbers, and none gives 0.
    static uint64_t Pack(std::string_view name) {
        uint64_t key = name.size();
        for (size_t i = 0; i < name.size(); ++i)
            key |= static_cast<uint64_t>(static_cast<unsigned char>(name[i])) << (8 * (i + 1));
        return key;
    }
    static size_t Hash(uint64_t key) {
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 55); // 9 bits: 512 slots
    }
    struct TSlot {
        uint64_t Key = 0;
        unsigned char Code = 0;
    };
    std::array<TSlot, 512> Slots{};
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The byte a reference's name stands for, or -1 when it stands for none. Numbers keep only their
// low 8 bits, which the running value is reduced to, so any number of digits is safe.
int ReferenceCode(std::string_view name) {
    if (name.empty())
        return -1;
    if (name[0] == '#') {
        const bool hex = name.size() >= 2 && (name[1] == 'x' || name[1] == 'X');
        const std::string_view digits = name.substr(hex ? 2 : 1);
        if (digits.empty())
            return -1;
        unsigned value = 0;
        for (char c : digits) {
            const int d = hex ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
            if (d < 0)
                return -1;
            value = (value * (hex ? 16u : 10u) + static_cast<unsigned>(d)) & 0xFFu;
        }
        return static_cast<int>(value);
    }
    static const TNameTable table;
    return table.Find(name);
}

const char* Find(const char* from, const char* to, char c) {
    return static_cast<const char*>(std::memchr(from, c, static_cast<size_t>(to - from)));
}

// The tokens are short, so the scans below run inline rather than as library calls.
#if defined(__SSE2__)
inline __m128i Load16(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
#endif

void AppendDecoded(std::string_view text, std::string& out) {
    // Written through a pointer into room made once: decoded text is never longer than its
    // source.
    const size_t base = out.size();
    out.resize(base + text.size());
    char* w = out.data() + base;
    const auto copy = [&w](const char* from, const char* to) {
        std::memcpy(w, from, static_cast<size_t>(to - from));
        w += to - from;
    };
    const char* p = text.data();
    const char* const end = p + text.size();
    const char* semi = nullptr; // the first ";" after the last "&" looked at, kept while ahead
    while (p < end) {
        const char* amp = FindByte(p, end, '&');
        if (!amp) {
            copy(p, end);
            break;
        }
        copy(p, amp);
        // The first ";" or "&" after this "&": a known name is short, so look a few bytes ahead
        // before searching the rest. The ";" is searched for once per stretch, not once per "&",
        // so that a long row of "&" without a ";" stays linear.
        const char* stop = amp + 1;
        const char* const near = end - amp > 9 ? amp + 9 : end;
        while (stop < near && *stop != ';' && *stop != '&')
            ++stop;
        if (stop == near) {
            if (!semi || semi <= amp)
                semi = FindByte(amp + 1, end, ';');
            if (!semi) {
                copy(amp, end);
                break;
            }
            const char* next = FindByte(amp + 1, semi, '&');
            stop = next ? next : semi;
        }
        if (*stop == '&') {
            copy(amp, stop);
            p = stop;
            continue;
        }
        const int code =
            ReferenceCode(std::string_view(amp + 1, static_cast<size_t>(stop - amp - 1)));
        if (code >= 0)
            *w++ = static_cast<char>(code);
        else
            copy(amp, stop + 1);
        p = stop + 1;
    }
    out.resize(static_cast<size_t>(w - out.data()));
}

// One bit a byte for the n <= 64 bytes at p: where they equal c.
inline uint64_t MaskTail(const char* p, size_t n, char c) {
    uint64_t m = 0;
    for (size_t j = 0; j < n; ++j)
        m |= static_cast<uint64_t>(p[j] == c) << j;
    return m;
}

// Whether the bytes are already lines each ended by CR LF: then they are their own joined text.
// Every CR must stand right before an LF and every LF right after a CR: the LF bits are the CR
// bits moved up by one.
// With nulFree set, a NUL makes it false too: the check then tells in one pass that the bytes are
// the joined text as they stand.
bool AllLinesEndCrLf(std::string_view bytes, bool nulFree = false) {
    const size_t n = bytes.size();
    if (n < 2 || bytes[n - 2] != '\r' || bytes[n - 1] != '\n')
        return false;
    const char* p = bytes.data();
    if (p[0] == '\n' || (nulFree && p[0] == '\0'))
        return false;
    // From byte 1 on: an LF exactly where the byte before is a CR. The text ends with CR LF, so
    // its last CR has its LF.
    size_t i = 1;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i nul = _mm_setzero_si128();
    __m128i bad = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i - 1));
        bad =
            _mm_or_si128(bad, _mm_xor_si128(_mm_cmpeq_epi8(here, lf), _mm_cmpeq_epi8(before, cr)));
        if (nulFree)
            bad = _mm_or_si128(bad, _mm_cmpeq_epi8(here, nul));
    }
    if (_mm_movemask_epi8(bad) != 0)
        return false;
#endif
    for (; i < n; ++i)
        if ((p[i] == '\n') != (p[i - 1] == '\r') || (nulFree && p[i] == '\0'))
            return false;
    return true;
}

// The lines of bytes (ended by CR LF, LF or CR; a NUL ends the text) joined, each followed by
// CR LF. out is replaced; its memory is reused.
void JoinLines(std::string_view bytes, std::string& out) {
    if (AllLinesEndCrLf(bytes, true)) { // the usual case, told in one pass
        out.assign(bytes);
        return;
    }
    if (const void* nul = std::memchr(bytes.data(), '\0', bytes.size()))
        bytes = bytes.substr(0, static_cast<size_t>(static_cast<const char*>(nul) - bytes.data()));
    if (bytes.empty() || AllLinesEndCrLf(bytes)) {
        out.assign(bytes);
        return;
    }
    out.clear();
    out.reserve(bytes.size() + bytes.size() / 8 + 2);
    size_t start = 0;
    const size_t n = bytes.size();
    while (start < n) {
        size_t end = start;
        while (end < n && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        out.append(bytes.data() + start, end - start);
        out += "\r\n";
        if (end < n && bytes[end++] == '\r' && end < n && bytes[end] == '\n')
            ++end;
        start = end;
    }
}

void SplitLines(std::string_view text, std::vector<std::string>& lines) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n')
            ++end;
        lines.emplace_back(text.substr(start, end - start));
        if (end < text.size() && text[end++] == '\r' && end < text.size() && text[end] == '\n')
            ++end;
        start = end;
    }
}

// The first read of a document's bytes comes from memory: fetched this far ahead, they are in
// the cache when the scan reaches them, which the processor's own fetching does not keep up with.
constexpr size_t kFetchAhead = 2048;

// The length from which a text is too long for 32-bit places (and its end for the list).
constexpr size_t kUnlisted = UINT32_MAX;

// Lists the places of the set bits of a map's words, in order, ended by the text's length. A
// reader walking forward through the text takes the next of them by a step along the list: its
// place is known before the bytes are read, where a search of the map makes every token wait
// for a load and a bit count to know where it ends. Places are 32-bit, which halves the list;
// that of a text of 4 GiB or more is of no use (see TAngleScan).
class TPlaceList {
public:
    explicit TPlaceList(std::vector<uint32_t>& places) : Places(places) {}
    // The bits of the word for the 64 bytes from base.
    CHITALKA_HOT_INLINE void Add(uint64_t bits, size_t base) {
        if (Room < Count + 64)
            Grow();
        // Eight bits without a branch on each (a missing one leaves an entry that the next
        // overwrites), the rare rest one by one.
        uint32_t* const out = Out;
        size_t count = Count;
        const auto at = [base](uint64_t m) {
            return static_cast<uint32_t>(base + static_cast<size_t>(__builtin_ctzll(m)));
        };
        const auto one = [&] {
            out[count] = at(bits | (uint64_t(1) << 63));
            count += bits != 0;
            bits &= bits - 1;
        };
        one();
        one();
        one();
        one();
        one();
        one();
        one();
        one();
        for (; bits != 0; bits &= bits - 1)
            out[count++] = at(bits);
        Count = count;
    }
    // Ends the list with end, which no search for a place up to end passes.
    void Close(size_t end) {
        Places.resize(Count + 1);
        Places[Count] = static_cast<uint32_t>(end);
    }

private:
    void Grow() {
        Places.resize(2 * Places.size() + 64);
        Out = Places.data();
        Room = Places.size();
    }

    std::vector<uint32_t>& Places;
    uint32_t* Out = Places.data();
    size_t Room = Places.size();
    size_t Count = 0;
};

// The next "<" or ">" from the list of their places. Tokens are read forward, so the places
// asked for never go back within a parse: the cursor steps along the list to the first at from
// or after it (at worst to its end), and stays in a register while the token readers run.
class TAngleList {
public:
    explicit TAngleList(const uint32_t* places) : Places(places) {}
    CHITALKA_HOT_INLINE size_t Next(size_t from) {
        while (Places[At] < from)
            ++At;
        return Places[At];
    }

private:
    const uint32_t* Places;
    size_t At = 0;
};

// The same by a scan of the bytes, for a text of 4 GiB or more, too long for the list.
class TAngleScan {
public:
    TAngleScan(const char* t, size_t n) : T(t), N(n) {}
    size_t Next(size_t from) const {
        for (size_t p = from; p < N; ++p)
            if (T[p] == '<' || T[p] == '>')
                return p;
        return N;
    }

private:
    const char* T;
    size_t N;
};

// The maps of one block of m <= 64 bytes at i, a byte at a time; with Check, false when an LF
// does not follow a CR, a CR is not followed by an LF, or a NUL stands there.
template <bool Check>
bool MapBlockBytes(const char* bytes, size_t i, size_t m, char* copy, uint64_t& less,
                   TPlaceList& angles, uint64_t& amp) {
    if (Check)
        for (size_t j = i; j < i + m; ++j)
            if ((bytes[j] == '\n') != (j > 0 && bytes[j - 1] == '\r') || bytes[j] == '\0')
                return false;
    if (copy)
        std::memcpy(copy + i, bytes + i, m);
    less = MaskTail(bytes + i, m, '<');
    angles.Add(less | MaskTail(bytes + i, m, '>'), i);
    amp = MaskTail(bytes + i, m, '&');
    return true;
}

// Maps the n bytes' "<" and "&", one bit a byte, and lists where "<" or ">" stand, copying the
// bytes to copy unless it is null. With Check, tells whether they are already a joined text:
// every LF right after a CR and no NUL (a text that ends with CR LF then has every CR before an
// LF); the maps are of no use when it is false.
template <bool Check>
bool MapBytes(const char* bytes, size_t n, char* copy, uint64_t* less, TPlaceList& angles,
              uint64_t* amp) {
    if (n == 0) {
        angles.Close(0);
        return true;
    }
    // The bytes after the first block are fetched as the scan goes; those of the first block
    // now, so that they arrive together.
    for (size_t f = 64; f < kFetchAhead + 64 && f < n; f += 64)
        __builtin_prefetch(bytes + f);
    // The first block has no byte before it: it is mapped with the last one, a byte at a time.
    if (!MapBlockBytes<Check>(bytes, 0, n < 64 ? n : 64, copy, less[0], angles, amp[0]))
        return false;
    size_t i = 64;
    size_t w = 1;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i nul = _mm_setzero_si128();
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i gt = _mm_set1_epi8('>');
    const __m128i am = _mm_set1_epi8('&');
    __m128i bad = _mm_setzero_si128();
    for (; i + 64 <= n; i += 64, ++w) {
        if (i + kFetchAhead < n)
            __builtin_prefetch(bytes + i + kFetchAhead);
        uint64_t l = 0;
        uint64_t g = 0;
        uint64_t a = 0;
        const auto part = [&](size_t at, unsigned shift) {
            const __m128i here = Load16(bytes + at);
            if (Check) {
                const __m128i before = Load16(bytes + at - 1);
                bad = _mm_or_si128(
                    bad, _mm_xor_si128(_mm_cmpeq_epi8(here, lf), _mm_cmpeq_epi8(before, cr)));
                bad = _mm_or_si128(bad, _mm_cmpeq_epi8(here, nul));
            }
            if (copy)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(copy + at), here);
            const __m128i isLess = _mm_cmpeq_epi8(here, lt);
            const auto bits = [](__m128i v) {
                return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(v)));
            };
            l |= bits(isLess) << shift;
            g |= bits(_mm_or_si128(isLess, _mm_cmpeq_epi8(here, gt))) << shift;
            a |= bits(_mm_cmpeq_epi8(here, am)) << shift;
        };
        part(i, 0);
        part(i + 16, 16);
        part(i + 32, 32);
        part(i + 48, 48);
        less[w] = l;
        angles.Add(g, i);
        amp[w] = a;
    }
    if (Check && _mm_movemask_epi8(bad) != 0)
        return false;
#endif
    for (; i < n; i += 64, ++w) // the last, partial block; every block without SSE2
        if (!MapBlockBytes<Check>(bytes, i, n - i < 64 ? n - i : 64, copy, less[w], angles, amp[w]))
            return false;
    angles.Close(n);
    return true;
}

bool IsScriptName(const char* p, size_t n) {
    static constexpr char kScript[] = "script";
    if (n != 6)
        return false;
    for (size_t i = 0; i < 6; ++i) {
        char c = p[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != kScript[i])
            return false;
    }
    return true;
}

} // namespace

const std::array<std::string_view, 256> EntityNames = MakeEntityNames();

std::string THtmlAttributes::Line(size_t i) const {
    const THtmlAttribute& a = Items[i];
    std::string line;
    line.reserve(a.Name.size() + 1 + a.Value.size());
    line.append(a.Name);
    line += '=';
    line.append(a.Value);
    return line;
}

void DecodeEntities(std::string_view text, std::string& out) {
    out.clear();
    AppendDecoded(text, out);
}

std::string DecodeEntities(std::string_view text) {
    std::string out;
    AppendDecoded(text, out);
    return out;
}

int ReferenceByte(std::string_view name) {
    return ReferenceCode(name);
}

// ---- Content ----

std::vector<std::string> TLegHtmlParser::Content() const {
    std::vector<std::string> lines;
    SplitLines(ContentText(), lines);
    return lines;
}

void TLegHtmlParser::SetContent(const std::vector<std::string>& lines) {
    std::string text;
    size_t size = 0;
    for (const auto& line : lines)
        size += line.size() + 2;
    text.reserve(size);
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    ReplaceContent(std::move(text));
}

void TLegHtmlParser::LoadContent(std::string_view bytes) {
    const bool aliased = bytes.data() >= Text.data() && bytes.data() <= Text.data() + Text.size();
    if (!Parsing && !aliased) {
        // The usual case in one pass: the bytes checked, copied and mapped together.
        Text.resize(bytes.size());
        Mapped = ScanText(bytes.data(), bytes.size(), Text.data());
        HasWorking = false;
        if (Mapped)
            return;
    }
    // The text being parsed stays put until the parse returns: the events' views point into it.
    std::string& target = Parsing ? Pending : Text;
    JoinLines(bytes, target);
    if (Parsing) {
        HasPending = true;
        Stopped = true;
    } else {
        HasWorking = false;
        Mapped = false;
    }
}

void TLegHtmlParser::SwapContent(std::string& bytes) {
    if (!Parsing && ScanText(bytes.data(), bytes.size(), nullptr)) {
        Text.swap(bytes);
        HasWorking = false;
        Mapped = true;
        return;
    }
    if (!AllLinesEndCrLf(bytes, true)) {
        if (const void* nul = std::memchr(bytes.data(), '\0', bytes.size()))
            bytes.resize(static_cast<size_t>(static_cast<const char*>(nul) - bytes.data()));
        if (!bytes.empty() && !AllLinesEndCrLf(bytes)) {
            LoadContent(bytes); // the lines must be joined anew: a copy
            return;
        }
    }
    std::string& target = Parsing ? Pending : Text;
    target.swap(bytes);
    if (Parsing) {
        HasPending = true;
        Stopped = true;
    } else {
        HasWorking = false;
        Mapped = false;
    }
}

void TLegHtmlParser::ReplaceContent(std::string&& text) {
    if (Parsing) {
        Pending = std::move(text);
        HasPending = true;
        Stopped = true;
    } else {
        Text = std::move(text);
        HasWorking = false;
        Mapped = false;
    }
}

// ---- Parse ----

void TLegHtmlParser::SkipRunsOutside(const std::vector<uint64_t>& map) {
    RunMarks.clear();
    for (size_t w = 0; w < map.size(); ++w)
        for (uint64_t m = map[w]; m != 0; m &= m - 1)
            RunMarks.push_back((w << 6) + static_cast<size_t>(__builtin_ctzll(m)));
    RunMarks.push_back(SIZE_MAX);
    RunMark = 0;
    RunsMarked = true;
}

void TLegHtmlParser::Parse() {
    if (Parsing)
        return;
    if (!HasWorking && !EndParser)
        HasWorking = true; // the working text is Content's text
    const std::string_view text = WorkingText();
    T = text.data();
    N = text.size();
    Mode = TMode::Normal;
    Parsing = true;
    Stopped = false;
    RunsMarked = false;
    StepCount = 0;
    ++Serial;
    Raw.reserve(16);
    if (HasWorking && !Mapped) { // the maps are Text's, mapped once for every parse of it
        MapSpecials();
        Mapped = true;
    }
    Attributes.Items.clear(); // and again after each tag that fills it
    ErrorCode = 0;
    if (N < kUnlisted) {
        TAngleList angles(Angles.data());
        ReadTokens(angles);
    } else {
        TAngleScan angles(T, N);
        ReadTokens(angles);
    }
    ErrorCode = 0;
    Parsing = false;
    Stopped = false;
    RunsMarked = false;
    if (HasPending) {
        Text.swap(Pending);
        HasPending = false;
        HasWorking = false;
        Mapped = false;
    }
}

bool TLegHtmlParser::ScanText(const char* bytes, size_t n, char* copy) {
    if (n == 0) {
        TPlaceList(Angles).Close(0);
        return true;
    }
    if (n < 2 || bytes[n - 2] != '\r' || bytes[n - 1] != '\n')
        return false;
    const size_t words = (n + 63) / 64;
    LessBits.resize(words);
    AmpBits.resize(words);
    TPlaceList angles(Angles);
    return MapBytes<true>(bytes, n, copy, LessBits.data(), angles, AmpBits.data());
}

void TLegHtmlParser::MapSpecials() {
    const size_t words = (N + 63) / 64;
    LessBits.resize(words);
    AmpBits.resize(words);
    TPlaceList angles(Angles);
    MapBytes<false>(T, N, nullptr, LessBits.data(), angles, AmpBits.data());
}

template <class TAngles>
CHITALKA_HOT_INLINE size_t TLegHtmlParser::ReadToken(size_t s, TAngles& angles) {
    if (Mode == TMode::Script)
        return ReadScript(s);
    if (T[s] != '<')
        return ReadText(s, angles);
    if (N - s >= 4 && T[s + 1] == '!' && T[s + 2] == '-' && T[s + 3] == '-')
        return ReadComment(s);
    if (const size_t next = ReadPlainTag(s, angles))
        return next;
    return ReadMarkup(s);
}

template <class TAngles>
CHITALKA_HOT_INLINE size_t TLegHtmlParser::ReadPlainTag(size_t s, TAngles& angles) {
    // Most tags are a bare name and a ">": nothing in them to decode or to check, no attribute.
    // Anything else is left to ReadMarkup (0). The name is read up to the first "<" or ">" after
    // the "<" at the most, which stops the scan without a look at the text's end.
    const size_t close = angles.Next(s + 1);
    if (close >= N || T[close] != '>' || T[s + 1] == '!')
        return 0;
    size_t p = s + 1;
    while (!Is(T[p], kPlainStop))
        ++p;
    if (p != close || p == s + 1)
        return 0;
    if (IsScriptName(T + s + 1, p - s - 1))
        Mode = TMode::Script;
    if (OnBlock)
        OnBlock(*this, std::string_view(T + s, p - s + 1));
    if (OnTag && p - s - 1 >= MinTagLength)
        OnTag(*this, std::string_view(T + s + 1, p - s - 1), Attributes);
    return StepPastClose(p);
}

template <class TAngles>
CHITALKA_HOT_INLINE size_t TLegHtmlParser::ReadText(size_t s, TAngles& angles) {
    const char* const begin = T + s;
    const size_t first = angles.Next(s);
    if (first < N && T[first] == '>') {
        Fail(heGreaterInText, first + 1);
        return FirstBit(LessBits, first, N);
    }
    const size_t next = first;
    // Runs that OnText would pass over, told before they are trimmed: too short even untrimmed,
    // or outside the handler's map.
    const auto skipped = [this, s, next] {
        if (next - s < MinTextLength)
            return true;
        if (!RunsMarked)
            return false;
        while (RunMarks[RunMark] < s)
            ++RunMark;
        return RunMarks[RunMark] >= next;
    };
    if (!OnBlock && (!OnText || skipped()))
        return next;
    const char* end = T + next;
    // One trailing line break belongs to the source's layout, not to the text.
    if (end - begin >= 2 && end[-2] == '\r' && end[-1] == '\n')
        end -= 2;
    else if (end > begin && (end[-1] == '\n' || end[-1] == '\r'))
        --end;
    if (end == begin)
        return next;
    if (OnBlock)
        OnBlock(*this, std::string_view(begin, static_cast<size_t>(end - begin)));
    if (OnText && !skipped()) {
        const char* a = begin;
        while (a < end && static_cast<unsigned char>(*a) <= 32)
            ++a;
        const char* b = end;
        while (b > a && static_cast<unsigned char>(b[-1]) <= 32)
            --b;
        if (a < b && static_cast<size_t>(b - a) >= MinTextLength) {
            std::string_view token(a, static_cast<size_t>(b - a));
            if (Translate && FirstBit(AmpBits, s, next) < next) {
                DecodeEntities(token, Decoded);
                token = Decoded;
            }
            OnText(*this, token);
        }
    }
    return next;
}

template <class TAngles> void TLegHtmlParser::ReadTokens(TAngles& angles) {
    size_t pos = 0;
    while (pos < N && !Stopped) {
        TokenStart = pos;
        ++StepCount;
        pos = ReadToken(pos, angles);
        // Every error is cleared once seen, reported or not, so that it cannot leak into the
        // reading of later tokens.
        if (ErrorCode != 0) {
            bool abort = false;
            if (OnError)
                OnError(*this, ErrorCode, ErrorPosition, abort);
            ErrorCode = 0;
            if (abort)
                break;
        }
    }
}

size_t TLegHtmlParser::StepPastClose(size_t p) const {
    ++p;
    if (p < N && T[p] == '\r') {
        ++p;
        if (p < N && T[p] == '\n')
            ++p;
    }
    return p;
}

size_t TLegHtmlParser::ReadComment(size_t s) {
    const size_t contentBegin = s + 4;
    size_t p = contentBegin;
    for (;;) {
        const void* dashes = p < N ? memmem(T + p, N - p, "--", 2) : nullptr;
        if (!dashes) {
            Fail(heCommentOpen, N + 1);
            return N;
        }
        const size_t contentEnd = static_cast<size_t>(static_cast<const char*>(dashes) - T);
        p = contentEnd;
        while (p + 1 < N && T[p] == '-') // stops at the last character
            ++p;
        while (p < N && Is(T[p], kSpace))
            ++p;
        if (p >= N) {
            Fail(heMarkupEnded, p + 1);
            return N;
        }
        if (T[p] != '>')
            continue; // "--" inside the comment: search on from here
        if (OnBlock)
            OnBlock(*this, std::string_view(T + s, p - s + 1));
        const std::string_view content(T + contentBegin, contentEnd - contentBegin);
        if (Mode != TMode::Normal) {
            if (OnScript)
                OnScript(*this, content);
        } else if (OnComment) {
            OnComment(*this, content);
        }
        Mode = TMode::Normal;
        return StepPastClose(p);
    }
}

bool TLegHtmlParser::ReadAttributes(size_t& p) {
    const bool keep = TagAttributes && OnTag;
    while (p < N && T[p] != '>') {
        while (p < N && Is(T[p], kSpace))
            ++p;
        if (p >= N)
            return false;
        const size_t name = p;
        while (p < N && !Is(T[p], kAttrStop))
            ++p;
        if (p >= N)
            return false;
        if (p == name)
            return true; // an "=" where a name should be: the attributes end here
        const size_t nameEnd = p;
        while (p < N && Is(T[p], kSpace))
            ++p;
        if (p >= N)
            return false;
        if (T[p] != '=')
            continue; // a name without a value is dropped
        ++p;
        while (p < N && Is(T[p], kSpace))
            ++p;
        if (p >= N)
            return false;
        size_t value = 0;
        size_t valueEnd = 0;
        if (T[p] == '"' || T[p] == '\'') {
            value = p + 1;
            const char* close = FindByte(T + value, T + N, T[p]);
            if (!close)
                return false;
            valueEnd = static_cast<size_t>(close - T);
            p = valueEnd + 1;
        } else {
            value = p;
            while (p < N && !Is(T[p], kNameStop))
                ++p;
            if (p >= N)
                return false;
            valueEnd = p;
        }
        if (keep)
            Raw.push_back({name, nameEnd, value, valueEnd});
    }
    return true;
}

size_t TLegHtmlParser::ReadMarkup(size_t s) {
    size_t p = s + 1;
    while (p < N && Is(T[p], kSpace))
        ++p;
    if (p >= N) {
        Fail(heMarkupEnded, N + 1);
        return N;
    }
    const bool declaration = T[p] == '!';
    size_t name = 0;
    size_t nameEnd = 0;
    Raw.clear();
    if (declaration) {
        name = ++p;
        const char* gt = FindByte(T + p, T + N, '>');
        if (!gt) {
            Fail(heMarkupEnded, N + 1);
            return N;
        }
        p = nameEnd = static_cast<size_t>(gt - T);
    } else {
        name = p;
        while (p < N && !Is(T[p], kNameStop))
            ++p;
        if (p >= N) {
            Fail(heMarkupEnded, N + 1);
            return N;
        }
        nameEnd = p;
        if (nameEnd > name && !ReadAttributes(p)) {
            Fail(heMarkupEnded, N + 1);
            return N;
        }
        if (IsScriptName(T + name, nameEnd - name))
            Mode = TMode::Script;
    }
    if (p >= N) {
        Fail(heMarkupEnded, N + 1);
        return N;
    }
    // The markup runs to the character reached, normally its ">".
    const size_t less = FirstBit(LessBits, s + 1, p + 1);
    if (less <= p) {
        Fail(heLessInTag, less + 1);
        return p;
    }
    const bool ampersand = Translate && FirstBit(AmpBits, s + 1, p + 1) <= p;
    if (OnBlock)
        OnBlock(*this, std::string_view(T + s, p - s + 1));
    if (declaration) {
        if (OnDTDTag) {
            std::string_view text(T + name, nameEnd - name);
            if (ampersand) {
                DecodeEntities(text, Decoded);
                text = Decoded;
            }
            OnDTDTag(*this, text);
        }
    } else if (OnTag && nameEnd - name >= MinTagLength) {
        RaiseTag(name, nameEnd, ampersand);
    }
    return StepPastClose(p);
}

void TLegHtmlParser::RaiseTag(size_t name, size_t nameEnd, bool decode) {
    auto& items = Attributes.Items;
    if (Raw.empty() && !decode) {
        OnTag(*this, std::string_view(T + name, nameEnd - name), Attributes);
        return;
    }
    if (!decode) {
        for (const auto& r : Raw)
            items.push_back({std::string_view(T + r.Name, r.NameEnd - r.Name),
                             std::string_view(T + r.Value, r.ValueEnd - r.Value)});
        OnTag(*this, std::string_view(T + name, nameEnd - name), Attributes);
        items.clear();
        return;
    }
    // Decoded text is never longer than its source, so with room for the whole markup the buffer
    // never moves while the views into it are taken.
    size_t room = nameEnd - name;
    for (const auto& r : Raw)
        room += (r.NameEnd - r.Name) + (r.ValueEnd - r.Value);
    TagDecoded.clear();
    TagDecoded.reserve(room);
    auto text = [this](size_t b, size_t e) {
        const std::string_view raw(T + b, e - b);
        if (FirstBit(AmpBits, b, e) == e)
            return raw;
        const size_t at = TagDecoded.size();
        AppendDecoded(raw, TagDecoded);
        return std::string_view(TagDecoded.data() + at, TagDecoded.size() - at);
    };
    for (const auto& r : Raw)
        items.push_back({text(r.Name, r.NameEnd), text(r.Value, r.ValueEnd)});
    OnTag(*this, text(name, nameEnd), Attributes);
    items.clear();
}

size_t TLegHtmlParser::FindScriptEnd(size_t from) const {
    static constexpr char kEnd[] = "</script>";
    const char* p = T + from;
    const char* const end = T + N;
    while (end - p >= 9) {
        const char* lt = Find(p, end - 8, '<');
        if (!lt)
            return std::string_view::npos;
        size_t i = 1;
        for (; i < 9; ++i) {
            char c = lt[i];
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            if (c != kEnd[i])
                break;
        }
        if (i == 9)
            return static_cast<size_t>(lt - T);
        p = lt + 1;
    }
    return std::string_view::npos;
}

size_t TLegHtmlParser::ReadScript(size_t s) {
    size_t p = s;
    while (p < N && Is(T[p], kSpace))
        ++p;
    if (p >= N) {
        Fail(heScriptUnclosed, N + 1);
        return N;
    }
    if (N - p >= 4 && std::memcmp(T + p, "<!--", 4) == 0) {
        Mode = TMode::ScriptComment; // the next token reads the comment
        return p;
    }
    const size_t close = FindScriptEnd(s);
    if (close == std::string_view::npos) {
        Fail(heScriptUnclosed, N + 1);
        return N;
    }
    const std::string_view body(T + s, close - s);
    if (OnBlock)
        OnBlock(*this, body);
    if (OnScript)
        OnScript(*this, body);
    Mode = TMode::Normal;
    return close; // the end tag is read next as the tag "/script"
}
