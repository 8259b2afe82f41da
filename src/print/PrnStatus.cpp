/*
 * TPrnStatusForm runs a layout or a print of a THtmlPrinter inside its own modal loop: Run hooks
 * the page-progress event, posts itself a private event and calls ShowModal; event takes that
 * message once and calls Work, whose result becomes the modal result that ends the loop. PageEvent
 * updates the label and pumps events, so "Отмена" and Esc are seen while the view works.
 * TGoPageForm is a fixed-size dialog with a page spin box that answers Esc from any of its
 * controls and widens itself on its first show when its title does not fit.
 */
#include "print/PrnStatus.h"

#include "SkinControl/SkButtons.h"
#include "SkinControl/SkInputs.h"
#include "SkinControl/SkLabel.h"
#include "platform/Codec1251.h"
#include "platform/Modal.h"
#include "platform/SkinFrame.h"
#include "platform/TitleBar.h"
#include "print/HtmlPrinter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QScopeGuard>

namespace {

// The dialog's own messages that start a run once it is on screen.
constexpr int kPreviewRun = QEvent::User + 22;
// event tells a run from other events by these two types; they must differ from each other and
// from the form's other user events.
constexpr int kPrintRun = QEvent::User + 23;

// The skin controls take Windows-1251 strings; the literals here are UTF-8.
std::string Ru(const char* utf8) {
    return cp1251::FromUtf8(utf8);
}

// Outer bounds for a client area of the given size; the frame adds its border and title bar.
QRect BoundsForClient(int width, int height) {
    // Only the size counts; SetClientSize later adds the frame's share and centres the form.
    return QRect(0, 0, width, height);
}

// Gives the form a client area of that size, its centre where it was.
void SetClientSize(TSkForm& form, int width, int height) {
    const QWidget* client = form.ClientArea();
    // The frame's share is the form's size less the client area's: a form of 261 × 130 around a
    // client of 245 × 94 adds 16 × 36, so asking for 245 × 94 gives bounds of 261 × 130.
    QRect bounds(form.geometry().topLeft(), QSize(width + form.width() - client->width(),
                                                  height + form.height() - client->height()));
    bounds.moveCenter(form.geometry().center());
    form.SetFormBounds(bounds);
}

} // namespace

TPrnStatusForm::TPrnStatusForm(QWidget* owner) : TSkForm(owner, BoundsForClient(245, 94)) {
    SetCaption(Ru("Статус"));
    SetSizeable(false);
    // Minimise and maximise, no system menu; the frame's close icon.
    TBorderIcons icons = SkinForm->BorderIcons();
    icons.SystemMenu = false;
    icons.Close = icons.Minimize = icons.Maximize = true;
    SkinForm->SetBorderIcons(icons);
    // Application modal, so no other window takes input while a run holds the program inside
    // processEvents.
    setWindowModality(Qt::ApplicationModal);
    // Esc cancels the run instead of closing the window under it.
    SetEscClose(false);
    QWidget* client = ClientArea();
    Message = new TSkLabel(client);
    Message->setGeometry(8, 24, 233, 13);
    Message->setAlignment(Qt::AlignCenter);
    // A placeholder until the first progress event sets the real text.
    Message->SetFullCaption("XXXXXXXX");
    CancelButton = new TSkButton(client);
    CancelButton->SetCaption(Ru("Отмена"));
    CancelButton->setGeometry(88, 56, 75, 25);
    QObject::connect(CancelButton, &QToolButton::clicked, this, [this] { CancelButtonClick(); });
    SetClientSize(*this, 245, 94);
}

TPrnStatusForm::~TPrnStatusForm() = default;

void TPrnStatusForm::CancelButtonClick() {
    // Only a flag: the run stops at its next page event, and Work turns the flag into a cancel
    // result.
    Canceled = true;
}

void TPrnStatusForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        CancelButtonClick();
    else
        TSkForm::keyPressEvent(event);
}

void TPrnStatusForm::PageEvent(int page, bool& stop) {
    // A cancelled run is stopped before the label changes. Page 0 shows the formatting stage, any
    // other number the page worked on.
    if (Canceled) {
        stop = true;
        return;
    }
    Message->SetFullCaption(page != 0 ? Ru("Номер страницы ") + std::to_string(page)
                                      : Ru("Форматирование"));
    Message->repaint();
    // The dialog paints, and "Отмена" can be pressed, while the view works.
    QCoreApplication::processEvents();
}

void TPrnStatusForm::DoPreview(THtmlPrinter& viewer, bool& cancelled) {
    Run(viewer, kPreviewRun, cancelled);
}

void TPrnStatusForm::DoPrint(THtmlPrinter& viewer, int first, int last, bool& cancelled) {
    FirstPage = first;
    LastPage = last;
    Run(viewer, kPrintRun, cancelled);
}

void TPrnStatusForm::Run(THtmlPrinter& viewer, int kind, bool& cancelled) {
    Viewer = &viewer;
    // The hook sits in the page source only for the run; the guard removes it on return or
    // exception, so a later layout without the dialog never calls into a dialog that may be gone.
    viewer.Source().OnProgress = [this](int page, bool& stop) { PageEvent(page, stop); };
    const auto detach = qScopeGuard([&viewer] { viewer.Source().OnProgress = nullptr; });
    // Pending lets the posted event do the work at most once: inside the modal loop if it delivers
    // it, or through sendPostedEvents below if ShowModal returned first.
    Pending = true;
    QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(kind)));
    ShowModal();
    // A modal run that ended before the loop took the message up (a run without a screen)
    // still does the work.
    if (Pending)
        QCoreApplication::sendPostedEvents(this, kind);
    // Work's modal result decides: cancel when "Отмена" was pressed or the view's call returned
    // false.
    cancelled = ModalResult() == kResultCancel;
}

bool TPrnStatusForm::event(QEvent* event) {
    const int kind = event->type();
    if (kind != kPreviewRun && kind != kPrintRun)
        return TSkForm::event(event);
    // A second delivery finds Pending false and does nothing; the event is consumed either way.
    if (Pending) {
        Pending = false;
        GuardedCall([this, kind] { Work(kind); });
    }
    return true;
}

void TPrnStatusForm::Work(int kind) {
    bool done = false;
    // The guard sets the modal result even when Preview or Print throws, so the modal loop still
    // ends.
    const auto finish = qScopeGuard(
        [this, &done] { SetModalResult(Canceled || !done ? kResultCancel : kResultOk); });
    if (kind == kPreviewRun) {
        done = Viewer->Preview();
    } else {
        // Print returns false for a cancel by the progress event or a refused save dialog.
        done = Viewer->Print(FirstPage, LastPage);
        // A refused file name ends the whole run, as "Отмена" does.
        if (!done)
            Canceled = true;
    }
}

// The form's font is bold Tahoma at 11 pixels; the buttons get the same face without bold.
TGoPageForm::TGoPageForm(QWidget* owner) : TSkForm(owner, BoundsForClient(231, 138)) {
    SetCaption(Ru("Перейти на страницу"));
    SetDialogMode(true);
    SetSizeable(false);
    QFont font(QStringLiteral("Tahoma"));
    font.setBold(true);
    font.setPixelSize(11);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    QWidget* client = ClientArea();
    lbIMessage = new TSkLabel(client);
    lbIMessage->setGeometry(8, 8, 217, 13);
    lbIMessage->setAlignment(Qt::AlignCenter);
    lbIMessage->SetFullCaption(Ru("Перейти на страницу"));
    Group = new QGroupBox(client);
    Group->setGeometry(8, 32, 217, 65);
    Group->setFlat(true);
    Group->setAttribute(Qt::WA_TranslucentBackground);
    PageNum = new TSkSpinEdit(Group);
    PageNum->setGeometry(72, 24, 81, 23);
    // The high limit is left to the caller, which sets it to the page count.
    PageNum->SetLowLimit(1);
    PageNum->setValue(1);
    QFont plain(QStringLiteral("Tahoma"));
    plain.setPixelSize(11);
    OKBtn = new TSkButton(client);
    OKBtn->SetCaption(Ru("ОК"));
    OKBtn->setGeometry(40, 104, 75, 25);
    OKBtn->setFont(plain);
    CancelBtn = new TSkButton(client);
    CancelBtn->SetCaption(Ru("Отмена"));
    CancelBtn->setGeometry(120, 104, 75, 25);
    CancelBtn->setFont(plain);
    QObject::connect(OKBtn, &QToolButton::clicked, this, [this] { OKBtnClick(); });
    QObject::connect(CancelBtn, &QToolButton::clicked, this, [this] { CancelBtnClick(); });
    // Filters only the children that exist now, so an Esc released in any of them reaches
    // eventFilter.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    SetClientSize(*this, 231, 138);
}

void TGoPageForm::OKBtnClick() {
    SetModalResult(kResultOk);
}

void TGoPageForm::CancelBtnClick() {
    SetModalResult(kResultCancel);
}

bool TGoPageForm::eventFilter(QObject* watched, QEvent* event) {
    // The Esc release is consumed so the control does not handle it as well.
    if (event->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        CancelBtnClick();
        return true;
    }
    return TSkForm::eventFilter(watched, event);
}

void TGoPageForm::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        CancelBtnClick();
    else
        TSkForm::keyReleaseEvent(event);
}

void TGoPageForm::keyPressEvent(QKeyEvent* event) {
    // Keypad Enter carries the keypad modifier; masking it off lets both Enter keys count, while
    // Ctrl or Shift with Enter do not.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        OKBtnClick();
        return;
    }
    TSkForm::keyPressEvent(event);
}

void TGoPageForm::showEvent(QShowEvent* event) {
    // Spontaneous shows come from the window system, such as a restore; Prepared keeps the setup
    // to the first show.
    if (!Prepared && !event->spontaneous()) {
        Prepared = true;
        FitCaption();
        PageNum->setFocus(Qt::OtherFocusReason);
        PageNum->selectAll();
    }
    TSkForm::showEvent(event);
}

void TGoPageForm::FitCaption() {
    TTitleBar* bar = SkinForm->TitleBar();
    if (!bar || !bar->isVisible())
        return;
    // The skin's style sheet reaches the caption only now that the window is shown.
    ensurePolished();
    if (QLayout* layout = bar->layout())
        layout->activate();
    const QLabel* label = bar->CaptionLabel();
    const int needed = label->fontMetrics().horizontalAdvance(bar->Caption()) + 2;
    const int room = label->contentsRect().width();
    if (needed <= room)
        return;
    // A caption 30 pixels too long (needed 180, room 150) widens the form by 30 about its centre
    // and moves each control 15 right.
    const int extra = needed - room;
    QRect bounds = geometry();
    bounds.setWidth(bounds.width() + extra);
    bounds.moveCenter(geometry().center());
    SetFormBounds(bounds);
    // The controls keep their design places, moved to the middle of the wider client area.
    for (QObject* child : ClientArea()->children())
        if (auto* control = qobject_cast<QWidget*>(child); control && !control->isWindow())
            control->move(control->x() + extra / 2, control->y());
}
