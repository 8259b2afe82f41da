/*
 * Turns a padded picture into a resource name and back. PaddedPictureName writes the scheme, then
 * six comma-separated decimal fields (Left, Top, Right, Bottom, Width, Height), then the source
 * name in lowercase hex. ParsePaddedPictureName accepts only that form. Writing the source in hex
 * keeps commas or any other bytes in it from breaking the fields.
 */
#include "document/PaddedPicture.h"

#include "document/MarkupText.h"

namespace {

std::string Hex(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::optional<std::string> Unhex(std::string_view text) {
    if (text.size() % 2 != 0)
        return std::nullopt;
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = value(text[i]), lo = value(text[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

} // namespace

std::string PaddedPictureName(const TPaddedPicture& p) {
    return std::string(kPaddedPictureScheme) + std::to_string(p.Left) + "," +
           std::to_string(p.Top) + "," + std::to_string(p.Right) + "," + std::to_string(p.Bottom) +
           "," + std::to_string(p.Width) + "," + std::to_string(p.Height) + "," + Hex(p.Source);
}

std::optional<TPaddedPicture> ParsePaddedPictureName(std::string_view name) {
    if (!StartsWithAscii(name, kPaddedPictureScheme))
        return std::nullopt;
    name.remove_prefix(kPaddedPictureScheme.size());
    int values[6];
    for (int& v : values) {
        const auto comma = name.find(',');
        // Each field must be one to five digits ended by a comma. A sign, an empty field or a
        // value over 99999 makes the whole name fail, and the sum cannot overflow an int.
        if (comma == std::string_view::npos || comma == 0 || comma > 5)
            return std::nullopt;
        v = 0;
        for (char c : name.substr(0, comma)) {
            if (!IsDigit(c))
                return std::nullopt;
            v = v * 10 + (c - '0');
        }
        name.remove_prefix(comma + 1);
    }
    const auto source = Unhex(name);
    if (!source)
        return std::nullopt;
    TPaddedPicture p;
    p.Left = values[0];
    p.Top = values[1];
    p.Right = values[2];
    p.Bottom = values[3];
    p.Width = values[4];
    p.Height = values[5];
    p.Source = *source;
    return p;
}
