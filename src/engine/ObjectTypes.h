#pragma once
// The object types a structure file may name. Each type keyword has one descriptor: how its
// object is made (named, wired and preset before its keys are read), what is wired after the
// keys, its key table, whether it holds children, and what a click or change of it turns into
// for the dispatcher. Each control family registers its descriptors from its own file
// (engine/types/); the engine's build, keys and dispatcher read only the descriptors.

#include "commands/HelpAction.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class QObject;
class QWidget;
class TSkStract;

// What the keys of one section leave to be done once all of them are read.
struct TKeyPass {
    bool AutoSize = false; // a label takes its caption's size
};

// One key of a type: the object, the key's value and the pass's leftovers.
using TKeyHandler = std::function<void(TSkStract&, QObject*, const std::string& value, TKeyPass&)>;
using TKeyTable = std::map<std::string, TKeyHandler>; // by lower-case key name

struct TObjectDescriptor {
    std::string Keyword; // lower case
    bool Container = false;
    // Makes the object inside parent, named by its section, shown, wired and preset as it must
    // be before its keys are read. Empty for the sections that make no object of their own.
    std::function<QObject*(TSkStract&, QWidget* parent, const std::string& section)> Make;
    // Once per build of a window that holds objects of the type, before any object is made:
    // what takes long to start begins here, to go on while the window is built.
    std::function<void(TSkStract&)> BeforeBuild;
    // Wiring that must wait until the keys are read.
    std::function<void(TSkStract&, QObject*)> AfterKeys;
    // Where a container's children are placed; the object itself when empty.
    std::function<QWidget*(QObject*)> ChildParent;
    // The type's keys besides the layout keys every control takes.
    TKeyTable Keys;
    // Once all keys are read (before the wiring of AfterKeys).
    std::function<void(QObject*, const TKeyPass&)> KeysRead;
    // Replaces the key table for types whose section is not keys (a popup menu's items).
    std::function<void(TSkStract&, QObject*, const std::string& section)> ApplySection;
    // A click, double click or change of the object: fills the action's command (and the
    // clicked button's place) and gives true; false when the sender is not of this type. Empty
    // for types that raise none.
    std::function<bool(TSkStract&, QObject*, RHelpAction&)> Click;
};

// A built-in command as the dispatcher hands it to the families: its name, its parameters (the
// first two as GetParam gives them) and the action it came with.
struct TActionCall {
    const std::string& Name;
    const std::string& ParamText;
    const std::string& P1;
    const std::string& P2;
    const RHelpAction& Action;
};
// Carries out the command and gives true when it is one of the family's; false otherwise.
using TActionRunner = std::function<bool(TSkStract&, const TActionCall&)>;

class TObjectTypes {
public:
    // Every type the engine builds, from every family (a test may add one of its own).
    static TObjectTypes& Registry();

    int Count() const { return static_cast<int>(Descriptors.size()); }
    const TObjectDescriptor& At(int index) const { return Descriptors[static_cast<size_t>(index)]; }
    // The index of a lower-case keyword's descriptor; -1 for a keyword the engine does not build.
    int IndexOf(const std::string& lowerKeyword) const;
    const TObjectDescriptor* Find(const std::string& lowerKeyword) const;

    // The built-in commands of the families ("tree_next", "html_load", "click_but", ...);
    // false when no family knows the name.
    bool RunAction(TSkStract& engine, const TActionCall& call) const;

    // For the families' registration functions.
    TObjectDescriptor& Add(const std::string& keyword);
    void AddActions(TActionRunner runner);

private:
    std::vector<TObjectDescriptor> Descriptors;
    std::vector<TActionRunner> ActionRunners;
};

// A key handler for a control class: the object is cast to T (a key of another class's object
// does nothing).
template <typename T, typename F> TKeyHandler ForControl(F handler) {
    return [handler](TSkStract& engine, QObject* object, const std::string& value, TKeyPass&) {
        if (auto* control = dynamic_cast<T*>(object))
            handler(engine, control, value);
    };
}

// The same, for handlers that need the pass's leftovers.
template <typename T, typename F> TKeyHandler ForControlPass(F handler) {
    return [handler](TSkStract& engine, QObject* object, const std::string& value, TKeyPass& pass) {
        if (auto* control = dynamic_cast<T*>(object))
            handler(engine, control, value, pass);
    };
}
