// The action dispatcher: control events become command strings (ClickControl, KeyControl), and
// Dispatch carries out the commands it knows and hands the first one it does not know, with
// everything after it, to the engine's owner.

#include "engine/SkStract.h"

#include "engine/ObjectTypes.h"
#include "engine/types/TypeSupport.h"

#include "SkinControl/SkButtons.h"
#include "SkinControl/SkInputs.h"
#include "SkinControl/SkLabel.h"
#include "SkinControl/SkPanels.h"
#include "SkinControl/SkPopMenu.h"
#include "SkinControl/SkSimple.h"
#include "archive/DiscFiles.h"
#include "commands/SkCommand.h"
#include "engine/SkHelpers.h"
#include "engine/types/HtmlType.h"
#include "engine/types/TreeTypes.h"
#include "forms/SkForm.h"
#include "platform/Codec1251.h"
#include "platform/Controls.h"
#include "platform/ConvertError.h"
#include "platform/HostPath.h"
#include "platform/Services.h"
#include "platform/SkinFrame.h"

#include <QScopedValueRollback>
#include <QSignalBlocker>

#include <memory>
#include <string>
#include <system_error>

namespace {

// Deep enough for any honest chain of clicks and windows; a command string that clicks its own
// button, or a window that opens itself, stops here instead of exhausting the stack.
constexpr int kMaxDispatchDepth = 16;
constexpr int kMaxFormShowDepth = 8;
int gFormShowDepth = 0; // process-wide: each shown window has an engine of its own
// The program was told to end: no command runs after that, in any window's engine, until the
// outermost command string has returned.
bool gProgramEnding = false;
int gDispatchNesting = 0;
// A window's own action runs with no click of the reader; when it opens windows whose own actions
// open more, their number, not only their depth, is bounded for the chain.
constexpr int kMaxUnaskedWindows = 16;
int gWindowActionDepth = 0;
int gUnaskedWindows = 0;

std::string Ru(const char* utf8) {
    return cp1251::FromUtf8(utf8);
}

void ShowStructureWindow(TSkStract& e, const std::string& structFile) {
    if (gFormShowDepth >= kMaxFormShowDepth) {
        Dialogs().ShowMessage(Ru("form_show. Цикл окон остановлен (вложенность больше ") +
                              std::to_string(kMaxFormShowDepth) + "): " + structFile);
        return;
    }
    // A window is built only from the disc's own structure files.
    if (IsOutsideDisc(structFile)) {
        ReportOutsideDisc(structFile);
        return;
    }
    if (!TSkStract::MayOpenWindow(structFile))
        return;
    const QScopedValueRollback depth(gFormShowDepth, gFormShowDepth + 1);
    // The engine goes before its window, also when the build fails.
    std::unique_ptr<TfrmFORM> window(new TfrmFORM(e.Form));
    std::unique_ptr<TSkStract> engine = std::make_unique<TSkStract>(window.get(), structFile);
    engine->LoadStructure();
    engine->Activate();
    {
        // While the window is shown, clicks in it are the reader's: what they open starts a
        // chain of its own.
        const QScopedValueRollback userTurn(gWindowActionDepth, 0);
        const QScopedValueRollback chain(gUnaskedWindows);
        window->ShowModal();
    }
    engine.reset();
    window.reset();
}

} // namespace

void TSkStract::RunWindowAction(const std::string& text) {
    if (gWindowActionDepth == 0)
        gUnaskedWindows = 0; // a new chain
    const QScopedValueRollback depth(gWindowActionDepth, gWindowActionDepth + 1);
    RunCommand(text);
}

bool TSkStract::MayOpenWindow(const std::string& shownName) {
    if (gWindowActionDepth == 0)
        return true; // the reader's own click
    if (++gUnaskedWindows <= kMaxUnaskedWindows)
        return true;
    if (gUnaskedWindows == kMaxUnaskedWindows + 1)
        Dialogs().ShowMessage(Ru("Окна, открытые без щелчка читателя, остановлены (больше ") +
                              std::to_string(kMaxUnaskedWindows) + "): " + shownName);
    return false;
}

namespace {

void ShowMenu(TSkStract& e, TSkPopMenu* menu, const std::string& anchorName,
              const RHelpAction& action) {
    e.RefreshHistoryItems(menu);
    int height = action.Height, x = action.X, y = action.Y;
    // The record's own anchor (the button that was clicked) wins over a named one.
    if (height == 0 && x == 0 && y == 0 && !anchorName.empty()) {
        const QScopedValueRollback quiet(e.ReportErrors, false); // a miss is expected
        QWidget* anchor = e.GetButton(anchorName);
        if (!anchor)
            anchor = e.GetSpeedButton(anchorName);
        if (anchor) {
            const QPoint origin = anchor->mapToGlobal(QPoint(0, 0));
            height = anchor->height();
            x = origin.x();
            y = origin.y();
        } else {
            Dialogs().ShowMessage(Ru("menu_show. Не найден контрол ") + anchorName);
        }
    }
    menu->PopupAt(x, y + height);
}

void RunProgram(const std::string& file, const std::string& parameters) {
    if (file.empty())
        return;
    // Only what the disc itself holds may be started, and a program only once the reader agreed.
    OpenDiscFile(file, parameters, "open", Ru("run. Не найден файл: "));
}

void ShowHelp(const std::string& helpFile, const std::string& topic) {
    // There is no help system here: the help file opens in the desktop's viewer. The topic
    // (p2, or the remembered one) has nothing to jump to.
    (void)topic;
    if (helpFile.empty()) {
        Dialogs().ShowMessage(Ru("help. Не найден файл справки: "));
        return;
    }
    OpenDiscFile(helpFile, "", "open", Ru("help. Не найден файл справки: "));
}

enum class TOutcome { Unknown, Done, ProgramEnds };

TOutcome RunBuiltIn(TSkStract& e, const std::string& name, const std::string& paramText,
                    const std::string& p1, const std::string& p2, const RHelpAction& action) {
    if (name == "form_close") {
        // The result is read first, so a malformed one leaves the window as it is.
        const int result = p1.empty() ? 0 : StrToInt(p1);
        e.SuspendImages();
        if (p1.empty()) {
            TSkForm::TerminateProgram();
            return TOutcome::ProgramEnds;
        } else {
            e.Form->SetModalResult(result);
            e.Form->close();
        }
    } else if (name == "form_mini") {
        e.Form->SkinForm->ToggleMinimized();
    } else if (name == "form_maxi") {
        e.SuspendImages();
        e.Form->SkinForm->ToggleMaximized();
        e.ResumeImages();
        e.Form->update();
    } else if (name == "form_show") {
        if (!p1.empty())
            ShowStructureWindow(e, p1);
    } else if (name == "menu_del_favore") {
        e.DeleteFavorite(paramText);
    } else if (name == "menu_show") {
        if (auto* menu = e.GetPopMenu(p1))
            ShowMenu(e, menu, p2, action);
    } else if (name == "run") {
        RunProgram(p1, p2);
    } else if (name == "visible" || name == "enabled") {
        if (auto* target = qobject_cast<QWidget*>(e.GetControl(p1))) {
            if (name == "visible")
                SetShown(target, TextToBool(p2, true));
            else
                target->setEnabled(TextToBool(p2, true));
        }
    } else if (name == "help_id") {
        e.HelpId = p1;
    } else if (name == "help") {
        ShowHelp(p1, p2);
    } else if (name == "test") {
        Dialogs().ShowMessage(p1 + "*" + p2);
    } else if (!TObjectTypes::Registry().RunAction(e, {name, paramText, p1, p2, action})) {
        return TOutcome::Unknown; // neither the window's nor any family's
    }
    return TOutcome::Done;
}

} // namespace

void TSkStract::RunCommand(const std::string& text) {
    RHelpAction action;
    action.Command = text;
    Dispatch(action);
}

void TSkStract::ClickControl(QObject* sender) {
    RHelpAction action;
    action.Sender = sender;
    // The sender's own type first; an object made elsewhere (a menu's item, a control of another
    // window) is served by the first type that takes it.
    const TObjectTypes& types = TObjectTypes::Registry();
    const int own = TypeOf(sender);
    if (own < 0 || !types.At(own).Click || !types.At(own).Click(*this, sender, action))
        for (int t = 0; t < types.Count(); ++t)
            if (types.At(t).Click && types.At(t).Click(*this, sender, action))
                break;
    Dispatch(action);
}

void TSkStract::KeyControl(QObject* sender, int key, int /*shift*/) {
    RHelpAction action;
    TreeKeyControl(sender, key); // the checkable tree's space bar (SkTreeSupport.cpp)
    if (auto* edit = dynamic_cast<TSkEditBox*>(sender))
        if (edit->ActOnEveryKey || key == 13)
            action.Command = edit->Action;
    Dispatch(action);
}

void TSkStract::TreeExItemChanged(QObject* sender, QObject* item) {
    // The checkable tree reports the item that is now selected, none when the selection went.
    if (item)
        ClickControl(sender);
}

void TSkStract::Dispatch(const RHelpAction& action) {
    if (DispatchDepth >= kMaxDispatchDepth) {
        if (!DispatchStopped)
            Dialogs().ShowMessage(Ru("Dispatch. Цикл команд остановлен (вложенность больше ") +
                                  std::to_string(kMaxDispatchDepth) + "): " + action.Command);
        DispatchStopped = true;
        return;
    }
    const TSkCommand commands(action.Command);
    if (commands.Count() == 0)
        return;
    if (commands.Cut())
        Dialogs().ShowMessage(Ru("Dispatch. Слишком много команд в строке (больше ") +
                              std::to_string(kMaxCommandsPerString) +
                              Ru("), остальные не выполняются: ") + commands.CommandText(0));
    const QScopedValueRollback depth(DispatchDepth, DispatchDepth + 1);
    const QScopedValueRollback nesting(gDispatchNesting, gDispatchNesting + 1);

    for (int i = 0; i < commands.Count() && !DispatchStopped && !gProgramEnding; ++i) {
        const RCommand& command = commands.Items()[static_cast<size_t>(i)];
        const std::string& name = command.Name;
        try {
            // A file-choice parameter asks for its file now, whatever the command.
            const std::string p1 = GetParam(command.Params, 0);
            const std::string p2 = GetParam(command.Params, 1);
            const TOutcome outcome = RunBuiltIn(*this, name, command.ParamText, p1, p2, action);
            if (outcome == TOutcome::ProgramEnds) {
                gProgramEnding = true;
                break;
            }
            if (outcome == TOutcome::Unknown) {
                if (name == "nil" || !OnAction)
                    continue;
                RHelpAction handOver;
                handOver.Command = commands.CommandText(i);
                if (const std::string rest = commands.Rest(i); !rest.empty())
                    handOver.Command += "//" + rest;
                handOver.Height = action.Height;
                handOver.X = action.X;
                handOver.Y = action.Y;
                OnAction(handOver);
                break;
            }
        } catch (const std::exception& error) {
            // A malformed parameter (or a window that could not be built) ends this command
            // string with the reason; the program goes on.
            Dialogs().ShowMessage(Ru("Команда ") + commands.CommandText(i) + Ru(" не выполнена: ") +
                                  error.what());
            break;
        }
    }
    if (DispatchDepth == 1)
        DispatchStopped = false;
    if (gDispatchNesting == 1)
        gProgramEnding = false;
}
