// BMP files through our decoder: a picture within the limits with every pixel readable, or an
// EPictureError. A decoded picture is written and read back to the same size.
#include "FuzzSupport.h"
#include "archive/BmpCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TBitmap bitmap;
    try {
        bitmap = DecodeBmp(AsText(data, size));
    } catch (const EPictureError&) {
        return 0;
    }
    if (bitmap.Empty())
        return 0;
    FUZZ_CHECK(bitmap.Width() <= kMaxPictureSide && bitmap.Height() <= kMaxPictureSide);
    FUZZ_CHECK(int64_t{bitmap.Width()} * bitmap.Height() <= kMaxPicturePixels);
    uint32_t sum = 0;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            sum += bitmap.Pixel(x, y);
    const TBitmap again = DecodeBmp(EncodeBmp(bitmap));
    FUZZ_CHECK(again.Width() == bitmap.Width() && again.Height() == bitmap.Height());
    return static_cast<int>(sum & 0); // the sum makes every pixel read
}
