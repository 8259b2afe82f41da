#pragma once
// Pictures of a disc as Qt images: the one decoding that documents, skins, tree nodes and the
// splash share. BMP and JPEG go through our own decoders (archive/BmpCodec.h,
// archive/JpegCodec.h); every other format through QImageReader, its size checked against the
// picture limits from the header before any pixel memory is taken.

#include "archive/Bitmap.h"

#include <QImage>

#include <string>

// The bitmap's pixels copied into an image of its own.
QImage ToQImage(const TBitmap& bitmap);

// The picture in bytes, chosen by its first bytes ("BM": BMP; FF D8: JPEG; else Qt's formats).
// Data that cannot be decoded, or a picture past the limits, is an EPictureError saying why.
QImage DecodePicture(const std::string& bytes);
