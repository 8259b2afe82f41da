#pragma once
// The picture controls of structure files: the image ("image"), a disc picture that can fit
// itself to its parent, be saved as JPEG or made the desktop wallpaper; the animated GIF ("gif");
// and the themed picture ("pic"), a picture of the skin in effect. Also the picture helpers the
// enlarged picture window shares with them: reading a disc picture with a clear message, writing
// a file the reader chose, and making a picture the wallpaper.

#include "SkinControl/SkControl.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QBuffer;
class QMovie;

// The size a picture of w0 x h0 is fitted to in a parent of pw x ph: its width fills the parent's
// within the scale limits (0: none), unless that makes it taller than the parent, when its
// height fits the parent's. Factor 0: nothing to fit (an empty picture or parent).
struct TFitSize {
    double Factor = 0;
    int Width = 0;
    int Height = 0;
};
TFitSize FitSize(int w0, int h0, int pw, int ph, double minScale, double maxScale);

// Decoded pixels the picture controls ("image", "gif") of every window hold together. A picture
// whose header declares more than is left is never decoded: it is not shown, and one message says
// so. An animation counts three times its screen (its frame, the decoder's canvas and the
// label's copy).
constexpr int64_t kMaxControlPixels = 96'000'000;
// A fitted picture is kept at most this large; a larger fit is drawn stretched from it.
constexpr int64_t kMaxFittedPixels = 24'000'000;

// A control's share of that budget, given back when the control goes.
class TPixelShare {
public:
    TPixelShare() = default;
    ~TPixelShare();
    TPixelShare(const TPixelShare&) = delete;
    TPixelShare& operator=(const TPixelShare&) = delete;
    // Whether the budget has room for pixels once this share is let go.
    bool Fits(int64_t pixels) const;
    // The share made that many pixels; false (nothing changed) when the budget has no room.
    bool Resize(int64_t pixels);
    int64_t Held() const { return Pixels; }
    // All shares together.
    static int64_t InUse();

private:
    int64_t Pixels = 0;
};

// The picture of a disc's name, decoded (any format the decoder knows). A missing name has shown
// the archive's message; a picture that cannot be decoded, or is past the size limits, is shown
// as "Рисунок не прочитан: NAME: why". Both give a null image.
QImage ReadDiscPicture(const std::string& name);
// The same for a control: a picture whose header declares more pixels than the share could take
// is not decoded, and the budget's message names it.
QImage ReadDiscPicture(const std::string& name, const TPixelShare& share);

// Writes bytes to a file the reader chose, replacing it only when complete; a failure is shown
// as "Не удалось сохранить файл NAME" with the reason. True when written.
bool WriteChosenFile(const std::string& target, std::string_view bytes);

// Saves the picture as a BMP file of that name in the Windows folder's stand-in (overwriting),
// records it as the wallpaper, not tiled, and applies it to the desktop; a desktop that cannot
// take it is told in "Не удалось установить рисунок рабочего стола: " and the reason.
void PictureToWallpaperFile(const QImage& picture, const std::string& fileName);

class TSkImage : public QWidget, public TSkControlData {
public:
    explicit TSkImage(QWidget* parent);

    std::string PictureName;
    bool Scale = false;
    double MinScale = 0; // 0: none
    double MaxScale = 0;
    int LoadedWidth = 0;
    int LoadedHeight = 0;
    bool SavedScale = false;
    bool Suspended = false;
    bool Center = false; // the picture drawn centred in the control

    void LoadPicture(const std::string& name);
    void SetScale(bool flag);
    // Fits the picture to the parent (see FitSize); the control takes the fitted size. True when
    // the picture's size changed.
    bool FitPicture(QImage& picture);
    bool NeedsRefit() const;
    // Once all of the image's keys are read: the picture fitted again from its unscaled self, so
    // the limits hold whichever key came first ("scale" before "max_scale" fitted without them).
    void FitAfterKeys();
    void SuspendScale();
    void ResumeScale();
    // Asks for a file name and saves the unscaled picture as JPEG of quality 90.
    void SavePictureAs();
    void SetAsWallpaper();

    // The picture kept (possibly scaled) and the size it is drawn at: larger than the picture
    // only for a fit past kMaxFittedPixels.
    const QImage& Shown() const { return Picture; }
    QSize ShownSize() const { return DrawnSize; }
    int64_t HeldPixels() const { return Share.Held(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Centres the control in its parent, then fits the unscaled picture again when it must.
    void Refit();
    void WatchParent();
    // The parent laid out once more, when it fills its own parent's client area.
    void RelayoutParent();
    // Keeps a picture within the budget (a null one when there is no room), drawn at size.
    void Keep(QImage picture, QSize size);
    QImage Picture;
    QSize DrawnSize;
    QSize FittedSize; // of the last fit
    TPixelShare Share;
    QWidget* Watched = nullptr;
    bool Fitting = false;
    bool Pressed = false;
};

// An animated GIF read through the archive; it animates from construction on.
class TSkGif : public QLabel, public TSkControlData {
public:
    explicit TSkGif(QWidget* parent);
    ~TSkGif() override;
    std::string GifName;
    void LoadGif(const std::string& name);
    QMovie* Movie() const { return Animation.get(); }
    int64_t HeldPixels() const { return Share.Held(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<QBuffer> Bytes;
    std::unique_ptr<QMovie> Animation;
    TPixelShare Share;
};

// The picture of the skin in effect named by the control's theme object; it follows the skin.
class TSkPic : public QWidget, public TSkControlData {
public:
    explicit TSkPic(QWidget* parent);
    // Finds a skin picture by name (set by the engine; a null pixmap when no skin has it).
    std::function<QPixmap(const std::string&)> SkinPicture;
    QPixmap Current() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};
