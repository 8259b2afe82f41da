#pragma once
// The vocabulary of structure files as plain data: every type keyword a section may hold, the
// keys each type reads, which keys and command parameters name other objects (and of which
// type) and which name files. The build plan, the disc checker and the tests that hold the
// engine's key tables to it all read these tables, so a name is added here once.

#include <span>
#include <string_view>

// What the value of a key (or a command's parameter) is, as far as the checks that follow names
// are concerned. Values that name nothing (texts, numbers, colours, fonts, flags) are Text.
enum class TValueKind {
    Text,
    Command,     // a command string
    CommandList, // command strings separated by ";" (a menu's items)
    HotKey,      // a key text, "*" and a command string
    Object,      // the name of an object of the Target type
    ObjectList,  // object names separated by ";"
    ObjectPair,  // two object names separated by "*"
    // Names read through the archive (with the fall-back to the disk):
    Document,      // an HTML document, possibly with "#anchor"
    StructureFile, // a structure file ("form_show")
    CaptionTree,   // a topic tree file whose lines give the caption first (a tree's "load")
    DocumentTree,  // a topic tree file whose lines give the document first (the main window's)
    CheckTree,     // a checkable tree's file
    ListFile,      // the item list of a list or combo box
    PictureList,   // an image strip's list of pictures
    TableFile,     // a table's cells
    Picture,       // a picture
    PicturePair,   // two pictures separated by "*"
    ControlSkin,   // a theme object, "*", a skin file
    // Names read from the disk only, relative to the program's folder:
    DiskFile,   // a data, media or movie file; an icon
    WindowSkin, // a skin file, "*", a theme object
    Splash,     // a picture, then numbers, separated by "*"
};

// Whether a value of that kind names objects, or files.
bool NamesObjects(TValueKind kind);
bool NamesFiles(TValueKind kind);

struct TKeyInfo {
    constexpr TKeyInfo(std::string_view name, TValueKind value = TValueKind::Text,
                       std::string_view target = {})
        : Name(name), Value(value), Target(target) {}

    std::string_view Name; // lower-case
    TValueKind Value = TValueKind::Text;
    // For values that name objects: the type keyword the named object must have; alternatives
    // are separated by "|"; "*" is any object.
    std::string_view Target;
};

struct TTypeInfo {
    std::string_view Keyword; // lower-case
    bool Container = false;   // may be the master of other sections
    // The layout keys of every control (LayoutKeys()) apply besides the type's own keys.
    bool LayoutKeys = false;
    // Every key name is free ("hot_key": each value is a hot key; "none": nothing is read).
    bool AnyKey = false;
    std::span<const TKeyInfo> Keys; // the type's own keys, in no particular order
};

// "form", the 28 object types, "hot_key" and "none", in that order.
std::span<const TTypeInfo> TypeCatalog();
// The keys the engine reads for every control, last key first, before the type's own keys.
std::span<const TKeyInfo> LayoutKeys();
// The type of that lower-case keyword, or null when the language has no such type.
const TTypeInfo* FindType(std::string_view keyword);
// The key of that lower-case name as the type reads it (its own keys first, then the layout
// keys), or null. "type" and "master" are known to every type but are no property: null too.
const TKeyInfo* FindKey(const TTypeInfo& type, std::string_view key);
// Whether the type reads a key of that lower-case name; "type" and "master" always count.
bool KnowsKey(const TTypeInfo& type, std::string_view key);
// Whether a section of that lower-case type may hold other sections.
bool IsContainerType(std::string_view keyword);
// Whether an object of type keyword satisfies target ("a|b" alternatives, "*" any object).
bool TargetAccepts(std::string_view target, std::string_view keyword);

// A parameter of a command: what it names. A parameter that names nothing is Text.
struct TParamInfo {
    TValueKind Value = TValueKind::Text;
    std::string_view Target;
};

// A command of command strings whose parameters name objects or files: the dispatcher's own
// actions (the first parameter names the object they act on) and the windows' commands that
// name files ("load", "load_tree"). Commands without such parameters are not listed.
struct TCommandInfo {
    std::string_view Name; // lower-case
    TParamInfo First;
    TParamInfo Second;
};

std::span<const TCommandInfo> CommandCatalog();
// The command of that lower-case name, or null.
const TCommandInfo* FindCommand(std::string_view name);
