// The page normaliser's tokenizer: the kinds of tokens, attributes as written, raw text, and text
// where a "<" opens no markup. Every page is the concatenation of its tokens.

#include "document/MarkupTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One recorded token, with its raw text copied into a std::string so the list stays usable after
// the tokenizer and its TToken are gone.
struct TSeen {
    TTokenKind Kind;
    std::string Raw;
    std::string Name;
};

// Reads tokens until Next reports the end, keeping the kind, raw text and name of each. Joining
// every raw piece must give back the input byte for byte, so each caller also checks that no
// character is lost, doubled or reordered. The check is an EXPECT, so the list is still returned
// when it fails.
std::vector<TSeen> Tokens(std::string_view html) {
    std::vector<TSeen> seen;
    TTokenizer tokens(html);
    TToken token;
    std::string joined;
    while (tokens.Next(token)) {
        seen.push_back({token.Kind, std::string(token.Raw), token.Name});
        joined += token.Raw;
    }
    EXPECT_EQ(joined, html);
    return seen;
}

// "a < b" stays a single text token because "< " opens no tag. Inside the script, "</b" does not
// end the raw text; only "</script>" does. The empty title yields no text token between its two
// tags.
TEST(MarkupTokenizerTest, APageIsCutIntoItsTokens) {
    const auto seen = Tokens("<!DOCTYPE html><!-- note --><P Class=x>a < b<BR/></p>"
                             "<script>if (a</b) x();</script><title></title>end");
    const std::vector<std::pair<TTokenKind, std::string>> expected = {
        {TTokenKind::Doctype, "<!DOCTYPE html>"}, {TTokenKind::Comment, "<!-- note -->"},
        {TTokenKind::StartTag, "<P Class=x>"},    {TTokenKind::Text, "a < b"},
        {TTokenKind::StartTag, "<BR/>"},          {TTokenKind::EndTag, "</p>"},
        {TTokenKind::StartTag, "<script>"},       {TTokenKind::RawText, "if (a</b) x();"},
        {TTokenKind::EndTag, "</script>"},        {TTokenKind::StartTag, "<title>"},
        {TTokenKind::EndTag, "</title>"},         {TTokenKind::Text, "end"},
    };
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].Kind, expected[i].first);
        EXPECT_EQ(seen[i].Raw, expected[i].second);
    }
    // Names are lower-cased: "<P Class=x>" and "</p>" both give "p".
    EXPECT_EQ(seen[2].Name, "p");
    EXPECT_EQ(seen[5].Name, "p");
}

TEST(MarkupTokenizerTest, AttributesKeepTheirValuesAndTheirSpelling) {
    // The alt value ends at its first closing quote, so 'it''s' yields "it". Find looks names up
    // in lower case, whatever their spelling in the tag.
    TTokenizer tokens("<img SRC=\"a b.png\" alt='it''s' width=10 border ismap/>");
    TToken token;
    ASSERT_TRUE(tokens.Next(token));
    EXPECT_EQ(token.Kind, TTokenKind::StartTag);
    EXPECT_TRUE(token.SelfClosing);
    ASSERT_NE(token.Find("src"), nullptr);
    EXPECT_EQ(token.Find("src")->Value, "a b.png");
    // Raw keeps the attribute as written, with the upper-case name and the quotes, while Value
    // holds the unquoted text.
    EXPECT_EQ(token.Find("src")->Raw, "SRC=\"a b.png\"");
    EXPECT_EQ(token.Find("alt")->Value, "it");
    EXPECT_EQ(token.Find("width")->Value, "10");
    ASSERT_NE(token.Find("border"), nullptr);
    // An attribute with no "=" is present, with an empty value; a missing one gives nullptr.
    EXPECT_EQ(token.Find("border")->Value, "");
    EXPECT_NE(token.Find("ismap"), nullptr);
    EXPECT_EQ(token.Find("height"), nullptr);
}

// Each of these inputs ends or breaks before a tag can close, so every token must be text. Tokens
// still checks that the pieces rebuild the input.
TEST(MarkupTokenizerTest, WhatOpensNoMarkupIsText) {
    for (const char* html :
         {"a <b", "<p class=\"open", "x < 3", "</", "< p>", "<3", "<a href='x"}) {
        SCOPED_TRACE(html);
        const auto seen = Tokens(html);
        for (const TSeen& token : seen)
            EXPECT_EQ(token.Kind, TTokenKind::Text) << token.Raw;
    }
    // A comment or a style block that never ends runs to the end of the page.
    auto seen = Tokens("<!-- open <p>x");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Kind, TTokenKind::Comment);
    seen = Tokens("<style>p { color: red }");
    // The unclosed style block gives its start tag and then one raw-text token holding the rest of
    // the page.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].Kind, TTokenKind::RawText);
}

} // namespace
