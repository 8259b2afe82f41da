#pragma once
// What the object type families share: making a control the way every structure-file control is
// made, the click hook that hands its events to the engine, and the clicked button's place.

#include "engine/ObjectTypes.h"
#include "engine/SkStract.h"
#include "platform/Controls.h"
#include "platform/ConvertError.h"

#include <functional>
#include <map>
#include <string>

class QWidget;

// A new control of the structure file: owned and parented by its container, named by its
// section, and shown unless its keys hide it.
template <typename T> T* CreateControl(QWidget* parent, const std::string& section) {
    auto* control = new T(parent);
    SetComponentName(control, section);
    SetShown(control, true);
    return control;
}

// The hook a control calls for its click, double click or change: the engine's ClickControl.
std::function<void()> ClickHook(TSkStract& engine, QObject* sender);

// A click (or double click) of a control of class T fires its "action" key as it is.
template <typename T> bool ClickFiresAction(TSkStract&, QObject* sender, RHelpAction& action) {
    auto* control = dynamic_cast<T*>(sender);
    if (control)
        action.Command = control->Action;
    return control != nullptr;
}

// A button's height and the screen place of its client origin go with its action.
void ApplyButtonPosition(RHelpAction& action, const QWidget* button);

// A family's built-in commands by name, as one runner for the registry.
using TActionTable = std::map<std::string, void (*)(TSkStract&, const TActionCall&)>;
TActionRunner RunnerOf(TActionTable table);

// The registration function of each family (one file each under engine/types/).
void RegisterPanelTypes(TObjectTypes& types);
void RegisterButtonTypes(TObjectTypes& types);
void RegisterSimpleTypes(TObjectTypes& types);
void RegisterInputTypes(TObjectTypes& types);
void RegisterMenuType(TObjectTypes& types);
void RegisterTreeTypes(TObjectTypes& types);
void RegisterHtmlType(TObjectTypes& types);
void RegisterTableTypes(TObjectTypes& types); // after the HTML view, whose keys it shares
void RegisterPictureTypes(TObjectTypes& types);
void RegisterPlayerTypes(TObjectTypes& types);
