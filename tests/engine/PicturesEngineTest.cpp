// The picture controls as structure files place them: the image's fitting to its parent and its
// refitting from the unscaled picture, suspending around closing and maximizing, saving as JPEG,
// the wallpaper, the animated GIF and the themed picture, and bad pictures.

#include "engine/StructWindow.h"

#include "common/QtPictures.h"

#include "SkinControl/SkPictures.h"
#include "archive/BmpCodec.h"
#include "archive/DiscFiles.h"
#include "archive/JpegCodec.h"
#include "document/Pictures.h"
#include "engine/SkHelpers.h"
#include "platform/Controls.h"
#include "platform/HostPath.h"
#include "viewer/SkHtml.h"

#include <QApplication>
#include <QMouseEvent>
#include <QMovie>
#include <QTextBrowser>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace {

TEST(FitSize, TheNumbersOfA400By300Picture) {
    struct TCase {
        int ParentWidth, ParentHeight;
        double MinScale, MaxScale;
        int Width, Height;
    };
    for (const TCase& c : {
             TCase{800, 800, 0, 0, 800, 600},   // the width fills the parent
             TCase{800, 450, 0, 0, 600, 450},   // too tall: the height fits
             TCase{800, 800, 0, 1, 400, 300},   // never above its own size
             TCase{300, 300, 1.5, 0, 400, 300}, // the height fit goes below the smallest scale
             TCase{200, 1000, 0, 0, 200, 150},  // made smaller
         }) {
        const TFitSize fit =
            FitSize(400, 300, c.ParentWidth, c.ParentHeight, c.MinScale, c.MaxScale);
        EXPECT_EQ(fit.Width, c.Width) << c.ParentWidth << "x" << c.ParentHeight;
        EXPECT_EQ(fit.Height, c.Height) << c.ParentWidth << "x" << c.ParentHeight;
    }
    EXPECT_EQ(FitSize(400, 300, 0, 800, 0, 0).Factor, 0);
    EXPECT_EQ(FitSize(0, 0, 800, 800, 0, 0).Factor, 0);
    // Fractions round up, so nothing of the picture is lost.
    EXPECT_EQ(FitSize(3, 3, 10, 10, 0, 0).Width, 10);
    EXPECT_EQ(FitSize(300, 200, 100, 1000, 0, 0).Height, 67);
}

struct TPictureWindow : TStructWindow {
    TPictureWindow() {
        Dir.Write("p.png", PngBytes(400, 300, Qt::red));
        Dir.Write("q.png", PngBytes(200, 100, Qt::blue));
    }
    // A shown window with a box of that size holding the image with its keys.
    void Place(int boxWidth, int boxHeight, const std::string& imageKeys) {
        Build("[main]\ntype=form\nwidth=1200\nheight=1000\n[box]\ntype=panel\nwidth=" +
              std::to_string(boxWidth) + "\nheight=" + std::to_string(boxHeight) +
              "\n[img]\ntype=image\nmaster=box\n" + imageKeys);
        Form->show();
        Image = Find<TSkImage>("img");
        Box = Find<TSkPanel>("box");
    }
    TSkImage* Image = nullptr;
    TSkPanel* Box = nullptr;
    std::vector<std::string> Handed; // commands handed to the window
};

TEST(ImageControl, FitsItsParentAndStandsInItsMiddle) {
    struct TCase {
        int BoxWidth, BoxHeight;
        const char* Keys;
        QRect Bounds;
    };
    for (const TCase& c : {
             TCase{800, 800, "scale=1\nload=p.png\n", QRect(0, 100, 800, 600)},
             TCase{800, 450, "load=p.png\nscale=1\n", QRect(100, 0, 600, 450)},
             TCase{800, 800, "scale=1\nmax_scale=100\nload=p.png\n", QRect(200, 250, 400, 300)},
             TCase{300, 300, "scale=1\nmin_scale=150\nload=p.png\n", QRect(-50, 0, 400, 300)},
             // The limits hold whatever the order of the keys.
             TCase{800, 800, "load=p.png\nscale=1\nmax_scale=100\n", QRect(200, 250, 400, 300)},
             TCase{800, 800, "scale=1\nload=p.png\nmax_scale=100\n", QRect(200, 250, 400, 300)},
             TCase{800, 800, "max_scale=100\nload=p.png\nscale=1\n", QRect(200, 250, 400, 300)},
             TCase{1000, 1000, "load=p.png\nscale=1\nmin_scale=300\n", QRect(-100, 50, 1200, 900)},
             TCase{1000, 1000, "min_scale=300\nscale=1\nload=p.png\n", QRect(-100, 50, 1200, 900)},
         }) {
        TPictureWindow w;
        w.Place(c.BoxWidth, c.BoxHeight, c.Keys);
        ASSERT_NE(w.Image, nullptr);
        EXPECT_EQ(GetBounds(w.Image), c.Bounds) << c.Keys;
        EXPECT_EQ(w.Image->Shown().size(), c.Bounds.size()) << c.Keys;
        EXPECT_EQ(w.Image->LoadedWidth, 400);
        EXPECT_EQ(w.Image->LoadedHeight, 300);
    }
}

TEST(ImageControl, RefitsFromTheUnscaledPictureAfterEveryResize) {
    TPictureWindow w;
    w.Place(800, 800, "scale=1\nload=p.png\n");
    for (const QSize box : {QSize(200, 800), QSize(1000, 1000), QSize(800, 450), QSize(800, 800)}) {
        SetBounds(w.Box, QRect(QPoint(0, 0), box));
        const TFitSize fit = FitSize(400, 300, box.width(), box.height(), 0, 0);
        EXPECT_EQ(w.Image->size(), QSize(fit.Width, fit.Height)) << box.width();
        EXPECT_EQ(w.Image->Shown().size(), w.Image->size());
        EXPECT_EQ(w.Image->pos(),
                  QPoint((box.width() - fit.Width) / 2, (box.height() - fit.Height) / 2));
    }
    // Back at the first size the picture is the one fitted then, not a copy blown up from the
    // 200-pixel one: its pixels are still red throughout.
    EXPECT_EQ(w.Image->Shown().pixelColor(400, 300), QColor(Qt::red));
    EXPECT_FALSE(w.Image->NeedsRefit());
}

TEST(ImageControl, ScaleOffKeepsTheFittedPictureAndSuspendingHoldsFitting) {
    TPictureWindow w;
    w.Place(800, 800, "scale=1\nload=p.png\n");
    w.Image->SetScale(false);
    EXPECT_EQ(w.Image->Shown().size(), QSize(800, 600));
    SetBounds(w.Box, QRect(0, 0, 400, 400));
    EXPECT_EQ(w.Image->Shown().size(), QSize(800, 600)); // no fitting while off
    w.Image->SetScale(true);                             // fits from the shown picture
    EXPECT_EQ(w.Image->Shown().size(), QSize(400, 300));

    w.Engine->SuspendImages();
    EXPECT_TRUE(w.Image->Suspended);
    EXPECT_FALSE(w.Image->Scale);
    SetBounds(w.Box, QRect(0, 0, 800, 450));
    EXPECT_EQ(w.Image->Shown().size(), QSize(400, 300));
    w.Engine->ResumeImages();
    EXPECT_FALSE(w.Image->Suspended);
    EXPECT_TRUE(w.Image->Scale);
    EXPECT_EQ(w.Image->Shown().size(), QSize(600, 450));
    w.Engine->ResumeImages(); // not suspended: nothing
    EXPECT_TRUE(w.Image->Scale);
}

TEST(ImageControl, TheSameNameIsNotReadAgainAndAnotherResetsTheLoadedSize) {
    TPictureWindow w;
    w.Place(800, 800, "scale=1\nload=p.png\n");
    // Changed on the disc: the same name does not read it again.
    w.Dir.Write("p.png", PngBytes(100, 100, Qt::green));
    w.Run("img_load*img*p.png");
    EXPECT_EQ(w.Image->LoadedWidth, 400);
    EXPECT_EQ(w.Image->Shown().pixelColor(0, 0), QColor(Qt::red));
    w.Run("img_load*img*q.png");
    EXPECT_EQ(w.Image->LoadedWidth, 200);
    EXPECT_EQ(w.Image->LoadedHeight, 100);
    EXPECT_EQ(w.Image->size(), QSize(800, 400));
    w.Run("img_visible*img*0");
    EXPECT_FALSE(IsShown(w.Image));
    EXPECT_FALSE(w.Image->NeedsRefit()); // an image not shown is not fitted
    w.Run("img_visible*img*1");
    EXPECT_TRUE(IsShown(w.Image));
}

TEST(ImageControl, SavesTheUnscaledPictureAsJpegOfQuality90) {
    TPictureWindow w;
    w.Place(800, 800, "scale=1\nload=p.png\n");
    const std::string target = w.Dir.Folder() + "out.jpg";
    w.Dialogs.FileAnswers.push_back(target);
    w.Run("img_save_as*img");
    ASSERT_FALSE(w.Dialogs.Entries.empty());
    const auto& asked = w.Dialogs.Entries.back();
    EXPECT_EQ(asked.Kind, TRecordingDialogs::TKind::SaveFile);
    EXPECT_EQ(asked.Text, "p.jpg");
    EXPECT_EQ(asked.Extra, "jpg|*.jpg|*.jpg|*.*|*.*");
    std::ifstream in(w.Dir.Path() / "out.jpg", std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), {});
    const QImage unscaled = DecodePicture(PngBytes(400, 300, Qt::red));
    TBitmap bitmap(400, 300);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            bitmap.SetPixel(x, y, unscaled.pixel(x, y));
    EXPECT_EQ(saved, EncodeJpeg(bitmap, 90));
    // Cancelled: nothing written, nothing said.
    w.Dialogs.Clear();
    w.Run("img_save_as*img");
    EXPECT_TRUE(w.Messages().empty());
}

// The reader's data folder of a test, removed with it.
struct TDataHome {
    explicit TDataHome(const TTempDir& dir) {
        if (const char* old = std::getenv("XDG_DATA_HOME"))
            Old = old;
        setenv("XDG_DATA_HOME", (dir.Path() / "data").string().c_str(), 1);
    }
    ~TDataHome() {
        if (Old.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", Old.c_str(), 1);
    }
    std::string Old;
};

TEST(ImageControl, WallpaperIsWrittenAndSetOrTheReaderIsTold) {
    TPictureWindow w;
    const TDataHome home(w.Dir);
    w.Place(800, 800, "scale=1\nload=p.png\n");
    w.Dialogs.ConfirmAnswers = {true};
    w.Run("img_wallpaper*img");
    const std::string file = WindowsDir() + "wallp.bmp";
    ASSERT_EQ(w.ShellLog.Wallpapers.size(), 1u);
    EXPECT_EQ(w.ShellLog.Wallpapers[0], std::make_pair(file, false));
    EXPECT_EQ(w.Store.ReadString("Control Panel\\Desktop", "Wallpaper").value_or(""), file);
    EXPECT_EQ(w.Store.ReadString("Control Panel\\Desktop", "TileWallpaper").value_or(""), "0");
    std::ifstream in(ToHostPath(file), std::ios::binary);
    const std::string bmp((std::istreambuf_iterator<char>(in)), {});
    const TBitmap written = DecodeBmp(bmp);
    EXPECT_EQ(written.Width(), 400); // the unscaled picture
    EXPECT_EQ(written.Height(), 300);
    EXPECT_TRUE(w.Messages().empty());

    w.ShellLog.WallpaperFailure = W("нет программы gsettings");
    w.Run("img_wallpaper*img");
    EXPECT_EQ(w.Messages(), std::vector<std::string>{
                                "Не удалось установить рисунок рабочего стола: нет программы "
                                "gsettings"});
}

// The desktop is the reader's: a disc changes the wallpaper only once the reader agreed, asked
// the first time whether a button or the window's own action (run with no click) wants it; the
// answer is kept for the disc.
TEST(ImageControl, TheWallpaperChangesOnlyWithTheReadersConsentAskedOnce) {
    for (const bool answer : {false, true}) {
        SCOPED_TRACE(answer ? "yes" : "no");
        TPictureWindow w;
        const TDataHome home(w.Dir);
        w.Dialogs.ConfirmAnswers = {answer};
        // The window's own action runs as it opens.
        w.Build("[main]\ntype=form\nwidth=600\nheight=400\naction=img_wallpaper*img\n"
                "[img]\ntype=image\nwidth=100\nheight=100\nload=p.png\n");
        w.Run("img_wallpaper*img");
        ASSERT_EQ(w.Dialogs.Entries.size(), 1u);
        EXPECT_EQ(w.Dialogs.Entries[0].Kind, TRecordingDialogs::TKind::Confirm);
        EXPECT_EQ(cp1251::ToUtf8(w.Dialogs.Entries[0].Text),
                  "Этот диск хочет сменить рисунок рабочего стола. Разрешить?");
        EXPECT_EQ(w.ShellLog.Wallpapers.size(), answer ? 2u : 0u);
        EXPECT_EQ(std::filesystem::exists(ToHostPath(WindowsDir() + "wallp.bmp")), answer);
        EXPECT_EQ(w.Store.ReadString(WallpaperPermissionKey(), "wallpaper"), answer ? "yes" : "no");
    }
}

// The picture alone on a page handed to the print preview; without the printing layer it says
// so, naming the picture.
TEST(ImageControl, PrintingHandsThePictureToThePreview) {
    TPictureWindow w;
    w.Place(800, 800, "load=p.png\n");
    w.Run("img_print*img");
    EXPECT_EQ(w.Messages(), std::vector<std::string>{"Печать недоступна: p.png"});

    QString previewed;
    SetHtmlPrintActions(
        {nullptr, [&](TSkStract&, TSkHtml& page) { previewed = page.Viewer->toHtml(); }});
    w.Run("img_print*img");
    SetHtmlPrintActions({});
    EXPECT_TRUE(previewed.contains(QStringLiteral("p.png"))) << previewed.toStdString();
    EXPECT_EQ(w.Messages().size(), 1u);
}

TEST(ImageControl, BadPicturesAreNamedAndLeaveNoPicture) {
    struct TCase {
        const char* Name;
        std::string Bytes;
        const char* Said;
    };
    // A BMP header claiming 100000 x 100000 pixels.
    std::string huge = EncodeBmp(TBitmap(1, 1));
    for (const size_t at : {18u, 22u}) {
        huge[at] = static_cast<char>(0xA0);
        huge[at + 1] = static_cast<char>(0x86);
        huge[at + 2] = 0x01;
    }
    for (const TCase& c : {TCase{"bad.jpg", std::string("\xFF\xD8garbage", 9), "bad.jpg"},
                           TCase{"huge.bmp", huge, "huge.bmp"}}) {
        TPictureWindow w;
        w.Dir.Write(c.Name, c.Bytes);
        w.Place(800, 800, std::string("scale=1\nload=") + c.Name + "\n");
        ASSERT_NE(w.Image, nullptr);
        EXPECT_TRUE(w.Image->Shown().isNull());
        ASSERT_EQ(w.Messages().size(), 1u) << c.Name;
        EXPECT_EQ(w.Messages()[0].rfind(std::string("Рисунок не прочитан: ") + c.Said, 0), 0u)
            << w.Messages()[0];
    }
    TPictureWindow w;
    w.Place(800, 800, "load=missing.png\n");
    ASSERT_EQ(w.Messages().size(), 1u);
    EXPECT_NE(w.Messages()[0].find("missing.png"), std::string::npos);
}

TEST(ImageControl, AClickRunsItsAction) {
    TPictureWindow w;
    w.OnAction = [&w](const RHelpAction& a) { w.Handed.push_back(a.Command); };
    w.Place(800, 800, "load=p.png\naction=zoom*1\n");
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w.Image, &press);
    QApplication::sendEvent(w.Image, &release);
    EXPECT_EQ(w.Handed, std::vector<std::string>{"zoom*1"});
}

// A GIF of two frames.
std::string TwoFrameGif() {
    // 1x1, global palette of two colours, a looping extension, two frames of 10 ms.
    const unsigned char bytes[] = {
        'G', 'I',  'F',  '8', '9',  'a',  1,    0,    1,    0,    0x80, 0,   0,   255,  0,
        0,   0,    0,    255, 0x21, 0xFF, 11,   'N',  'E',  'T',  'S',  'C', 'A', 'P',  'E',
        '2', '.',  '0',  3,   1,    0,    0,    0,    0x21, 0xF9, 4,    0,   1,   0,    0,
        0,   0x2C, 0,    0,   0,    0,    1,    0,    1,    0,    0,    2,   2,   0x44, 0x01,
        0,   0x21, 0xF9, 4,   0,    1,    0,    0,    0,    0x2C, 0,    0,   0,   0,    1,
        0,   1,    0,    0,   2,    2,    0x4C, 0x01, 0,    0x3B};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

TEST(GifControl, AnimatesAndTheSameNameDoesNotRestartIt) {
    TStructWindow w;
    w.Dir.Write("a.gif", TwoFrameGif());
    w.Dir.Write("b.gif", TwoFrameGif());
    w.Build("[main]\ntype=form\n[g]\ntype=gif\nload=a.gif\n");
    auto* gif = w.Find<TSkGif>("g");
    ASSERT_NE(gif, nullptr);
    ASSERT_NE(gif->Movie(), nullptr);
    EXPECT_EQ(gif->Movie()->state(), QMovie::Running);
    QMovie* first = gif->Movie();
    gif->LoadGif("a.gif");
    EXPECT_EQ(gif->Movie(), first); // the same animation goes on
    gif->LoadGif("b.gif");
    EXPECT_EQ(gif->GifName, "b.gif");
    EXPECT_EQ(gif->Movie()->state(), QMovie::Running);
    EXPECT_TRUE(w.Messages().empty());
}

TEST(GifControl, ABadGifIsNamed) {
    TStructWindow w;
    w.Dir.Write("bad.gif", "GIF89a");
    w.Build("[main]\ntype=form\n[g]\ntype=gif\nload=bad.gif\n");
    EXPECT_EQ(w.Find<TSkGif>("g")->Movie(), nullptr);
    ASSERT_EQ(w.Messages().size(), 1u);
    EXPECT_EQ(w.Messages()[0].rfind("Рисунок не прочитан: bad.gif", 0), 0u);
}

TEST(PicControl, ShowsTheSkinPictureOfItsThemeObject) {
    TStructWindow w;
    w.Dir.Write("logo.png", PngBytes(20, 10, Qt::green));
    w.File("my.skin", "[pictures]\nlogo = logo.png\n[style]\n*[theme=\"x\"] { color: red; }\n");
    w.Build(
        "[main]\ntype=form\nskin=my.skin\n[p]\ntype=pic\nskin=logo\n[q]\ntype=pic\nskin=none\n");
    auto* pic = w.Find<TSkPic>("p");
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->Current().size(), QSize(20, 10));
    EXPECT_TRUE(w.Find<TSkPic>("q")->Current().isNull());
}

} // namespace
