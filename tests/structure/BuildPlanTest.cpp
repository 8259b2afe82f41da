/*
 * Checks MakeBuildPlan, which turns the sections of a structure file into creation steps and
 * reports. Sections writes a short outline as the INI text that TPakIniFile parses. Order and
 * Reports flatten a plan into one string each, so each table row compares the whole result at
 * once. The rows fix the order: the window first, then pop menus, then objects depth first with
 * children right after their container. A section whose master cannot hold it is left out and
 * reported. The optional container test, EngineContainer here, decides which types may hold
 * children.
 */
#include "structure/BuildPlan.h"
#include "archive/PakIniFile.h"
#include "common/TestSupport.h"
#include "structure/TypeCatalog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A structure file written shortly: sections separated by blanks, each "name:type>master";
// without ":" the section has no type line, without ">" no master line.
TPakIniFile Sections(const std::string& outline) {
    // Each token is cut at ">" before ":", so "c:label>a" gives "[c]", "type=label" and
    // "master=a". A token ending in ":" still gets an empty type line, while one with no ":" gets
    // none.
    std::string text;
    size_t pos = 0;
    while (pos < outline.size()) {
        // The last token has no following space: find returns npos, and min clamps it to the size
        // so substr runs to the end and the loop ends.
        const size_t end = std::min(outline.find(' ', pos), outline.size());
        std::string token = outline.substr(pos, end - pos);
        pos = end + 1;
        // Two spaces in a row give an empty token, which makes no section.
        if (token.empty())
            continue;
        std::string master;
        if (const size_t gt = token.find('>'); gt != std::string::npos) {
            master = token.substr(gt + 1);
            token.resize(gt);
        }
        std::string type;
        bool typed = false;
        if (const size_t colon = token.find(':'); colon != std::string::npos) {
            type = token.substr(colon + 1);
            token.resize(colon);
            typed = true;
        }
        text += "[" + token + "]\r\n";
        if (typed)
            text += "type=" + type + "\r\n";
        if (!master.empty())
            text += "master=" + master + "\r\n";
    }
    return TPakIniFile::FromBytes(W(text));
}

// The steps in order: the name, and "<owner" for an object inside a container.
std::string Order(const TBuildPlan& plan) {
    // Owner is an index into Steps, so a child's owner must already be a step. kWindowOwner marks
    // objects placed on the window itself, and these get no "<owner" suffix.
    std::string out;
    for (const TBuildStep& step : plan.Steps) {
        out += (out.empty() ? "" : " ") + step.Name;
        if (step.Owner != kWindowOwner)
            out += "<" + plan.Steps[step.Owner].Name;
    }
    return cp1251::ToUtf8(out);
}

const char* FaultName(TOwnerFault fault) {
    switch (fault) {
    case TOwnerFault::NoSection:
        return "no-section";
    case TOwnerFault::NotContainer:
        return "not-container";
    case TOwnerFault::NeverCreated:
        return "never-created";
    case TOwnerFault::OtherCase:
        return "other-case";
    }
    // Reached only for a value outside the four named faults.
    return "?";
}

// The reports in order: "type:name" or "owner:name>master(fault)".
std::string Reports(const TBuildPlan& plan) {
    std::string out;
    for (const TBuildReport& report : plan.Reports) {
        out += out.empty() ? "" : " ";
        // Unknown-type reports carry only the name. Every other report is written with its master
        // and fault, and the too-deep kind is checked in its own tests instead.
        if (report.Kind == TReportKind::UnknownType)
            out += "type:" + report.Name;
        else
            out +=
                "owner:" + report.Name + ">" + report.Master + "(" + FaultName(report.Fault) + ")";
    }
    return cp1251::ToUtf8(out);
}

struct TPlanCase {
    const char* What;
    const char* Outline;
    const char* Order;
    const char* Reports;
};

// The engine's containers: every container of the language but the Flash player, which it does
// not build yet.
bool EngineContainer(std::string_view type) {
    // Given to MakeBuildPlan as the set of types that may hold children. Leaving out flash makes
    // the flash rows expect not-container, while the test without this argument shows flash
    // holding children.
    return type == "panel" || type == "parent_panel" || type == "scroll_box";
}

class BuildPlanOrder : public testing::TestWithParam<TPlanCase> {};

TEST_P(BuildPlanOrder, StepsAndReports) {
    const TPlanCase& c = GetParam();
    // Each outline goes through the full path: written as INI text, parsed, planned, then
    // flattened for comparison.
    const TBuildPlan plan = MakeBuildPlan(Sections(c.Outline), EngineContainer);
    EXPECT_EQ(Order(plan), c.Order) << c.What;
    EXPECT_EQ(Reports(plan), c.Reports) << c.What;
}

// A section whose master is unusable is dropped together with its children and reported, in file
// order. Latin names are matched whatever their case, but a Cyrillic name in other case only finds
// its section, which gives other-case. A repeated section name makes a second step.
const TPlanCase kPlanCases[] = {
    {"children right after their container, before its next sibling",
     "w:form a:panel b:label c:label>a d:panel e:label>d f:label>a", "w a c<a f<a b d e<d", ""},
    {"a grandchild standing before its parent in the file comes right after the parent",
     "w:form g:label>p p:panel>a a:panel", "w a p<a g<p", ""},
    {"a child before its container; a file without form keeps empty masters on top",
     "c:label>p p:panel", "p c<p", ""},
    {"siblings in file order under several containers, depth first",
     "w:form x:panel y:panel>x z:label>x q:label>y r:label>x", "w x y<x q<y z<x r<x", ""},
    {"popup menus before every object, wherever they stand and whatever their master",
     "w:form a:button m1:pop_menu>nowhere b:label m2:pop_menu", "w m1 m2 a b", ""},
    {"several forms: each applied in file order, the last one names the window",
     "one:form a:label>one b:label>two two:form", "one two b", "owner:a>one(not-container)"},
    {"a master naming the window in other letter case is the window",
     "Main:form a:label>MAIN b:label>main", "Main a b", ""},
    {"a container's child found in other Latin letter case", "w:form Box:panel c:label>bOX",
     "w Box c<Box", ""},
    {"a master naming no section", "w:form a:label>ghost b:label", "w b",
     "owner:a>ghost(no-section)"},
    {"a master that is not a container", "w:form l:label c:label>l", "w l",
     "owner:c>l(not-container)"},
    {"a master of type none or hot_key", "w:form n:none k:hot_key a:label>n b:label>k", "w n k",
     "owner:a>n(not-container) owner:b>k(not-container)"},
    {"a master that is a popup menu", "w:form m:pop_menu a:label>m", "w m",
     "owner:a>m(not-container)"},
    {"a master whose own master is never found, in file order", "w:form a:label>p p:panel>ghost",
     "w", "owner:a>p(never-created) owner:p>ghost(no-section)"},
    {"a cycle of masters", "w:form a:panel>b b:panel>a c:label", "w c",
     "owner:a>b(never-created) owner:b>a(never-created)"},
    {"a container that is its own master", "w:form a:panel>a", "w", "owner:a>a(never-created)"},
    {"an unknown type is reported where it is created and holds no children",
     "w:form a:widget b:label>a c:label", "w a c", "type:a owner:b>a(not-container)"},
    {"a missing or empty type is an unknown type", "w:form a b: c:Label", "w a b c",
     "type:a type:b"},
    {"the Flash player is no container where the engine does not build it",
     "w:form f:flash c:label>f", "w f", "owner:c>f(not-container)"},
    {"type keywords in any letter case", "w:FORM m:Pop_Menu p:PANEL c:label>p", "w m p c<p", ""},
    {"a repeated section is created twice, both with the first one's type and master",
     "w:form p:panel c:label>p p:label", "w p c<p p", ""},
    {"a section name holding \"=\" is cut there, as the engine's work list cuts it",
     "w:form a=b:label", "w", "owner:a>b=(no-section)"},
    {"a Cyrillic name in other case finds the section but not the container's children",
     "w:form Панель:panel c:label>ПАНЕЛЬ", "w Панель", "owner:c>ПАНЕЛЬ(other-case)"},
};

INSTANTIATE_TEST_SUITE_P(Cases, BuildPlanOrder, testing::ValuesIn(kPlanCases));

// The outline gives steps w, m, a, b<a, c<b. The pop menu moves to step 1 but keeps section 2. c
// is owned by step 3 (b) at depth 2 (a is 0, b is 1) and keeps section 4. The panel a sits on the
// window at depth 0.
TEST(BuildPlan, StepsCarryKindOwnerDepthAndSection) {
    const TBuildPlan plan = MakeBuildPlan(Sections("w:form a:panel m:pop_menu b:scroll_box>a "
                                                   "c:label>b"),
                                          EngineContainer);
    ASSERT_EQ(plan.Steps.size(), 5u);
    EXPECT_EQ(plan.WindowName, "w");
    EXPECT_EQ(plan.Steps[0].Kind, TStepKind::Form);
    EXPECT_EQ(plan.Steps[1].Kind, TStepKind::PopMenu);
    EXPECT_EQ(plan.Steps[1].Section, 2u);
    const TBuildStep& c = plan.Steps[4];
    EXPECT_EQ(c.Name, "c");
    EXPECT_EQ(c.Type, "label");
    EXPECT_EQ(c.Kind, TStepKind::Object);
    EXPECT_EQ(c.Owner, 3u);
    EXPECT_EQ(c.Depth, 2u);
    EXPECT_EQ(c.Section, 4u);
    EXPECT_EQ(plan.Steps[2].Owner, kWindowOwner);
    EXPECT_EQ(plan.Steps[2].Depth, 0u);
}

TEST(BuildPlan, ReportsSayTheEnginesTexts) {
    // No container test is passed here, so the default applies. The report texts are the engine's
    // own messages, and Section points back to the section that caused each one (b is section 2).
    const TBuildPlan plan = MakeBuildPlan(Sections("w:form a:widget b:label>Призрак"));
    ASSERT_EQ(plan.Reports.size(), 2u);
    EXPECT_EQ(plan.Reports[0].Text, W("MakeObject. Объект a имеет неизвестный тип widget"));
    EXPECT_EQ(plan.Reports[0].Type, "widget");
    EXPECT_EQ(plan.Reports[1].Text, W("MakeObject. Не найден владелец Призрак для b"));
    EXPECT_EQ(plan.Reports[1].Section, 2u);
}

TEST(BuildPlan, FlashHoldsChildrenWithTheLanguagesContainers) {
    EXPECT_EQ(Order(MakeBuildPlan(Sections("w:form f:flash c:label>f"))), "w f c<f");
}

TEST(BuildPlan, EmptyFileSaysSo) {
    // A file whose only lines are a comment and a key before any section counts as having no
    // sections, just like an empty one.
    for (const char* text : {"", "; only a comment\r\nkey=before any section\r\n"}) {
        const TBuildPlan plan = MakeBuildPlan(TPakIniFile::FromBytes(text));
        EXPECT_TRUE(plan.NoSections);
        EXPECT_TRUE(plan.Steps.empty());
        EXPECT_TRUE(plan.Reports.empty());
    }
    EXPECT_FALSE(MakeBuildPlan(Sections("w:form")).NoSections);
}

// A chain of panels each inside the one before, written deepest first: no recursion per level,
// and the chain is cut at the deepest nesting the engine builds, said once at the container
// that would have held the rest.
TEST(BuildPlan, DeepChainIsCutAtTheNestingLimitWithoutRecursion) {
    // Sections are written p99999 down to p0, each inside the one before, so the whole chain hangs
    // from p0. A recursive walk would go 100000 calls deep. The build keeps p0 to p64, which is
    // kMaxNesting + 1 panels, and leaves out 100000 - 65 = 99935. "after" still follows, since the
    // cut drops only the chain.
    constexpr size_t kLevels = 100000;
    std::string text = "[w]\r\ntype=form\r\n";
    for (size_t i = kLevels; i-- > 0;) {
        text += "[p" + std::to_string(i) + "]\r\ntype=panel\r\n";
        if (i > 0)
            text += "master=p" + std::to_string(i - 1) + "\r\n";
    }
    text += "[after]\r\ntype=label\r\n";
    const TBuildPlan plan = MakeBuildPlan(TPakIniFile::FromBytes(text));
    ASSERT_EQ(plan.Steps.size(), 1 + kMaxNesting + 1 + 1); // window, p0..p64, after
    const TBuildStep& deepest = plan.Steps[kMaxNesting + 1];
    EXPECT_EQ(deepest.Name, "p" + std::to_string(kMaxNesting));
    EXPECT_EQ(deepest.Depth, kMaxNesting);
    EXPECT_EQ(plan.Steps.back().Name, "after");
    ASSERT_EQ(plan.Reports.size(), 1u);
    EXPECT_EQ(plan.Reports[0].Kind, TReportKind::TooDeep);
    EXPECT_EQ(plan.Reports[0].Name, deepest.Name);
    EXPECT_EQ(plan.Reports[0].LeftOut, kLevels - kMaxNesting - 1);
    EXPECT_EQ(plan.Reports[0].Text,
              W("MakeObject. Слишком глубокая вложенность: объекты внутри p64 не созданы (больше "
                "64 уровней)"));
}

// At the limit itself nothing is left out or said.
TEST(BuildPlan, NestingUpToTheLimitIsBuiltWhole) {
    std::string text = "[w]\r\ntype=form\r\n";
    // p0 through p_kMaxNesting is kMaxNesting + 1 panels, exactly the deepest allowed. With the
    // window that makes kMaxNesting + 2 steps and no report.
    for (size_t i = 0; i <= kMaxNesting; ++i) {
        text += "[p" + std::to_string(i) + "]\r\ntype=panel\r\n";
        if (i > 0)
            text += "master=p" + std::to_string(i - 1) + "\r\n";
    }
    const TBuildPlan plan = MakeBuildPlan(TPakIniFile::FromBytes(text));
    EXPECT_EQ(plan.Steps.size(), kMaxNesting + 2);
    EXPECT_TRUE(plan.Reports.empty());
}

// A long cycle: nothing is placed, every section reported once, in file order.
TEST(BuildPlan, LongCycleReportsEverySectionOnce) {
    constexpr size_t kCount = 20000;
    std::string text = "[w]\r\ntype=form\r\n";
    // p_i names p_(i+1) mod kCount as its master, so p19999 points back to p0 and closes one ring.
    // No panel can ever be placed, and only the window becomes a step.
    for (size_t i = 0; i < kCount; ++i)
        text += "[p" + std::to_string(i) + "]\r\ntype=panel\r\nmaster=p" +
                std::to_string((i + 1) % kCount) + "\r\n";
    const TBuildPlan plan = MakeBuildPlan(TPakIniFile::FromBytes(text));
    EXPECT_EQ(plan.Steps.size(), 1u);
    ASSERT_EQ(plan.Reports.size(), kCount);
    EXPECT_EQ(plan.Reports.front().Name, "p0");
    EXPECT_EQ(plan.Reports.back().Name, "p" + std::to_string(kCount - 1));
}

} // namespace
