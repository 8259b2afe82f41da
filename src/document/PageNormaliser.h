#pragma once
// The normalising pass between a document's bytes and Qt's text document. Qt's HTML import
// follows a subset of CSS and differs from browsers where essays meet it; this pass rewrites the
// page (still Windows-1251 bytes) so that it shows as a browser shows it:
//  - line-height in per cent, em or as a bare factor becomes pixels on every text block (Qt takes
//    a percentage of the font's line spacing, not of its size, and does not inherit it);
//  - text-align from style sheets becomes the align attribute (Qt ignores CSS justify, and there an
//    align attribute beats a style sheet);
//  - a heading given a font-size becomes a styled block carrying its rules (Qt keeps its own
//    heading sizes whatever CSS says);
//  - a picture's hspace, vspace and margins become transparent padding of the picture itself (Qt
//    lets text touch a picture); CSS float on a picture becomes its align attribute;
//  - relative font sizes (em, %, keywords) become pixels;
//  - the body's margins are handed to the document's root frame (Qt applies them to text only,
//    so floated pictures and tables stuck to the edge);
//  - a style sheet link without a type gets "text/css" (Qt loads only those);
//  - tables nested deeper than kMaxTableNesting are flattened to their text, and tags nested
//    deeper than kMaxElementNesting are dropped (Qt's layout time doubles with each table level);
//  - words longer than kMaxWordBytes get break opportunities, and paragraphs longer than
//    kMaxParagraphBytes are split into blocks;
//  - past kMaxElements tags the rest of the page's tags are dropped, and past kMaxTableCells
//    table cells the rest of the tables' tags, their text kept (Qt's import of a big page of
//    cells or line breaks takes seconds and gigabytes);
//  - a table's cellspacing, cellpadding and border are held to kMaxTableSpacing;
//  - style sheets are read within their limits (document/StyleSheet.h) and the cascade within
//    its budget.
// What a limit cut is said in the page's cuts, so the reader learns why the page looks poorer.
// Qt-free, so it is tested and fuzzed alone; the style sheets (document/StyleSheet.h) and the
// tokenizer (document/MarkupTokenizer.h) are units of their own.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

constexpr int kMaxTableNesting = 8;
constexpr int kMaxElementNesting = 512;
constexpr int kMaxElements = 100'000;
// Qt's import costs each tag as many steps as it has open ancestors: the tags' depths together
// are held to this too.
constexpr long kMaxElementDepths = 10'000'000;
// Qt lays a word out in time that grows with the square of its length: longer runs without a
// space get a break opportunity (a zero-width space) after this many bytes.
constexpr size_t kMaxWordBytes = 256;
// The view lays a paragraph out again from its start at each step of its incremental layout, so
// a long one costs time quadratic in its length (one 8 MB paragraph held it for minutes): text
// running longer than this without a block of its own is split into blocks at a space.
constexpr size_t kMaxParagraphBytes = 32 * 1024;
// Table cells handed to Qt (its table layout is the costliest part of an import); later cells are
// written as their text.
constexpr int kMaxTableCells = 10'000;
// A table's cellspacing, cellpadding and border, in pixels, at most.
constexpr int kMaxTableSpacing = 100;
// Style rules times elements that Qt's own cascade is given: a page of many elements gets fewer
// of its rules (never fewer than kMinQtStyleRules).
constexpr long kQtCascadePairs = 2'000'000;
constexpr size_t kMinQtStyleRules = 20;
// The largest document the view shows; a bigger one would hold the reader for seconds.
constexpr size_t kMaxDocumentBytes = 8 * 1024 * 1024;

struct TPageMargins {
    int Left = 8, Top = 8, Right = 8, Bottom = 8; // pixels; a browser's default body margin
    bool operator==(const TPageMargins&) const = default;
};

// A limit that left something of the page out.
struct TPageCut {
    enum class TKind {
        StyleNesting, // media blocks nested too deep in a style sheet
        StyleRules,   // rules past the limit
        StyleBytes,   // linked style sheets past kMaxDocumentBytes in all
        Cascade,      // the cascade's budget ran out
        Elements,     // tags past kMaxElements
        TableCells,   // table cells past kMaxTableCells
    } Kind;
    std::string Sheet; // the style sheet's name as the page gives it; empty for the page itself
    bool operator==(const TPageCut&) const = default;
};

struct TNormalisedPage {
    std::string Html;     // Windows-1251
    TPageMargins Margins; // for the document's root frame; the body's own are set to 0
    double BaseFontPx = 16;
    // Linked style sheets as the page names them (href) and their normalised text.
    std::vector<std::pair<std::string, std::string>> Sheets;
    std::vector<TPageCut> Cuts; // each kind and sheet once, in the order met
};

// Reads a linked style sheet by the name the page gives (href); none when there is no such file.
using TStyleSheetReader = std::function<std::optional<std::string>(const std::string& href)>;

// defaultFontPx: the size of the document's default font, which relative sizes start from when
// the page sets none.
TNormalisedPage NormalisePage(std::string_view html, double defaultFontPx,
                              const TStyleSheetReader& readSheet);
