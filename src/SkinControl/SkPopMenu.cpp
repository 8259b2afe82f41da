/*
 * A popup menu whose items are QAction subclasses that carry an action string, a value and a
 * shortcut. The menu keeps its own ordered list, Items, beside the QMenu's actions, and adding,
 * inserting and deleting keep the two in the same order. NewItem creates every item and wires its
 * click to OnItemClick. It also makes an item destroyed elsewhere leave Items. Lookups and deletes
 * by action or value compare case-insensitively and act on the first match.
 */
#include "SkinControl/SkPopMenu.h"

#include "SkinControl/SkControl.h"
#include "archive/Utils.h"
#include "commands/SkHotKey.h"
#include "platform/Codec1251.h"
#include "platform/Modal.h"
#include "platform/QtKeys.h"
#include "platform/QtText.h"

#include <algorithm>

namespace {

// Every lookup and delete by action or value compares through this, case-insensitively under code
// page 1251.
bool SameText(const std::string& a, const std::string& b) {
    return cp1251::EqualNoCase(a, b);
}

} // namespace

TSkItem::TSkItem(QObject* parent) : QAction(parent) {
}

std::string TSkItem::Caption() const {
    return FromQString(text());
}

TSkPopMenu::TSkPopMenu(QWidget* owner) : QMenu(owner), MenuOwner(owner) {
    // aboutToShow comes before the menu is drawn, so OnBeforePopup handlers can still change,
    // check or remove items.
    connect(this, &QMenu::aboutToShow, this, [this] { FireEvent(OnBeforePopup); });
}

TSkPopMenu::~TSkPopMenu() {
    // The listed items are removed and deleted here, while the QMenu part still exists.
    ClearItems();
}

TSkItem* TSkPopMenu::NewItem(const std::string& caption, const std::string& action,
                             const std::string& keyText) {
    auto* item = new TSkItem(this);
    item->Action = action;
    // "-" is a separator line, as menus of the platform draw it.
    if (caption == "-")
        item->setSeparator(true);
    // A negative CaptionLength is taken as 0 before the cast to size_t, so it can never wrap to a
    // huge length.
    item->setText(ToQString(Abbreviate(caption, static_cast<size_t>(std::max(0, CaptionLength)))));
    item->ShortCut = TextToShortCut(keyText);
    if (const QKeySequence keys = KeySequenceOf(item->ShortCut); !keys.isEmpty()) {
        // Shown in the menu only; the window's hot key table does the work.
        item->setShortcut(keys);
        item->setShortcutContext(Qt::WidgetShortcut);
        item->setShortcutVisibleInContextMenu(true);
    }
    // Tracker is the context object of both connections, so these lambdas stop running once
    // Tracker is destroyed.
    connect(item, &QAction::triggered, &Tracker, [this, item] { FireEvent(OnItemClick, item); });
    // An item destroyed from outside leaves the list too.
    connect(item, &QObject::destroyed, &Tracker, [this, item] {
        // DeleteAt and ClearItems take the item out of Items before deleting it, so in their case
        // this erase finds nothing.
        Items.erase(std::remove(Items.begin(), Items.end(), item), Items.end());
    });
    return item;
}

TSkItem* TSkPopMenu::AddItem(const std::string& caption, const std::string& action,
                             const std::string& keyText) {
    TSkItem* item = NewItem(caption, action, keyText);
    addAction(item);
    Items.push_back(item);
    return item;
}

TSkItem* TSkPopMenu::InsertItem(int index, const std::string& caption, const std::string& keyText,
                                const std::string& action) {
    // With no items yet, the index is ignored and the item is appended.
    if (Items.empty())
        return AddItem(caption, action, keyText);
    // An index outside the list puts the item at the nearer end.
    const int at = std::clamp(index, 0, ItemCount());
    TSkItem* item = NewItem(caption, action, keyText);
    // With 3 items, index 7 clamps to 3, which has no item to insert before, so the item is
    // appended.
    if (at == ItemCount())
        addAction(item);
    else
        insertAction(Items[static_cast<size_t>(at)], item);
    // Items is kept in the same order as the menu: the new item is placed before the one that held
    // index at.
    Items.insert(Items.begin() + at, item);
    return item;
}

TSkItem* TSkPopMenu::ItemAt(int index) const {
    return index >= 0 && index < ItemCount() ? Items[static_cast<size_t>(index)] : nullptr;
}

TSkItem* TSkPopMenu::FindByAction(const std::string& text) const {
    for (TSkItem* item : Items)
        if (SameText(item->Action, text))
            return item;
    return nullptr;
}

TSkItem* TSkPopMenu::FindByValue(const std::string& text) const {
    for (TSkItem* item : Items)
        if (SameText(item->Value, text))
            return item;
    return nullptr;
}

// Deletes only the first match and returns its former index, or -1 when no item matches.
int TSkPopMenu::DeleteByAction(const std::string& text) {
    for (int i = 0; i < ItemCount(); ++i)
        if (SameText(Items[static_cast<size_t>(i)]->Action, text)) {
            DeleteAt(i);
            return i;
        }
    return -1;
}

int TSkPopMenu::DeleteByValue(const std::string& text) {
    for (int i = 0; i < ItemCount(); ++i)
        if (SameText(Items[static_cast<size_t>(i)]->Value, text)) {
            DeleteAt(i);
            return i;
        }
    return -1;
}

void TSkPopMenu::DeleteAt(int index) {
    TSkItem* item = ItemAt(index);
    if (!item)
        return;
    // The item leaves Items before it is deleted, so its destroyed handler has nothing left to
    // erase.
    Items.erase(Items.begin() + index);
    removeAction(item);
    delete item;
}

void TSkPopMenu::ClearItems() {
    // The list is moved out first, so the destroyed handlers that fire during delete never touch
    // the vector being walked.
    const std::vector<TSkItem*> items = std::move(Items);
    Items.clear();
    for (TSkItem* item : items) {
        removeAction(item);
        delete item;
    }
}

void TSkPopMenu::UncheckAll() {
    for (TSkItem* item : Items)
        item->setChecked(false);
}

void TSkPopMenu::PopupAt(int x, int y) {
    RunMenu(this, QPoint(x, y));
}
