/*
 * Parses CSS into rules, rewrites a sheet for Qt, and resolves the cascade for one element. Every
 * sheet first loses its comments. WalkStyleSheet then visits each rule once, entering screen media
 * blocks, and serves two callers: ParseStyleSheet, which builds TRule lists under kMaxStyleRules,
 * and NormaliseStyleSheet, which copies the text back with each declaration block passed through
 * NormaliseBlock. TStyleSet files selectors by their rightmost compound, ranks matched
 * declarations, and feeds them in rank order through Expand, which spreads shorthands into
 * longhands so later winners overwrite earlier ones. The length, line-height and background
 * helpers share ParseLength and convert at 96 pixels per inch.
 */
#include "document/StyleSheet.h"

#include "document/MarkupText.h"

#include <cmath>
#include <cstdlib>

namespace {

std::string WithoutComments(std::string_view css) {
    std::string out;
    out.reserve(css.size());
    size_t i = 0;
    while (i < css.size()) {
        if (css[i] == '/' && i + 1 < css.size() && css[i + 1] == '*') {
            const auto end = css.find("*/", i + 2);
            i = end == std::string_view::npos ? css.size() : end + 2;
            out += ' ';
        } else if (css.compare(i, 4, "<!--") == 0) {
            i += 4; // the markup comment that hides a style block from old browsers
        } else if (css.compare(i, 3, "-->") == 0) {
            i += 3;
        } else {
            out += css[i++];
        }
    }
    return out;
}

// Where each block of a comment-free sheet ends, found in one pass: the position after the '}'
// that closes the '{' at a position, or the sheet's end for a block left open.
class TBlockEnds {
public:
    // Opens holds each '{' position in scan order, so it is sorted for End's lower_bound. open is
    // a stack of their indices, and a '}' closes the innermost one still open. A '}' with nothing
    // open is ignored, and a '{' never closed keeps the sheet's size as its end.
    explicit TBlockEnds(std::string_view css) {
        std::vector<size_t> open;
        for (size_t i = 0; i < css.size(); ++i) {
            if (css[i] == '{') {
                open.push_back(Opens.size());
                Opens.push_back(i);
                Ends.push_back(css.size());
            } else if (css[i] == '}' && !open.empty()) {
                Ends[open.back()] = i + 1;
                open.pop_back();
            }
        }
    }
    // The end of the block opening at css[brace] ('{'), but never past limit: a block inside
    // another ends with it.
    size_t End(size_t brace, size_t limit) const {
        // brace must be a '{' position recorded here; lower_bound then lands on its exact index.
        // Example: in "a{b{}}" the brace at 3 ends at 5, and the one at 1 ends at 6.
        const auto it = std::lower_bound(Opens.begin(), Opens.end(), brace);
        return std::min(Ends[static_cast<size_t>(it - Opens.begin())], limit);
    }

private:
    std::vector<size_t> Opens, Ends;
};

// Walks the rules of a comment-free sheet: rule(selectors, declarations text) for each style
// rule, at-rules' blocks entered for screen media and skipped otherwise. copy(text) receives
// everything that is not a rule's declaration block, so a caller can rebuild the sheet. Media
// blocks nested deeper than kMaxStyleNesting and rules past maxRules are left out; the result
// says whether anything was.
template <typename TOnRule, typename TOnCopy>
TSheetCut WalkStyleSheet(std::string_view css, size_t maxRules, TOnRule&& rule, TOnCopy&& copy) {
    // Block ends are found once for the whole text, so each level's lookup is a binary search
    // rather than a rescan.
    const TBlockEnds blocks(css);
    TSheetCut cut;
    // Counted across all levels, so maxRules bounds the sheet's rules however deeply they sit in
    // media blocks.
    size_t ruleCount = 0;
    // Each level walks [from, to) of the whole text; a level's own text is scanned by it alone.
    auto walk = [&](auto&& self, size_t from, size_t to, int depth) -> void {
        // Cutting the text at to keeps every find of this level inside its own block, so a ';' or
        // '{' past the block's '}' is never taken for one of its own.
        const std::string_view level = css.substr(0, to);
        size_t i = from;
        while (i < to) {
            const size_t start = i;
            while (i < to && IsSpace(css[i]))
                ++i;
            // Whitespace running to the level's end is copied as it is and ends the level.
            if (i >= to) {
                copy(level.substr(start));
                return;
            }
            // A stray '}' at this level is copied and stepped over.
            if (css[i] == '}') {
                copy(level.substr(start, i + 1 - start));
                ++i;
                continue;
            }
            if (css[i] == '@') {
                const size_t stop = level.find_first_of(";{", i);
                // An at-rule without a block, such as @import up to its ';', is copied whole. One
                // with neither ';' nor '{' takes the rest of the level.
                if (stop == std::string_view::npos || css[stop] == ';') {
                    const size_t end = stop == std::string_view::npos ? to : stop + 1;
                    copy(level.substr(start, end - start));
                    i = end;
                    continue;
                }
                const size_t brace = stop;
                const size_t end = blocks.End(brace, to);
                const std::string_view head = level.substr(i, brace - i);
                // Only screen media blocks are entered; head.substr(6) is the media list after
                // "@media". Any other at-rule with a block, print media included, is copied whole
                // without its rules reaching rule.
                if (StartsWithAscii(head, "@media") && ScreenMedia(head.substr(6))) {
                    if (depth >= kMaxStyleNesting) {
                        cut.Nesting = true; // left out whole, for Qt's reader too
                    } else {
                        copy(level.substr(start, brace + 1 - start));
                        // The inner text stops before the closing '}' when there is one. An
                        // unclosed block runs to the level's end, and nothing is copied after it.
                        const size_t innerEnd =
                            end > brace + 1 && css[end - 1] == '}' ? end - 1 : end;
                        self(self, brace + 1, innerEnd, depth + 1);
                        copy(level.substr(innerEnd, end - innerEnd));
                    }
                } else {
                    copy(level.substr(start, end - start));
                }
                i = end;
                continue;
            }
            // A style rule runs from its first non-space to the '{' for its selectors, then to the
            // matching '}' for its declarations. Text with no '{' left is copied as is and ends
            // the level.
            const size_t brace = level.find('{', i);
            if (brace == std::string_view::npos) {
                copy(level.substr(start));
                return;
            }
            const size_t end = blocks.End(brace, to);
            const size_t bodyEnd = end > brace + 1 && css[end - 1] == '}' ? end - 1 : end;
            // Past maxRules a rule reaches neither callback, so the rebuilt sheet loses it along
            // with its leading whitespace. The walk goes on, so later at-rules are still copied.
            if (ruleCount >= maxRules) {
                cut.Rules = true;
            } else {
                ++ruleCount;
                copy(level.substr(start, brace + 1 - start));
                rule(level.substr(i, brace - i), level.substr(brace + 1, bodyEnd - brace - 1));
                copy(level.substr(bodyEnd, end - bodyEnd));
            }
            i = end;
        }
    };
    walk(walk, 0, css.size(), 0);
    // Counts rules handed to rule, whatever the callback then keeps of them.
    cut.RulesKept = ruleCount;
    return cut;
}

// The line height inside a "font" shorthand ("bold 14px/150% serif"), converted; the value
// unchanged when it has none.
std::string FontShorthandWithPixels(const std::string& value, double fontPx, double rootPx) {
    // Example with fontPx 14: in "bold 14px/150% serif", 150% of 14 gives 21 pixels, written
    // through Px in place of "150%". The line height is the first run of non-spaces after '/'.
    // "normal" or an unparseable value returns the text unchanged. fontPx comes from the caller,
    // not from the size in the shorthand.
    const auto slash = value.find('/');
    if (slash == std::string::npos)
        return value;
    size_t end = slash + 1;
    while (end < value.size() && IsSpace(value[end]))
        ++end;
    size_t stop = end;
    while (stop < value.size() && !IsSpace(value[stop]))
        ++stop;
    const auto line =
        ParseLineHeight(std::string_view(value).substr(end, stop - end), fontPx, rootPx);
    if (!line || line->Kind == TLineHeight::TKind::Normal)
        return value;
    return value.substr(0, slash + 1) + Px(LineHeightPx(*line, fontPx)) + value.substr(stop);
}

// The size a "font" shorthand names: the token before "/" or the one that parses as a size.
std::optional<std::string> FontShorthandSize(const std::string& value) {
    // Example: in "bold 14px/1.5 serif", "bold" is no size, while "14px/1.5" is cut to "14px",
    // which has a unit and is returned. A bare non-zero number such as a weight of 700 is passed
    // over.
    const std::string_view v = value;
    for (std::string_view token : SplitSpaces(v)) {
        const auto slash = token.find('/');
        if (slash != std::string_view::npos)
            token = token.substr(0, slash);
        if (token.empty())
            continue;
        if (const auto length = ParseLength(token))
            if (!length->Unit.empty() || length->Value == 0)
                return std::string(token);
        static const char* keywords[] = {"xx-small", "x-small",  "small",   "medium", "large",
                                         "x-large",  "xx-large", "smaller", "larger"};
        for (const char* k : keywords)
            if (EqualAscii(token, k))
                return std::string(token);
    }
    return std::nullopt;
}

// The first word after '/': "14px/ 1.5 serif" gives "1.5". Gives none when there is no '/' or
// nothing follows it.
std::optional<std::string> FontShorthandLineHeight(const std::string& value) {
    const auto slash = value.find('/');
    if (slash == std::string::npos)
        return std::nullopt;
    const auto parts = SplitSpaces(std::string_view(value).substr(slash + 1));
    if (parts.empty())
        return std::nullopt;
    return std::string(parts.front());
}

// A keyword size in pixels; none for anything else.
std::optional<double> KeywordSizePx(std::string_view value, double defaultPx) {
    // Only keywords other than smaller and larger are converted, scaled to defaultPx: "large" with
    // defaultPx 20 gives 18 * 20 / 16 = 22.5. Lengths and unknown words get none.
    const std::string v = LowerAscii(TrimView(value));
    if (v == "smaller" || v == "larger" || ParseLength(v))
        return std::nullopt;
    return FontSizePx(v, defaultPx, defaultPx, defaultPx);
}

// When nothing changed, the original text is returned, so a block needing no work keeps its own
// spacing.
std::string NormaliseBlock(std::string_view body, double baseFontPx, double defaultPx) {
    std::vector<TDeclaration> list = ParseDeclarations(body);
    // The block's own font size counts only in px or pt, the last one winning; otherwise
    // baseFontPx is used. Example: "font-size: 12pt; line-height: 1.5" gives 16 * 1.5 = 24 pixels.
    double fontPx = baseFontPx;
    bool changed = false;
    for (const TDeclaration& d : list)
        if (d.Name == "font-size")
            if (const auto length = ParseLength(d.Value))
                if (length->Unit == "px" || length->Unit == "pt")
                    fontPx = *LengthPx(*length, baseFontPx, baseFontPx);
    for (TDeclaration& d : list) {
        if (d.Name == "line-height") {
            const auto line = ParseLineHeight(d.Value, fontPx, baseFontPx);
            if (line && line->Kind != TLineHeight::TKind::Normal) {
                const auto length = ParseLength(d.Value);
                // A line height already in pixels stays as written. Factors, per cents and other
                // units become pixels, and "normal" is kept.
                if (!length || length->Unit != "px") {
                    d.Value = Px(LineHeightPx(*line, fontPx));
                    changed = true;
                }
            }
        } else if (d.Name == "font") {
            std::string value = FontShorthandWithPixels(d.Value, fontPx, baseFontPx);
            // Qt takes a keyword size as a step from its own default, which it then lays over
            // every size below it, pixels the page normaliser wrote included.
            if (const auto size = FontShorthandSize(value))
                if (const auto px = KeywordSizePx(*size, defaultPx)) {
                    const auto at = LowerAscii(value).find(LowerAscii(*size));
                    value.replace(at, size->size(), Px(*px));
                }
            if (value != d.Value) {
                d.Value = value;
                changed = true;
            }
        } else if (d.Name == "font-size" && IsRelativeFontSize(d.Value)) {
            // The same for keywords; sizes relative to the parent the page normaliser writes
            // on each element in pixels, which Qt's own reading of them would undo.
            if (const auto px = KeywordSizePx(d.Value, defaultPx))
                d.Value = Px(*px);
            else
                d.Name.clear();
            // A relative size that is not a keyword (per cent, em, rem, ex, smaller, larger) loses
            // its name here and is erased below.
            changed = true;
        }
    }
    std::erase_if(list, [](const TDeclaration& d) { return d.Name.empty(); });
    // Pictures are the page normaliser's to place: Qt tiles any box's picture across it.
    changed = WithoutBackgroundPictures(list) || changed;
    return changed ? WriteDeclarations(list) : std::string(body);
}

// Shorthands are spread into the longhands they set, so a later declaration of either form
// overwrites the right entries. Margin and padding follow the one-to-four value rule: "1px 2px"
// gives top 1px, right 2px, bottom 1px, left 2px. None, or more than four values, change nothing.
void Expand(const std::string& name, const std::string& value, TWinners& winners) {
    if (name == "margin" || name == "padding") {
        const auto parts = SplitSpaces(value);
        if (parts.empty() || parts.size() > 4)
            return;
        const std::string_view top = parts[0];
        const std::string_view right = parts.size() > 1 ? parts[1] : top;
        const std::string_view bottom = parts.size() > 2 ? parts[2] : top;
        const std::string_view left = parts.size() > 3 ? parts[3] : right;
        winners[name + "-top"] = std::string(top);
        winners[name + "-right"] = std::string(right);
        winners[name + "-bottom"] = std::string(bottom);
        winners[name + "-left"] = std::string(left);
        return;
    }
    // A background shorthand sets all four longhands, those it does not name to transparent, none,
    // or what ParseBackgroundShorthand left. Horizontal and Vertical run from -1 to 1, hence the +
    // 1 when indexing.
    if (name == "background") {
        static const char* const across[] = {"left", "center", "right"};
        static const char* const down[] = {"top", "center", "bottom"};
        static const char* const repeats[] = {"repeat", "repeat-x", "repeat-y", "no-repeat"};
        const TBackground b = ParseBackgroundShorthand(value);
        winners["background-color"] = b.Colour.empty() ? "transparent" : b.Colour;
        winners["background-image"] = b.Image.empty() ? "none" : UrlText(b.Image);
        winners["background-repeat"] = repeats[static_cast<int>(b.Repeat)];
        winners["background-position"] =
            std::string(across[b.Horizontal + 1]) + " " + down[b.Vertical + 1];
        return;
    }
    winners[name] = value;
    // A font shorthand also sets font-size when a size is found. It resets line-height to "normal"
    // unless it names one after '/'.
    if (name == "font") {
        if (const auto size = FontShorthandSize(value))
            winners["font-size"] = *size;
        const auto line = FontShorthandLineHeight(value);
        winners["line-height"] = line ? *line : "normal";
    }
}

} // namespace

// ---- lengths ----

std::optional<TLength> ParseLength(std::string_view text) {
    // Reads an optional sign, digits and dots, then a unit of letters only or '%'. "12.5px" gives
    // 12.5 px and "-3" gives -3 with no unit. "1.2.3em" fails because strtod stops at the second
    // dot, and "12p x" fails on the space.
    text = TrimView(text);
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const size_t digits = i;
    while (i < text.size() && (IsDigit(text[i]) || text[i] == '.'))
        ++i;
    if (i == digits)
        return std::nullopt;
    const std::string number(text.substr(0, i));
    char* end = nullptr;
    const double value = std::strtod(number.c_str(), &end);
    if (end != number.c_str() + number.size() || !std::isfinite(value))
        return std::nullopt;
    TLength length;
    length.Value = value;
    length.Unit = LowerAscii(text.substr(i));
    if (length.Unit != "%")
        for (char c : length.Unit)
            if (!IsLetter(c))
                return std::nullopt;
    return length;
}

// Converts at 96 pixels per inch: 12pt gives 16 and 1in gives 96. em and ex follow fontPx (ex as
// half of it), and rem follows rootPx. A bare number counts only when it is zero. Per cents and
// unknown units give none, left to callers that know what they are relative to.
std::optional<double> LengthPx(const TLength& length, double fontPx, double rootPx) {
    const std::string& u = length.Unit;
    if (u == "px" || (u.empty() && length.Value == 0))
        return length.Value;
    if (u == "pt")
        return length.Value * 96.0 / 72.0;
    if (u == "pc")
        return length.Value * 16.0;
    if (u == "in")
        return length.Value * 96.0;
    if (u == "cm")
        return length.Value * 96.0 / 2.54;
    if (u == "mm")
        return length.Value * 96.0 / 25.4;
    if (u == "em")
        return length.Value * fontPx;
    if (u == "rem")
        return length.Value * rootPx;
    if (u == "ex")
        return length.Value * fontPx / 2;
    return std::nullopt;
}

// Example: 100000% of a 16-pixel font ends as 4096, and a negative figure as 0.
double ClampPx(double value) {
    return std::clamp(value, 0.0, 4096.0);
}

// Keywords scale the table's sizes by defaultPx / 16, so medium is defaultPx itself. smaller and
// larger divide or multiply the parent's size by 1.2. Per cent and em follow the parent: "150%" of
// 16 gives 24. Negative sizes and unknown words give none.
std::optional<double> FontSizePx(std::string_view value, double parentPx, double defaultPx,
                                 double rootPx) {
    const std::string v = LowerAscii(TrimView(value));
    static const std::pair<const char*, double> keywords[] = {
        {"xx-small", 9}, {"x-small", 10}, {"small", 13},    {"medium", 16},
        {"large", 18},   {"x-large", 24}, {"xx-large", 32}, {"xxx-large", 48}};
    for (const auto& [name, px] : keywords)
        if (v == name)
            return px * defaultPx / 16.0;
    if (v == "smaller")
        return parentPx / 1.2;
    if (v == "larger")
        return parentPx * 1.2;
    const auto length = ParseLength(v);
    if (!length || length->Value < 0)
        return std::nullopt;
    if (length->Unit == "%")
        return ClampPx(length->Value * parentPx / 100.0);
    if (length->Unit == "em")
        return ClampPx(length->Value * parentPx);
    const auto px = LengthPx(*length, parentPx, rootPx);
    if (!px)
        return std::nullopt;
    return ClampPx(*px);
}

// Anything that does not parse as a length counts as relative, unknown words as well as keywords.
// Lengths are relative only in %, em, rem and ex.
bool IsRelativeFontSize(std::string_view value) {
    const auto length = ParseLength(value);
    if (!length)
        return true; // keywords
    return length->Unit == "%" || length->Unit == "em" || length->Unit == "rem" ||
           length->Unit == "ex";
}

// "normal" gives a default-built TLineHeight. A bare number stays a factor, held to 100; per cents
// and lengths become pixels at once. With fontPx 14, "150%" gives 21 pixels, and "1.5" gives a
// factor that LineHeightPx turns into 21.
std::optional<TLineHeight> ParseLineHeight(std::string_view value, double fontPx, double rootPx) {
    const std::string v = LowerAscii(TrimView(value));
    if (v == "normal")
        return TLineHeight{};
    const auto length = ParseLength(v);
    if (!length || length->Value < 0)
        return std::nullopt;
    if (length->Unit.empty())
        return TLineHeight{TLineHeight::TKind::Factor, std::min(length->Value, 100.0)};
    if (length->Unit == "%")
        return TLineHeight{TLineHeight::TKind::Pixels, ClampPx(length->Value * fontPx / 100.0)};
    const auto px = LengthPx(*length, fontPx, rootPx);
    if (!px)
        return std::nullopt;
    return TLineHeight{TLineHeight::TKind::Pixels, ClampPx(*px)};
}

// Only a factor depends on the font size; pixel heights were fixed when parsed.
double LineHeightPx(const TLineHeight& line, double fontPx) {
    return line.Kind == TLineHeight::TKind::Factor ? ClampPx(line.Value * fontPx) : line.Value;
}

// ---- backgrounds ----

std::optional<std::string> UrlValue(std::string_view token) {
    token = TrimView(token);
    if (!StartsWithAscii(token, "url(") || token.back() != ')')
        return std::nullopt;
    std::string_view inner = TrimView(token.substr(4, token.size() - 5));
    if (inner.size() >= 2 && (inner.front() == '"' || inner.front() == '\'') &&
        inner.back() == inner.front())
        inner = inner.substr(1, inner.size() - 2);
    return std::string(inner);
}

// Spaces inside parentheses or quotes do not split, and quotes stay in the parts: "url(a b.png)
// red" gives two parts, not three.
std::vector<std::string> SplitCssValue(std::string_view value) {
    std::vector<std::string> parts;
    std::string current;
    int depth = 0;
    char quote = 0;
    for (char c : value) {
        if (quote) {
            current += c;
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && depth > 0) {
            --depth;
        } else if (IsSpace(c) && depth == 0) {
            if (!current.empty())
                parts.push_back(std::move(current));
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.empty())
        parts.push_back(std::move(current));
    return parts;
}

namespace {

// space and round count as repeating both ways. An unknown word leaves Repeat alone and returns
// false.
bool ReadRepeat(std::string_view token, TBackground& background) {
    const std::string t = LowerAscii(token);
    if (t == "repeat" || t == "space" || t == "round")
        background.Repeat = TBackground::TRepeat::Both;
    else if (t == "no-repeat")
        background.Repeat = TBackground::TRepeat::None;
    else if (t == "repeat-x")
        background.Repeat = TBackground::TRepeat::X;
    else if (t == "repeat-y")
        background.Repeat = TBackground::TRepeat::Y;
    else
        return false;
    return true;
}

// A position's keywords, per cents and lengths: the first value across, the second down, a
// keyword of one axis wherever it stands. True when the tokens were all a position's.
bool ReadPosition(const std::vector<std::string>& tokens, TBackground& background) {
    // left, right, top and bottom set their axis at once. center, per cents and lengths wait in
    // loose and fill the horizontal axis first, then the vertical. 30% gives 0, 80% gives 1 and
    // 20% gives -1. "center top" gives 0, -1; "right 30%" gives 1, 0; a third loose value is
    // ignored.
    int horizontal = -1, vertical = -1;
    bool horizontalSet = false, verticalSet = false;
    std::vector<int> loose; // values whose axis their place decides
    for (const std::string& token : tokens) {
        const std::string t = LowerAscii(token);
        if (t == "left" || t == "right") {
            horizontal = t == "left" ? -1 : 1;
            horizontalSet = true;
        } else if (t == "top" || t == "bottom") {
            vertical = t == "top" ? -1 : 1;
            verticalSet = true;
        } else if (t == "center") {
            loose.push_back(0);
        } else if (const auto length = ParseLength(t)) {
            if (length->Unit == "%")
                loose.push_back(length->Value >= 75 ? 1 : length->Value > 25 ? 0 : -1);
            else
                loose.push_back(-1); // an offset from the left or top
        } else {
            // One token that is not a position makes the whole list fail before background is
            // touched.
            return false;
        }
    }
    for (int value : loose) {
        if (!horizontalSet) {
            horizontal = value;
            horizontalSet = true;
        } else if (!verticalSet) {
            vertical = value;
            verticalSet = true;
        }
    }
    // One value alone centres the other axis.
    if (horizontalSet && !verticalSet && tokens.size() == 1)
        vertical = 0;
    if (verticalSet && !horizontalSet && tokens.size() == 1)
        horizontal = 0;
    background.Horizontal = horizontal;
    background.Vertical = vertical;
    return true;
}

// Any length or per cent counts, so a number in a background shorthand is read as a position, not
// a colour.
bool IsPositionWord(std::string_view token) {
    const std::string t = LowerAscii(token);
    return t == "left" || t == "right" || t == "top" || t == "bottom" || t == "center" ||
           ParseLength(t).has_value();
}

// transparent, none, inherit and initial all clear the colour, which callers read as no colour.
// Any other text is kept as written.
void ReadColour(std::string_view value, TBackground& background) {
    const std::string v(TrimView(value));
    const std::string lower = LowerAscii(v);
    if (lower == "transparent" || lower == "none" || lower == "inherit" || lower == "initial")
        background.Colour.clear();
    else
        background.Colour = v;
}

} // namespace

// Tokens are classified in turn. A url sets the image and none clears it. Repeat and attachment
// words are taken or skipped. Position words are gathered and read together at the end. The '/'
// before a size is passed over. Anything else is taken as the colour, the last such token winning.
TBackground ParseBackgroundShorthand(std::string_view value) {
    TBackground background;
    {
        std::vector<std::string> position;
        for (const std::string& token : SplitCssValue(value)) {
            const std::string lower = LowerAscii(token);
            if (const auto url = UrlValue(token))
                background.Image = *url;
            else if (lower == "none")
                background.Image.clear();
            else if (ReadRepeat(token, background))
                continue;
            else if (lower == "scroll" || lower == "fixed" || lower == "local")
                continue;
            else if (IsPositionWord(token))
                position.push_back(token);
            else if (token != "/")
                ReadColour(token, background);
        }
        if (!position.empty())
            ReadPosition(position, background);
    }
    return background;
}

// The shorthand is read first, then each longhand overrides its part. A two-word repeat names
// across then down: "no-repeat repeat" gives Y and "repeat no-repeat" gives X. An image that is
// not a url clears the image.
TBackground BackgroundOf(const std::map<std::string, std::string>& winners) {
    TBackground background;
    if (const auto all = winners.find("background"); all != winners.end())
        background = ParseBackgroundShorthand(all->second);
    if (const auto it = winners.find("background-color"); it != winners.end())
        ReadColour(it->second, background);
    if (const auto it = winners.find("background-image"); it != winners.end())
        background.Image = UrlValue(it->second).value_or("");
    if (const auto it = winners.find("background-repeat"); it != winners.end()) {
        const auto parts = SplitSpaces(it->second);
        if (parts.size() == 2) // "repeat no-repeat": across, down
            background.Repeat =
                EqualAscii(parts[0], "no-repeat")
                    ? (EqualAscii(parts[1], "no-repeat") ? TBackground::TRepeat::None
                                                         : TBackground::TRepeat::Y)
                    : (EqualAscii(parts[1], "no-repeat") ? TBackground::TRepeat::X
                                                         : TBackground::TRepeat::Both);
        else if (parts.size() == 1)
            ReadRepeat(parts[0], background);
    }
    if (const auto it = winners.find("background-position"); it != winners.end())
        ReadPosition(SplitCssValue(it->second), background);
    return background;
}

std::string UrlText(const std::string& url) {
    std::string out = "url(\"";
    for (char c : url)
        if (c != '"')
            out += c;
    return out + "\")";
}

// Image, repeat, position and attachment longhands are removed. A background shorthand becomes a
// background-color declaration keeping its Important, or is removed when it names no colour. Gives
// true when any background declaration was met.
bool WithoutBackgroundPictures(std::vector<TDeclaration>& list) {
    bool changed = false;
    std::vector<TDeclaration> kept;
    for (TDeclaration& d : list) {
        if (d.Name == "background-image" || d.Name == "background-repeat" ||
            d.Name == "background-position" || d.Name == "background-attachment") {
            changed = true;
            continue;
        }
        if (d.Name == "background") {
            changed = true;
            const TBackground background = ParseBackgroundShorthand(d.Value);
            if (background.Colour.empty())
                continue;
            d.Name = "background-color";
            d.Value = background.Colour;
        }
        kept.push_back(std::move(d));
    }
    list = std::move(kept);
    return changed;
}

// Each relative url gets sheetFolder as it stands, with no separator added: with "css/",
// url(a.png) becomes url("css/a.png"). Urls that are empty, begin with '/', '\' or '#', or hold
// ':' or '"' are copied unchanged. So is the text from a "url(" with no ')'.
std::string RebaseUrls(std::string_view css, std::string_view sheetFolder) {
    if (sheetFolder.empty())
        return std::string(css);
    // Offsets found in lower are used on css, so the two must line up character for character.
    const std::string lower = LowerAscii(css);
    std::string out;
    out.reserve(css.size() + 64);
    size_t i = 0;
    while (i < css.size()) {
        const size_t start = lower.find("url(", i);
        if (start == std::string::npos) {
            out.append(css.substr(i));
            break;
        }
        const size_t close = css.find(')', start);
        if (close == std::string_view::npos) {
            out.append(css.substr(i));
            break;
        }
        out.append(css.substr(i, start - i));
        const std::string url = UrlValue(css.substr(start, close + 1 - start)).value_or("");
        const bool absolute = url.empty() || url[0] == '/' || url[0] == '\\' || url[0] == '#' ||
                              url.find_first_of(":\"") != std::string::npos;
        if (absolute)
            out.append(css.substr(start, close + 1 - start));
        else
            out += "url(\"" + std::string(sheetFolder) + url + "\")";
        i = close + 1;
    }
    return out;
}

// ---- declarations, selectors, rules ----

std::vector<TDeclaration> ParseDeclarations(std::string_view text) {
    // The value splits at ';' outside quotes and parentheses, so url(a;b) stays one value. The
    // text's end acts as a final ';', closing even an open quote or parenthesis. Pieces without
    // ':' or with an empty name are dropped. Names are lower-cased, values keep their case, and a
    // trailing "! important" moves into Important.
    std::vector<TDeclaration> list;
    size_t start = 0;
    int depth = 0;
    char quote = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : ';';
        if (quote) {
            if (c == quote)
                quote = 0;
            if (i < text.size())
                continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        if (c == '(')
            ++depth;
        else if (c == ')' && depth > 0)
            --depth;
        if (c != ';' || (depth > 0 && i < text.size()))
            continue;
        const std::string_view piece = text.substr(start, i - start);
        start = i + 1;
        const auto colon = piece.find(':');
        if (colon == std::string_view::npos)
            continue;
        TDeclaration declaration;
        declaration.Name = LowerAscii(TrimView(piece.substr(0, colon)));
        std::string_view value = TrimView(piece.substr(colon + 1));
        const auto bang = value.rfind('!');
        if (bang != std::string_view::npos &&
            EqualAscii(TrimView(value.substr(bang + 1)), "important")) {
            declaration.Important = true;
            value = TrimView(value.substr(0, bang));
        }
        declaration.Value = std::string(value);
        if (!declaration.Name.empty())
            list.push_back(std::move(declaration));
    }
    return list;
}

// Compounds are separated by whitespace or '>', and the combinator between each pair is stored as
// ' ' or '>'. '+', '~' or any unknown character refuses the whole selector. Attribute and pseudo
// parts mark the compound Unsupported and count as classes. Specificity weighs ids by 10000,
// classes by 100 and tags by 1: "div.a#b" gives 10101.
std::optional<TSelector> ParseSelector(std::string_view text) {
    text = TrimView(text);
    if (text.empty())
        return std::nullopt;
    TSelector selector;
    TCompound current;
    bool inCompound = false;
    char pending = 0;
    int ids = 0, classes = 0, tags = 0;
    // With no compound open, as after a space before '>', finish changes nothing, so "a > b" still
    // joins a and b with '>'.
    auto finish = [&] {
        if (!inCompound)
            return;
        if (!selector.Parts.empty())
            selector.Combinators.push_back(pending ? pending : ' ');
        selector.Parts.push_back(std::move(current));
        current = TCompound{};
        inCompound = false;
        pending = 0;
    };
    size_t i = 0;
    auto readName = [&] {
        const size_t start = i;
        while (i < text.size() && IsNameChar(text[i]))
            ++i;
        return std::string(text.substr(start, i - start));
    };
    while (i < text.size()) {
        const char c = text[i];
        if (IsSpace(c)) {
            finish();
            ++i;
        } else if (c == '>') {
            finish();
            pending = '>';
            ++i;
        } else if (c == '+' || c == '~') {
            return std::nullopt; // sibling combinators: left to Qt
        } else if (c == '*') {
            inCompound = true;
            ++i;
        } else if (c == '.') {
            ++i;
            current.Classes.push_back(readName());
            inCompound = true;
            ++classes;
        } else if (c == '#') {
            ++i;
            current.Id = readName();
            inCompound = true;
            ++ids;
        } else if (c == '[') {
            const auto close = text.find(']', i);
            i = close == std::string_view::npos ? text.size() : close + 1;
            current.Unsupported = true;
            inCompound = true;
            ++classes;
        } else if (c == ':') {
            ++i;
            if (i < text.size() && text[i] == ':')
                ++i;
            readName();
            if (i < text.size() && text[i] == '(') {
                const auto close = text.find(')', i);
                i = close == std::string_view::npos ? text.size() : close + 1;
            }
            current.Unsupported = true;
            inCompound = true;
            ++classes;
        } else if (IsNameChar(c)) {
            current.Tag = LowerAscii(readName());
            inCompound = true;
            ++tags;
        } else {
            return std::nullopt;
        }
    }
    finish();
    if (selector.Parts.empty())
        return std::nullopt;
    selector.Specificity = ids * 10000 + classes * 100 + tags;
    return selector;
}

// An empty list, or one holding "screen" or "all" anywhere, counts as screen: "screen and
// (min-width: 800px)" does, "print" does not.
bool ScreenMedia(std::string_view media) {
    const std::string m = LowerAscii(TrimView(media));
    return m.empty() || m.find("screen") != std::string::npos || m.find("all") != std::string::npos;
}

// room is what kMaxStyleRules leaves after the rules already held, so sheets parsed into one list
// share the limit. Each comma-separated selector is parsed apart, and unparseable ones are
// dropped. A rule with no selector or declaration left is not kept, though the walk has counted
// it.
TSheetCut ParseStyleSheet(std::string_view css, std::vector<TRule>& rules) {
    const std::string clean = WithoutComments(css);
    const size_t room = kMaxStyleRules > rules.size() ? kMaxStyleRules - rules.size() : 0;
    return WalkStyleSheet(
        clean, room,
        [&](std::string_view selectors, std::string_view body) {
            TRule rule;
            size_t start = 0;
            for (size_t i = 0; i <= selectors.size(); ++i) {
                if (i < selectors.size() && selectors[i] != ',')
                    continue;
                if (auto selector = ParseSelector(selectors.substr(start, i - start)))
                    rule.Selectors.push_back(std::move(*selector));
                start = i + 1;
            }
            rule.Declarations = ParseDeclarations(body);
            if (!rule.Selectors.empty() && !rule.Declarations.empty())
                rules.push_back(std::move(rule));
        },
        [](std::string_view) {});
}

// Each declaration becomes " name: value;" and a space ends the text, so an empty list gives one
// space.
std::string WriteDeclarations(const std::vector<TDeclaration>& list) {
    std::string out;
    for (const TDeclaration& d : list) {
        out += ' ';
        out += d.Name;
        out += ": ";
        out += d.Value;
        if (d.Important)
            out += " !important";
        out += ';';
    }
    return out + ' ';
}

// The sheet comes back without comments, the text between rules as it stands, and each declaration
// block replaced by NormaliseBlock's result. cut, when given, receives what the walk left out.
std::string NormaliseStyleSheet(std::string_view css, double baseFontPx, TSheetCut* cut,
                                size_t maxRules, double defaultFontPx) {
    const std::string clean = WithoutComments(css);
    std::string out;
    out.reserve(clean.size());
    const TSheetCut made = WalkStyleSheet(
        clean, maxRules,
        [&](std::string_view, std::string_view body) {
            out += NormaliseBlock(body, baseFontPx, defaultFontPx);
        },
        [&](std::string_view text) { out += text; });
    if (cut)
        *cut = made;
    return out;
}

// ---- the cascade ----

bool MatchCompound(const TCompound& part, const TStyledElement& element) {
    // An Unsupported compound matches nothing, so selectors with attributes or pseudo-classes
    // never apply. Tags compare exactly, while ids and classes ignore case. Every class of the
    // compound must be among the element's, and an empty compound (*) matches any element.
    if (part.Unsupported)
        return false;
    if (!part.Tag.empty() && part.Tag != element.Tag)
        return false;
    if (!part.Id.empty() && !EqualAscii(part.Id, element.Id))
        return false;
    for (const std::string& wanted : part.Classes) {
        bool found = false;
        for (const std::string& held : element.Classes)
            if (EqualAscii(wanted, held)) {
                found = true;
                break;
            }
        if (!found)
            return false;
    }
    return true;
}

// Rules are appended, so a rule's index follows source order across all Add calls. Each selector
// is filed under its rightmost compound's id, else its first class, else its tag, else "*", with
// ids and classes lower-cased.
void TStyleSet::Add(const std::vector<TRule>& rules) {
    for (const TRule& rule : rules) {
        const int index = static_cast<int>(Rules.size());
        Rules.push_back(rule);
        for (size_t s = 0; s < Rules.back().Selectors.size(); ++s) {
            const TCompound& last = Rules.back().Selectors[s].Parts.back();
            std::string key = !last.Id.empty()        ? IdKey(last.Id)
                              : !last.Classes.empty() ? ClassKey(last.Classes[0])
                              : !last.Tag.empty()     ? last.Tag
                                                      : "*";
            Index[key].push_back({index, static_cast<int>(s)});
        }
    }
}

std::string TStyleSet::IdKey(const std::string& id) {
    return "#" + LowerAscii(id);
}

std::string TStyleSet::ClassKey(const std::string& name) {
    return "." + LowerAscii(name);
}

// Each declaration is ranked by importance, specificity, rule index and place in the block.
// matched keeps pointers into rule, which must stay in place until Resolve has used them.
void TStyleSet::AddMatched(TMatched& matched, const TRule& rule, int specificity, int ruleIndex) {
    for (size_t d = 0; d < rule.Declarations.size(); ++d) {
        TRank rank;
        rank.Important = rule.Declarations[d].Important ? 1 : 0;
        rank.Specificity = specificity;
        rank.Rule = ruleIndex;
        rank.Position = static_cast<int>(d);
        matched.push_back({rank, &rule.Declarations[d]});
    }
}

// Inline declarations join with Inline set. The stable sort orders ranks ascending, keeping equal
// ranks in the order added. Expand then applies them in that order, so the highest-ranked
// declaration of each property is the one left in winners.
TWinners TStyleSet::Resolve(TMatched& matched,
                            const std::vector<TDeclaration>& inlineDeclarations) {
    for (size_t d = 0; d < inlineDeclarations.size(); ++d) {
        TRank rank;
        rank.Important = inlineDeclarations[d].Important ? 1 : 0;
        rank.Inline = 1;
        rank.Position = static_cast<int>(d);
        matched.push_back({rank, &inlineDeclarations[d]});
    }
    std::stable_sort(matched.begin(), matched.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    TWinners winners;
    for (const auto& [rank, declaration] : matched)
        Expand(declaration->Name, declaration->Value, winners);
    return winners;
}
