/*
 * Turns a picture's bytes into a Qt image. BMP and JPEG, picked by their first two bytes, go
 * through the archive's decoders and are copied out of their bitmaps. Every other format goes
 * through QImageReader, with its header size checked before the pixels are read.
 */
#include "document/Pictures.h"

#include "archive/BmpCodec.h"
#include "archive/JpegCodec.h"
#include "platform/Codec1251.h"
#include "platform/QtText.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

QImage ToQImage(const TBitmap& bitmap) {
    if (bitmap.Empty())
        return {};
    // A QImage built over foreign bits does not own them; copy() gives it pixels of its own, so it
    // outlives the bitmap.
    return QImage(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                  bitmap.BytesPerLine(), QImage::Format_ARGB32)
        .copy();
}

QImage DecodePicture(const std::string& bytes) {
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
        return ToQImage(DecodeBmp(bytes));
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xD8)
        return ToQImage(DecodeJpeg(bytes));
    // fromRawData takes no copy, so bytes must stay alive while the reader runs; they do, since
    // the reader ends with this call.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    if (!reader.canRead())
        throw EPictureError(cp1251::FromUtf8("формат картинки не распознан"));
    const QSize size = reader.size();
    if (size.isValid())
        CheckPictureSize(size.width(), size.height()); // from the header, before any pixel
    QImage image = reader.read();
    if (image.isNull())
        throw EPictureError(FromQString(reader.errorString()));
    return image;
}
