#pragma once
// Archives for the tests: raw header bytes for malformed ones, and a whole disc (an archive in a
// temporary program folder) for the readers that go through it.

#include "archive/Archive.h"
#include "archive/ArchiveWriter.h"
#include "common/TestSupport.h"
#include "platform/HostPath.h"
#include "platform/MemoryServices.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// The message of a name that is neither in the archive nor on disk.
inline std::string NotFound(const std::string& name) {
    return W("Не найден файл \r\n") + name;
}

// value as width little-endian bytes.
inline void PutInt(std::string& out, uint64_t value, int width) {
    for (int i = 0; i < width; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// "BMA", reserved bytes, the given 8-byte directory offset.
inline std::string Header(uint64_t dirOffset) {
    std::string out = "BMA";
    PutInt(out, 0, 4);
    PutInt(out, dirOffset, 8);
    return out;
}

// A disc in a temporary program folder: an archive of the given entries, messages recorded.
class TDisc {
public:
    explicit TDisc(const std::vector<TArchiveItem>& items) : Guard(&Dialogs) {
        CloseArchive();
        SetProgramFolderOverride(Dir.Folder());
        Dir.Write("interface.dat", BuildArchive(items));
        EXPECT_TRUE(OpenArchive("interface.dat"));
    }
    ~TDisc() {
        CloseArchive();
        SetProgramFolderOverride("");
    }
    TDisc(const TDisc&) = delete;
    TDisc& operator=(const TDisc&) = delete;

    TTempDir Dir;
    TRecordingDialogs Dialogs;
    TDialogsGuard Guard;
};
