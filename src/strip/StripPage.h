#pragma once
// The picture strip's model: its list of thumbnails, which one is current, and the page that
// shows them (a one-row table: the previous arrow, a 52-pixel frame per thumbnail, the next
// arrow). Qt-free; the strip control shows the page in an HTML view and turns clicks, keys and
// its buttons into the model's steps.
//
// List file: one item a line, "thumbnail=name;hint". A line without "=" is a thumbnail alone (no
// name, no link, no frame); a line without ";" has no hint. Thumbnail and name are made full
// names from the program folder and lower-cased: the name is what the strip fires and its links
// point to, so it is usually the full-size picture's file.

#include "archive/Utils.h"

#include <string>

struct TStripItem {
    std::string Name; // empty: a picture that is not a link
    std::string Thumbnail;
    std::string Hint;
};

class TStripModel {
public:
    // Replaces the items; nothing is current afterwards. programFolder ends in a separator.
    void LoadList(const TStrings& lines, const std::string& programFolder);

    // The last item of that name becomes current; false (nothing changed) when there is none.
    bool SelectName(const std::string& name);
    // The item at index becomes current; false when the index is outside the list.
    bool SelectIndex(int index);

    // A link of the page ("next", "prev" or an item's name) or an arrow key chose something: the
    // arrows step first and then stand for the current item. The choice becomes current and
    // the command to fire is returned: the strip's action, "*" and the name (the name alone
    // without an action).
    std::string Choose(const std::string& link);

    // The bound buttons: previous is enabled off the first item, next before the last.
    bool PreviousEnabled() const { return CurrentIndex != 0; }
    bool NextEnabled() const { return CurrentIndex < static_cast<int>(Items.size()) - 1; }

    // The hint of the first item of that name; empty when there is none.
    std::string HintOf(const std::string& name) const;

    // The page, one line an element; nothing when the list is empty.
    TStrings BuildPage() const;

    const std::vector<TStripItem>& ItemList() const { return Items; }
    const std::string& Current() const { return CurrentName; }
    int CurrentPosition() const { return CurrentIndex; }

    std::string Action;
    bool Centered = false;
    std::string NextImage, NextDisabledImage;
    std::string PreviousImage, PreviousDisabledImage;
    int LeftMargin = 0, TopMargin = 1, RightMargin = 0;

private:
    std::string ItemLine(size_t index) const;

    std::vector<TStripItem> Items;
    std::string CurrentName;
    int CurrentIndex = 0;
};
