// Object types as descriptors: a type added through one descriptor alone is made, placed, keyed,
// looked up, clicked and dumped like the built-in ones; the registry's keywords are its own.

#include "StructWindow.h"

#include "SkinControl/SkControl.h"
#include "engine/ObjectTypes.h"
#include "engine/SharedKeys.h"
#include "engine/WindowKeys.h"
#include "platform/Controls.h"
#include "structure/TypeCatalog.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// A throw-away control: a container with a shade and a click.
class TGadget : public QWidget, public TSkControlData {
public:
    explicit TGadget(QWidget* parent) : QWidget(parent) {}
    std::string Shade;
    int Clicks = 0;
};

// Registered once for the whole program: the registry is process-wide.
void AddGadgetType() {
    static const bool added = [] {
        TObjectDescriptor& d = TObjectTypes::Registry().Add("gadget");
        d.Container = true;
        d.Make = [](TSkStract& e, QWidget* parent, const std::string& section) -> QObject* {
            auto* gadget = new TGadget(parent);
            SetComponentName(gadget, section);
            SetShown(gadget, true);
            MakeContainer(gadget);
            TSkStract* engine = &e;
            gadget->Events.OnClick = [engine, gadget] { engine->ClickControl(gadget); };
            return gadget;
        };
        AddSharedKeys(d.Keys, {"action", "hint"});
        d.Keys["shade"] = ForControl<TGadget>(
            [](TSkStract&, TGadget* g, const std::string& value) { g->Shade = value; });
        d.Click = [](TSkStract&, QObject* sender, RHelpAction& action) {
            auto* gadget = dynamic_cast<TGadget*>(sender);
            if (gadget)
                action.Command = gadget->Action + "*" + std::to_string(++gadget->Clicks);
            return gadget != nullptr;
        };
        return true;
    }();
    (void)added;
}

TEST(ObjectTypes, ATypeAddedThroughOneDescriptorIsBuiltKeyedClickedAndLookedUp) {
    AddGadgetType();
    TStructWindow window;
    std::vector<std::string> commands;
    window.OnAction = [&](const RHelpAction& action) { commands.push_back(action.Command); };
    window.Build("[w]\ntype=form\nwidth=300\nheight=200\n"
                 "[inner]\ntype=button\nmaster=g\nleft=2\ntop=3\nwidth=40\nheight=20\n"
                 "[g]\ntype=Gadget\nleft=10\ntop=20\nwidth=120\nheight=80\n"
                 "shade=тёмный\nhint=подсказка\naction=gadget_pressed\nunknown_key=1\n");
    EXPECT_TRUE(window.Messages().empty()) << window.Messages().front();

    auto* gadget = window.Engine->Lookup<TGadget>("G", "gadget");
    ASSERT_NE(gadget, nullptr);
    EXPECT_EQ(gadget->Shade, W("тёмный"));
    EXPECT_EQ(gadget->toolTip(), QString::fromUtf8("подсказка"));
    EXPECT_EQ(GetBounds(gadget), QRect(10, 20, 120, 80));
    EXPECT_EQ(window.Engine->TypeKeywordOf(gadget), "gadget");
    EXPECT_EQ(window.Engine->ObjectsOf("gadget").size(), 1u);
    // A container: its children are placed inside it.
    EXPECT_EQ(window.Find<TSkButton>("inner")->parentWidget(), gadget);

    gadget->Events.OnClick();
    gadget->Events.OnClick();
    EXPECT_EQ(commands, (std::vector<std::string>{"gadget_pressed*1", "gadget_pressed*2"}));
}

TEST(ObjectTypes, KeywordsAreLowerCaseAndUniqueAndTheWindowSectionsAreNoTypes) {
    const TObjectTypes& types = TObjectTypes::Registry();
    for (int i = 0; i < types.Count(); ++i) {
        const std::string& keyword = types.At(i).Keyword;
        EXPECT_EQ(types.IndexOf(keyword), i) << keyword;
        EXPECT_EQ(cp1251::Lower(keyword), keyword);
        EXPECT_TRUE(types.At(i).Make) << keyword;
    }
    for (const char* notAType : {"form", "hot_key", "none", "", "Button"})
        EXPECT_EQ(types.IndexOf(notAType), -1) << notAType;
    for (const char* container : {"panel", "parent_panel", "scroll_box"})
        EXPECT_TRUE(types.Find(container)->Container) << container;
    EXPECT_FALSE(types.Find("button")->Container);
}

} // namespace

namespace {

// The keys the engine reads for each type it builds are exactly the keys the disc checker knows
// for that type, so the checker's "unknown key" is a key the reader ignores, and no more.
TEST(ObjectTypes, KeyTablesAgreeWithTheCatalogTheCheckerReads) {
    auto own = [](const TTypeInfo& info) {
        std::set<std::string> keys;
        for (const TKeyInfo& key : info.Keys)
            keys.insert(std::string(key.Name));
        return keys;
    };
    const TObjectTypes& types = TObjectTypes::Registry();
    for (int i = 0; i < types.Count(); ++i) {
        const TObjectDescriptor& d = types.At(i);
        if (d.Keyword == "gadget")
            continue; // the test's own type
        const TTypeInfo* info = FindType(d.Keyword);
        ASSERT_NE(info, nullptr) << d.Keyword;
        EXPECT_EQ(info->Container, d.Container) << d.Keyword;
        if (d.ApplySection)
            continue; // a menu's section is its items, read by the menu builder
        std::set<std::string> engineKeys;
        for (const auto& [name, handler] : d.Keys)
            engineKeys.insert(name);
        EXPECT_EQ(engineKeys, own(*info)) << d.Keyword;
    }
    std::set<std::string> windowKeys;
    for (const auto& [name, handler] : WindowKeyTable())
        windowKeys.insert(name);
    std::set<std::string> catalogWindow = own(*FindType("form"));
    catalogWindow.erase("color"); // read by the build itself, before the window's keys
    // The layout pass gives the window these two besides its own edges.
    windowKeys.insert({"cursor", "enabled"});
    EXPECT_EQ(windowKeys, catalogWindow);
}

} // namespace
