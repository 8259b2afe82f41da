/*
 * Splits a command string into commands and their parameters, and reads them back. Parse keeps its
 * own copy of the text, so each command's RestAt offset stays valid for Rest. CommandText rebuilds
 * a command from its name and non-empty parameters. GetParam turns an "open_file" parameter into a
 * path the user picks.
 */
#include "commands/SkCommand.h"

#include "archive/DiscFiles.h"
#include "platform/Codec1251.h"
#include "platform/Services.h"

#include <algorithm>
#include <string_view>

void TSkCommand::Parse(const std::string& text) {
    List.clear();
    WasCut = false;
    Text = text;
    const std::string_view all = Text;
    size_t at = 0;
    do {
        // Cuts made at the first "//" and "*" from the left, as SplitHead makes them, but over
        // views of the one text: no copy of what is still to come per command.
        const size_t end = std::min(all.find("//", at), all.size());
        std::string_view segment = all.substr(at, end - at);
        // Steps past the "//". For "a//b" the first pass gives end 1 and at 3, and the second
        // gives end 4 and at 4, which stops the loop.
        at = std::min(end + 2, all.size());
        const size_t star = segment.find('*');
        const std::string_view name = segment.substr(0, star);
        // In a do-while, continue goes to the condition, so a segment with an empty name still
        // moves on.
        if (name.empty())
            continue;
        // Checked before emplace_back, so at most kMaxCommandsPerString commands are kept.
        if (Count() >= kMaxCommandsPerString) {
            WasCut = true;
            break;
        }
        RCommand& command = List.emplace_back();
        command.Name = cp1251::Lower(std::string(name));
        command.RestAt = at;
        std::string_view params =
            star == std::string_view::npos ? std::string_view() : segment.substr(star + 1);
        command.ParamText = std::string(params);
        // Empty parameters from "**" are skipped here, though ParamText keeps them.
        while (!params.empty()) {
            const size_t next = params.find('*');
            const std::string_view param = params.substr(0, next);
            if (!param.empty())
                command.Params.emplace_back(param);
            params = next == std::string_view::npos ? std::string_view() : params.substr(next + 1);
        }
    } while (at < all.size());
}

std::string TSkCommand::Rest(int i) const {
    if (i < 0 || i >= Count())
        return {};
    return Text.substr(List[static_cast<size_t>(i)].RestAt);
}

std::string TSkCommand::CommandText(int i) const {
    if (i < 0 || i >= Count())
        return {};
    const RCommand& command = List[static_cast<size_t>(i)];
    std::string result = command.Name;
    for (const std::string& param : command.Params) {
        result += '*';
        result += param;
    }
    return result;
}

std::string GetParam(const TStrings& params, int n) {
    if (n < 0 || static_cast<size_t>(n) >= params.size())
        return {};
    const std::string& param = params[static_cast<size_t>(n)];
    std::string lowered = cp1251::Lower(param);
    if (SplitHead(lowered, "(") != "open_file")
        return param;
    // For "open_file(.txt)", the first cut leaves ".txt)" and this cut gives ".txt", so the filter
    // is "*.txt".
    const std::string extension = SplitHead(lowered, ")");
    // The user's choice, not the disc's: it opens wherever it is.
    const std::string chosen = Dialogs().OpenFileDialog("*" + extension);
    TrustUserFile(chosen);
    return chosen;
}
