#pragma once
// Byte helpers shared by the style sheet reader, the markup tokenizer and the page normaliser.
// The markup and CSS syntax is ASCII; every other byte (Windows-1251 text) passes through as is.

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

inline char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

inline std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = AsciiLower(c);
    return out;
}

inline bool EqualAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

inline bool StartsWithAscii(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualAscii(text.substr(0, prefix.size()), prefix);
}

inline bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

inline bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Letters, digits, "-", "_" and every non-ASCII byte: names of tags, classes and ids.
inline bool IsNameChar(char c) {
    return IsLetter(c) || IsDigit(c) || c == '-' || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

inline std::string_view TrimView(std::string_view text) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

inline std::vector<std::string_view> SplitSpaces(std::string_view text) {
    std::vector<std::string_view> parts;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsSpace(text[i]))
            ++i;
        const size_t start = i;
        while (i < text.size() && !IsSpace(text[i]))
            ++i;
        if (i > start)
            parts.push_back(text.substr(start, i - start));
    }
    return parts;
}

// A length written in whole pixels ("24px").
inline std::string Px(double value) {
    return std::to_string(static_cast<long>(std::lround(value))) + "px";
}
