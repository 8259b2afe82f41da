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

std::string TooDeepText(const std::string& name) {
    return cp1251::FromUtf8("MakeObject. Слишком глубокая вложенность: объекты внутри ") + name +
           cp1251::FromUtf8(" не созданы (больше ") + std::to_string(kMaxNesting) +
           cp1251::FromUtf8(" уровней)");
}

TBuildPlan MakeBuildPlan(const TPakIniFile& file) {
    return MakeBuildPlan(file, IsContainerType);
}

namespace {

// The engine's three passes over one file, step by step.
class TPlanner {
public:
    TPlanner(const TPakIniFile& file, const TContainerTest& isContainer)
        : File(file), IsContainer(isContainer) {}

    TBuildPlan Run() {
        if (File.Sections().empty()) {
            Plan.NoSections = true;
            return std::move(Plan);
        }
        ReadItems();
        PlanWindowAndMenus();
        PlanObjects();
        ReportUnplaced();
        return std::move(Plan);
    }

private:
    // The work list: "name=master" split again at its first "=", as the engine splits it, so a
    // section name holding "=" comes out as the engine sees it.
    void ReadItems() {
        const std::vector<TIniSection>& sections = File.Sections();
        Items.resize(sections.size());
        for (size_t i = 0; i < sections.size(); ++i) {
            std::string line =
                sections[i].Name + "=" + File.ReadString(sections[i].Name, "master", "");
            TItem& item = Items[i];
            item.Name = SplitHead(line, "=");
            item.Master = std::move(line);
            item.Type = cp1251::Lower(File.ReadString(item.Name, "type", ""));
            item.Section = i;
        }
    }

    void AddStep(TItem& item, TStepKind kind, size_t owner, size_t depth) {
        item.Taken = true;
        const bool known = FindType(item.Type) != nullptr;
        Plan.Steps.push_back({item.Name, item.Type, kind, owner, depth, item.Section, known});
        if (kind == TStepKind::Object && !known)
            Plan.Reports.push_back({TReportKind::UnknownType,
                                    item.Section,
                                    item.Name,
                                    item.Type,
                                    {},
                                    {},
                                    UnknownTypeText(item.Name, item.Type)});
    }

    // Pass 1: the window's own sections, the last one naming the window; pass 2: popup menus,
    // so that every control naming one finds it.
    void PlanWindowAndMenus() {
        for (TItem& item : Items)
            if (item.Type == "form") {
                Plan.WindowName = cp1251::Lower(item.Name);
                AddStep(item, TStepKind::Form, kWindowOwner, 0);
            }
        for (TItem& item : Items)
            if (!item.Taken && item.Type == "pop_menu")
                AddStep(item, TStepKind::PopMenu, kWindowOwner, 0);
    }

    // Pass 3: top-level objects in file order, each container's children depth first, walked
    // with a stack of open containers instead of recursion.
    void PlanObjects() {
        std::vector<size_t> topLevel;
        for (size_t i = 0; i < Items.size(); ++i) {
            const TItem& item = Items[i];
            if (item.Taken)
                continue;
            if (item.Master.empty() || cp1251::EqualNoCase(item.Master, Plan.WindowName))
                topLevel.push_back(i);
            Children[ObjectNameKey(item.Master)].Items.push_back(i);
        }
        for (const size_t top : topLevel) {
            TItem& topItem = Items[top];
            if (topItem.Taken)
                continue; // a container of the same name took it as its child
            AddStep(topItem, TStepKind::Object, kWindowOwner, 0);
            OpenContainer(topItem);
            while (!Open.empty()) {
                TFrame& frame = Open.back();
                TChildren* waiting = frame.Waiting;
                while (waiting && waiting->Next < waiting->Items.size() &&
                       Items[waiting->Items[waiting->Next]].Taken)
                    ++waiting->Next;
                if (!waiting || waiting->Next == waiting->Items.size()) {
                    Open.pop_back();
                    continue;
                }
                TItem& child = Items[waiting->Items[waiting->Next++]];
                const size_t owner = frame.Step;
                const size_t depth = frame.Depth + 1;
                AddStep(child, TStepKind::Object, owner, depth);
                OpenContainer(child); // may move the frames: frame is not used after this
            }
        }
    }

    void OpenContainer(const TItem& item) {
        if (!IsContainer(item.Type))
            return;
        CreatedContainers.insert(cp1251::Lower(item.Name));
        const auto found = Children.find(ObjectNameKey(item.Name));
        if (found != Children.end() && Plan.Steps.back().Depth >= kMaxNesting) {
            LeaveOut(item, found->second);
            return;
        }
        Open.push_back({found == Children.end() ? nullptr : &found->second, Plan.Steps.size() - 1,
                        Plan.Steps.back().Depth});
    }

    // A container too deep to open: everything still waiting below it is taken without a step,
    // walked with a stack, and said once at the container.
    void LeaveOut(const TItem& container, TChildren& children) {
        size_t leftOut = 0;
        std::vector<TChildren*> pending{&children};
        while (!pending.empty()) {
            TChildren* waiting = pending.back();
            pending.pop_back();
            for (; waiting->Next < waiting->Items.size(); ++waiting->Next) {
                TItem& child = Items[waiting->Items[waiting->Next]];
                if (child.Taken)
                    continue;
                child.Taken = true;
                ++leftOut;
                if (!IsContainer(child.Type))
                    continue;
                const auto found = Children.find(ObjectNameKey(child.Name));
                if (found != Children.end())
                    pending.push_back(&found->second);
            }
        }
        if (leftOut == 0)
            return;
        TBuildReport report{
            TReportKind::TooDeep,       container.Section, container.Name, container.Type, {}, {},
            TooDeepText(container.Name)};
        report.LeftOut = leftOut;
        Plan.Reports.push_back(std::move(report));
    }

    // What is left names an owner that never comes into being.
    void ReportUnplaced() {
        for (const TItem& item : Items) {
            if (item.Taken)
                continue;
            Plan.Reports.push_back({TReportKind::NoOwner, item.Section, item.Name, item.Type,
                                    item.Master, OwnerFault(item.Master),
                                    NoOwnerText(item.Master, item.Name)});
        }
    }

    TOwnerFault OwnerFault(const std::string& master) const {
        if (!File.FindSection(master))
            return TOwnerFault::NoSection;
        const std::string masterType = cp1251::Lower(File.ReadString(master, "type", ""));
        if (!IsContainer(masterType))
            return TOwnerFault::NotContainer;
        if (CreatedContainers.count(cp1251::Lower(master)))
            return TOwnerFault::OtherCase;
        return TOwnerFault::NeverCreated;
    }

    struct TFrame {
        TChildren* Waiting; // null: the container has no children waiting
        size_t Step;
        size_t Depth;
    };

    const TPakIniFile& File;
    const TContainerTest& IsContainer;
    TBuildPlan Plan;
    std::vector<TItem> Items;
    std::unordered_map<std::string, TChildren> Children; // by the masters' name keys
    std::unordered_set<std::string> CreatedContainers;   // lower-cased names
    std::vector<TFrame> Open;
};

} // namespace

TBuildPlan MakeBuildPlan(const TPakIniFile& file, const TContainerTest& isContainer) {
    return TPlanner(file, isContainer).Run();
}
