// The containers: "panel", "parent_panel" and "scroll_box".

#include "engine/types/TypeSupport.h"
#include "platform/ConvertError.h"

#include "SkinControl/SkPanels.h"
#include "SkinControl/SkSimple.h"
#include "engine/SharedKeys.h"
#include "platform/Theme.h"

namespace {

// A themed container whose double-click goes through the shared click handling to its action.
void AddPanel(TObjectTypes& types) {
    TObjectDescriptor& d = types.Add("panel");
    d.Container = true;
    d.Make = [](TSkStract& e, QWidget* parent, const std::string& section) -> QObject* {
        auto* panel = CreateControl<TSkPanel>(parent, section);
        MakeContainer(panel);
        SetThemeObject(panel, "default");
        panel->Events.OnDblClick = ClickHook(e, panel);
        return panel;
    };
    AddSharedKeys(d.Keys, {"anchor", "action", "min_width", "max_width", "min_height", "skin"});
    // A panel never shows a caption: ours draw none, so there is no text to empty after a key.
    d.Keys["visible_ex"] = ForControl<TSkPanel>([](TSkStract&, TSkPanel* p, const std::string& v) {
        // A true value toggles the current visibility, so applying it twice shows the panel again.
        // False leaves the panel as it is.
        if (TextToBool(v, true))
            p->ToggleVisible();
    });
    // Both panel kinds use the same TSkPanelBase click handler.
    d.Click = ClickFiresAction<TSkPanelBase>;
}

// Unlike "panel", this kind gets no theme, and its double-click hook is set in AfterKeys, once
// every key has been applied.
void AddParentPanel(TObjectTypes& types) {
    TObjectDescriptor& d = types.Add("parent_panel");
    d.Container = true;
    d.Make = [](TSkStract&, QWidget* parent, const std::string& section) -> QObject* {
        auto* panel = CreateControl<TParentPanel>(parent, section);
        MakeContainer(panel);
        return panel;
    };
    d.AfterKeys = [](TSkStract& e, QObject* object) {
        auto* panel = static_cast<TParentPanel*>(object);
        panel->Events.OnDblClick = ClickHook(e, panel);
    };
    AddSharedKeys(d.Keys, {"anchor", "action", "min_width", "min_height", "max_width"});
    d.Keys["color"] = ForControl<TParentPanel>(
        [](TSkStract&, TParentPanel* p, const std::string& v) { p->SetColor(ColorFromText(v)); });
    d.Click = ClickFiresAction<TSkPanelBase>;
}

void AddScrollBox(TObjectTypes& types) {
    TObjectDescriptor& d = types.Add("scroll_box");
    d.Container = true;
    d.Make = [](TSkStract&, QWidget* parent, const std::string& section) -> QObject* {
        auto* box = CreateControl<TSkScrollBox>(parent, section);
        SetThemeObject(box, "default");
        // The box itself is not the container: its Content widget is, and ChildParent below sends
        // children there.
        MakeContainer(box->Content());
        return box;
    };
    // Children live on the scrolled content.
    d.ChildParent = [](QObject* object) -> QWidget* {
        return static_cast<TSkScrollBox*>(object)->Content();
    };
    AddSharedKeys(d.Keys, {"anchor", "skin"});
    d.Keys["color"] = ForControl<TSkScrollBox>(
        [](TSkStract&, TSkScrollBox* b, const std::string& v) { b->SetColor(ColorFromText(v)); });
}

} // namespace

void RegisterPanelTypes(TObjectTypes& types) {
    AddPanel(types);
    AddParentPanel(types);
    AddScrollBox(types);
    // Both commands toggle the visibility of the panel named by p1. They do nothing when no panel
    // of that kind has that name.
    types.AddActions(RunnerOf({
        {"panel_show_or_hide",
         [](TSkStract& e, const TActionCall& c) {
             if (auto* panel = e.GetPanel(c.P1))
                 panel->ToggleVisible();
         }},
        {"parpanel_show_or_hide",
         [](TSkStract& e, const TActionCall& c) {
             if (auto* panel = e.GetParentPanel(c.P1))
                 panel->ToggleVisible();
         }},
    }));
}
