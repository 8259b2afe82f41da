// JPEG files through our libjpeg wrapper with its limits: a picture within them with every pixel
// readable, or an EPictureError.
#include "FuzzSupport.h"
#include "archive/JpegCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TBitmap bitmap;
    try {
        bitmap = DecodeJpeg(AsText(data, size));
    } catch (const EPictureError&) {
        return 0;
    }
    if (bitmap.Empty())
        return 0;
    FUZZ_CHECK(bitmap.Width() <= kMaxPictureSide && bitmap.Height() <= kMaxPictureSide);
    FUZZ_CHECK(int64_t{bitmap.Width()} * bitmap.Height() <= kMaxPicturePixels);
    uint32_t opaque = 0xFF000000u;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            opaque &= bitmap.Pixel(x, y);
    FUZZ_CHECK((opaque & 0xFF000000u) == 0xFF000000u); // every kind of JPEG gives opaque pixels
    return 0;
}
