// Style sheets as the page normaliser reads them: lengths and font sizes in pixels, the rewrite
// of a sheet's line heights, the rules kept and skipped, and the cascade's order.

#include "document/StyleSheet.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

TEST(StyleSheetTest, StyleSheetsKeepTheirRulesWithLineHeightsInPixels) {
    const std::string css = NormaliseStyleSheet(
        "p { line-height: 150%; color: red }\n.big { font-size: 20px; line-height: 2 }\n", 16);
    EXPECT_NE(css.find("line-height: 24px"), std::string::npos) << css;
    EXPECT_NE(css.find("line-height: 40px"), std::string::npos) << css;
    EXPECT_NE(css.find("color: red"), std::string::npos) << css;
    EXPECT_EQ(NormaliseStyleSheet("p { color: red }", 16), "p { color: red }");
}

TEST(StyleSheetTest, TheSheetQtReadsHasNoRelativeSizesNorPictures) {
    const struct {
        const char* Css;
        const char* Expected; // the rule's body as Qt reads it
    } cases[] = {
        // Qt takes a keyword as a step from its own default and lays it over the pixels the
        // page normaliser writes below it.
        {"body { font-size: small }", " font-size: 13px; "},
        {"h1 { font-size: x-large; color: red }", " font-size: 24px; color: red; "},
        {"p { font: bold small serif }", " font: bold 13px serif; "},
        // Sizes relative to the parent are written on each element.
        {"p { font-size: 80%; color: red }", " color: red; "},
        {"p { font-size: smaller }", " "},
        {"p { font-size: 12px }", "p { font-size: 12px }"},
        // Pictures too: Qt would tile them across any box.
        {"a { background: #fff url(i.png) no-repeat; color: red }",
         " background-color: #fff; color: red; "},
        {"a { background-image: url(i.png); background-position: left }", " "},
        {"a { background: url(i.png) }", " "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Css);
        const std::string css = NormaliseStyleSheet(c.Css, 16, nullptr, kMaxStyleRules, 16);
        const std::string expected = c.Expected;
        if (expected.find('{') != std::string::npos) {
            EXPECT_EQ(css, expected);
        } else {
            const auto open = css.find('{'), close = css.rfind('}');
            ASSERT_NE(close, std::string::npos) << css;
            EXPECT_EQ(css.substr(open + 1, close - open - 1), expected);
        }
    }
}

TEST(StyleSheetTest, FontSizesAndLineHeightsInPixels) {
    struct TCase {
        const char* Value;
        std::optional<double> Px; // of a 20px parent, a 16px default and root
    } fontSizes[] = {
        {"12px", 12},           {"12pt", 16},          {"150%", 30},      {"1.5em", 30},
        {"2rem", 32},           {"medium", 16},        {"x-large", 24},   {"larger", 24},
        {"-3px", std::nullopt}, {"big", std::nullopt}, {"99999px", 4096}, {"12vw", std::nullopt},
    };
    for (const TCase& c : fontSizes) {
        SCOPED_TRACE(c.Value);
        const auto px = FontSizePx(c.Value, 20, 16, 16);
        ASSERT_EQ(px.has_value(), c.Px.has_value());
        if (px) {
            EXPECT_DOUBLE_EQ(*px, *c.Px);
        }
    }
    struct TLineCase {
        const char* Value;
        TLineHeight::TKind Kind;
        double Px; // for a 20px font
    } lines[] = {
        {"normal", TLineHeight::TKind::Normal, 0}, {"150%", TLineHeight::TKind::Pixels, 30},
        {"1.5em", TLineHeight::TKind::Pixels, 30}, {"1.5", TLineHeight::TKind::Factor, 30},
        {"18pt", TLineHeight::TKind::Pixels, 24},  {"1000", TLineHeight::TKind::Factor, 2000},
    };
    for (const TLineCase& c : lines) {
        SCOPED_TRACE(c.Value);
        const auto line = ParseLineHeight(c.Value, 20, 16);
        ASSERT_TRUE(line.has_value());
        EXPECT_EQ(line->Kind, c.Kind);
        if (c.Kind != TLineHeight::TKind::Normal) {
            EXPECT_DOUBLE_EQ(LineHeightPx(*line, 20), c.Px);
        }
    }
    EXPECT_FALSE(ParseLineHeight("-1", 20, 16).has_value());
    EXPECT_FALSE(ParseLineHeight("tall", 20, 16).has_value());
}

TEST(StyleSheetTest, RulesOfOtherMediaAndUnreadableSelectorsAreLeftOut) {
    std::vector<TRule> rules;
    ParseStyleSheet("/* p { color: red } */ <!-- p { color: blue } -->\n"
                    "@import url(x.css);\n"
                    "@media print { p { color: green } }\n"
                    "@media screen { .s { color: navy } }\n"
                    "h1 + p { color: gray } a:hover { color: lime } div > p.x, #y { margin: 0 }\n"
                    "p { }\n",
                    rules);
    ASSERT_EQ(rules.size(), 4u);
    EXPECT_EQ(rules[0].Declarations[0].Value, "blue");
    EXPECT_EQ(rules[1].Selectors[0].Parts[0].Classes, std::vector<std::string>{"s"});
    // "h1 + p" is dropped; "a:hover" stays but never matches.
    EXPECT_TRUE(rules[2].Selectors[0].Parts[0].Unsupported);
    ASSERT_EQ(rules[3].Selectors.size(), 2u);
    EXPECT_EQ(rules[3].Selectors[0].Combinators, std::vector<char>{'>'});
    EXPECT_EQ(rules[3].Selectors[0].Specificity, 102);
    EXPECT_EQ(rules[3].Selectors[1].Specificity, 10000);
}

TEST(StyleSheetTest, TheCascadeRanksImportanceInlineSpecificityAndOrder) {
    std::vector<TRule> rules;
    ParseStyleSheet("p { color: red; margin: 1px 2px }\n"
                    ".note { color: green; font: bold 12px/150% serif }\n"
                    "div p { color: blue }\n"
                    "P { text-indent: 5px !important }\n"
                    "#top .NOTE { text-indent: 9px }\n",
                    rules);
    TStyleSet styles;
    styles.Add(rules);
    std::vector<TStyledElement> stack = {{"body", "top", {}}, {"p", "", {"note"}}};
    TWinners winners = styles.Cascade(stack, {});
    EXPECT_EQ(winners["color"], "green");     // a class beats a tag
    EXPECT_EQ(winners["text-indent"], "5px"); // important beats an id
    EXPECT_EQ(winners["margin-left"], "2px");
    EXPECT_EQ(winners["margin-bottom"], "1px");
    EXPECT_EQ(winners["font-size"], "12px");
    EXPECT_EQ(winners["line-height"], "150%");
    // Inline declarations beat every rule that is not important.
    winners = styles.Cascade(stack, ParseDeclarations("color: black; text-indent: 1px"));
    EXPECT_EQ(winners["color"], "black");
    EXPECT_EQ(winners["text-indent"], "5px");
    // A descendant rule needs its ancestor.
    stack = {{"div", "", {}}, {"span", "", {}}, {"p", "", {}}};
    EXPECT_EQ(styles.Cascade(stack, {})["color"], "blue");
    stack = {{"span", "", {}}, {"p", "", {}}};
    EXPECT_EQ(styles.Cascade(stack, {})["color"], "red");
}

std::string Nested(int depth, const std::string& inner) {
    std::string css;
    for (int i = 0; i < depth; ++i)
        css += "@media screen {";
    css += inner;
    for (int i = 0; i < depth; ++i)
        css += "}";
    return css;
}

TEST(StyleSheetTest, MediaBlocksAreEnteredToTheNestingLimit) {
    for (const int depth : {1, kMaxStyleNesting - 1, kMaxStyleNesting}) {
        std::vector<TRule> rules;
        EXPECT_FALSE(
            ParseStyleSheet(Nested(depth, "p { color: red }") + " b { color: blue }", rules).Any());
        ASSERT_EQ(rules.size(), 2u) << depth;
        const std::string css = Nested(depth, "p { line-height: 150% }");
        TSheetCut cut;
        EXPECT_EQ(NormaliseStyleSheet(css, 10, &cut), Nested(depth, "p { line-height: 15px; }"));
        EXPECT_FALSE(cut.Any());
    }
    for (const int depth : {kMaxStyleNesting + 1, 100000}) {
        std::vector<TRule> rules;
        const TSheetCut cut =
            ParseStyleSheet(Nested(depth, "p { color: red }") + " b { x: y }", rules);
        EXPECT_TRUE(cut.Nesting);
        ASSERT_EQ(rules.size(), 1u) << depth;
        EXPECT_EQ(rules[0].Selectors[0].Parts[0].Tag, "b");
        // Qt's reader gets the sheet without the block that went too deep.
        TSheetCut normalised;
        const std::string css = NormaliseStyleSheet(Nested(depth, "p {}") + "b{}", 16, &normalised);
        EXPECT_TRUE(normalised.Nesting);
        EXPECT_EQ(css.find("p {}"), std::string::npos);
        EXPECT_NE(css.find("b{}"), std::string::npos);
    }
}

TEST(StyleSheetTest, UnclosedBlocksEndWithTheirSheet) {
    std::vector<TRule> rules;
    EXPECT_FALSE(ParseStyleSheet("@media screen { p { color: red } b { color: blue ", rules).Any());
    ASSERT_EQ(rules.size(), 2u);
    EXPECT_EQ(rules[1].Declarations[0].Value, "blue");
    EXPECT_EQ(NormaliseStyleSheet("@media screen { a { b: c } p { line-height: 2", 10),
              "@media screen { a { b: c } p { line-height: 20px; ");
}

TEST(StyleSheetTest, RulesStopAtTheLimit) {
    std::string css;
    for (size_t i = 0; i <= kMaxStyleRules; ++i)
        css += "p { color: red }";
    std::vector<TRule> rules;
    EXPECT_TRUE(ParseStyleSheet(css, rules).Rules);
    EXPECT_EQ(rules.size(), kMaxStyleRules);
    // The limit counts every sheet of a page together.
    EXPECT_TRUE(ParseStyleSheet("b { color: blue }", rules).Rules);
    EXPECT_EQ(rules.size(), kMaxStyleRules);
    rules.pop_back();
    EXPECT_FALSE(ParseStyleSheet("b { color: blue }", rules).Rules);
    TSheetCut cut;
    NormaliseStyleSheet(css, 16, &cut);
    EXPECT_TRUE(cut.Rules);
    EXPECT_EQ(cut.RulesKept, kMaxStyleRules);
}

TEST(StyleSheetTest, TheCascadeKeepsToItsBudget) {
    // A selector that can never match but tries every way up a deep stack: each element costs
    // the most one selector may take, so the page's budget runs out after about budget/4096.
    std::vector<TRule> rules;
    ParseStyleSheet("b a a a a a a a a a { margin: 0 } a { color: red }", rules);
    TStyleSet styles;
    styles.Add(rules);
    const std::vector<TStyledElement> stack(64, TStyledElement{"a", "", {}});
    long calls = 0;
    while (!styles.Exhausted() && calls < 2 * kCascadeBudget / 4096) {
        TWinners winners = styles.Cascade(stack, {});
        ++calls;
        if (!styles.Exhausted()) {
            EXPECT_EQ(winners["color"], "red");
        }
    }
    EXPECT_TRUE(styles.Exhausted());
    EXPECT_GE(calls, kCascadeBudget / 4098);
    EXPECT_LE(calls, kCascadeBudget / 4096 + 1);
    // Past the budget only the inline declarations count.
    EXPECT_EQ(styles.Cascade(stack, {{"color", "blue", false}})["color"], "blue");
    EXPECT_EQ(styles.Cascade(stack, {}).count("color"), 0u);
}

} // namespace
