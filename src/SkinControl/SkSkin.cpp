/*
 * Keeps a list of registered skin files, each entry holding the path's file-name part and a
 * TThemeLink built from the full path; lookups match on that name alone, without regard to case.
 */
#include "SkinControl/SkSkin.h"

#include "SkinControl/SkinFile.h"
#include "platform/Codec1251.h"
#include "platform/PathNames.h"

TSkSkin::TSkSkin(QWidget* owner) : Owner(owner) {
}

TSkSkin::~TSkSkin() = default;

bool TSkSkin::RegisterSkin(const std::string& path) {
    if (path.empty())
        return false;
    const std::string name = paths::FileNameOf(path);
    // A path whose file name is already registered is refused even when its folder differs, so
    // each name maps to one link.
    for (const AExEngine& entry : Entries)
        if (cp1251::EqualNoCase(entry.FileName, name))
            return false;
    Entries.push_back(AExEngine{name, std::make_unique<TThemeLink>(path)});
    return true;
}

TThemeLink* TSkSkin::FindSkin(const std::string& name) const {
    // Any folder in the name is dropped, as registering does.
    const std::string fileName = paths::FileNameOf(name);
    for (const AExEngine& entry : Entries)
        if (cp1251::EqualNoCase(entry.FileName, fileName))
            return entry.Link.get();
    return nullptr;
}
