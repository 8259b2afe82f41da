#pragma once
// Pictures made for tests that read them as a disc holds them.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <string>

// The bytes of a PNG picture of one colour (alpha kept).
inline std::string PngBytes(int width, int height, QColor colour) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}
