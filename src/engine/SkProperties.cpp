// Property keys: SetProperty applies the keys of one section to the object just created, first
// the layout keys (last key first), then the type's own keys in file order.

#include "engine/SkStract.h"

#include "SkinControl/SkPanels.h"
#include "archive/Utils.h"
#include "engine/ObjectTypes.h"
#include "engine/SharedKeys.h"
#include "engine/SkHelpers.h"
#include "engine/WindowKeys.h"
#include "forms/SkForm.h"
#include "platform/Codec1251.h"
#include "platform/Controls.h"
#include "platform/ConvertError.h"
#include "platform/Cursors.h"
#include "platform/Services.h"

#include <string>

// The window takes its edges through SetFormEdge, a panel keeps width and height as text for its
// own sizing, and any other control gets plain coordinates; the window skips visible and align
// here.
void TSkStract::ApplyLayoutKeys(QWidget* control, const std::string& section,
                                const std::string& type) {
    if (!control || !Structure)
        return;
    const std::string kind = cp1251::Lower(type);
    auto* form = kind == "form" ? dynamic_cast<TSkForm*>(control) : nullptr;
    const bool isForm = form != nullptr;
    auto* panel =
        kind == "panel" || kind == "parent_panel" ? dynamic_cast<TSkPanelBase*>(control) : nullptr;
    // Anchors start cleared so that only a later anchor key decides them; SetProperty restores the
    // earlier set when no key set any.
    SetAnchors(control, 0);
    TStrings keys;
    Structure->ReadSection(section, keys);
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) {
        const std::string key = cp1251::Lower(*it);
        const std::string value = Structure->ReadString(section, *it, "");
        if (key == "top" || key == "left" || key == "width" || key == "height") {
            if (form) {
                SetFormEdge(form, key, CoordinateFromText(value));
            } else if (panel && (key == "width" || key == "height")) {
                if (key == "width")
                    panel->SetWidthText(value);
                else
                    panel->SetHeightText(value);
            } else {
                const int number = CoordinateFromText(value);
                if (key == "top")
                    SetTop(control, number);
                else if (key == "left")
                    SetLeft(control, number);
                else if (key == "width")
                    SetWidth(control, number);
                else
                    SetHeight(control, number);
            }
        } else if (key == "enabled") {
            control->setEnabled(TextToBool(value, true));
        } else if (key == "cursor") {
            control->setCursor(CursorFromNumber(CursorNumberFromText(value)));
        } else if (key == "visible" && !isForm) {
            // The window's own "visible" is one of its keys (it only ever hides).
            SetShown(control, TextToBool(value, true));
        } else if (key == "align" && !isForm) {
            SetAlign(control, ParseAlign(value));
        }
    }
}

void TSkStract::SetProperty(QObject* control, const std::string& section, const std::string& type) {
    // Progress advances once per call, even when the section is then skipped.
    StepProgress();
    if (!control || !Structure)
        return;
    const std::string kind = cp1251::Lower(type);
    TStrings keys;
    Structure->ReadSection(section, keys);
    // An empty or missing section leaves the object untouched, its anchors included.
    if (keys.empty())
        return;

    auto* widget = qobject_cast<QWidget*>(control);
    // Saved before ApplyLayoutKeys clears the anchors, so they can be put back at the end if no
    // key set any.
    const TAnchors anchorsBefore = widget ? GetAnchors(widget) : kDefaultAnchors;
    if (widget)
        ApplyLayoutKeys(widget, section, kind);

    // A key name that stands twice is applied twice with the value of its first occurrence.
    const TObjectDescriptor* descriptor = TObjectTypes::Registry().Find(kind);
    // The window uses its own key table and other kinds use their descriptor's; a kind with
    // neither gets a message but still receives its layout keys and font rule.
    const TKeyTable* table = kind == "form" ? &WindowKeyTable()
                             : descriptor   ? &descriptor->Keys
                                            : nullptr;
    // Shared by every key handler of this call and then handed to the descriptor's KeysRead once
    // all keys have run.
    TKeyPass pass;
    if (table) {
        for (const std::string& name : keys) {
            // Keys absent from the table are passed over without a message.
            const auto key = table->find(cp1251::Lower(name));
            if (key != table->end())
                key->second(*this, control, Structure->ReadString(section, name, ""), pass);
        }
    } else {
        Dialogs().ShowMessage(cp1251::FromUtf8("SetProperty. Объект ") + section +
                              cp1251::FromUtf8(" имеет неизвестный тип ") + kind);
    }

    if (widget) {
        WriteFontRule(widget);
        if (descriptor && descriptor->KeysRead)
            descriptor->KeysRead(control, pass);
        if (GetAnchors(widget) == 0)
            SetAnchors(widget, anchorsBefore);
    }
}
