// The page normaliser between a document's bytes and Qt's text document: line heights, text
// alignment, headings, picture spacing, body margins, style sheet links, nesting limits, and
// malformed pages.

#include "document/PageNormaliser.h"
#include "document/PaddedPicture.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

TNormalisedPage Normalise(const std::string& html,
                          const std::map<std::string, std::string>& sheets = {}) {
    // The base font size is 16px, so 150% or 1.5em comes to 24px in the cases below. The loader
    // returns the text of a named sheet and nothing for any href it does not know.
    return NormalisePage(html, 16, [&](const std::string& href) -> std::optional<std::string> {
        const auto it = sheets.find(href);
        if (it == sheets.end())
            return std::nullopt;
        return it->second;
    });
}

// The search resumes one character past each hit, so overlapping matches all count: "aa" is found
// twice in "aaa".
size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The start tag of the first element that carries the marker text right after it.
std::string TagBefore(const std::string& html, const std::string& marker) {
    // An empty result means the marker is missing.
    const auto at = html.find(marker);
    if (at == std::string::npos)
        return {};
    // Searches back from the marker to the nearest "<", so for "<p style=…>X" it returns "<p
    // style=…>". If a closing tag stood right before the marker, that tag would be returned
    // instead.
    const auto open = html.rfind('<', at);
    return open == std::string::npos ? std::string() : html.substr(open, at - open);
}

struct TLineCase {
    const char* Css;
    const char* Html;
    const char* Expected; // in the tag before "X"
};

// For a 16px base: 150%, 1.5em and 1.5 each give 24px. With font-size 20px, 150% gives 30px. A
// factor of 2 on the div times the p's 10px gives 20px. 200% on the div is fixed there at 32px,
// and the 10px child keeps it. An inline 125% gives 20px.
TEST(PageNormaliserTest, LineHeightsBecomePixelsOnTextBlocks) {
    const TLineCase cases[] = {
        {"p { line-height: 150% }", "<p>X</p>", "line-height: 24px"},
        {"p { line-height: 1.5em }", "<p>X</p>", "line-height: 24px"},
        {"p { line-height: 1.5 }", "<p>X</p>", "line-height: 24px"},
        {"p { line-height: 20px }", "<p>X</p>", "line-height: 20px"},
        // Per cent and em are taken of the element's own font size.
        {"p { font-size: 20px; line-height: 150% }", "<p>X</p>", "line-height: 30px"},
        // A bare factor inherits as a factor: the child's own size counts.
        {"div { line-height: 2 } p { font-size: 10px }", "<div><p>X</p></div>",
         "line-height: 20px"},
        // A percentage inherits as the pixels computed where it was declared.
        {"div { line-height: 200% } p { font-size: 10px }", "<div><p>X</p></div>",
         "line-height: 32px"},
        {"", "<p style=\"line-height: 125%\">X</p>", "line-height: 20px"},
        {"body { line-height: 150% }", "<body><p>X</p></body>", "line-height: 24px"},
    };
    for (const TLineCase& c : cases) {
        SCOPED_TRACE(std::string(c.Css) + " | " + c.Html);
        // The style sheet goes in the head, and the case's markup follows as the page's content.
        const auto page = Normalise(std::string("<html><head><style>") + c.Css + "</style></head>" +
                                    c.Html + "</html>");
        // Only the start tag right before "X" is checked, so the pixel value must be written onto
        // that element itself.
        EXPECT_NE(TagBefore(page.Html, "X").find(c.Expected), std::string::npos) << page.Html;
    }
}

struct TAlignCase {
    const char* Css;
    const char* Html;
    const char* Expected; // the align attribute of the tag before "X"; "" for none
};

// The CSS text-align must reach the output as an align attribute on the element.
TEST(PageNormaliserTest, CssTextAlignBecomesTheAlignAttribute) {
    const TAlignCase cases[] = {
        {"p { text-align: justify }", "<p>X</p>", "justify"},
        {".j { text-align: justify }", "<p class=\"j\">X</p>", "justify"},
        {"", "<p style=\"text-align: right\">X</p>", "right"},
        // The style sheet beats the attribute, as in a browser.
        {"p { text-align: justify }", "<p align=\"left\">X</p>", "justify"},
        // An inherited alignment from CSS reaches the inner block.
        {"div { text-align: center }", "<div><p>X</p></div>", "center"},
        {"", "<p align=\"right\">X</p>", "right"},
        {"", "<p>X</p>", ""},
    };
    for (const TAlignCase& c : cases) {
        SCOPED_TRACE(std::string(c.Css) + " | " + c.Html);
        const auto page =
            Normalise(std::string("<style>") + c.Css + "</style><body>" + c.Html + "</body>");
        const std::string tag = TagBefore(page.Html, "X");
        if (*c.Expected) {
            EXPECT_NE(tag.find(std::string("align=\"") + c.Expected + "\""), std::string::npos)
                << tag;
        } else {
            EXPECT_EQ(tag.find("align"), std::string::npos) << tag;
        }
        // Exactly one align attribute. When CSS beats an existing align="left", the value is
        // replaced, not added beside it.
        EXPECT_EQ(Count(tag, "align="), *c.Expected ? 1u : 0u) << tag;
    }
}

// The h1 becomes a div carrying the declared size, a bold weight and the colour. No h1 tag remains
// open or closed.
TEST(PageNormaliserTest, AHeadingWithAFontSizeBecomesAStyledBlock) {
    const auto page = Normalise("<style>h1 { font-size: 20px; color: #800000 }</style>"
                                "<body><h1>Title</h1><p>after</p></body>");
    const std::string tag = TagBefore(page.Html, "Title");
    EXPECT_EQ(tag.rfind("<div", 0), 0u) << page.Html;
    EXPECT_NE(tag.find("font-size: 20px"), std::string::npos) << tag;
    EXPECT_NE(tag.find("font-weight: bold"), std::string::npos) << tag;
    EXPECT_NE(tag.find("color: #800000"), std::string::npos) << tag;
    // Closed as written, and the page goes on as a paragraph.
    EXPECT_NE(page.Html.find("Title</div>"), std::string::npos) << page.Html;
    EXPECT_EQ(Count(page.Html, "<h1"), 0u);
    EXPECT_EQ(Count(page.Html, "</h1>"), 0u);
    // The paragraph after the heading is written back bare, so the heading's styling does not leak
    // onto it.
    EXPECT_EQ(TagBefore(page.Html, "after"), "<p>");

    // A relative size is taken of the parent's: 1.5em of a 20px body.
    const auto relative = Normalise("<style>body { font-size: 20px } h2 { font-size: 1.5em }"
                                    "</style><body><h2>X</h2></body>");
    // 1.5em of the body's 20px gives 30px.
    EXPECT_NE(TagBefore(relative.Html, "X").find("font-size: 30px"), std::string::npos)
        << relative.Html;
}

// Horizontal and vertical spacing, or CSS margins, move into a padded picture name in src. The
// tag's size grows by the padding: width 10+5+5=20 and height 20+3+3=26. "margin: 1px 2px 3px 4px"
// is top, right, bottom, left, so Left 4, Top 1, Right 2, Bottom 3. A single margin-left overrides
// only the left side; the other sides keep hspace or vspace 9.
TEST(PageNormaliserTest, PictureSpacingBecomesPaddingOfThePicture) {
    struct TCase {
        const char* Html;
        TPaddedPicture Expected;
        const char* Width;
        const char* Height;
    } cases[] = {
        {"<img src=\"pic/a.png\" hspace=\"5\" vspace=\"3\" width=\"10\" height=\"20\">",
         {"pic/a.png", 5, 3, 5, 3, 10, 20},
         "20",
         "26"},
        {"<img src=\"a.gif\" hspace=4>", {"a.gif", 4, 0, 4, 0, 0, 0}, nullptr, nullptr},
        {"<img src=\"a.gif\" style=\"margin: 1px 2px 3px 4px\">",
         {"a.gif", 4, 1, 2, 3, 0, 0},
         nullptr,
         nullptr},
        // CSS margins beat hspace and vspace.
        {"<img src=\"a.gif\" hspace=9 vspace=9 style=\"margin-left: 2px\">",
         {"a.gif", 2, 9, 9, 9, 0, 0},
         nullptr,
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Html);
        const auto page = Normalise(std::string("<body>") + c.Html + "</body>");
        const auto start = page.Html.find("<img");
        ASSERT_NE(start, std::string::npos) << page.Html;
        // The tag from "<img" through its closing ">".
        const std::string tag = page.Html.substr(start, page.Html.find('>', start) - start + 1);
        EXPECT_EQ(tag.find("hspace"), std::string::npos) << tag;
        EXPECT_EQ(tag.find("vspace"), std::string::npos) << tag;
        const auto src = tag.find("src=\"");
        ASSERT_NE(src, std::string::npos) << tag;
        const auto end = tag.find('"', src + 5);
        // Takes the quoted src value, which begins five characters after `src="`.
        const auto padded = ParsePaddedPictureName(tag.substr(src + 5, end - src - 5));
        ASSERT_TRUE(padded.has_value()) << tag;
        EXPECT_EQ(padded->Source, c.Expected.Source);
        EXPECT_EQ(padded->Left, c.Expected.Left);
        EXPECT_EQ(padded->Top, c.Expected.Top);
        EXPECT_EQ(padded->Right, c.Expected.Right);
        EXPECT_EQ(padded->Bottom, c.Expected.Bottom);
        EXPECT_EQ(padded->Width, c.Expected.Width);
        EXPECT_EQ(padded->Height, c.Expected.Height);
        // Width and height are checked only in the case that gives them; the other cases set no
        // size.
        if (c.Width) {
            EXPECT_NE(tag.find(std::string("width=\"") + c.Width + "\""), std::string::npos) << tag;
        }
        if (c.Height) {
            EXPECT_NE(tag.find(std::string("height=\"") + c.Height + "\""), std::string::npos)
                << tag;
        }
    }
    // A picture without spacing is left as written.
    const auto plain = Normalise("<body><img src=\"a.gif\" width=3></body>");
    // Without spacing, the tag must survive byte for byte, unquoted width included.
    EXPECT_NE(plain.Html.find("<img src=\"a.gif\" width=3>"), std::string::npos) << plain.Html;
}

// The page margins default to 8px each. leftmargin and topmargin set only their own side.
// marginwidth sets left and right, and marginheight sets top and bottom. "margin: 10px 20px" gives
// 10 for top and bottom and 20 for left and right. A CSS margin of 0 beats leftmargin=30. 2em is
// 32px at the 16px base. 99999px is held to 4096.
TEST(PageNormaliserTest, BodyMarginsGoToThePageMargins) {
    struct TCase {
        const char* Head;
        const char* Body;
        TPageMargins Expected;
    } cases[] = {
        {"", "<body>", {8, 8, 8, 8}},
        {"", "<body leftmargin=0 topmargin=5>", {0, 5, 8, 8}},
        {"", "<body marginwidth=\"3\" marginheight=\"4\">", {3, 4, 3, 4}},
        {"<style>body { margin: 10px 20px }</style>", "<body>", {20, 10, 20, 10}},
        {"<style>body { margin: 0 }</style>", "<body leftmargin=30>", {0, 0, 0, 0}},
        {"", "<body style=\"margin-left: 2em\">", {32, 8, 8, 8}},
        {"", "<body style=\"margin: 99999px\">", {4096, 4096, 4096, 4096}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Head) + c.Body);
        const auto page = Normalise(std::string("<html><head>") + c.Head + "</head>" + c.Body +
                                    "<p>text</p></body></html>");
        EXPECT_EQ(page.Margins.Left, c.Expected.Left);
        EXPECT_EQ(page.Margins.Top, c.Expected.Top);
        EXPECT_EQ(page.Margins.Right, c.Expected.Right);
        EXPECT_EQ(page.Margins.Bottom, c.Expected.Bottom);
        // The body's own margins are left to the root frame.
        const auto body = page.Html.find("<body");
        ASSERT_NE(body, std::string::npos);
        // The tag is cut before its ">", so finding `margin: 0px;"` shows the style attribute ends
        // with the body's margins reset.
        const std::string tag = page.Html.substr(body, page.Html.find('>', body) - body);
        EXPECT_NE(tag.find("margin: 0px;\""), std::string::npos) << page.Html;
    }
}

// Only links whose rel is stylesheet, in any case, are loaded, in page order; the icon is neither
// asked for nor changed. The untyped link gets type="text/css" appended at its end. The mixed-case
// type is lower-cased in place. The sheet the loader cannot supply adds no entry to Sheets.
TEST(PageNormaliserTest, AStyleSheetLinkWithoutATypeIsGivenOne) {
    std::vector<std::string> asked;
    const std::string html = "<html><head><link rel=\"stylesheet\" href=\"css/s.css\">"
                             "<link rel=\"StyleSheet\" type=\"TEXT/CSS\" href=\"t.css\">"
                             "<link rel=\"icon\" href=\"i.ico\"></head>"
                             "<body><p class=\"w\">X</p></body></html>";
    const auto page =
        NormalisePage(html, 16, [&](const std::string& href) -> std::optional<std::string> {
            asked.push_back(href);
            if (href == "css/s.css")
                return std::string(".w { text-align: justify; line-height: 150% }");
            return std::nullopt;
        });
    EXPECT_EQ(asked, (std::vector<std::string>{"css/s.css", "t.css"}));
    EXPECT_NE(page.Html.find("<link rel=\"stylesheet\" href=\"css/s.css\" type=\"text/css\">"),
              std::string::npos)
        << page.Html;
    EXPECT_NE(page.Html.find("type=\"text/css\" href=\"t.css\""), std::string::npos) << page.Html;
    EXPECT_NE(page.Html.find("<link rel=\"icon\" href=\"i.ico\">"), std::string::npos);
    // The linked sheet's rules reach the page, and the sheet is handed back normalised.
    EXPECT_NE(TagBefore(page.Html, "X").find("align=\"justify\""), std::string::npos) << page.Html;
    ASSERT_EQ(page.Sheets.size(), 1u);
    EXPECT_EQ(page.Sheets[0].first, "css/s.css");
    // The returned sheet has its 150% line height written as 24px, the same conversion the page's
    // own styles get.
    EXPECT_NE(page.Sheets[0].second.find("line-height: 24px"), std::string::npos);
}

// Twenty nested tables, each with text in its cell. Only kMaxTableNesting tables remain, every row
// and cell tag stays balanced, and each cell's text survives.
TEST(PageNormaliserTest, DeepTablesAreFlattenedKeepingTheirText) {
    constexpr int kLevels = 20;
    std::string html = "<body>";
    for (int i = 0; i < kLevels; ++i)
        html += "<table><tr><td>cell" + std::to_string(i) + " ";
    for (int i = 0; i < kLevels; ++i)
        html += "</td></tr></table>";
    html += "<p>after</p></body>";
    const auto page = Normalise(html);
    EXPECT_EQ(Count(page.Html, "<table"), static_cast<size_t>(kMaxTableNesting));
    EXPECT_EQ(Count(page.Html, "</table>"), static_cast<size_t>(kMaxTableNesting));
    EXPECT_EQ(Count(page.Html, "<td"), Count(page.Html, "</td>"));
    EXPECT_EQ(Count(page.Html, "<tr"), Count(page.Html, "</tr>"));
    for (int i = 0; i < kLevels; ++i)
        EXPECT_NE(page.Html.find("cell" + std::to_string(i) + " "), std::string::npos) << i;
    // The flattened text stays inside the innermost real table; the page goes on after all.
    const auto lastTableEnd = page.Html.rfind("</table>");
    // All text from the dropped levels, down to the deepest, sits before the last closing table
    // tag.
    EXPECT_LT(page.Html.find("cell19"), lastTableEnd);
    EXPECT_GT(page.Html.find("<p>after</p>"), lastTableEnd);
}

// Nesting deeper than kMaxElementNesting by 100 pairs of div and b. The kept tags must number no
// more than the limit and fewer than four below it. Every kept tag must stay closed, and the text
// inside and after must remain.
TEST(PageNormaliserTest, ElementsTooDeepAreDroppedKeepingTheirText) {
    constexpr int kLevels = kMaxElementNesting + 100;
    std::string html = "<body>";
    for (int i = 0; i < kLevels; ++i)
        html += "<div><b>";
    html += "deep";
    for (int i = 0; i < kLevels; ++i)
        html += "</b></div>";
    html += "<p>after</p></body>";
    const auto page = Normalise(html);
    const size_t divs = Count(page.Html, "<div");
    const size_t bolds = Count(page.Html, "<b>");
    EXPECT_LE(divs + bolds, static_cast<size_t>(kMaxElementNesting));
    EXPECT_GT(divs + bolds, static_cast<size_t>(kMaxElementNesting) - 4);
    EXPECT_EQ(Count(page.Html, "</div>"), divs);
    EXPECT_EQ(Count(page.Html, "</b>"), bolds);
    EXPECT_NE(page.Html.find("deep"), std::string::npos);
    EXPECT_NE(page.Html.find("<p>after</p>"), std::string::npos);
}

// Each broken page must normalise without throwing, and the named text must stay in the output.
TEST(PageNormaliserTest, MalformedPagesNeverBreakTheLoader) {
    struct TCase {
        std::string Html;
        const char* Kept; // a text that must stay in the page; empty for none
    } cases[] = {
        {"<p>unclosed <b>bold <i>italic", "italic"},
        {"a < b and c<d", "a < b and c<d"},
        {"<", "<"},
        {"text <", "text <"},
        {"</", "</"},
        {"<!-- never closed <p>hidden", ""},
        {"<!--", ""},
        {"<!", ""},
        {"<p class=\"open>value", ""},
        {"<img src=", ""},
        {"<img src='a.png", ""},
        {"<table><tr><td>cell", "cell"},
        {"</td></tr></table>stray ends", "stray ends"},
        {"<style>p { line-height: 150%", ""},
        {"<style>p { line-height: 150% }</style><p>text", "text"},
        {"<script>if (a < b) {", ""},
        {"<h1 style=\"font-size:\">head", "head"},
        {"<p style=\"line-height: 1e999%; font-size: -5px\">huge", "huge"},
        {"<p style=\"line-height: 99999999999\">big", "big"},
        {"<body style=\"margin: 1px 2px 3px 4px 5px\">x", "x"},
        {"<li><li><dd><dt><option><option>items", "items"},
        {"<h1><h2><h3>heads</h1>", "heads"},
        {"<img src=\"a.gif\" hspace=\"-5\" vspace=\"99999999999999\">", ""},
        {std::string("nul\0byte<p\0>", 12), "nul"},
        {"<style>@media screen { p { color: red }</style>", ""},
        {"<style>@media { { { }</style><p>x", "x"},
        {"<style>p:not( { color: red } a[ { }</style><p>y", "y"},
        {"\xEF\xBB\xBF<html><body>\xC0\xC1", "\xC0\xC1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Html);
        TNormalisedPage page;
        EXPECT_NO_THROW(page = Normalise(c.Html));
        if (*c.Kept) {
            EXPECT_NE(page.Html.find(c.Kept), std::string::npos) << page.Html;
        }
        // Every cut of the page is a page too.
        for (size_t cut = 0; cut < c.Html.size(); ++cut)
            EXPECT_NO_THROW(Normalise(c.Html.substr(0, cut)));
    }
}

} // namespace

// ---- backgrounds, listings ----

// The padded picture a tag names, or none.
std::optional<TPaddedPicture> PaddedIn(const std::string& tag) {
    // If no closing quote follows, end is npos and the substring runs to the end of the tag.
    const auto src = tag.find("src=\"");
    if (src == std::string::npos)
        return std::nullopt;
    const auto end = tag.find('"', src + 5);
    return ParsePaddedPictureName(tag.substr(src + 5, end - src - 5));
}

// A link's background picture becomes one img placed inside the link. A horizontal position at the
// left or 0 puts it before the text; right or 100% puts it after. The vertical position gives
// vertical-align: the default gives top, center or 50% gives middle, and bottom gives baseline. A
// 3px gap is padded on the side facing the text and nothing on the outer side.
TEST(PageNormaliserTest, AnInlineBoxsPictureStandsOnceBesideItsText) {
    const struct {
        const char* Css;
        bool Before;       // the picture stands before the text; else after it
        const char* Align; // its vertical alignment
    } cases[] = {
        {"a { background-image: url(i.png); background-repeat: no-repeat }", true, "top"},
        {"a { background: url(\"i.png\") no-repeat center left; padding-left: 10px }", true,
         "middle"},
        {"a { background: #fff url('i.png') no-repeat right bottom }", false, "baseline"},
        {"a { background-image: url(i.png); background-repeat: repeat-x; "
         "background-position: 100% 50% }",
         false, "middle"},
        {"a { background: url(i.png) no-repeat 0 50% }", true, "middle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Css);
        const std::string html =
            Normalise(std::string("<style>") + c.Css + "</style><p><a href=\"x.htm\">X</a>.</p>")
                .Html;
        const auto link = html.find("<a ");
        ASSERT_NE(link, std::string::npos) << html;
        // Qt never sees the picture as a background, which it would tile across the link.
        EXPECT_EQ(html.find("url("), std::string::npos) << html;
        const auto picture = html.find("<img", link);
        ASSERT_NE(picture, std::string::npos) << html;
        // True when the img comes before the link's text, and this must match Before.
        EXPECT_EQ(picture < html.find('X', link), c.Before) << html;
        EXPECT_LT(picture, html.find("</a>")) << html; // inside the link: a click on it follows
        const std::string tag = html.substr(picture, html.find('>', picture) + 1 - picture);
        EXPECT_NE(tag.find(std::string("vertical-align: ") + c.Align), std::string::npos) << tag;
        const auto padded = PaddedIn(tag);
        ASSERT_TRUE(padded) << tag;
        EXPECT_EQ(padded->Source, "i.png");
        EXPECT_EQ(c.Before ? padded->Right : padded->Left, 3);
        EXPECT_EQ(c.Before ? padded->Left : padded->Right, 0);
    }
    // A picture the page tiles itself is left for Qt to tile, as a browser does; the element's
    // own style loses it there too.
    const std::string tiled =
        Normalise("<style>a { background: url(i.png) }</style><a href=\"x\">X</a>"
                  "<a href=\"y\" style=\"color: red; background: blue url(j.png) no-repeat\">Y</a>")
            .Html;
    // A background that tiles stays a background-image, with its quotes escaped as &quot;. On the
    // second link the shorthand keeps only its colour in the style. Its no-repeat picture becomes
    // the single img on the page.
    EXPECT_NE(TagBefore(tiled, "X").find("background-image: url(&quot;i.png&quot;)"),
              std::string::npos)
        << tiled;
    EXPECT_NE(tiled.find("color: red; background-color: blue;"), std::string::npos) << tiled;
    EXPECT_EQ(Count(tiled, "<img"), 1u) << tiled;
}

// A block with a background colour or picture is wrapped in a one-cell table carrying it. A hex
// colour becomes bgcolor, an rgb() colour a CSS style on the table, and a tiling picture the
// background attribute. A no-repeat picture becomes an img in the cell, aligned right for a right
// position and left for the default. With padding declared, the table gets cellpadding 0.
TEST(PageNormaliserTest, ABlocksBackgroundIsATableCellAroundIt) {
    const struct {
        const char* Css;
        const char* Table;  // in the table written in front of the block
        const char* InCell; // written in the cell before the block, or ""
    } cases[] = {
        // No padding: the colour alone puts the block in a cell (Qt paints a block's colour
        // behind its own text only, not behind the blocks inside it).
        {"div.h { background-color: #0e2426 }", "bgcolor=\"#0e2426\"", ""},
        {"div.h { background: rgb(21, 21, 21) }", "background-color: rgb(21, 21, 21)", ""},
        {"div.h { background: #123456 url(t.png) }", "background=\"t.png\"", ""},
        {"div.h { background: url(t.png) no-repeat right top; padding: 4px }", "cellpadding=\"0\"",
         "<img src=\"t.png\" align=\"right\">"},
        {"div.h { background-image: url(t.png); background-repeat: no-repeat }", "<table",
         "<img src=\"t.png\" align=\"left\">"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Css);
        const std::string html =
            Normalise(std::string("<style>") + c.Css +
                      "</style><div class=\"h\"><h1 style=\"color: white\">X</h1></div>")
                .Html;
        const auto table = html.find("<table");
        const auto cell = html.find("<td", table);
        const auto block = html.find("<div class=\"h\"");
        ASSERT_NE(table, std::string::npos) << html;
        ASSERT_LT(cell, block) << html;
        EXPECT_NE(html.substr(table, cell - table).find(c.Table), std::string::npos) << html;
        EXPECT_NE(html.substr(cell, block - cell).find(c.InCell), std::string::npos) << html;
        // The block closes, then the cell, row and table, in that order, right after it.
        EXPECT_NE(html.find("</div></td></tr></table>"), std::string::npos) << html;
        // Nothing before the table may still name a url(): the picture now belongs to the table or
        // its cell.
        EXPECT_EQ(html.substr(0, table).find("url("), std::string::npos) << html;
    }
    // Without a background nothing is wrapped.
    EXPECT_EQ(Normalise("<style>div { color: red }</style><div>X</div>").Html.find("<table"),
              std::string::npos);
}

// Forty nested divs, each of which would become a table because of its background. The total must
// stay within kMaxTableNesting and remain balanced, and the inner text must survive.
TEST(PageNormaliserTest, BlocksOnBackgroundsCountAsTableNesting) {
    std::string body;
    for (int i = 0; i < 40; ++i)
        body += "<div>";
    body += "<table><tr><td>X</td></tr></table>";
    for (int i = 0; i < 40; ++i)
        body += "</div>";
    const std::string html = Normalise("<style>div { background-color: #eee }</style>" + body).Html;
    EXPECT_LE(Count(html, "<table"), static_cast<size_t>(kMaxTableNesting)) << html;
    EXPECT_EQ(Count(html, "<table"), Count(html, "</table>"));
    EXPECT_NE(html.find('X'), std::string::npos);

    // A block on a background right inside a table too deep to keep.
    std::string tables;
    for (int i = 0; i < kMaxTableNesting; ++i)
        tables += "<table><tr><td>";
    tables += "<div><table><tr><td>Y</td></tr></table></div>";
    for (int i = 0; i < kMaxTableNesting; ++i)
        tables += "</td></tr></table>";
    const std::string deep =
        Normalise("<style>div { background-color: #eee }</style><div>" + tables + "</div>").Html;
    EXPECT_EQ(Count(deep, "<table"), Count(deep, "</table>")) << deep;
    EXPECT_LE(Count(deep, "<table"), static_cast<size_t>(kMaxTableNesting)) << deep;
    EXPECT_NE(deep.find('Y'), std::string::npos);
}

// Relative URLs in a linked sheet are prefixed with the sheet's folder without collapsing "..", so
// "../img/t.png" becomes "css/../img/t.png". Absolute paths and data: URLs are left as written.
TEST(PageNormaliserTest, ALinkedSheetsPicturesAreTakenFromItsFolder) {
    const std::string css = "div.h { background: url(../img/t.png) } "
                            "div.k { background: url(/abs.png) } "
                            "div.d { background: url(data:image/png;base64,AA==) }";
    const std::string html =
        Normalise("<link rel=\"stylesheet\" href=\"css/s.css\"><div class=\"h\">X</div>"
                  "<div class=\"k\">Y</div><div class=\"d\">Z</div>",
                  {{"css/s.css", css}})
            .Html;
    EXPECT_NE(html.find("background=\"css/../img/t.png\""), std::string::npos) << html;
    EXPECT_NE(html.find("background=\"/abs.png\""), std::string::npos) << html;
    EXPECT_NE(html.find("background=\"data:image/png;base64,AA==\""), std::string::npos) << html;
    // An alternate sheet is not the page's.
    const std::string alternate =
        Normalise("<link rel=\"alternate stylesheet\" href=\"css/s.css\"><div class=\"h\">X</div>",
                  {{"css/s.css", css}})
            .Html;
    // With rel "alternate stylesheet", the div.h rule is not applied, so no table wraps the block.
    EXPECT_EQ(alternate.find("<table"), std::string::npos) << alternate;
    // The sheet Qt reads keeps no picture.
    const TNormalisedPage page =
        Normalise("<link rel=\"stylesheet\" href=\"css/s.css\">", {{"css/s.css", css}});
    ASSERT_EQ(page.Sheets.size(), 1u);
    // The sheet handed back for Qt has its background pictures removed, because the page markup
    // now carries them.
    EXPECT_EQ(page.Sheets[0].second.find("url("), std::string::npos) << page.Sheets[0].second;
}

TEST(PageNormaliserTest, ListingsWrapAtThePagesWidth) {
    // Line ends become line breaks (Qt would make each line a paragraph with the listing's
    // margins); the one right after the start tag is not the listing's.
    EXPECT_NE(Normalise("<pre>\r\none\r\ntwo\n\nfour</pre>").Html.find("one<br>two<br><br>four"),
              std::string::npos);
    EXPECT_NE(Normalise("<p>a\nb</p>").Html.find("a\nb"), std::string::npos);
    const std::string html = Normalise("<pre>X</pre><pre style=\"color: red\">Y</pre>").Html;
    EXPECT_NE(TagBefore(html, "X").find("white-space: pre-wrap"), std::string::npos) << html;
    // pre-wrap is appended after any style the listing already has.
    EXPECT_NE(TagBefore(html, "Y").find("color: red; white-space: pre-wrap"), std::string::npos)
        << html;
}

// Text after a block nested in another block is wrapped in an anonymous div with zero margin and
// padding, starting right before that text. Text before the inner block, and text directly in the
// body, gets no wrapper.
TEST(PageNormaliserTest, TextAfterABlockInsideABlockStartsALineOfItsOwn) {
    // Qt ran such text on into the block's last line: a heading's title and the link under it
    // shared a line.
    const struct {
        const char* Html;
        const char* Expected; // the text in a block of its own, or "" for nothing written
    } cases[] = {
        {"<div><h1>T</h1>after <a href=\"x\">link</a></div>",
         ">after <a href=\"x\">link</a></div>"},
        {"<blockquote><p>p</p>after</blockquote>", ">after</div></blockquote>"},
        {"<div><p>p</p><b>bold</b> after<p>next</p></div>", "><b>bold</b> after</div><p>next"},
        {"<div>before<p>p</p></div>", ""},
        {"<p>one</p>two", ""}, // the body: Qt starts a block there itself
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Html);
        const std::string html = Normalise(c.Html).Html;
        // The opening of the anonymous block; each case expects exactly one of these or none.
        const std::string anonymous = "<div style=\"margin: 0px; padding: 0px;";
        if (*c.Expected) {
            ASSERT_EQ(Count(html, anonymous), 1u) << html;
            EXPECT_NE(html.find(c.Expected, html.find(anonymous)), std::string::npos) << html;
        } else {
            EXPECT_EQ(Count(html, anonymous), 0u) << html;
        }
    }
}
