#pragma once
// Whether the desktop has a program for a file, by the freedesktop.org rules the desktop's own
// "open" follows: the file's MIME type (with its aliases and the types it is a kind of) named by
// an installed application's desktop entry or by a mimeapps.list default or added association.
// The desktop's opener starts in the background and says nothing when no program takes the file
// (or shows it in a web browser as a last resort), so the reader asks first and can say so.
// True where the type cannot be told (no type database, or bytes of no known kind): the opener
// may still know better.

#include <QString>

bool HasDesktopApplication(const QString& hostFile);
