// The search window on small discs of loose files: the matching rule as the window applies it,
// the results list, the search box's list, stopping and closing while the all-documents search
// runs (the window answers from its progress step), broken indexes, the progress bar, opening a
// result in the main window, the current-document search, and the demo disc's window.

#include "common/ModalWatch.h"
#include "common/TestSupport.h"

#include "SkinControl/SkButtons.h"
#include "SkinControl/SkInputs.h"
#include "SkinControl/SkLabel.h"
#include "SkinControl/SkSimple.h"
#include "archive/Archive.h"
#include "archive/ArchiveWriter.h"
#include "engine/SkStract.h"
#include "platform/Codec1251.h"
#include "platform/HostPath.h"
#include "platform/MemoryServices.h"
#include "platform/Modal.h"
#include "platform/QtText.h"
#include "search/frmFind.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMetaObject>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using TTexts = std::vector<std::string>;

// The objects the window needs, and nothing else.
const char* const kStruct = "[find]\ntype=form\nwidth=696\nheight=480\n"
                            "[cb_find]\ntype=combo_box\nwidth=300\nheight=24\naction=find_start\n"
                            "[btn_find]\ntype=button\nleft=320\ncaption=Найти\naction=find_start\n"
                            "[btn_close]\ntype=button\nleft=420\ncaption=Закрыть\naction=load\n"
                            "[rb_all]\ntype=r_button\ntop=30\ncheck=1\ncaption=все\n"
                            "[rb_cur]\ntype=r_button\ntop=30\nleft=200\ncaption=этот\n"
                            "[rogress]\ntype=progress_bar\ntop=60\nwidth=200\nheight=16\n"
                            "[lb_message]\ntype=label\ntop=60\nleft=220\nwidth=300\nheight=20\n"
                            "[list_rez]\ntype=list_box\ntop=90\nwidth=600\nheight=300\n";

// The label's text after an all-documents search that lists nothing, and after a current-document
// search the main window answers with false; an empty label means a search found something or was
// stopped.
const char* const kNoResult = "Поиск не дал результата";

// The main window's side: records every call, in order, as "open <name>" and "find <text>"
// (UTF-8).
class TFakeHost : public TFindHost {
public:
    // Returns whatever OpenDocument last stored, so after a result has been opened, choosing it
    // again is seen as the document already shown and only asks for the text.
    std::string CurrentDocument() override { return Current; }
    void OpenDocument(const std::string& name) override {
        // The name is recorded as the window passes it; the expectations below show it
        // lower-cased, e.g. "Docs\\B.htm" in the index arrives as "docs\\b.htm".
        Calls.push_back("open " + cp1251::ToUtf8(name));
        Current = name;
    }
    // Records the text and answers with Found, so a test picks a hit or a miss before it searches
    // the current document.
    bool FindInDocument(const std::string& text) override {
        Calls.push_back("find " + cp1251::ToUtf8(text));
        return Found;
    }

    // Set by tests to stand for the document the main window already shows; compared by the window
    // with the chosen result's name.
    std::string Current; // Windows-1251
    // True by default, so a current-document search counts as a hit unless a test says otherwise.
    bool Found = true;
    // Every call in order, cleared by tests before the step they check.
    TTexts Calls;
};

// Public: the tables of cases act on the fixture.
class FindWindow : public ::testing::Test, public TRecordedServices, public TModalWatch {
public:
    // The fixture works on loose files: any open archive is closed and the program folder points
    // at the temporary disc; the menu runner does nothing, so no popup menu waits for a click. No
    // window exists until Open.
    FindWindow() {
        CloseArchive();
        SetProgramFolderOverride(Disc.Folder());
        SetMenuRunner([](QMenu*, const QPoint&) {});
    }
    // The window goes first, while the disc folder and menu runner it may still use are in place;
    // then the process-wide settings are put back for the next test.
    ~FindWindow() override {
        Window.reset();
        SetMenuRunner(nullptr);
        CloseArchive();
        SetProgramFolderOverride("");
    }

    // A disc file: UTF-8 text stored as Windows-1251, line ends as written.
    void File(const std::string& name, const std::string& utf8) const { Disc.Write(name, W(utf8)); }
    // "file.ind" of the lines given, CR LF after each.
    void Index(const TTexts& lines) const {
        // Lines are joined with CR LF after each one, the last included.
        std::string text;
        for (const std::string& line : lines)
            text += line + "\r\n";
        // Goes through File, so the index is stored as Windows-1251 like the documents.
        File("file.ind", text);
    }
    // n documents "d<i>.htm" titled "Очерк <i>", each holding the body given.
    void Documents(int n, const std::string& body) const {
        // Names run from 1, so the first title listed is "Очерк 1" and n documents make n index
        // lines.
        TTexts lines;
        for (int i = 1; i <= n; ++i) {
            const std::string name = "d" + std::to_string(i) + ".htm";
            File(name, "<html><body><p>" + body + "</p></body></html>");
            // The title follows the "#;#" separator, which the window splits off to show in the
            // list.
            lines.push_back(name + "#;#Очерк " + std::to_string(i));
        }
        Index(lines);
    }

    // The structure file is written before the window is built, because the window reads it and
    // reports unknown objects while it is constructed; assigning Window destroys any earlier
    // window first.
    void Open(const std::string& structure = kStruct) {
        File("struct_find.txt", structure);
        Window = std::make_unique<TfrmFind>(nullptr, &Host);
    }

    // Looked up by the names kStruct gives; a different structure passed to Open must keep them.
    TSkComboBox* Box() const { return Window->Engine()->GetComboBox("cb_find"); }
    TSkListBox* Results() const { return Window->Engine()->GetListBox("list_rez"); }
    TSkProgressBar* Progress() const { return Window->Engine()->GetProgressBar("rogress"); }
    TSkRadioButton* Radio(const char* name) const { return Window->Engine()->GetRadioButton(name); }

    // Only sets the edit text; nothing is searched and the box's list is left as it is.
    void Type(const std::string& utf8) const { Box()->setEditText(ToQString(W(utf8))); }
    // Runs the same command the combo box and the search button carry, without any click or key.
    void Press() const { Window->Engine()->RunCommand("find_start"); }
    // The radio button is set before the text, because the pressed command chooses between the two
    // searches by it; the call returns after the search has ended, so results can be read at once.
    void SearchAll(const std::string& utf8) const {
        Radio("rb_all")->setChecked(true);
        Type(utf8);
        Press();
    }
    // Searches through the host; the results list is left as it was (see the current-document
    // tests).
    void SearchCurrent(const std::string& utf8) const {
        Radio("rb_cur")->setChecked(true);
        Type(utf8);
        Press();
    }
    // Runs work the next time the window lets its events run: inside the search's progress step
    // when a search is running.
    void Later(std::function<void()> work) const {
        // A queued call is only run when the window's thread processes events, which during a
        // search happens at a progress step, so the work can act on a running search.
        QMetaObject::invokeMethod(Window.get(), std::move(work), Qt::QueuedConnection);
    }

    // List texts are turned back into UTF-8 so they compare with the literals in the tests.
    TTexts Titles() const {
        TTexts titles;
        for (int i = 0; i < Results()->count(); ++i)
            titles.push_back(cp1251::ToUtf8(FromQString(Results()->item(i)->text())));
        return titles;
    }
    // The values are the document names exactly as the index writes them, letter case and
    // backslashes kept.
    TTexts Values() const { return Utf8Texts(Results()->ItemValues); }
    TTexts BoxItems() const {
        TTexts items;
        for (int i = 0; i < Box()->count(); ++i)
            items.push_back(cp1251::ToUtf8(FromQString(Box()->itemText(i))));
        return items;
    }
    std::string Message() const {
        // FullCaption is compared rather than what the label shows.
        return cp1251::ToUtf8(Window->Engine()->GetLabel("lb_message")->FullCaption);
    }
    // Dialog messages recorded through TRecordedServices, in UTF-8.
    TTexts Messages() const { return Utf8Texts(Dialogs.Messages()); }

    // Members are destroyed in reverse order, so Window is gone before Host, which it points to,
    // and before Disc.
    TTempDir Disc;
    TFakeHost Host;
    std::unique_ptr<TfrmFind> Window;
};

// --- the matching rule

TEST_F(FindWindow, DocumentMatchesWhenTheWholeTextLiesInOneRunOutsideTheTitle) {
    struct TCase {
        const char* Document;
        const char* Text;
        bool Found;
    };
    // Taken together: matching ignores letter case, Ё included, and may cross word boundaries
    // ("ночи с" matches "Ночи Севера"); a tag, a line break, &nbsp; or a bare '>' splits the text
    // so it is not found; &gt; and &amp; read as characters; attributes, comments, scripts and tag
    // names are not searched; only the lower-case <title> is skipped, while text in <TITLE> and
    // <Title> is found.
    const TCase cases[] = {
        {"<p>белые ночи</p>", "белые ночи", true},
        {"<title>белые ночи</title><p>сполохи</p>", "белые ночи", false},
        {"<title>сполохи</title><p>белые ночи</p>", "белые ночи", true},
        {"<TITLE>белые ночи</TITLE><p>сполохи</p>", "белые ночи", true},
        {"<Title>белые ночи</Title>", "белые ночи", true},
        {"<p>белые <b>ночи</b></p>", "белые ночи", false},
        {"<p>белые</p><p>ночи</p>", "белые ночи", false},
        {"<p>белые\nночи</p>", "белые ночи", false},
        {"<p>белые\r\nночи</p>", "белые ночи", false},
        {"<p>белые&nbsp;ночи</p>", "белые ночи", false},
        {"<p>БЕЛЫЕ НОЧИ</p>", "белые ночи", true},
        {"<p>белые ночи</p>", "БЕЛЫЕ НОЧИ", true},
        {"<p>ЁЛКА</p>", "ёлка", true},
        {"<p>Белые Ночи Севера</p>", "ночи с", true},
        {"<p>ладья &gt; карбаса</p>", "ладья > карбаса", true},
        {"<p>ладья > карбаса</p>", "ладья", false},
        {"<p>соль &amp; кружево</p>", "соль & кружево", true},
        {"<p title=\"ладья\">карбас</p>", "ладья", false},
        {"<!-- ладья --><p>карбас</p>", "ладья", false},
        {"<script>var ладья = 1;</script><p>карбас</p>", "ладья", false},
        {"<ладья>карбас</ладья>", "ладья", false},
        {"<p>белые ночи</p>", "белые  ночи", false},
        {"<p>белые ночи</p>", "ночи белые", false},
    };
    // One window and one index serve every case; only doc.htm changes.
    Open();
    Index({"doc.htm#;#Очерк"});
    for (const TCase& c : cases) {
        // Rewritten before each search, so each search reads the file afresh.
        File("doc.htm", std::string("<html><head></head><body>") + c.Document + "</body></html>");
        SearchAll(c.Text);
        // A hit lists the index title "Очерк"; a miss leaves the list empty and sets the label.
        EXPECT_EQ(Titles(), c.Found ? TTexts{"Очерк"} : TTexts{}) << c.Document << " / " << c.Text;
        EXPECT_EQ(Message(), c.Found ? "" : kNoResult) << c.Document << " / " << c.Text;
    }
    EXPECT_EQ(Messages(), TTexts{});
}

TEST_F(FindWindow, ResultsListTitlesInIndexOrderWithTheDocumentNamesAsValues) {
    Open();
    File("a.htm", "<p>ладья</p>");
    File("b.htm", "<p>карбас</p>");
    // On disk "Docs/C.htm", in the index "docs\\c.HTM": the document is still found, letter case
    // and separator notwithstanding.
    File("Docs/C.htm", "<p>большая ЛАДЬЯ</p>");
    File("d.htm", "<p>шняка</p><p>ладья</p>");
    // Index order d, a, b, c; a.htm's title holds a second "#;#", which stays part of the title,
    // so the line is split at its first separator.
    Index(
        {"d.htm#;#Шняка", "a.htm#;#Ладья #;# и карбас", "b.htm#;#Карбас", "docs\\c.HTM#;#Большая"});
    SearchAll("Ладья");
    EXPECT_EQ(Titles(), (TTexts{"Шняка", "Ладья #;# и карбас", "Большая"}));
    // Values keep the index's own spelling, not the name on disk.
    EXPECT_EQ(Values(), (TTexts{"d.htm", "a.htm", "docs\\c.HTM"}));
    EXPECT_EQ(Message(), "");
    // The text kept for results is the typed text lower-cased.
    EXPECT_EQ(cp1251::ToUtf8(Window->FindText()), "ладья");
    EXPECT_EQ(Messages(), TTexts{});

    // A search without matches empties the list.
    SearchAll("шхуна");
    // A search without hits clears the earlier three titles.
    EXPECT_EQ(Titles(), TTexts{});
    EXPECT_EQ(Message(), kNoResult);
}

TEST_F(FindWindow, IndexLineWithoutTitleShowsItsDocumentName) {
    Open();
    File("a.htm", "<p>ладья</p>");
    File("b.htm", "<p>ладья</p>");
    File("c.htm", "<p>ладья</p>");
    // No separator, or an empty title after it, both show the document name instead.
    Index({"a.htm", "b.htm#;#", "c.htm#;#Третий"});
    SearchAll("ладья");
    EXPECT_EQ(Titles(), (TTexts{"a.htm", "b.htm", "Третий"}));
    EXPECT_EQ(Values(), (TTexts{"a.htm", "b.htm", "c.htm"}));
}

TEST_F(FindWindow, ArchiveDocumentsAreSearchedAndMissingOnesAreReported) {
    // Everything, the window's structure included, comes from the archive; the third member of
    // each entry is passed as the code under test expects.
    Disc.Write(
        "interface.dat",
        BuildArchive({{"struct_find.txt", W(kStruct), 0},
                      {"file.ind", W("a.htm#;#Первый\r\nnone.htm#;#Нет\r\nb.htm#;#Второй\r\n"), 0},
                      {"a.htm", W("<p>ладья</p>"), 1},
                      {"b.htm", W("<p>карбас и ладья</p>"), 0}}));
    ASSERT_TRUE(OpenArchive("interface.dat"));
    // Built directly, because Open would write the structure to the disc instead of the archive.
    Window = std::make_unique<TfrmFind>(nullptr, &Host);
    SearchAll("ладья");
    EXPECT_EQ(Titles(), (TTexts{"Первый", "Второй"}));
    // The missing document is reported once, by its index name, and the two others are still
    // listed.
    EXPECT_EQ(Messages(), TTexts{"Не найден файл \r\nnone.htm"});
}

// --- broken indexes

TEST_F(FindWindow, IndexWithoutDocumentsFindsNothing) {
    struct TCase {
        const char* Name;
        const char* Index; // nullptr: no "file.ind"
        TTexts Messages;
    };
    const TCase cases[] = {
        {"empty file", "", {}},
        {"empty lines", "\r\n\r\n\n", {}},
        {"missing index", nullptr, {"Не найден файл \r\nfile.ind"}},
        {"missing document", "gone.htm#;#Нет его\r\n", {"Не найден файл \r\ngone.htm"}},
        {"name with a separator only", "#;#Только заголовок\r\n", {}},
    };
    // Each case has its own disc, so files from one case cannot help another; the fixture's disc
    // is set again after the loop.
    for (const TCase& c : cases) {
        TTempDir disc;
        SetProgramFolderOverride(disc.Folder());
        disc.Write("struct_find.txt", W(kStruct));
        disc.Write("a.htm", W("<p>ладья</p>"));
        if (c.Index)
            disc.Write("file.ind", W(c.Index));
        // Dialogs from the previous case would otherwise add to this case's messages.
        Dialogs.Clear();
        Window = std::make_unique<TfrmFind>(nullptr, &Host);
        // Results of an earlier search must not stay.
        Results()->AddItem(W("Первый"), "a.htm");
        SearchAll("ладья");
        EXPECT_EQ(Titles(), TTexts{}) << c.Name;
        EXPECT_EQ(Message(), kNoResult) << c.Name;
        EXPECT_EQ(Messages(), c.Messages) << c.Name;
        // Even when no document was read, the search has ended and the bar is back at 0.
        EXPECT_FALSE(Window->Searching()) << c.Name;
        // Index with no documents: progress must end at zero like a full search.
        EXPECT_EQ(Progress()->value(), 0) << c.Name;
        // The window is destroyed before its disc's folder goes away at the end of the iteration.
        Window.reset();
    }
    SetProgramFolderOverride(Disc.Folder());
}

TEST_F(FindWindow, MissingDocumentIsSkippedAndTheSearchGoesOn) {
    Open();
    File("a.htm", "<p>ладья</p>");
    File("c.htm", "<p>ладья</p>");
    // The empty line is passed over without a message, the missing document is reported, and the
    // search reaches c.htm after it.
    Index({"a.htm#;#Первый", "", "gone.htm#;#Нет его", "c.htm#;#Третий"});
    SearchAll("ладья");
    EXPECT_EQ(Titles(), (TTexts{"Первый", "Третий"}));
    // The label stays empty, since there are hits despite the missing document.
    EXPECT_EQ(Message(), "");
    EXPECT_EQ(Messages(), TTexts{"Не найден файл \r\ngone.htm"});
}

// --- the search box

TEST_F(FindWindow, EmptySearchBoxStartsNothing) {
    Open();
    Documents(3, "ладья");
    SearchAll("ладья");
    ASSERT_EQ(Titles().size(), 3u);
    // Both searches are tried: an empty box leaves the list, the label, the box's list and the
    // host untouched and starts no search.
    for (const char* radio : {"rb_all", "rb_cur"}) {
        Radio(radio)->setChecked(true);
        Type("");
        Press();
        EXPECT_EQ(Titles().size(), 3u) << radio;
        EXPECT_EQ(Message(), "") << radio;
        EXPECT_EQ(BoxItems(), TTexts{"ладья"}) << radio;
        EXPECT_EQ(Host.Calls, TTexts{}) << radio;
        EXPECT_FALSE(Window->Searching()) << radio;
    }
    // The text of the last real search is kept.
    EXPECT_EQ(cp1251::ToUtf8(Window->FindText()), "ладья");
}

TEST_F(FindWindow, EverySearchGoesToTheTopOfTheBoxListAsTyped) {
    Open();
    Documents(1, "ладья");
    SearchAll("ладья");
    SearchAll("Карбас");
    SearchAll("ладья");
    SearchCurrent("ладья");
    // Every search, the current-document one included, goes on top as typed, with duplicates and
    // letter case kept.
    EXPECT_EQ(BoxItems(), (TTexts{"ладья", "ладья", "Карбас", "ладья"}));
    EXPECT_EQ(cp1251::ToUtf8(FromQString(Box()->currentText())), "ладья");
    // Both value lists grow with the items, one entry per search.
    EXPECT_EQ(Box()->ItemValues.size(), 4u);
    EXPECT_EQ(Box()->Values.size(), 4u);
}

TEST_F(FindWindow, EnterInTheSearchBoxSearchesOnce) {
    Open();
    Documents(2, "ладья");
    Window->show();
    Type("ладья");
    // One Enter runs one search and adds one entry.
    QTest::keyClick(Box(), Qt::Key_Return);
    EXPECT_EQ(Titles(), (TTexts{"Очерк 1", "Очерк 2"}));
    EXPECT_EQ(BoxItems(), TTexts{"ладья"});
    // Choosing an earlier text from the list does not search by itself.
    Type("карбас");
    QTest::keyClick(Box(), Qt::Key_Return);
    EXPECT_EQ(Titles(), TTexts{});
    // Picks "ладья" from the list; the selection alone must not search.
    Box()->setCurrentIndex(1);
    EXPECT_EQ(Titles(), TTexts{});
    EXPECT_EQ(BoxItems(), (TTexts{"карбас", "ладья"}));
    // The keypad Enter searches as Return does, and the chosen text goes on top once more.
    QTest::keyClick(Box(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(Titles().size(), 2u);
    EXPECT_EQ(BoxItems(), (TTexts{"ладья", "карбас", "ладья"}));
    EXPECT_EQ(Messages(), TTexts{});
}

TEST_F(FindWindow, TheBoxSearchesWhatWasTypedNotAnEarlierText) {
    Open();
    File("a.htm", "<p>Студёна и Студёнск</p>");
    File("b.htm", "<p>студёный ветер</p>");
    Index({"a.htm#;#Река", "b.htm#;#Ветер"});
    // The box is typed into as the reader types: in its active window, with the focus.
    Window->show();
    QApplication::setActiveWindow(Window.get());
    Box()->setFocus();
    ASSERT_TRUE(Box()->lineEdit()->hasFocus());
    SearchAll("Студёна");
    ASSERT_EQ(Titles(), TTexts{"Река"});
    // Typed letter by letter, a beginning of an earlier text stays as typed.
    Type("");
    // Key events letter by letter, as the reader types, so any completion from "Студёна" would
    // show up as added or selected text.
    for (const QChar c : ToQString(W("Студён")))
        QTest::sendKeyEvent(QTest::Click, Box()->lineEdit(), Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
    EXPECT_EQ(cp1251::ToUtf8(FromQString(Box()->currentText())), "Студён");
    EXPECT_EQ(Box()->lineEdit()->selectedText(), QString());
    QTest::keyClick(Box(), Qt::Key_Return);
    // "студён" matches inside both "Студёна" and "студёный", so both documents are listed.
    EXPECT_EQ(cp1251::ToUtf8(Window->FindText()), "студён");
    EXPECT_EQ(Titles(), (TTexts{"Река", "Ветер"}));
    EXPECT_EQ(BoxItems(), (TTexts{"Студён", "Студёна"}));
    // An earlier text in other letters is not put in its place either.
    Type("");
    for (const QChar c : ToQString(W("студёна")))
        QTest::sendKeyEvent(QTest::Click, Box()->lineEdit(), Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
    QTest::keyClick(Box(), Qt::Key_Return);
    // "Студёна" in the list is not put in place of the typed "студёна"; both stay as entries.
    EXPECT_EQ(BoxItems(), (TTexts{"студёна", "Студён", "Студёна"}));
    EXPECT_EQ(cp1251::ToUtf8(FromQString(Box()->currentText())), "студёна");
    EXPECT_EQ(Messages(), TTexts{});
}

// --- stopping, closing and the progress bar

TEST_F(FindWindow, ProgressRangeIsTheNumberOfDocumentsAndItMovesEveryTenth) {
    Open();
    Documents(25, "ладья");
    std::vector<std::pair<int, int>> seen; // value, maximum, at each step
    // Samples the bar each time events run and posts itself again while the search goes on, so
    // every progress step of the search is seen.
    std::function<void()> watch = [&] {
        seen.emplace_back(Progress()->value(), Progress()->maximum());
        if (Window->Searching())
            Later(watch);
    };
    Later(watch);
    SearchAll("ладья");
    // Twenty-five documents give two steps, at values 11 and 21 out of 25; afterwards the bar is
    // back at 0.
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{11, 25}, {21, 25}}));
    EXPECT_EQ(Progress()->value(), 0);
    EXPECT_EQ(Progress()->minimum(), 0);
    EXPECT_EQ(Titles().size(), 25u);
}

TEST_F(FindWindow, SingleDocumentIndexKeepsADeterminateBar) {
    Open();
    Documents(1, "ладья");
    SearchAll("ладья");
    // A maximum of 1 rather than 0: a Qt progress bar whose range is 0 to 0 shows itself as busy
    // instead of a value.
    EXPECT_EQ(Progress()->maximum(), 1);
    EXPECT_EQ(Progress()->value(), 0);
}

TEST_F(FindWindow, PressDuringTheSearchStopsItAndShowsTheResultsSoFar) {
    struct TCase {
        const char* Name;
        std::function<void(FindWindow&)> Press;
    };
    // Every case presses during the first progress step; whatever the box holds or the radio
    // buttons say, the press only stops the running search.
    const TCase cases[] = {
        {"the same text", [](FindWindow& t) { t.Press(); }},
        {"an empty box",
         [](FindWindow& t) {
             t.Type("");
             t.Press();
         }},
        // The results belong to the first text: it stays the one selected in a result.
        {"another text",
         [](FindWindow& t) {
             t.Type("карбас");
             t.Press();
         }},
        {"the current document chosen",
         [](FindWindow& t) {
             t.Radio("rb_cur")->setChecked(true);
             t.Type("карбас");
             t.Press();
         }},
        // A quick double press: the second one must not start a search inside the first.
        {"two presses",
         [](FindWindow& t) {
             t.Press();
             t.Press();
         }},
        {"the Enter key in the box",
         [](FindWindow& t) { QTest::keyClick(t.Box(), Qt::Key_Return); }},
        {"the button",
         [](FindWindow& t) {
             t.Window->Engine()->ClickControl(t.Window->Engine()->GetButton("btn_find"));
         }},
    };
    for (const TCase& c : cases) {
        // A new window and fresh documents for each case, so nothing from the stopped search
        // carries over.
        Open();
        Documents(25, "ладья и карбас");
        // Calls from earlier cases would hide a current-document search started by the press.
        Host.Calls.clear();
        Window->show();
        bool searchingThen = false;
        // Posted before the search starts, so it runs at the search's first progress step.
        Later([&] {
            searchingThen = Window->Searching();
            c.Press(*this);
        });
        SearchAll("ладья");
        EXPECT_TRUE(searchingThen) << c.Name;
        // Stopped at the first step: the first eleven documents are listed.
        EXPECT_EQ(Titles().size(), 11u) << c.Name;
        EXPECT_EQ(Titles().front(), "Очерк 1") << c.Name;
        EXPECT_EQ(Message(), "") << c.Name;
        // A press during the search adds nothing to the box's list and keeps the first text.
        EXPECT_EQ(BoxItems(), TTexts{"ладья"}) << c.Name;
        EXPECT_EQ(cp1251::ToUtf8(Window->FindText()), "ладья") << c.Name;
        EXPECT_EQ(Host.Calls, TTexts{}) << c.Name;
        EXPECT_FALSE(Window->Searching()) << c.Name;
        EXPECT_EQ(Progress()->value(), 0) << c.Name;
        EXPECT_TRUE(Window->isVisible()) << c.Name;
        EXPECT_EQ(Messages(), TTexts{}) << c.Name;

        // The window searches again afterwards, over the whole index.
        Radio("rb_all")->setChecked(true);
        SearchAll("карбас");
        // After a stop the next search covers all 25 documents again.
        EXPECT_EQ(Titles().size(), 25u) << c.Name;
        Window.reset();
    }
}

TEST_F(FindWindow, ClosingDuringTheSearchStopsItAndClosesWhenItHasEnded) {
    struct TCase {
        const char* Name;
        std::function<void(TfrmFind&)> Close;
    };
    // Three ways to close: the window itself, the "load" command and the button that carries it.
    const TCase cases[] = {
        {"close", [](TfrmFind& w) { w.close(); }},
        {"the load action", [](TfrmFind& w) { w.Engine()->RunCommand("load"); }},
        {"the close button",
         [](TfrmFind& w) { w.Engine()->ClickControl(w.Engine()->GetButton("btn_close")); }},
    };
    for (const TCase& c : cases) {
        Open();
        Documents(25, "ладья");
        Window->show();
        bool visibleAfterClose = false;
        Later([&] {
            c.Close(*Window);
            // Read right after closing, while the search has not yet returned: the window is still
            // visible.
            visibleAfterClose = Window->isVisible();
        });
        SearchAll("ладья");
        EXPECT_TRUE(visibleAfterClose) << c.Name;
        // Hidden once the search has ended, with eleven results from the first step.
        EXPECT_FALSE(Window->isVisible()) << c.Name;
        EXPECT_FALSE(Window->Searching()) << c.Name;
        EXPECT_EQ(Titles().size(), 11u) << c.Name;
        EXPECT_EQ(Progress()->value(), 0) << c.Name;

        // Shown again, the window searches and closes as usual.
        Window->show();
        SearchAll("ладья");
        EXPECT_EQ(Titles().size(), 25u) << c.Name;
        EXPECT_TRUE(Window->isVisible()) << c.Name;
        // With no search running, "load" hides the window at once.
        Window->Engine()->RunCommand("load");
        EXPECT_FALSE(Window->isVisible()) << c.Name;
        Window.reset();
    }
    EXPECT_EQ(Messages(), TTexts{});
}

// --- results in the main window

TEST_F(FindWindow, ResultOpensItsDocumentUnlessShownAndFindsTheText) {
    struct TCase {
        const char* Name;
        std::function<void(FindWindow&, int row)> Choose;
    };
    // A mouse click and Return on the list must give the same calls.
    const TCase cases[] = {
        {"click",
         [](FindWindow& t, int row) {
             TSkListBox* list = t.Results();
             list->setCurrentRow(row);
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                               list->visualItemRect(list->item(row)).center());
         }},
        {"Enter",
         [](FindWindow& t, int row) {
             t.Results()->setCurrentRow(row);
             QTest::keyClick(t.Results(), Qt::Key_Return);
         }},
    };
    for (const TCase& c : cases) {
        Open();
        File("a.htm", "<p>Ладья</p>");
        File("Docs/B.htm", "<p>ладья</p>");
        Index({"a.htm#;#Первый", "Docs\\B.htm#;#Второй"});
        Window->show();
        // Typed in upper case; the host is asked for "ладья", the lower-cased text.
        SearchAll("ЛАДЬЯ");
        ASSERT_EQ(Titles().size(), 2u) << c.Name;
        Host.Calls.clear();
        // Row 0's document counts as shown, so choosing it only asks for the text.
        Host.Current = "a.htm";
        c.Choose(*this, 0);
        EXPECT_EQ(Host.Calls, TTexts{"find ладья"}) << c.Name;
        Host.Calls.clear();
        c.Choose(*this, 1);
        // Row 1 opens its document first, by the lower-cased name, then asks for the text.
        EXPECT_EQ(Host.Calls, (TTexts{"open docs\\b.htm", "find ладья"})) << c.Name;
        Host.Calls.clear();
        c.Choose(*this, 1);
        // The open made Host.Current that name, so the second choice only finds.
        EXPECT_EQ(Host.Calls, TTexts{"find ладья"}) << c.Name; // now the one shown
        Window.reset();
    }
    EXPECT_EQ(Messages(), TTexts{});
}

TEST_F(FindWindow, NoSelectedResultDoesNothing) {
    Open();
    Documents(1, "ладья");
    SearchAll("ладья");
    Results()->setCurrentRow(-1);
    // With no current row neither ResultClick nor Return calls the host.
    Window->ResultClick();
    QTest::keyClick(Results(), Qt::Key_Return);
    EXPECT_EQ(Host.Calls, TTexts{});
}

TEST_F(FindWindow, CurrentDocumentSearchAsksTheMainWindow) {
    Open();
    Documents(1, "ладья");
    SearchAll("ладья");
    Window->show();
    // A miss: the label shows kNoResult, the list keeps the last results and the window stays up.
    Host.Found = false;
    SearchCurrent("КАРБАС");
    EXPECT_EQ(Host.Calls, TTexts{"find карбас"});
    EXPECT_EQ(Message(), kNoResult);
    EXPECT_EQ(Titles(), TTexts{"Очерк 1"}); // the results of the last search stay
    EXPECT_TRUE(Window->isVisible());       // nothing to show behind it
    Host.Found = true;
    // A hit hides the window, so the main window's found text can be seen.
    SearchCurrent("Ладья");
    EXPECT_EQ(Host.Calls, (TTexts{"find карбас", "find ладья"}));
    EXPECT_EQ(Message(), "");
    EXPECT_FALSE(Window->Searching());
    // The hit is in the essay this window covers: it steps aside.
    EXPECT_FALSE(Window->isVisible());
    EXPECT_EQ(Messages(), TTexts{});
}

TEST_F(FindWindow, WithoutAHostNothingIsFoundInTheCurrentDocument) {
    // Written by hand, since Open would pass the fixture's host.
    File("struct_find.txt", kStruct);
    Documents(1, "ладья");
    // No host: the current-document search finds nothing, and a result click calls nothing and
    // shows no dialog.
    Window = std::make_unique<TfrmFind>(nullptr, nullptr);
    SearchCurrent("ладья");
    EXPECT_EQ(Message(), kNoResult);
    SearchAll("ладья");
    Results()->setCurrentRow(0);
    Window->ResultClick();
    EXPECT_EQ(Messages(), TTexts{});
}

// --- the window itself

TEST_F(FindWindow, ExecuteClearsTheMessageAndRunsModally) {
    Open();
    Documents(2, "ладья");
    SearchAll("шхуна");
    ASSERT_EQ(Message(), kNoResult);
    std::string messageShown = "?";
    // Runs inside the modal step: the label is already cleared there, and a search made there
    // lists its results.
    OnModal = [&](QWidget* window) {
        EXPECT_EQ(window, Window.get());
        messageShown = Message();
        SearchAll("ладья");
    };
    Window->Execute();
    // Execute runs the window modally once; the caption comes from the window, since kStruct gives
    // the form none.
    EXPECT_EQ(ModalRuns, 1);
    EXPECT_EQ(messageShown, "");
    EXPECT_EQ(Titles().size(), 2u);
    EXPECT_EQ(cp1251::ToUtf8(Window->Caption()), "Поиск");
}

TEST_F(FindWindow, OtherCommandsAndUnknownObjectsAreShown) {
    // An object of unknown type is reported while the window is built, by its name after the
    // prefix.
    Open(std::string(kStruct) + "[gadget]\ntype=gizmo\n");
    EXPECT_EQ(Messages(), TTexts{"Неизвестный контрол:gadget"});
    Dialogs.Clear();
    // The command line is split at "//"; the unknown command is reported by the part before "*",
    // and find_start with an empty box adds nothing.
    Window->Engine()->RunCommand("html_zoom*2//find_start");
    EXPECT_EQ(Messages(), TTexts{"html_zoom"});
}

TEST(DemoFindWindow, DemoStructureBuildsQuietlyAndSearchesTheDisc) {
    CloseArchive();
    // The program folder is the demo content in the source tree, so the window reads the demo's
    // own structure and index.
    SetProgramFolderOverride(FromHostPath(std::string(CHITALKA_SOURCE_DIR) + "/content/demo/"));
    // Modal runs return at once, so no dialog or window waits for input.
    SetModalRunner([](QWidget*) {});
    TRecordingDialogs dialogs;
    TMemorySettings store;
    {
        const TDialogsGuard dialogsGuard(&dialogs);
        const TSettingsGuard settingsGuard(&store);
        TFakeHost host;
        TfrmFind window(nullptr, &host);
        TSkStract& engine = *window.Engine();
        EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{});
        ASSERT_NE(engine.GetComboBox("cb_find"), nullptr);
        ASSERT_NE(engine.GetListBox("list_rez"), nullptr);
        ASSERT_NE(engine.GetProgressBar("rogress"), nullptr);
        ASSERT_NE(engine.GetLabel("lb_message"), nullptr);
        ASSERT_NE(engine.GetRadioButton("rb_cur"), nullptr);
        ASSERT_NE(engine.GetRadioButton("rb_all"), nullptr);
        // The demo structure checks the all-documents radio button from the start.
        EXPECT_TRUE(engine.GetRadioButton("rb_all")->isChecked());
        EXPECT_FALSE(engine.GetRadioButton("rb_cur")->isChecked());
        EXPECT_EQ(cp1251::ToUtf8(window.Caption()), "Поиск");

        // Its own button searches the whole disc.
        engine.GetComboBox("cb_find")->setEditText(ToQString(W("ЦРЕН")));
        TSkButton* start = engine.GetButton("btn_find");
        ASSERT_NE(start, nullptr);
        engine.ClickControl(start);
        TSkListBox* results = engine.GetListBox("list_rez");
        // Two documents of the demo disc hold the text; their titles and names come from the demo
        // index.
        ASSERT_EQ(results->count(), 2);
        EXPECT_EQ(cp1251::ToUtf8(FromQString(results->item(0)->text())),
                  "Соль Кемжи: как варили соль");
        EXPECT_EQ(cp1251::ToUtf8(results->GetValue(1)), "essays\\remesla\\kuznecy.htm");
        EXPECT_EQ(engine.GetProgressBar("rogress")->value(), 0);
        EXPECT_EQ(engine.GetLabel("lb_message")->FullCaption, "");

        results->setCurrentRow(1);
        window.ResultClick();
        // Row 1 is not the document the host shows, so it is opened, then the text is looked for.
        EXPECT_EQ(host.Calls, (TTexts{"open essays\\remesla\\kuznecy.htm", "find црен"}));
        EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{});

        // Its close button closes the window.
        window.show();
        // The demo's close button must hide the window like the test structure's.
        engine.ClickControl(engine.GetButton("btn_close"));
        EXPECT_FALSE(window.isVisible());
    }
    SetModalRunner(nullptr);
    SetProgramFolderOverride("");
}

} // namespace
