#pragma once
// The widget boundary: Windows-1251 bytes to and from QString, and the system's colours (red in
// the low byte, then green and blue) as QColor.

#include <QColor>
#include <QString>

#include <cstdint>

#include <string>
#include <string_view>

QString ToQString(std::string_view bytes);
std::string FromQString(const QString& text);

inline QColor ToQColor(std::int32_t color) {
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}
