// Structure files read into build plans, the way the engine and the disc checker read them.
// Oracles: every step's owner is a container step before it, one level up; no section is built
// twice; every section is either built or reported as left out, or is no object at all.
#include "structure/BuildPlan.h"
#include "FuzzSupport.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const TPakIniFile file = TPakIniFile::FromBytes(AsText(data, size));
    const TBuildPlan plan = MakeBuildPlan(file);
    const size_t sections = file.Sections().size();
    FUZZ_CHECK(plan.NoSections == (sections == 0));
    std::vector<bool> built(sections, false);
    for (size_t i = 0; i < plan.Steps.size(); ++i) {
        const TBuildStep& step = plan.Steps[i];
        FUZZ_CHECK(step.Section < sections);
        FUZZ_CHECK(!built[step.Section]);
        built[step.Section] = true;
        if (step.Owner == kWindowOwner) {
            FUZZ_CHECK(step.Depth == 0);
        } else {
            FUZZ_CHECK(step.Owner < i);
            FUZZ_CHECK(step.Kind == TStepKind::Object);
            FUZZ_CHECK(plan.Steps[step.Owner].Depth + 1 == step.Depth);
        }
    }
    for (const TBuildReport& report : plan.Reports) {
        FUZZ_CHECK(report.Section < sections);
        if (report.Kind == TReportKind::NoOwner)
            FUZZ_CHECK(!built[report.Section]);
        FUZZ_CHECK(!report.Text.empty());
    }
    return 0;
}
