// BMP files through our decoder: a picture within the limits with every pixel readable, or an
// EPictureError. A decoded picture is written and read back to the same size.
#include "FuzzSupport.h"
#include "archive/BmpCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto decoded = DecodedWithinLimits([&] { return DecodeBmp(AsText(data, size)); });
    if (!decoded || decoded->Empty())
        return 0;
    const TBitmap& bitmap = *decoded;
    uint32_t sum = 0;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            sum += bitmap.Pixel(x, y);
    const TBitmap again = DecodeBmp(EncodeBmp(bitmap));
    FUZZ_CHECK(again.Width() == bitmap.Width() && again.Height() == bitmap.Height());
    [[maybe_unused]] volatile uint32_t sink = sum; // so that every pixel is read
    return 0;
}
