#pragma once
// The engine's side of the document view ("html"): its descriptor (RegisterHtmlType), the
// label's "html_title" link, the html_* actions and the view's history menus.

#include "engine/SkStract.h"

#include <string>

class QWidget;
class TSkLabel;
class TSkPopMenu;

// "html_title" of a label: the view of that name shows its documents' titles in the label.
void LinkHtmlTitle(TSkStract& engine, TSkLabel* label, const std::string& viewName);

// RefreshHistoryItems: when the menu's history target is a document view, adds the items of its
// history and gives true; false when no view has that name.
bool AddHtmlHistoryItems(TSkStract& engine, TSkPopMenu* menu);
