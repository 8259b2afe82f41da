// Building a window from a big structure file: N buttons in one panel, anchored, a third of them
// hidden, from the file on disk to the window laid out. The goal is 10,000 sections in under 1 s.
// Also the document's normalising pass over hostile pages at its limits.

#include "archive/Archive.h"
#include "document/PageNormaliser.h"
#include "engine/SkStract.h"
#include "forms/SkForm.h"
#include "platform/HostPath.h"
#include "platform/MemoryServices.h"
#include "platform/Modal.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

std::string StructureFile(int sections) {
    std::string file = "[main]\r\ntype=form\r\nwidth=900\r\nheight=700\r\n[p]\r\ntype=panel\r\n"
                       "width=800\r\n";
    for (int i = 0; i < sections; ++i)
        file += "[b" + std::to_string(i) +
                "]\r\ntype=button\r\nmaster=p\r\nleft=" + std::to_string(i % 700) +
                "\r\ntop=" + std::to_string(i % 500) +
                "\r\nanchor=* * 5 *\r\nvisible=" + (i % 3 ? "yes" : "no") + "\r\n";
    return file;
}

void BM_BuildSections(benchmark::State& state) {
    QTemporaryDir folder;
    const std::string path = folder.path().toStdString() + "/";
    QFile out(QString::fromStdString(path + "struct_bench.txt"));
    if (!out.open(QIODevice::WriteOnly)) {
        state.SkipWithError("cannot write the structure file");
        return;
    }
    const std::string text = StructureFile(static_cast<int>(state.range(0)));
    out.write(text.data(), static_cast<qint64>(text.size()));
    out.close();
    CloseArchive();
    SetProgramFolderOverride(FromHostPath(path));
    TRecordingDialogs dialogs;
    TMemorySettings settings;
    const TDialogsGuard dialogsGuard(&dialogs);
    const TSettingsGuard settingsGuard(&settings);
    SetModalRunner([](QWidget* window) { window->close(); });
    SetMenuRunner([](QMenu*, const QPoint&) {});
    for (auto _ : state) {
        auto form = std::make_unique<TfrmFORM>();
        auto engine = std::make_unique<TSkStract>(form.get(), "struct_bench.txt");
        engine->LoadStructure();
        engine->Activate();
        form->show();
        QApplication::processEvents();
        state.PauseTiming();
        engine.reset();
        form.reset();
        state.ResumeTiming();
    }
    if (!dialogs.Entries.empty())
        state.SkipWithError("the file did not build cleanly");
    SetModalRunner(nullptr);
    SetMenuRunner(nullptr);
    SetProgramFolderOverride("");
}
BENCHMARK(BM_BuildSections)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

// The normalising pass alone over pages that reach its limits.
void BM_NormaliseHostilePage(benchmark::State& state) {
    std::string page;
    switch (state.range(0)) {
    case 0: // 2,000 rules over 200,000 elements
        for (int i = 0; i < 2000; ++i)
            page += "div div { margin-left: " + std::to_string(i % 7) + "px }\n";
        page = "<style>" + page + "</style>" + Repeat("<div>x</div>", 200000);
        break;
    case 1: // nested media blocks
        page = "<style>" + Repeat("@media screen {", 80000) + "p { color: red }" +
               Repeat("}", 80000) + "</style><p>x</p>";
        break;
    case 2: // 511 nested divs around 1.5 million line breaks
        page = Repeat("<div>", 511) + Repeat("<br>", 1500000) + Repeat("</div>", 511);
        break;
    default: // table cells up to the document limit
        page = "<table>" + Repeat("<tr>" + Repeat("<td>c</td>", 20) + "</tr>", 38000) + "</table>";
        break;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(NormalisePage(page, 16, {}));
}
BENCHMARK(BM_NormaliseHostilePage)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
