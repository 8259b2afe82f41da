#pragma once
// What the fuzz targets share: an oracle that stops the run, a quiet dialog service and a scratch
// file for the parsers that read a file by name.

#include "archive/Bitmap.h"
#include "platform/MemoryServices.h"
#include "platform/Services.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

// A broken promise of the code under test is a finding like a crash: report it and abort, so that
// libFuzzer keeps the input and the replay test fails.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

inline std::string_view AsText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Messages and dialogs go nowhere: a fuzzer shows millions of "not found" messages. Dialogs answer
// cancel. Installed once per process.
void QuietDialogs();

// A file of this process that targets rewrite with each input: its absolute name.
const std::string& ScratchFile(const char* suffix);
void WriteScratch(const std::string& name, std::string_view bytes);

// A picture decoder's answer: the bitmap, or none when the decoder refused the data with an
// EPictureError (the answer bad data must get). A picture it gives is within the limits.
template <typename TDecode> std::optional<TBitmap> DecodedWithinLimits(TDecode&& decode) {
    TBitmap bitmap;
    try {
        bitmap = decode();
    } catch (const EPictureError&) {
        return std::nullopt;
    }
    FUZZ_CHECK(bitmap.Width() <= kMaxPictureSide && bitmap.Height() <= kMaxPictureSide);
    FUZZ_CHECK(int64_t{bitmap.Width()} * bitmap.Height() <= kMaxPicturePixels);
    return bitmap;
}
