// Making one object of a structure file: the type's descriptor makes, wires and presets it, its
// keys are applied, and it joins the registry. "form" sections apply to the window itself;
// "hot_key" and "none" make nothing; any other keyword goes to the owner's unknown-object handler.

#include "engine/SkStract.h"

#include "engine/ObjectTypes.h"
#include "forms/SkForm.h"
#include "platform/Codec1251.h"

QWidget* TSkStract::MakeObject(QWidget* parent, const std::string& section,
                               const std::string& type) {
    const std::string kind = cp1251::Lower(type);
    if (kind == "form") {
        SetProperty(Form, section, kind);
        return nullptr;
    }
    if (kind == "hot_key") {
        RegisterHotKeys(section);
        return nullptr;
    }
    if (kind == "none")
        return nullptr;

    const int typeIndex = TObjectTypes::Registry().IndexOf(kind);
    if (typeIndex < 0) {
        // Unknown keywords, an empty one, and the types this reader does not build yet.
        if (OnUnknownObject) {
            TStrings lines;
            if (Structure)
                Structure->ReadSectionValues(section, lines);
            OnUnknownObject(parent, section, lines, kind);
        } else {
            ReportError(cp1251::FromUtf8("MakeObject. Объект ") + section +
                        cp1251::FromUtf8(" имеет неизвестный тип ") + kind);
        }
        return nullptr;
    }

    const TObjectDescriptor& descriptor = TObjectTypes::Registry().At(typeIndex);
    QObject* object = descriptor.Make(*this, parent, section);
    // An object whose keys fail joins the registry all the same, so that the engine still owns it.
    try {
        if (descriptor.ApplySection)
            descriptor.ApplySection(*this, object, section);
        else
            SetProperty(object, section, kind);
    } catch (...) {
        Register(object, typeIndex, section);
        throw;
    }
    if (descriptor.AfterKeys)
        descriptor.AfterKeys(*this, object);
    Register(object, typeIndex, section);
    if (!descriptor.Container)
        return nullptr;
    return descriptor.ChildParent ? descriptor.ChildParent(object) : qobject_cast<QWidget*>(object);
}

void TSkStract::RegisterHotKeys(const std::string& section) {
    const TIniSection* keys = Structure ? Structure->FindSection(section) : nullptr;
    if (!keys)
        return;
    for (const TIniLine& line : keys->Lines) {
        // "master" only places the section; it is never a hot key.
        if (!line.IsKey || cp1251::EqualNoCase(line.Key, "type") ||
            cp1251::EqualNoCase(line.Key, "master"))
            continue;
        Form->AddHotKey(line.Value);
    }
}
