// INI files as the engine reads structure files: every section, key and value read back, and the
// lookups agree with the section lists.
#include "FuzzSupport.h"
#include "archive/PakIniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TPakIniFile ini = TPakIniFile::FromBytes(AsText(data, size));
    TStrings sections, keys, values;
    ini.ReadSections(sections);
    FUZZ_CHECK(sections.size() == ini.Sections().size());
    for (const std::string& section : sections) {
        FUZZ_CHECK(ini.SectionExists(section));
        const TIniSection* first = ini.FindSection(section);
        FUZZ_CHECK(first != nullptr);
        ini.ReadSection(section, keys);
        ini.ReadSectionValues(section, values);
        for (const std::string& key : keys) {
            FUZZ_CHECK(ini.ValueExists(section, key));
            const TIniLine* line = first->FindKey(key);
            FUZZ_CHECK(line != nullptr);
            FUZZ_CHECK(ini.ReadString(section, key, "\x01") == line->Value);
        }
        for (const TIniLine& line : first->Lines)
            (void)line.Text();
    }
    return 0;
}
