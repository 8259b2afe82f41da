// The language of the command-line texts, as gettext chooses it from the environment.

#include "platform/Language.h"

#include <gtest/gtest.h>

namespace {

TEST(Language, RussianOnlyWhenTheMessagesLocaleSaysSo) {
    const struct {
        const char *Language, *All, *Messages, *Lang;
        bool Russian;
    } cases[] = {
        {nullptr, nullptr, nullptr, nullptr, false},
        {nullptr, nullptr, nullptr, "ru_RU.UTF-8", true},
        {nullptr, nullptr, nullptr, "ru", true},
        {nullptr, nullptr, nullptr, "ru_UA@euro", true},
        {nullptr, nullptr, nullptr, "en_US.UTF-8", false},
        {nullptr, nullptr, nullptr, "rw_RW", false},  // Kinyarwanda, not Russian
        {nullptr, nullptr, nullptr, "rue_UA", false}, // Rusyn
        {nullptr, nullptr, "en_GB", "ru_RU", false},  // LC_MESSAGES before LANG
        {nullptr, "ru_RU", "en_GB", "en_GB", true},   // LC_ALL before both
        {nullptr, "", "", "ru_RU", true},             // empty values count as unset
        {"ru:en", nullptr, nullptr, "en_US.UTF-8", true},
        {"en:ru", nullptr, nullptr, "ru_RU.UTF-8", false},
        {"ru", nullptr, nullptr, "C", false}, // the C locale ignores LANGUAGE
        {"ru", nullptr, nullptr, "C.UTF-8", false},
        {"ru", nullptr, nullptr, nullptr, false},
        {nullptr, "POSIX", nullptr, "ru_RU", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Language ? c.Language : "-") + " " + (c.All ? c.All : "-") +
                     " " + (c.Messages ? c.Messages : "-") + " " + (c.Lang ? c.Lang : "-"));
        EXPECT_EQ(RussianMessagesFor(c.Language, c.All, c.Messages, c.Lang), c.Russian);
    }
}

} // namespace
