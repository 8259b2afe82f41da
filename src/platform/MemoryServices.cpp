/*
 * Implements the platform services that run without a window system. The stderr dialogs convert
 * each Windows-1251 text to UTF-8 and print it; their questions answer No and their file dialogs
 * return an empty name. The recording dialogs add one entry to Entries per call and take answers
 * from the front of their script queues, so a test fills each queue in the order the code under
 * test will ask. The memory settings keep values in a map keyed by SettingsPath of key and name.
 */
#include "platform/MemoryServices.h"

#include "platform/Codec1251.h"

#include <iostream>

void TStderrDialogs::ShowMessage(const std::string& text, const TFontSpec*) {
    std::cerr << cp1251::ToUtf8(text) << std::endl;
}
void TStderrDialogs::ShowError(const std::string& text) {
    std::cerr << cp1251::ToUtf8(text) << std::endl;
}
bool TStderrDialogs::Confirm(const std::string& text) {
    std::cerr << cp1251::ToUtf8(text) << std::endl;
    // The question is printed, but nothing can be answered on standard error, so the answer is No.
    return false;
}
std::string TStderrDialogs::OpenFileDialog(const std::string&) {
    return {};
}
std::string TStderrDialogs::SaveFileDialog(const std::string&, const std::string&,
                                           const std::string&) {
    return {};
}

void TRecordingDialogs::ShowMessage(const std::string& text, const TFontSpec*) {
    Entries.push_back({TKind::Message, text, {}});
}
void TRecordingDialogs::ShowNotice(const std::string& text) {
    Entries.push_back({TKind::Notice, text, {}});
}
void TRecordingDialogs::ShowError(const std::string& text) {
    Entries.push_back({TKind::Error, text, {}});
}
bool TRecordingDialogs::Confirm(const std::string& text) {
    Entries.push_back({TKind::Confirm, text, {}});
    // An empty or used-up script answers No, the same as TStderrDialogs.
    if (ConfirmAnswers.empty())
        return false;
    const bool answer = ConfirmAnswers.front();
    ConfirmAnswers.pop_front();
    return answer;
}
std::string TRecordingDialogs::NextFileAnswer() {
    if (FileAnswers.empty())
        return {};
    // Each answer is used once. Open, save and folder dialogs share this one queue, so their
    // answers must be scripted in the order the dialogs are asked.
    std::string answer = FileAnswers.front();
    FileAnswers.pop_front();
    return answer;
}
std::string TRecordingDialogs::OpenFileDialog(const std::string& filter) {
    Entries.push_back({TKind::OpenFile, filter, {}});
    return NextFileAnswer();
}
std::string TRecordingDialogs::SaveFileDialog(const std::string& fileName,
                                              const std::string& defaultExt,
                                              const std::string& filter) {
    // The default extension and the filter are joined into Extra: defaultExt "htm" with filter
    // "*.htm" records "htm|*.htm".
    Entries.push_back({TKind::SaveFile, fileName, defaultExt + "|" + filter});
    return NextFileAnswer();
}
bool TRecordingDialogs::PrintDialog(TPrintRequest& request) {
    Entries.push_back({TKind::Print,
                       std::to_string(request.FromPage) + "-" + std::to_string(request.ToPage),
                       request.Printer});
    if (PrintAnswers.empty())
        return false;
    // The answer is moved out before its slot is popped. It may fill the request, and its result
    // is what the dialog returns.
    const TPrintAnswer answer = std::move(PrintAnswers.front());
    PrintAnswers.pop_front();
    return answer(request);
}

std::string TRecordingDialogs::FolderDialog(const std::string& title) {
    Entries.push_back({TKind::Folder, title, {}});
    return NextFileAnswer();
}

std::vector<std::string> TRecordingDialogs::Messages() const {
    std::vector<std::string> out;
    // Confirmations and file, print and folder dialogs are left out.
    for (const auto& entry : Entries)
        if (entry.Kind == TKind::Message || entry.Kind == TKind::Error ||
            entry.Kind == TKind::Notice)
            out.push_back(entry.Text);
    return out;
}

std::vector<std::string> TRecordingDialogs::Notices() const {
    std::vector<std::string> out;
    for (const auto& entry : Entries)
        if (entry.Kind == TKind::Notice)
            out.push_back(entry.Text);
    return out;
}

bool TMemorySettings::WriteString(const std::string& key, const std::string& name,
                                  const std::string& value) {
    // Writing never fails and replaces any earlier value under the same path.
    Values[SettingsPath(key, name)] = value;
    return true;
}
std::optional<std::string> TMemorySettings::ReadString(const std::string& key,
                                                       const std::string& name) {
    auto it = Values.find(SettingsPath(key, name));
    if (it == Values.end())
        return std::nullopt;
    return it->second;
}
bool TMemorySettings::DeleteValue(const std::string& key, const std::string& name) {
    // erase returns how many entries went, so deleting an absent value reports false.
    return Values.erase(SettingsPath(key, name)) > 0;
}
