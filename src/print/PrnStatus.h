#pragma once
// The two small dialogs of printing. The print status dialog drives every long run of a view's
// printing (laying its document out into pages, or printing a range) inside its modal loop: the
// label shows the page worked on and "Отмена" stops the run at its next page. The go-to-page
// dialog asks for a page number.

#include "forms/SkForm.h"

class QGroupBox;
class THtmlPrinter;
class TSkButton;
class TSkLabel;
class TSkSpinEdit;

// Modal results of the dialogs.
constexpr int kResultOk = 1;
constexpr int kResultCancel = 2;

class TPrnStatusForm : public TSkForm {
public:
    explicit TPrnStatusForm(QWidget* owner);
    ~TPrnStatusForm() override;

    TSkLabel* Message;
    TSkButton* CancelButton;
    // Set by "Отмена" and never reset: every later run of this dialog stops at its first page.
    bool Canceled = false;

    // The view lays its document out into its page source while the dialog is shown; true in
    // cancelled when the run was cancelled.
    void DoPreview(THtmlPrinter& viewer, bool& cancelled);
    // The view prints pages first..last as one job while the dialog is shown.
    void DoPrint(THtmlPrinter& viewer, int first, int last, bool& cancelled);
    // The view's page-progress event during a run.
    void PageEvent(int page, bool& stop);
    void CancelButtonClick();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override; // Esc is "Отмена"

private:
    void Run(THtmlPrinter& viewer, int kind, bool& cancelled);
    void Work(int kind);

    THtmlPrinter* Viewer = nullptr;
    int FirstPage = 1;
    int LastPage = 1;
    bool Pending = false;
};

class TGoPageForm : public TSkForm {
public:
    explicit TGoPageForm(QWidget* owner);

    TSkLabel* lbIMessage;
    QGroupBox* Group;
    TSkSpinEdit* PageNum;
    TSkButton* OKBtn;
    TSkButton* CancelBtn;

    void OKBtnClick();
    void CancelBtnClick();

protected:
    // Escape released anywhere in the dialog cancels it.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Enter that no button took (the page box has the focus) is "ОК".
    void keyPressEvent(QKeyEvent* event) override;
    // The first show widens the dialog until its caption fits in the skin's title font, and
    // puts the focus into the page box with its number selected, ready to be typed over.
    void showEvent(QShowEvent* event) override;

private:
    void FitCaption();
    bool Prepared = false;
};
