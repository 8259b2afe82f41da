/*
 * Keeps a TStripModel and shows its page in a TStripView that fills the control. Loading a list,
 * selecting an item, a link click, an arrow key or a bound button each change the model, rebuild
 * the page and re-enable the buttons. Link clicks and steps go on to fire OnAction with the
 * command the model returns. The view's scroll position is read before each rebuild and set back
 * after it, so the strip stays where it was scrolled.
 */
#include "strip/ListImg.h"

#include "archive/ResourceLoaders.h"
#include "platform/Cursors.h"
#include "platform/QtText.h"
#include "viewer/SkHtml.h"

#include <QCursor>
#include <QKeyEvent>
#include <QPointer>
#include <QTextBrowser>
#include <QToolTip>
#include <QUrl>

// The strip's inner view: the arrow keys step through the items.
class TStripView : public TSkHtml {
public:
    TStripView(TListImg* strip) : TSkHtml(strip), Strip(strip) {}

protected:
    // Only Left and Right key presses are taken here, as a step of one; every other event goes to
    // the view's own handling.
    bool ViewerInput(QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Right || key == Qt::Key_Left) {
                Strip->Step(key == Qt::Key_Right ? 1 : -1);
                return true;
            }
        }
        return TSkHtml::ViewerInput(event);
    }

private:
    TListImg* Strip;
};

TListImg::TListImg(QWidget* parent) : QWidget(parent), View(new TStripView(this)) {
    View->SetShowVertBar(false);
    View->SetShowHorzBar(true);
    // Links are also reachable by keyboard, so a link can be chosen without the mouse.
    View->PictureWindow = false; // picture links are the strip's items, not pictures to open
    View->Viewer->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                          Qt::LinksAccessibleByKeyboard);
    // Every link of the page, item or arrow, reaches LinkClicked with its command.
    View->OnAction = [this](const RHelpAction& action) { LinkClicked(action.Command); };
    // The view reports the link under the mouse, and an empty URL when the mouse leaves the links;
    // HoverItem takes both.
    QObject::connect(View->Viewer, &QTextBrowser::highlighted, this,
                     [this](const QUrl& url) { HoverItem(FromQString(url.toString())); });
}

// The view is kept the same size as the strip on every resize.
void TListImg::resizeEvent(QResizeEvent*) {
    View->setGeometry(rect());
}

void TListImg::LoadList(const std::string& name) {
    Model.LoadList(LoadPackStrings(name), ProgramDir());
    BuildPage();
    UpdateButtons();
}

void TListImg::BuildPage() {
    const TStrings page = Model.BuildPage();
    if (page.empty())
        return;
    std::string text;
    for (const std::string& line : page)
        text += line + "\r\n";
    View->LoadText(text);
}

// The page is rebuilt only when the selection succeeds and the current item really changes.
// Selecting the item that is already current leaves the page as it is. The buttons are updated in
// every case.
void TListImg::SelectIndex(int index) {
    const int before = Model.CurrentPosition();
    const std::string name = Model.Current();
    if (Model.SelectIndex(index) &&
        (Model.CurrentPosition() != before || Model.Current() != name)) {
        const int position = View->Position();
        BuildPage();
        View->SetPosition(position);
    }
    UpdateButtons();
}

void TListImg::SelectName(const std::string& name) {
    if (!Model.SelectName(name))
        return;
    const int position = View->Position();
    BuildPage();
    UpdateButtons();
    View->SetPosition(position);
}

void TListImg::UpdateButtons() {
    if (PreviousButton)
        PreviousButton->setEnabled(Model.PreviousEnabled());
    if (NextButton)
        NextButton->setEnabled(Model.NextEnabled());
}

// Choose makes the clicked item current and returns the command. The page is rebuilt before the
// command fires, so the red frame has already moved when the other control shows the item.
void TListImg::LinkClicked(const std::string& link) {
    const int position = View->Position();
    const RHelpAction action{Model.Choose(link), 0, 0, 0, this};
    BuildPage();
    UpdateButtons();
    View->SetPosition(position);
    // While the command runs the strip takes no more clicks; it may close the window.
    const QPointer<TListImg> alive(this);
    View->Viewer->setEnabled(false);
    if (OnAction) {
        // The handler is copied and called through the copy, so replacing OnAction or destroying
        // the strip during the call does not destroy the callable while it runs.
        const std::function<void(const RHelpAction&)> hook = OnAction;
        hook(action);
    }
    // If the command destroyed the strip, the guarded pointer is null and nothing more of the
    // strip is touched.
    if (!alive)
        return;
    View->Viewer->setEnabled(true);
    if (View->Viewer->isVisible())
        View->Viewer->setFocus();
}

// An index outside the list changes nothing, so at either end the current item is fired again. For
// example, Right on the last of 5 items fires item 4 once more.
void TListImg::Step(int delta) {
    Model.SelectIndex(Model.CurrentPosition() + delta);
    LinkClicked(Model.Current());
}

void TListImg::HoverItem(const std::string& link) {
    QWidget* surface = View->Viewer->viewport();
    if (link.empty()) {
        surface->unsetCursor();
        View->Viewer->setToolTip(QString());
        QToolTip::hideText();
        return;
    }
    // Every link gets the zoom cursor. A link with no hint sets an empty tooltip, so the hint of
    // an earlier item is not left showing.
    surface->setCursor(ProgramCursor("ZOOM_IN"));
    const QString hint = ToQString(Model.HintOf(link));
    View->Viewer->setToolTip(hint);
    if (!hint.isEmpty())
        QToolTip::showText(QCursor::pos(), hint, View->Viewer);
}

// The button's earlier OnClick is kept and runs after the step. The strip is held through a
// QPointer, so a click after the strip is gone runs only the earlier handler.
void TListImg::BindButton(QPointer<QWidget>& slot, QWidget* button, TSkControlData* events,
                          int delta) {
    slot = button;
    if (button && events) {
        const QPointer<TListImg> strip(this);
        events->Events.OnClick = [strip, delta, before = events->Events.OnClick] {
            if (strip)
                strip->Step(delta);
            if (before)
                before();
        };
    }
    // The new button's enabled state matches the current item at once.
    UpdateButtons();
}

void TListImg::SetNextButton(QWidget* button, TSkControlData* events) {
    BindButton(NextButton, button, events, 1);
}

void TListImg::SetPreviousButton(QWidget* button, TSkControlData* events) {
    BindButton(PreviousButton, button, events, -1);
}

void TListImg::SetCentered(bool on) {
    Model.Centered = on;
    BuildPage();
}

void TListImg::SetScrollBar(bool on) {
    View->SetShowHorzBar(on);
}

void TListImg::SetBackground(const QColor& color) {
    QPalette page = View->Viewer->palette();
    page.setColor(QPalette::Base, color);
    View->Viewer->setPalette(page);
}
