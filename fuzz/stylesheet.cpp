// Style sheets through the document loader's normalising pass, at a base font size the first
// byte picks (0 included), and read into rules as the document model reads them.
#include "document/StyleSheet.h"
#include "FuzzSupport.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const std::string css(AsText(data + 1, size - 1));
    const std::string out = NormaliseStyleSheet(css, data[0] / 4.0);
    // Line heights become pixels: each rule grows by a few bytes at most, never without bound.
    FUZZ_CHECK(out.size() <= 16 * css.size() + 64);
    std::vector<TRule> rules;
    ParseStyleSheet(css, rules);
    (void)WriteDeclarations(ParseDeclarations(css));
    return 0;
}
