/*
 * Reads archive entries through TPack and turns them into text lines or a decoded picture. Text
 * that starts with a UTF-8 byte order mark is converted to Windows-1251 before it is split into
 * lines.
 */
#include "archive/ResourceLoaders.h"

#include "archive/Archive.h"
#include "archive/BmpCodec.h"
#include "archive/JpegCodec.h"
#include "archive/TextEncoding.h"
#include "platform/PathNames.h"

TStrings TextLines(std::string_view bytes) {
    TStrings lines;
    const std::optional<std::string> converted = ListTextAsWindows1251(bytes);
    // The view now points into converted, which lives until the function returns, so the lines
    // stay valid.
    if (converted)
        bytes = *converted;
    ForEachTextLine(bytes, [&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

TStrings LoadPackStrings(const std::string& name) {
    const TPack pack(name);
    return TextLines(pack.View());
}

TBitmap LoadPackBitmap(const std::string& name) {
    const std::string extension = paths::ExtensionOf(name);
    const TPack pack(name);
    if (pack.Empty())
        return {};
    try {
        return extension == ".bmp" ? DecodeBmp(pack.View()) : DecodeJpeg(pack.View());
    } catch (const EPictureError& error) {
        // The decoder's text says what is wrong; the name says where.
        throw EPictureError(error.what() + std::string(": ") + name);
    }
}
