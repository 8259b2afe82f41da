/*
 * The enlarged picture window shows one picture of a document in a TSkHtml view. From there the
 * user can step through the other pictures of the page, zoom, copy the picture, save it, or set it
 * as the wallpaper. ShowPicture opens the window modally with the page's picture list, and ShowFor
 * finds the picture in that list and loads its page. Once the window is visible, ApplySizeRules
 * sizes it to the page. The window is built by a TSkStract engine from its structure file, or as a
 * plain layout with a notice when that file is missing. Zooming reloads the view with a scaled
 * image, and the view's resize events keep that image centred through the page's top margin.
 */
#include "viewer/frmViewPic.h"

#include "SkinControl/SkPictures.h"
#include "archive/Archive.h"
#include "archive/DiscFiles.h"
#include "archive/ResourceLoaders.h"
#include "commands/SkCommand.h"
#include "document/DocumentNames.h"
#include "engine/SkStract.h"
#include "platform/Codec1251.h"
#include "platform/Modal.h"
#include "platform/PathNames.h"
#include "platform/QtText.h"
#include "platform/Services.h"
#include "platform/SkinFrame.h"
#include "viewer/SkHtml.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextFrame>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

// The Russian literals here are written in UTF-8 and pass through cp1251::FromUtf8 before they are
// used as captions or messages.
std::string Ru(const char* utf8) {
    return cp1251::FromUtf8(utf8);
}

constexpr const char* kStructFile = "struct_viewpic.txt";
// Each zoom-in multiplies the zoom by this step and each zoom-out divides by it: 1 goes to 1.25,
// then 1.5625. SetZoom keeps the result between the two limits below.
constexpr double kZoomStep = 1.25;
constexpr double kMinZoom = 0.05;
constexpr double kMaxZoom = 8;

} // namespace

TfrmViewPic::TfrmViewPic(QWidget* owner) : TSkForm(owner, QRect(0, 0, 250, 190)) {
    SetCaption(Ru("Увеличенное изображение"));
    TBorderIcons icons = SkinForm->BorderIcons();
    icons.Minimize = true;
    icons.Maximize = true;
    SkinForm->SetBorderIcons(icons);
    if (PackFileExists(kStructFile)) {
        FEngine = std::make_unique<TSkStract>(this, kStructFile);
        FEngine->OnAction = [this](const RHelpAction& action) { DoAction(action); };
        // A malformed value ends the build at its object; what was built still serves.
        GuardedCall([this] {
            FEngine->LoadStructure();
            FEngine->Activate();
        });
        // The view is whatever object the structure builds under "html". The checks on PictureView
        // further down cover the case where none comes back.
        PictureView = FEngine->GetHtml("html");
    } else {
        if (IsOutsideDisc(kStructFile))
            ReportOutsideDisc(kStructFile);
        // Without its structure file the window still shows the picture, and says what it lacks.
        auto* layout = new QVBoxLayout(ClientArea());
        layout->setContentsMargins(0, 0, 0, 0);
        Missing = new QLabel(ToQString(Ru("Не найден файл ") + kStructFile +
                                       Ru(": окно рисунка показано без оформления")),
                             ClientArea());
        Missing->setWordWrap(true);
        PictureView = new TSkHtml(ClientArea());
        layout->addWidget(Missing);
        layout->addWidget(PictureView, 1);
    }
    if (PictureView) {
        PictureView->SetMoveCursor(true);
        // The filter goes on the viewport, for its resizes and wheel events, and on the viewer,
        // for key presses, so that Ctrl zooming reaches eventFilter.
        PictureView->Viewer->viewport()->installEventFilter(this);
        PictureView->Viewer->installEventFilter(this);
    }
}

TfrmViewPic::~TfrmViewPic() {
    Zoomed = false;  // the view's last resize events find nothing to centre
    FEngine.reset(); // the engine and its objects go before the window
}

void TfrmViewPic::ShowFor(const std::string& base, const std::string& picture) {
    BaseFile = base.empty() ? ProgramDir() : base;
    // The picture is looked up by exact string. With duplicates the last match wins. A picture
    // missing from the list is put first: for {a,b}, showing c gives {c,a,b} with Current 0.
    Current = -1;
    for (size_t i = 0; i < Pictures.size(); ++i)
        if (Pictures[i] == picture)
            Current = static_cast<int>(i);
    if (Current < 0) {
        Pictures.insert(Pictures.begin(), picture);
        Current = 0;
    }
    ShowPicturePage(picture);
    // Sizing needs the window on a screen and a laid-out viewport, so a hidden window leaves the
    // sizing to showEvent.
    SizePending = true;
    if (isVisible())
        ApplySizeRules();
}

void TfrmViewPic::showEvent(QShowEvent* event) {
    TSkForm::showEvent(event);
    if (SizePending)
        GuardedCall([this] { ApplySizeRules(); });
}

void TfrmViewPic::ShowPicturePage(const std::string& picture) {
    PictureName = picture;
    // Each picture starts at zoom 1. Picture holds the decoded image that zooming, copying and the
    // wallpaper use, and it is null when the file cannot be found.
    Zoom = 1;
    Full = ExpandPath(picture, FolderOf(BaseFile));
    Picture = PackFileExists(Full) ? ReadDiscPicture(Full) : QImage();
    if (PictureView)
        Full = PictureView->LoadPicturePage(BaseFile, picture);
    const std::string captionFile = paths::WithoutExtension(Full) + ".cap";
    if (PackFileExists(captionFile)) {
        const TStrings lines = LoadPackStrings(captionFile);
        if (!lines.empty())
            SetCaption(lines.front());
    }
    Zoomed = false;
    // The window grows to a new picture from the size it had: it is centred again for its new
    // size, until the events of this showing are through.
    CentreOnResize = true;
    // A zero-time timer clears the flag only after the events queued by this showing have been
    // handled.
    QTimer::singleShot(0, this, [this] { CentreOnResize = false; });
}

void TfrmViewPic::ApplySizeRules() {
    SizePending = false;
    if (!PictureView)
        return;
    QTextBrowser* viewer = PictureView->Viewer;
    QTextDocument* document = viewer->document();
    // The page's own size: as wide as its widest line, as tall as it is at that width.
    const qreal pageWidth = document->textWidth();
    document->setTextWidth(document->idealWidth());
    const QSize content(static_cast<int>(std::ceil(document->size().width())),
                        static_cast<int>(std::ceil(document->size().height())));
    document->setTextWidth(pageWidth);
    const QWidget* client = viewer->viewport();
    auto needed = [&] {
        return QSize(content.width() + (width() - client->width()) + 1,
                     content.height() + (height() - client->height()) + 1);
    };
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // Without any screen, a 1024x768 area is assumed.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    QSize size = needed();
    if (size.width() <= area.width() && size.height() <= area.height()) {
        SkinForm->SetWindowState(TWindowState::Normal);
        // What stands around the view can change with the window's size (controls anchored
        // to the far edges): measured again until it holds, without the scroll bars that a
        // window too small for a moment would bring.
        const bool horizontal = PictureView->ShowHorzBar, vertical = PictureView->ShowVertBar;
        PictureView->SetShowHorzBar(false);
        PictureView->SetShowVertBar(false);
        // At most four passes are made, and if the size never settles the last one stands. The
        // scroll bars are switched off during the passes and restored afterwards.
        for (int pass = 0; pass < 4; ++pass) {
            setMinimumSize(size.boundedTo(area.size()));
            resize(size.boundedTo(area.size()));
            const QSize again = needed();
            if (again == size)
                break;
            size = again;
        }
        PictureView->SetShowHorzBar(horizontal);
        PictureView->SetShowVertBar(vertical);
    } else {
        // A page larger than the available area gets a maximized window with no caption, kept
        // above other windows.
        KeepAbove();
        SkinForm->SetCaptionVisible(false);
        SkinForm->SetWindowState(TWindowState::Maximized);
    }
}

void TfrmViewPic::KeepAbove() {
    const Qt::WindowFlags flags = windowFlags() | Qt::WindowStaysOnTopHint;
    QWindow* handle = windowHandle();
    if (!handle) {
        setWindowFlags(flags);
        return;
    }
    // setWindowFlags() on a window that exists recreates it hidden: called while the window is
    // being shown modally, that leaves an invisible modal window that blocks every other one.
    // The native window takes the new flags in place instead.
    overrideWindowFlags(flags);
    handle->setFlags(flags);
}

void TfrmViewPic::DoAction(const RHelpAction& action) {
    // Only the first item's name of the command is used. An empty command does nothing, and an
    // unknown name is shown as a message.
    const TSkCommand command(action.Command);
    if (command.Count() == 0)
        return;
    const std::string& name = command.Items().front().Name;
    if (name == "save_as")
        SavePictureAs();
    else if (name == "wallpaper")
        PictureToWallpaper();
    else if (name == "next" || name == "prev")
        Step(name == "next" ? 1 : -1);
    else if (name == "zoom_in")
        SetZoom(Zoom * kZoomStep);
    else if (name == "zoom_out")
        SetZoom(Zoom / kZoomStep);
    else if (name == "zoom_fit")
        SetZoom(0);
    else if (name == "copy")
        CopyPicture();
    else
        Dialogs().ShowMessage(name);
}

void TfrmViewPic::SavePictureAs() {
    if (!PackFileExists(Full))
        return;
    const std::string extension = paths::ExtensionOf(PictureName);
    const std::string target = Dialogs().SaveFileDialog(
        paths::FileNameOf(PictureName), extension.empty() ? "" : extension.substr(1),
        "*" + extension + "|*" + extension + "|*.*|*.*");
    if (target.empty())
        return;
    const TPack pack(Full);
    WriteChosenFile(target, pack.View());
}

void TfrmViewPic::PictureToWallpaper() {
    PictureToWallpaperFile(Picture, "Sailboat.bmp");
}

void TfrmViewPic::Step(int delta) {
    if (Pictures.empty())
        return;
    const int count = static_cast<int>(Pictures.size());
    // Stepping stops at the ends instead of wrapping: with three pictures and Current 2, "next"
    // clamps to 2 and nothing changes.
    const int next = std::clamp(Current + delta, 0, count - 1);
    if (next == Current)
        return;
    Current = next;
    ShowPicturePage(Pictures[static_cast<size_t>(Current)]);
}

void TfrmViewPic::SetZoom(double zoom) {
    if (!PictureView || Picture.isNull())
        return;
    // Zoom 0 means fit to the viewport less 20 pixels each way. A 1200x800 picture in a 620x420
    // viewport gets room 600x400 and zoom 0.5.
    if (zoom == 0) {
        const QSize room = PictureView->Viewer->viewport()->size() - QSize(20, 20);
        zoom = std::min(static_cast<double>(room.width()) / Picture.width(),
                        static_cast<double>(room.height()) / Picture.height());
    }
    Zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    const int w = std::max(1, static_cast<int>(std::lround(Picture.width() * Zoom)));
    const int h = std::max(1, static_cast<int>(std::lround(Picture.height() * Zoom)));
    // The page is replaced by the picture alone, at its scaled size of at least 1x1 pixel.
    PictureView->LoadText("<div align=\"center\"><img src=\"" + AttributeName(Full) +
                          "\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
                          "\"></div>");
    Zoomed = true;
    // The new page's own top margin is recorded as the least margin that centring may set.
    PageTopMargin = PictureView->Viewer->document()->rootFrame()->frameFormat().topMargin();
    CentreZoomedPicture();
}

void TfrmViewPic::CentreZoomedPicture() {
    if (!Zoomed || !PictureView)
        return;
    QTextDocument* document = PictureView->Viewer->document();
    QTextFrame* root = document->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    // Centring sets the root frame's top margin to half the free height. Room 500 and content 300
    // give a margin of 100, while content taller than the room keeps PageTopMargin.
    const double content = document->size().height() - format.topMargin() - format.bottomMargin();
    const double room = PictureView->Viewer->viewport()->height();
    const double top = std::max(PageTopMargin, std::floor((room - content) / 2));
    // An unchanged margin returns here, so the page is not laid out again for nothing.
    if (top == format.topMargin())
        return;
    format.setTopMargin(top);
    root->setFrameFormat(format);
}

void TfrmViewPic::resizeEvent(QResizeEvent* event) {
    TSkForm::resizeEvent(event);
    // Only non-spontaneous resizes are handled, which are the ones the program makes itself, as in
    // ApplySizeRules. Resizes that come from the window system leave the window where it is.
    if (CentreOnResize && !event->spontaneous())
        GuardedCall([this] { KeepCentredOnScreen(); });
}

void TfrmViewPic::KeepCentredOnScreen() {
    // A maximized window is not moved.
    if (!isVisible() || SkinForm->WindowState() != TWindowState::Normal)
        return;
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect bounds = geometry();
    bounds.moveCenter(area.center());
    // A window larger than the screen keeps its top-left corner on it.
    bounds.moveLeft(std::max(bounds.left(), area.left()));
    bounds.moveTop(std::max(bounds.top(), area.top()));
    if (bounds.topLeft() != pos())
        move(bounds.topLeft());
}

void TfrmViewPic::CopyPicture() {
    if (!Picture.isNull())
        QGuiApplication::clipboard()->setImage(Picture);
}

bool TfrmViewPic::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && Zoomed && !PictureView.isNull() &&
        watched == PictureView->Viewer->viewport())
        GuardedCall([this] { CentreZoomedPicture(); });
    // The view's own events reach here while it is being destroyed too: the type is looked at
    // first, and the guard is asked without turning it into a pointer to the half-gone view.
    if (event->type() == QEvent::Wheel && !PictureView.isNull()) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // Each Ctrl+wheel event zooms by one step, whatever the size of its delta. The event is
        // consumed even when it has no vertical delta.
        if (wheel->modifiers() & Qt::ControlModifier) {
            const int steps = wheel->angleDelta().y();
            if (steps != 0)
                GuardedCall([&] { SetZoom(steps > 0 ? Zoom * kZoomStep : Zoom / kZoomStep); });
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && !PictureView.isNull()) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & Qt::ControlModifier) {
            switch (key->key()) {
            case Qt::Key_Plus:
            // Key_Equal counts as plus, for a plus typed without Shift.
            case Qt::Key_Equal:
                GuardedCall([&] { SetZoom(Zoom * kZoomStep); });
                return true;
            case Qt::Key_Minus:
                GuardedCall([&] { SetZoom(Zoom / kZoomStep); });
                return true;
            case Qt::Key_0:
                GuardedCall([&] { SetZoom(0); });
                return true;
            default:
                break;
            }
        }
    }
    return TSkForm::eventFilter(watched, event);
}

void ShowPicture(const std::string& picture, const std::string& base,
                 const std::vector<std::string>& pictures) {
    // The window lives on the stack with the active window as its owner and goes away when
    // ShowModal returns. The list is set before ShowFor so that the clicked picture is found in
    // it.
    TfrmViewPic window(QApplication::activeWindow());
    window.Pictures = pictures;
    window.ShowFor(base, picture);
    window.ShowModal();
}

void InstallPictureWindow() {
    // The hook's arguments come as base and picture and are passed on in ShowPicture's order,
    // picture first.
    SetShowPictureHook(
        [](const std::string& base, const std::string& picture,
           const std::vector<std::string>& pictures) { ShowPicture(picture, base, pictures); });
}
