#pragma once
// A picture drawn with transparent padding around it (Qt lets text touch a picture, so the page
// normaliser turns a picture's spacing into padding of the picture itself): the document's
// resource loader sees this name in place of the picture's own. Qt-free.

#include <optional>
#include <string>
#include <string_view>

// Width and Height are the size the page asks for (0: the picture's own; one of them 0: kept in
// proportion).
struct TPaddedPicture {
    std::string Source; // the picture's name as the page gives it
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width = 0, Height = 0;
};
constexpr std::string_view kPaddedPictureScheme = "chitalka-pad:";
std::string PaddedPictureName(const TPaddedPicture& picture);
// None for any other name, and for one whose fields are not all there and well formed.
std::optional<TPaddedPicture> ParsePaddedPictureName(std::string_view name);
