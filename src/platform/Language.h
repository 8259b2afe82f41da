#pragma once
// The language the user reads messages in, decided as gettext decides it, without Qt: the texts
// of --help and --version are printed before any application object exists.

// True when messages should be Russian. The locale of messages is the first of LC_ALL,
// LC_MESSAGES and LANG that is set; under the "C" or "POSIX" locale (or none) messages stay
// English, otherwise LANGUAGE's first entry, when set, overrides the locale.
bool RussianMessages();
// The rule itself, over the four values (null: not set).
bool RussianMessagesFor(const char* language, const char* all, const char* messages,
                        const char* lang);
