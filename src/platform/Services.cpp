/*
 * Keeps the process-wide dialog, settings and shell services as plain pointers, and each accessor
 * falls back to a built-in static while its pointer is null. The statics are dialogs on standard
 * error, settings in memory and a shell that starts nothing, so callers never check for null.
 */
#include "platform/Services.h"

#include "platform/Codec1251.h"
#include "platform/MemoryServices.h"

#include <iostream>

namespace {

TStderrDialogs gStderrDialogs;
TMemorySettings gMemorySettings;
TNullShell gNullShell;

TDialogService* gDialogs = nullptr;
TSettingsStore* gSettings = nullptr;
TShellServices* gShell = nullptr;

} // namespace

void TDialogService::ShowErrors(const std::string& heading, const std::vector<std::string>& lines) {
    std::string text = heading;
    for (const std::string& line : lines)
        text += "\r\n" + line;
    ShowError(text);
}

void TDialogService::ShowNotice(const std::string& text) {
    std::string line;
    for (char c : text)
        if (c != '\r')
            line += c == '\n' ? ' ' : c;
    std::cerr << "chitalka: " << cp1251::ToUtf8(line) << std::endl;
}

bool TDialogService::PrintDialog(TPrintRequest&) {
    return false;
}

std::string TDialogService::FolderDialog(const std::string&) {
    return {};
}

std::string PdfPrinterName() {
    return cp1251::FromUtf8("Файл PDF");
}

TDialogService& Dialogs() {
    return gDialogs ? *gDialogs : gStderrDialogs;
}
TSettingsStore& Settings() {
    return gSettings ? *gSettings : gMemorySettings;
}
TShellServices& Shell() {
    return gShell ? *gShell : gNullShell;
}
void SetDialogs(TDialogService* service) {
    gDialogs = service;
}
void SetSettings(TSettingsStore* store) {
    gSettings = store;
}
void SetShell(TShellServices* shell) {
    gShell = shell;
}

std::string SettingsPath(const std::string& key, const std::string& name) {
    std::string out;
    std::string part;
    auto flush = [&] {
        if (part.empty())
            return;
        if (!out.empty())
            out += '/';
        out += cp1251::Lower(part);
        part.clear();
    };
    for (char c : key) {
        if (c == '\\' || c == '/')
            flush();
        else
            part += c;
    }
    flush();
    // The name is added whole and is not split at separators, and an empty name adds nothing:
    // "\A\\B\" with "Pos" gives "a/b/pos".
    part = name;
    flush();
    return out;
}
