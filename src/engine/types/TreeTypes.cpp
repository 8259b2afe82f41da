/*
 * Registers the two document trees, "tree" and "tree_ex", and supplies the tree helpers the engine
 * calls elsewhere. Each Make creates the control, themes the topic tree, and routes its click
 * through ClickHook. The checkable tree also sends item selection and key presses to the engine
 * inside GuardedCall. Keys set up the control, and "link_html" gives a named document view a
 * pointer back to the tree. The Click handlers turn the tree's document into the command.
 * RunTreeAction sends every "tree…" action first to the topic tree set, then to the checkable set.
 * Favorites are deleted by exact value, and history menus are built from a topic tree's history
 * arrays.
 */
#include "engine/types/TreeTypes.h"

#include "engine/SharedKeys.h"
#include "engine/types/TypeSupport.h"

#include "SkinControl/SkButtons.h"
#include "SkinControl/SkPopMenu.h"
#include "SkinControl/SkTree.h"
#include "engine/SkHelpers.h"
#include "platform/Codec1251.h"
#include "platform/Controls.h"
#include "platform/ConvertError.h"
#include "platform/Modal.h"
#include "platform/Theme.h"
#include "viewer/SkHtml.h"

#include <QMenu>
#include <QScopedValueRollback>

#include <algorithm>
#include <cstddef>
#include <string>

namespace {

// The document view of that name; a missing one is reported by the lookup. The engine registers
// only document views as "html" objects. (Looked up in the view list directly, as GetHtml does,
// so the trees do not wait for the view's own unit.)
TSkHtml* HtmlView(TSkStract& e, const std::string& name) {
    return static_cast<TSkHtml*>(e.GetComponent(name, "html"));
}

// A tree's action with the selected document; a heading, or no selection, runs nothing.
std::string DocumentCommand(const std::string& action, const std::string& document) {
    return document.empty() ? std::string() : InsertValue(action, document, true);
}

void AddTopicTree(TObjectTypes& types) {
    using T = TSkTree;
    TObjectDescriptor& d = types.Add("tree");
    d.Make = [](TSkStract& e, QWidget* parent, const std::string& section) -> QObject* {
        auto* tree = CreateControl<T>(parent, section);
        SetThemeObject(tree, "default");
        // A key released in the tree is a click too: the tree fires its click for it.
        tree->Events.OnClick = ClickHook(e, tree);
        return tree;
    };
    AddSharedKeys(d.Keys, {"min_width", "min_height", "max_width", "max_height", "anchor", "action",
                           "font", "skin"});
    d.Keys["load"] =
        ForControl<T>([](TSkStract&, T* t, const std::string& v) { t->LoadTreeFile(v); });
    d.Keys["bordur"] = ForControl<T>(
        [](TSkStract&, T* t, const std::string& v) { t->SetBordered(TextToBool(v, true)); });
    d.Keys["open_block"] = ForControl<T>(
        [](TSkStract&, T* t, const std::string& v) { t->SetOpenBlock(TextToBool(v, false)); });
    // The named document view gets a pointer back to this tree; an unknown name changes nothing.
    d.Keys["link_html"] = ForControl<T>([](TSkStract& e, T* t, const std::string& v) {
        if (TSkHtml* view = HtmlView(e, v))
            view->LinkedTree = t;
    });
    d.Keys["color"] = ForControl<T>(
        [](TSkStract&, T* t, const std::string& v) { t->SetBackColor(ColorFromText(v)); });
    d.Keys["color_select"] = ForControl<T>([](TSkStract&, T* t, const std::string& v) {
        t->SelectColor = ColorFromText(v);
        t->SelectStyleChanged();
    });
    d.Keys["font_select"] = ForControl<T>([](TSkStract&, T* t, const std::string& v) {
        FontFromText(t->SelectFont, v); // in place: what the value leaves out stays
        t->SelectStyleChanged();
    });
    d.Keys["but_next"] = ForControl<T>(
        [](TSkStract& e, T* t, const std::string& v) { t->NextButton = e.GetSpeedButton(v); });
    d.Keys["but_prev"] = ForControl<T>(
        [](TSkStract& e, T* t, const std::string& v) { t->PrevButton = e.GetSpeedButton(v); });
    // The command comes from the tree's action with ClickDocument filled in. The result is true
    // for any tree, even when the command is empty, and false only when the sender is not a
    // TSkTree.
    d.Click = [](TSkStract&, QObject* sender, RHelpAction& action) {
        auto* tree = dynamic_cast<T*>(sender);
        if (tree)
            action.Command = DocumentCommand(tree->Action, tree->ClickDocument());
        return tree != nullptr;
    };
}

void AddCheckableTree(TObjectTypes& types) {
    using T = TSkTreeEx;
    using TPart = TSkTreeEx::TColorPart;
    TObjectDescriptor& d = types.Add("tree_ex");
    d.Make = [](TSkStract& engine, QWidget* parent, const std::string& section) -> QObject* {
        TSkStract* e = &engine;
        auto* tree = CreateControl<T>(parent, section);
        tree->Events.OnClick = ClickHook(engine, tree);
        // Items are no objects of their own: the tree stands for the item it has just selected.
        tree->OnItemSelected = [e, tree](QTreeWidgetItem* item) {
            // The engine gets the tree itself for a selected item and nullptr when the selection
            // is cleared.
            GuardedCall([&] { e->TreeExItemChanged(tree, item ? tree : nullptr); });
        };
        tree->Events.OnKeyDown = [e, tree](int key, int shift) {
            // Key presses reach the engine's KeyControl, where TreeKeyControl turns the space bar
            // into a check toggle.
            GuardedCall([&] { e->KeyControl(tree, key, shift); });
        };
        return tree;
    };
    AddSharedKeys(d.Keys, {"min_width", "min_height", "anchor", "action", "skin"});
    d.Keys["load"] =
        ForControl<T>([](TSkStract&, T* t, const std::string& v) { t->LoadTreeExFile(v); });
    d.Keys["check"] = ForControl<T>(
        [](TSkStract&, T* t, const std::string& v) { t->CheckBoxes = TextToBool(v, true); });
    // The table maps six colour keys to the tree's colour parts.
    const std::pair<const char*, TPart> colors[] = {
        {"color_bg", TPart::Back},     {"color_bg_select", TPart::SelectBack},
        {"color_text", TPart::Text},   {"color_text_select", TPart::SelectText},
        {"color_track", TPart::Track}, {"color_scroll", TPart::Scroll}};
    // One handler is made per key. The part is copied with "part = part" because a structured
    // binding cannot be captured directly before C++20.
    for (const auto& [key, part] : colors)
        d.Keys[key] = ForControl<T>([part = part](TSkStract&, T* t, const std::string& v) {
            t->SetColor(part, ColorFromText(v));
        });
    d.Keys["bordur"] = ForControl<T>(
        [](TSkStract&, T* t, const std::string& v) { t->SetBordered(TextToBool(v, true)); });
    d.Keys["link_html"] = ForControl<T>([](TSkStract& e, T* t, const std::string& v) {
        if (TSkHtml* view = HtmlView(e, v))
            view->LinkedTreeEx = t;
    });
    // The click works like the topic tree's, but uses the selected document rather than
    // ClickDocument.
    d.Click = [](TSkStract&, QObject* sender, RHelpAction& action) {
        auto* tree = dynamic_cast<T*>(sender);
        if (tree)
            action.Command = DocumentCommand(tree->Action, tree->SelectedDocument());
        return tree != nullptr;
    };
}

// The value of a favorite entry: everything after its first "=".
std::string ValueOf(const std::string& entry) {
    // For example, "Intro=load*12" gives "load*12"; an entry with no "=" gives an empty value.
    const size_t pos = entry.find('=');
    return pos == std::string::npos ? std::string() : entry.substr(pos + 1);
}

// DeleteFavorite takes the first entry that contains its text, so the favorite of node 1
// ("load*1") would take a newer one of node 12 ("…=load*12") with it. The entry of exactly this
// value goes instead, and the menus' items of that value with it.
void DeleteTreeFavorite(TSkStract& e, const std::string& value) {
    if (!e.Favorites)
        return;
    TStrings& list = *e.Favorites;
    // The search finds the first entry whose value equals the target, ignoring case through
    // cp1251, and stops there.
    int exact = -1;
    for (size_t i = 0; i < list.size() && exact < 0; ++i)
        if (cp1251::EqualNoCase(ValueOf(list[i]), value))
            exact = static_cast<int>(i);
    if (exact < 0)
        return;
    // When FindInList lands on that same entry, the engine's own DeleteFavorite does the whole
    // job. Otherwise, with "A=load*12" before "B=load*1" and value "load*1", the exact entry is at
    // index 1 but the search hits 0, so index 1 is erased here.
    if (FindInList(list, value, 0, {}, false) == exact) {
        e.DeleteFavorite(value);
        return;
    }
    list.erase(list.begin() + exact);
    // FavoriteMenus is a ";"-separated list of menu names, and the loop ends only because
    // SplitHead takes each name off the front. A name with no menu is skipped.
    std::string names = e.FavoriteMenus;
    while (!names.empty())
        if (TSkPopMenu* menu = e.GetPopMenu(SplitHead(names, ";")))
            menu->DeleteByValue(value);
}

// The result is true for every name this set knows, even when the tree is missing or nothing is
// selected; false lets the caller try the checkable trees.
bool RunTopicTreeAction(TSkStract& e, const std::string& name, const std::string& p1,
                        const std::string& p2) {
    if (name == "tree_go_history") {
        if (TSkTree* tree = e.GetTree(p1))
            tree->GoHistory(StrToInt(p2));
    } else if (name == "tree_back") {
        // Higher history indices are older visits, so "back" moves to HistoryPos + 1 and "forward"
        // to HistoryPos - 1.
        if (TSkTree* tree = e.GetTree(p1))
            tree->GoHistory(tree->HistoryPos + 1);
    } else if (name == "tree_forward") {
        if (TSkTree* tree = e.GetTree(p1))
            tree->GoHistory(tree->HistoryPos - 1);
    } else if (name == "tree_del_favorite") {
        // The deleted value has the same "action*absolute index" form that "tree_add_favorite"
        // stores after the caption and "=", so an entry added there can be matched here.
        if (TSkTree* tree = e.GetTree(p1))
            if (QTreeWidgetItem* node = tree->Selected())
                DeleteTreeFavorite(e,
                                   tree->Action + "*" + std::to_string(tree->AbsoluteIndex(node)));
    } else if (name == "tree_add_favorite") {
        if (TSkTree* tree = e.GetTree(p1))
            if (QTreeWidgetItem* node = tree->Selected())
                e.AddFavorite(tree->CaptionOf(node) + "=" + tree->Action + "*" +
                              std::to_string(tree->AbsoluteIndex(node)));
    } else if (name == "tree_go") {
        if (TSkTree* tree = e.GetTree(p1)) {
            tree->setFocus();
            // Focus is given before the node is selected.
            tree->SelectNode(tree->FindNodeByDocument(p2));
        }
    } else if (name == "tree_show_or_hide") {
        if (TSkTree* tree = e.GetTree(p1))
            tree->ToggleVisible();
    } else if (name == "tree_next") {
        if (TSkTree* tree = e.GetTree(p1))
            tree->SelectNext();
    } else if (name == "tree_prev") {
        if (TSkTree* tree = e.GetTree(p1))
            tree->SelectPrev();
    } else if (name == "tree_next_doc") {
        if (TSkTree* tree = e.GetTree(p1))
            tree->SelectNextDocument();
    } else if (name == "tree_prev_doc") {
        if (TSkTree* tree = e.GetTree(p1))
            tree->SelectPrevDocument();
    } else if (name == "tree_expand") {
        // The tree keeps its visibility: a hidden tree is expanded without being shown.
        if (TSkTree* tree = e.GetTree(p1))
            tree->ExpandAllNodes();
    } else if (name == "tree_collapse") {
        if (TSkTree* tree = e.GetTree(p1))
            tree->CollapseAllNodes();
    } else {
        return false;
    }
    return true;
}

bool RunCheckableTreeAction(TSkStract& e, const std::string& name, const std::string& p1,
                            const std::string& p2) {
    // A checkable tree's favorite stores the document itself after the caption; a heading, whose
    // document is empty, adds nothing.
    if (name == "treeex_add_favorite") {
        if (TSkTreeEx* tree = e.GetTreeEx(p1))
            if (const std::string document = tree->SelectedDocument(); !document.empty())
                e.AddFavorite(tree->CaptionOf(tree->Selected()) + "=" + document);
    } else if (name == "treeex_go") {
        if (TSkTreeEx* tree = e.GetTreeEx(p1)) {
            tree->setFocus();
            if (QTreeWidgetItem* item = tree->FindItemByDocument(p2)) {
                tree->MakeVisible(item);
                tree->SelectItem(item); // the selection runs the tree's action
            }
        }
    } else if (name == "treeex_check_all") {
        if (TSkTreeEx* tree = e.GetTreeEx(p1))
            tree->CheckAll();
    } else if (name == "treeex_un_check_all") {
        if (TSkTreeEx* tree = e.GetTreeEx(p1))
            tree->ClearChecks();
    } else if (name == "treeex_show_or_hide") {
        if (TSkTreeEx* tree = e.GetTreeEx(p1))
            tree->ToggleVisible();
    } else if (name == "treeex_next") {
        if (TSkTreeEx* tree = e.GetTreeEx(p1))
            tree->SelectNext();
    } else if (name == "treeex_prev") {
        if (TSkTreeEx* tree = e.GetTreeEx(p1))
            tree->SelectPrev();
    } else {
        return false;
    }
    return true;
}

} // namespace

void LinkTreeButton(TSkStract& engine, TSkSpeedButton* button, const std::string& key,
                    const std::string& treeName) {
    TSkTree* tree = engine.GetTree(treeName);
    if (!tree)
        return;
    // Any other key is ignored, and a tree name that cannot be found leaves the button unlinked.
    if (key == "but_next_tree")
        tree->NextButton = button;
    else if (key == "but_prev_tree")
        tree->PrevButton = button;
}

void TreeKeyControl(QObject* sender, int key) {
    // 32 is the space key's code; senders that are not checkable trees are ignored.
    if (auto* tree = dynamic_cast<TSkTreeEx*>(sender); tree && key == 32)
        tree->ToggleSelectedCheck();
}

bool RunTreeAction(TSkStract& engine, const std::string& name, const std::string& p1,
                   const std::string& p2) {
    // Every action of both sets starts with "tree" (the checkable ones with "treeex"), so other
    // names are rejected without the longer comparisons.
    if (name.compare(0, 4, "tree") != 0)
        return false;
    // Because of the short-circuit, the checkable set is tried only for names the topic set does
    // not know.
    return RunTopicTreeAction(engine, name, p1, p2) || RunCheckableTreeAction(engine, name, p1, p2);
}

bool AddTreeHistoryItems(TSkStract& engine, TSkPopMenu* menu) {
    const std::string& target = menu->HistoryTarget;
    // Errors are silenced for the lookup and restored when "quiet" goes out of scope, so a target
    // that is not a tree fails quietly with false.
    const QScopedValueRollback quiet(engine.ReportErrors, false); // a miss is expected
    TSkTree* tree = engine.GetTree(target);
    if (!tree)
        return false;
    const int count = static_cast<int>(tree->HistoryNodes.size());
    QTreeWidgetItem* selected = tree->Selected();
    // Each added item runs "tree_go_history" with the target and index, for example
    // "tree_go_history*toc*3". Only the full list marks the entry whose node is the current
    // selection.
    auto add = [&](int n, bool checkSelected) {
        if (!tree->HistoryLeadsSomewhere(n))
            return; // a heading that went with a reload of the tree
        QTreeWidgetItem* node = tree->HistoryNode(n);
        TSkItem* item = menu->AddItem(tree->HistoryCaptions[static_cast<size_t>(n)],
                                      "tree_go_history*" + target + "*" + std::to_string(n), "");
        if (checkSelected && node && node == selected) {
            item->setCheckable(true);
            item->setChecked(true);
        }
    };
    // With 5 entries and HistoryPos 2, "back" lists 3 and 4, "prev" lists 1 then 0, and "full"
    // lists 0 to 4; each option the menu asks for adds its own run.
    if (menu->ShowBack)
        for (int n = tree->HistoryPos + 1; n < count; ++n)
            add(n, false);
    // Nearest first, as the older ones: the newer visits from the one just after the current.
    if (menu->ShowPrev)
        for (int n = std::min(tree->HistoryPos, count) - 1; n >= 0; --n)
            add(n, false);
    if (menu->ShowFull)
        for (int n = 0; n < count; ++n)
            add(n, true);
    // The result is true once the tree is found, even when every entry was skipped.
    return true;
}

void RegisterTreeTypes(TObjectTypes& types) {
    AddTopicTree(types);
    AddCheckableTree(types);
    // A single runner covers both tree types' actions and returns RunTreeAction's answer, so the
    // registry can tell whether the name was handled.
    types.AddActions(
        [](TSkStract& e, const TActionCall& c) { return RunTreeAction(e, c.Name, c.P1, c.P2); });
}
