// The archive: a fuzzed file opened as "interface.dat", every entry read, and the names the input
// ends with asked for by PackFileExists and read through a TPack (the disk fall-back included).
#include "archive/Archive.h"
#include "FuzzSupport.h"
#include "platform/Codec1251.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietDialogs();
    const std::string_view bytes = AsText(data, size);
    const std::string& file = ScratchFile(".dat");
    WriteScratch(file, bytes);
    if (!OpenArchive(file)) {
        FUZZ_CHECK(DatPack().Entries.empty());
        return 0;
    }
    const TDatPack& pack = DatPack();
    FUZZ_CHECK(pack.ArchiveSize == static_cast<int64_t>(size));
    TPack entry;
    for (size_t i = 0; i < pack.Entries.size(); ++i) {
        ReadEntry(static_cast<int>(i), entry);
        // Never more than the file holds, whatever the size field says.
        FUZZ_CHECK(entry.Size() <= size);
        const std::string& name = pack.Entries[i].EntryName;
        FUZZ_CHECK(FindEntry(name) >= 0 || cp1251::Lower(name) != name);
        (void)PackFileExists(name);
    }
    // Names from the input's last line: looked up, and read through the archive or the disk.
    const size_t lineStart = bytes.find_last_of('\n');
    if (lineStart != std::string_view::npos && size - lineStart <= 256) {
        const std::string name(bytes.substr(lineStart + 1));
        if (PackFileExists(name)) {
            entry.LoadPackFile(name);
            FUZZ_CHECK(entry.Position() == 0);
        }
    }
    CloseArchive();
    return 0;
}
