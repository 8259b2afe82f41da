// "label", "split", "track_bar" and "progress_bar".

#include "engine/types/TypeSupport.h"
#include "platform/ConvertError.h"

#include "SkinControl/SkLabel.h"
#include "SkinControl/SkSimple.h"
#include "engine/SharedKeys.h"
#include "engine/SkHelpers.h"
#include "engine/types/HtmlType.h"
#include "platform/Theme.h"

namespace {

// A label that sizes itself takes its caption's size once all its keys are read, so the order of
// "auto_size" and "caption" does not matter; a wrapping label keeps its width.
void FitLabelSize(TSkLabel* label) {
    // The hint is taken first because only the non-wrapping branch uses it; that label keeps its
    // top-left corner and takes the hint as its size.
    const QSize hint = label->sizeHint();
    if (label->wordWrap())
        SetHeight(label, label->heightForWidth(label->width()));
    else
        SetBounds(label, QRect(GetBounds(label).topLeft(), hint));
}

void AddLabel(TObjectTypes& types) {
    using T = TSkLabel;
    TObjectDescriptor& d = types.Add("label");
    // The label is created under its container, named by its section, and given the theme's
    // "default" look before any key is read.
    d.Make = [](TSkStract&, QWidget* parent, const std::string& section) -> QObject* {
        auto* label = CreateControl<T>(parent, section);
        SetThemeObject(label, "default");
        return label;
    };
    AddSharedKeys(d.Keys, {"anchor", "action", "hint", "font", "skin"});
    d.Keys["url"] = ForControl<T>(
        [](TSkStract&, T* l, const std::string& v) { l->SetUrlStyle(TextToBool(v, false)); });
    d.Keys["cut_length"] = ForControl<T>(
        [](TSkStract&, T* l, const std::string& v) { l->SetCutLength(TextToBool(v, false)); });
    d.Keys["caption"] =
        ForControl<T>([](TSkStract&, T* l, const std::string& v) { l->SetFullCaption(v); });
    d.Keys["text_align"] = ForControl<T>([](TSkStract&, T* l, const std::string& v) {
        // Only the horizontal part changes, because the current vertical bits are masked out and
        // kept; if ParseTextAlign gives AlignRight, a VCenter|Left label becomes VCenter|Right.
        l->setAlignment((l->alignment() & Qt::AlignVertical_Mask) | ParseTextAlign(v));
    });
    d.Keys["html_title"] =
        ForControl<T>([](TSkStract& e, T* l, const std::string& v) { LinkHtmlTitle(e, l, v); });
    d.Keys["word_wrap"] = ForControl<T>(
        [](TSkStract&, T* l, const std::string& v) { l->setWordWrap(TextToBool(v, false)); });
    // This key leaves the label untouched and only records the flag in the key pass, so the sizing
    // waits for KeysRead whatever the key order.
    d.Keys["auto_size"] =
        ForControlPass<T>([](TSkStract&, T*, const std::string& v, TKeyPass& pass) {
            pass.AutoSize = TextToBool(v, false);
        });
    // KeysRead gets the finished pass after every key has run; the static_cast relies on this
    // descriptor being used only for labels.
    d.KeysRead = [](QObject* object, const TKeyPass& pass) {
        if (pass.AutoSize)
            FitLabelSize(static_cast<T*>(object));
    };
    // A click or double click sends the label's "action" key as the command, unchanged.
    d.Click = ClickFiresAction<T>;
}

void AddSplitter(TObjectTypes& types) {
    TObjectDescriptor& d = types.Add("split");
    d.Make = [](TSkStract&, QWidget* parent, const std::string& section) -> QObject* {
        auto* split = CreateControl<TSkSplitter>(parent, section);
        SetThemeObject(split, "default");
        return split;
    };
    AddSharedKeys(d.Keys, {"skin"});
}

void AddTrackBar(TObjectTypes& types) {
    TObjectDescriptor& d = types.Add("track_bar");
    d.Make = [](TSkStract&, QWidget* parent, const std::string& section) -> QObject* {
        auto* bar = CreateControl<TSkTrackBar>(parent, section);
        // The bar's value is set to 0 before the theme and the keys are applied.
        bar->setValue(0);
        SetThemeObject(bar, "default");
        return bar;
    };
    AddSharedKeys(d.Keys, {"anchor", "hint", "skin"});
}

void AddProgressBar(TObjectTypes& types) {
    TObjectDescriptor& d = types.Add("progress_bar");
    d.Make = [](TSkStract&, QWidget* parent, const std::string& section) -> QObject* {
        // Unlike the other three types, the progress bar is given no theme object and has no
        // "skin" key.
        return CreateControl<TSkProgressBar>(parent, section);
    };
    AddSharedKeys(d.Keys, {"anchor", "hint"});
}

} // namespace

void RegisterSimpleTypes(TObjectTypes& types) {
    AddSplitter(types);
    AddLabel(types);
    AddTrackBar(types);
    AddProgressBar(types);
    // Both actions take P1 as the object's name; when the engine finds no such object, the action
    // does nothing.
    types.AddActions(RunnerOf({
        {"split_show_or_hide",
         [](TSkStract& e, const TActionCall& c) {
             if (auto* split = e.GetSplitter(c.P1))
                 split->ToggleVisible();
         }},
        {"label",
         [](TSkStract& e, const TActionCall& c) {
             // The "label" action replaces the caption with P2, through the same setter that the
             // "caption" key uses.
             if (auto* label = e.GetLabel(c.P1))
                 label->SetFullCaption(c.P2);
         }},
    }));
}
