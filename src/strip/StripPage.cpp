/*
 * Parses the list lines into items and tracks the current item by both name and index. It writes
 * the strip's page as HTML lines and turns a chosen link into the command to fire. Selection
 * always goes through SelectName, so the name and the index are set together.
 */
#include "strip/StripPage.h"

#include "document/HtmlLines.h"
#include "platform/Codec1251.h"

void TStripModel::LoadList(const TStrings& lines, const std::string& programFolder) {
    Items.clear();
    CurrentName.clear();
    CurrentIndex = 0;
    for (const std::string& line : lines) {
        if (Trim(line).empty())
            continue; // a blank line (the file's last, often) is no picture
        std::string rest = line;
        TStripItem item;
        item.Thumbnail = SplitHead(rest, "=");
        item.Name = SplitHead(rest, ";");
        item.Hint = rest;
        item.Thumbnail = cp1251::Lower(ExpandPath(item.Thumbnail, programFolder));
        item.Name = cp1251::Lower(ExpandPath(item.Name, programFolder)); // empty stays empty
        Items.push_back(std::move(item));
    }
}

bool TStripModel::SelectName(const std::string& name) {
    // The search runs from the end, so of duplicate names the last one wins.
    for (size_t i = Items.size(); i-- > 0;)
        if (Items[i].Name == name) {
            CurrentName = name;
            CurrentIndex = static_cast<int>(i);
            return true;
        }
    return false;
}

bool TStripModel::SelectIndex(int index) {
    if (index < 0 || index >= static_cast<int>(Items.size()))
        return false;
    // The index goes through the item's name. With items a, b, a, SelectIndex(0) therefore makes
    // index 2 current. An item without a name selects the last unnamed item and leaves CurrentName
    // empty, so nothing is framed.
    return SelectName(Items[static_cast<size_t>(index)].Name);
}

std::string TStripModel::Choose(const std::string& link) {
    std::string name = link;
    if (link == "next" || link == "prev") {
        // At either end the step fails, and the arrow stands for the item already current.
        SelectIndex(CurrentIndex + (link == "next" ? 1 : -1));
        name = CurrentName;
    }
    // With Action "show" and name "x.jpg" the command is "show*x.jpg". An unknown name is still
    // fired but changes no selection.
    const std::string command = Action.empty() ? name : Action + "*" + name;
    SelectName(name);
    return command;
}

std::string TStripModel::HintOf(const std::string& name) const {
    // The first match is used here, while SelectName takes the last one.
    for (const TStripItem& item : Items)
        if (item.Name == name)
            return item.Hint;
    return {};
}

std::string TStripModel::ItemLine(size_t index) const {
    const TStripItem& item = Items[index];
    // CurrentName must not be empty: after LoadList the index is 0 with nothing chosen, and
    // without this check the first item would be framed.
    const bool current = !CurrentName.empty() && static_cast<int>(index) == CurrentIndex;
    std::string line;
    // A linked item gets a white frame with a link, the current item a red frame with no link, and
    // an item without a name its bare image with no table.
    if (!item.Name.empty() && !current)
        line = "<table width=\"52\" height=\"52\" border=\"1\" cellpadding=\"0\" cellspacing=\"0\" "
               " bordercolor=\"#FFFFFF\"><tr><td><a href=\"" +
               item.Name + "\">";
    else if (current)
        line = "<table width=\"52\" height=\"52\" border=\"1\" cellpadding=\"0\" cellspacing=\"0\" "
               "bordercolor=\"#FF0000\"><tr><td>";
    line += "<img src=\"" + item.Thumbnail + "\">";
    if (!item.Name.empty() && !current)
        line += "</a>";
    if (!item.Name.empty())
        line += "</td></tr></table>";
    return line;
}

TStrings TStripModel::BuildPage() const {
    TStrings page;
    if (Items.empty())
        return page;
    if (Centered)
        page.push_back("<center>");
    page.push_back("<table border=\"0\"><tr>");
    if (!PreviousImage.empty()) {
        // The disabled arrow shows only on the first item and only when an image for it is given.
        // Otherwise the active arrow stays.
        if (CurrentIndex != 0 || PreviousDisabledImage.empty())
            page.push_back("<td><a href=\"$prev\"><img src=\"" + PreviousImage +
                           "\" Active></a></td>");
        else
            page.push_back("<td><img src=\"" + PreviousDisabledImage + "\"></td>");
    }
    for (size_t i = 0; i < Items.size(); ++i) {
        page.push_back("<td>");
        page.push_back(ItemLine(i));
        page.push_back("</td>");
    }
    if (!NextImage.empty()) {
        // On the last item the disabled next image replaces the link, if one is given. An empty
        // list never reaches this point.
        if (CurrentIndex == static_cast<int>(Items.size()) - 1 && !NextDisabledImage.empty())
            page.push_back("<td><img src=\"" + NextDisabledImage + "\"></td>");
        else
            page.push_back("<td><a href=\"$next\"><img src=\"" + NextImage + "\" Active></a></td>");
    }
    page.push_back("</tr></table>");
    if (Centered)
        page.push_back("</center>");
    WrapHtmlTail(page);
    WrapHtmlHead(page, "Link=FFFFFF leftMargin=" + std::to_string(LeftMargin) +
                           " topMargin=" + std::to_string(TopMargin) +
                           " rigthMargin=" + std::to_string(RightMargin));
    return page;
}
