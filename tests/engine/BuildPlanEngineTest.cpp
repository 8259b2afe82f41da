// The build plan against the engine that builds today: the same objects in the same order, and
// the same sections reported as never placed.

#include "StructWindow.h"

#include "archive/PakIniFile.h"
#include "archive/ResourceLoaders.h"
#include "engine/ObjectTypes.h"
#include "structure/BuildPlan.h"

#include <gtest/gtest.h>

namespace {

// The types the engine creates objects for (the rest go to the unknown-object handler) and,
// among them, its containers: what its descriptors say.
bool EngineBuilds(std::string_view type) {
    return TObjectTypes::Registry().Find(std::string(type)) != nullptr;
}

bool EngineContainer(std::string_view type) {
    const TObjectDescriptor* descriptor = TObjectTypes::Registry().Find(std::string(type));
    return descriptor && descriptor->Container;
}

std::vector<std::string> EngineOrder(const TSkStract& engine) {
    std::vector<std::string> names;
    for (const auto& object : engine.AllObjects())
        names.push_back(cp1251::ToUtf8(engine.SectionOf(object.data())));
    return names;
}

// The plan's objects that the engine registers, and its never-placed reports as the engine's
// error dialogs word them.
struct TExpected {
    std::vector<std::string> Order;
    std::vector<std::string> NoOwner;
};

TExpected FromPlan(const std::string& file) {
    const TPakIniFile ini(file);
    const TBuildPlan plan = MakeBuildPlan(ini, EngineContainer);
    TExpected expected;
    for (const TBuildStep& step : plan.Steps)
        if (step.Kind != TStepKind::Form && EngineBuilds(step.Type))
            expected.Order.push_back(cp1251::ToUtf8(step.Name));
    for (const TBuildReport& report : plan.Reports)
        if (report.Kind == TReportKind::NoOwner)
            expected.NoOwner.push_back(cp1251::ToUtf8(file + "\r\n" + report.Text));
    return expected;
}

// Each never-placed report of the build as ReportError words it alone (a build says its reports
// together, one line each, after the structure file's name).
std::vector<std::string> NoOwnerMessages(const TStructWindow& window) {
    std::vector<std::string> found;
    for (const std::string& text : window.Messages()) {
        size_t at = text.find("\r\n");
        while (at != std::string::npos) {
            const size_t next = text.find("\r\n", at + 2);
            const std::string line =
                text.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
            if (line.find("Не найден владелец") != std::string::npos)
                found.push_back(TStructWindow::Report(line));
            at = next;
        }
    }
    return found;
}

const char* const kFiles[] = {
    "[main]\ntype=form\n[c]\ntype=button\nmaster=p\n[p]\ntype=panel\n[q]\ntype=label\n"
    "[m]\ntype=pop_menu\nmaster=p\ncaption=a\naction=nil\n[r]\ntype=scroll_box\nmaster=p\n"
    "[s]\ntype=label\nmaster=R\n",
    "[main]\ntype=form\n[a]\ntype=button\nmaster=nowhere\n[lbl]\ntype=label\n"
    "[b]\ntype=button\nmaster=lbl\n[c]\ntype=button\nmaster=a\n[ok]\ntype=button\n",
    "[main]\ntype=form\n[x]\ntype=panel\nmaster=y\n[y]\ntype=panel\nmaster=x\n"
    "[n]\ntype=none\n[k]\ntype=hot_key\n[in_n]\ntype=label\nmaster=n\n[in_k]\ntype=label\n"
    "master=k\n",
    "[one]\ntype=form\n[a]\ntype=label\nmaster=one\n[two]\ntype=form\n[b]\ntype=label\n"
    "master=TWO\n",
    "[main]\ntype=form\n[p]\ntype=panel\n[c]\ntype=label\nmaster=p\n[p]\ntype=label\n"
    "[Панель]\ntype=panel\n[d]\ntype=label\nmaster=ПАНЕЛЬ\n[e]\ntype=label\nmaster=панель\n",
    "[main]\ntype=form\n[f]\ntype=flash\n[in_f]\ntype=label\nmaster=f\n[img]\ntype=image\n"
    "[w]\ntype=widget\n[in_w]\ntype=label\nmaster=w\n",
    "[c]\ntype=label\nmaster=p\n[p]\ntype=panel\n",
};

TEST(BuildPlanAgainstEngine, SmallFiles) {
    for (const char* text : kFiles) {
        SCOPED_TRACE(text);
        TStructWindow window;
        window.Build(text);
        const TExpected expected = FromPlan(TStructWindow::kFile);
        EXPECT_EQ(EngineOrder(*window.Engine), expected.Order);
        EXPECT_EQ(NoOwnerMessages(window), expected.NoOwner);
    }
}

TEST(BuildPlanAgainstEngine, DemoDiscWindows) {
    for (const char* file : {"struct_main.txt", "struct_find.txt", "struct_gallery.txt",
                             "struct_gallery_dialog.txt", "struct_message.txt"}) {
        SCOPED_TRACE(file);
        TStructWindow window(CHITALKA_DEMO_DIR "/");
        window.Form = std::make_unique<TfrmFORM>();
        window.Engine = std::make_unique<TSkStract>(window.Form.get(), file);
        window.Engine->LoadStructure();
        const TExpected expected = FromPlan(file);
        EXPECT_GT(expected.Order.size(), 0u);
        EXPECT_EQ(EngineOrder(*window.Engine), expected.Order);
        EXPECT_TRUE(expected.NoOwner.empty());
    }
}

} // namespace
