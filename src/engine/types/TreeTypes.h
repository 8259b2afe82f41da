#pragma once
// The engine's side of the two document trees ("tree" and "tree_ex"): their descriptors (made,
// wired, keys and clicks; RegisterTreeTypes), and what other parts of the engine call: the speed
// buttons' tree links, the checkable tree's space bar, the tree actions and the history menus of
// a topic tree.

#include "engine/SkStract.h"

#include <string>

class QObject;
class QWidget;
class TSkPopMenu;
class TSkSpeedButton;

// "but_next_tree" and "but_prev_tree" of a speed button: the button becomes that tree's button.
void LinkTreeButton(TSkStract& engine, TSkSpeedButton* button, const std::string& key,
                    const std::string& treeName);

// KeyControl: the space bar on a checkable tree inverts the selected item's check box.
void TreeKeyControl(QObject* sender, int key);

// RefreshHistoryItems: when the menu's history target is a topic tree, adds the items of its
// history and gives true; false when no tree has that name.
bool AddTreeHistoryItems(TSkStract& engine, TSkPopMenu* menu);
