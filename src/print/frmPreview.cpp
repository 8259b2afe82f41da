/*
 * The print preview window: a skin form whose controls come from "struct_print.txt" through a
 * TSkStract engine, all of whose commands arrive at DoAction. It owns a THtmlPrinter; each layout
 * runs through a TPrnStatusForm and leaves the pages as pictures in the printer's page source,
 * which two TPageBox widgets paint on white panels inside a grey container in the scroll box.
 * FormResize turns the zoom box's choice, the one- or two-page switch and the paper size into the
 * zoom FZoom and the panels' sizes, and the mouse on the first page zooms, drags or changes the
 * print scale. gCurrent points at the form while it exists, so a second preview is refused.
 */
#include "print/frmPreview.h"

#include "SkinControl/SkButtons.h"
#include "SkinControl/SkInputs.h"
#include "SkinControl/SkLabel.h"
#include "SkinControl/SkSimple.h"
#include "archive/Utils.h"
#include "commands/SkCommand.h"
#include "document/HtmlDocument.h"
#include "engine/SkStract.h"
#include "platform/Codec1251.h"
#include "platform/Cursors.h"
#include "platform/Modal.h"
#include "platform/QtText.h"
#include "platform/Services.h"
#include "print/HtmlPrinter.h"
#include "print/PrnStatus.h"
#include "viewer/SkHtml.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Set by the constructor and cleared by the destructor of the same form; PrintPreview refuses a
// second preview while it is set.
TfrmPreviewForm* gCurrent = nullptr;

std::string Ru(const char* utf8) {
    return cp1251::FromUtf8(utf8);
}

struct TZoomItem {
    const char* Caption; // UTF-8
    double Zoom;         // 0: computed
};
// The first three rows are computed modes whose Zoom is unused; FormResize reads Zoom only from
// rows after kZoomManual, so the row order must match the kZoom index constants.
const TZoomItem kZoomTable[] = {
    {"Страница целиком", 0},
    {"По ширине страницы", 0},
    {"Вручную", 0},
    {"25%", 0.25},
    {"50%", 0.5},
    {"75%", 0.75},
    {"100%", 1.0},
    {"125%", 1.25},
    {"150%", 1.5},
    {"200%", 2.0},
    {"300%", 3.0},
    {"400%", 4.0},
};
// Bounds the zoom-box indexes FormResize may read as rows of the table.
constexpr int kZoomItems = static_cast<int>(std::size(kZoomTable));

void ApplyMessageFont(QWidget* label, const TFontSpec& spec) {
    QFont font = label->font();
    font.setFamily(ToQString(spec.Name));
    // A size of 0 or less keeps the label's current point size.
    if (spec.Size > 0)
        font.setPointSize(spec.Size);
    font.setBold(spec.Bold);
    font.setItalic(spec.Italic);
    font.setUnderline(spec.Underline);
    label->setFont(font);
}

// A plain panel of one colour, as the page field is made of.
QWidget* MakePanel(QWidget* parent, QPalette::ColorRole role, const QRect& bounds) {
    auto* panel = new QWidget(parent);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, panel->palette().color(role));
    // Base-role panels are white whatever the palette; any other role's colour becomes the panel's
    // background.
    if (role == QPalette::Base)
        palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    panel->setGeometry(bounds);
    return panel;
}

} // namespace

// Fills a label's pattern with printf-like specs, taking the values in order: "Страница %d из %d"
// with {3, 12} gives "Страница 3 из 12", and "%%" gives "%".
std::string FormatPattern(const std::string& pattern, const std::vector<double>& values) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '%') {
            out += pattern[i];
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // %[-][width][.precision]type
        size_t j = i + 1;
        std::string flags;
        while (j < pattern.size() &&
               (pattern[j] == '-' || std::isdigit(static_cast<unsigned char>(pattern[j])) != 0 ||
                pattern[j] == '.'))
            flags += pattern[j++];
        // A spec cut off by the pattern's end, or with no value left for it, is copied as written:
        // "%5d" with no values stays "%5d".
        if (j >= pattern.size() || next >= values.size()) {
            out += pattern.substr(i, j - i + (j < pattern.size() ? 1 : 0));
            i = j;
            continue;
        }
        // The type letter is case-insensitive, so "%D" works as "%d".
        const char type = static_cast<char>(std::tolower(static_cast<unsigned char>(pattern[j])));
        char buffer[64];
        const double value = values[next];
        if (type == 'd') {
            // %d rounds to the nearest integer with halves away from zero: 2.5 prints as 3.
            std::snprintf(buffer, sizeof buffer, ("%" + flags + "lld").c_str(),
                          static_cast<long long>(std::llround(value)));
        } else if (type == 'f' || type == 'n' || type == 'e' || type == 'g') {
            // Two decimals unless said, as the original format function has it.
            const std::string precision =
                flags.find('.') == std::string::npos && type != 'g' ? flags + ".2" : flags;
            std::snprintf(buffer, sizeof buffer,
                          ("%" + precision + (type == 'n' ? 'f' : type)).c_str(), value);
        } else {
            // An unknown type letter is copied with its spec and uses up no value.
            out += pattern.substr(i, j - i + 1);
            i = j;
            continue;
        }
        ++next;
        out += buffer;
        i = j;
    }
    return out;
}

TPageBox::TPageBox(QWidget* parent, TfrmPreviewForm* form, bool mouse)
    : QWidget(parent), Form(form), Mouse(mouse) {
    setMouseTracking(false);
}

void TPageBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Form->PagePaint(this, painter);
}

void TPageBox::mousePressEvent(QMouseEvent* event) {
    if (Mouse)
        GuardedCall([&] { Form->PageMouseDown(event); });
}

void TPageBox::mouseMoveEvent(QMouseEvent* event) {
    if (Mouse)
        GuardedCall([&] { Form->PageMouseMove(event); });
}

void TPageBox::mouseReleaseEvent(QMouseEvent* event) {
    if (Mouse)
        GuardedCall([&] { Form->PageMouseUp(event); });
}

TfrmPreviewForm::TfrmPreviewForm(QWidget* owner, TSkHtml& viewer, bool& cancelled)
    : TSkForm(owner, QRect(0, 0, 783, 540)) {
    // Set first, so Current sees this form for its whole life, the layout below included.
    gCurrent = this;
    SetCaption(Ru("Предварительный просмотр"));
    FPrinter = std::make_unique<THtmlPrinter>(*viewer.Document(), viewer.Title(), DefaultPrinter());
    RegisterCursor(crZoom, ProgramCursor("ZOOM"));
    RegisterCursor(crHandOpened, ProgramCursor("HAND_OPENED"));

    FEngine = std::make_unique<TSkStract>(this, "struct_print.txt");
    FEngine->OnAction = [this](const RHelpAction& action) { DoAction(action); };
    GuardedCall([this] {
        FEngine->LoadStructure();
        FEngine->Activate();
    });

    FScrollBox = FEngine->GetScrollBox("ScrollBox");
    // Without a scroll box in the structure the pages sit in the client area and cannot scroll.
    QWidget* field = FScrollBox ? FScrollBox->Content() : ClientArea();
    PageContainer = MakePanel(field, QPalette::Mid, QRect(0, 0, 553, 353));
    PagePanel1 = MakePanel(PageContainer, QPalette::Base, QRect(44, 32, 209, 265));
    PageBox1 = new TPageBox(PagePanel1, this, true);
    PageBox1->setGeometry(PagePanel1->rect());
    PagePanel2 = MakePanel(PageContainer, QPalette::Base, QRect(260, 32, 209, 265));
    PageBox2 = new TPageBox(PagePanel2, this, false);
    PageBox2->setGeometry(PagePanel2->rect());
    PagePanel2->hide();
    PageContainer->show();

    // The first layout runs before the controls are set up; the cancelled result goes to the
    // caller, which then does not show the form.
    cancelled = RenderPreview();

    auto group = [this](const char* command, int index) {
        if (TSkSpeedButton* button = Button(command)) {
            button->setCheckable(true);
            button->SetGroup(index);
        }
    };
    group("one_page", 2);
    group("two_page", 2);
    SetDown("one_page", true);
    group("fit_page", 3);
    group("fit_width_page", 3);
    group("zoom_page", 1);
    group("move_page", 1);
    SetDown("zoom_page", true);
    SetBoxCursors(crZoom);
    group("num_page", -3);
    group("print_zoom", -2);
    group("orient_page", -1);
    // These three toggles start up whatever the design says.
    for (const char* command : {"num_page", "print_zoom", "orient_page"})
        SetDown(command, false);
    FZoomBox = FEngine->FindComboByCommand("zoom");
    if (FZoomBox) {
        // Signals are blocked while the box is filled and set to the whole-page row, so none of it
        // raises a zoom change.
        const QSignalBlocker quiet(FZoomBox.data());
        FZoomBox->ClearItems();
        for (const TZoomItem& item : kZoomTable)
            FZoomBox->AddItem(cp1251::FromUtf8(item.Caption), "");
        FZoomBox->SetReadOnly(true);
        FZoomBox->setEditable(false);
        FZoomBox->setCurrentIndex(kZoomWholePage);
    }
    {
        // The rollback puts ReportErrors back at the end of this block.
        const QScopedValueRollback quiet(FEngine->ReportErrors, false); // all three are optional
        FNumberLabel = FEngine->GetLabel("label_number");
        FZoomLabel = FEngine->GetLabel("label_zoom");
        FPrintZoomLabel = FEngine->GetLabel("label_zoom_print");
    }
    // A label's design caption is its format pattern; it is kept here because GoToPage, FormResize
    // and ShowPrintZoom overwrite the caption.
    if (FNumberLabel)
        FNumberPattern = FNumberLabel->FullCaption;
    if (FZoomLabel)
        FZoomPattern = FZoomLabel->FullCaption;
    if (FPrintZoomLabel)
        FPrintZoomPattern = FPrintZoomLabel->FullCaption;
    Moving = true;

    GoToPage(0);
    UpdateNavButtons();
    ShowPrintZoom();
    FormResize();
}

TfrmPreviewForm::~TfrmPreviewForm() {
    // Runs the close clean-up if closeEvent never ran, before the engine and its controls are
    // destroyed.
    FormCloseQuery();
    FEngine.reset();
    if (gCurrent == this)
        gCurrent = nullptr;
}

TfrmPreviewForm* TfrmPreviewForm::Current() {
    return gCurrent;
}

int TfrmPreviewForm::PageCount() const {
    // Counts the pages laid out so far; unlike THtmlPrinter::PageCount it never lays out.
    return FPrinter->Source().PageCount();
}

TSkSpeedButton* TfrmPreviewForm::Button(const char* command) const {
    // Null when the engine is gone or the structure has no such button; every caller checks.
    return FEngine ? FEngine->FindSpeedButtonByCommand(command, "") : nullptr;
}

void TfrmPreviewForm::SetDown(const char* command, bool down) {
    if (TSkSpeedButton* button = Button(command)) {
        // Made checkable first, so the down state can hold.
        button->setCheckable(true);
        button->SetDown(down);
    }
}

bool TfrmPreviewForm::IsDown(const char* command) const {
    const TSkSpeedButton* button = Button(command);
    return button && button->IsDown();
}

TSkLabel* TfrmPreviewForm::Label(const char* name) const {
    if (std::string_view(name) == "label_number")
        return FNumberLabel;
    if (std::string_view(name) == "label_zoom")
        return FZoomLabel;
    // Any name but the first two gives the print-zoom label.
    return FPrintZoomLabel;
}

void TfrmPreviewForm::SetBoxCursors(int cursor) {
    for (QWidget* box : {static_cast<QWidget*>(PageBox1), static_cast<QWidget*>(PageBox2)})
        box->setCursor(CursorFromNumber(cursor));
}

void TfrmPreviewForm::DoAction(const RHelpAction& action) {
    const TSkCommand command(action.Command);
    if (command.Count() == 0)
        return;
    // Only the first item of the command counts, matched in lower case.
    const std::string name = cp1251::Lower(command.Items().front().Name);
    if (name == "zoom") {
        ZoomChanged();
    } else if (name == "print" || name == "print_select") {
        PrintFromDialog();
    } else if (name == "print_no_event") {
        PrintOddPages();
    } else if (name == "print_event") {
        PrintEvenPages();
    } else if (name == "orient_page") {
        ToggleOrientation();
    } else if (name == "first_page") {
        GoToPage(0);
        UpdateNavButtons();
    } else if (name == "prev_page") {
        // On the first page "prev_page" stays put; "next_page" relies on GoToPage's clamping at
        // the last page.
        if (FCurrentPage > 0)
            GoToPage(FCurrentPage - 1);
        UpdateNavButtons();
    } else if (name == "next_page") {
        GoToPage(FCurrentPage + 1);
        UpdateNavButtons();
    } else if (name == "last_page") {
        GoToPage(PageCount() - 1);
        UpdateNavButtons();
    } else if (name == "goto_page") {
        GoToPageDialog();
    } else if (name == "zoom_page" || name == "move_page") {
        // Leaving for the zoom or move mode also leaves the print-scale mode.
        const bool zoom = name == "zoom_page";
        SetBoxCursors(zoom ? crZoom : crHandOpened);
        SetDown("zoom_page", zoom);
        SetDown("move_page", !zoom);
        FPrintZoom = false;
        SetDown("print_zoom", false);
    } else if (name == "one_page" || name == "two_page") {
        SetPageMode(name == "two_page");
    } else if (name == "fit_page" || name == "fit_width_page") {
        const bool whole = name == "fit_page";
        SetDown("fit_page", whole);
        SetDown("fit_width_page", !whole);
        SetFitMode(whole ? kZoomWholePage : kZoomPageWidth);
    } else if (name == "print_zoom") {
        FPrintZoom = !FPrintZoom;
        SetDown("print_zoom", FPrintZoom);
        SetDown("zoom_page", true);
        SetDown("move_page", false);
        SetBoxCursors(crZoom);
    } else if (name == "num_page") {
        TogglePageNumbers();
    } else {
        // An unknown command shows its text in a message.
        Dialogs().ShowMessage(action.Command);
    }
}

void TfrmPreviewForm::GoToPage(int page) {
    FCurrentPage = std::max(page, 0);
    const int count = PageCount();
    // A page past the end goes to the last one: 7 on 5 pages becomes 4, the fifth page. With no
    // pages the current page is 0 and the label keeps its text.
    if (count < FCurrentPage + 1) {
        if (count > 0) {
            GoToPage(count - 1);
            UpdateNavButtons();
        } else {
            FCurrentPage = 0;
        }
        return;
    }
    // The label gets the 1-based page and the count, such as {3, 12}.
    if (FNumberLabel)
        FNumberLabel->SetFullCaption(
            FormatPattern(FNumberPattern, {double(FCurrentPage + 1), double(count)}));
    PageBox1->update();
    PageBox2->update();
}

void TfrmPreviewForm::UpdateNavButtons() {
    const int count = PageCount();
    // On page 0 of 1 every navigation button is disabled; "goto_page" needs at least two pages.
    const bool next = FCurrentPage + 1 < count;
    const bool prev = FCurrentPage > 0;
    auto enable = [this](const char* command, bool on) {
        if (TSkSpeedButton* button = Button(command))
            button->setEnabled(on);
    };
    enable("next_page", next);
    enable("prev_page", prev);
    enable("first_page", prev);
    enable("last_page", next);
    enable("goto_page", count > 1);
}

void TfrmPreviewForm::FormResize() {
    if (!PagePanel1 || !FEngine)
        return;
    TSkSpeedButton* one = Button("one_page");
    TSkSpeedButton* two = Button("two_page");
    TSkSpeedButton* fitPage = Button("fit_page");
    TSkSpeedButton* fitWidth = Button("fit_width_page");
    // If neither page-mode button is down, one page is put down; outside two-page mode the fit
    // buttons follow the zoom box.
    if (one && two && !one->IsDown() && !two->IsDown())
        one->SetDown(true);
    if (one && two && FZoomBox && fitPage && fitWidth && !two->IsDown()) {
        const int index = FZoomBox->currentIndex();
        fitPage->SetDown(index == kZoomWholePage);
        fitWidth->SetDown(index == kZoomPageWidth);
    }
    const TPageSource& source = FPrinter->Source();
    const QWidget* area = FScrollBox ? FScrollBox->viewport() : ClientArea();
    // Leaves 10 pixels of margin on each side of the page.
    const double clientWidth = area->width() - 20;
    const double clientHeight = area->height() - 20;
    const double ppi = logicalDpiX();
    const QSize paper = source.PaperSize();
    // The paper size is in printer pixels; divided by the resolution it is in inches.
    const double paperWidth = double(paper.width()) / source.ResolutionX();
    const double paperHeight = double(paper.height()) / source.ResolutionY();
    const bool hasPaper = paper.width() > 0 && paper.height() > 0;
    const double fitWidthZoom = hasPaper ? clientWidth / ppi / paperWidth : FZoom;
    // A viewport of 620 × 500 leaves 600 × 480; at 96 dpi on paper of 8.27 × 11.69 inches the
    // width fit is 600 / 96 / 8.27 ≈ 0.76 and the height fit 480 / 96 / 11.69 ≈ 0.43. Without
    // paper both are the current zoom.
    const double fitHeightZoom = hasPaper ? clientHeight / ppi / paperHeight : FZoom;
    if (FZoomBox) {
        int index = FZoomBox->currentIndex();
        // No selection counts as the whole page, set with signals blocked so it raises no zoom
        // change.
        if (index == -1) {
            const QSignalBlocker quiet(FZoomBox.data());
            FZoomBox->setCurrentIndex(index = kZoomWholePage);
        }
        if (index == kZoomWholePage) {
            // The whole page takes the smaller fit, 0.43 in the example.
            if (hasPaper)
                FZoom = std::min(fitWidthZoom, fitHeightZoom);
        } else if (index == kZoomPageWidth) {
            FZoom = fitWidthZoom;
        } else if (index == kZoomManual) {
            // the kept zoom
        } else if (index > kZoomManual && index < kZoomItems) {
            FZoom = kZoomTable[index].Zoom;
        } else {
            // An index past the table gives 100 %.
            FZoom = 1.0;
        }
        // Both fit modes show one page.
        if ((index == kZoomWholePage || index == kZoomPageWidth) && one && two) {
            one->SetDown(true);
            two->SetDown(false);
        }
    } else {
        // Without a zoom box the whole page is fitted.
        FZoom = std::min(fitWidthZoom, fitHeightZoom);
    }
    // Inches times screen dpi times zoom: about 480 high and 340 wide in the example.
    const int panelHeight = static_cast<int>(ppi * FZoom * paper.height() / source.ResolutionY());
    const int panelWidth = static_cast<int>(ppi * FZoom * paper.width() / source.ResolutionX());
    PagePanel1->resize(panelWidth, panelHeight);
    if (two) {
        PagePanel2->setVisible(two->IsDown());
        if (two->IsDown())
            PagePanel2->resize(PagePanel1->size());
    }
    int w = PagePanel1->width() + 20;
    if (!PagePanel2->isHidden())
        w += PagePanel2->width() + 20;
    // The container fills at least the viewport less one pixel, and grows past it, for the scroll
    // box to scroll, when the pages need more.
    const int containerHeight = std::max(PagePanel1->height() + 20, area->height() - 1);
    const int containerWidth = std::max(w, area->width() - 1);
    PageContainer->resize(containerWidth, containerHeight);
    // A page shorter than the container is centred, otherwise it sits 10 pixels down; in the
    // example the container is 500 high, the same as the panel plus 20, so the top is 10.
    const int top = containerHeight > PagePanel1->height() + 20
                        ? containerHeight / 2 - PagePanel1->height() / 2
                        : 10;
    // Pages narrower than the container are centred: 340 + 20 = 360 in 619 gives 309 - 170 = 139.
    const int left = w < containerWidth ? containerWidth / 2 - (w - 20) / 2 : 10;
    PagePanel1->move(left, top);
    // The second panel sits 20 pixels right of the first, shown or not.
    PagePanel2->move(left + PagePanel1->width() + 20, top);
    PageBox1->setGeometry(PagePanel1->rect());
    PageBox2->setGeometry(PagePanel2->rect());
    if (FScrollBox)
        FScrollBox->UpdateContentSize();
    // The zoom as a percent: a pattern of "%f" shows 0.428 as "42.80%".
    if (FZoomLabel)
        FZoomLabel->SetFullCaption(FormatPattern(FZoomPattern, {FZoom * 100}) + "%");
}

void TfrmPreviewForm::ZoomChanged() {
    // Twice: the layout settles after scroll bars came or went.
    FormResize();
    FormResize();
}

// The zoom box goes to the manual row so the current zoom is kept; the final FormResize then
// applies the new page mode, which the manual row does not override.
void TfrmPreviewForm::SetPageMode(bool two) {
    if (FZoomBox) {
        const QSignalBlocker quiet(FZoomBox.data());
        FZoomBox->setCurrentIndex(kZoomManual);
        ZoomChanged();
    }
    for (const char* command : {"fit_page", "fit_width_page"})
        if (TSkSpeedButton* button = Button(command))
            button->setChecked(false);
    if (TSkSpeedButton* button = Button("two_page"))
        button->SetDown(two);
    if (TSkSpeedButton* button = Button("one_page"))
        button->SetDown(!two);
    FormResize();
}

void TfrmPreviewForm::SetFitMode(int zoomIndex) {
    // Leaves two-page mode, since FormResize shows both fit modes as one page.
    if (TSkSpeedButton* button = Button("two_page"))
        button->setChecked(false);
    if (FZoomBox) {
        const QSignalBlocker quiet(FZoomBox.data());
        FZoomBox->setCurrentIndex(zoomIndex);
        ZoomChanged();
    }
}

bool TfrmPreviewForm::RenderPreview() {
    // A new status dialog each time, so a cancel of an earlier run does not stop this one; true
    // when this layout was cancelled.
    TPrnStatusForm status(this);
    ApplyMessageFont(status.Message, MessageFont);
    bool cancelled = false;
    status.DoPreview(*FPrinter, cancelled);
    return cancelled;
}

void TfrmPreviewForm::TogglePageNumbers() {
    FPageNumbers = !FPageNumbers;
    SetDown("num_page", FPageNumbers);
    // The hook captures this, and FormCloseQuery removes it; the document is laid out again so the
    // shown pages gain or lose the numbers.
    if (FPageNumbers)
        FPrinter->Source().OnPrintHeader = [this](QPainter& canvas, int page, int width, int height,
                                                  bool&) {
            DrawPageNumber(canvas, page, width, height);
        };
    else
        FPrinter->Source().OnPrintHeader = nullptr;
    RenderPreview();
    GoToPage(FCurrentPage);
    UpdateNavButtons();
    PageBox1->update();
}

void TfrmPreviewForm::DrawPageNumber(QPainter& canvas, int numPage, int width, int) {
    // The print scale is read as each number is drawn, so a scale change shows in the next layout.
    DrawPageNumberOn(canvas, numPage, width, FPrinter->PrintScale());
}

void TfrmPreviewForm::ToggleOrientation() {
    TSkSpeedButton* button = Button("orient_page");
    if (!button)
        return;
    const QPageLayout::Orientation before = FPrinter->Orientation();
    FPrinter->SetOrientation(before == QPageLayout::Portrait ? QPageLayout::Landscape
                                                             : QPageLayout::Portrait);
    // Read back from the printer, which may not accept the orientation asked for.
    const bool landscape = FPrinter->Orientation() == QPageLayout::Landscape;
    button->setCheckable(true);
    button->SetDown(landscape);
    // A cancelled layout returns to the former orientation and lays out again without the status
    // dialog, so that layout cannot be cancelled.
    if (RenderPreview()) {
        // The pages stay as they were.
        FPrinter->SetOrientation(before);
        button->SetDown(before == QPageLayout::Landscape);
        FPrinter->Preview();
        return;
    }
    FormResize();
    // With no pages this asks for -1, which GoToPage makes 0.
    GoToPage(std::min(FCurrentPage, PageCount() - 1));
    UpdateNavButtons();
}

void TfrmPreviewForm::GoToPageDialog() {
    TGoPageForm dialog(this);
    ApplyMessageFont(dialog.lbIMessage, MessageFont);
    // The spin box counts from 1, the current page from 0.
    dialog.PageNum->SetHighLimit(PageCount());
    dialog.PageNum->setValue(FCurrentPage + 1);
    if (dialog.ShowModal() == kResultOk) {
        GoToPage(dialog.PageNum->Value() - 1);
        UpdateNavButtons();
    }
}

void TfrmPreviewForm::PrintFromDialog() {
    TPrintRequest request;
    // Stays with the PDF printer when the form's printer is one; otherwise the default printer is
    // offered.
    request.Printer = FPrinter->IsPdf() ? PdfPrinterName() : DefaultPrinter();
    request.MinPage = 1;
    request.MaxPage = 9999;
    request.FromPage = 1;
    request.ToPage = PageCount();
    request.Landscape = FPrinter->Orientation() == QPageLayout::Landscape;
    if (!Dialogs().PrintDialog(request))
        return;
    FPrinter->TakeRequest(request);
    TPrnStatusForm status(this);
    ApplyMessageFont(status.Message, MessageFont);
    bool cancelled = false;
    // Without a range, 9999 prints to the last page. The cancel result is not used.
    status.DoPrint(*FPrinter, request.FromPage, request.Range ? request.ToPage : 9999, cancelled);
}

void TfrmPreviewForm::PrintOddPages() {
    PrintEveryOther(1);
}

void TfrmPreviewForm::PrintEvenPages() {
    PrintEveryOther(0);
}

void TfrmPreviewForm::PrintEveryOther(int parity) {
    // One status dialog serves every job and its Canceled flag stays set, so after a cancel each
    // later job stops at its first page. The batch puts all PDF jobs into one file; parity 1
    // prints pages 1, 3, 5…
    TPrnStatusForm status(this);
    ApplyMessageFont(status.Message, MessageFont);
    FPrinter->BeginBatch();
    const int count = PageCount();
    bool cancelled = false;
    GuardedCall([&] {
        for (int n = 1; n <= count; ++n)
            if (n % 2 == parity)
                status.DoPrint(*FPrinter, n, n, cancelled);
    });
    FPrinter->EndBatch();
}

void TfrmPreviewForm::ShowPrintZoom() {
    // PrintScalePercent turns the scale into the percent the pattern shows.
    if (FPrintZoomLabel)
        FPrintZoomLabel->SetFullCaption(
            FormatPattern(FPrintZoomPattern, {PrintScalePercent(FPrinter->PrintScale())}) + "%");
}

void TfrmPreviewForm::PagePaint(TPageBox* box, QPainter& painter) {
    const bool first = box == PageBox1;
    const int page = first ? FCurrentPage : FCurrentPage + 1;
    // The second box shows the next page only in two-page mode and only if that page exists.
    const bool drawn = first ? page < PageCount() : IsDown("two_page") && page < PageCount();
    if (!drawn)
        return;
    const TPageSource& source = FPrinter->Source();
    const QSize paper = source.PaperSize();
    if (paper.isEmpty())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Three steps from picture to box: box pixels per paper pixel, then the printable area's
    // offset on the paper, then paper pixels per page pixel, as the pictures are in page pixels. A
    // 340-pixel box on paper 9920 pixels wide first scales by about 0.034.
    painter.scale(double(box->width()) / paper.width(), double(box->height()) / paper.height());
    painter.translate(source.PrintableOffset());
    const double dots = source.ResolutionX() / kPagePixelsPerInch;
    painter.scale(dots, dots);
    painter.drawPicture(0, 0, source.Page(page));
}

void TfrmPreviewForm::PageMouseDown(QMouseEvent* event) {
    const Qt::MouseButton button = event->button();
    if (FPrintZoom) {
        // The left button prints larger type, the right smaller, in steps of a quarter: from
        // 100 % up to 125 % and 156.25 %, down to 80 %, 64 %, 51.2 % and 40.96 %.
        const double scale = FPrinter->PrintScale();
        const double percent = PrintScalePercent(scale);
        bool changed = false;
        if (button == Qt::LeftButton && percent < 150) {
            FPrinter->SetPrintScale(scale * 1.25);
            changed = true;
        } else if (button == Qt::RightButton && percent > 50) {
            FPrinter->SetPrintScale(scale / 1.25);
            changed = true;
        }
        // After a change the document is laid out again at the new scale and the current page kept
        // in range.
        if (changed) {
            RenderPreview();
            PageBox1->update();
            UpdateNavButtons();
            GoToPage(FCurrentPage);
        }
        ShowPrintZoom();
        return;
    }
    if (IsDown("move_page")) {
        FDragging = true;
        // Drag positions are global, so they do not shift as the page scrolls under the mouse.
        FDragX = event->globalPosition().toPoint().x();
        FDragY = event->globalPosition().toPoint().y();
        return;
    }
    // Zoom mode.
    const QPointF at = event->position();
    // The click's place as a fraction of the page, kept so the same point can be centred after the
    // resize.
    const double fx = PagePanel1->width() > 0 ? at.x() / PagePanel1->width() : 0;
    const double fy = PagePanel1->height() > 0 ? at.y() / PagePanel1->height() : 0;
    // Steps by 1.25 while below 20 or above 0.1; the zoom box goes to the manual row so FormResize
    // keeps the new value.
    if (button == Qt::LeftButton && FZoom < 20)
        FZoom *= 1.25;
    else if (button == Qt::RightButton && FZoom > 0.1)
        FZoom /= 1.25;
    if (FZoomBox) {
        const QSignalBlocker quiet(FZoomBox.data());
        FZoomBox->setCurrentIndex(kZoomManual);
    }
    FormResize();
    if (FScrollBox) {
        // Centres the clicked point: at 0.5 of a panel now 800 wide in a scroll box 600 wide the
        // value is 400 - 300 = 100.
        FScrollBox->horizontalScrollBar()->setValue(static_cast<int>(PagePanel1->width() * fx) -
                                                    FScrollBox->width() / 2);
        FScrollBox->verticalScrollBar()->setValue(static_cast<int>(PagePanel1->height() * fy) -
                                                  FScrollBox->height() / 2);
    }
}

void TfrmPreviewForm::PageMouseMove(QMouseEvent* event) {
    if (!FDragging || !FScrollBox)
        return;
    const QPoint now = event->globalPosition().toPoint();
    QScrollBar* horizontal = FScrollBox->horizontalScrollBar();
    QScrollBar* vertical = FScrollBox->verticalScrollBar();
    // The scroll bars move opposite to the mouse, so the page follows the hand: 30 pixels right
    // lowers the horizontal value by 30.
    horizontal->setValue(horizontal->value() + FDragX - now.x());
    vertical->setValue(vertical->value() + FDragY - now.y());
    FDragX = now.x();
    FDragY = now.y();
}

void TfrmPreviewForm::PageMouseUp(QMouseEvent*) {
    FDragging = false;
}

void TfrmPreviewForm::resizeEvent(QResizeEvent* event) {
    TSkForm::resizeEvent(event);
    FormResize();
}

void TfrmPreviewForm::showEvent(QShowEvent* event) {
    TSkForm::showEvent(event);
    FormShow();
}

void TfrmPreviewForm::FormShow() {
    GoToPage(0);
    UpdateNavButtons();
    ShowPrintZoom();
    // Fits the zoom again now the window has its shown size.
    ZoomChanged();
    // The engine's "sp_button" controls are repainted.
    if (FEngine)
        for (const auto& entry : FEngine->ObjectsOf("sp_button"))
            if (auto* button = qobject_cast<QWidget*>(entry.data()))
                button->update();
}

void TfrmPreviewForm::closeEvent(QCloseEvent* event) {
    FormCloseQuery();
    TSkForm::closeEvent(event);
}

void TfrmPreviewForm::FormCloseQuery() {
    // Runs once, from closeEvent or from the destructor, whichever comes first.
    if (FClosed)
        return;
    FClosed = true;
    // The printer is left in portrait.
    if (FPrinter->Orientation() == QPageLayout::Landscape) {
        FPrinter->SetOrientation(QPageLayout::Portrait);
        RenderPreview();
    }
    // The page-number hook captures this form and must not outlive it.
    FPrinter->Source().OnPrintHeader = nullptr;
}

std::vector<std::string> TfrmPreviewForm::StateLines() const {
    // Tab-separated name and value lines: the page count, the 1-based current page, the zoom in
    // percent with two decimals, then each existing label's caption in UTF-8.
    std::vector<std::string> lines;
    lines.push_back("pages\t" + std::to_string(PageCount()));
    lines.push_back("page\t" + std::to_string(FCurrentPage + 1));
    lines.push_back("zoom\t" + QString::number(FZoom * 100, 'f', 2).toStdString());
    for (const char* name : {"label_number", "label_zoom", "label_zoom_print"})
        if (const TSkLabel* label = Label(name))
            lines.push_back(std::string(name) + "\t" + cp1251::ToUtf8(label->FullCaption));
    return lines;
}
