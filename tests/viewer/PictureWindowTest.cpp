// The enlarged picture window on a small disc: its size rules, the caption file, saving, the
// wallpaper, stepping through the page's pictures, zoom and copy, the window without its
// structure file, and a picture link of an essay opening it.

#include "engine/StructWindow.h"

#include "common/QtPictures.h"

#include "archive/BmpCodec.h"
#include "platform/HostPath.h"
#include "platform/QtText.h"
#include "platform/SkinFrame.h"
#include "viewer/SkHtml.h"
#include "viewer/frmViewPic.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTextBrowser>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace {

// The structure file most tests give the window: a form, an html section with anchor 0 0 0 0, and
// a panel aligned to the bottom, 30 high.
const char* const kViewPic = "[viewpic]\ntype=form\n[html]\ntype=html\nanchor=0 0 0 0\n"
                             "[bar]\ntype=panel\nalign=bottom\nheight=30\n";

std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as bytes, and a file that cannot be opened reads as an empty string.
    // The extra parentheses keep the first argument from being parsed as a function declaration.
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A disc with the window's structure file, pictures and captions; the window is made by the test.
struct TPictureDisc : TStructWindow {
    // With withStructure false the structure file is left out, for the tests of the window without
    // it.
    explicit TPictureDisc(bool withStructure = true) {
        if (withStructure)
            File("struct_viewpic.txt", kViewPic);
        Dir.Write("pics/boat.png", PngBytes(120, 80, Qt::blue));
        // Two lines with a Windows line break; the window's caption takes only the first (see the
        // first test).
        File("pics/boat.cap", "Парусник у берега\r\nвторая строка не нужна");
        Dir.Write("pics/sea.png", PngBytes(160, 90, Qt::green));
        File("pics/sea.cap", "Море");
        // The available geometry leaves out what the desktop reserves, so these sizes follow the
        // work area, not the whole screen.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // 300 wider and 200 taller than the work area, so this picture never fits and takes the
        // maximized path.
        Dir.Write("pics/huge.png", PngBytes(area.width() + 300, area.height() + 200, Qt::gray));
    }
    // Held by a unique_ptr so the link test can drop it before the installed picture window opens
    // its own.
    std::unique_ptr<TfrmViewPic> Window = std::make_unique<TfrmViewPic>(nullptr);
};

TEST(PictureWindow, APictureThatFitsGetsAWindowJustBigEnoughWithItsCaption) {
    TPictureDisc disc;
    TfrmViewPic& w = *disc.Window;
    ASSERT_NE(w.PictureView, nullptr);
    EXPECT_TRUE(w.PictureView->MoveCursor);
    // An empty base makes the picture relative to the program folder, as the next two checks show.
    w.ShowFor("", "pics/boat.png");
    w.show(); // the size rules wait for the window's layout
    EXPECT_EQ(w.BaseFile, ProgramDir());
    EXPECT_EQ(w.FullName(), ExpandPath("pics/boat.png", ProgramDir()));
    EXPECT_EQ(cp1251::ToUtf8(w.Caption()), "Парусник у берега");
    EXPECT_EQ(w.SkinForm->WindowState(), TWindowState::Normal);
    // The minimum equals the size, so the reader cannot shrink the window below the picture.
    EXPECT_EQ(w.minimumSize(), w.size());
    // The view holds the picture whole, with no more than the page's margins around it.
    const QSize client = w.PictureView->Viewer->viewport()->size();
    // Worked bounds for the 120 by 80 picture: the viewport is 120 to 159 wide and 80 to 119 high.
    EXPECT_GE(client.width(), 120);
    EXPECT_GE(client.height(), 80);
    EXPECT_LT(client.width(), 120 + 40);
    EXPECT_LT(client.height(), 80 + 40);
    EXPECT_FALSE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(disc.Messages().empty());
}

TEST(PictureWindow, APictureLargerThanTheScreenGetsAMaximizedBorderlessTopmostWindow) {
    TPictureDisc disc;
    TfrmViewPic& w = *disc.Window;
    w.ShowFor("", "pics/huge.png");
    w.show();
    // The opposite of a fitting picture on each count: maximized, topmost and without its caption
    // bar.
    EXPECT_EQ(w.SkinForm->WindowState(), TWindowState::Maximized);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(w.SkinForm->CaptionVisible());
    EXPECT_TRUE(w.PictureView->MoveCursor); // scrolled by dragging
    // No caption file: the window keeps its own.
    EXPECT_EQ(cp1251::ToUtf8(w.Caption()), "Увеличенное изображение");
}

TEST(PictureWindow, SaveAsWritesThePicturesOwnBytesUnderItsOwnName) {
    TPictureDisc disc;
    TfrmViewPic& w = *disc.Window;
    // The relative name resolves against the essay's folder, essays/, to pics/boat.png.
    w.ShowFor(disc.Dir.Folder() + "essays/one.htm", "../pics/boat.png");
    const std::string target = disc.Dir.Folder() + "saved.png";
    // The recorded dialog answers the save box with this path, so it has to be queued before the
    // action asks.
    disc.Dialogs.FileAnswers.push_back(target);
    w.DoAction(RHelpAction{"save_as"});
    ASSERT_EQ(disc.Dialogs.Entries.size(), 1u);
    // The offered name is the picture's own file name, without the essay's folder or the relative
    // path.
    EXPECT_EQ(disc.Dialogs.Entries[0].Text, "boat.png");
    EXPECT_EQ(disc.Dialogs.Entries[0].Extra, "png|*.png|*.png|*.*|*.*");
    // Byte for byte the PNG the disc wrote, so the picture is copied, not encoded again.
    EXPECT_EQ(FileBytes(disc.Dir.Path() / "saved.png"), PngBytes(120, 80, Qt::blue));
}

TEST(PictureWindow, WallpaperWritesSailboatBmpOverTheLastOne) {
    TPictureDisc disc;
    // XDG_DATA_HOME is process-wide, so it is kept here, pointed into the temporary disc meanwhile
    // and put back at the end.
    const std::string old = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    setenv("XDG_DATA_HOME", (disc.Dir.Path() / "data").string().c_str(), 1);
    TfrmViewPic& w = *disc.Window;
    disc.Dialogs.ConfirmAnswers = {true}; // asked the first time only
    // The sea picture goes first; a written width of 120 (the boat) rather than 160 shows that the
    // second action overwrote the first.
    for (const char* picture : {"pics/sea.png", "pics/boat.png"}) {
        w.ShowFor("", picture);
        w.DoAction(RHelpAction{"wallpaper"});
    }
    const std::string file = WindowsDir() + "Sailboat.bmp";
    const TBitmap written = DecodeBmp(FileBytes(ToHostPath(file)));
    EXPECT_EQ(written.Width(), 120);
    EXPECT_EQ(disc.ShellLog.Wallpapers.back(), std::make_pair(file, false));
    EXPECT_EQ(disc.Store.ReadString("Control Panel\\Desktop", "TileWallpaper").value_or(""), "0");
    // An environment left pointing into the removed temporary disc would reach the tests that run
    // after this one.
    if (old.empty())
        unsetenv("XDG_DATA_HOME");
    else
        setenv("XDG_DATA_HOME", old.c_str(), 1);
}

TEST(PictureWindow, StepsThroughThePagesPicturesAndKeepsItsSize) {
    TPictureDisc disc;
    TfrmViewPic& w = *disc.Window;
    w.Pictures = {"pics/boat.png", "pics/sea.png"};
    w.ShowFor("", "pics/boat.png");
    w.show();
    const QSize size = w.size();
    w.DoAction(RHelpAction{"prev"}); // the first has none before it
    EXPECT_EQ(w.PictureName, "pics/boat.png");
    w.DoAction(RHelpAction{"next"});
    EXPECT_EQ(w.PictureName, "pics/sea.png");
    EXPECT_EQ(cp1251::ToUtf8(w.Caption()), "Море");
    // The size stays although sea.png is 160 by 90 against the boat's 120 by 80.
    EXPECT_EQ(w.size(), size);
    w.DoAction(RHelpAction{"next"}); // the last has none after it
    // Current indexes Pictures, and 1 is sea.png, still the last.
    EXPECT_EQ(w.Current, 1);
    w.DoAction(RHelpAction{"prev"});
    EXPECT_EQ(cp1251::ToUtf8(w.Caption()), "Парусник у берега");
}

TEST(PictureWindow, ZoomCopyAndUnknownCommands) {
    TPictureDisc disc;
    TfrmViewPic& w = *disc.Window;
    w.ShowFor("", "pics/boat.png");
    w.show();
    // Worked steps: zoom_in takes 1 to 1.25, and each zoom_out divides by 1.25, from 1.25 to 1 and
    // from 1 to 0.8.
    w.DoAction(RHelpAction{"zoom_in"});
    EXPECT_DOUBLE_EQ(w.Zoom, 1.25);
    w.DoAction(RHelpAction{"zoom_out"});
    w.DoAction(RHelpAction{"zoom_out"});
    EXPECT_DOUBLE_EQ(w.Zoom, 0.8);
    // The window is now far larger than 120 by 80, so fitting has to zoom in above 1.
    w.resize(500, 400);
    w.DoAction(RHelpAction{"zoom_fit"});
    const QSize room = w.PictureView->Viewer->viewport()->size();
    EXPECT_LE(120 * w.Zoom, room.width());
    EXPECT_LE(80 * w.Zoom, room.height());
    EXPECT_GT(w.Zoom, 1);
    w.DoAction(RHelpAction{"copy"});
    // The clipboard gets the picture at its own 120 by 80, although the zoom is above 1 here.
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(120, 80));
    // An unknown command ends in one message, which names only the part before the asterisk.
    w.DoAction(RHelpAction{"print*now"});
    EXPECT_EQ(disc.Messages(), std::vector<std::string>{"print"});
}

// The box around the picture's blue on the view's surface.
QRect BlueBox(QWidget* surface) {
    // Only pixels exactly Qt::blue count, so blended edge pixels stay outside the box.
    const QImage shot = surface->grab().toImage();
    // A default QRect is invalid and stays so when no blue pixel is drawn, which the caller
    // asserts against.
    QRect box;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y) == QColor(Qt::blue))
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(PictureWindow, AZoomedOutPictureStandsInTheMiddleOfTheView) {
    TPictureDisc disc;
    TfrmViewPic& w = *disc.Window;
    w.ShowFor("", "pics/boat.png");
    w.show();
    // The window's minimum was set to its fitted size; it is cleared so the later resizes are not
    // held by it.
    w.setMinimumSize(0, 0);
    w.resize(500, 400);
    // The zoom runs 0.8, 0.64, 0.8, so the blue box is about 96, 77 and 96 pixels wide, each time
    // centred.
    for (const char* command : {"zoom_out", "zoom_out", "zoom_in"}) {
        w.DoAction(RHelpAction{command});
        QWidget* surface = w.PictureView->Viewer->viewport();
        const QRect box = BlueBox(surface);
        ASSERT_TRUE(box.isValid()) << command;
        EXPECT_NEAR(box.width(), 120 * w.Zoom, 2) << command;
        EXPECT_NEAR(box.center().x(), surface->width() / 2, 3) << command;
        EXPECT_NEAR(box.center().y(), surface->height() / 2, 3) << command;
    }
    // A view that changes its size keeps the picture in its middle.
    w.resize(400, 500);
    QWidget* surface = w.PictureView->Viewer->viewport();
    const QRect box = BlueBox(surface);
    EXPECT_NEAR(box.center().x(), surface->width() / 2, 3);
    EXPECT_NEAR(box.center().y(), surface->height() / 2, 3);
}

// A window that grows to its picture stands in the middle of the screen, within its reach, with
// and without its structure file.
TEST(PictureWindow, AWindowSizedToItsPictureIsCentredOnTheScreen) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    for (const bool withStructure : {true, false}) {
        TPictureDisc disc(withStructure);
        // Three quarters of the width and two thirds of the height fit the work area, so the
        // window grows to it and stays normal rather than maximized.
        disc.Dir.Write("pics/wide.png",
                       PngBytes(area.width() * 3 / 4, area.height() * 2 / 3, Qt::blue));
        TfrmViewPic& w = *disc.Window;
        w.ShowFor("", "pics/wide.png");
        w.show();
        EXPECT_EQ(w.SkinForm->WindowState(), TWindowState::Normal) << withStructure;
        EXPECT_GT(w.width(), area.width() * 3 / 4);
        // geometry() leaves out the window manager's frame, so the client area is what must stay
        // inside the work area.
        EXPECT_TRUE(area.contains(w.geometry())) << withStructure;
        EXPECT_NEAR(w.geometry().center().x(), area.center().x(), 1) << withStructure;
        EXPECT_NEAR(w.geometry().center().y(), area.center().y(), 1) << withStructure;
    }
}

TEST(PictureWindow, WithoutItsStructureFileItShowsThePictureAndSaysWhy) {
    TPictureDisc disc(false);
    TfrmViewPic& w = *disc.Window;
    // Without the structure file the window still has a message line, and it names the missing
    // file.
    ASSERT_NE(w.MessageLine(), nullptr);
    EXPECT_NE(FromQString(w.MessageLine()->text()).find("struct_viewpic.txt"), std::string::npos);
    ASSERT_NE(w.PictureView, nullptr);
    w.ShowFor("", "pics/boat.png");
    w.show();
    EXPECT_EQ(w.FullName(), ExpandPath("pics/boat.png", ProgramDir()));
    EXPECT_EQ(w.SkinForm->WindowState(), TWindowState::Normal);
}

TEST(PictureWindow, APictureLinkOfAnEssayOpensIt) {
    TPictureDisc disc;
    // An image link to boat, a document link, sea, and boat again; PictureLinks lists each picture
    // once, in order of first sight, and leaves the .htm out.
    disc.File("essays/one.htm",
              "<html><body><a href=\"../pics/boat.png\"><img src=\"../pics/boat.png\" "
              "width=\"30\"></a> <a href=\"two.htm\">два</a> <a href=\"../pics/sea.png\">море</a>"
              " <a href=\"../pics/boat.png\">снова</a></body></html>");
    // The test's own window goes, so the link must open one made through InstallPictureWindow.
    disc.Window.reset();
    InstallPictureWindow();
    TSkHtml view(nullptr);
    view.LoadFile(disc.Dir.Folder() + "essays/one.htm");
    EXPECT_EQ(view.PictureLinks(),
              (std::vector<std::string>{"../pics/boat.png", "../pics/sea.png"}));
    std::string shown, caption;
    std::vector<std::string> pictures;
    // Called with the window where it would run modally; its name, caption and list are taken
    // there, while it exists.
    disc.OnModal = [&](QWidget* window) {
        auto* pictureWindow = dynamic_cast<TfrmViewPic*>(window);
        ASSERT_NE(pictureWindow, nullptr);
        shown = pictureWindow->FullName();
        caption = cp1251::ToUtf8(pictureWindow->Caption());
        pictures = pictureWindow->Pictures;
    };
    EXPECT_TRUE(view.LinkClick("../pics/sea.png"));
    // The hook is cleared so that it does not outlive this test.
    SetShowPictureHook(nullptr);
    EXPECT_EQ(disc.ModalRuns, 1);
    EXPECT_EQ(shown, ExpandPath("../pics/sea.png", disc.Dir.Folder() + "essays/"));
    EXPECT_EQ(caption, "Море");
    // The window gets the page's picture links as written, relative to the essay.
    EXPECT_EQ(pictures, (std::vector<std::string>{"../pics/boat.png", "../pics/sea.png"}));
}

} // namespace
