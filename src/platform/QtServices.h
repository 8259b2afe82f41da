#pragma once
// The Qt implementations of the platform services: real message boxes and file dialogs, the
// settings store in an INI file of the user's configuration folder, the desktop's shell.

#include "platform/DesktopWallpaper.h"
#include "platform/Services.h"

#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

// A file dialog's filter as the system's texts give it (Windows-1251) turned into Qt's name
// filters, each "description (patterns)": a bare pattern ("*.jpg", "*.doc;*.rtf") gets a
// description and "all files" after it; the "description|pattern|description|pattern" pairs keep
// their order, a description that only repeats its pattern gets a readable one. Empty for any
// file ("", "*", "*.*").
QStringList DialogNameFilters(const std::string& filter);

// A message's text as its box shows it: "\r\n" as one line break, and a text longer than
// kMaxMessageChars characters or kMaxMessageLines lines cut there with "…" (a box lays out
// whatever it is given, and a disc's text can be megabytes).
constexpr int kMaxMessageChars = 2000;
constexpr int kMaxMessageLines = 40;
QString MessageBoxText(const std::string& text);

class TQtDialogs : public TDialogService {
public:
    void ShowMessage(const std::string& text, const TFontSpec* font = nullptr) override;
    void ShowError(const std::string& text) override;
    // The first errors in the box, all of them behind its details button when they are many.
    void ShowErrors(const std::string& heading, const std::vector<std::string>& lines) override;
    bool Confirm(const std::string& text) override;
    std::string OpenFileDialog(const std::string& filter) override;
    std::string SaveFileDialog(const std::string& fileName, const std::string& defaultExt,
                               const std::string& filter) override;
    // Qt's print dialog over a printer set up as the request says.
    bool PrintDialog(TPrintRequest& request) override;
    std::string FolderDialog(const std::string& title) override;

private:
    // Where the next save dialog opens: the folder saved to last, at first the user's documents
    // (the program's own folder is often a read-only disc).
    QString SaveFolder;
};

// Keys are stored in their normal form (SettingsPath), so letter case never matters.
class TQtSettingsStore : public TSettingsStore {
public:
    // The default file is "registry.ini" in the user's configuration folder for the reader.
    TQtSettingsStore();
    explicit TQtSettingsStore(const QString& fileName);
    ~TQtSettingsStore() override;
    bool WriteString(const std::string& key, const std::string& name,
                     const std::string& value) override;
    std::optional<std::string> ReadString(const std::string& key, const std::string& name) override;
    bool DeleteValue(const std::string& key, const std::string& name) override;
    QString FileName() const;

private:
    std::unique_ptr<QSettings> Store;
};

class TQtShell : public TShellServices {
public:
    bool ShellOpen(const std::string& file, const std::string& parameters,
                   const std::string& verb) override;
    std::string DefaultPrinter() override;
    std::string ApplyWallpaper(const std::string& fileName, bool tile) override;
};

// Starts programs with QProcess, without a shell.
class TQtProcessRunner : public TProcessRunner {
public:
    TProcessResult Run(const std::string& program, const std::vector<std::string>& arguments,
                       int timeoutMs) override;
};

// Installs the Qt services (and the process runner) for the life of the object.
class TQtPlatform {
public:
    TQtPlatform();
    ~TQtPlatform();
    TQtPlatform(const TQtPlatform&) = delete;
    TQtPlatform& operator=(const TQtPlatform&) = delete;

private:
    TQtDialogs DialogService;
    TQtSettingsStore SettingsService;
    TQtShell ShellService;
    TQtProcessRunner ProcessService;
};
