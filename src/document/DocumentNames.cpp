#include "document/DocumentNames.h"

#include "archive/Utils.h"
#include "platform/Codec1251.h"
#include "platform/HostPath.h"
#include "platform/PathNames.h"

#include <cctype>
#include <string_view>
#include <vector>

namespace {

// A text shorter than the prefix is false at once, so substr never cuts past its end.
bool StartsWithNoCase(const std::string& text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           cp1251::EqualNoCase(std::string_view(text).substr(0, prefix.size()), prefix);
}

} // namespace

std::string ExtensionOf(const std::string& name) {
    return paths::ExtensionOf(name);
}

bool IsPictureExtension(const std::string& ext) {
    return ext == ".bmp" || ext == ".gif" || ext == ".jpg" || ext == ".jpeg" || ext == ".png";
}

bool IsDocumentExtension(const std::string& ext) {
    return ext == ".htm" || ext == ".html";
}

std::string FolderOf(const std::string& name) {
    return paths::FolderOf(name);
}

std::string FileNameOf(const std::string& name) {
    return paths::FileNameOf(name);
}

// Taken by value, so the caller's string is left as it was and the copy is changed.
std::string Backslashed(std::string name) {
    for (char& c : name)
        if (c == '/')
            c = '\\';
    return name;
}

std::string FoldDotSteps(const std::string& path) {
    return paths::FoldDotSteps(path);
}

bool SameFile(const std::string& a, const std::string& b) {
    // Both sides get one separator before a case-blind compare, so "a/B.htm" and "A\b.htm" are one
    // file.
    return cp1251::EqualNoCase(Backslashed(a), Backslashed(b));
}

bool HasUrlScheme(const std::string& link) {
    const auto colon = link.find(':');
    // A scheme needs at least two characters, so "c:\dir" is taken as a drive and not a scheme; a
    // colon at the start fails too.
    if (colon == std::string::npos || colon < 2)
        return false;
    for (size_t i = 0; i < colon; ++i) {
        const char c = link[i];
        // The first character must be a letter, and later ones may also be digits, "+", "-" or
        // ".": "svn+ssh:" passes, "1a:" fails.
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok)
            return false;
    }
    // "file:" has a valid scheme form but names a file, so it is not counted as a web scheme.
    return !StartsWithNoCase(link, "file:");
}

std::string ResolveLink(const std::string& link, const std::string& baseFolder) {
    std::string name = link;
    if (StartsWithNoCase(name, "file://"))
        name.erase(0, 7);
    // "/c|/dir/a.htm" and "/c:/dir/a.htm": a drive written the URL way.
    if (name.size() >= 3 && name[0] == '/' && std::isalpha(static_cast<unsigned char>(name[1])) &&
        (name[2] == '|' || name[2] == ':'))
        name.erase(0, 1);
    // A name already absolute as written is folded untouched; the second check catches a name the
    // separator rewrite below may make absolute, such as "c|/dir/a.htm" becoming "c:\dir\a.htm".
    if (IsAbsolutePath(name))
        return FoldDotSteps(name);
    for (char& c : name) {
        if (c == '/')
            c = '\\';
        else if (c == '|')
            c = ':';
    }
    if (IsAbsolutePath(name))
        return FoldDotSteps(name);
    // Joined here rather than by ExpandPath, which climbs for every "..\" wherever it stands.
    return FoldDotSteps(WithBackslash(baseFolder) + name);
}

// Each character is escaped on its own, so nothing is escaped twice: "a%b#1.png" becomes
// "a%25b%231.png", and a "#" or "?" in a file name is not read as a fragment or query.
std::string AttributeName(const std::string& name) {
    std::string out;
    for (char c : name) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '%':
            out += "%25";
            break;
        case '#':
            out += "%23";
            break;
        case '?':
            out += "%3F";
            break;
        default:
            out += c;
        }
    }
    return out;
}
