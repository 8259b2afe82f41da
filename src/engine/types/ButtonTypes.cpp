// "button" and "sp_button".

#include "engine/types/TypeSupport.h"
#include "platform/ConvertError.h"

#include "SkinControl/SkButtons.h"
#include "SkinControl/SkPopMenu.h"
#include "engine/SharedKeys.h"
#include "engine/SkHelpers.h"
#include "engine/types/TreeTypes.h"
#include "platform/Theme.h"

#include <QPointer>

namespace {

// Returns false when the sender is not a TButton, so another descriptor can claim it. Otherwise
// the action's command is the button's Action, and its position comes from the button.
template <typename TButton> bool ClickButton(TSkStract&, QObject* sender, RHelpAction& action) {
    auto* button = dynamic_cast<TButton*>(sender);
    if (!button)
        return false;
    action.Command = button->Action;
    ApplyButtonPosition(action, button);
    return true;
}

// Registers "button". Make creates a TSkButton with the "default" theme object and the engine's
// click hook, and the shared keys are followed by the button's own keys.
void AddButton(TObjectTypes& types) {
    TObjectDescriptor& d = types.Add("button");
    d.Make = [](TSkStract& e, QWidget* parent, const std::string& section) -> QObject* {
        auto* button = CreateControl<TSkButton>(parent, section);
        SetThemeObject(button, "default");
        button->Events.OnClick = ClickHook(e, button);
        return button;
    };
    AddSharedKeys(d.Keys, {"anchor", "action", "hint", "font"});
    d.Keys["text_align"] = ForControl<TSkButton>(
        [](TSkStract&, TSkButton* b, const std::string& v) { b->SetTextAlign(ParseTextAlign(v)); });
    d.Keys["transparent"] =
        ForControl<TSkButton>([](TSkStract&, TSkButton* b, const std::string& v) {
            b->SetTransparent(TextToBool(v, true));
        });
    d.Keys["word_wrap"] = ForControl<TSkButton>([](TSkStract&, TSkButton* b, const std::string& v) {
        b->SetWordWrap(TextToBool(v, false));
    });
    d.Keys["caption"] = ForControl<TSkButton>(
        [](TSkStract&, TSkButton* b, const std::string& v) { b->SetCaption(v); });
    // Here "skin" goes through ApplyControlSkin, whereas "sp_button" takes "skin" from the shared
    // keys.
    d.Keys["skin"] = ForControl<TSkButton>(
        [](TSkStract& e, TSkButton* b, const std::string& v) { ApplyControlSkin(e, b, v); });
    d.Click = ClickButton<TSkButton>;
}

// Registers "sp_button" the same way. It also handles grouping, the down state, links to a tree's
// next and previous buttons, and a drop-down menu.
void AddSpeedButton(TObjectTypes& types) {
    using TButton = TSkSpeedButton;
    TObjectDescriptor& d = types.Add("sp_button");
    d.Make = [](TSkStract& e, QWidget* parent, const std::string& section) -> QObject* {
        auto* button = CreateControl<TButton>(parent, section);
        SetThemeObject(button, "default");
        button->Events.OnClick = ClickHook(e, button);
        return button;
    };
    AddSharedKeys(d.Keys, {"anchor", "action", "hint", "font", "skin"});
    d.Keys["transparent"] = ForControl<TButton>([](TSkStract&, TButton* b, const std::string& v) {
        b->SetTransparent(TextToBool(v, true));
    });
    d.Keys["hint_down"] =
        ForControl<TButton>([](TSkStract&, TButton* b, const std::string& v) { b->HintDown = v; });
    d.Keys["hint_up"] =
        ForControl<TButton>([](TSkStract&, TButton* b, const std::string& v) { b->HintUp = v; });
    d.Keys["caption"] =
        ForControl<TButton>([](TSkStract&, TButton* b, const std::string& v) { b->SetCaption(v); });
    d.Keys["group"] = ForControl<TButton>(
        [](TSkStract&, TButton* b, const std::string& v) { b->SetGroup(StrToInt(v)); });
    d.Keys["down"] = ForControl<TButton>([](TSkStract&, TButton* b, const std::string& v) {
        b->SetDownState(TextToBool(v, false));
    });
    // The init-capture copies the key into a std::string, so each lambda passes on its own key
    // name.
    for (const char* key : {"but_next_tree", "but_prev_tree"})
        d.Keys[key] = ForControl<TButton>(
            [key = std::string(key)](TSkStract& e, TButton* b, const std::string& v) {
                LinkTreeButton(e, b, key, v);
            });
    // A name that finds no menu leaves the button unchanged.
    d.Keys["menu"] = ForControl<TButton>([](TSkStract& e, TButton* b, const std::string& v) {
        if (TSkPopMenu* menu = e.GetPopMenu(v)) {
            b->SetDropMenu(menu);
            // A history menu opened by the arrow is filled as "menu_show" fills it.
            const QPointer<TSkPopMenu> held(menu);
            b->OnDropDown = [&e, held] {
                if (held)
                    e.RefreshHistoryItems(held);
            };
        }
    });
    d.Click = ClickButton<TButton>;
}

} // namespace

// Registers both descriptors and then the named actions. Each action looks up its button by P1 and
// does nothing when none is found.
void RegisterButtonTypes(TObjectTypes& types) {
    AddButton(types);
    AddSpeedButton(types);
    types.AddActions(RunnerOf({
        {"click_but",
         [](TSkStract& e, const TActionCall& c) {
             // As if it were clicked: a button another control has bound does that control's
             // step too.
             if (auto* button = e.GetButton(c.P1))
                 FireEvent(button->Events.OnClick);
         }},
        {"click_spbut",
         [](TSkStract& e, const TActionCall& c) {
             // Unlike click_but, which fires the button's OnClick handler, this goes through
             // ClickControl.
             if (auto* button = e.GetSpeedButton(c.P1))
                 e.ClickControl(button);
         }},
        {"spbutton_down",
         [](TSkStract& e, const TActionCall& c) {
             if (auto* button = e.GetSpeedButton(c.P1))
                 button->SetDownState(TextToBool(c.P2, true));
         }},
        {"sbutton_down",
         [](TSkStract& e, const TActionCall& c) {
             // Toggles the down state; P2 is not read.
             if (auto* button = e.GetSpeedButton(c.P1))
                 button->ToggleDown();
         }},
        {"spbutton_show_or_hide",
         [](TSkStract& e, const TActionCall& c) {
             if (auto* button = e.GetSpeedButton(c.P1))
                 button->ToggleVisible();
         }},
        {"button_show_or_hide",
         [](TSkStract& e, const TActionCall& c) {
             if (auto* button = e.GetButton(c.P1))
                 button->ToggleVisible();
         }},
    }));
}
