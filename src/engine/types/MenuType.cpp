// "pop_menu": a popup menu belongs to the window, whatever its section names as master; its
// items come from its section (BuildMenu) instead of keys, and a click of an item runs the item's
// command.

#include "engine/types/TypeSupport.h"
#include "platform/ConvertError.h"
#include "platform/Modal.h"

#include "SkinControl/SkPopMenu.h"
#include "forms/SkForm.h"

void RegisterMenuType(TObjectTypes& types) {
    TObjectDescriptor& d = types.Add("pop_menu");
    d.Make = [](TSkStract& engine, QWidget*, const std::string& section) -> QObject* {
        auto* menu = new TSkPopMenu(engine.Form);
        SetComponentName(menu, section);
        TSkStract* e = &engine;
        menu->OnItemClick = [e](TSkItem* item) { GuardedCall([&] { e->ClickControl(item); }); };
        return menu;
    };
    d.ApplySection = [](TSkStract& e, QObject* object, const std::string& section) {
        e.BuildMenu(static_cast<TSkPopMenu*>(object), section);
    };
    d.Click = ClickFiresAction<TSkItem>;
}
