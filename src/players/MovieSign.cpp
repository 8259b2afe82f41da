/*
 * An overlay for a movie's area that ignores the mouse and takes no focus, hidden until
 * ShowLoading or ShowFailure shows it and hidden again by Clear. While loading it draws a busy
 * wheel beside its text. The Wheel timer calls Turn, which advances Angle and repaints, and
 * showEvent and hideEvent start and stop that timer so it runs only while the sign is visible.
 * paintEvent centres a translucent rounded plate sized to the wrapped text plus the wheel.
 */
#include "players/MovieSign.h"

#include "platform/Codec1251.h"
#include "platform/QtText.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

constexpr int kTurnMs = 80; // a wheel step; it turns only while it shows
constexpr int kStepDegrees = 30;
constexpr int kWheel = 28; // the wheel's size in pixels
constexpr int kPadding = 14;

} // namespace

TMovieSign::TMovieSign(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    Wheel.setInterval(kTurnMs);
    connect(&Wheel, &QTimer::timeout, this, [this] { Turn(); });
    hide();
}

void TMovieSign::ShowLoading() {
    Loading = true;
    Shown = cp1251::FromUtf8("Загрузка ролика…");
    show();
    raise();
    // show() leaves the sign invisible while an ancestor is hidden; the wheel then starts from
    // showEvent once the sign appears.
    if (isVisible())
        Wheel.start();
    update();
}

void TMovieSign::ShowFailure(const std::string& text) {
    Loading = false;
    Wheel.stop();
    Shown = text;
    show();
    raise();
    update();
}

void TMovieSign::Clear() {
    Loading = false;
    Wheel.stop();
    Shown.clear();
    hide();
}

void TMovieSign::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (Loading)
        Wheel.start();
}

void TMovieSign::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    Wheel.stop();
}

void TMovieSign::Turn() {
    // Twelve 30-degree steps make a turn: at 80 ms a step, one full turn takes 960 ms.
    Angle = (Angle + kStepDegrees) % 360;
    update();
}

void TMovieSign::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QString text = ToQString(Shown);
    const QFontMetrics metrics(font());
    // A dark plate in the middle, wide enough for the text (wrapped to the area) and the wheel.
    const int room = std::max(40, width() - 2 * kPadding);
    const int wheel = Loading ? kWheel + kPadding : 0;
    // For a 400-pixel-wide sign while loading, room is 372 and wheel is 42, so the text wraps
    // within 372 - 28 - 42 = 302 pixels.
    const QRect textBox = metrics.boundingRect(QRect(0, 0, room - 2 * kPadding - wheel, 10000),
                                               Qt::AlignCenter | Qt::TextWordWrap, text);
    const int plateWidth = std::min(room, textBox.width() + wheel + 2 * kPadding);
    const int plateHeight =
        std::min(height() - 2, std::max(textBox.height(), Loading ? kWheel : 0) + 2 * kPadding);
    QRect plate(0, 0, plateWidth, plateHeight);
    plate.moveCenter(rect().center());
    QPainterPath path;
    path.addRoundedRect(plate, 8, 8);
    painter.fillPath(path, QColor(20, 20, 20, 200));

    QRect textArea = plate.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    if (Loading) {
        const QRect wheelBox(textArea.left(), plate.center().y() - kWheel / 2, kWheel, kWheel);
        // Twelve spokes, the newest brightest: the classic busy wheel.
        for (int i = 0; i < 12; ++i) {
            painter.save();
            painter.translate(wheelBox.center());
            painter.rotate(Angle - i * kStepDegrees);
            // Each spoke is 18 alpha fainter than the one before, from 255 for the newest down to
            // 57 for the twelfth.
            QColor spoke(255, 255, 255, 255 - i * 18);
            painter.setPen(QPen(spoke, 3, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(QPointF(0, -kWheel / 2.0 + 2), QPointF(0, -kWheel / 4.0));
            painter.restore();
        }
        textArea.setLeft(wheelBox.right() + kPadding);
    }
    painter.setPen(Qt::white);
    painter.drawText(
        textArea,
        Qt::AlignVCenter | (Loading ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::TextWordWrap, text);
}
