#pragma once
// Writes the archive format: the disc tool's "pack" and the tests build archives with it.

#include <cstdint>
#include <string>
#include <vector>

struct TArchiveItem {
    std::string Name;  // as stored: Windows-1251, lower case, "\" separators
    std::string Bytes; // the data as the reader should return it
    uint8_t Flag = 0;  // 1: stored scrambled
};

// The archive's bytes: header (reserved bytes zero, 8-byte directory offset), data, directory.
// Entries keep the given order. Throws std::length_error for a name over 255 bytes or an archive
// past the 2 GiB that 32-bit offsets reach.
std::string BuildArchive(const std::vector<TArchiveItem>& items);

// Where a streamed archive goes: appended in order, and the header's directory offset is written
// over once the data is out.
class IArchiveSink {
public:
    virtual ~IArchiveSink() = default;
    virtual bool Append(const char* data, size_t size) = 0;
    virtual bool WriteAt(uint64_t offset, const char* data, size_t size) = 0;
};

// The same bytes as BuildArchive, written entry by entry, so that only the directory is held in
// memory: BeginEntry, any number of AppendData, then the next entry or Finish. Throws like
// BuildArchive; returns false when the sink fails.
class TArchiveStreamWriter {
public:
    explicit TArchiveStreamWriter(IArchiveSink& sink);
    bool BeginEntry(const std::string& name, uint8_t flag);
    bool AppendData(const char* data, size_t size);
    bool Finish();

private:
    IArchiveSink& Sink;
    std::string Directory;
    std::string Scrambled;
    uint64_t Written = 0;
    uint64_t EntryOffset = 0;
    std::string EntryName;
    uint8_t EntryFlag = 0;
    bool InEntry = false;
    void CloseEntry();
};

// A directory entry written by hand, for archives that a writer would never make.
void AppendDirectoryEntry(std::string& out, const std::string& name, int32_t size, int32_t offset,
                          uint8_t flag);
