// The print preview, its two dialogs and the print helpers on small discs of loose files, with
// the PDF printer and the recording dialogs, so nothing blocks and every job is a PDF file:
// navigation, one and two pages, the fit modes and the zoom box, zoom limits, the print-zoom
// steps, page numbers, odd pages as jobs, cancelling a print, orientation, the go-to-page dialog
// and the case of no printer at all.

#include "common/ModalWatch.h"
#include "common/TestSupport.h"

#include "SkinControl/SkButtons.h"
#include "SkinControl/SkInputs.h"
#include "SkinControl/SkLabel.h"
#include "archive/Archive.h"
#include "document/HtmlDocument.h"
#include "engine/SkStract.h"
#include "forms/SkForm.h"
#include "platform/Codec1251.h"
#include "platform/HostPath.h"
#include "platform/MemoryServices.h"
#include "platform/QtText.h"
#include "print/HtmlPrinter.h"
#include "print/PrintHelpers.h"
#include "print/PrnStatus.h"
#include "print/frmPreview.h"
#include "viewer/SkHtml.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using TJobs = std::vector<std::pair<int, int>>;

// Every optional control of the window, with the label patterns the demo disc uses.
const char* const kStruct =
    "[print]\ntype=form\nwidth=790\nheight=600\n"
    "[bar]\ntype=panel\nalign=top\nheight=40\n"
    "[b1]\ntype=sp_button\nmaster=bar\naction=first_page\n"
    "[b2]\ntype=sp_button\nmaster=bar\naction=prev_page\n"
    "[b3]\ntype=sp_button\nmaster=bar\naction=next_page\n"
    "[b4]\ntype=sp_button\nmaster=bar\naction=last_page\n"
    "[b5]\ntype=sp_button\nmaster=bar\naction=goto_page\n"
    "[b6]\ntype=sp_button\nmaster=bar\naction=one_page\n"
    "[b7]\ntype=sp_button\nmaster=bar\naction=two_page\n"
    "[b8]\ntype=sp_button\nmaster=bar\naction=fit_page\n"
    "[b9]\ntype=sp_button\nmaster=bar\naction=fit_width_page\n"
    "[b10]\ntype=sp_button\nmaster=bar\naction=zoom_page\n"
    "[b11]\ntype=sp_button\nmaster=bar\naction=move_page\n"
    "[b12]\ntype=sp_button\nmaster=bar\naction=print_zoom\n"
    "[b13]\ntype=sp_button\nmaster=bar\naction=num_page\n"
    "[b14]\ntype=sp_button\nmaster=bar\naction=orient_page\n"
    "[b15]\ntype=sp_button\nmaster=bar\naction=print\n"
    "[b16]\ntype=sp_button\nmaster=bar\naction=print_no_event\n"
    "[b17]\ntype=sp_button\nmaster=bar\naction=print_event\n"
    "[cb]\ntype=combo_box\nmaster=bar\naction=zoom\n"
    "[foot]\ntype=panel\nalign=bottom\nheight=24\n"
    "[label_number]\ntype=label\nmaster=foot\nwidth=200\ncaption=Страница %d из %d\n"
    "[label_zoom]\ntype=label\nmaster=foot\nleft=210\nwidth=200\ncaption=Масштаб %.0f\n"
    "[label_zoom_print]\ntype=label\nmaster=foot\nleft=420\nwidth=200\ncaption=Шрифт %g\n"
    "[ScrollBox]\ntype=scroll_box\nalign=client\n";

// The box around everything that is not white.
QRect Ink(const QImage& image, const QRect& within) {
    // Starts as a null rectangle, so a region with no dark pixel returns a box whose isValid() is
    // false; the tests read that as blank.
    QRect box;
    // Visits every pixel of the inclusive region. Each pixel with a gray level below 160 grows the
    // box by union with a one-pixel rectangle. For example, dark pixels at (3,4) and (7,9) give
    // the box from (3,4) to (7,9).
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (qGray(image.pixel(x, y)) < 160)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Fixture that writes a print-window structure file into a temporary disc folder and points the
// recording shell at the PDF printer. It owns the HTML view and the preview form, which a test
// builds through Open or directly. The tests also read the recorded dialogs and modal runs through
// Dialogs, OnModal and ModalRuns.
class Preview : public ::testing::Test, public TRecordedServices, public TModalWatch {
public:
    Preview() {
        // The archive is closed before the program folder is pointed at the temporary disc, so
        // each test starts with no archive open.
        CloseArchive();
        SetProgramFolderOverride(Disc.Folder());
        // A menu runner that does nothing keeps any popup menu from blocking the test.
        SetMenuRunner([](QMenu*, const QPoint&) {});
        // DiscText writes the structure in the disc's text form. It declares every button action
        // that the tests look up by command.
        Disc.Write("struct_print.txt", DiscText(kStruct));
        // Jobs go to the PDF printer. The last test clears this name to take the no-printer path.
        Shell.Printer = PdfPrinterName();
    }
    ~Preview() override {
        // The form is destroyed before the view it was built on, because the form takes the view
        // by reference. The hooks set in the constructor are then undone, so later tests see the
        // defaults.
        Form.reset();
        View.reset();
        SetMenuRunner(nullptr);
        SetProgramFolderOverride("");
    }

    // Opens the preview on a document of that many pages.
    TfrmPreviewForm& Open(int pages) {
        // Each call rewrites doc.htm, so calling Open a second time in one test replaces both the
        // view and the form.
        Disc.Write("doc.htm", PagedHtml(pages));
        View = std::make_unique<TSkHtml>(nullptr);
        View->LoadFile("doc.htm");
        // Starts true, so the check below proves that the constructor wrote false into it.
        bool cancelled = true;
        Form = std::make_unique<TfrmPreviewForm>(nullptr, *View, cancelled);
        EXPECT_FALSE(cancelled);
        // A fixed window size, the same as in the structure file, keeps the fit zooms independent
        // of the platform's default window size.
        Form->resize(790, 600);
        return *Form;
    }
    void Act(const std::string& command) {
        // Builds a help action that carries only the command and hands it to the form's DoAction.
        RHelpAction action;
        action.Command = command;
        Form->DoAction(action);
    }
    TSkSpeedButton* Button(const char* command) {
        // Finds the speed button whose action is that command. The tests dereference the result,
        // so every command they pass must appear in kStruct.
        return Form->Engine()->FindSpeedButtonByCommand(command, "");
    }
    TSkComboBox* ZoomBox() { return Form->Engine()->FindComboByCommand("zoom"); }
    std::string LabelText(const char* name) {
        // The caption is held in code page 1251 and is converted to UTF-8, so it can be compared
        // with this file's literals.
        return cp1251::ToUtf8(Form->Engine()->GetLabel(name)->FullCaption);
    }
    // QTest clicks the middle of the first page box. The left button zooms in, or raises the print
    // font, and the right button steps down.
    void Click(Qt::MouseButton button) { QTest::mouseClick(Form->PageBox1, button); }
    // The PDF the save dialog is answered with.
    std::string AnswerPdf(const std::string& name) {
        // Queues the path, converted to code page 1251, as the next answer of the recorded
        // save-file dialog. It returns the UTF-8 path so the test can read the PDF written there.
        const std::string path = (Disc.Path() / name).string();
        Dialogs.FileAnswers.push_back(cp1251::FromUtf8(path));
        return path;
    }

    TTempDir Disc;
    TRecordingShell Shell;
    // Built after Shell, so it receives the address of a fully constructed shell. Members are
    // destroyed in reverse order, so the guard goes before the shell.
    TShellGuard ShellGuard{&Shell};
    std::unique_ptr<TSkHtml> View;
    std::unique_ptr<TfrmPreviewForm> Form;
};

// With a single page, every navigation button is disabled, go-to-page included, and the label
// fills both of its numbers with 1.
TEST_F(Preview, OnePageDisablesNavigationAndGoToPage) {
    TfrmPreviewForm& form = Open(1);
    EXPECT_EQ(form.PageCount(), 1);
    for (const char* command : {"first_page", "prev_page", "next_page", "last_page", "goto_page"})
        EXPECT_FALSE(Button(command)->isEnabled()) << command;
    EXPECT_EQ(LabelText("label_number"), "Страница 1 из 1");
}

// CurrentPage is zero-based while the label is one-based: index 3 of four pages reads as 4 of 4.
TEST_F(Preview, NavigationFollowsThePageAndStopsAtTheEnds) {
    TfrmPreviewForm& form = Open(4);
    ASSERT_EQ(form.PageCount(), 4);
    EXPECT_FALSE(Button("prev_page")->isEnabled());
    EXPECT_TRUE(Button("next_page")->isEnabled());
    EXPECT_TRUE(Button("goto_page")->isEnabled());
    // Moving from index 0 to index 1 enables first_page.
    Act("next_page");
    EXPECT_EQ(form.CurrentPage(), 1);
    EXPECT_TRUE(Button("first_page")->isEnabled());
    Act("last_page");
    EXPECT_EQ(form.CurrentPage(), 3);
    EXPECT_FALSE(Button("next_page")->isEnabled());
    EXPECT_FALSE(Button("last_page")->isEnabled());
    Act("next_page"); // beyond the end: the last page stays
    EXPECT_EQ(form.CurrentPage(), 3);
    EXPECT_EQ(LabelText("label_number"), "Страница 4 из 4");
    Act("first_page");
    Act("prev_page"); // below the first page: nothing
    EXPECT_EQ(form.CurrentPage(), 0);
}

TEST_F(Preview, TwoPagesShowTheNextPageAndABlankOneAtTheEnd) {
    TfrmPreviewForm& form = Open(3);
    form.show();
    Act("two_page");
    EXPECT_TRUE(Button("two_page")->IsDown());
    EXPECT_FALSE(Button("one_page")->IsDown());
    EXPECT_TRUE(form.PagePanel2->isVisible());
    EXPECT_EQ(form.PagePanel2->size(), form.PagePanel1->size());
    // The second panel starts to the right of the first panel's right edge, with a gap between
    // them.
    EXPECT_GT(form.PagePanel2->x(), form.PagePanel1->x() + form.PagePanel1->width());
    // A box counts as blank when its grabbed image has no pixel darker than gray 160, that is,
    // when Ink returns an invalid box.
    auto blank = [](QWidget* box) {
        const QImage image = box->grab().toImage();
        return !Ink(image, image.rect()).isValid();
    };
    EXPECT_FALSE(blank(form.PageBox2)); // page 2 beside page 1
    // On the last of three pages, the second box has no following page to show and stays white.
    Act("last_page");
    EXPECT_FALSE(blank(form.PageBox1));
    EXPECT_TRUE(blank(form.PageBox2)); // nothing after the last page
    Act("one_page");
    EXPECT_FALSE(form.PagePanel2->isVisible());
}

TEST_F(Preview, FitModesShowOnePageAndPageModesTurnTheZoomBoxToManual) {
    TfrmPreviewForm& form = Open(3);
    form.show();
    TSkComboBox* box = ZoomBox();
    ASSERT_NE(box, nullptr);
    // The box holds twelve entries. A new preview starts in whole-page fit.
    ASSERT_EQ(box->count(), 12);
    EXPECT_EQ(FromQString(box->itemText(0)), W("Страница целиком"));
    EXPECT_EQ(FromQString(box->itemText(2)), W("Вручную"));
    EXPECT_EQ(box->currentIndex(), kZoomWholePage);

    // Two-page mode leaves fit mode, so the box shows manual.
    Act("two_page");
    EXPECT_EQ(box->currentIndex(), kZoomManual);
    // Fitting the width goes back to one page and hides the second panel.
    Act("fit_width_page");
    EXPECT_EQ(box->currentIndex(), kZoomPageWidth);
    EXPECT_TRUE(Button("one_page")->IsDown());
    EXPECT_FALSE(Button("two_page")->IsDown());
    EXPECT_TRUE(Button("fit_width_page")->IsDown());
    EXPECT_FALSE(form.PagePanel2->isVisible());
    const double widthZoom = form.Zoom();
    Act("fit_page");
    EXPECT_EQ(box->currentIndex(), kZoomWholePage);
    EXPECT_TRUE(Button("fit_page")->IsDown());
    EXPECT_LT(form.Zoom(), widthZoom); // a whole page is smaller than its width
    // Choosing one page by itself counts as a manual zoom and releases the fit button.
    Act("one_page");
    EXPECT_EQ(box->currentIndex(), kZoomManual);
    EXPECT_FALSE(Button("fit_page")->IsDown());

    // A fixed zoom from the box: the panel is that fraction of the paper at screen resolution.
    box->setCurrentIndex(6); // 100%
    // The zoom action runs after the entry is chosen, so the form reads the box's new index.
    Act("zoom");
    EXPECT_DOUBLE_EQ(form.Zoom(), 1.0);
    // At zoom 1.0 the panel is 210 mm wide at the logical dpi. At 96 dpi that is 96 * 210 / 25.4,
    // about 794 pixels, and the check allows 2 pixels either way.
    EXPECT_NEAR(form.PagePanel1->width(), form.logicalDpiX() * 210 / 25.4, 2);
    EXPECT_EQ(LabelText("label_zoom"), "Масштаб 100%");
}

TEST_F(Preview, ZoomStopsAtItsLimits) {
    TfrmPreviewForm& form = Open(1);
    // Forty clicks are more than enough to reach the top. The checks accept a stop anywhere in
    // [20, 25), which is the width of one factor of 1.25 above 20.
    for (int n = 0; n < 40; ++n)
        Click(Qt::LeftButton);
    EXPECT_GE(form.Zoom(), 20);
    EXPECT_LT(form.Zoom(), 20 * 1.25);
    const double top = form.Zoom();
    // One more click at the limit must leave the zoom exactly unchanged.
    Click(Qt::LeftButton);
    EXPECT_EQ(form.Zoom(), top);
    // Zooming by clicks counts as a manual zoom.
    EXPECT_EQ(ZoomBox()->currentIndex(), kZoomManual);
    for (int n = 0; n < 60; ++n)
        Click(Qt::RightButton);
    // Sixty right clicks reach the lower limit, which lies in (0.08, 0.1], because 0.1 / 1.25 =
    // 0.08.
    EXPECT_LE(form.Zoom(), 0.1);
    EXPECT_GT(form.Zoom(), 0.1 / 1.25);
    const double bottom = form.Zoom();
    Click(Qt::RightButton);
    EXPECT_EQ(form.Zoom(), bottom);
}

TEST_F(Preview, PrintZoomStepsAndTheirLabel) {
    TfrmPreviewForm& form = Open(1);
    // A new preview prints at 100 percent.
    EXPECT_EQ(LabelText("label_zoom_print"), "Шрифт 100%");
    Act("print_zoom");
    EXPECT_TRUE(form.PrintZoomMode());
    EXPECT_TRUE(Button("print_zoom")->IsDown());
    // Each left click multiplies by 1.25: 100, 125, 156.25. The third click stays at 156.25, the
    // top.
    const char* const up[] = {"Шрифт 125%", "Шрифт 156.25%", "Шрифт 156.25%"};
    for (const char* expected : up) {
        Click(Qt::LeftButton);
        EXPECT_EQ(LabelText("label_zoom_print"), expected);
    }
    // 156.25 % is larger type, as "--scale 156" would print it.
    EXPECT_DOUBLE_EQ(form.Printer().PrintScale(), 1.5625);
    // Two right clicks bring 156.25 back to 100. Each further click multiplies by 0.8 (80, 64,
    // 51.2, 40.96), and the last click stays at 40.96.
    Click(Qt::RightButton);
    Click(Qt::RightButton);
    const char* const down[] = {"Шрифт 80%", "Шрифт 64%", "Шрифт 51.2%", "Шрифт 40.96%",
                                "Шрифт 40.96%"};
    for (const char* expected : down) {
        Click(Qt::RightButton);
        EXPECT_EQ(LabelText("label_zoom_print"), expected);
    }
    // Pan mode ends the print-zoom mode.
    Act("move_page");
    EXPECT_FALSE(form.PrintZoomMode());
    EXPECT_FALSE(Button("print_zoom")->IsDown());
    EXPECT_TRUE(Button("move_page")->IsDown());
}

// The height of the first line of ink on a page of the source, in page pixels.
int FirstLineHeight(const TPageSource& source, int page) {
    // Printer dots become page pixels by multiplying by kPagePixelsPerInch and dividing by
    // ResolutionX. Both dimensions use the horizontal resolution. For example, 4800 dots at 600
    // dpi with 100 pixels per inch give 800 pixels.
    const QSize size = source.PrintableSize() * kPagePixelsPerInch / source.ResolutionX();
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The page is a recorded picture, drawn at the image's origin onto a white background.
    QPainter painter(&image);
    painter.drawPicture(0, 0, source.Page(page));
    painter.end();
    auto inked = [&](int y) {
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160)
                return true;
        return false;
    };
    // Skips white rows down to the first inked row, then counts the consecutive inked rows. On an
    // all-white page both loops stop at the bottom, and the result is 0.
    int y = 0;
    while (y < image.height() && !inked(y))
        ++y;
    const int top = y;
    while (y < image.height() && inked(y))
        ++y;
    return y - top;
}

TEST_F(Preview, ALargerPrintFontPrintsLargerTypeOnMorePagesAsTheCommandLineDoes) {
    std::string html = "<html><body>";
    // Four hundred paragraphs span several pages, so a larger print font has room to add pages.
    for (int n = 1; n <= 400; ++n)
        html += "<p>" + W("Строка очерка номер ") + std::to_string(n) + "</p>";
    Disc.Write("long.htm", html + "</body></html>");
    View = std::make_unique<TSkHtml>(nullptr);
    View->LoadFile("long.htm");
    bool cancelled = true;
    // The form is built directly rather than through Open, because the document is long.htm rather
    // than doc.htm.
    Form = std::make_unique<TfrmPreviewForm>(nullptr, *View, cancelled);
    TfrmPreviewForm& form = *Form;
    const int pages = form.PageCount();
    const int line = FirstLineHeight(form.Printer().Source(), 0);
    ASSERT_GE(pages, 2);
    // A first line taller than 4 pixels leaves room to measure the growth checked below.
    ASSERT_GT(line, 4);

    Act("print_zoom");
    Click(Qt::LeftButton);
    EXPECT_EQ(LabelText("label_zoom_print"), "Шрифт 125%");
    const int larger = form.PageCount();
    EXPECT_GT(larger, pages);
    // Integer arithmetic: a 20-pixel line must grow to at least 20 * 115 / 100 = 23 pixels.
    EXPECT_GE(FirstLineHeight(form.Printer().Source(), 0), line * 115 / 100);

    // The command line's --scale 125 and --scale 100 give the preview's page counts.
    for (const auto& [scale, expected] : {std::pair{1.25, larger}, std::pair{1.0, pages}}) {
        THeadlessPrint request;
        request.Document = "long.htm";
        request.Pdf = (Disc.Path() / "long.pdf").string();
        request.Scale = scale;
        std::ostringstream err;
        // A nonzero return fails the test and shows what PrintToPdf wrote to err.
        ASSERT_EQ(PrintToPdf(request, err), 0) << err.str();
        EXPECT_EQ(PdfPageCount(ReadFileBytes(request.Pdf)), expected) << scale;
    }

    // The right button makes the type smaller again.
    Click(Qt::RightButton);
    Click(Qt::RightButton);
    EXPECT_EQ(LabelText("label_zoom_print"), "Шрифт 80%");
    EXPECT_LT(form.PageCount(), pages);
}

// The demo disc's preview: its close button closes the preview, not the whole reader.
TEST_F(Preview, TheDemoDiscsCloseButtonClosesOnlyThePreview) {
    // Replaces the fixture's structure file with the demo content's own file, so that the demo's
    // btn_close exists.
    Disc.Write("struct_print.txt",
               ReadFileBytes(FixturePath("../../content/demo/struct_print.txt")));
    int ended = 0;
    // The hook counts calls that end the whole program, so a close button that closes only the
    // preview leaves the count at 0. The hook is cleared at the end.
    TSkForm::SetTerminateHook([&ended] { ++ended; });
    TfrmPreviewForm& form = Open(2);
    form.show();
    auto* close = qobject_cast<QWidget*>(form.Engine()->GetControl("btn_close"));
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_EQ(ended, 0);
    EXPECT_FALSE(form.isVisible());
    TSkForm::SetTerminateHook(nullptr);
}

TEST_F(Preview, PageNumbersStandNearTheTopRightAndMoveWithThePrintScale) {
    TfrmPreviewForm& form = Open(3);
    const TPageSource& source = form.Printer().Source();
    // Paper dots are scaled to 96 dpi using each axis's own resolution and then rounded. For
    // example, 4960 dots at 600 dpi give 793.6, which rounds to 794.
    const QSize sheet(std::lround(source.PaperSize().width() * 96.0 / source.ResolutionX()),
                      std::lround(source.PaperSize().height() * 96.0 / source.ResolutionY()));
    const QPoint offset(std::lround(source.PrintableOffset().x() * 96.0 / source.ResolutionX()),
                        std::lround(source.PrintableOffset().y() * 96.0 / source.ResolutionY()));
    // The top margin's band, right of the middle, on the sheet.
    const QRect corner(sheet.width() / 2, 0, sheet.width() / 2, offset.y() + 40);
    auto numberBox = [&](int page) {
        QImage image(sheet, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // The picture's origin is the printable area, so it is shifted by the printable offset to
        // sit on the sheet as it would on paper.
        painter.translate(offset);
        painter.drawPicture(0, 0, source.Page(page));
        painter.end();
        return Ink(image, corner);
    };
    // Page numbers start off, so the corner holds no ink.
    EXPECT_FALSE(numberBox(0).isValid());
    Act("num_page");
    EXPECT_TRUE(form.PageNumbers());
    EXPECT_TRUE(Button("num_page")->IsDown());
    QRect first;
    for (int page = 0; page < 3; ++page) {
        const QRect box = numberBox(page);
        ASSERT_TRUE(box.isValid()) << "page " << page + 1;
        // The number must lie in the right quarter of the sheet, inside the band, and be 6 to 12
        // pixels tall.
        EXPECT_GT(box.left(), sheet.width() * 3 / 4);
        EXPECT_LT(box.bottom(), offset.y() + 40);
        EXPECT_GE(box.height(), 6); // 8 points
        EXPECT_LE(box.height(), 12);
        if (page == 0)
            first = box;
    }
    // At a larger print scale the number stands further left and lower.
    form.Printer().SetPrintScale(2.0);
    form.RenderPreview();
    const QRect scaled = numberBox(0);
    EXPECT_LT(scaled.right(), first.right());
    EXPECT_GT(scaled.top(), first.top());
    // A second num_page turns the numbers off again.
    Act("num_page");
    EXPECT_FALSE(numberBox(0).isValid());
}

TEST_F(Preview, OddPagesOfFivePagesAreThreeJobsInOnePdf) {
    TfrmPreviewForm& form = Open(5);
    const std::string pdf = AnswerPdf("odd.pdf");
    // Asks once for a PDF name, then sends each odd page as its own job (1, 3 and 5) into that one
    // file. The jobs are one-based first and last page pairs.
    Act("print_no_event");
    EXPECT_EQ(form.Printer().Jobs(), (TJobs{{1, 1}, {3, 3}, {5, 5}}));
    int asked = 0;
    for (const auto& entry : Dialogs.Entries)
        asked += entry.Kind == TRecordingDialogs::TKind::SaveFile;
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Dialogs.Entries.back().Text, W("Очерк.pdf"));
    EXPECT_EQ(PdfPageCount(ReadFileBytes(pdf)), 3);

    // print_event does the same for the even pages, 2 and 4.
    const std::string even = AnswerPdf("even.pdf");
    Act("print_event");
    EXPECT_EQ(PdfPageCount(ReadFileBytes(even)), 2);
}

TEST_F(Preview, PrintFromTheDialogRunsFromItsFirstPageToTheEnd) {
    TfrmPreviewForm& form = Open(5);
    // The dialog answer sees ToPage already set to the page count, 5. It then asks for everything
    // from page 2, which becomes the single job 2 to 5, four pages.
    Dialogs.PrintAnswers.push_back([](TPrintRequest& request) {
        EXPECT_EQ(request.ToPage, 5);
        request.FromPage = 2;
        request.Range = false;
        return true;
    });
    const std::string all = AnswerPdf("all.pdf");
    Act("print");
    EXPECT_EQ(form.Printer().Jobs(), (TJobs{{2, 5}}));
    EXPECT_EQ(PdfPageCount(ReadFileBytes(all)), 4);

    // A range, to a file the dialog chose.
    const std::string chosen = (Disc.Path() / "range.pdf").string();
    // With Range set and an output file chosen, pages 2 to 3 go to that file, and no save-file
    // answer is queued.
    Dialogs.PrintAnswers.push_back([chosen](TPrintRequest& request) {
        request.FromPage = 2;
        request.ToPage = 3;
        request.Range = true;
        request.OutputFile = cp1251::FromUtf8(chosen);
        return true;
    });
    Act("print_select");
    EXPECT_EQ(PdfPageCount(ReadFileBytes(chosen)), 2);

    // Cancelled: nothing printed.
    const size_t jobs = form.Printer().Jobs().size();
    Act("print");
    EXPECT_EQ(form.Printer().Jobs().size(), jobs);
}

TEST_F(Preview, CancelStopsAPrintOfPagesOneToTenAtTheNextPage) {
    Disc.Write("doc.htm", PagedHtml(12));
    TSkHtml view(nullptr);
    view.LoadFile("doc.htm");
    // The printer is built directly on the view's document and the PDF printer name, without a
    // preview form.
    THtmlPrinter printer(*view.Document(), "doc", PdfPrinterName());
    ASSERT_EQ(printer.PageCount(), 12);
    const std::string pdf = AnswerPdf("ten.pdf");
    TPrnStatusForm status(nullptr);
    std::vector<std::string> labels;
    // The header callback runs for each printed page and records the status message. When page 3's
    // header is drawn it presses cancel, so page 3 still prints and the run stops before page 4.
    printer.Source().OnPrintHeader = [&](QPainter&, int page, int, int, bool&) {
        labels.push_back(cp1251::ToUtf8(status.Message->FullCaption));
        if (page == 3)
            status.CancelButton->click();
    };
    bool cancelled = false;
    // Asks for pages 1 to 10. The cancel during page 3 ends the job at 3 and sets cancelled.
    status.DoPrint(printer, 1, 10, cancelled);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(printer.Jobs(), (TJobs{{1, 3}}));
    EXPECT_EQ(labels, (std::vector<std::string>{"Номер страницы 1", "Номер страницы 2",
                                                "Номер страницы 3"}));
    EXPECT_EQ(PdfPageCount(ReadFileBytes(pdf)), 3);
    // The cancel flag stays: the next run stops at its first page.
    status.DoPrint(printer, 1, 2, cancelled);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(printer.Jobs().size(), 1u);
}

TEST_F(Preview, TheStatusDialogShowsFormattingWhileItLaysOut) {
    Disc.Write("doc.htm", PagedHtml(2));
    TSkHtml view(nullptr);
    view.LoadFile("doc.htm");
    THtmlPrinter printer(*view.Document(), "doc", PdfPrinterName());
    TPrnStatusForm status(nullptr);
    EXPECT_EQ(status.Caption(), W("Статус"));
    // The status dialog has a fixed client area of 245 by 94.
    EXPECT_EQ(status.ClientArea()->size(), QSize(245, 94));
    std::string shown;
    printer.Source().OnPrintHeader = [&](QPainter&, int, int, int, bool&) {
        shown = cp1251::ToUtf8(status.Message->FullCaption);
    };
    bool cancelled = true;
    // DoPreview lays the document out and reports the formatting message while headers are drawn.
    // It must leave cancelled false and produce both pages.
    status.DoPreview(printer, cancelled);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(shown, "Форматирование");
    EXPECT_EQ(printer.Source().PageCount(), 2);
    EXPECT_FALSE(static_cast<bool>(printer.Source().OnProgress)); // removed after the run
}

TEST_F(Preview, OrientationReturnsToPortraitOnClose) {
    TfrmPreviewForm& form = Open(2);
    const int portraitWidth = form.PagePanel1->width();
    // Each orient_page toggles between portrait and landscape. In landscape the paper is wider
    // than it is tall.
    Act("fit_page");
    Act("orient_page");
    EXPECT_EQ(form.Printer().Orientation(), QPageLayout::Landscape);
    EXPECT_TRUE(Button("orient_page")->IsDown());
    EXPECT_GT(form.Printer().Source().PaperSize().width(),
              form.Printer().Source().PaperSize().height());
    Act("orient_page");
    EXPECT_EQ(form.Printer().Orientation(), QPageLayout::Portrait);
    EXPECT_FALSE(Button("orient_page")->IsDown());
    Act("orient_page");
    ASSERT_EQ(form.Printer().Orientation(), QPageLayout::Landscape);
    (void)portraitWidth;
    // Closing the form puts the printer back to portrait, even when the preview was left in
    // landscape.
    form.close();
    EXPECT_EQ(form.Printer().Orientation(), QPageLayout::Portrait);
}

TEST_F(Preview, GoToPageDialogKeepsItsRangeAndEscapeCancelsIt) {
    TGoPageForm dialog(nullptr);
    EXPECT_EQ(dialog.Caption(), W("Перейти на страницу"));
    EXPECT_EQ(dialog.ClientArea()->size(), QSize(231, 138));
    // The spin box clamps to the range 1 to HighLimit: 9 becomes 5 and 0 becomes 1.
    dialog.PageNum->SetHighLimit(5);
    dialog.PageNum->setValue(9);
    EXPECT_EQ(dialog.PageNum->Value(), 5);
    dialog.PageNum->setValue(0);
    EXPECT_EQ(dialog.PageNum->Value(), 1);
    // Escape released in the spin box's editor.
    OnModal = [](QWidget* window) {
        auto* form = static_cast<TGoPageForm*>(window);
        QLineEdit* editor = form->PageNum->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        // Only a key release is sent, and the dialog must still end with cancel.
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(editor, &release);
    };
    EXPECT_EQ(dialog.ShowModal(), kResultCancel);
    // Cleared so that only the handler below answers the preview's modal run.
    OnModal = nullptr;

    // The preview's "goto_page" opens it on the current page and goes where it says.
    TfrmPreviewForm& form = Open(5);
    // From index 0 to index 1, so the dialog opens showing page 2, counted one-based.
    Act("next_page");
    int shown = 0;
    OnModal = [&shown](QWidget* window) {
        auto* asked = dynamic_cast<TGoPageForm*>(window);
        ASSERT_NE(asked, nullptr);
        shown = asked->PageNum->Value();
        // Entering 4 and pressing OK takes the preview to zero-based index 3.
        asked->PageNum->setValue(4);
        asked->OKBtn->click();
    };
    Act("goto_page");
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(form.CurrentPage(), 3);
}

TEST_F(Preview, NoPrinterOneAtATimeAndUnknownActions) {
    Disc.Write("doc.htm", PagedHtml(1));
    TSkHtml view(nullptr);
    view.LoadFile("doc.htm");
    // With no printer name, PrintPreview shows one message, runs no modal window and leaves no
    // current preview.
    Shell.Printer.clear();
    PrintPreview(nullptr, view);
    EXPECT_EQ(Utf8Texts(Dialogs.Messages()), (std::vector<std::string>{"Принтер не найден."}));
    EXPECT_EQ(ModalRuns, 0);
    EXPECT_EQ(TfrmPreviewForm::Current(), nullptr);

    Shell.Printer = PdfPrinterName();
    Open(1);
    Dialogs.Clear();
    const int runs = ModalRuns;
    // While a preview is current, a second PrintPreview starts no modal run.
    PrintPreview(nullptr, view); // one preview at a time
    EXPECT_EQ(ModalRuns, runs);
    // A command the form does not recognise is reported back as a message carrying its full text.
    Act("wobble*1//next_page");
    EXPECT_EQ(Dialogs.Messages(), (std::vector<std::string>{"wobble*1//next_page"}));
    // Destroying the form clears Current.
    Form.reset();
    EXPECT_EQ(TfrmPreviewForm::Current(), nullptr);
}

TEST(FormatPattern, FillsNumbersAsTheLabelsNeed) {
    const struct {
        const char* Pattern;
        std::vector<double> Values;
        const char* Expected;
    } cases[] = {
        {"%d / %d", {3, 10}, "3 / 10"},    {"%.0f", {42.4}, "42"}, {"%f", {1.5}, "1.50"},
        {"%g", {156.25}, "156.25"},        {"100%%", {}, "100%"},  {"%d of %d", {1}, "1 of %d"},
        {"no numbers", {5}, "no numbers"}, {"%x", {1}, "%x"},
    };
    // The cases show how FormatPattern fills the patterns. %d, %f, %.0f and %g take the values in
    // order, and %% becomes %. A conversion without a value, like the second %d, stays as written.
    // A value without a conversion is ignored, and %x stays literal. %f gives two decimals, so 1.5
    // becomes 1.50.
    for (const auto& c : cases)
        EXPECT_EQ(FormatPattern(c.Pattern, c.Values), c.Expected) << c.Pattern;
}

} // namespace
