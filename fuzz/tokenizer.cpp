// The search tokenizer over any bytes. The first byte sets the switches (Translate, EndParser,
// TagAttributes, the minimum lengths) and picks a token at which a handler calls StopParse; the
// rest is the document. Oracles: each token starts after the one before it (an empty one, such as
// the body of "<script></script>", where the next begins), each OnBlock text is a piece of the
// working text, and the parse ends within 4n + 16 steps.
#include "FuzzSupport.h"
#include "search/HtmlParser.h"

#include <functional>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t switches = data[0];
    const std::string_view document = AsText(data + 1, size - 1);

    TLegHtmlParser parser;
    parser.Translate = switches & 1;
    parser.TagAttributes = switches & 2;
    parser.MinTextLength = (switches >> 2) & 3;
    parser.MinTagLength = (switches >> 4) & 1 ? 5 : 0;
    const size_t stopAt = (switches >> 5) ? static_cast<size_t>(switches >> 5) * 7 : SIZE_MAX;
    parser.LoadContent(document);

    size_t tokens = 0;
    size_t lastPosition = 0;
    bool lastEmpty = false;
    const auto token = [&](TLegHtmlParser& sender, std::string_view text) {
        if (++tokens == stopAt)
            sender.StopParse();
        (void)text;
    };
    parser.OnBlock = [&](TLegHtmlParser& sender, std::string_view text) {
        const std::string_view working = sender.WorkingText();
        FUZZ_CHECK(text.data() >= working.data() &&
                   text.data() + text.size() <= working.data() + working.size());
        FUZZ_CHECK(sender.TokenPosition() > lastPosition ||
                   (lastEmpty && sender.TokenPosition() == lastPosition));
        FUZZ_CHECK(sender.TokenPosition() <= working.size());
        lastPosition = sender.TokenPosition();
        lastEmpty = text.empty();
        token(sender, text);
    };
    parser.OnTag = [&](TLegHtmlParser& sender, std::string_view tag,
                       const THtmlAttributes& attributes) {
        for (size_t i = 0; i < attributes.size(); ++i)
            (void)attributes.Line(i);
        // The limit is on the name as written: a decoded name ("<&amp;b>") may be shorter.
        FUZZ_CHECK(sender.Translate || tag.size() >= sender.MinTagLength);
        token(sender, tag);
    };
    parser.OnText = [&](TLegHtmlParser& sender, std::string_view text) {
        FUZZ_CHECK(!text.empty());
        token(sender, text);
    };
    parser.OnComment = token;
    parser.OnScript = token;
    parser.OnDTDTag = token;
    parser.OnError = [&](TLegHtmlParser& sender, int error, size_t position, bool& abort) {
        FUZZ_CHECK(error >= heMarkupEnded && error <= heScriptUnclosed && error != 3);
        FUZZ_CHECK(position <= sender.WorkingText().size() + 1);
        abort = (switches & 0x80) && error == heLessInTag;
    };
    parser.Parse();
    const size_t n = parser.WorkingText().size();
    FUZZ_CHECK(parser.Steps() <= 4 * n + 16);

    // EndParser: a second parse of the same text reads nothing new once the content is taken.
    if (switches & 0x40) {
        parser.EndParser = true;
        parser.SetContent(parser.Content());
        lastPosition = 0;
        parser.Parse();
        FUZZ_CHECK(parser.Steps() == 0);
    }

    // Entity decoding never lengthens a text.
    FUZZ_CHECK(DecodeEntities(document).size() <= document.size());
    return 0;
}
