/*
 * Decides whether messages should be Russian from the locale environment variables.
 * RussianMessages reads them with getenv and passes them to RussianMessagesFor, a rule over four
 * plain values that can be called without touching the environment.
 */
#include "platform/Language.h"

#include <cstdlib>
#include <string_view>

namespace {

bool Set(const char* value) {
    return value && *value;
}

// "ru", "ru_RU", "ru_RU.UTF-8", "ru@something": the language part is "ru".
bool IsRussian(std::string_view name) {
    if (name.substr(0, 2) != "ru")
        return false;
    return name.size() == 2 || name[2] == '_' || name[2] == '.' || name[2] == '@';
}

} // namespace

bool RussianMessagesFor(const char* language, const char* all, const char* messages,
                        const char* lang) {
    const char* locale = Set(all) ? all : Set(messages) ? messages : Set(lang) ? lang : nullptr;
    if (!locale)
        return false;
    const std::string_view name(locale);
    // A C or POSIX locale keeps English even when LANGUAGE names Russian, because this check runs
    // before LANGUAGE is read.
    if (name == "C" || name == "POSIX" || name.substr(0, 2) == "C.")
        return false;
    if (Set(language)) {
        const std::string_view list(language);
        // Only LANGUAGE's first colon-separated entry counts, so "de:ru" gives false.
        return IsRussian(list.substr(0, list.find(':')));
    }
    return IsRussian(name);
}

bool RussianMessages() {
    return RussianMessagesFor(std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                              std::getenv("LC_MESSAGES"), std::getenv("LANG"));
}
