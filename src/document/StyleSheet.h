#pragma once
// Style sheets as the page normaliser reads them: lengths and font sizes in pixels, declarations,
// selectors, rules (with the screen media entered, other media skipped), the cascade over a path
// of open elements, and the rewrite of a sheet with its line heights in pixels (Qt takes a
// percentage line height of the font's line spacing, not of its size, and does not inherit it).
// Qt-free: the bytes are Windows-1251, the syntax ASCII.

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

// ---- lengths ----

struct TLength {
    double Value = 0;
    std::string Unit; // lower case: "", "px", "pt", "em", "%", ...
};

std::optional<TLength> ParseLength(std::string_view text);
// An absolute length or one relative to the font; none for per cent and unknown units.
std::optional<double> LengthPx(const TLength& length, double fontPx, double rootPx);
// Sane sizes only: a hostile value must not reach the layout as a huge number.
double ClampPx(double value);
// A font-size value in pixels: keywords scale with defaultPx, per cent and em with parentPx.
std::optional<double> FontSizePx(std::string_view value, double parentPx, double defaultPx,
                                 double rootPx);
// Keywords, per cent, em, rem and ex.
bool IsRelativeFontSize(std::string_view value);

// A line height: normal, pixels, or a factor of the font size (a bare number inherits as such).
struct TLineHeight {
    enum class TKind { Normal, Pixels, Factor } Kind = TKind::Normal;
    double Value = 0;
};

std::optional<TLineHeight> ParseLineHeight(std::string_view value, double fontPx, double rootPx);
double LineHeightPx(const TLineHeight& line, double fontPx);

// ---- backgrounds ----
struct TDeclaration;

// A box's background as the winning declarations give it (the shorthand first, the longhands
// over it).
struct TBackground {
    std::string Colour; // as written; empty for none or transparent
    std::string Image;  // the url() as written, unquoted; empty for none
    enum class TRepeat { Both, X, Y, None } Repeat = TRepeat::Both;
    // Where a picture drawn once sits: -1 left or top, 0 centre, 1 right or bottom.
    int Horizontal = -1, Vertical = -1;
    bool operator==(const TBackground&) const = default;
};

// The value of a url() token ("url(a.png)", "url('a b.png')"); none for anything else.
std::optional<std::string> UrlValue(std::string_view token);
// The value split at spaces outside parentheses and quotes.
std::vector<std::string> SplitCssValue(std::string_view value);
// A "background" shorthand's parts; what it leaves out has its initial value.
TBackground ParseBackgroundShorthand(std::string_view value);
// From the winners of "background-color", "background-image", "background-repeat" and
// "background-position" (the cascade expands the shorthand into them; TWinners below).
TBackground BackgroundOf(const std::map<std::string, std::string>& winners);
// A url() token naming url.
std::string UrlText(const std::string& url);
// Declarations without their background pictures: the picture's own properties left out, a
// "background" shorthand kept as its colour alone. Qt draws any box's picture tiled across the
// box, so the page normaliser places each element's picture itself. True when anything went.
bool WithoutBackgroundPictures(std::vector<TDeclaration>& list);
// Every relative url() of a linked sheet made relative to the page instead: sheetFolder is the
// sheet's folder as the page names it ("css/" for "css/a.css"; empty for none).
std::string RebaseUrls(std::string_view css, std::string_view sheetFolder);

// ---- declarations, selectors, rules ----

struct TDeclaration {
    std::string Name; // lower case
    std::string Value;
    bool Important = false;
};

// Splits at ";" outside quotes and parentheses.
std::vector<TDeclaration> ParseDeclarations(std::string_view text);
// The declarations written back as a block body (" name: value; ... ").
std::string WriteDeclarations(const std::vector<TDeclaration>& list);

struct TCompound {
    std::string Tag; // lower case; empty for any
    std::string Id;
    std::vector<std::string> Classes;
    bool Unsupported = false; // attribute selectors, pseudo-classes: never matched here
};

struct TSelector {
    std::vector<TCompound> Parts;
    std::vector<char> Combinators; // between Parts[i] and Parts[i + 1]: ' ' or '>'
    int Specificity = 0;
};

// None for sibling combinators and what cannot be read: such rules are left to Qt.
std::optional<TSelector> ParseSelector(std::string_view text);

struct TRule {
    std::vector<TSelector> Selectors;
    std::vector<TDeclaration> Declarations;
};

// Screen media blocks inside one another are entered this deep; deeper ones are left out.
constexpr int kMaxStyleNesting = 16;
// Style rules a page's cascade takes, and a style sheet handed to Qt keeps; the rest are left out
// (Qt's own cascade costs rules times elements too).
constexpr size_t kMaxStyleRules = 2000;

// What a sheet's limits left out.
struct TSheetCut {
    bool Nesting = false; // media blocks nested deeper than kMaxStyleNesting
    bool Rules = false;   // rules past kMaxStyleRules
    size_t RulesKept = 0;
    bool Any() const { return Nesting || Rules; }
};

// Whether a media list ("screen, print", empty) reaches the screen.
bool ScreenMedia(std::string_view media);
// The style rules of a sheet appended to rules, in order; comments (and the markup comment that
// hides a style block from old browsers) dropped, other media than the screen's skipped. Rules
// stop at kMaxStyleRules in all. Linear in the sheet's length.
TSheetCut ParseStyleSheet(std::string_view css, std::vector<TRule>& rules);

// A style sheet with its line heights in pixels (per cent, em and bare factors taken of the
// rule's own font size, else of baseFontPx), keyword font sizes in pixels (of defaultFontPx, the
// document's default size), other relative font sizes and background pictures left out (the
// page normaliser writes them on each element); everything else kept.
// cut (when given) says what the limits left out.
std::string NormaliseStyleSheet(std::string_view css, double baseFontPx, TSheetCut* cut = nullptr,
                                size_t maxRules = kMaxStyleRules, double defaultFontPx = 16);

// ---- the cascade ----

// What selectors see of an element.
struct TStyledElement {
    std::string Tag; // lower case
    std::string Id;
    std::vector<std::string> Classes;
};

// Class and id names compared as quirks-mode pages compare them: without regard to case.
bool MatchCompound(const TCompound& part, const TStyledElement& element);

// The winning value of each property for one element (shorthands of margin and padding expanded;
// "font" kept and its size and line height given too).
using TWinners = std::map<std::string, std::string>;

// Descendant combinators look this far up; with the step budget it keeps hostile selectors and
// deep pages from making matching quadratic.
constexpr size_t kAncestorWindow = 64;

// Selector steps one page's cascade may take in all (its rules times its elements is otherwise
// unbounded); past it elements get their inline declarations only.
constexpr long kCascadeBudget = 20'000'000;

class TStyleSet {
public:
    void Add(const std::vector<TRule>& rules);
    bool Empty() const { return Rules.empty(); }
    // Whether the budget ran out, so some elements lack their rules.
    bool Exhausted() const { return Budget < 0; }

    // The declarations of the rules that match the top of the stack (open elements, outermost
    // first; TElement derives from TStyledElement), with the inline ones, applied in cascade
    // order.
    template <typename TElement>
    TWinners Cascade(const std::vector<TElement>& stack,
                     const std::vector<TDeclaration>& inlineDeclarations) const {
        TMatched matched;
        const TStyledElement& element = stack.back();
        auto visit = [&](const std::string& key) {
            const auto it = Index.find(key);
            if (it == Index.end())
                return;
            for (const auto& [ruleIndex, selectorIndex] : it->second) {
                if (Exhausted())
                    return;
                const TRule& rule = Rules[static_cast<size_t>(ruleIndex)];
                const TSelector& selector = rule.Selectors[static_cast<size_t>(selectorIndex)];
                int budget = 4096;
                const bool matches =
                    MatchFrom(selector, selector.Parts.size() - 1, stack, stack.size() - 1, budget);
                Budget -= 4096 - std::max(budget, 0);
                if (!matches)
                    continue;
                AddMatched(matched, rule, selector.Specificity, ruleIndex);
            }
        };
        if (!Empty() && !Exhausted()) {
            if (!element.Id.empty())
                visit(IdKey(element.Id));
            for (const std::string& c : element.Classes)
                visit(ClassKey(c));
            visit(element.Tag);
            visit("*");
        }
        return Resolve(matched, inlineDeclarations);
    }

private:
    struct TRank {
        int Important = 0, Inline = 0, Specificity = 0, Rule = 0, Position = 0;
        bool operator<(const TRank& o) const {
            return std::tie(Important, Inline, Specificity, Rule, Position) <
                   std::tie(o.Important, o.Inline, o.Specificity, o.Rule, o.Position);
        }
    };
    using TMatched = std::vector<std::pair<TRank, const TDeclaration*>>;

    template <typename TElement>
    static bool MatchFrom(const TSelector& selector, size_t part,
                          const std::vector<TElement>& stack, size_t index, int& budget) {
        if (--budget < 0)
            return false;
        if (!MatchCompound(selector.Parts[part], stack[index]))
            return false;
        if (part == 0)
            return true;
        if (index == 0)
            return false;
        if (selector.Combinators[part - 1] == '>')
            return MatchFrom(selector, part - 1, stack, index - 1, budget);
        const size_t lowest = index > kAncestorWindow ? index - kAncestorWindow : 0;
        for (size_t j = index; j-- > lowest;)
            if (MatchFrom(selector, part - 1, stack, j, budget))
                return true;
        return false;
    }

    static std::string IdKey(const std::string& id);
    static std::string ClassKey(const std::string& name);
    static void AddMatched(TMatched& matched, const TRule& rule, int specificity, int ruleIndex);
    // The inline declarations added, everything sorted into cascade order and expanded.
    static TWinners Resolve(TMatched& matched, const std::vector<TDeclaration>& inlineDeclarations);

    std::vector<TRule> Rules;
    std::unordered_map<std::string, std::vector<std::pair<int, int>>> Index;
    mutable long Budget = kCascadeBudget;
};
