#include "document/PageNormaliser.h"

#include "document/MarkupText.h"
#include "document/MarkupTokenizer.h"
#include "document/PaddedPicture.h"
#include "document/StyleSheet.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <unordered_map>

namespace {

// Pixels between a link's icon and its text.
constexpr int kInlinePictureGap = 3;

// An open element: what selectors see of it, and what the rewrite computed for it.
struct TElement : TStyledElement {
    double FontPx = 16;
    TLineHeight Line;
    std::string Align; // computed text-align; empty for the default
    bool AlignFromCss = false;
    bool Renamed = false;   // a heading written as a styled block
    bool Flattened = false; // a table tag of a flattened table
    bool Wrapped = false;   // on a background: written inside a one-cell table
    double MarginBottom = 0;
    std::string Trailing;       // written before its end tag
    std::string WrittenAs;      // the tag it was written as, when not its own
    bool BlockEnded = false;    // a block inside it has just ended
    bool AnonymousOpen = false; // its text after that block is in a block written for it
};

TElement NamedElement(const std::string& tag) {
    TElement element;
    element.Tag = tag;
    return element;
}

bool IsVoid(const std::string& tag) {
    static const char* names[] = {"area",  "base", "basefont", "br",     "col",     "embed",
                                  "frame", "hr",   "img",      "input",  "isindex", "keygen",
                                  "link",  "meta", "param",    "source", "track",   "wbr"};
    for (const char* n : names)
        if (tag == n)
            return true;
    return false;
}

bool IsHeading(const std::string& tag) {
    return tag.size() == 2 && tag[0] == 'h' && tag[1] >= '1' && tag[1] <= '6';
}

// Blocks whose lines Qt lays out, so their alignment and line height are worth writing.
bool IsTextBlock(const std::string& tag) {
    static const char* names[] = {"p",      "div",     "li",  "dd", "dt", "blockquote",
                                  "center", "address", "pre", "td", "th", "caption"};
    for (const char* n : names)
        if (tag == n)
            return true;
    return IsHeading(tag);
}

// Elements whose align attribute means text alignment (on tables and pictures it floats them).
bool AlignIsTextAlign(const std::string& tag) {
    static const char* names[] = {"p",     "div",   "td",    "th",     "tr",
                                  "tbody", "thead", "tfoot", "caption"};
    for (const char* n : names)
        if (tag == n)
            return true;
    return IsHeading(tag);
}

// Elements laid out in lines of text, whose box Qt draws as the text's own.
bool IsInline(const std::string& tag) {
    static const char* names[] = {"a",    "span",    "em",     "strong", "b",    "i",   "u",
                                  "s",    "code",    "tt",     "kbd",    "samp", "var", "cite",
                                  "abbr", "acronym", "dfn",    "small",  "big",  "sub", "sup",
                                  "font", "q",       "strike", "label",  "mark", "ins", "del"};
    for (const char* n : names)
        if (tag == n)
            return true;
    return false;
}

bool IsTableTag(const std::string& tag) {
    return tag == "tr" || tag == "td" || tag == "th" || tag == "tbody" || tag == "thead" ||
           tag == "tfoot" || tag == "caption" || tag == "col" || tag == "colgroup";
}

std::string NormalAlign(std::string_view value) {
    const std::string v = LowerAscii(TrimView(value));
    if (v == "left" || v == "right" || v == "center" || v == "justify")
        return v;
    if (v == "start")
        return "left";
    if (v == "end")
        return "right";
    return {};
}

std::optional<int> PixelAttribute(const TToken& tag, std::string_view name) {
    const TAttribute* a = tag.Find(name);
    if (!a)
        return std::nullopt;
    const auto length = ParseLength(a->Value);
    if (!length || length->Value < 0 || (!length->Unit.empty() && length->Unit != "px"))
        return std::nullopt;
    return static_cast<int>(std::lround(std::min(length->Value, 16384.0)));
}

bool QuirksMode(std::string_view doctype) {
    if (doctype.empty())
        return true;
    const std::string d = LowerAscii(doctype);
    if (d.find("xhtml") != std::string::npos)
        return false;
    if (d.find("transitional") != std::string::npos || d.find("frameset") != std::string::npos)
        return d.find("http://") == std::string::npos;
    if (d.find("html 4.01") != std::string::npos || d.find("html 4.0") != std::string::npos)
        return false;
    const auto html = d.find("html");
    // "<!doctype html>" alone is the standards mode of today's pages.
    return !(html != std::string::npos && TrimView(d.substr(html + 4)) == ">");
}

// A start tag written again with some attributes replaced (a value) or removed (none), new ones
// added, and declarations appended to its style.
struct TTagEdit {
    std::string Name;
    std::map<std::string, std::optional<std::string>> Set;
    std::string Style;         // appended to the style attribute
    bool ReplaceStyle = false; // Style replaces the element's own
    bool Changed() const { return !Set.empty() || !Style.empty() || ReplaceStyle; }
};

std::string Quote(std::string_view value) {
    std::string out = "\"";
    for (char c : value)
        out += c == '"' ? std::string("&quot;") : std::string(1, c);
    return out + "\"";
}

void WriteTag(std::string& out, const TToken& tag, const TTagEdit& edit) {
    out += '<';
    out += edit.Name.empty() ? tag.Name : edit.Name;
    bool styleWritten = false;
    for (const TAttribute& a : tag.Attributes) {
        if (a.Name == "style" && (!edit.Style.empty() || edit.ReplaceStyle)) {
            if (styleWritten)
                continue;
            std::string style = edit.ReplaceStyle ? std::string() : std::string(a.Value);
            if (!style.empty() && TrimView(style).back() != ';')
                style += ';';
            style += edit.Style;
            out += " style=" + Quote(style);
            styleWritten = true;
            continue;
        }
        const auto it = edit.Set.find(a.Name);
        if (it != edit.Set.end()) {
            if (it->second)
                out += " " + a.Name + "=" + Quote(*it->second);
            continue;
        }
        out += ' ';
        out += a.Raw;
    }
    for (const auto& [name, value] : edit.Set)
        if (value && !tag.Find(name))
            out += " " + name + "=" + Quote(*value);
    if (!styleWritten && !edit.Style.empty())
        out += " style=" + Quote(edit.Style);
    if (tag.SelfClosing)
        out += " /";
    out += '>';
}

// A table's spacing, padding and border as Qt reads them (a number, maybe with an exponent),
// held to kMaxTableSpacing: Qt lays out a table of spacing 2^25 without end.
void HoldTableSpacing(const TToken& tag, TTagEdit& edit) {
    for (const char* name : {"cellspacing", "cellpadding", "border"}) {
        const TAttribute* a = tag.Find(name);
        if (!a)
            continue;
        const std::string value(TrimView(a->Value));
        char* end = nullptr;
        const double number = std::strtod(value.c_str(), &end);
        if (end != value.c_str() && !(std::abs(number) <= kMaxTableSpacing))
            edit.Set[name] = std::to_string(number < 0 ? 0 : kMaxTableSpacing);
    }
}

// A cell's padding from its style, each side held to kMaxTableSpacing the same way (a cell padded
// 2^25 pixels held Qt's layout for ever): an over-large side is written again at the limit.
void HoldCellPadding(const TWinners& winners, double fontPx, double rootPx, TTagEdit& edit) {
    const auto over = [&](std::string_view value) {
        for (const std::string_view part : SplitSpaces(value)) {
            const auto length = ParseLength(part);
            if (!length)
                continue;
            const auto px = LengthPx(*length, fontPx, rootPx);
            if (!(std::abs(px.value_or(length->Value)) <= kMaxTableSpacing))
                return true;
        }
        return false;
    };
    const std::string most = std::to_string(kMaxTableSpacing) + "px";
    for (const char* side :
         {"padding", "padding-top", "padding-right", "padding-bottom", "padding-left"})
        if (const auto it = winners.find(side); it != winners.end() && over(it->second))
            edit.Style += std::string(" ") + side + ": " + most + ";";
}

class TNormaliser {
public:
    TNormaliser(std::string_view html, double defaultFontPx, const TStyleSheetReader& reader)
        : Html(html), DefaultPx(defaultFontPx > 0 ? defaultFontPx : 16), Reader(reader) {}

    TNormalisedPage Run() {
        Gather();
        Rewrite();
        Page.BaseFontPx = BasePx;
        return std::move(Page);
    }

private:
    // Pass one: the style sheets in document order, the document mode and the body's font size.
    void Gather() {
        TTokenizer tokens(Html);
        TToken token;
        bool inStyle = false;
        bool styleApplies = true;
        std::vector<TRule> rules;
        std::vector<TDeclaration> bodyInline;
        TElement body = NamedElement("body");
        while (tokens.Next(token)) {
            if (token.Kind == TTokenKind::Doctype && !DoctypeSeen) {
                DoctypeSeen = true;
                Quirks = QuirksMode(token.Raw);
            } else if (token.Kind == TTokenKind::StartTag) {
                ++StartTags;
                inStyle = token.Name == "style" && !token.SelfClosing;
                if (inStyle) {
                    const TAttribute* media = token.Find("media");
                    styleApplies = !media || ScreenMedia(media->Value);
                }
                if (token.Name == "link" && IsStyleSheetLink(token)) {
                    const TAttribute* href = token.Find("href");
                    const TAttribute* media = token.Find("media");
                    if (href && !href->Value.empty() && Reader) {
                        const std::string name(href->Value);
                        if (SheetBytes >= kMaxDocumentBytes) {
                            Cut(TPageCut::TKind::StyleBytes, name);
                        } else if (auto css = Reader(name)) {
                            // Its url()s are the sheet's own, relative to its folder.
                            *css = RebaseUrls(*css, FolderPart(name));
                            SheetBytes += css->size();
                            if (!media || ScreenMedia(media->Value))
                                Cut(ParseStyleSheet(*css, rules), name);
                            LinkedSheets.push_back({name, *css});
                        }
                    }
                } else if (token.Name == "body" && !BodySeen) {
                    BodySeen = true;
                    body = ElementOf(token);
                    if (const TAttribute* style = token.Find("style"))
                        bodyInline = ParseDeclarations(style->Value);
                }
            } else if (token.Kind == TTokenKind::RawText && inStyle) {
                if (styleApplies)
                    Cut(ParseStyleSheet(token.Raw, rules), {});
                inStyle = false;
            } else if (token.Kind == TTokenKind::EndTag) {
                inStyle = false;
            }
        }
        if (!DoctypeSeen)
            Quirks = true;
        Styles.Add(rules);
        // The body's font size is what relative values in the sheets start from.
        std::vector<TElement> stack;
        stack.push_back(NamedElement("html"));
        stack.back().FontPx = DefaultPx;
        const TWinners htmlStyle = Styles.Cascade(stack, {});
        if (const auto it = htmlStyle.find("font-size"); it != htmlStyle.end())
            if (const auto px = FontSizePx(it->second, DefaultPx, DefaultPx, DefaultPx))
                stack.back().FontPx = *px;
        RootPx = stack.back().FontPx;
        stack.push_back(body);
        const TWinners bodyStyle = Styles.Cascade(stack, bodyInline);
        BasePx = RootPx;
        if (const auto it = bodyStyle.find("font-size"); it != bodyStyle.end())
            if (const auto px = FontSizePx(it->second, RootPx, DefaultPx, RootPx)) {
                BasePx = *px;
                BodyRelativeSize = IsRelativeFontSize(it->second);
            }
        BodyRelativeSize = BodyRelativeSize || RootPx != DefaultPx;
        QtRulesLeft = std::clamp<size_t>(
            static_cast<size_t>(kQtCascadePairs /
                                std::max<long>(1, std::min<long>(StartTags, kMaxElements))),
            kMinQtStyleRules, kMaxStyleRules);
        for (auto& [name, css] : LinkedSheets)
            Page.Sheets.push_back({name, NormaliseSheet(css, name)});
    }

    // A sheet for Qt's reader, within the rules the page has left.
    std::string NormaliseSheet(std::string_view css, const std::string& name) {
        TSheetCut cut;
        std::string out = NormaliseStyleSheet(css, BasePx, &cut, QtRulesLeft, DefaultPx);
        QtRulesLeft -= std::min(QtRulesLeft, cut.RulesKept);
        Cut(cut, name);
        return out;
    }

    void Cut(TPageCut::TKind kind, const std::string& sheet) {
        TPageCut cut{kind, sheet};
        if (std::find(Page.Cuts.begin(), Page.Cuts.end(), cut) == Page.Cuts.end())
            Page.Cuts.push_back(std::move(cut));
    }

    void Cut(const TSheetCut& cut, const std::string& sheet) {
        if (cut.Nesting)
            Cut(TPageCut::TKind::StyleNesting, sheet);
        if (cut.Rules)
            Cut(TPageCut::TKind::StyleRules, sheet);
    }

    // The folder part of a name as a page writes it, with its separator ("" for none).
    static std::string FolderPart(const std::string& name) {
        const auto cut = name.find_first_of("?#");
        const std::string path = name.substr(0, cut);
        const auto slash = path.find_last_of("/\\");
        return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    }

    static bool IsStyleSheetLink(const TToken& tag) {
        const TAttribute* rel = tag.Find("rel");
        if (!rel)
            return false;
        // An alternate sheet is one the reader of a browser may choose; it is not the page's look.
        bool sheet = false;
        for (std::string_view word : SplitSpaces(rel->Value)) {
            if (EqualAscii(word, "alternate"))
                return false;
            sheet = sheet || EqualAscii(word, "stylesheet");
        }
        return sheet;
    }

    static TElement ElementOf(const TToken& tag) {
        TElement element;
        element.Tag = tag.Name;
        if (const TAttribute* id = tag.Find("id"))
            element.Id = std::string(TrimView(id->Value));
        if (const TAttribute* cls = tag.Find("class"))
            for (std::string_view c : SplitSpaces(cls->Value))
                element.Classes.emplace_back(c);
        return element;
    }

    // Pass two: the page written again.
    void Rewrite() {
        Out.reserve(Html.size() + Html.size() / 8);
        TTokenizer tokens(Html);
        TToken token;
        std::string rawTextOf;
        TElement root = NamedElement("html");
        root.FontPx = RootPx;
        Stack.push_back(root);
        while (tokens.Next(token)) {
            switch (token.Kind) {
            case TTokenKind::StartTag:
                PreStart = false;
                rawTextOf = token.SelfClosing ? std::string() : token.Name;
                StartTag(token);
                break;
            case TTokenKind::EndTag:
                PreStart = false;
                rawTextOf.clear();
                EndTag(token);
                break;
            case TTokenKind::RawText:
                if (rawTextOf == "style")
                    Out += NormaliseSheet(token.Raw, {});
                else
                    Out += token.Raw;
                rawTextOf.clear();
                break;
            default:
                rawTextOf.clear();
                if (token.Kind == TTokenKind::Text) {
                    if (!TrimView(token.Raw).empty()) {
                        Previous = TSibling::None;
                        InlineAfterBlock();
                    }
                    if (PreDepth > 0)
                        WriteText(ListingLines(token.Raw));
                    else
                        WriteText(token.Raw);
                    PreStart = false;
                } else {
                    Out += token.Raw;
                }
                break;
            }
        }
        // Elements the page left open that were written differently are closed as written.
        while (Stack.size() > 1)
            Pop();
        Page.Html = std::move(Out);
        if (Styles.Exhausted())
            Cut(TPageCut::TKind::Cascade, {});
    }

    // Text as written, with a break opportunity in every run of kMaxWordBytes bytes without a
    // space (never inside a character reference), and a block of its own after a space (or a
    // break opportunity) once the current one holds kMaxParagraphBytes.
    void WriteText(std::string_view text) {
        size_t run = 0, written = 0, referenceAt = 0;
        bool inReference = false;
        const auto splitHere = [&](size_t end, const char* insert) {
            Out.append(text.substr(written, end - written));
            Out += insert;
            written = end;
        };
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            ++ParagraphBytes;
            if (IsSpace(c)) {
                run = 0;
                inReference = false;
                if (ParagraphBytes >= kMaxParagraphBytes) {
                    splitHere(i + 1, "<div>");
                    ParagraphBytes = 0;
                }
                continue;
            }
            if (c == '&') {
                inReference = true;
                referenceAt = i;
            } else if (c == ';' || i - referenceAt > 32) {
                inReference = false; // no reference is longer
            }
            if (++run >= kMaxWordBytes && !inReference) {
                const bool split = ParagraphBytes >= kMaxParagraphBytes;
                splitHere(i + 1, split ? "&#8203;<div>" : "&#8203;");
                run = 0;
                if (split)
                    ParagraphBytes = 0;
            }
        }
        Out.append(text.substr(written));
    }

    // A listing's line ends as line breaks: Qt makes each line of a wrapping listing a paragraph
    // of its own, with the listing's margins around every line. The line end right after the
    // start tag is not the listing's, as in browsers.
    std::string ListingLines(std::string_view text) {
        std::string out;
        out.reserve(text.size() + 64);
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            if (c != '\r' && c != '\n') {
                out += c;
                continue;
            }
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            if (PreStart && out.empty())
                continue;
            out += "<br>";
        }
        return out;
    }

    // A block written as one: the text after it starts a paragraph of its own.
    void BlockWritten(const std::string& tag) {
        if (IsTextBlock(tag) || IsTableTag(tag) || tag == "table" || tag == "ul" || tag == "ol" ||
            tag == "dl" || tag == "hr")
            ParagraphBytes = 0;
    }

    size_t FindOpen(const std::string& tag, bool withinTable) const {
        for (size_t i = Stack.size(); i-- > 1;) {
            if (Stack[i].Tag == tag)
                return i;
            if (withinTable && Stack[i].Tag == "table")
                return 0;
        }
        return 0;
    }

    // The open element inside the nearest scope boundary, for the closing rules of paragraphs.
    size_t FindInScope(const std::string& tag) const {
        for (size_t i = Stack.size(); i-- > 1;) {
            const std::string& t = Stack[i].Tag;
            if (t == tag)
                return i;
            if (t == "table" || t == "td" || t == "th" || t == "caption" || t == "button" ||
                t == "object" || t == "applet" || t == "marquee")
                return 0;
        }
        return 0;
    }

    void PopThrough(size_t index) {
        while (index > 0 && Stack.size() > index)
            Pop();
    }

    // Closes the top element; endTag is its own end tag when the page wrote one.
    void Pop(std::string_view endTag = {}) {
        const TElement& e = Stack.back();
        if (e.AnonymousOpen)
            Out += "</div>";
        Out += e.Trailing;
        if (e.Renamed)
            Out += "</div>";
        else if (!e.WrittenAs.empty())
            Out += "</" + e.WrittenAs + ">";
        else if (!e.Flattened)
            Out += endTag;
        if (!e.Flattened)
            BlockWritten(e.Tag);
        if (e.Wrapped) {
            Out += "</td></tr></table>";
            --WrapDepth;
        }
        if (e.Wrapped || (e.Tag == "table" && !e.Flattened)) {
            Previous = TSibling::Table;
            PreviousBottom = e.MarginBottom;
        } else if (IsTextBlock(e.Tag) || e.Tag == "ul" || e.Tag == "ol" || e.Tag == "dl") {
            Previous = TSibling::Block;
            PreviousBottom = e.MarginBottom;
        }
        if (e.Tag == "pre")
            --PreDepth;
        const bool block = IsTextBlock(e.Tag) || e.Tag == "ul" || e.Tag == "ol" || e.Tag == "dl";
        if (e.Tag == "table") {
            --TableDepth;
            if (e.Flattened)
                Out += "<br>";
        }
        Stack.pop_back();
        if (block && Stack.size() > 1 && HoldsBlocks(Stack.back().Tag))
            Stack.back().BlockEnded = true;
    }

    // Qt runs text that follows a block inside a block such as a div on into the last line of
    // that block ("<div><h1>Title</h1>text</div>" shows the text beside the title): that text
    // goes into a block of its own, written with nothing of its own to show.
    static bool HoldsBlocks(const std::string& tag) {
        return tag == "div" || tag == "blockquote" || tag == "li" || tag == "dd" || tag == "td" ||
               tag == "th" || tag == "center";
    }

    void InlineAfterBlock() {
        TElement& parent = Stack.back();
        if (!parent.BlockEnded || parent.AnonymousOpen || Stack.size() < 2)
            return;
        parent.BlockEnded = false;
        parent.AnonymousOpen = true;
        Out += "<div style=\"margin: 0px; padding: 0px; border: none; background-color: "
               "transparent; text-indent: 0px\">";
    }

    // A block starts where text after a block was put in a block of its own: that block ends.
    void BlockStarts() {
        TElement& parent = Stack.back();
        parent.BlockEnded = false;
        if (parent.AnonymousOpen) {
            parent.AnonymousOpen = false;
            Out += "</div>";
        }
    }

    // The closing that a start tag implies, as browsers do it.
    void CloseFor(const std::string& tag) {
        static const char* closesParagraph[] = {
            "address",  "article", "aside",  "blockquote", "center",  "dir", "div",  "dl",
            "fieldset", "figure",  "footer", "form",       "header",  "hr",  "main", "menu",
            "nav",      "ol",      "p",      "pre",        "section", "ul",  "li",   "dd",
            "dt",       "h1",      "h2",     "h3",         "h4",      "h5",  "h6"};
        bool closesP = tag == "table" && !Quirks;
        for (const char* t : closesParagraph)
            if (tag == t)
                closesP = true;
        if (closesP)
            PopThrough(FindInScope("p"));
        if (IsHeading(tag) && IsHeading(Stack.back().Tag))
            Pop();
        if (tag == "li") {
            for (size_t i = Stack.size(); i-- > 1;) {
                const std::string& t = Stack[i].Tag;
                if (t == "li") {
                    PopThrough(i);
                    break;
                }
                if (t == "ul" || t == "ol" || t == "table" || t == "td" || t == "th")
                    break;
            }
        } else if (tag == "dd" || tag == "dt") {
            for (size_t i = Stack.size(); i-- > 1;) {
                const std::string& t = Stack[i].Tag;
                if (t == "dd" || t == "dt") {
                    PopThrough(i);
                    break;
                }
                if (t == "dl" || t == "table")
                    break;
            }
        } else if (tag == "td" || tag == "th") {
            for (size_t i = Stack.size(); i-- > 1;) {
                const std::string& t = Stack[i].Tag;
                if (t == "td" || t == "th") {
                    PopThrough(i);
                    break;
                }
                if (t == "tr" || t == "table")
                    break;
            }
        } else if (tag == "tr" || tag == "tbody" || tag == "thead" || tag == "tfoot") {
            for (size_t i = Stack.size(); i-- > 1;) {
                const std::string& t = Stack[i].Tag;
                if (t == "tr" || t == "td" || t == "th" || t == "caption" ||
                    (tag != "tr" && (t == "tbody" || t == "thead" || t == "tfoot"))) {
                    PopThrough(i);
                    break;
                }
                if (t == "table")
                    break;
            }
        } else if (tag == "option" && Stack.back().Tag == "option") {
            Pop();
        }
    }

    bool InFlattenedTable() const {
        for (size_t i = Stack.size(); i-- > 1;)
            if (Stack[i].Tag == "table")
                return Stack[i].Flattened;
        return false;
    }

    void StartTag(const TToken& tag) {
        const std::string& name = tag.Name;
        if (name == "html" || name == "head" || name == "body") {
            if (name == "body")
                BodyTag(tag);
            else
                Out += tag.Raw;
            return;
        }
        const bool isVoid = IsVoid(name) || tag.SelfClosing;
        if (Elements >= kMaxElements || Depths >= kMaxElementDepths) {
            // Past the limit the tag goes and its text stays, apart from the next word; its end
            // tag goes with it.
            if (!isVoid)
                ++Dropped[name];
            Out += ' ';
            Cut(TPageCut::TKind::Elements, {});
            return;
        }
        ++Elements;
        Depths += static_cast<long>(Stack.size());
        if ((name == "td" || name == "th") && Cells < kMaxTableCells) {
            ++Cells;
        } else if ((IsTableTag(name) || name == "table") && Cells >= kMaxTableCells) {
            // Past the limit the open tables are closed and the tables' tags go: cells become
            // spaces, rows line breaks (text left inside a table outside its cells would cost Qt
            // a cell each).
            if (!TablesClosed) {
                TablesClosed = true;
                size_t outer = 0;
                for (size_t i = 1; i < Stack.size() && !outer; ++i)
                    if (Stack[i].Tag == "table")
                        outer = i;
                while (outer > 0 && Stack.size() > outer)
                    Pop("</" + Stack.back().Tag + ">");
            }
            if (name == "td" || name == "th")
                Out += ' ';
            else if (name == "tr" || name == "caption")
                Out += "<br>";
            if (!isVoid)
                ++Dropped[name];
            Cut(TPageCut::TKind::TableCells, {});
            return;
        }
        CloseFor(name);
        if (IsTextBlock(name) || name == "ul" || name == "ol" || name == "dl" || name == "table" ||
            name == "hr")
            BlockStarts();
        else if (IsInline(name) || name == "img" || name == "br")
            InlineAfterBlock();
        if (!isVoid && static_cast<int>(Stack.size()) >= kMaxElementNesting) {
            ++Dropped[name]; // too deep: the tag goes, its content stays
            return;
        }
        if (name == "table" && TableDepth + WrapDepth >= kMaxTableNesting) {
            TElement e = Stack.back();
            e.Tag = "table";
            e.Flattened = true;
            e.Renamed = false;
            e.WrittenAs.clear();
            e.Trailing.clear();
            e.Wrapped = false;
            Stack.push_back(e);
            ++TableDepth;
            Out += "<br>";
            return;
        }
        if (IsTableTag(name) && InFlattenedTable()) {
            if (name == "td" || name == "th")
                Out += ' ';
            else if (name == "tr" || name == "caption")
                Out += "<br>";
            if (!isVoid) {
                TElement e = Stack.back();
                e.Tag = name;
                e.Flattened = true;
                e.Renamed = false;
                e.WrittenAs.clear();
                e.Trailing.clear();
                e.Wrapped = false;
                Stack.push_back(e);
            }
            return;
        }

        TElement element = ElementOf(tag);
        std::vector<TDeclaration> inlineDeclarations;
        if (const TAttribute* style = tag.Find("style"))
            inlineDeclarations = ParseDeclarations(style->Value);
        Stack.push_back(element);
        TElement& e = Stack.back();
        const TElement& up = Stack[Stack.size() - 2];
        const TWinners winners = Styles.Cascade(Stack, inlineDeclarations);
        TTagEdit edit;

        // Font size.
        const auto fontSize = winners.find("font-size");
        std::optional<double> ownFontPx;
        if (fontSize != winners.end())
            ownFontPx = FontSizePx(fontSize->second, up.FontPx, DefaultPx, RootPx);
        if (ownFontPx)
            e.FontPx = *ownFontPx;
        else if (IsHeading(name))
            e.FontPx = up.FontPx * HeadingScale(name);
        else if (name == "small")
            e.FontPx = up.FontPx / 1.2;
        else if (name == "big")
            e.FontPx = up.FontPx * 1.2;
        else if (name == "table" && Quirks)
            e.FontPx = DefaultPx; // the quirk: tables start again from the default size
        else
            e.FontPx = up.FontPx;

        // Line height: computed where declared, inherited as pixels or as a factor.
        e.Line = up.Line;
        if (name == "table" && Quirks)
            e.Line = TLineHeight{};
        if (const auto it = winners.find("line-height"); it != winners.end())
            if (const auto line = ParseLineHeight(it->second, e.FontPx, RootPx))
                e.Line = *line;

        // Text alignment: the element's own rule, then its align attribute, then inherited.
        const TAttribute* alignAttribute = AlignIsTextAlign(name) ? tag.Find("align") : nullptr;
        const auto textAlign = winners.find("text-align");
        const std::string cssAlign =
            textAlign == winners.end() ? "" : NormalAlign(textAlign->second);
        if (!cssAlign.empty()) {
            e.Align = cssAlign;
            e.AlignFromCss = true;
        } else if (alignAttribute && !NormalAlign(alignAttribute->Value).empty()) {
            e.Align = NormalAlign(alignAttribute->Value);
            e.AlignFromCss = false;
        } else if (name == "center") {
            e.Align = "center";
            e.AlignFromCss = false;
        } else if (name == "table" && Quirks) {
            e.Align.clear();
            e.AlignFromCss = false;
        } else {
            e.Align = up.Align;
            e.AlignFromCss = up.AlignFromCss;
        }

        // Every heading: Qt's own heading sizes are not a browser's either.
        const bool heading = IsHeading(name);
        if (IsTextBlock(name) && name != "center") {
            if (!cssAlign.empty())
                edit.Set["align"] = cssAlign;
            else if (!alignAttribute && e.AlignFromCss && !e.Align.empty())
                edit.Set["align"] = e.Align;
            if (e.Line.Kind != TLineHeight::TKind::Normal && !heading)
                edit.Style += " line-height: " + Px(LineHeightPx(e.Line, e.FontPx)) + ";";
        }
        if (ownFontPx && !heading && IsRelativeFontSize(fontSize->second))
            edit.Style += " font-size: " + Px(*ownFontPx) + ";";
        else if (!ownFontPx && (name == "small" || name == "big")) {
            // Qt's own steps are not a browser's, and it lays them over any size written here.
            edit.Name = e.WrittenAs = "span";
            edit.Style += " font-size: " + Px(e.FontPx) + ";";
        }

        std::string before; // written in front of the element
        std::string after;  // written right after its start tag
        // Pictures of boxes: the sheets Qt reads have none (document/StyleSheet.h), nor will the
        // element's own style; each is written back below where Qt draws it as a browser does.
        std::vector<TDeclaration> ownStyle = inlineDeclarations;
        const bool ownPictures = WithoutBackgroundPictures(ownStyle);
        const TBackground background = BackgroundOf(winners);
        if (name == "pre") {
            // Printed on paper of a fixed width, a long line of a listing would be cut at the
            // edge: its lines wrap at the page's width instead, every word kept at its size.
            edit.Style += " white-space: pre-wrap;";
        }
        if (heading) {
            Restyle(tag, winners, e, edit);
            InlineBackground(background, e, edit, after);
        } else if (IsPaddedBlock(name))
            Padding(name, winners, e, edit, before);
        else if (IsInline(name))
            InlineBackground(background, e, edit, after);
        else if (!background.Image.empty() && !IsVoid(name))
            edit.Style += " background-image: " + UrlText(background.Image) + ";"; // Qt tiles it
        if (name == "img")
            Picture(tag, winners, e, edit);
        else if (name == "link" && IsStyleSheetLink(tag)) {
            // Qt loads a linked sheet only when its type is exactly "text/css".
            const TAttribute* type = tag.Find("type");
            if (!type ||
                (EqualAscii(TrimView(type->Value), "text/css") && type->Value != "text/css"))
                edit.Set["type"] = std::string("text/css");
        }
        if (!heading && !e.Wrapped && e.MarginBottom == 0) {
            double defaults[4];
            DefaultMargins(name, e.FontPx, defaults);
            e.MarginBottom = OwnMargin(winners, "margin-bottom", defaults[2], e.FontPx);
        }
        if (!heading && !e.Wrapped && Previous == TSibling::Table &&
            (IsTextBlock(name) || name == "ul" || name == "ol" || name == "dl")) {
            double defaults[4];
            DefaultMargins(name, e.FontPx, defaults);
            const double own = OwnMargin(winners, "margin-top", defaults[0], e.FontPx);
            if (const double top = BlockTop(own); top != own)
                edit.Style += " margin-top: " + Px(top) + ";";
        }
        if (name == "td" || name == "th")
            HoldCellPadding(winners, e.FontPx, RootPx, edit);
        if (name == "table") {
            ++TableDepth;
            HoldTableSpacing(tag, edit);
            const double own = OwnMargin(winners, "margin-top", 0, e.FontPx);
            if (const double top = SiblingTop(own); top != own)
                edit.Style += " margin-top: " + Px(top) + ";";
        }
        Previous = TSibling::None;

        if (ownPictures && !edit.ReplaceStyle) {
            edit.ReplaceStyle = true;
            edit.Style = WriteDeclarations(ownStyle) + edit.Style;
        }
        Out += before;
        if (edit.Changed())
            WriteTag(Out, tag, edit);
        else
            Out += tag.Raw;
        Out += after;
        BlockWritten(name);
        if (name == "pre" && !isVoid) {
            ++PreDepth;
            PreStart = true;
        }
        if (isVoid)
            Stack.pop_back();
    }

    static double HeadingScale(const std::string& tag) {
        static const double scales[] = {2.0, 1.5, 1.17, 1.0, 0.83, 0.67};
        return scales[tag[1] - '1'];
    }

    static double HeadingMarginEm(const std::string& tag) {
        static const double margins[] = {0.67, 0.83, 1.0, 1.33, 1.67, 2.33};
        return margins[tag[1] - '1'];
    }

    // A heading with its own font size becomes a block that carries all of its declarations,
    // since Qt keeps a heading's size whatever CSS says.
    void Restyle(const TToken& tag, const TWinners& winners, TElement& e, TTagEdit& edit) {
        e.Renamed = true;
        edit.Name = "div";
        edit.ReplaceStyle = true;
        std::string style;
        if (const auto it = winners.find("font"); it != winners.end())
            style += " font: " + it->second + ";";
        for (const auto& [property, value] : winners) {
            if (property == "font" || property == "font-size" || property == "line-height" ||
                property == "text-align" || property.rfind("margin-", 0) == 0 ||
                property == "background" || property == "background-image" ||
                property == "background-repeat" || property == "background-position" ||
                property == "background-attachment")
                continue;
            style += " " + property + ": " + value + ";";
        }
        style += " font-size: " + Px(e.FontPx) + ";";
        if (!winners.count("font-weight"))
            style += " font-weight: bold;";
        const double margin = HeadingMarginEm(tag.Name) * e.FontPx;
        for (const char* side : {"margin-top", "margin-bottom", "margin-left", "margin-right"}) {
            const auto it = winners.find(side);
            double px = (side == std::string("margin-top") || side == std::string("margin-bottom"))
                            ? margin
                            : 0;
            if (it != winners.end())
                if (const auto length = ParseLength(it->second))
                    if (const auto value = LengthPx(*length, e.FontPx, RootPx))
                        px = *value;
            if (side == std::string("margin-top"))
                px = BlockTop(px);
            style += std::string(" ") + side + ": " + Px(px) + ";";
            if (side == std::string("margin-bottom"))
                e.MarginBottom = px;
        }
        // A block rule the heading does not have would reach it as a block: the properties a
        // paragraph-like rule sets are put back to a heading's own.
        TElement asBlock = e;
        asBlock.Tag = "div";
        std::vector<TElement> probe(Stack.begin(), Stack.end() - 1);
        probe.push_back(asBlock);
        const TWinners blockRules = Styles.Cascade(probe, {});
        static const std::pair<const char*, const char*> neutral[] = {
            {"text-indent", "0px"},
            {"padding-top", "0px"},
            {"padding-bottom", "0px"},
            {"padding-left", "0px"},
            {"padding-right", "0px"},
            {"font-style", "normal"},
            {"background-color", "transparent"}};
        for (const auto& [property, value] : neutral)
            if (blockRules.count(property) && !winners.count(property))
                style += std::string(" ") + property + ": " + value + ";";
        if (e.Line.Kind != TLineHeight::TKind::Normal)
            style += " line-height: " + Px(LineHeightPx(e.Line, e.FontPx)) + ";";
        edit.Style = style;
    }

    static bool IsPaddedBlock(const std::string& tag) {
        return tag == "p" || tag == "div" || tag == "blockquote" || tag == "address" ||
               tag == "pre" || tag == "center" || tag == "dd" || tag == "dt";
    }

    // The top margin a table needs for Qt to leave the gap a browser leaves after its sibling.
    double SiblingTop(double own) const {
        if (Previous == TSibling::Block)
            return std::max(own, PreviousBottom);
        if (Previous == TSibling::Table)
            return std::max(0.0, std::max(own, PreviousBottom) - PreviousBottom);
        return own;
    }

    // The top margin a block needs after a table: Qt adds the table's bottom margin to it.
    double BlockTop(double own) const {
        if (Previous == TSibling::Table)
            return std::max(0.0, std::max(own, PreviousBottom) - PreviousBottom);
        return own;
    }

    double OwnMargin(const TWinners& winners, const char* side, double fallback,
                     double fontPx) const {
        const auto it = winners.find(side);
        if (it == winners.end())
            return fallback;
        if (const auto length = ParseLength(it->second))
            if (const auto px = LengthPx(*length, fontPx, RootPx))
                return std::clamp(*px, -4096.0, 4096.0);
        return fallback;
    }

    // A browser's own margins of a block: top, right, bottom, left in pixels.
    static void DefaultMargins(const std::string& tag, double fontPx, double margins[4]) {
        margins[0] = margins[1] = margins[2] = margins[3] = 0;
        if (tag == "p" || tag == "blockquote" || tag == "pre" || tag == "ul" || tag == "ol" ||
            tag == "dl")
            margins[0] = margins[2] = fontPx;
        if (tag == "blockquote")
            margins[1] = margins[3] = 40;
        if (tag == "dd")
            margins[3] = 40;
    }

    // Qt draws no padding around a block. Without a background it is margin all the same; on a
    // background the block goes into a one-cell table, whose cell padding Qt does draw.
    void Padding(const std::string& name, const TWinners& winners, TElement& e, TTagEdit& edit,
                 std::string& before) {
        static const char* sides[4] = {"-top", "-right", "-bottom", "-left"};
        double padding[4] = {0, 0, 0, 0};
        bool padded = false;
        for (int s = 0; s < 4; ++s) {
            const auto it = winners.find(std::string("padding") + sides[s]);
            if (it == winners.end())
                continue;
            if (const auto length = ParseLength(it->second))
                if (const auto px = LengthPx(*length, e.FontPx, RootPx))
                    padding[s] = ClampPx(*px);
            padded = padded || padding[s] > 0;
        }
        double margin[4];
        DefaultMargins(name, e.FontPx, margin);
        for (int s = 0; s < 4; ++s) {
            const auto it = winners.find(std::string("margin") + sides[s]);
            if (it == winners.end())
                continue;
            if (const auto length = ParseLength(it->second))
                if (const auto px = LengthPx(*length, e.FontPx, RootPx))
                    margin[s] = std::clamp(*px, -4096.0, 4096.0);
        }
        const TBackground background = BackgroundOf(winners);
        const bool painted = !background.Colour.empty() || !background.Image.empty();
        auto px = [](double v) { return Px(v); };
        if (!painted || TableDepth + WrapDepth + 1 >= kMaxTableNesting) {
            if (!background.Image.empty()) // Qt tiles it behind the block's text
                edit.Style += " background-image: " + UrlText(background.Image) + ";";
            if (!padded)
                return;
            for (int s = 0; s < 4; ++s)
                edit.Style +=
                    std::string(" margin") + sides[s] + ": " + px(margin[s] + padding[s]) + ";";
            edit.Style += " padding: 0px;";
            e.MarginBottom = margin[2] + padding[2];
            return;
        }
        e.Wrapped = true;
        ++WrapDepth;
        e.MarginBottom = margin[2];
        margin[0] = SiblingTop(margin[0]);
        // A picture repeated both ways is the table's own background, which Qt tiles as a
        // browser does; one drawn once (or along one edge, which Qt cannot) stands once at its
        // side of the box, the text beside it.
        const bool tiled =
            !background.Image.empty() && background.Repeat == TBackground::TRepeat::Both;
        std::string style = "margin-top: " + px(margin[0]) + "; margin-right: " + px(margin[1]) +
                            "; margin-bottom: " + px(margin[2]) + "; margin-left: " + px(margin[3]);
        before = "<table width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\"";
        if (!background.Colour.empty()) {
            before += " bgcolor=" + Quote(background.Colour);
            style += "; background-color: " + background.Colour;
        }
        if (tiled)
            before += " background=" + Quote(background.Image);
        before += " style=" + Quote(style) + "><tr><td style=\"padding: " + px(padding[0]) + " " +
                  px(padding[1]) + " " + px(padding[2]) + " " + px(padding[3]) + "\">";
        if (!background.Image.empty() && !tiled)
            before += "<img src=" + Quote(background.Image) +
                      (background.Horizontal > 0 ? " align=\"right\">" : " align=\"left\">");
        edit.Style += " margin: 0px; padding: 0px; background-color: transparent;";
    }

    // Qt draws an inline box's picture tiled across its text, whatever the page asks, so an
    // icon meant to stand once beside a link covers the link. Drawn once, it is a picture
    // beside the text: before it for a picture on the left or centre, after it for one on the
    // right. A picture the page tiles itself is left to Qt, which tiles it as a browser does.
    void InlineBackground(const TBackground& background, TElement& e, TTagEdit& edit,
                          std::string& after) const {
        if (background.Image.empty())
            return;
        if (background.Repeat == TBackground::TRepeat::Both) {
            edit.Style += " background-image: " + UrlText(background.Image) + ";";
            return;
        }
        after = IconBeside(background, e);
    }

    // A picture drawn once beside a line of text: before it for a picture on the left or centre,
    // after it (into e's end) for one on the right.
    std::string IconBeside(const TBackground& background, TElement& e) const {
        TPaddedPicture icon;
        icon.Source = background.Image;
        const bool right = background.Horizontal > 0;
        (right ? icon.Left : icon.Right) = kInlinePictureGap;
        const char* align = background.Vertical < 0    ? "top"
                            : background.Vertical == 0 ? "middle"
                                                       : "baseline";
        const std::string picture = "<img src=" + Quote(PaddedPictureName(icon)) +
                                    " style=\"vertical-align: " + align + "\">";
        if (!right)
            return picture;
        e.Trailing = picture;
        return {};
    }

    // Floats from CSS become the align attribute; spacing becomes padding drawn into the
    // picture.
    void Picture(const TToken& tag, const TWinners& winners, const TElement& e, TTagEdit& edit) {
        if (const auto it = winners.find("float"); it != winners.end()) {
            const std::string f = LowerAscii(TrimView(it->second));
            if (f == "left" || f == "right")
                edit.Set["align"] = f;
            else if (f == "none")
                if (const TAttribute* align = tag.Find("align"))
                    if (EqualAscii(align->Value, "left") || EqualAscii(align->Value, "right"))
                        edit.Set["align"] = std::nullopt;
        }
        const int hspace = PixelAttribute(tag, "hspace").value_or(0);
        const int vspace = PixelAttribute(tag, "vspace").value_or(0);
        int sides[4] = {vspace, hspace, vspace, hspace}; // top, right, bottom, left
        const char* names[4] = {"margin-top", "margin-right", "margin-bottom", "margin-left"};
        for (int s = 0; s < 4; ++s) {
            const auto it = winners.find(names[s]);
            if (it == winners.end())
                continue;
            if (const auto length = ParseLength(it->second))
                if (const auto px = LengthPx(*length, e.FontPx, RootPx))
                    sides[s] = static_cast<int>(std::lround(ClampPx(*px)));
        }
        const TAttribute* src = tag.Find("src");
        if (!src || src->Value.empty() || (!sides[0] && !sides[1] && !sides[2] && !sides[3]))
            return;
        TPaddedPicture padded;
        padded.Source = std::string(src->Value);
        padded.Top = sides[0];
        padded.Right = sides[1];
        padded.Bottom = sides[2];
        padded.Left = sides[3];
        const auto width = PixelAttribute(tag, "width");
        const auto height = PixelAttribute(tag, "height");
        padded.Width = width.value_or(0);
        padded.Height = height.value_or(0);
        edit.Set["src"] = PaddedPictureName(padded);
        if (width)
            edit.Set["width"] = std::to_string(*width + padded.Left + padded.Right);
        if (height)
            edit.Set["height"] = std::to_string(*height + padded.Top + padded.Bottom);
        edit.Set["hspace"] = std::nullopt;
        edit.Set["vspace"] = std::nullopt;
    }

    // The body's margins go to the root frame, where they hold floats too.
    void BodyTag(const TToken& tag) {
        TElement element = ElementOf(tag);
        element.FontPx = BasePx;
        std::vector<TDeclaration> inlineDeclarations;
        if (const TAttribute* style = tag.Find("style"))
            inlineDeclarations = ParseDeclarations(style->Value);
        std::string picture;
        if (Stack.size() == 1 && !BodyOpen) {
            BodyOpen = true;
            Stack.push_back(element);
            const TWinners winners = Styles.Cascade(Stack, inlineDeclarations);
            TElement& e = Stack.back();
            picture = BackgroundOf(winners).Image;
            if (const auto it = winners.find("line-height"); it != winners.end())
                if (const auto line = ParseLineHeight(it->second, e.FontPx, RootPx))
                    e.Line = *line;
            if (const auto it = winners.find("text-align"); it != winners.end()) {
                e.Align = NormalAlign(it->second);
                e.AlignFromCss = !e.Align.empty();
            }
            TPageMargins& m = Page.Margins;
            auto attribute = [&](const char* name, int& side) {
                if (const auto px = PixelAttribute(tag, name))
                    side = std::min(*px, 4096);
            };
            attribute("marginwidth", m.Left);
            attribute("marginwidth", m.Right);
            attribute("marginheight", m.Top);
            attribute("marginheight", m.Bottom);
            attribute("leftmargin", m.Left);
            attribute("rightmargin", m.Right);
            attribute("topmargin", m.Top);
            attribute("bottommargin", m.Bottom);
            const std::pair<const char*, int*> sides[] = {{"margin-left", &m.Left},
                                                          {"margin-top", &m.Top},
                                                          {"margin-right", &m.Right},
                                                          {"margin-bottom", &m.Bottom}};
            for (const auto& [name, side] : sides) {
                const auto it = winners.find(name);
                if (it == winners.end())
                    continue;
                if (const auto length = ParseLength(it->second))
                    if (const auto px = LengthPx(*length, e.FontPx, RootPx))
                        *side = static_cast<int>(std::lround(ClampPx(*px)));
            }
        }
        TTagEdit edit;
        if (WithoutBackgroundPictures(inlineDeclarations)) {
            edit.ReplaceStyle = true;
            edit.Style = WriteDeclarations(inlineDeclarations);
        }
        edit.Style += " margin: 0px;";
        if (!picture.empty()) // the page's backdrop: Qt tiles it, as a browser does
            edit.Style += " background-image: " + UrlText(picture) + ";";
        // A keyword or relative size of the body is a browser's, in pixels: Qt's own keyword
        // sizes are smaller.
        if (Stack.size() == 2 && BodyRelativeSize)
            edit.Style += " font-size: " + Px(BasePx) + ";";
        WriteTag(Out, tag, edit);
    }

    void EndTag(const TToken& tag) {
        const std::string& name = tag.Name;
        if (auto it = Dropped.find(name); it != Dropped.end() && it->second > 0) {
            --it->second;
            return;
        }
        if (name == "html" || name == "head" || name == "body") {
            Out += tag.Raw;
            return;
        }
        const size_t open = FindOpen(name, IsTableTag(name));
        if (open == 0) {
            Out += tag.Raw;
            return;
        }
        // The elements above it are closed first, as the page implies.
        while (Stack.size() > open + 1)
            Pop();
        Pop(tag.Raw);
    }

    std::string_view Html;
    double DefaultPx;
    const TStyleSheetReader& Reader;
    TStyleSet Styles;
    std::vector<std::pair<std::string, std::string>> LinkedSheets;
    size_t SheetBytes = 0;
    size_t QtRulesLeft = kMaxStyleRules;
    int Elements = 0;
    long Depths = 0;
    size_t ParagraphBytes = 0; // text written since the last block began or ended
    long StartTags = 0;        // in the whole page, counted by the first pass
    int Cells = 0;
    bool TablesClosed = false;
    bool DoctypeSeen = false;
    bool Quirks = true;
    bool BodySeen = false;
    bool BodyOpen = false;
    double RootPx = 16;
    double BasePx = 16;
    bool BodyRelativeSize = false; // the body's size is written in pixels
    std::vector<TElement> Stack;
    int TableDepth = 0;
    int WrapDepth = 0;     // blocks open inside tables written around them
    int PreDepth = 0;      // listings open
    bool PreStart = false; // nothing written yet inside the listing just opened
    // What ended just before the current tag, for the margins between siblings that Qt does
    // not collapse: it drops a block's bottom margin before a table, and adds a table's to the
    // next table's.
    enum class TSibling { None, Block, Table } Previous = TSibling::None;
    double PreviousBottom = 0;
    std::unordered_map<std::string, int> Dropped;
    std::string Out;
    TNormalisedPage Page;
};

} // namespace

TNormalisedPage NormalisePage(std::string_view html, double defaultFontPx,
                              const TStyleSheetReader& readSheet) {
    return TNormaliser(html, defaultFontPx, readSheet).Run();
}
