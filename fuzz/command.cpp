// Command strings with every parameter read through GetParam (a file-choice parameter meets a
// cancelled dialog), and every line as a hot-key description: its key text turned into a
// shortcut, back into text and into the same shortcut again.
#include "FuzzSupport.h"
#include "archive/ResourceLoaders.h"
#include "commands/SkCommand.h"
#include "commands/SkHotKey.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietDialogs();
    const std::string text(AsText(data, size));
    const TSkCommand command(text);
    for (int i = 0; i < command.Count(); ++i) {
        const RCommand& item = command.Items()[static_cast<size_t>(i)];
        FUZZ_CHECK(!item.Name.empty());
        (void)command.CommandText(i);
        for (int n = 0; n <= static_cast<int>(item.Params.size()); ++n)
            (void)GetParam(item.Params, n);
    }
    FUZZ_CHECK(command.CommandText(command.Count()).empty());

    TSkHotKey keys;
    int32_t scope = -1;
    ForEachTextLine(text, [&](std::string_view line) {
        const std::string description(line);
        keys.AddKey(description, scope++);
        const TShortCut shortCut = TextToShortCut(TextBefore(description, "*"));
        const std::string keyText = ShortCutToText(shortCut);
        if (!keyText.empty())
            FUZZ_CHECK(TextToShortCut(keyText) == shortCut);
        const int match = keys.Match(shortCut, scope);
        FUZZ_CHECK(shortCut != 0 || match == -1);
        if (match >= 0)
            FUZZ_CHECK(keys.ShortCutOf(match) == shortCut);
    });
    for (int i = 0; i <= keys.Count(); ++i)
        (void)keys.CommandOf(i);
    return 0;
}
