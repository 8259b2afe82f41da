#include "structure/BuildPlan.h"

#include "archive/Utils.h"
#include "platform/Codec1251.h"
#include "structure/TypeCatalog.h"

#include <unordered_map>
#include <unordered_set>

namespace {

// One section as the engine's work list holds it.
struct TItem {
    std::string Name;
    std::string Master;
    std::string Type;
    size_t Section = 0;
    bool Taken = false;
};

// The sections whose master has one child key, in file order, with a cursor past those taken:
// every item is taken once, so finding "the first item still waiting" costs nothing over all.
struct TChildren {
    std::vector<size_t> Items;
    size_t Next = 0;
};

} // namespace

std::string ObjectNameKey(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string UnknownTypeText(const std::string& name, const std::string& type) {
    return cp1251::FromUtf8("MakeObject. Объект ") + name +
           cp1251::FromUtf8(" имеет неизвестный тип ") + type;
}

std::string NoOwnerText(const std::string& master, const std::string& name) {
    return cp1251::FromUtf8("MakeObject. Не найден владелец ") + master +
           cp1251::FromUtf8(" для ") + name;
}

TBuildPlan MakeBuildPlan(const TPakIniFile& file) {
    return MakeBuildPlan(file, IsContainerType);
}

TBuildPlan MakeBuildPlan(const TPakIniFile& file, const TContainerTest& isContainer) {
    TBuildPlan plan;
    const std::vector<TIniSection>& sections = file.Sections();
    if (sections.empty()) {
        plan.NoSections = true;
        return plan;
    }

    // The work list: "name=master" split again at its first "=", as the engine splits it, so a
    // section name holding "=" comes out as the engine sees it.
    std::vector<TItem> items(sections.size());
    for (size_t i = 0; i < sections.size(); ++i) {
        std::string line = sections[i].Name + "=" + file.ReadString(sections[i].Name, "master", "");
        TItem& item = items[i];
        item.Name = SplitHead(line, "=");
        item.Master = std::move(line);
        item.Type = cp1251::Lower(file.ReadString(item.Name, "type", ""));
        item.Section = i;
    }

    auto addStep = [&](TItem& item, TStepKind kind, size_t owner, size_t depth) {
        item.Taken = true;
        const bool known = FindType(item.Type) != nullptr;
        plan.Steps.push_back({item.Name, item.Type, kind, owner, depth, item.Section, known});
        if (kind == TStepKind::Object && !known)
            plan.Reports.push_back({TReportKind::UnknownType,
                                    item.Section,
                                    item.Name,
                                    item.Type,
                                    {},
                                    {},
                                    UnknownTypeText(item.Name, item.Type)});
    };

    // Pass 1: the window's own sections; the last one names the window.
    for (TItem& item : items)
        if (item.Type == "form") {
            plan.WindowName = cp1251::Lower(item.Name);
            addStep(item, TStepKind::Form, kWindowOwner, 0);
        }
    // Pass 2: popup menus, so that every control naming one finds it.
    for (TItem& item : items)
        if (!item.Taken && item.Type == "pop_menu")
            addStep(item, TStepKind::PopMenu, kWindowOwner, 0);

    // Pass 3: top-level objects in file order, each container's children depth first.
    std::unordered_map<std::string, TChildren> children;
    std::vector<size_t> topLevel;
    for (size_t i = 0; i < items.size(); ++i) {
        const TItem& item = items[i];
        if (item.Taken)
            continue;
        if (item.Master.empty() || cp1251::EqualNoCase(item.Master, plan.WindowName))
            topLevel.push_back(i);
        children[ObjectNameKey(item.Master)].Items.push_back(i);
    }
    std::unordered_set<std::string> createdContainers; // lower-cased names
    struct TFrame {
        TChildren* Waiting; // null: the container has no children waiting
        size_t Step;
        size_t Depth;
    };
    std::vector<TFrame> open;
    auto openContainer = [&](const TItem& item) {
        if (!isContainer(item.Type))
            return;
        createdContainers.insert(cp1251::Lower(item.Name));
        const auto found = children.find(ObjectNameKey(item.Name));
        open.push_back({found == children.end() ? nullptr : &found->second, plan.Steps.size() - 1,
                        plan.Steps.back().Depth});
    };
    for (const size_t top : topLevel) {
        TItem& topItem = items[top];
        if (topItem.Taken)
            continue; // a container of the same name took it as its child
        addStep(topItem, TStepKind::Object, kWindowOwner, 0);
        openContainer(topItem);
        while (!open.empty()) {
            TFrame& frame = open.back();
            TChildren* waiting = frame.Waiting;
            while (waiting && waiting->Next < waiting->Items.size() &&
                   items[waiting->Items[waiting->Next]].Taken)
                ++waiting->Next;
            if (!waiting || waiting->Next == waiting->Items.size()) {
                open.pop_back();
                continue;
            }
            TItem& child = items[waiting->Items[waiting->Next++]];
            const size_t owner = frame.Step;
            const size_t depth = frame.Depth + 1;
            addStep(child, TStepKind::Object, owner, depth);
            openContainer(child); // may move the frames: frame is not used after this
        }
    }

    // What is left names an owner that never comes into being.
    for (const TItem& item : items) {
        if (item.Taken)
            continue;
        TOwnerFault fault = TOwnerFault::NoSection;
        if (file.FindSection(item.Master)) {
            const std::string masterType = cp1251::Lower(file.ReadString(item.Master, "type", ""));
            if (!isContainer(masterType))
                fault = TOwnerFault::NotContainer;
            else if (createdContainers.count(cp1251::Lower(item.Master)))
                fault = TOwnerFault::OtherCase;
            else
                fault = TOwnerFault::NeverCreated;
        }
        plan.Reports.push_back({TReportKind::NoOwner, item.Section, item.Name, item.Type,
                                item.Master, fault, NoOwnerText(item.Master, item.Name)});
    }
    return plan;
}
