// Pictures as the reader decodes them for skins, tree nodes and the document view: BMP and JPEG
// through our decoders, GIF, PNG and Qt's other formats through QImageReader, the size checked
// from the header. A picture within the limits, or an EPictureError.
#include "FuzzQt.h"
#include "FuzzSupport.h"
#include "document/Pictures.h"

#include <QImageReader>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EnsureQtApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QImage image;
    try {
        image = DecodePicture(std::string(AsText(data, size)));
    } catch (const EPictureError&) {
        return 0;
    }
    FUZZ_CHECK(!image.isNull());
    FUZZ_CHECK(image.width() <= kMaxPictureSide && image.height() <= kMaxPictureSide);
    FUZZ_CHECK(int64_t{image.width()} * image.height() <= kMaxPicturePixels);
    return 0;
}
