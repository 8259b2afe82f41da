/*
 * Turns relative names into file names under the program folder, splits and converts the small
 * text values that structure files hold, and forwards a few requests to the platform's shell,
 * settings and dialog services. The path functions rely on ProgramDir's trailing separator and on
 * WithBackslash and WithoutBackslash. SplitHead and TextBefore underlie ExpandPath, FontFromText
 * and NamesOf. Case is folded with cp1251::Lower, so comparisons work on Windows-1251 bytes.
 */
#include "archive/Utils.h"

#include "platform/Codec1251.h"
#include "platform/ConvertError.h"
#include "platform/HostPath.h"
#include "platform/PathNames.h"
#include "platform/Services.h"

std::string ProgramDir() {
    return ProgramFolder();
}

std::string WindowsDir() {
    return DataFolder();
}

std::string ProgramPath(const std::string& name) {
    if (name.empty() || IsAbsolutePath(name))
        return name;
    // Relies on ProgramDir ending in a separator. One leading backslash is dropped, so
    // "\pics\a.jpg" does not get a doubled separator.
    return ProgramDir() + (name[0] == '\\' ? name.substr(1) : name);
}

std::string WithBackslash(const std::string& folder) {
    if (folder.empty() || IsPathSeparator(folder.back()))
        return folder;
    return folder + '\\';
}

std::string WithoutBackslash(const std::string& folder) {
    if (!folder.empty() && IsPathSeparator(folder.back()))
        return folder.substr(0, folder.size() - 1);
    return folder;
}

std::string ExpandPath(const std::string& name, const std::string& baseFolder) {
    // An empty base means the program folder. An empty or absolute name comes back unchanged.
    std::string base = baseFolder.empty() ? ProgramDir() : baseFolder;
    if (name.empty() || IsAbsolutePath(name))
        return name;
    std::string rest = name;
    for (char& c : rest)
        if (c == '/')
            c = '\\';
    base = WithBackslash(base);
    int stepsUp = 0;
    // Each pass removes everything up to and including the first "..\", wherever it lies. So
    // "..\..\pics\a.jpg" leaves "pics\a.jpg" with stepsUp 2. A "..\" that leaves nothing behind it
    // is not counted.
    while (rest.find("..\\") != std::string::npos) {
        SplitHead(rest, "..\\");
        if (!rest.empty())
            ++stepsUp;
    }
    if (stepsUp > 0) {
        std::string folder = WithoutBackslash(base);
        // Climbs one folder per step. It stops early at a name with no parent or at a
        // one-character root, so extra ".." entries never go past them.
        for (int i = 0; i < stepsUp; ++i) {
            const std::string parent = paths::FolderOf(folder);
            if (parent.empty())
                break; // a drive or bare name has no parent
            if (parent.size() == 1) {
                folder = parent; // the host's root: never climb past it
                break;
            }
            folder = WithoutBackslash(parent);
        }
        base = WithBackslash(folder);
    }
    return base + rest;
}

std::string SplitHead(std::string& text, std::string_view separator) {
    // An empty or absent separator hands the whole text back as head and empties text. For
    // example, "Arial*12" gives "Arial" and leaves text as "12".
    const auto pos = separator.empty() ? std::string::npos : text.find(separator);
    if (pos == std::string::npos) {
        std::string head = std::move(text);
        text.clear();
        return head;
    }
    std::string head = text.substr(0, pos);
    text.erase(0, pos + separator.size());
    return head;
}

std::string SplitTail(std::string& text, std::string_view separator) {
    const size_t n = separator.size();
    // Matches are tried from the end backwards. A text no longer than the separator, or one with
    // no match, is returned whole and text is emptied.
    if (n > 0 && text.size() > n) {
        for (size_t p = text.size() - 1; p >= n; --p) {
            if (p + n <= text.size() && text.compare(p, n, separator) == 0) {
                std::string tail = text.substr(p + n - 1);
                text.resize(p);
                return tail;
            }
        }
    }
    std::string tail = std::move(text);
    text.clear();
    return tail;
}

std::string TextBefore(const std::string& text, std::string_view separator) {
    const auto pos = separator.empty() ? std::string::npos : text.find(separator);
    return pos == std::string::npos ? text : text.substr(0, pos);
}

std::string CutFirst(size_t count, std::string& text) {
    // A count at or past the size takes everything and empties text.
    if (text.size() <= count) {
        std::string all = std::move(text);
        text.clear();
        return all;
    }
    std::string head = text.substr(0, count);
    text.erase(0, count);
    return head;
}

std::string Abbreviate(const std::string& text, size_t limit) {
    // A limit of 0 turns shortening off. Example: "one two three" with limit 10 keeps "one two t",
    // cuts at its last blank and gives "one two...". With no blank, the first limit - 1 bytes come
    // back with no dots.
    if (limit == 0 || text.size() < limit)
        return text;
    std::string kept = text.substr(0, limit - 1);
    const auto blank = kept.find_last_of(' ');
    if (blank == std::string::npos)
        return kept;
    return kept.substr(0, blank) + "...";
}

std::string Trim(std::string_view text) {
    size_t begin = 0, end = text.size();
    // The comparison is unsigned, so Windows-1251 letters (bytes 0x80 and up) are never trimmed,
    // while every byte up to and including the space is.
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ')
        --end;
    return std::string(text.substr(begin, end - begin));
}

bool TextToBool(const std::string& text, bool defaultValue) {
    // Case and surrounding blanks are ignored. Anything other than true, false, 1 or 0 yields
    // defaultValue.
    const std::string t = cp1251::Lower(Trim(text));
    if (t == "true" || t == "1")
        return true;
    if (t == "false" || t == "0")
        return false;
    return defaultValue;
}

std::string BoolToText(bool value) {
    return value ? "1" : "0";
}

bool IsEven(int64_t value) {
    // Correct for negatives as well: -3 % 2 is -1, which is not 0.
    return value % 2 == 0;
}

TColor ColorFromText(const std::string& text) {
    std::string t = text;
    // HTML order is reversed into TColor's order: "#FF8000" becomes "$0080FF", with red in the
    // lowest byte. Digits past six are dropped, and fewer than six are used as written.
    if (!t.empty() && t[0] == '#') {
        const std::string digits = t.substr(1);
        if (digits.size() >= 6)
            t = "$" + digits.substr(4, 2) + digits.substr(2, 2) + digits.substr(0, 2);
        else
            t = "$" + digits;
    } else if (t.empty() || t[0] != '$') {
        t = "$" + t;
    }
    // Only "$" followed by hexadecimal digits is a colour.
    bool valid = t.size() > 1 && t.size() <= 9;
    // Accepts "$" followed by one to eight hexadecimal digits. Anything else raises EConvertError,
    // quoting the text as it was given.
    for (size_t i = 1; valid && i < t.size(); ++i) {
        const char c = t[i];
        valid = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }
    if (!valid)
        throw EConvertError("'" + text + "' is not a valid integer value");
    return StrToInt(t);
}

void FontFromText(TFontSpec& font, const std::string& spec) {
    std::string rest = spec;
    // Fields come as "name*size*color*styles"; a missing or empty field leaves the font's current
    // value.
    const std::string name = SplitHead(rest, "*");
    const std::string size = SplitHead(rest, "*");
    const std::string color = SplitHead(rest, "*");
    const std::string styles = SplitHead(rest, "*");
    if (!name.empty())
        font.Name = name;
    if (!size.empty())
        font.Size = StrToInt(size);
    if (!color.empty())
        font.Color = ColorFromText(color);
    if (!styles.empty()) {
        // Style letters may come in any order and case. Giving any styles at all clears StrikeOut.
        const std::string s = cp1251::Lower(styles);
        font.Italic = s.find('i') != std::string::npos;
        font.Bold = s.find('b') != std::string::npos;
        font.Underline = s.find('u') != std::string::npos;
        font.StrikeOut = false;
    }
}

void NamesOf(const TStrings& list, TStrings& target) {
    // Appends to target without clearing it. An item without "=" contributes itself whole.
    for (const auto& item : list)
        target.push_back(TextBefore(item, "="));
}

int FindInList(const TStrings& list, const std::string& text, int start,
               const std::function<void(int)>& progress, bool prefixOnly) {
    const std::string wanted = cp1251::Lower(text);
    // Case-insensitive substring search from start, where a negative start means 0. Returns the
    // index of the first hit, or -1. With prefixOnly the match must begin the item, and an empty
    // text matches the first item examined.
    for (int i = start < 0 ? 0 : start; i < static_cast<int>(list.size()); ++i) {
        const std::string item = cp1251::Lower(list[static_cast<size_t>(i)]);
        const auto pos = item.find(wanted);
        // Progress is reported before the match test, so the matching item is reported as well.
        if (progress)
            progress(i + 1);
        if (prefixOnly ? pos == 0 : pos != std::string::npos)
            return i;
    }
    return -1;
}

bool ShellOpen(const std::string& file, const std::string& parameters, const std::string& verb) {
    return Shell().ShellOpen(file, parameters, verb);
}

int DriveKind(const std::string& path) {
    // A path that resolves to a host folder is classified by that folder; any other path by its
    // plain host path.
    const auto host = ResolveHostFolder(path);
    return DriveKindOfPath(host ? *host : ToHostPath(path));
}

int ProgramDriveKind() {
    return DriveKind(ProgramDir());
}

std::string DefaultPrinter() {
    return Shell().DefaultPrinter();
}

bool CheckPrinter(const std::string& message) {
    // True means there is no default printer, after showing message if one is given. False means a
    // printer exists.
    if (!DefaultPrinter().empty())
        return false;
    if (!message.empty())
        Dialogs().ShowMessage(message);
    return true;
}

std::string SetWallpaper(const std::string& fileName, bool tile) {
    const std::string key = "Control Panel\\Desktop";
    // TileWallpaper is written only after Wallpaper was stored, but the desktop is asked to apply
    // the picture either way.
    if (Settings().WriteString(key, "Wallpaper", fileName))
        Settings().WriteString(key, "TileWallpaper", tile ? "1" : "0");
    return Shell().ApplyWallpaper(fileName, tile);
}
