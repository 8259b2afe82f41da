/*
 * Builds one structure file in a generic form and then does one of four things: prints one
 * object's page, lists every built object and player as tab-separated UTF-8 lines, saves a PNG of
 * the window, or runs the event loop for an interactive look. In the three non-interactive modes,
 * TUnattendedRun puts in line-based dialogs and in-memory settings for the run's lifetime, closes
 * modal windows at once and makes menus do nothing, so nothing waits for a reader. Players are
 * waited for before listing or picturing, so their state has settled. The engine is destroyed
 * before its form.
 */
#include "app/StructPreview.h"

#include "archive/ResourceLoaders.h"
#include "engine/SkStract.h"
#include "forms/SkForm.h"
#include "platform/Codec1251.h"
#include "platform/Controls.h"
#include "platform/MemoryServices.h"
#include "platform/Modal.h"
#include "players/PlayerEvents.h"
#include "players/SkFlash.h"
#include "players/SkMedia.h"
#include "strip/ListImg.h"
#include "tables/SkHtmlGrid.h"
#include "viewer/SkHtml.h"

#include <QApplication>
#include <QPixmap>
#include <QScopedValueRollback>

#include <memory>
#include <optional>
#include <ostream>

// Drops carriage returns and turns line feeds into spaces, so a message such as "A\r\nB" becomes
// the single line "A B"; the text is taken as Windows-1251 and written as UTF-8.
void TLineDialogs::Line(const std::string& text) {
    std::string flat;
    for (char c : text) {
        if (c == '\r')
            continue;
        flat += c == '\n' ? ' ' : c;
    }
    Stream << cp1251::ToUtf8(flat) << std::endl;
}

TUnattendedRun::TUnattendedRun(bool unattended, std::ostream& messages)
    : Unattended(unattended), LineDialogs(messages) {
    if (!Unattended)
        return;
    // The guards are optionals, so they are emplaced only in unattended mode; they are members and
    // end when this object ends.
    DialogsGuard.emplace(&LineDialogs);
    SettingsGuard.emplace(&ScratchSettings);
    // A modal window closes as soon as it would run, so a build that opens a dialog cannot block
    // the run.
    SetModalRunner([](QWidget* window) { window->close(); });
    SetMenuRunner([](QMenu*, const QPoint&) {});
}

TUnattendedRun::~TUnattendedRun() {
    if (!Unattended)
        return;
    // Only the runners are cleared by hand here; the guards go with the members.
    SetModalRunner(nullptr);
    SetMenuRunner(nullptr);
}

int SaveShot(QWidget& window, const std::string& shot, std::ostream& err) {
    // Showing the window and processing pending events before the grab lets it lay itself out
    // first, so the picture is not taken of an unlaid window.
    window.show();
    QApplication::processEvents();
    if (window.grab().save(QString::fromStdString(shot), "PNG"))
        return 0;
    err << "chitalka: cannot write " << shot << '\n';
    return 1;
}

namespace {

// Scans every section and keeps the last one whose type is "form", compared case-insensitively;
// the result is empty when there is no structure or no form section.
std::string FormSectionName(const TSkStract& engine) {
    std::string name;
    if (engine.Structure)
        for (const TIniSection& section : engine.Structure->Sections())
            if (const TIniLine* type = section.FindKey("type");
                type && cp1251::EqualNoCase(type->Value, "form"))
                name = section.Name; // the last one names the window
    return name;
}

std::string ParentName(const TSkStract& engine, const QObject* object,
                       const std::string& formName) {
    // Walks the Qt parents upward from the object's parent and returns the first one the engine
    // knows (TypeOf at least 0); objects that sit only under the form get the form's section name.
    for (const QObject* up = object->parent(); up; up = up->parent())
        if (engine.TypeOf(up) >= 0)
            return engine.SectionOf(up);
    return formName;
}

} // namespace

std::vector<std::string> DumpLines(const TSkStract& engine) {
    std::vector<std::string> lines;
    const std::string formName = FormSectionName(engine);
    for (const auto& entry : engine.AllObjects()) {
        const QObject* object = entry.data();
        if (!object)
            continue;
        const auto* widget = qobject_cast<const QWidget*>(object);
        // A non-widget object gets a null QRect, so it prints 0 0 0 0 and visible 0, enabled 0.
        const QRect bounds = widget ? GetBounds(widget) : QRect();
        std::string line = engine.SectionOf(object);
        for (const std::string& field :
             {engine.TypeKeywordOf(object), ParentName(engine, object, formName),
              std::to_string(bounds.left()), std::to_string(bounds.top()),
              std::to_string(bounds.width()), std::to_string(bounds.height()),
              std::string(widget && IsShown(widget) ? "1" : "0"),
              std::string(widget && !widget->testAttribute(Qt::WA_ForceDisabled) ? "1" : "0")})
            line += '\t' + field;
        lines.push_back(cp1251::ToUtf8(line));
    }
    return lines;
}

void WaitForPlayers(const TSkStract& engine) {
    // True while any media or flash player has not finished loading; an object listed under those
    // keywords that is not of the matching player class is skipped.
    const auto loading = [&] {
        for (const auto& player : engine.ObjectsOf("media"))
            if (auto* media = dynamic_cast<TSkMedia*>(player.data());
                media && !media->LoadFinished())
                return true;
        for (const auto& player : engine.ObjectsOf("flash"))
            if (auto* movie = dynamic_cast<TSkFlash*>(player.data());
                movie && !movie->LoadFinished())
                return true;
        return false;
    };
    // Asleep in the event loop until a player reports or the time is up.
    WaitForPlayerLoads([&] { return !loading(); }, kPlayerLoadWaitMs);
}

std::vector<std::string> PlayerLines(const TSkStract& engine) {
    WaitForPlayers(engine);
    std::vector<std::string> lines;
    const auto line = [&](std::initializer_list<std::string> fields) {
        std::string text;
        for (const std::string& field : fields)
            text += (text.empty() ? "" : "\t") + field;
        lines.push_back(cp1251::ToUtf8(text));
    };
    for (const auto& entry : engine.AllObjects()) {
        if (auto* player = dynamic_cast<TSkMedia*>(entry.data()))
            line({"media", engine.SectionOf(player), player->FileName(),
                  std::to_string(player->LengthMs()), std::to_string(player->PositionMs()),
                  player->StateText()});
        else if (auto* movie = dynamic_cast<TSkFlash*>(entry.data()))
            line({"flash", engine.SectionOf(movie), movie->MovieFile(),
                  std::to_string(movie->TotalFrames()), std::to_string(movie->CurrentFrame()),
                  movie->Playing() ? "1" : "0"});
    }
    return lines;
}

namespace {

// The page an HTML-based object shows once built, a line of the page a line of out, in UTF-8: a
// view's document as the disc holds it, a table's or a strip's page as they generate it. 1 with a
// line on err for an object that is none of them or shows no page.
int PrintShownPage(TSkStract& engine, const std::string& name, std::ostream& out,
                   std::ostream& err) {
    QObject* object = nullptr;
    {
        // Error reports are off only for this lookup, so an unknown name gives null and the single
        // message below instead of an engine report; the rollback restores the flag when the block
        // ends.
        const QScopedValueRollback quiet(engine.ReportErrors, false);
        object = engine.GetControl(name);
    }
    std::optional<TStrings> lines;
    // The checks run in order: grid, strip, view. A view counts only with a current file, and a
    // null object fails every cast and ends in the error.
    if (auto* grid = dynamic_cast<TskHtmlGrid*>(object))
        lines = grid->Table.Output;
    else if (auto* strip = dynamic_cast<TListImg*>(object))
        lines = strip->Model.BuildPage();
    else if (auto* view = dynamic_cast<TSkHtml*>(object); view && !view->CurrentFile().empty())
        lines = LoadPackStrings(view->CurrentFile());
    if (!lines) {
        err << "chitalka: " << cp1251::ToUtf8(name)
            << " is no html, html_grid or list_img object showing a page\n";
        return 1;
    }
    for (const std::string& line : *lines)
        out << cp1251::ToUtf8(line) << '\n';
    out.flush();
    return 0;
}

} // namespace

int RunStructPreview(const TStructPreviewRequest& request, std::ostream& out, std::ostream& err) {
    // Unattended whenever any non-interactive output is asked for. It is declared first, so it is
    // destroyed last and its runners stay set until the form and engine are gone.
    const TUnattendedRun unattended(
        request.Dump || !request.Shot.empty() || !request.HtmlObject.empty(), err);
    int status = 0;
    {
        auto form = std::make_unique<TfrmFORM>();
        auto engine = std::make_unique<TSkStract>(form.get(), request.StructFile);
        // A malformed value ends the build at its object; what was built stays and is shown.
        GuardedCall([&] {
            engine->LoadStructure();
            engine->Activate();
        });
        // Precedence: --html over --dump over --shot; the window runs interactively only when none
        // is given.
        if (!request.HtmlObject.empty()) {
            status = PrintShownPage(*engine, request.HtmlObject, out, err);
        } else if (request.Dump) {
            for (const std::string& line : DumpLines(*engine))
                out << line << '\n';
            for (const std::string& line : PlayerLines(*engine))
                out << line << '\n';
            out.flush();
        } else if (!request.Shot.empty()) {
            // Waits for players here as well, so the picture shows them loaded; the dump waits
            // inside PlayerLines.
            WaitForPlayers(*engine);
            status = SaveShot(*form, request.Shot, err);
        } else {
            form->show();
            status = QApplication::exec();
        }
        engine.reset(); // the engine goes before its window
    }
    return status;
}
