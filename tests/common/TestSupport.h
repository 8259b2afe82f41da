#pragma once
// Helpers shared by the test suites: temporary folders, files written as bytes, UTF-8 literals
// turned into the system's Windows-1251 text.

#include "platform/Codec1251.h"
#include "platform/MemoryServices.h"

#include <filesystem>
#include <string>
#include <vector>

// Windows-1251 bytes of a UTF-8 literal.
inline std::string W(const std::string& utf8) {
    return cp1251::FromUtf8(utf8);
}
// UTF-8 text as the disc stores it: Windows-1251 with CR LF line ends.
std::string DiscText(const std::string& utf8);
// UTF-8 of Windows-1251 texts (recorded messages, list items), to compare with literals.
std::vector<std::string> Utf8Texts(const std::vector<std::string>& texts);

// A fresh folder under the system's temporary folder, removed with the object.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    const std::filesystem::path& Path() const { return Root; }
    // The folder in the system's spelling (Windows-1251), with a trailing separator.
    std::string Folder() const;
    // Writes bytes to a file under the folder (UTF-8 relative name), creating folders.
    std::filesystem::path Write(const std::string& relative, const std::string& bytes) const;

private:
    std::filesystem::path Root;
};

// Makes a folder (Windows-1251) the program folder, the disc, while it lives.
class TProgramFolderGuard {
public:
    explicit TProgramFolderGuard(const std::string& folder);
    ~TProgramFolderGuard();
    TProgramFolderGuard(const TProgramFolderGuard&) = delete;
    TProgramFolderGuard& operator=(const TProgramFolderGuard&) = delete;
};

// A temporary folder that is the program folder while it lives: the reader opens only what lies
// inside the disc.
class TTempDisc : public TTempDir {
public:
    TTempDisc() : Guard(Folder()) {}

private:
    TProgramFolderGuard Guard;
};

// The text so many times over: the bulk of a hostile file.
inline std::string Repeat(const std::string& text, int times) {
    std::string out;
    out.reserve(text.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

std::string ReadFileBytes(const std::filesystem::path& path);
std::string FixturePath(const std::string& relative); // under tests/fixtures
std::string BinaryDir();                              // the build folder

// PDF files as printing writes them: the number of pages, and of pictures carried.
int PdfPageCount(const std::string& bytes);
int PdfPictureCount(const std::string& bytes);
// An HTML page (Windows-1251) of so many printed pages: each paragraph, "Страница n", ends its
// page.
std::string PagedHtml(int pages);

// Messages and dialogs recorded and settings kept in memory while the object lives: the services
// of a fixture that builds windows.
class TRecordedServices {
public:
    TRecordingDialogs Dialogs;
    TMemorySettings Store;

private:
    TDialogsGuard DialogsGuard{&Dialogs};
    TSettingsGuard SettingsGuard{&Store};
};
