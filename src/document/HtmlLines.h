#pragma once
// Generated pages are written as lists of lines (tables, the picture strip, printed grids); these
// put the page's frame around them.

#include "archive/Utils.h"

#include <string>

// Puts "<html>", "<head></head>" and "<body " + attributes + ">" in front of the list.
inline void WrapHtmlHead(TStrings& lines, const std::string& attributes) {
    lines.insert(lines.begin(), {"<html>", "<head></head>", "<body " + attributes + ">"});
}

// Appends "</body>" and "</html>".
inline void WrapHtmlTail(TStrings& lines) {
    lines.push_back("</body>");
    lines.push_back("</html>");
}
