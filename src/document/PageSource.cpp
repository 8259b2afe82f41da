#include "document/PageSource.h"

#include "platform/Codec1251.h"
#include "platform/ConvertError.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextObjectInterface>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

// The picture a page names, as the view's own handler finds it: through the document's
// resources (the archive), never from the disk by itself.
QImage PictureOf(QTextDocument* document, const QTextImageFormat& format) {
    const QVariant data = document->resource(QTextDocument::ImageResource, QUrl(format.name()));
    if (data.userType() == QMetaType::QImage)
        return data.value<QImage>();
    if (data.userType() == QMetaType::QPixmap)
        return data.value<QPixmap>().toImage();
    if (data.userType() == QMetaType::QByteArray)
        return QImage::fromData(data.toByteArray());
    return {};
}

} // namespace

QSize PrintedPictureSize(QSize part, QSizeF target) {
    const double most = kMaxPrintPicturePixelsPerPagePixel;
    const double width =
        std::max(1.0, std::min<double>(part.width(), std::ceil(target.width() * most)));
    const double height =
        std::max(1.0, std::min<double>(part.height(), std::ceil(target.height() * most)));
    return QSize(static_cast<int>(width), static_cast<int>(height));
}

// Pictures of the clone: sized as the view sizes them, and drawn only where the painter's clip
// meets them.
class TClippedPictures : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    explicit TClippedPictures(QObject* parent) : QObject(parent) {}

    QSizeF intrinsicSize(QTextDocument* document, int, const QTextFormat& format) override {
        const QTextImageFormat image = format.toImageFormat();
        const bool hasWidth = image.hasProperty(QTextFormat::ImageWidth);
        const bool hasHeight = image.hasProperty(QTextFormat::ImageHeight);
        QSizeF size(image.width(), image.height());
        if (hasWidth && hasHeight)
            return QSizeF(std::round(size.width()), std::round(size.height()));
        const QImage picture = PictureOf(document, image);
        // A picture that cannot be had keeps the place of Qt's missing-picture mark.
        const QSizeF own = picture.isNull() ? QSizeF(16, 16) : picture.deviceIndependentSize();
        if (!hasWidth && !hasHeight)
            return own;
        if (!hasWidth)
            size.setWidth(own.height() > 0 ? std::round(size.height() * own.width() / own.height())
                                           : 0);
        else
            size.setHeight(own.width() > 0 ? std::round(size.width() * own.height() / own.width())
                                           : 0);
        return size;
    }

    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int,
                    const QTextFormat& format) override {
        if (painter->hasClipping() && !painter->clipBoundingRect().intersects(rect))
            return;
        const QImage picture = PictureOf(document, format.toImageFormat());
        if (picture.isNull() || rect.isEmpty())
            return;
        // A page's recording keeps every picture drawn on it whole (a picture stretched over
        // fifty pages was recorded fifty times): only the part on the page is drawn, at most
        // kMaxPrintPicturePixelsPerPagePixel pixels for each page pixel it covers.
        const QRectF shown =
            painter->hasClipping() ? rect.intersected(painter->clipBoundingRect()) : rect;
        if (shown.isEmpty())
            return;
        const double sx = picture.width() / rect.width();
        const double sy = picture.height() / rect.height();
        const QRect part =
            QRectF((shown.left() - rect.left()) * sx, (shown.top() - rect.top()) * sy,
                   shown.width() * sx, shown.height() * sy)
                .toAlignedRect()
                .intersected(picture.rect());
        if (part.isEmpty())
            return;
        const QRectF target(rect.left() + part.left() / sx, rect.top() + part.top() / sy,
                            part.width() / sx, part.height() / sy);
        const QSize most = PrintedPictureSize(part.size(), target.size());
        QImage piece = picture.copy(part);
        if (piece.size() != most)
            piece = piece.scaled(most, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        painter->drawImage(target, piece);
    }
};

TPageSource::TPageSource() {
    Layout = QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 15, 15, 15),
                         QPageLayout::Millimeter);
}

TPageSource::~TPageSource() {
    Clear();
}

void TPageSource::Clear() {
    Pictures.clear();
    delete Clone.data();
}

void TPageSource::SetPaper(const QPageLayout& layout, int resolution) {
    Layout = layout;
    Resolution = resolution > 0 ? resolution : 1200;
}

void TPageSource::SetPrintScale(double scale) {
    Scale = std::clamp(scale, kMinPrintScale, kMaxPrintScale);
}

QSize TPageSource::PaperSize() const {
    return Layout.fullRectPixels(Resolution).size();
}

QPoint TPageSource::PrintableOffset() const {
    return Layout.paintRectPixels(Resolution).topLeft();
}

QSize TPageSource::PrintableSize() const {
    return Layout.paintRectPixels(Resolution).size();
}

const QPicture& TPageSource::Page(int n) const {
    static const QPicture blank;
    if (n < 0 || n >= PageCount())
        return blank;
    return Pictures[static_cast<size_t>(n)];
}

bool TPageSource::Preview(const QTextDocument& document) {
    bool stop = false;
    if (OnProgress)
        OnProgress(0, stop);
    if (stop)
        return false;
    Clear();
    // The clone asks its parent for pictures and style sheets it has not got (Qt's rule for a
    // document whose parent is a document), so the archive serves the pages as it serves the view.
    Clone = document.clone(const_cast<QTextDocument*>(&document));
    Clone->documentLayout()->registerHandler(QTextFormat::ImageObject, new TClippedPictures(Clone));
    const QRectF printable = Layout.paintRect(QPageLayout::Inch);
    PageWidth = printable.width() * kPagePixelsPerInch / Scale;
    PageHeight = printable.height() * kPagePixelsPerInch / Scale;
    Clone->setPageSize(QSizeF(PageWidth, PageHeight));
    const int count = Clone->pageCount();
    Pictures.reserve(static_cast<size_t>(count));
    for (int n = 0; n < count; ++n) {
        if (OnProgress)
            OnProgress(0, stop);
        if (stop)
            return false;
        QPicture picture;
        QPainter painter(&picture);
        stop = !DrawPage(painter, n);
        painter.end();
        Pictures.push_back(std::move(picture));
        if (stop)
            return false;
    }
    return true;
}

bool TPageSource::DrawPage(QPainter& painter, int n) {
    if (Clone) {
        painter.save();
        painter.scale(Scale, Scale);
        const QRectF page(0, n * PageHeight, PageWidth, PageHeight);
        painter.translate(0, -page.top());
        painter.setClipRect(page);
        QAbstractTextDocumentLayout::PaintContext context;
        // Qt also draws the last line of the page before when its paragraph goes on here; the
        // painter's clip keeps it off the page (a PDF still holds its text, outside the
        // printable area).
        context.clip = page;
        context.palette.setColor(QPalette::Text, Qt::black);
        Clone->documentLayout()->draw(&painter, context);
        painter.restore();
    } else if (n >= 0 && n < PageCount()) {
        painter.drawPicture(0, 0, Pictures[static_cast<size_t>(n)]);
        return true; // the recorded page holds its header already
    }
    bool stop = false;
    if (OnPrintHeader) {
        painter.save();
        const QRectF printable = Layout.paintRect(QPageLayout::Inch);
        const double unit = kPagePixelsPerInch;
        painter.translate(-printable.left() * unit, -printable.top() * unit);
        OnPrintHeader(painter, n + 1, static_cast<int>(std::lround(printable.right() * unit)),
                      static_cast<int>(std::lround(printable.bottom() * unit)), stop);
        painter.restore();
    }
    return !stop;
}

bool TPageSource::Print(QPagedPaintDevice& device, int first, int last) {
    QPainter painter;
    if (!painter.begin(&device))
        throw EInOutError(cp1251::FromUtf8("Не удалось начать печать"));
    const bool done = Print(device, painter, first, last, false);
    painter.end();
    return done;
}

bool TPageSource::Print(QPagedPaintDevice& device, QPainter& painter, int first, int last,
                        bool pageBefore, int* printed) {
    first = std::max(first, 1);
    last = std::min(last, PageCount());
    // Page pixels to the device's dots.
    const double dots = device.logicalDpiX() / kPagePixelsPerInch;
    bool stop = false;
    for (int page = first; page <= last && !stop; ++page) {
        if (OnProgress)
            OnProgress(page, stop);
        if (stop)
            break;
        if (pageBefore)
            device.newPage();
        pageBefore = true;
        painter.save();
        painter.scale(dots, dots);
        stop = !DrawPage(painter, page - 1);
        painter.restore();
        if (printed)
            ++*printed;
    }
    return !stop;
}

#include "PageSource.moc"
