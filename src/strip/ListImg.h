#pragma once
// "list_img": a strip of thumbnails to leaf through, shown as a page in an HTML view that fills
// the control (strip/StripPage.h builds the page). A click on a thumbnail, an arrow of the page,
// a bound button or the left and right arrow keys make an item current, and the strip fires its
// action with the item's name, so that another control (a picture, a view) can show it.

#include "SkinControl/SkControl.h"
#include "commands/HelpAction.h"
#include "strip/StripPage.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>

class TSkHtml;

class TListImg : public QWidget, public TSkControlData {
public:
    explicit TListImg(QWidget* parent);

    // The list file by name (an archive entry or a disc file); the page shows no current item.
    void LoadList(const std::string& name);
    void SelectIndex(int index);
    void SelectName(const std::string& name);
    void UpdateButtons();
    // A link of the page: "next", "prev" (the page's arrows) or an item's name.
    void LinkClicked(const std::string& link);
    // The arrow keys and the bound buttons: a step, then the current item fired again.
    void Step(int delta);
    // The mouse over a link (its name) or off the links (empty): the item's hint and the zoom
    // cursor, or neither.
    void HoverItem(const std::string& link);

    // A button that steps forward or back; its click (however it comes: the mouse, "click_but")
    // steps the strip first and then does what the button did before.
    void SetNextButton(QWidget* button, TSkControlData* events);
    void SetPreviousButton(QWidget* button, TSkControlData* events);
    void SetCentered(bool on);
    void SetScrollBar(bool on);
    void SetBackground(const QColor& color);

    TStripModel Model;
    std::function<void(const RHelpAction&)> OnAction; // the engine's Dispatch
    TSkHtml* View;                                    // the page's view, filling the strip

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildPage();
    void BindButton(QPointer<QWidget>& slot, QWidget* button, TSkControlData* events, int delta);
    QPointer<QWidget> NextButton;
    QPointer<QWidget> PreviousButton;
};
