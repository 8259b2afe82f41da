/*
 * A frameless, always-on-top splash window that paints a picture centred on the primary screen and
 * can carry a small progress bar. LoadSplashPicture reads a JPEG or BMP file from disc and decodes
 * it into the QImage that SetPicture takes.
 */
#include "engine/Splash.h"

#include "archive/BmpCodec.h"
#include "archive/DiscFiles.h"
#include "archive/JpegCodec.h"
#include "archive/Utils.h"
#include "document/Pictures.h"
#include "platform/Codec1251.h"
#include "platform/ConvertError.h"
#include "platform/HostPath.h"

#include <QGuiApplication>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>

TSplashWindow::TSplashWindow()
    : QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen) {
    // Showing the splash does not take focus from the active window.
    setAttribute(Qt::WA_ShowWithoutActivating);
}

void TSplashWindow::SetPicture(const QImage& picture) {
    Image = picture;
    // The window takes the picture's size and is centred on the primary screen. Without a screen
    // it stays at the origin.
    QRect area(0, 0, Image.width(), Image.height());
    if (QScreen* screen = QGuiApplication::primaryScreen())
        area.moveCenter(screen->geometry().center());
    setGeometry(area);
    update();
}

// The bar is made on the first call, and later calls return the same bar. It runs from 0 to 100
// and is 150 by 16 pixels at the window's top-left corner.
QProgressBar* TSplashWindow::EnsureProgress() {
    if (!Bar) {
        Bar = new QProgressBar(this);
        Bar->setRange(0, 100);
        Bar->setValue(0);
        Bar->setTextVisible(false); // a smooth bar, no percentage text
        Bar->setGeometry(0, 0, 150, 16);
        Bar->show();
    }
    return Bar;
}

void TSplashWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, Image);
}

QImage LoadSplashPicture(const std::string& name) {
    // Only the last four characters are compared, case-insensitively: "logo.JPG" is read as JPEG
    // and anything else as BMP.
    const bool jpeg = cp1251::Lower(name.size() >= 4 ? name.substr(name.size() - 4) : "") == ".jpg";
    // The reader runs in its program folder, so a relative name there is one in that folder.
    const std::string path =
        jpeg ? (IsAbsolutePath(name) ? name : ProgramDir() + name) : ProgramPath(name);
    std::string bytes;
    const auto host = DiscHostFile(path);
    // A missing or unreadable file throws EInOutError naming the file as it was given.
    if (!host || !ReadHostFile(FromHostPath(*host), bytes))
        throw EInOutError(cp1251::FromUtf8("ShowSplash. Не найден файл ") + name);
    const TBitmap bitmap = jpeg ? DecodeJpeg(bytes) : DecodeBmp(bytes);
    return ToQImage(bitmap);
}
