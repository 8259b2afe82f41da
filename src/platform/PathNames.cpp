#include "platform/PathNames.h"

#include "platform/Codec1251.h"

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

} // namespace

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

