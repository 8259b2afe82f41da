#include "players/SkFlash.h"

#include "archive/DiscFiles.h"
#include "archive/Utils.h"
#include "platform/Codec1251.h"
#include "platform/Controls.h"
#include "platform/HostPath.h"
#include "platform/PathNames.h"
#include "platform/Services.h"
#include "players/MovieModule.h"
#include "players/MovieSign.h"
#include "players/PlayerEvents.h"
#include "players/TrackBarHook.h"

#include <QSlider>
#include <QtGlobal>

#include <algorithm>
#include <utility>

namespace {

std::string Ru(const char* utf8) {
    return cp1251::FromUtf8(utf8);
}

} // namespace

TSkFlash::TSkFlash(QWidget* parent) : QWidget(parent), Sign(new TMovieSign(this)) {
    MakeContainer(this);
    Sign->setGeometry(rect());
    Timer.setInterval(600);
    connect(&Timer, &QTimer::timeout, this, [this] { Tick(); });
    // Made with the window, so that the player starts while the window is still being built.
    Backend = CreateMovieBackend(this, BackendError);
    if (!Backend)
        return;
    if (QWidget* view = Backend->View()) {
        view->setParent(this);
        view->setGeometry(rect());
        view->lower(); // the sign and the section's children stand over the movie
        view->show();
    }
    Backend->OnLoaded = [this] { Loaded(); };
    Backend->OnError = [this](const std::string& message) { Failed(message); };
    Backend->OnFSCommand = [this](const std::string& command, const std::string& arguments) {
        FSCommand(command, arguments);
    };
    Backend->SetLoop(LoopOn);
}

TSkFlash::~TSkFlash() {
    Timer.stop();
    // The player goes before the widgets it paints into.
    Backend.reset();
}

void TSkFlash::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Sign->setGeometry(rect());
    if (Backend && Backend->View())
        Backend->View()->setGeometry(rect());
}

void TSkFlash::SetLoop(bool loop) {
    LoopOn = loop;
    if (Backend)
        Backend->SetLoop(loop);
}

int TSkFlash::FrameNum() const {
    return Backend ? Backend->CurrentFrame() : 0;
}

void TSkFlash::SetFrameNum(int frame) {
    GotoFrame(frame);
}

bool TSkFlash::Playing() const {
    return Backend && Backend->IsPlaying();
}

int TSkFlash::TotalFrames() const {
    return Backend ? Backend->FrameCount() : 0;
}

// While a movie loads, the reader's play, stop and frame wait for it: lost, a stop pressed
// before the first frame would leave the movie running once it arrives.
void TSkFlash::Play() {
    if (Loading())
        PlayWhenLoaded = true;
    else if (Backend)
        Backend->Play();
}

void TSkFlash::Stop() {
    if (Loading())
        PlayWhenLoaded = false;
    else if (Backend)
        Backend->Stop();
}

void TSkFlash::GotoFrame(int frame) {
    if (!Backend)
        return;
    if (Loading()) {
        FrameWhenLoaded = std::max(0, frame);
        return;
    }
    // Past either end the movie control stayed where it was; the nearest frame is what a
    // reader dragging a bar means.
    const int last = std::max(0, Backend->FrameCount() - 1);
    Backend->GotoFrame(std::clamp(frame, 0, last));
}

void TSkFlash::LoadMovie(const std::string& file, bool startAtFirstFrame) {
    if (file.empty())
        return;
    const std::string full = ProgramPath(file);
    const std::optional<std::string> host = DiscHostFile(full);
    if (!host) {
        // Outside the disc the refusal was shown already.
        if (!IsOutsideDisc(full))
            Dialogs().ShowMessage(Ru("Не найден файл ") + file);
        return;
    }
    if (!Backend) {
        Sign->ShowFailure(BackendError);
        Dialogs().ShowMessage(BackendError);
        return;
    }
    Movie = full;
    MovieHost = *host;
    ToldDroppedCommand = false;
    Finished = false;
    Error.clear();
    PlayWhenLoaded.reset();
    FrameWhenLoaded.reset();
    if (startAtFirstFrame) {
        PlayWhenLoaded = true;
        FrameWhenLoaded = 0;
    }
    Sign->ShowLoading();
    Backend->Load(*host);
    if (Bar)
        Timer.start();
}

void TSkFlash::LoadAndPlay(const std::string& file) {
    LoadMovie(file);
    Play();
}

void TSkFlash::PauseOrResume() {
    if (Playing()) {
        Stop();
    } else {
        GotoFrame(FrameNum() - 1);
        Play();
    }
}

void TSkFlash::StopAtFirstFrame() {
    Stop();
    SetFrameNum(0);
}

void TSkFlash::Loaded() {
    Finished = true;
    Sign->Clear();
    if (Bar)
        Bar->setMaximum(Backend->FrameCount());
    const std::optional<int> frame = std::exchange(FrameWhenLoaded, std::nullopt);
    const std::optional<bool> play = std::exchange(PlayWhenLoaded, std::nullopt);
    if (frame)
        GotoFrame(*frame);
    if (play)
        *play ? Play() : Stop();
    TPlayerEvents::NotifyLoadFinished();
}

void TSkFlash::Failed(const std::string& message) {
    Finished = true;
    PlayWhenLoaded.reset();
    FrameWhenLoaded.reset();
    Error = message;
    Timer.stop();
    Sign->ShowFailure(message);
    TPlayerEvents::NotifyLoadFinished();
    Dialogs().ShowMessage(message);
}

const std::string& TSkFlash::SignText() const {
    return Sign->Text();
}

bool TSkFlash::SignLoading() const {
    return Sign->IsLoading();
}

void TSkFlash::BindTrackBar(QSlider* bar) {
    Bar = bar;
    if (!bar)
        return;
    HookTrackBar(
        bar, this, [this] { SeekStart(); }, [this] { SeekEnd(); });
}

void TSkFlash::SeekStart() {
    Timer.stop();
    Stop();
}

void TSkFlash::SeekEnd() {
    if (!Bar)
        return;
    GotoFrame(Bar->value() - 1);
    Timer.start();
    Play();
    Send("flash_track*" + std::to_string(CurrentFrame()));
}

void TSkFlash::Tick() {
    if (Bar && Bar->isEnabled())
        Bar->setValue(CurrentFrame());
}

// A movie's command reaches the dispatcher as any command link does, if it is of a command's
// size: megabytes of arguments are no command, and would hold the reader up on their way.
void TSkFlash::FSCommand(const std::string& command, const std::string& arguments) {
    if (command.size() > kMaxFSCommandChars || arguments.size() > kMaxFSArgumentChars) {
        if (!std::exchange(ToldDroppedCommand, true))
            qWarning("chitalka: the movie %s sent an FSCommand too long to carry out (%zu "
                     "characters of command, %zu of arguments; at most %zu and %zu); it and any "
                     "more were dropped",
                     cp1251::ToUtf8(Movie).c_str(), command.size(), arguments.size(),
                     kMaxFSCommandChars, kMaxFSArgumentChars);
        return;
    }
    Send(command + "*" + arguments);
}

void TSkFlash::Send(const std::string& command) {
    RHelpAction action;
    action.Command = command;
    FireEvent(OnAction, action);
}

void TSkFlash::ViewExternally() {
    if (Movie.empty() || ProgramDriveKind() == dkCdRom)
        return;
    const auto viewer = Settings().ReadString("\\Software\\Tavrel\\Marovind", "ViewFlash");
    if (viewer && !viewer->empty()) {
        if (!ShellOpen(*viewer, "\"" + MovieHost + "\" \"" + std::to_string(FrameNum()) + "\"",
                       "open"))
            Dialogs().ShowMessage(Ru("Не удалось запустить программу ") + *viewer);
        return;
    }
    // A movie gone since it was loaded is named, and one that would start as a program asks
    // first; one no program opens says so rather than leaving the button looking dead.
    const TDiscFile file = LocateDiscHostFile(Movie);
    if (file.Place != TDiscPlace::HostFile || IsProgramFile(file.HostPath)) {
        OpenDiscFile(Movie, "", "open", Ru("Не найден файл "));
        return;
    }
    if (!Shell().ShellOpen(file.Name, "", "open"))
        Dialogs().ShowMessage(Ru("Нет программы, которая открывает файл ") +
                              paths::FileNameOf(Movie));
}
