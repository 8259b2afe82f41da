#include "platform/PathNames.h"

#include "platform/Codec1251.h"
#include "platform/HostPath.h"

#include <vector>

namespace {

size_t LastSeparator(const std::string& name) {
    return name.find_last_of("\\/");
}

// Where the extension of the last component starts; the name's size when it has none.
size_t ExtensionStart(const std::string& name) {
    const size_t slash = LastSeparator(name);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return name.size();
    return dot;
}

// The length of a name's root, which ".." never climbs past: a drive letter with its colon, then
// a leading separator. A name written from the disc's root ("\essays\a.htm") has one too.
size_t RootLength(const std::string& path) {
    size_t length =
        path.size() >= 2 && path[1] == ':' &&
                ((path[0] >= 'a' && path[0] <= 'z') || (path[0] >= 'A' && path[0] <= 'Z'))
            ? 2
            : 0;
    if (length < path.size() && IsPathSeparator(path[length]))
        ++length;
    return length;
}

} // namespace

namespace paths {

std::string FolderOf(const std::string& name) {
    const size_t slash = LastSeparator(name);
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& name) {
    const size_t slash = LastSeparator(name);
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string ExtensionOf(const std::string& name) {
    return cp1251::Lower(name.substr(ExtensionStart(name)));
}

std::string WithoutExtension(const std::string& name) {
    return name.substr(0, ExtensionStart(name));
}

std::string FoldDotSteps(const std::string& path) {
    const size_t rootEnd = RootLength(path);
    struct TStep {
        char Separator; // the one written before the step; 0 for the first
        std::string Name;
    };
    std::vector<TStep> steps;
    char separator = 0;
    size_t i = rootEnd;
    while (i <= path.size()) {
        size_t end = i;
        while (end < path.size() && !IsPathSeparator(path[end]))
            ++end;
        std::string name = path.substr(i, end - i);
        if (name == "..") {
            if (!steps.empty() && steps.back().Name != "..")
                steps.pop_back();
            else if (rootEnd == 0)
                steps.push_back({separator, std::move(name)});
        } else if (!name.empty() && name != ".") {
            steps.push_back({separator, std::move(name)});
        }
        if (end >= path.size())
            break;
        separator = path[end];
        i = end + 1;
    }
    std::string out = path.substr(0, rootEnd);
    for (size_t n = 0; n < steps.size(); ++n) {
        if (n > 0)
            out += steps[n].Separator;
        out += steps[n].Name;
    }
    const bool trailing = path.size() > rootEnd && IsPathSeparator(path.back());
    if (trailing && !steps.empty())
        out += path.back();
    return out;
}

} // namespace paths
