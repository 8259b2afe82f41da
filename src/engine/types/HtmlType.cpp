/*
 * Registers the "html" document view with the engine and runs its html_* commands and its history
 * menus. The view's maker themes the view and sends its command links to the engine's Dispatch.
 * The keys reach into the inner Viewer for the background and default font, bind trees and labels
 * by name, and attach a popup menu or a window drag. RunHtmlAction takes p1 as the view's name.
 * AddHtmlHistoryItems turns the view's history into menu items whose commands come back through
 * html_go_history, the same history index that back and forward move.
 */
#include "engine/types/HtmlType.h"

#include "engine/SharedKeys.h"
#include "engine/types/TypeSupport.h"

#include "SkinControl/SkLabel.h"
#include "SkinControl/SkPopMenu.h"
#include "SkinControl/SkTree.h"
#include "archive/Archive.h"
#include "engine/SkHelpers.h"
#include "forms/SkForm.h"
#include "platform/Controls.h"
#include "platform/ConvertError.h"
#include "platform/PathNames.h"
#include "platform/QtText.h"
#include "platform/Theme.h"
#include "viewer/SkHtml.h"

#include <QFont>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTextBrowser>
#include <QTextDocument>

#include <algorithm>
#include <string>

namespace {

// A history entry's caption: its title, or the file's name for a document without one.
std::string EntryCaption(const THtmlHistoryEntry& entry) {
    // An entry with an empty title falls back to its file's name, so each menu item gets a
    // caption.
    if (!entry.Title.empty())
        return entry.Title;
    return paths::FileNameOf(entry.File);
}

} // namespace

// A missing view leaves the label unlinked; a found one replaces whatever "label_title" set
// before, since both write the same TitleLabel field.
void LinkHtmlTitle(TSkStract& engine, TSkLabel* label, const std::string& viewName) {
    if (TSkHtml* view = engine.GetHtml(viewName))
        view->TitleLabel = label;
}

// Gives true for each command name it handles, even when p1 names no view, and false otherwise.
// html_print and html_preview also give false while their print hook is unset, because the chain
// then falls to the final else.
bool RunHtmlAction(TSkStract& e, const std::string& name, const std::string& p1,
                   const std::string& p2) {
    if (name == "html_back" || name == "html_forward") {
        // Back and forward act only on a view that is shown.
        if (TSkHtml* view = e.GetHtml(p1); view && IsShown(view)) {
            // Higher indices are older visits: from index 2, back goes to 3 and forward to 1. The
            // file now current is then followed.
            view->SetHistoryIndex(view->HistoryIndex() + (name == "html_back" ? 1 : -1));
            view->FollowDocument(view->CurrentFile());
        }
    } else if (name == "html_copy") {
        if (TSkHtml* view = e.GetHtml(p1); view && IsShown(view))
            view->CopySelection();
    } else if (name == "html_sel_all") {
        if (TSkHtml* view = e.GetHtml(p1); view && IsShown(view))
            view->SelectAll();
    } else if (name == "html_load") {
        if (TSkHtml* view = e.GetHtml(p1)) {
            // A document the view cannot show leaves the tree where it is, in step with the
            // page that stays.
            if (PackFileExists(TextBefore(p2, "#")))
                view->FollowDocument(p2);
            // The file is loaded whether or not the check passed. Only the part before "#" is
            // checked, so "page.htm#top" tests "page.htm".
            view->LoadFile(p2);
        }
    } else if (name == "html_go_top") {
        if (TSkHtml* view = e.GetHtml(p1))
            view->SetPosition(0);
    } else if (name == "html_go_history") {
        if (TSkHtml* view = e.GetHtml(p1))
            view->SetHistoryIndex(StrToInt(p2));
    } else if (name == "html_print" && HtmlPrintActions().Print) {
        if (TSkHtml* view = e.GetHtml(p1))
            HtmlPrintActions().Print(*view);
    } else if (name == "html_preview" && HtmlPrintActions().Preview) {
        // The preview opens only when the engine allows a new window for this command name.
        if (TSkHtml* view = e.GetHtml(p1); view && TSkStract::MayOpenWindow(name))
            HtmlPrintActions().Preview(e, *view);
    } else {
        return false;
    }
    return true;
}

bool AddHtmlHistoryItems(TSkStract& engine, TSkPopMenu* menu) {
    const std::string& target = menu->HistoryTarget;
    // The rollback restores ReportErrors on every return, the early false below included.
    const QScopedValueRollback quiet(engine.ReportErrors, false); // a miss is expected
    TSkHtml* view = engine.GetHtml(target);
    if (!view)
        return false;
    const std::vector<THtmlHistoryEntry>& history = view->History();
    const int count = static_cast<int>(history.size());
    auto add = [&](int n) {
        const THtmlHistoryEntry& entry = history[static_cast<size_t>(n)];
        // Target "help" and n 3 give "html_go_history*help*3". A non-empty template result, with
        // the entry's file inserted, is chained after "//".
        std::string action = "html_go_history*" + target + "*" + std::to_string(n);
        // Without a template there is nothing to run after the move.
        const std::string follow = InsertValue(menu->GlobalAction, entry.File, true);
        if (!follow.empty())
            action += "//" + follow;
        menu->AddItem(EntryCaption(entry), action, "");
    };
    // ShowBack adds the indices above the current one, nearest first, and ShowPrev the ones below
    // it, nearest first. With five entries and index 1 that is 2, 3, 4 and then 0. std::min keeps
    // the second loop inside the history when the index is past its end.
    if (menu->ShowBack)
        for (int n = view->HistoryIndex() + 1; n < count; ++n)
            add(n);
    // Nearest first, as the older ones: the newer visits from the one just after the current.
    if (menu->ShowPrev)
        for (int n = std::min(view->HistoryIndex(), count) - 1; n >= 0; --n)
            add(n);
    return true;
}

void RegisterHtmlType(TObjectTypes& types) {
    using T = TSkHtml;
    TObjectDescriptor& d = types.Add("html");
    d.Make = [](TSkStract& engine, QWidget* parent, const std::string& section) -> QObject* {
        auto* view = CreateControl<T>(parent, section);
        SetThemeObject(view, "default");
        TSkStract* e = &engine;
        // Command links, and picture links of a view without the picture window, go to Dispatch.
        view->OnAction = [e](const RHelpAction& action) { e->Dispatch(action); };
        return view;
    };
    AddSharedKeys(d.Keys, {"anchor", "action", "min_width", "min_height"});
    d.Keys["move_cursor"] = ForControl<T>([](TSkStract&, T* v, const std::string& value) {
        v->SetMoveCursor(TextToBool(value, false));
    });
    d.Keys["load"] =
        ForControl<T>([](TSkStract&, T* v, const std::string& value) { v->LoadFile(value); });
    // The menu is looked up once, when the key is applied. An unknown name leaves any earlier
    // handler in place, and the QPointer makes the handler do nothing once the menu is deleted.
    d.Keys["menu"] = ForControl<T>([](TSkStract& engine, T* view, const std::string& value) {
        if (TSkPopMenu* found = engine.GetPopMenu(value)) {
            TSkStract* e = &engine;
            const QPointer<TSkPopMenu> menu(found);
            view->SetContextMenuHandler([e, menu](const QPoint& at) {
                if (!menu)
                    return;
                e->RefreshHistoryItems(menu); // a history menu is filled as "menu_show" does
                menu->PopupAt(at.x(), at.y());
            });
        }
    });
    // Only the Base role changes, which is the background of the viewer's text area.
    d.Keys["color"] = ForControl<T>([](TSkStract&, T* view, const std::string& value) {
        const TColor color = ColorFromText(value);
        QPalette page = view->Viewer->palette();
        page.setColor(QPalette::Base, ToQColor(color));
        view->Viewer->setPalette(page);
    });
    d.Keys["link_tree_ex"] = ForControl<T>(
        [](TSkStract& e, T* v, const std::string& value) { v->LinkedTreeEx = e.GetTreeEx(value); });
    d.Keys["link_tree"] = ForControl<T>(
        [](TSkStract& e, T* v, const std::string& value) { v->LinkedTree = e.GetTree(value); });
    d.Keys["label_title"] = ForControl<T>(
        [](TSkStract& e, T* v, const std::string& value) { v->TitleLabel = e.GetLabel(value); });
    d.Keys["label_status"] = ForControl<T>(
        [](TSkStract& e, T* v, const std::string& value) { v->StatusLabel = e.GetLabel(value); });
    // Both font keys read the current default font and change one field of it, so a name and a
    // size add up in either order.
    d.Keys["font_name"] = ForControl<T>([](TSkStract&, T* view, const std::string& value) {
        QFont font = view->Viewer->document()->defaultFont();
        font.setFamily(ToQString(value));
        view->Viewer->document()->setDefaultFont(font);
    });
    d.Keys["font_size"] = ForControl<T>([](TSkStract&, T* view, const std::string& value) {
        QFont font = view->Viewer->document()->defaultFont();
        font.setPointSize(StrToInt(value));
        view->Viewer->document()->setDefaultFont(font);
    });
    // A false value clears the press handler, including one set by an earlier "move".
    d.Keys["move"] = ForControl<T>([](TSkStract& engine, T* view, const std::string& value) {
        if (TextToBool(value, false)) {
            TSkForm* form = engine.Form;
            view->Events.OnMouseDown = [form](QMouseEvent* event) { form->FormMouseDown(event); };
        } else {
            view->Events.OnMouseDown = nullptr;
        }
    });
    // RunHtmlAction's false tells the engine that the command was not one of these.
    types.AddActions(
        [](TSkStract& e, const TActionCall& c) { return RunHtmlAction(e, c.Name, c.P1, c.P2); });
}
