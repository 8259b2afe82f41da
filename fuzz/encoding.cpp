// Text in other encodings as the readers take it in: an essay converted to Windows-1251 never
// grows past what its references need, a Windows-1251 essay is left as it is, and a UTF-8 list
// file whose characters all have a Windows-1251 form comes back to the same UTF-8.
#include "FuzzSupport.h"
#include "archive/TextEncoding.h"
#include "platform/Codec1251.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(AsText(data, size));
    const TEssayCharset charset = DetectEssayCharset(text);
    const std::string essay = EssayAsWindows1251(text);
    if (charset.Charset == TCharset::Windows1251)
        FUZZ_CHECK(essay == text);
    // At most "&#9472;" for a KOI8-R byte, "&#1114111;" for four UTF-8 or UTF-16 bytes.
    FUZZ_CHECK(essay.size() <= 7 * text.size());

    const auto list = ListTextAsWindows1251(std::string(kUtf8Bom) + text);
    FUZZ_CHECK(list.has_value());
    FUZZ_CHECK(list->size() <= text.size());
    const TUtf8Scan scan = ScanUtf8(text);
    if (scan.Valid && scan.WithoutWindows1251 == 0 &&
        text.find("\xEF\xBB\xBF") == std::string::npos)
        FUZZ_CHECK(cp1251::ToUtf8(*list) == text);
    FUZZ_CHECK(!LooksLikeUtf8Cyrillic(text) || scan.Valid);
    return 0;
}
