// The document loader's normalising pass: a page, with every style sheet it links read as the
// text after the input's first NUL (the page is the text before it). The first byte picks the
// default font size (0 included). Oracle: the padded-picture names the pass writes read back as
// they were made.
#include "FuzzSupport.h"
#include "document/PaddedPicture.h"
#include "document/PageNormaliser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const double defaultFontPx = data[0] / 4.0;
    const std::string_view input = AsText(data + 1, size - 1);
    const size_t nul = input.find('\0');
    const std::string_view html = input.substr(0, nul);
    const std::string sheet(nul == std::string_view::npos ? std::string_view()
                                                          : input.substr(nul + 1));
    size_t sheetsRead = 0;
    const TNormalisedPage page =
        NormalisePage(html, defaultFontPx, [&](const std::string&) -> std::optional<std::string> {
            ++sheetsRead;
            return sheet;
        });
    FUZZ_CHECK(page.Sheets.size() <= sheetsRead);

    // Every padded picture name in the page reads back as the same picture.
    for (size_t at = page.Html.find(kPaddedPictureScheme); at != std::string::npos;
         at = page.Html.find(kPaddedPictureScheme, at + 1)) {
        const size_t end = page.Html.find_first_of("\"' >", at);
        const std::string name = page.Html.substr(at, end - at);
        if (const auto picture = ParsePaddedPictureName(name)) {
            const auto again = ParsePaddedPictureName(PaddedPictureName(*picture));
            FUZZ_CHECK(again && again->Source == picture->Source && again->Left == picture->Left &&
                       again->Top == picture->Top && again->Right == picture->Right &&
                       again->Bottom == picture->Bottom && again->Width == picture->Width &&
                       again->Height == picture->Height);
        }
    }
    return 0;
}
