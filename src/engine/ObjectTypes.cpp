/*
 * Keeps one process-wide registry of object-type descriptors and built-in command runners, filled
 * on the first Registry() call by each family's registration function in kFamilies order. Lookups
 * scan descriptors in the order they were added, so with a repeated keyword the first one wins.
 * RunAction asks each runner in registration order and stops at the first that claims the command.
 * RunnerOf, ClickHook and ApplyButtonPosition are helpers the families use when they register and
 * raise clicks.
 */
#include "engine/ObjectTypes.h"

#include "engine/types/TypeSupport.h"
#include "platform/Modal.h"

#include <QPoint>
#include <QWidget>

namespace {

// Every family of object types; a new family is one file under types/ and one line here.
using TRegisterFamily = void (*)(TObjectTypes&);
const TRegisterFamily kFamilies[] = {
    RegisterButtonTypes,  RegisterPanelTypes,  RegisterHtmlType, RegisterSimpleTypes,
    RegisterTreeTypes,    RegisterInputTypes,  RegisterMenuType, RegisterTableTypes,
    RegisterPictureTypes, RegisterPlayerTypes,
};

} // namespace

TObjectTypes& TObjectTypes::Registry() {
    // A function-local static is built once, even with concurrent first callers, so every family
    // registers exactly once.
    static TObjectTypes types = [] {
        TObjectTypes all;
        for (TRegisterFamily family : kFamilies)
            family(all);
        return all;
    }();
    return types;
}

int TObjectTypes::IndexOf(const std::string& lowerKeyword) const {
    for (size_t i = 0; i < Descriptors.size(); ++i)
        if (Descriptors[i].Keyword == lowerKeyword)
            return static_cast<int>(i);
    return -1;
}

const TObjectDescriptor* TObjectTypes::Find(const std::string& lowerKeyword) const {
    const int index = IndexOf(lowerKeyword);
    return index < 0 ? nullptr : &Descriptors[static_cast<size_t>(index)];
}

TObjectDescriptor& TObjectTypes::Add(const std::string& keyword) {
    Descriptors.emplace_back();
    Descriptors.back().Keyword = keyword;
    // The reference holds only until the next Add, since emplace_back may reallocate the vector;
    // fill one descriptor before adding another.
    return Descriptors.back();
}

void TObjectTypes::AddActions(TActionRunner runner) {
    ActionRunners.push_back(std::move(runner));
}

bool TObjectTypes::RunAction(TSkStract& engine, const TActionCall& call) const {
    for (const TActionRunner& runner : ActionRunners)
        if (runner(engine, call))
            return true;
    return false;
}

TActionRunner RunnerOf(TActionTable table) {
    return [table = std::move(table)](TSkStract& engine, const TActionCall& call) {
        // Names match exactly, so a table keyed "tree_next" takes only that spelling.
        const auto found = table.find(call.Name);
        if (found == table.end())
            return false;
        found->second(engine, call);
        return true;
    };
}

std::function<void()> ClickHook(TSkStract& engine, QObject* sender) {
    TSkStract* e = &engine;
    // The hook keeps a raw pointer, so the engine must outlive any signal connected to it.
    return [e, sender] { GuardedCall([&] { e->ClickControl(sender); }); };
}

void ApplyButtonPosition(RHelpAction& action, const QWidget* button) {
    // Screen coordinates of the button's top-left corner; ShowMenu opens the menu at Y plus
    // Height, just below the button.
    const QPoint origin = button->mapToGlobal(QPoint(0, 0));
    action.Height = button->height();
    action.X = origin.x();
    action.Y = origin.y();
}
