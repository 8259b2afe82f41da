// The search's matching rule. The input's first line is the search text, the rest the document.
// Oracles: the three ways through a document agree (MatchDocument, SearchDocument and the rule
// over a parser that decodes every run), and a document MayMatch rules out never matches. Index
// lines of "file.ind" are split as the search splits them.
#include "FuzzSupport.h"
#include "archive/ResourceLoaders.h"
#include "search/SearchMatcher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = AsText(data, size);
    const size_t lineEnd = input.find('\n');
    if (lineEnd == std::string_view::npos || lineEnd > 64)
        return 0;
    const std::string_view searchText = input.substr(0, lineEnd);
    const std::string_view document = input.substr(lineEnd + 1);

    TSearchMatcher matcher(searchText);
    TLegHtmlParser parser;
    matcher.BeginDocument();
    const bool matched = matcher.MatchDocument(parser, document);

    TSearchMatcher searcher(searchText);
    TLegHtmlParser reused;
    searcher.BeginDocument();
    std::string bytes(document);
    FUZZ_CHECK(searcher.SearchDocument(reused, bytes) == matched);

    // The rule's two halves over a parser that hands every run over decoded.
    TSearchMatcher plain(searchText);
    TLegHtmlParser decoding;
    decoding.LoadContent(document);
    plain.BeginDocument();
    decoding.OnTag = [&](TLegHtmlParser&, std::string_view tag, const THtmlAttributes&) {
        plain.Tag(tag);
    };
    decoding.OnText = [&](TLegHtmlParser& sender, std::string_view text) {
        if (plain.Text(text))
            sender.StopParse();
    };
    decoding.Parse();
    FUZZ_CHECK(plain.Found() == matched);

    if (matched)
        FUZZ_CHECK(matcher.MayMatch(document));

    ForEachTextLine(document, [](std::string_view line) {
        const TIndexLine index = SplitIndexLine(line);
        FUZZ_CHECK(index.Name.size() + index.Title.size() <= line.size());
    });
    return 0;
}
