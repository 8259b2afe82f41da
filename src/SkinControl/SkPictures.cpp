/*
 * Pictures in windows: TSkImage shows a still picture read from the disc and may scale it to fit
 * its parent, TSkGif plays an animated GIF, and TSkPic paints a skin picture found by the
 * control's theme name. The picture memory of all controls is counted in one total,
 * gControlPixels, through a TPixelShare held by each control. A picture whose header or decoded
 * size would push that total past kMaxControlPixels is not shown, and a message says so once until
 * some share is released. TSkImage always fits from the unscaled file, read again, and centres
 * itself in its parent, whose resizes it watches.
 */
#include "SkinControl/SkPictures.h"

#include "archive/DiscFiles.h"

#include "archive/Archive.h"
#include "archive/BmpCodec.h"
#include "archive/JpegCodec.h"
#include "archive/Utils.h"
#include "document/Pictures.h"
#include "platform/Codec1251.h"
#include "platform/Controls.h"
#include "platform/HostPath.h"
#include "platform/PathNames.h"
#include "platform/QtText.h"
#include "platform/Services.h"
#include "platform/Theme.h"

#include <QBuffer>
#include <QEvent>
#include <QImageReader>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QSaveFile>
#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

std::string Ru(const char* utf8) {
    return cp1251::FromUtf8(utf8);
}

// The pixels of a picture as the codecs take them.
TBitmap ToBitmap(const QImage& picture) {
    // ARGB32 fixes the layout at four bytes per pixel whatever the source format, so rows can be
    // copied as raw bytes.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    TBitmap bitmap(argb.width(), argb.height());
    for (int y = 0; y < argb.height(); ++y)
        std::memcpy(bitmap.Row(y), argb.constScanLine(y),
                    static_cast<size_t>(bitmap.BytesPerLine()));
    return bitmap;
}

int64_t gControlPixels = 0; // controls live in the GUI thread
bool gBudgetSaid = false;   // the budget's message shown since a share was last let go

int64_t Pixels(QSize size) {
    // Width times height is computed in 64 bits, since 50,000 by 50,000 gives 2.5 billion, more
    // than an int holds. An invalid size counts as 0.
    return size.isValid() ? int64_t{size.width()} * size.height() : 0;
}

// A picture's size from its header, before any pixel is decoded; invalid when it cannot be told.
QSize HeaderSize(const std::string& bytes) {
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    // Only the header is read. When the format cannot tell its size, the result is invalid, and
    // the caller then checks the decoded picture instead.
    return QImageReader(&buffer).size();
}

// The screen a GIF's frames are drawn on, from its header; empty for any other picture.
QSize GifScreenSize(const std::string& bytes) {
    if (bytes.size() < 10 || bytes.compare(0, 4, "GIF8") != 0)
        return {};
    const auto byte = [&bytes](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    // The GIF logical screen's width and height are little-endian 16-bit values at bytes 6 to 9. A
    // short buffer, or one without the GIF8 signature, gives an empty size.
    return QSize(byte(6) | byte(7) << 8, byte(8) | byte(9) << 8);
}

void SayOverBudget(const std::string& name) {
    // However many pictures are refused, one message is shown, until TPixelShare's destructor
    // resets the flag.
    if (gBudgetSaid)
        return;
    gBudgetSaid = true;
    Dialogs().ShowMessage(Ru("Рисунков в окнах больше, чем можно показать (до ") +
                          std::to_string(kMaxControlPixels / 1'000'000) +
                          Ru(" млн точек); не показан, среди прочих: ") + name);
}

// The largest size of a picture's proportions within pixels.
QSize BoundedSize(QSize size, int64_t pixels) {
    if (Pixels(size) <= pixels)
        return size;
    // Both sides shrink by the square root of the ratio, so the area meets the bound. Example:
    // 4000 by 3000 (12 million) bounded to 3 million gives k = 0.5 and 2000 by 1500. The minimum
    // of 1 keeps a thin picture from vanishing.
    const double k = std::sqrt(static_cast<double>(pixels) / static_cast<double>(Pixels(size)));
    return QSize(std::max(1, static_cast<int>(size.width() * k)),
                 std::max(1, static_cast<int>(size.height() * k)));
}

QImage DecodeNamed(const std::string& name, const std::string& bytes) {
    try {
        return DecodePicture(bytes);
    } catch (const EPictureError& error) {
        // Decoding errors and memory exhaustion are reported here and give a null image. Any other
        // exception passes on to the caller.
        Dialogs().ShowMessage(Ru("Рисунок не прочитан: ") + name + ": " + error.what());
    } catch (const std::bad_alloc&) {
        Dialogs().ShowMessage(Ru("Рисунок не прочитан: ") + name + ": " + Ru("не хватает памяти"));
    }
    return {};
}

} // namespace

// ---- TPixelShare ----

TPixelShare::~TPixelShare() {
    if (Pixels > 0)
        gBudgetSaid = false;
    gControlPixels -= Pixels;
}

bool TPixelShare::Fits(int64_t pixels) const {
    // The total is counted as if this share held the new amount instead of its current one.
    // Example: with 10 million in use, 2 of them this share's, and a limit of 12 million, 4
    // million fits (10 - 2 + 4 = 12). A negative request never fits.
    return pixels >= 0 && gControlPixels - Pixels + pixels <= kMaxControlPixels;
}

bool TPixelShare::Resize(int64_t pixels) {
    if (!Fits(pixels))
        return false;
    gControlPixels += pixels - Pixels;
    Pixels = pixels;
    return true;
}

int64_t TPixelShare::InUse() {
    return gControlPixels;
}

TFitSize FitSize(int w0, int h0, int pw, int ph, double minScale, double maxScale) {
    // A zero parent side or a zero picture width gives a factor of 0, which callers take to mean
    // nothing is fitted.
    if (pw == 0 || ph == 0 || (w0 == 0 && h0 == 0) || w0 == 0)
        return {};
    // The picture is scaled to the parent's width first, bounded by minScale and maxScale where
    // these are nonzero, then shrunk again if it is too tall. Example: 400 by 300 in a 200 by 100
    // parent gives s = 0.5 and 200 by 150; that is too tall, r = 100/150, and the size is 134 by
    // 100, rounded up.
    double s = static_cast<double>(pw) / w0;
    if (minScale != 0 && s < minScale)
        s = minScale;
    if (maxScale != 0 && s > maxScale)
        s = maxScale;
    double w = w0 * s, h = h0 * s;
    double factor = s;
    if (h > ph) {
        const double r = ph / h;
        w *= r;
        h *= r;
        factor = r;
    }
    if (factor == 0)
        return {};
    return {factor, ClampCoordinate(static_cast<int64_t>(std::ceil(w))),
            ClampCoordinate(static_cast<int64_t>(std::ceil(h)))};
}

QImage ReadDiscPicture(const std::string& name) {
    const TPack pack(name);
    if (pack.Empty())
        return {};
    return DecodeNamed(name, pack.Content());
}

QImage ReadDiscPicture(const std::string& name, const TPixelShare& share) {
    const TPack pack(name);
    if (pack.Empty())
        return {};
    // Sized from the header first: a picture past the budget is never decoded.
    if (const QSize declared = HeaderSize(pack.Content());
        declared.isValid() && !share.Fits(Pixels(declared))) {
        SayOverBudget(name);
        return {};
    }
    QImage picture = DecodeNamed(name, pack.Content());
    // The decoded size is checked too, for a header that gave none. Only Fits is asked, so the
    // share itself is left unchanged.
    if (!share.Fits(Pixels(picture.size()))) {
        SayOverBudget(name);
        return {};
    }
    return picture;
}

bool WriteChosenFile(const std::string& target, std::string_view bytes) {
    // Written beside the target and renamed over it only when complete: a failure never leaves
    // a half-written file in place of an existing one.
    QSaveFile out(QString::fromStdString(ToHostPath(target)));
    const auto size = static_cast<qint64>(bytes.size());
    const bool written =
        out.open(QIODevice::WriteOnly) && out.write(bytes.data(), size) == size && out.commit();
    if (!written)
        Dialogs().ShowMessage(Ru("Не удалось сохранить файл ") + target + "\r\n" +
                              FromQString(out.errorString()));
    return written;
}

void PictureToWallpaperFile(const QImage& picture, const std::string& fileName) {
    if (picture.isNull() || !MayChangeWallpaper())
        return;
    const std::string target = WindowsDir() + fileName;
    if (!WriteChosenFile(target, EncodeBmp(ToBitmap(picture))))
        return;
    const std::string failure = SetWallpaper(target, false);
    if (!failure.empty())
        Dialogs().ShowMessage(Ru("Не удалось установить рисунок рабочего стола: ") + failure);
}

// ---- TSkImage ----

TSkImage::TSkImage(QWidget* parent) : QWidget(parent) {
    WatchParent();
}

void TSkImage::WatchParent() {
    // A parent that changes size fits the picture again, as the control's own resize does.
    if (Watched == parentWidget())
        return;
    if (Watched)
        Watched->removeEventFilter(this);
    Watched = parentWidget();
    if (Watched)
        Watched->installEventFilter(this);
}

bool TSkImage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Watched && event->type() == QEvent::Resize)
        Refit();
    return QWidget::eventFilter(watched, event);
}

void TSkImage::LoadPicture(const std::string& name) {
    if (name.empty() || name == PictureName)
        return;
    PictureName = name;
    QImage picture = ReadDiscPicture(name, Share);
    // LoadedWidth and LoadedHeight keep the unscaled size, from which NeedsRefit and FitAfterKeys
    // fit. A failed read leaves them at 0, which turns fitting off.
    LoadedWidth = picture.width();
    LoadedHeight = picture.height();
    {
        // Holding Fitting keeps the resize below from running Refit through resizeEvent while the
        // old picture is still kept.
        const QScopedValueRollback guard(Fitting, true);
        if (FitPicture(picture))
            resize(FittedSize);
    }
    // Keep takes the budget share for the copy it stores. A copy too large for the budget is
    // dropped, with the message.
    Keep(std::move(picture), FittedSize);
    Refit(); // centred in its parent
    RelayoutParent();
}

void TSkImage::RelayoutParent() {
    QWidget* parent = parentWidget();
    if (!parent || GetAlign(parent) != TAlign::Client)
        return;
    SetAlign(parent, TAlign::None);
    SetWidth(parent, parent->width() + 1);
    SetWidth(parent, parent->width() - 1);
    SetAlign(parent, TAlign::Client);
}

void TSkImage::SetScale(bool flag) {
    Scale = flag;
    if (!flag)
        return;
    QImage copy = Picture;
    bool changed = false;
    {
        const QScopedValueRollback guard(Fitting, true);
        changed = FitPicture(copy);
    }
    if (changed)
        Keep(std::move(copy), FittedSize);
    Refit();
}

void TSkImage::Keep(QImage picture, QSize size) {
    // Pixels are counted for the stored copy, not for the size it is drawn at: a 4000 by 3000
    // image drawn at 400 by 300 counts 12 million.
    if (!picture.isNull() && !Share.Resize(Pixels(picture.size()))) {
        SayOverBudget(PictureName);
        picture = QImage();
    }
    if (picture.isNull()) {
        // A null picture gives the share back and clears DrawnSize.
        Share.Resize(0);
        size = QSize();
    }
    Picture = std::move(picture);
    DrawnSize = size;
    update();
}

bool TSkImage::FitPicture(QImage& picture) {
    // FittedSize starts as the picture's own size, so when nothing is fitted, Keep gets the
    // natural size.
    FittedSize = picture.size();
    const QWidget* parent = parentWidget();
    if (!Scale || !parent || picture.isNull())
        return false;
    const TFitSize fit = FitSize(picture.width(), picture.height(), parent->width(),
                                 parent->height(), MinScale, MaxScale);
    if (fit.Factor == 0)
        return false;
    const QSize before = picture.size();
    const QSize target(fit.Width, fit.Height);
    {
        const QScopedValueRollback guard(Fitting, true);
        resize(target);
    }
    FittedSize = target;
    // A fit to a vast panel keeps a smaller copy, drawn stretched (a 16,000-pixel panel asked
    // for a gigabyte).
    const QSize kept = BoundedSize(target, kMaxFittedPixels);
    // Qt's smooth scaling is the linear filter.
    if (fit.Factor != 1 || kept != before)
        picture = picture.scaled(kept, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // True when the drawn size changes or the picture was rescaled, which tells callers to Keep
    // the new copy.
    return target != DrawnSize || kept != before;
}

bool TSkImage::NeedsRefit() const {
    const QWidget* parent = parentWidget();
    // The target size is computed from the unscaled size without reading the file, so the disc is
    // read again only when that size differs from DrawnSize.
    if (!IsShown(this) || !Scale || LoadedWidth == 0 || LoadedHeight == 0 || !parent)
        return false;
    const TFitSize fit =
        FitSize(LoadedWidth, LoadedHeight, parent->width(), parent->height(), MinScale, MaxScale);
    return fit.Factor != 0 && QSize(fit.Width, fit.Height) != DrawnSize;
}

void TSkImage::FitAfterKeys() {
    const QWidget* parent = parentWidget();
    if (!Scale || PictureName.empty() || LoadedWidth == 0 || LoadedHeight == 0 || !parent)
        return;
    const TFitSize fit =
        FitSize(LoadedWidth, LoadedHeight, parent->width(), parent->height(), MinScale, MaxScale);
    if (fit.Factor == 0 || QSize(fit.Width, fit.Height) == DrawnSize)
        return;
    // The file is read again so that the fit starts from the full picture, not from the smaller
    // copy kept.
    QImage picture = ReadDiscPicture(PictureName, Share);
    {
        const QScopedValueRollback guard(Fitting, true);
        FitPicture(picture);
    }
    Keep(std::move(picture), FittedSize);
    Refit(); // centred in its parent
}

void TSkImage::Refit() {
    // The resize made by FitPicture raises a resize event, and resizeEvent calls Refit again. This
    // guard stops that recursion.
    if (Fitting)
        return;
    const QScopedValueRollback guard(Fitting, true);
    if (QWidget* parent = parentWidget())
        move((parent->width() - width()) / 2, (parent->height() - height()) / 2);
    if (PictureName.empty() || !NeedsRefit())
        return;
    // Always from the unscaled picture, never from a scaled copy.
    QImage picture = ReadDiscPicture(PictureName, Share);
    if (FitPicture(picture))
        Keep(std::move(picture), FittedSize);
    // Centred again, since the fit may have changed the control's size.
    if (QWidget* parent = parentWidget())
        move((parent->width() - width()) / 2, (parent->height() - height()) / 2);
}

void TSkImage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    WatchParent();
    Refit();
}

void TSkImage::SuspendScale() {
    SavedScale = Scale;
    Scale = false;
    Suspended = true;
}

void TSkImage::ResumeScale() {
    if (!Suspended)
        return;
    Suspended = false;
    SetScale(SavedScale);
}

void TSkImage::SavePictureAs() {
    if (PictureName.empty())
        return;
    const std::string target =
        Dialogs().SaveFileDialog(paths::FileNameOf(paths::WithoutExtension(PictureName)) + ".jpg",
                                 "jpg", "*.jpg|*.jpg|*.*|*.*");
    if (target.empty())
        return;
    const QImage picture = ReadDiscPicture(PictureName);
    if (picture.isNull())
        return;
    WriteChosenFile(target, EncodeJpeg(ToBitmap(picture), 90));
}

void TSkImage::SetAsWallpaper() {
    if (!PictureName.empty())
        PictureToWallpaperFile(ReadDiscPicture(PictureName), "wallp.bmp");
}

void TSkImage::paintEvent(QPaintEvent*) {
    if (Picture.isNull())
        return;
    QPainter painter(this);
    const QSize size = DrawnSize.isValid() ? DrawnSize : Picture.size();
    QPoint at(0, 0);
    if (Center)
        at = QPoint((width() - size.width()) / 2, (height() - size.height()) / 2);
    // Equal sizes are drawn pixel for pixel. Otherwise the kept copy is stretched smoothly to
    // DrawnSize, for example a copy bounded by kMaxFittedPixels.
    if (size == Picture.size()) {
        painter.drawImage(at, Picture);
    } else {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(at, size), Picture);
    }
}

void TSkImage::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // A left press is recorded so that a release over the control counts as a click. With a
        // mouse-down hook, the press still counts but goes no further.
        Pressed = true;
        if (Events.OnMouseDown) {
            FireEvent(Events.OnMouseDown, event);
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void TSkImage::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = Pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    Pressed = false;
    if (click)
        FireEvent(Events.OnClick);
}

// ---- TSkGif ----

TSkGif::TSkGif(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

TSkGif::~TSkGif() {
    if (Animation)
        Animation->stop();
    setMovie(nullptr);
}

void TSkGif::LoadGif(const std::string& name) {
    if (name.empty() || name == GifName)
        return;
    GifName = name;
    if (Animation)
        Animation->stop();
    // The label lets go of the movie before the movie, and then the buffer it reads from, are
    // freed. The buffer must outlive the movie.
    setMovie(nullptr);
    Animation.reset();
    Bytes.reset();
    Share.Resize(0);
    const TPack pack(name);
    if (pack.Empty())
        return;
    auto buffer = std::make_unique<QBuffer>();
    // setData copies the bytes, so the buffer does not depend on the pack, which goes when this
    // method returns.
    buffer->setData(pack.Data(), static_cast<qsizetype>(pack.Size()));
    buffer->open(QIODevice::ReadOnly);
    // The size from the header, before any frame takes memory.
    {
        QImageReader probe(buffer.get());
        // Frames are drawn on the animation's screen, which its first frame may not fill.
        const QSize size = probe.size().expandedTo(GifScreenSize(pack.Content()));
        std::string why;
        if (!probe.canRead())
            why = FromQString(probe.errorString());
        else
            try {
                CheckPictureSize(size.width(), size.height());
            } catch (const EPictureError& error) {
                why = error.what();
            }
        if (!why.empty()) {
            Dialogs().ShowMessage(Ru("Рисунок не прочитан: ") + name + ": " + why);
            return;
        }
        // Three screen-sized images are counted. A refusal leaves the control without an
        // animation.
        if (!Share.Resize(3 * Pixels(size))) {
            SayOverBudget(name);
            return;
        }
        // The probe has moved the buffer's position, and the movie must read from the start.
        buffer->seek(0);
    }
    Bytes = std::move(buffer);
    Animation = std::make_unique<QMovie>(Bytes.get());
    Animation->setCacheMode(QMovie::CacheNone);
    setMovie(Animation.get());
    Animation->start();
}

void TSkGif::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && Events.OnMouseDown)
        FireEvent(Events.OnMouseDown, event);
    else
        QLabel::mousePressEvent(event);
}

// ---- TSkPic ----

TSkPic::TSkPic(QWidget* parent) : QWidget(parent) {
}

QPixmap TSkPic::Current() const {
    const std::string name = ThemeObject(this);
    // The picture is looked up on every paint, so a skin change shows at once. Without a lookup
    // hook or a theme name, nothing is drawn.
    return SkinPicture && !name.empty() ? SkinPicture(name) : QPixmap();
}

void TSkPic::paintEvent(QPaintEvent*) {
    const QPixmap picture = Current();
    if (picture.isNull())
        return;
    QPainter painter(this);
    // Larger than the control: made smaller, its proportions kept.
    const QSize size = picture.size().boundedTo(this->size()) == picture.size()
                           ? picture.size()
                           : picture.size().scaled(this->size(), Qt::KeepAspectRatio);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(
        QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size), picture);
}

void TSkPic::changeEvent(QEvent* event) {
    // A new skin comes as a style change: the picture of the same name may be another one.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::DynamicPropertyChange)
        update();
    QWidget::changeEvent(event);
}

void TSkPic::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && Events.OnMouseDown)
        FireEvent(Events.OnMouseDown, event);
    else
        QWidget::mousePressEvent(event);
}
