#include "document/DocumentNames.h"

#include "archive/Utils.h"
#include "platform/Codec1251.h"
#include "platform/HostPath.h"

#include <cctype>
#include <string_view>
#include <vector>

namespace {

bool StartsWithNoCase(const std::string& text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           cp1251::EqualNoCase(std::string_view(text).substr(0, prefix.size()), prefix);
}

} // namespace

std::string ExtensionOf(const std::string& name) {
    const auto slash = name.find_last_of("\\/");
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return cp1251::Lower(name.substr(dot));
}

bool IsPictureExtension(const std::string& ext) {
    return ext == ".bmp" || ext == ".gif" || ext == ".jpg" || ext == ".jpeg" || ext == ".png";
}

bool IsDocumentExtension(const std::string& ext) {
    return ext == ".htm" || ext == ".html";
}

std::string FolderOf(const std::string& name) {
    const auto slash = name.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& name) {
    const auto slash = name.find_last_of("\\/");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string Backslashed(std::string name) {
    for (char& c : name)
        if (c == '/')
            c = '\\';
    return name;
}

std::string FoldDotSteps(const std::string& path) {
    size_t rootEnd = 0;
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        rootEnd = 2;
    if (rootEnd < path.size() && IsPathSeparator(path[rootEnd]))
        ++rootEnd;
    struct TStep {
        char Separator; // the one written before the step; 0 for the first
        std::string Name;
    };
    std::vector<TStep> steps;
    char separator = 0;
    const bool trailing = path.size() > rootEnd && IsPathSeparator(path.back());
    size_t i = rootEnd;
    while (i <= path.size()) {
        size_t end = i;
        while (end < path.size() && !IsPathSeparator(path[end]))
            ++end;
        const std::string name = path.substr(i, end - i);
        if (name == "..") {
            if (!steps.empty() && steps.back().Name != "..")
                steps.pop_back();
            else if (rootEnd == 0)
                steps.push_back({separator, name}); // a relative name keeps what it cannot fold
        } else if (!name.empty() && name != ".") {
            steps.push_back({separator, name});
        }
        if (end >= path.size())
            break;
        separator = path[end];
        i = end + 1;
    }
    std::string out = path.substr(0, rootEnd);
    for (size_t n = 0; n < steps.size(); ++n) {
        if (n > 0)
            out += steps[n].Separator ? steps[n].Separator : '\\';
        out += steps[n].Name;
    }
    if (trailing && !steps.empty())
        out += path.back();
    return out;
}

bool SameFile(const std::string& a, const std::string& b) {
    return cp1251::EqualNoCase(Backslashed(a), Backslashed(b));
}

bool HasUrlScheme(const std::string& link) {
    const auto colon = link.find(':');
    if (colon == std::string::npos || colon < 2)
        return false;
    for (size_t i = 0; i < colon; ++i) {
        const char c = link[i];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
        if (!ok)
            return false;
    }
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
