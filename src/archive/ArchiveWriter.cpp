/*
 * Serializes a list of items into the archive layout, either all at once into a string
 * (BuildArchive) or piece by piece into a sink (TArchiveStreamWriter). Both write a 15-byte header
 * ("BMA", four zero bytes, then an eight-byte little-endian directory offset at position 7), then
 * each item's bytes in order, then one directory entry per item, so their outputs match byte for
 * byte. Flag 1 stores the data with each byte XORed with 0xC9. The stream writer keeps only the
 * directory in memory and patches the header's offset through WriteAt once the data length is
 * known.
 */
#include "archive/ArchiveWriter.h"

#include <limits>
#include <stdexcept>

namespace {

// Little-endian, low byte first: value 0x0102 with width 4 appends 02 01 00 00, and bits beyond
// width bytes are dropped.
void PutInt(std::string& out, uint64_t value, int width) {
    for (int i = 0; i < width; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace

void AppendDirectoryEntry(std::string& out, const std::string& name, int32_t size, int32_t offset,
                          uint8_t flag) {
    // The name's length is stored in a single byte, so 255 is the longest name an entry can
    // record.
    if (name.size() > 255)
        throw std::length_error("entry name longer than 255 bytes: " + name);
    out += static_cast<char>(name.size());
    out += name;
    // Entry layout is length byte, name, four-byte size, four-byte offset, flag byte, so a
    // three-byte name takes 13 bytes.
    PutInt(out, static_cast<uint32_t>(size), 4);
    PutInt(out, static_cast<uint32_t>(offset), 4);
    out += static_cast<char>(flag);
}

std::string BuildArchive(const std::vector<TArchiveItem>& items) {
    // The directory is read up to the end of the file and holds at least one entry, so an archive
    // without entries is the empty file, which the reader accepts as such.
    if (items.empty())
        return {};
    std::string out = "BMA";
    PutInt(out, 0, 4);
    PutInt(out, 0, 8); // directory offset, filled in below
    std::vector<int64_t> offsets;
    offsets.reserve(items.size());
    for (const auto& item : items) {
        // Each offset is taken before the item's bytes go in, so the first item starts at 15,
        // right after the header.
        offsets.push_back(static_cast<int64_t>(out.size()));
        if (item.Flag == 1)
            for (char c : item.Bytes)
                out += static_cast<char>(static_cast<unsigned char>(c) ^ 0xC9);
        else
            out += item.Bytes;
        // Checked after each item, so every offset and size recorded below fits the int32 casts.
        if (out.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
            throw std::length_error("archive larger than 2 GiB");
    }
    const uint64_t dirOffset = out.size();
    // Writes over the zero placeholder at bytes 7 to 14.
    for (int i = 0; i < 8; ++i)
        out[7 + i] = static_cast<char>((dirOffset >> (8 * i)) & 0xFF);
    for (size_t i = 0; i < items.size(); ++i)
        AppendDirectoryEntry(out, items[i].Name, static_cast<int32_t>(items[i].Bytes.size()),
                             static_cast<int32_t>(offsets[i]), items[i].Flag);
    return out;
}

TArchiveStreamWriter::TArchiveStreamWriter(IArchiveSink& sink) : Sink(sink) {
}

bool TArchiveStreamWriter::BeginEntry(const std::string& name, uint8_t flag) {
    if (name.size() > 255)
        throw std::length_error("entry name longer than 255 bytes: " + name);
    if (InEntry) {
        CloseEntry();
    } else if (Written == 0) {
        std::string header = "BMA";
        PutInt(header, 0, 4);
        PutInt(header, 0, 8); // directory offset, written over in Finish
        if (!Sink.Append(header.data(), header.size()))
            return false;
        Written = header.size();
    }
    EntryName = name;
    EntryFlag = flag;
    // The entry's data starts at the current length, and CloseEntry subtracts this from Written to
    // get the size.
    EntryOffset = Written;
    InEntry = true;
    return true;
}

bool TArchiveStreamWriter::AppendData(const char* data, size_t size) {
    if (Written + size > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        throw std::length_error("archive larger than 2 GiB");
    const char* out = data;
    if (EntryFlag == 1) {
        // Scrambled is a reused buffer, so the caller's data is left unchanged.
        Scrambled.resize(size);
        for (size_t i = 0; i < size; ++i)
            Scrambled[i] = static_cast<char>(static_cast<unsigned char>(data[i]) ^ 0xC9);
        out = Scrambled.data();
    }
    if (size > 0 && !Sink.Append(out, size))
        return false;
    Written += size;
    return true;
}

void TArchiveStreamWriter::CloseEntry() {
    // For example, an entry begun at 15 with 100 bytes appended records size 100 and offset 15.
    AppendDirectoryEntry(Directory, EntryName, static_cast<int32_t>(Written - EntryOffset),
                         static_cast<int32_t>(EntryOffset), EntryFlag);
    InEntry = false;
}

bool TArchiveStreamWriter::Finish() {
    // No entries: the empty file, as BuildArchive gives.
    if (!InEntry)
        return true;
    // The last entry is still open here. The directory offset is Written taken before the
    // directory is appended, and the header is patched after the directory goes out.
    CloseEntry();
    std::string dirOffset;
    PutInt(dirOffset, Written, 8);
    return Sink.Append(Directory.data(), Directory.size()) &&
           Sink.WriteAt(7, dirOffset.data(), dirOffset.size());
}
