/*
 * Checks the structure catalog's tables of types, keys and commands against the rules every entry
 * must keep, and checks the lookups built on those tables. The tests walk TypeCatalog() and
 * CommandCatalog() in full. Each keyword, key and command name must be lower-case and unique, and
 * each key or parameter whose value kind names objects must carry a target whose alternatives
 * resolve through FindType. Case tables then pin KnowsKey, FindKey, TargetAccepts and FindCommand
 * on sample inputs. The helpers keep no state, so each test stands alone.
 */
#include "structure/TypeCatalog.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Accepts only non-empty names made of ASCII lower-case letters, digits and underscores, so
// "Panel", "top-x" and "" all fail.
bool LowerWord(std::string_view name) {
    if (name.empty())
        return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// Every alternative of a target is a type keyword of the catalog.
void ExpectValidTarget(std::string_view target, const std::string& where) {
    // A lone star is a wildcard target and is accepted without looking up any type, matching
    // TargetAccepts("*", ...) below.
    if (target == "*")
        return;
    ASSERT_FALSE(target.empty()) << where;
    size_t start = 0;
    // Start may equal the size, so a trailing or doubled bar still yields an empty alternative
    // that gets checked. For "html|tree": bar is 4, "html" is checked and start becomes 5; then
    // find fails, bar becomes 9, "tree" is checked, start becomes 10 and the loop ends.
    while (start <= target.size()) {
        const size_t bar = std::min(target.find('|', start), target.size());
        EXPECT_NE(FindType(target.substr(start, bar - start)), nullptr) << where;
        start = bar + 1;
    }
}

TEST(TypeCatalog, HoldsTheWindowTheObjectTypesHotKeysAndNone) {
    std::set<std::string> keywords;
    for (const TTypeInfo& type : TypeCatalog()) {
        EXPECT_TRUE(LowerWord(type.Keyword)) << type.Keyword;
        EXPECT_TRUE(keywords.insert(std::string(type.Keyword)).second) << type.Keyword;
    }
    // The catalog must hold exactly 31 distinct keywords, so adding or removing a type means
    // changing this count.
    EXPECT_EQ(keywords.size(), 31u);
    for (const char* keyword : {"form", "pop_menu", "hot_key", "none", "diagram", "html_grid"})
        EXPECT_TRUE(keywords.count(keyword)) << keyword;
    // A capitalised keyword finds nothing, so the lookup does not fold case.
    EXPECT_EQ(FindType("Panel"), nullptr); // callers lower-case first
}

TEST(TypeCatalog, ContainersAreThePanelsTheScrollBoxAndFlash) {
    std::set<std::string> containers;
    for (const TTypeInfo& type : TypeCatalog())
        if (type.Container)
            containers.insert(std::string(type.Keyword));
    // Exactly these four types are containers. IsContainerType answers false both for other types
    // and for keywords absent from the catalog.
    EXPECT_EQ(containers, (std::set<std::string>{"flash", "panel", "parent_panel", "scroll_box"}));
    EXPECT_TRUE(IsContainerType("scroll_box"));
    EXPECT_FALSE(IsContainerType("label"));
    EXPECT_FALSE(IsContainerType("unknown"));
}

TEST(TypeCatalog, KeysAreLowerCaseUniqueAndNameTypesThatExist) {
    for (const TTypeInfo& type : TypeCatalog()) {
        // Key names need only be unique within one type, so the set starts empty for each type.
        std::set<std::string_view> names;
        for (const TKeyInfo& key : type.Keys) {
            const std::string where = std::string(type.Keyword) + "." + std::string(key.Name);
            EXPECT_TRUE(LowerWord(key.Name)) << where;
            EXPECT_TRUE(names.insert(key.Name).second) << where;
            // KnowsKey accepts type and master without their being entries, as the case table
            // shows for label.type and pop_menu.master, so neither may appear among a type's keys.
            EXPECT_NE(key.Name, "type") << where;
            EXPECT_NE(key.Name, "master") << where;
            // A key has a target exactly when its value kind names objects; a target on a text
            // key, or a missing one on an object key, fails here.
            EXPECT_EQ(NamesObjects(key.Value), !key.Target.empty()) << where;
            if (NamesObjects(key.Value))
                ExpectValidTarget(key.Target, where);
        }
    }
}

struct TKeyCase {
    const char* Type;
    const char* Key;
    bool Known;
    TValueKind Value;
};

// Each row gives a type, a key, whether KnowsKey accepts it, and the value kind FindKey must
// report if it finds an entry. Rows for keys with no entry, such as type or misspellings, never
// have their kind compared.
const TKeyCase kKeyCases[] = {
    {"label", "top", true, TValueKind::Text},  // a layout key of every control
    {"label", "type", true, TValueKind::Text}, // known everywhere, no property
    {"pop_menu", "master", true, TValueKind::Text},
    {"pop_menu", "top", false, TValueKind::Text}, // a menu has no layout
    {"form", "visible", true, TValueKind::Text},
    {"form", "align", false, TValueKind::Text}, // the window is never aligned
    {"form", "skin", true, TValueKind::WindowSkin},
    {"button", "skin", true, TValueKind::ControlSkin},
    {"tree", "load", true, TValueKind::CaptionTree},
    {"tree_ex", "load", true, TValueKind::CheckTree},
    {"html", "load", true, TValueKind::Document},
    {"list_box", "load", true, TValueKind::ListFile},
    {"tree", "link_html", true, TValueKind::Object},
    {"sp_button", "menu", true, TValueKind::Object},
    {"label", "caption", true, TValueKind::Text},
    {"label", "captoin", false, TValueKind::Text},   // a misspelling
    {"hot_key", "anything", true, TValueKind::Text}, // hot keys' names are free
    {"none", "anything", true, TValueKind::Text},
};

TEST(TypeCatalog, KnowsTheKeysOfEachType) {
    for (const TKeyCase& c : kKeyCases) {
        const TTypeInfo* type = FindType(c.Type);
        ASSERT_NE(type, nullptr) << c.Type;
        EXPECT_EQ(KnowsKey(*type, c.Key), c.Known) << c.Type << "." << c.Key;
        // Unknown keys, and keys known without an entry, give nullptr, so the kind is compared
        // only when an entry exists.
        if (const TKeyInfo* key = FindKey(*type, c.Key)) {
            EXPECT_EQ(key->Value, c.Value) << c.Type << "." << c.Key;
        }
    }
    EXPECT_EQ(FindKey(*FindType("tree"), "link_html")->Target, "html");
    EXPECT_EQ(FindKey(*FindType("label"), "html_title")->Target, "html");
    EXPECT_EQ(FindKey(*FindType("media"), "track_bar")->Target, "track_bar");
}

TEST(TypeCatalog, TargetsAcceptTheirAlternatives) {
    // Alternatives match whole: "tre" is no prefix match, and "html" does not accept "html_grid".
    EXPECT_TRUE(TargetAccepts("html|tree", "tree"));
    EXPECT_TRUE(TargetAccepts("html|tree", "html"));
    EXPECT_FALSE(TargetAccepts("html|tree", "tre"));
    EXPECT_FALSE(TargetAccepts("html", "html_grid"));
    EXPECT_TRUE(TargetAccepts("*", "label"));
}

TEST(CommandCatalog, ParametersNameTypesThatExist) {
    std::set<std::string_view> names;
    for (const TCommandInfo& command : CommandCatalog()) {
        EXPECT_TRUE(LowerWord(command.Name)) << command.Name;
        EXPECT_TRUE(names.insert(command.Name).second) << command.Name;
        // Each command must name something: an object through its first parameter, or a file
        // through either parameter.
        EXPECT_TRUE(NamesObjects(command.First.Value) || NamesFiles(command.First.Value) ||
                    NamesFiles(command.Second.Value))
            << command.Name << " names nothing: it does not belong here";
        for (const TParamInfo& param : {command.First, command.Second})
            if (NamesObjects(param.Value))
                ExpectValidTarget(param.Target, std::string(command.Name));
    }
    EXPECT_EQ(FindCommand("tree_next")->First.Target, "tree");
    EXPECT_EQ(FindCommand("form_show")->First.Value, TValueKind::StructureFile);
    EXPECT_EQ(FindCommand("nil"), nullptr);
}

} // namespace
