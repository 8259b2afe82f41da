// The input controls: "edit_box", "check_box", "r_button", "combo_box", "list_box" and
// "spin_edit".

#include "engine/types/TypeSupport.h"
#include "platform/ConvertError.h"
#include "platform/Modal.h"

#include "SkinControl/SkInputs.h"
#include "engine/SharedKeys.h"
#include "engine/SkHelpers.h"
#include "platform/Codec1251.h"
#include "platform/QtText.h"
#include "platform/Theme.h"

#include <QSignalBlocker>

namespace {

void AddEditBox(TObjectTypes& types) {
    using T = TSkEditBox;
    TObjectDescriptor& d = types.Add("edit_box");
    d.Make = [](TSkStract& engine, QWidget* parent, const std::string& section) -> QObject* {
        auto* box = CreateControl<T>(parent, section);
        box->SetText({});
        TSkStract* e = &engine;
        // Key releases go to the engine's KeyControl, wrapped in GuardedCall.
        box->Events.OnKeyUp = [e, box](int key, int shift) {
            GuardedCall([&] { e->KeyControl(box, key, shift); });
        };
        return box;
    };
    AddSharedKeys(d.Keys, {"anchor", "action", "hint"});
    d.Keys["only_number"] = ForControl<T>(
        [](TSkStract&, T* b, const std::string& v) { b->OnlyNumber = TextToBool(v, false); });
    // min_link resolves the name to another edit box at the time the key is applied.
    d.Keys["min_link"] = ForControl<T>(
        [](TSkStract& e, T* b, const std::string& v) { b->SetMinLink(e.GetEditBox(v)); });
}

void AddCheckBox(TObjectTypes& types) {
    using T = TSkCheckBox;
    TObjectDescriptor& d = types.Add("check_box");
    d.Make = [](TSkStract& e, QWidget* parent, const std::string& section) -> QObject* {
        auto* box = CreateControl<T>(parent, section);
        box->setText(ToQString(section)); // until a "caption" key says otherwise
        box->Events.OnClick = ClickHook(e, box);
        return box;
    };
    AddSharedKeys(d.Keys, {"anchor", "action", "hint"});
    d.Keys["caption"] =
        ForControl<T>([](TSkStract&, T* b, const std::string& v) { b->setText(ToQString(v)); });
    d.Keys["check"] = ForControl<T>([](TSkStract&, T* b, const std::string& v) {
        // The box's Qt signals are blocked while its state comes from the section, so nothing
        // connected to them runs.
        const QSignalBlocker quiet(b);
        b->setChecked(TextToBool(v, false));
    });
    d.Keys["enable_control"] =
        ForControl<T>([](TSkStract&, T* b, const std::string& v) { b->AddEnableNames(v); });
    // The command is the Action template with "1" or "0" inserted. Each name from enable_control
    // is then enabled when the box is checked and disabled when it is not, and a name that is no
    // widget is reported instead. A sender of another type gives false, meaning this handler does
    // not deal with it.
    d.Click = [](TSkStract& e, QObject* sender, RHelpAction& action) {
        auto* check = dynamic_cast<T*>(sender);
        if (!check)
            return false;
        const bool checked = check->isChecked();
        action.Command = InsertValue(check->Action, checked ? "1" : "0", true);
        for (const std::string& name : check->EnableList) {
            if (auto* target = qobject_cast<QWidget*>(e.GetControl(name)))
                target->setEnabled(checked);
            else
                e.ReportError(cp1251::FromUtf8("Проверте параметр enable_control для чекьокса ") +
                              ComponentName(check));
        }
        return true;
    };
}

// Radio buttons take no action key and get no click hook, so choosing one runs nothing by itself.
void AddRadioButton(TObjectTypes& types) {
    using T = TSkRadioButton;
    TObjectDescriptor& d = types.Add("r_button");
    d.Make = [](TSkStract&, QWidget* parent, const std::string& section) -> QObject* {
        auto* button = CreateControl<T>(parent, section);
        button->setText({});
        return button;
    };
    AddSharedKeys(d.Keys, {"anchor", "hint"});
    d.Keys["caption"] =
        ForControl<T>([](TSkStract&, T* b, const std::string& v) { b->setText(ToQString(v)); });
    d.Keys["check"] = ForControl<T>(
        [](TSkStract&, T* b, const std::string& v) { b->setChecked(TextToBool(v, false)); });
}

void AddComboBox(TObjectTypes& types) {
    using T = TSkComboBox;
    TObjectDescriptor& d = types.Add("combo_box");
    d.Make = [](TSkStract& e, QWidget* parent, const std::string& section) -> QObject* {
        auto* box = CreateControl<T>(parent, section);
        box->clearEditText();
        // A change of the selection goes through the click path, which runs the Click below.
        box->Events.OnChange = ClickHook(e, box);
        return box;
    };
    AddSharedKeys(d.Keys, {"anchor", "action"});
    d.Keys["count_line"] =
        ForControl<T>([](TSkStract&, T* b, const std::string& v) { b->SetCountLine(StrToInt(v)); });
    d.Keys["load"] = ForControl<T>([](TSkStract&, T* b, const std::string& v) {
        b->LoadItems(v);
        // Selecting the first item is part of loading, not a choice of the reader's.
        const QSignalBlocker quiet(b);
        // An empty list is left with no current item (-1).
        b->setCurrentIndex(b->count() > 0 ? 0 : -1);
    });
    d.Keys["read_only"] = ForControl<T>(
        [](TSkStract&, T* b, const std::string& v) { b->SetReadOnly(TextToBool(v, false)); });
    d.Keys["skin"] =
        ForControl<T>([](TSkStract& e, T* b, const std::string& v) { ApplyControlSkin(e, b, v); });
    // A read-only box with nothing selected keeps the command unset but is still reported as
    // handled.
    d.Click = [](TSkStract&, QObject* sender, RHelpAction& action) {
        auto* combo = dynamic_cast<T*>(sender);
        if (combo && (!combo->ReadOnly || combo->currentIndex() >= 0))
            action.Command = InsertValue(combo->Action, combo->GetValue(), false);
        return combo != nullptr;
    };
}

void AddListBox(TObjectTypes& types) {
    using T = TSkListBox;
    TObjectDescriptor& d = types.Add("list_box");
    d.Make = [](TSkStract&, QWidget* parent, const std::string& section) -> QObject* {
        auto* list = CreateControl<T>(parent, section);
        SetThemeObject(list, "default");
        return list;
    };
    // The double-click hook is set only after every key has been applied.
    d.AfterKeys = [](TSkStract& e, QObject* object) {
        auto* list = static_cast<T*>(object);
        list->Events.OnDblClick = ClickHook(e, list);
    };
    AddSharedKeys(d.Keys, {"anchor", "action", "skin"});
    d.Keys["load"] = ForControl<T>([](TSkStract&, T* b, const std::string& v) { b->LoadItems(v); });
    d.Keys["multiselect"] = ForControl<T>([](TSkStract&, T* b, const std::string& v) {
        // True allows extended selection; anything else allows one item at a time.
        b->setSelectionMode(TextToBool(v, false) ? QAbstractItemView::ExtendedSelection
                                                 : QAbstractItemView::SingleSelection);
    });
    // With no selected item, or an empty value, the command stays unset. Any list box still counts
    // as handled.
    d.Click = [](TSkStract&, QObject* sender, RHelpAction& action) {
        auto* list = dynamic_cast<T*>(sender);
        if (!list)
            return false;
        if (const int index = list->ItemIndex(); index >= 0) {
            const std::string value = list->GetValue(index);
            if (!value.empty())
                action.Command = InsertValue(list->Action, value, true);
        }
        return true;
    };
}

// Gets no click hook and no action key; only the limits and the shared keys apply.
void AddSpinEdit(TObjectTypes& types) {
    using T = TSkSpinEdit;
    TObjectDescriptor& d = types.Add("spin_edit");
    d.Make = [](TSkStract&, QWidget* parent, const std::string& section) -> QObject* {
        return CreateControl<T>(parent, section);
    };
    AddSharedKeys(d.Keys, {"anchor", "hint"});
    // Both limits are whole numbers parsed from the key's text.
    d.Keys["max"] =
        ForControl<T>([](TSkStract&, T* s, const std::string& v) { s->SetHighLimit(StrToInt(v)); });
    d.Keys["min"] =
        ForControl<T>([](TSkStract&, T* s, const std::string& v) { s->SetLowLimit(StrToInt(v)); });
}

} // namespace

// Each type is added first, then the one action this file provides.
void RegisterInputTypes(TObjectTypes& types) {
    AddEditBox(types);
    AddCheckBox(types);
    AddRadioButton(types);
    AddComboBox(types);
    AddListBox(types);
    AddSpinEdit(types);
    types.AddActions(RunnerOf({
        {"combo_load",
         [](TSkStract& e, const TActionCall& c) {
             // p1 names the box and p2 is given to LoadItems; an unknown name does nothing.
             if (auto* combo = e.GetComboBox(c.P1)) {
                 combo->LoadItems(c.P2);
                 // Loading selects, it does not choose: no action fires.
                 const QSignalBlocker quiet(combo);
                 combo->setCurrentIndex(-1);
                 // Going to -1 first makes the current index change even when it was already 0, as
                 // when reloading a box whose first item was selected.
                 combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
             }
         }},
    }));
}
