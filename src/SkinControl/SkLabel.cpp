/*
 * A plain-text label that can cut its caption at whole words to fit its width, ending it with
 * "...", and can be styled as a link. FullCaption holds the text as set. FitCaption derives the
 * shown text from it again whenever the text, the cut flag, the size or the font changes, so
 * ShownCaption may differ from FullCaption.
 */
#include "SkinControl/SkLabel.h"

#include "platform/QtText.h"
#include "platform/Theme.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>

TSkLabel::TSkLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    SetThemeObject(this, "default");
    ShowWithParent(this);
}

void TSkLabel::SetFullCaption(const std::string& text) {
    FullCaption = text;
    FitCaption();
}

void TSkLabel::SetCutLength(bool on) {
    CutLength = on;
    FitCaption();
}

void TSkLabel::FitCaption() {
    if (FullCaption.empty() || !CutLength) {
        setText(ToQString(FullCaption));
        return;
    }
    const QFontMetrics metrics(font());
    const int room = contentsRect().width();
    auto fits = [&](const std::string& text) {
        return metrics.horizontalAdvance(ToQString(text)) <= room;
    };
    if (fits(FullCaption)) {
        setText(ToQString(FullCaption));
        return;
    }
    // Whole words come off the end until the rest and "..." fit.
    std::string text = FullCaption;
    bool fitting = false;
    do {
        const auto blank = text.rfind(' ');
        // Example: "one two three" that does not fit tries "one two...", then "one...", then "..."
        // alone.
        text.resize(blank == std::string::npos ? 0 : blank);
        fitting = fits(text + "...");
    } while (!fitting && !text.empty());
    // When not even "..." fits, the caption shown so far stays.
    if (fitting)
        setText(ToQString(text + "..."));
}

void TSkLabel::SetUrlStyle(bool on) {
    QFont shape = font();
    QPalette colours = palette();
    if (on) {
        shape.setUnderline(true);
        // The link style is a fixed blue, underlined. Turning it off also clears bold, italic and
        // strike-out and takes the application palette's text colour, so any font style set before
        // is lost.
        colours.setColor(QPalette::WindowText, QColor(0, 0, 255));
        setCursor(Qt::PointingHandCursor);
    } else {
        shape.setBold(false);
        shape.setItalic(false);
        shape.setUnderline(false);
        shape.setStrikeOut(false);
        colours.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
        unsetCursor();
    }
    setFont(shape);
    setPalette(colours);
}

std::string TSkLabel::ShownCaption() const {
    return FromQString(text());
}

void TSkLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    FitCaption();
}

void TSkLabel::mousePressEvent(QMouseEvent* event) {
    QLabel::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || !Events.OnMouseDown)
        return;
    // A click fires no action; the press may still move the window ("moving").
    event->accept();
    FireEvent(Events.OnMouseDown, event);
}

void TSkLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // A new font changes text widths, so the caption is cut again.
    if (event->type() == QEvent::FontChange)
        FitCaption();
}
