#pragma once
// The page normaliser's tokenizer: a page's bytes cut into text, start and end tags, comments,
// doctypes and the raw text of script, style, textarea, title and xmp, each token a view of the
// bytes as written (Raw), so a page can be written out again unchanged where nothing is edited.
// A "<" that opens no markup and a tag cut by the end of the page are text, as browsers read them.
// Qt-free.

#include <string>
#include <string_view>
#include <vector>

struct TAttribute {
    std::string Name; // lower case
    std::string_view Value;
    std::string_view Raw; // the attribute as written
};

enum class TTokenKind { Text, StartTag, EndTag, Comment, Doctype, RawText };

struct TToken {
    TTokenKind Kind = TTokenKind::Text;
    std::string_view Raw;
    std::string Name; // tags: lower case
    std::vector<TAttribute> Attributes;
    bool SelfClosing = false;

    const TAttribute* Find(std::string_view name) const {
        for (const TAttribute& a : Attributes)
            if (a.Name == name)
                return &a;
        return nullptr;
    }
};

// Elements whose content is raw text up to their own end tag.
bool IsRawTextElement(const std::string& name);

class TTokenizer {
public:
    // The source must outlive the tokenizer and its tokens.
    explicit TTokenizer(std::string_view source) : Source(source) {}

    // The next token; false at the end of the source.
    bool Next(TToken& token);

private:
    bool OpensMarkup(size_t i) const;
    bool ReadRawText(TToken& token);
    bool ReadMarkup(TToken& token);

    std::string_view Source;
    size_t Pos = 0;
    std::string RawEnd; // the element whose raw text comes next
};
