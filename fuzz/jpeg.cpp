// JPEG files through our libjpeg wrapper with its limits: a picture within them with every pixel
// readable, or an EPictureError.
#include "FuzzSupport.h"
#include "archive/JpegCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto decoded = DecodedWithinLimits([&] { return DecodeJpeg(AsText(data, size)); });
    if (!decoded || decoded->Empty())
        return 0;
    const TBitmap& bitmap = *decoded;
    uint32_t opaque = 0xFF000000u;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            opaque &= bitmap.Pixel(x, y);
    FUZZ_CHECK((opaque & 0xFF000000u) == 0xFF000000u); // every kind of JPEG gives opaque pixels
    return 0;
}
