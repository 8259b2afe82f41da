/*
 * Cuts a page's bytes into tokens, one per call to Next. While RawEnd names an open script-like
 * element, Next reads raw text. Otherwise it reads markup where a '<' opens some, and text up to
 * the next '<' that does. A start tag of a raw text element sets RawEnd, so the next call reads
 * that element's content unparsed. Pos only moves forward, and every Raw is a view into the
 * source, so the tokens together cover the source byte for byte.
 */
#include "document/MarkupTokenizer.h"

#include "document/MarkupText.h"

#include <cstring>

bool IsRawTextElement(const std::string& name) {
    return name == "script" || name == "style" || name == "textarea" || name == "title" ||
           name == "xmp";
}

bool TTokenizer::Next(TToken& token) {
    token.Attributes.clear();
    token.Name.clear();
    token.SelfClosing = false;
    if (Pos >= Source.size())
        return false;
    if (!RawEnd.empty())
        return ReadRawText(token);
    // When ReadMarkup fails (a tag cut by the end, an unclosed quote), Pos is left where it was
    // and the '<' falls through to become text.
    if (Source[Pos] == '<' && ReadMarkup(token))
        return true;
    // Text up to the next '<' that opens markup.
    const size_t start = Pos;
    // Starting one past Pos keeps a '<' at Pos inside this text token, so a '<' that failed as
    // markup cannot stall the loop. In 'a < b<p>' the text is 'a < b', since a '<' before a space
    // opens nothing.
    size_t i = Pos + 1;
    while (i < Source.size()) {
        const void* lt = std::memchr(Source.data() + i, '<', Source.size() - i);
        if (!lt) {
            i = Source.size();
            break;
        }
        i = static_cast<size_t>(static_cast<const char*>(lt) - Source.data());
        if (OpensMarkup(i))
            break;
        ++i;
    }
    token.Kind = TTokenKind::Text;
    token.Raw = Source.substr(start, i - start);
    Pos = i;
    return true;
}

// Markup needs a letter, '!', '?', or a '/' followed by a letter right after the '<'. A '<' that
// is last in the source never opens any.
bool TTokenizer::OpensMarkup(size_t i) const {
    if (i + 1 >= Source.size())
        return false;
    const char c = Source[i + 1];
    return IsLetter(c) || c == '!' || c == '?' ||
           (c == '/' && i + 2 < Source.size() && IsLetter(Source[i + 2]));
}

bool TTokenizer::ReadRawText(TToken& token) {
    const size_t start = Pos;
    size_t i = Pos;
    // The end tag matches in any ASCII case but must not run on into a longer name. In
    // '<title>x</titles></title>' the first '</' is passed over.
    const std::string closing = "</" + RawEnd;
    while (true) {
        i = Source.find("</", i);
        if (i == std::string_view::npos) {
            i = Source.size();
            break;
        }
        if (StartsWithAscii(Source.substr(i), closing) &&
            (i + closing.size() >= Source.size() || !IsNameChar(Source[i + closing.size()])))
            break;
        i += 2;
    }
    // RawEnd is cleared before either return, so when the raw text is empty, as in
    // '<script></script>', the recursive Next reads the end tag as markup instead of coming back
    // here.
    RawEnd.clear();
    token.Kind = TTokenKind::RawText;
    token.Raw = Source.substr(start, i - start);
    Pos = i;
    if (token.Raw.empty())
        return Next(token);
    return true;
}

bool TTokenizer::ReadMarkup(TToken& token) {
    const size_t start = Pos;
    if (!OpensMarkup(start))
        return false;
    const char c = Source[start + 1];
    if (c == '!' || c == '?') {
        size_t end;
        // '<!--' runs to the next '-->' or to the end of the source. Any other '<!' or '<?' runs
        // to the first '>', and is a doctype only when it starts with '<!doctype' in any case.
        if (Source.compare(start, 4, "<!--") == 0) {
            const auto close = Source.find("-->", start + 4);
            end = close == std::string_view::npos ? Source.size() : close + 3;
            token.Kind = TTokenKind::Comment;
        } else {
            const auto close = Source.find('>', start);
            end = close == std::string_view::npos ? Source.size() : close + 1;
            token.Kind = StartsWithAscii(Source.substr(start), "<!doctype") ? TTokenKind::Doctype
                                                                            : TTokenKind::Comment;
        }
        token.Raw = Source.substr(start, end - start);
        Pos = end;
        return true;
    }
    const bool isEnd = c == '/';
    size_t i = start + (isEnd ? 2 : 1);
    const size_t nameStart = i;
    while (i < Source.size() && (IsNameChar(Source[i]) || Source[i] == ':'))
        ++i;
    token.Name = LowerAscii(Source.substr(nameStart, i - nameStart));
    if (isEnd) {
        const auto close = Source.find('>', i);
        // An end tag with no '>' anywhere after it fails and is read as text.
        if (close == std::string_view::npos)
            return false;
        token.Kind = TTokenKind::EndTag;
        token.Raw = Source.substr(start, close + 1 - start);
        Pos = close + 1;
        return true;
    }
    while (true) {
        // Spaces and slashes between attributes are skipped. Only a '/' directly before a '>'
        // marks the tag self-closing.
        while (i < Source.size() && (IsSpace(Source[i]) || Source[i] == '/')) {
            if (Source[i] == '/' && i + 1 < Source.size() && Source[i + 1] == '>')
                token.SelfClosing = true;
            ++i;
        }
        if (i >= Source.size())
            return false; // a tag cut by the end of the file: left as text
        if (Source[i] == '>')
            break;
        const size_t attrStart = i;
        // A name stops at a space, '=', '>' or '/>', so 'checked/>' gives the name 'checked' and
        // the next pass still closes the tag as self-closing.
        while (i < Source.size() && !IsSpace(Source[i]) && Source[i] != '=' && Source[i] != '>' &&
               !(Source[i] == '/' && i + 1 < Source.size() && Source[i + 1] == '>'))
            ++i;
        TAttribute attribute;
        attribute.Name = LowerAscii(Source.substr(attrStart, i - attrStart));
        size_t j = i;
        while (j < Source.size() && IsSpace(Source[j]))
            ++j;
        if (j < Source.size() && Source[j] == '=') {
            ++j;
            while (j < Source.size() && IsSpace(Source[j]))
                ++j;
            if (j < Source.size() && (Source[j] == '"' || Source[j] == '\'')) {
                const char quote = Source[j];
                const auto close = Source.find(quote, j + 1);
                if (close == std::string_view::npos)
                    return false;
                attribute.Value = Source.substr(j + 1, close - j - 1);
                i = close + 1;
            } else {
                const size_t valueStart = j;
                while (j < Source.size() && !IsSpace(Source[j]) && Source[j] != '>')
                    ++j;
                attribute.Value = Source.substr(valueStart, j - valueStart);
                i = j;
            }
        }
        attribute.Raw = Source.substr(attrStart, i - attrStart);
        // A nameless attribute, as when '=' stands where a name should, is not kept.
        if (attribute.Name.empty()) {
            ++i; // a stray character
            continue;
        }
        token.Attributes.push_back(attribute);
    }
    token.Kind = TTokenKind::StartTag;
    token.Raw = Source.substr(start, i + 1 - start);
    Pos = i + 1;
    if (!token.SelfClosing && IsRawTextElement(token.Name))
        RawEnd = token.Name;
    return true;
}
