/*
 * Holds the structure-file vocabulary as constant tables: one key array per type, kTypes tying
 * each keyword to its array and flags, and kCommands listing the commands whose parameters name
 * objects or files. The lookups scan these arrays in order and compare names exactly, case
 * included, so callers must lower-case first. Every returned pointer and span points into these
 * static arrays and stays valid for the whole run. A control's keys are its own array plus
 * kLayout; "form" and "pop_menu" are built without the layout flag, so only their own arrays are
 * searched.
 */
#include "structure/TypeCatalog.h"

#include <algorithm>
#include <array>

namespace {

using K = TValueKind;

// Read by ApplyLayoutKeys for every control.
constexpr TKeyInfo kLayout[] = {
    {"top"}, {"left"}, {"width"}, {"height"}, {"enabled"}, {"cursor"}, {"visible"}, {"align"},
};

// The window's keys, its layout keys among them ("visible" and "align" are its own here).
constexpr TKeyInfo kForm[] = {
    {"caption"},
    {"title"},
    {"but_help", K::Command},
    {"save_pos"},
    {"min_width"},
    {"min_height"},
    {"dialog"},
    {"splash", K::Splash},
    {"top"},
    {"left"},
    {"width"},
    {"height"},
    {"enabled"},
    {"cursor"},
    {"action", K::Command},
    {"reg_dat"},
    {"visible"},
    {"size"},
    {"moving"},
    {"esc_close"},
    {"tab_order", K::ObjectList, "*"},
    {"splash_close_auto"},
    {"hint_color"},
    {"hint_font_color"},
    {"message_font"},
    {"help_id"},
    {"effect"},
    {"but_max", K::ObjectPair, "sp_button"},
    {"hide_caption"},
    {"ico", K::DiskFile},
    {"skin", K::WindowSkin},
    {"color"}, // read by the build itself
};

// Its "skin" is ControlSkin, which NamesFiles counts as a file name; the types that list a bare
// {"skin"} keep it Text, so nothing follows that value.
constexpr TKeyInfo kButton[] = {
    {"text_align"},           {"transparent"}, {"word_wrap"}, {"anchor"},
    {"action", K::Command},   {"caption"},     {"hint"},      {"font"},
    {"skin", K::ControlSkin},
};

// Keys with a target name another object, and TargetAccepts checks that object's type: "menu" must
// name a "pop_menu" section, the two tree buttons a "tree".
constexpr TKeyInfo kSpButton[] = {
    {"transparent"},
    {"hint_down"},
    {"hint_up"},
    {"anchor"},
    {"action", K::Command},
    {"caption"},
    {"hint"},
    {"group"},
    {"but_next_tree", K::Object, "tree"},
    {"but_prev_tree", K::Object, "tree"},
    {"down"},
    {"font"},
    {"menu", K::Object, "pop_menu"},
    {"skin"},
};

constexpr TKeyInfo kPanel[] = {
    {"visible_ex"}, {"anchor"}, {"action", K::Command}, {"min_width"}, {"max_width"},
    {"min_height"}, {"skin"},
};

constexpr TKeyInfo kParentPanel[] = {
    {"anchor"}, {"action", K::Command}, {"min_width"}, {"min_height"}, {"max_width"}, {"color"},
};

// Its "load" is a Document, so the name may carry an "#anchor"; "link_tree" and "link_tree_ex"
// take different targets, a "tree" and a "tree_ex".
constexpr TKeyInfo kHtml[] = {
    {"anchor"},
    {"action", K::Command},
    {"move_cursor"},
    {"load", K::Document},
    {"menu", K::Object, "pop_menu"},
    {"color"},
    {"link_tree_ex", K::Object, "tree_ex"},
    {"link_tree", K::Object, "tree"},
    {"label_title", K::Object, "label"},
    {"label_status", K::Object, "label"},
    {"font_name"},
    {"font_size"},
    {"move"},
    {"min_width"},
    {"min_height"},
};

constexpr TKeyInfo kSplit[] = {{"skin"}};

constexpr TKeyInfo kLabel[] = {
    {"url"},        {"anchor"},     {"action", K::Command},
    {"cut_length"}, {"caption"},    {"hint"},
    {"font"},       {"text_align"}, {"html_title", K::Object, "html"},
    {"word_wrap"},  {"auto_size"},  {"skin"},
};

constexpr TKeyInfo kTrackBar[] = {{"anchor"}, {"hint"}, {"skin"}};

// Its "load" file gives the caption first on each line (CaptionTree), where the "load" of tree_ex
// below is a CheckTree file.
constexpr TKeyInfo kTree[] = {
    {"min_width"},
    {"min_height"},
    {"max_width"},
    {"max_height"},
    {"anchor"},
    {"action", K::Command},
    {"load", K::CaptionTree},
    {"bordur"},
    {"open_block"},
    {"link_html", K::Object, "html"},
    {"color"},
    {"font"},
    {"color_select"},
    {"font_select"},
    {"but_next", K::Object, "sp_button"},
    {"but_prev", K::Object, "sp_button"},
    {"skin"},
};

constexpr TKeyInfo kTreeEx[] = {
    {"anchor"},
    {"action", K::Command},
    {"load", K::CheckTree},
    {"min_width"},
    {"min_height"},
    {"color_bg"},
    {"color_bg_select"},
    {"color_text"},
    {"color_text_select"},
    {"color_track"},
    {"color_scroll"},
    {"check"},
    {"bordur"},
    {"link_html", K::Object, "html"},
    {"skin"},
};

constexpr TKeyInfo kFlash[] = {
    {"anchor"},
    {"track_bar", K::Object, "track_bar"},
    {"loop"},
    {"load", K::DiskFile},
};

constexpr TKeyInfo kMedia[] = {
    {"anchor"},
    {"load", K::DiskFile},
    {"track_bar", K::Object, "track_bar"},
};

constexpr TKeyInfo kListBox[] = {
    {"anchor"}, {"action", K::Command}, {"load", K::ListFile}, {"multiselect"}, {"skin"},
};

constexpr TKeyInfo kScrollBox[] = {{"color"}, {"anchor"}, {"skin"}};

constexpr TKeyInfo kImage[] = {
    {"action", K::Command},
    {"anchor"},
    {"load", K::Picture},
    {"scale"},
    {"max_scale"},
    {"min_scale"},
    {"menu", K::Object, "pop_menu"},
    {"center"},
    {"move"},
};

// A menu's items come from its keys; no layout key is read.
constexpr TKeyInfo kPopMenu[] = {
    {"caption"},
    {"action", K::CommandList},
    {"key"},
    {"last_caption"},
    {"last_action", K::CommandList},
    {"last_key"},
    {"glob_action", K::Command},
    {"check"},
    {"length"},
    {"menu_system"},
    {"favorite"},
    {"history_back", K::Object, "html|tree"},
    {"history_prev", K::Object, "html|tree"},
    {"history_full", K::Object, "tree"},
};

constexpr TKeyInfo kGif[] = {{"anchor"}, {"load", K::Picture}};

constexpr TKeyInfo kEditBox[] = {
    {"anchor"},
    {"action", K::Command},
    {"hint"},
    {"only_number"},
    {"min_link", K::Object, "edit_box"},
};

// "enable_control" is an ObjectList with target "*": object names separated by ";", each of any
// type.
constexpr TKeyInfo kCheckBox[] = {
    {"anchor"}, {"action", K::Command},
    {"hint"},   {"caption"},
    {"check"},  {"enable_control", K::ObjectList, "*"},
};

constexpr TKeyInfo kRButton[] = {{"anchor"}, {"hint"}, {"caption"}, {"check"}};

constexpr TKeyInfo kProgressBar[] = {{"anchor"}, {"hint"}};

constexpr TKeyInfo kComboBox[] = {
    {"anchor"},    {"action", K::Command},   {"count_line"}, {"load", K::ListFile},
    {"read_only"}, {"skin", K::ControlSkin},
};

// The two buttons must be "button" sections, while "next_gif" and "prev_gif" are PicturePair
// values, two picture names separated by "*".
constexpr TKeyInfo kListImg[] = {
    {"anchor"},
    {"action", K::Command},
    {"color"},
    {"center"},
    {"scroll"},
    {"load", K::PictureList},
    {"next_button", K::Object, "button"},
    {"prev_button", K::Object, "button"},
    {"next_gif", K::PicturePair},
    {"prev_gif", K::PicturePair},
};

// Its "skin" names the skin picture the control shows.
constexpr TKeyInfo kPic[] = {{"anchor"}, {"skin"}};

constexpr TKeyInfo kGrid[] = {
    {"anchor"},       {"font_fix"},   {"font_cell"}, {"color_noteven"},
    {"color_even"},   {"color_fix"},  {"draw_line"}, {"width_fix"},
    {"print_column"}, {"width_cell"}, {"skin"},      {"load", K::TableFile},
};

// Both table types read their cells from a TableFile; all their other keys are Text.
constexpr TKeyInfo kHtmlGrid[] = {
    {"anchor"},     {"width_table"}, {"height_table"}, {"center"},     {"load", K::TableFile},
    {"line"},       {"row"},         {"color_bordur"}, {"color_even"}, {"color_noteven"},
    {"color_line"}, {"size_bordur"}, {"font_name"},    {"font_size"},  {"width_one_row"},
    {"width_row"},
};

constexpr TKeyInfo kSpinEdit[] = {{"anchor"}, {"hint"}, {"max"}, {"min"}};

// Its "load" is a DiskFile: read from the disk only, not through the archive.
constexpr TKeyInfo kDiagram[] = {
    {"anchor"},
    {"hint"},
    {"max"},
    {"height_line"},
    {"color_separat"},
    {"color_polosa"},
    {"font_caption"},
    {"font_number"},
    {"margin"},
    {"separate"},
    {"load", K::DiskFile},
};

// Every control is built here with LayoutKeys on and AnyKey off; only the container flag varies,
// and it is set for panel, parent_panel, flash and scroll_box alone.
constexpr TTypeInfo Control(std::string_view keyword, std::span<const TKeyInfo> keys,
                            bool container = false) {
    return TTypeInfo{keyword, container, true, false, keys};
}

// FindType returns the first entry with the keyword, and TypeCatalog hands out this array in this
// order. "hot_key" and "none" have no keys and no layout flag, so FindKey is null for every key of
// theirs, while AnyKey makes KnowsKey accept any key.
constexpr std::array kTypes = {
    TTypeInfo{"form", false, false, false, kForm},
    Control("button", kButton),
    Control("sp_button", kSpButton),
    Control("panel", kPanel, true),
    Control("parent_panel", kParentPanel, true),
    Control("html", kHtml),
    Control("split", kSplit),
    Control("label", kLabel),
    Control("track_bar", kTrackBar),
    Control("tree", kTree),
    Control("tree_ex", kTreeEx),
    Control("flash", kFlash, true),
    Control("media", kMedia),
    Control("list_box", kListBox),
    Control("scroll_box", kScrollBox, true),
    Control("image", kImage),
    TTypeInfo{"pop_menu", false, false, false, kPopMenu},
    Control("gif", kGif),
    Control("edit_box", kEditBox),
    Control("check_box", kCheckBox),
    Control("r_button", kRButton),
    Control("progress_bar", kProgressBar),
    Control("combo_box", kComboBox),
    Control("list_img", kListImg),
    Control("pic", kPic),
    Control("grid", kGrid),
    Control("html_grid", kHtmlGrid),
    Control("spin_edit", kSpinEdit),
    Control("diagram", kDiagram),
    TTypeInfo{"hot_key", false, false, true, {}},
    TTypeInfo{"none", false, false, true, {}},
};

// A parameter that names nothing: Text with an empty target, which TargetAccepts never satisfies.
constexpr TParamInfo kNone{};
// An object parameter whose target is the given keyword or "|"-separated keywords.
constexpr TParamInfo Obj(std::string_view target) {
    return TParamInfo{K::Object, target};
}
constexpr TParamInfo kAnyObject = Obj("*");

// First and Second give the parameters in order: "menu_show" takes a pop_menu, then a button or
// sp_button; "load_tree" names nothing in its first parameter and the tree file in its second.
// FindCommand matches names exactly, the first entry winning.
constexpr TCommandInfo kCommands[] = {
    {"click_but", Obj("button"), kNone},
    {"click_spbut", Obj("sp_button"), kNone},
    {"spbutton_down", Obj("sp_button"), kNone},
    {"form_show", {K::StructureFile, {}}, kNone},
    {"menu_show", Obj("pop_menu"), Obj("button|sp_button")},
    {"media_load", Obj("media"), {K::DiskFile, {}}},
    {"media_pause", Obj("media"), kNone},
    {"media_stop", Obj("media"), kNone},
    {"media_play", Obj("media"), kNone},
    {"flash_view", Obj("flash"), kNone},
    {"flash_load", Obj("flash"), {K::DiskFile, {}}},
    {"flash_pause", Obj("flash"), kNone},
    {"flash_play", Obj("flash"), kNone},
    {"flash_stop", Obj("flash"), kNone},
    {"html_back", Obj("html"), kNone},
    {"html_forward", Obj("html"), kNone},
    {"html_copy", Obj("html"), kNone},
    {"html_sel_all", Obj("html"), kNone},
    {"html_load", Obj("html"), {K::Document, {}}},
    {"html_print", Obj("html"), kNone},
    {"html_preview", Obj("html"), kNone},
    {"html_go_top", Obj("html"), kNone},
    {"html_go_history", Obj("html"), kNone},
    {"grid_print", Obj("grid"), kNone},
    {"label", Obj("label"), kNone},
    {"combo_load", Obj("combo_box"), {K::ListFile, {}}},
    {"tree_go_history", Obj("tree"), kNone},
    {"tree_back", Obj("tree"), kNone},
    {"tree_forward", Obj("tree"), kNone},
    {"tree_del_favorite", Obj("tree"), kNone},
    {"tree_add_favorite", Obj("tree"), kNone},
    {"treeex_add_favorite", Obj("tree_ex"), kNone},
    {"treeex_go", Obj("tree_ex"), kNone},
    {"tree_go", Obj("tree"), kNone},
    {"treeex_check_all", Obj("tree_ex"), kNone},
    {"treeex_un_check_all", Obj("tree_ex"), kNone},
    {"treeex_show_or_hide", Obj("tree_ex"), kNone},
    {"tree_show_or_hide", Obj("tree"), kNone},
    {"treeex_next", Obj("tree_ex"), kNone},
    {"treeex_prev", Obj("tree_ex"), kNone},
    {"tree_next", Obj("tree"), kNone},
    {"tree_prev", Obj("tree"), kNone},
    // Reading in order: the next / previous essay, past headings.
    {"tree_next_doc", Obj("tree"), kNone},
    {"tree_prev_doc", Obj("tree"), kNone},
    {"tree_expand", Obj("tree"), kNone},
    {"tree_collapse", Obj("tree"), kNone},
    {"visible", kAnyObject, kNone},
    {"enabled", kAnyObject, kNone},
    {"split_show_or_hide", Obj("split"), kNone},
    {"panel_show_or_hide", Obj("panel"), kNone},
    {"parpanel_show_or_hide", Obj("parent_panel"), kNone},
    {"spbutton_show_or_hide", Obj("sp_button"), kNone},
    {"button_show_or_hide", Obj("button"), kNone},
    {"img_load", Obj("image"), {K::Picture, {}}},
    {"img_save_as", Obj("image"), kNone},
    {"img_wallpaper", Obj("image"), kNone},
    {"img_visible", Obj("image"), kNone},
    {"img_print", Obj("image"), kNone},
    {"sbutton_down", Obj("sp_button"), kNone},
    // The main window's commands: a document to show, a tree file (document first) to load.
    {"load", {K::Document, {}}, kNone},
    {"load_tree", kNone, {K::DocumentTree, {}}},
};

} // namespace

// Exactly the three kinds whose Target is read; HotKey holds a command string yet counts as
// neither objects nor files here.
bool NamesObjects(TValueKind kind) {
    return kind == K::Object || kind == K::ObjectList || kind == K::ObjectPair;
}

// Every kind from Document through Splash; Text, the command kinds, HotKey and the object kinds
// fall to the default.
bool NamesFiles(TValueKind kind) {
    switch (kind) {
    case K::Document:
    case K::StructureFile:
    case K::CaptionTree:
    case K::DocumentTree:
    case K::CheckTree:
    case K::ListFile:
    case K::PictureList:
    case K::TableFile:
    case K::Picture:
    case K::PicturePair:
    case K::ControlSkin:
    case K::DiskFile:
    case K::WindowSkin:
    case K::Splash:
        return true;
    default:
        return false;
    }
}

// A span over the static array, in its order: form first, none last.
std::span<const TTypeInfo> TypeCatalog() {
    return kTypes;
}

std::span<const TKeyInfo> LayoutKeys() {
    return kLayout;
}

// A linear scan with exact comparison: "button" finds its entry, "Button" gives null.
const TTypeInfo* FindType(std::string_view keyword) {
    for (const TTypeInfo& type : kTypes)
        if (type.Keyword == keyword)
            return &type;
    return nullptr;
}

// Own keys first, then kLayout only for types with the layout flag. FindKey(button, "top") misses
// kButton and returns kLayout's "top"; for "form", "top" comes from kForm itself; "type" or
// "master" give null for every type, since no array lists them.
const TKeyInfo* FindKey(const TTypeInfo& type, std::string_view key) {
    auto in = [key](std::span<const TKeyInfo> keys) -> const TKeyInfo* {
        const auto it = std::find_if(keys.begin(), keys.end(),
                                     [key](const TKeyInfo& info) { return info.Name == key; });
        return it == keys.end() ? nullptr : &*it;
    };
    if (const TKeyInfo* own = in(type.Keys))
        return own;
    return type.LayoutKeys ? in(kLayout) : nullptr;
}

// AnyKey types and the two section keys pass before any lookup, so "master" counts even for
// "none".
bool KnowsKey(const TTypeInfo& type, std::string_view key) {
    return type.AnyKey || key == "type" || key == "master" || FindKey(type, key) != nullptr;
}

// An unknown keyword counts as no container, since FindType gives null.
bool IsContainerType(std::string_view keyword) {
    const TTypeInfo* type = FindType(keyword);
    return type && type->Container;
}

// "*" is accepted only as the whole target. Otherwise each "|"-separated alternative is compared
// whole: for "html|tree" and "tree", "html" fails, the prefix up to and including the bar is
// dropped, and "tree" matches; "tre" fails every alternative. An empty target accepts nothing.
bool TargetAccepts(std::string_view target, std::string_view keyword) {
    if (target == "*")
        return true;
    while (!target.empty()) {
        const size_t bar = target.find('|');
        if (target.substr(0, bar) == keyword)
            return true;
        if (bar == std::string_view::npos)
            break;
        target.remove_prefix(bar + 1);
    }
    return false;
}

std::span<const TCommandInfo> CommandCatalog() {
    return kCommands;
}

// A linear scan with exact comparison; commands without object or file parameters are absent, so
// they give null too.
const TCommandInfo* FindCommand(std::string_view name) {
    for (const TCommandInfo& command : kCommands)
        if (command.Name == name)
            return &command;
    return nullptr;
}
