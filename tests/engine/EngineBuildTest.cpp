// Building windows from structure files: the three passes and their order, owners that never
// come, pages of a window, percentages and anchors, the window's keys, secondary windows, saved
// positions, lookups, the registry's ownership, the splash window, and the engine's helpers.

#include "common/ModalWatch.h"
#include "common/TestSupport.h"

#include "SkinControl/SkButtons.h"
#include "SkinControl/SkInputs.h"
#include "SkinControl/SkLabel.h"
#include "SkinControl/SkPanels.h"
#include "SkinControl/SkPopMenu.h"
#include "SkinControl/SkSimple.h"
#include "archive/Archive.h"
#include "archive/ArchiveWriter.h"
#include "archive/BmpCodec.h"
#include "engine/SkHelpers.h"
#include "engine/SkStract.h"
#include "engine/Splash.h"
#include "forms/SkForm.h"
#include "platform/Codec1251.h"
#include "platform/Controls.h"
#include "platform/ConvertError.h"
#include "platform/Cursors.h"
#include "platform/HostPath.h"
#include "platform/MemoryServices.h"
#include "platform/Modal.h"
#include "platform/Notebook.h"
#include "platform/QtText.h"
#include "platform/SkinFrame.h"
#include "platform/Theme.h"

#include <QApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QScopedValueRollback>
#include <QToolTip>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// A temporary disc of loose files, every message recorded, settings in memory, modal windows run
// by a hook and the program's end replaced by a counter.
class Build : public ::testing::Test, public TRecordedServices, public TModalWatch {
protected:
    static constexpr const char* kFile = "struct_test.txt";

    // TModalWatch is given true, and each hook is swapped for a harmless one before any build
    // runs. Menus never block on a real popup, and a window asking the program to end only bumps
    // Terminations.
    Build() : TModalWatch(true) {
        CloseArchive();
        SetProgramFolderOverride(Disc.Folder());
        SetMenuRunner([](QMenu*, const QPoint&) {});
        TSkForm::SetTerminateHook([this] { ++Terminations; });
    }
    // The engine goes before the window it built onto, so it frees its objects and saves its place
    // while the window's pages still exist. The hooks are reset afterwards, so the next test
    // starts from the defaults.
    ~Build() override {
        Engine.reset();
        Form.reset();
        TSkForm::SetTerminateHook(nullptr);
        SetMenuRunner(nullptr);
        CloseArchive();
        SetProgramFolderOverride("");
    }

    // A disc file: UTF-8 text stored as Windows-1251 with CR LF line ends.
    void File(const std::string& name, const std::string& utf8) const {
        Disc.Write(name, DiscText(utf8));
    }

    // Writes the structure file and builds a window from it.
    void Make(const std::string& utf8) {
        // Each call rewrites kFile, so a later Make in the same test replaces the previous
        // structure outright.
        File(kFile, utf8);
        MakeFrom(kFile);
    }
    void MakeFrom(const std::string& file) {
        // The engine is freed before its window, as in the destructor. A brand-new TfrmFORM means
        // every build starts with no notebook pages. LoadStructure builds, and Activate then makes
        // the engine's page the current one.
        Engine.reset();
        Form.reset();
        Form = std::make_unique<TfrmFORM>();
        Engine = std::make_unique<TSkStract>(Form.get(), file);
        Engine->LoadStructure();
        Engine->Activate();
    }

    // Section names of the engine's objects in creation order.
    std::vector<std::string> Order() const {
        // AllObjects keeps creation order. SectionOf maps each object back to its section name,
        // which is converted from Windows-1251 so it compares with the UTF-8 literals used here.
        std::vector<std::string> names;
        for (const auto& object : Engine->AllObjects())
            names.push_back(cp1251::ToUtf8(Engine->SectionOf(object.data())));
        return names;
    }
    // The name goes through W before the lookup. dynamic_cast gives null when the object found has
    // another type than T.
    template <typename T> T* Find(const std::string& utf8Name) const {
        return dynamic_cast<T*>(Engine->GetControl(W(utf8Name)));
    }
    // The page this engine built onto, found through the engine's own PageIndex rather than the
    // notebook's current page.
    QWidget* Page() const { return Form->Notebook->Page(Engine->PageIndex); }

    // Every recorded dialog message, turned back into UTF-8; a message joined from several reports
    // stays one string.
    std::vector<std::string> Messages() const { return Utf8Texts(Dialogs.Messages()); }
    // Build reports begin with the structure file and CR LF: Report("x") gives
    // "struct_test.txt\r\nx".
    static std::string Report(const std::string& utf8, const std::string& file = kFile) {
        return file + "\r\n" + utf8;
    }

    TTempDir Disc;
    // Counts calls to the terminate hook installed in the constructor.
    int Terminations = 0;
    std::unique_ptr<TSkForm> Form;
    std::unique_ptr<TSkStract> Engine;
};

// ---- order of creation ----

TEST_F(Build, ObjectsComeIntoBeingParentsFirstSiblingsInFileOrder) {
    // The third case shows both rules at once. b's master is written P1, yet b lands after a
    // inside p1 and before p2. Masters are matched without regard to case, and a container's
    // children follow it before its next sibling. The window's own section never appears in the
    // list.
    const struct {
        const char* What;
        const char* File;
        std::vector<std::string> Order;
    } cases[] = {
        {"child, parent, form",
         "[c]\ntype=button\nmaster=p\n[p]\ntype=panel\n[main]\ntype=form\n",
         {"p", "c"}},
        {"grandchild before its parent",
         "[main]\ntype=form\n[g]\ntype=button\nmaster=inner\n[outer]\ntype=panel\n"
         "[inner]\ntype=panel\nmaster=outer\n[after]\ntype=button\n",
         {"outer", "inner", "g", "after"}},
        {"a container's children before its next sibling",
         "[main]\ntype=form\n[p1]\ntype=panel\n[a]\ntype=button\nmaster=p1\n[p2]\ntype=panel\n"
         "[b]\ntype=button\nmaster=P1\n",
         {"p1", "a", "b", "p2"}},
        {"top-level siblings keep file order around an early child",
         "[main]\ntype=form\n[c]\ntype=button\nmaster=p\n[x]\ntype=button\n[p]\ntype=panel\n"
         "[q]\ntype=button\n[r]\ntype=button\n",
         {"x", "p", "c", "q", "r"}},
        {"master naming the window is top level",
         "[Main]\ntype=form\n[a]\ntype=label\nmaster=MAIN\n[b]\ntype=label\n",
         {"a", "b"}},
        {"popup menu last in the file comes first",
         "[main]\ntype=form\n[b]\ntype=sp_button\nmenu=m\n"
         "[m]\ntype=pop_menu\ncaption=Один\naction=nil\n",
         {"m", "b"}},
        {"scroll box and parent panel hold children",
         "[main]\ntype=form\n[box]\ntype=scroll_box\n[in]\ntype=button\nmaster=box\n"
         "[pp]\ntype=parent_panel\n[deep]\ntype=edit_box\nmaster=pp\n",
         {"box", "in", "pp", "deep"}},
    };
    // Dialogs are cleared per case so one case's reports cannot leak into the next. Make frees the
    // previous engine and window itself.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        Dialogs.Clear();
        Make(c.File);
        EXPECT_EQ(Order(), c.Order);
        // The streamed front() is only evaluated when the expectation fails, which is exactly when
        // there is a message to show.
        EXPECT_TRUE(Messages().empty()) << Messages().front();
    }
}

TEST_F(Build, ChildrenSitInTheirContainers) {
    // p sits on the page, c inside p, and in inside the scroll box's content widget rather than
    // the box itself.
    Make("[main]\ntype=form\n[p]\ntype=panel\n[c]\ntype=button\nmaster=p\n[box]\ntype=scroll_box\n"
         "[in]\ntype=label\nmaster=box\n[m]\ntype=pop_menu\nmaster=p\ncaption=a\naction=nil\n");
    EXPECT_EQ(Find<TSkPanel>("p")->parentWidget(), Page());
    EXPECT_EQ(Find<TSkButton>("c")->parentWidget(), Find<TSkPanel>("p"));
    auto* box = Find<TSkScrollBox>("box");
    EXPECT_EQ(Find<TSkLabel>("in")->parentWidget(), box->Content());
    // A menu belongs to the window whatever its master says.
    EXPECT_EQ(Find<TSkPopMenu>("m")->parent(), Form.get());
    // TypeKeywordOf gives the section's type keyword. The window is no engine object, so TypeOf
    // answers -1 for it.
    EXPECT_EQ(Engine->TypeKeywordOf(box), "scroll_box");
    EXPECT_EQ(Engine->TypeOf(Form.get()), -1);
}

TEST_F(Build, SectionsWhoseOwnerNeverComesAreReportedOnceAndSkipped) {
    // Three sections are lost for different reasons. a names an owner that does not exist. b names
    // a label, which holds no children. c names a, which was itself skipped. Only lbl and ok are
    // built.
    Make("[main]\ntype=form\n[a]\ntype=button\nmaster=nowhere\n[lbl]\ntype=label\n"
         "[b]\ntype=button\nmaster=lbl\n[c]\ntype=button\nmaster=a\n[ok]\ntype=button\n");
    EXPECT_EQ(Order(), (std::vector<std::string>{"lbl", "ok"}));
    // All in one message when the build ends.
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{Report("MakeObject. Не найден владелец nowhere для a\r\n"
                                               "MakeObject. Не найден владелец lbl для b\r\n"
                                               "MakeObject. Не найден владелец a для c")}));
}

TEST_F(Build, AFileWithoutWindowSectionBuildsOntoAPageOfItsOwn) {
    // With no form section, everything goes onto notebook page 0, and children still follow their
    // container.
    Make("[b]\ntype=button\nleft=5\ntop=6\n[p]\ntype=panel\n[in]\ntype=label\nmaster=p\n");
    ASSERT_NE(Form->Notebook, nullptr);
    EXPECT_EQ(Order(), (std::vector<std::string>{"b", "p", "in"}));
    EXPECT_EQ(Find<TSkButton>("b")->parentWidget(), Form->Notebook->Page(0));
    EXPECT_TRUE(Messages().empty());

    // Into a window that already has a page, such a file opens the next one.
    TSkStract second(Form.get(), "second.txt");
    // The second engine is never activated. Loading alone is enough to open page 1 and set its
    // PageIndex.
    File("second.txt", "[x]\ntype=label\n");
    second.LoadStructure();
    EXPECT_EQ(Form->Notebook->PageCount(), 2);
    EXPECT_EQ(second.PageIndex, 1);
    ASSERT_EQ(second.AllObjects().size(), 1u);
    EXPECT_EQ(static_cast<QWidget*>(second.AllObjects()[0].data())->parentWidget(),
              Form->Notebook->Page(1));
}

TEST_F(Build, EveryPageOfOneWindowBelongsToOneEngine) {
    File("a.txt", "[first]\ntype=form\n[la]\ntype=label\n");
    File("b.txt", "[second]\ntype=form\n[lb]\ntype=label\n");
    // Each file has its own form section. The second build adds page 1, named p1, makes it current
    // and switches the window's StructFile to b.txt.
    MakeFrom("a.txt");
    EXPECT_EQ(Form->Notebook->PageCount(), 1);
    TSkStract second(Form.get(), "b.txt");
    second.LoadStructure();
    second.Activate();
    ASSERT_EQ(Form->Notebook->PageCount(), 2);
    EXPECT_EQ(Form->Notebook->Page(1)->objectName(), QStringLiteral("p1"));
    EXPECT_EQ(Form->Notebook->PageIndex(), 1);
    EXPECT_EQ(second.PageIndex, 1);
    EXPECT_EQ(Form->StructFile, "b.txt");
    // Each engine finds only its own objects.
    Engine->ReportErrors = false;
    EXPECT_EQ(Engine->GetControl("lb"), nullptr);
    EXPECT_NE(second.GetControl("lb"), nullptr);

    // Activating the first engine again brings page 0 back and hides page 1.
    Engine->Activate();
    EXPECT_EQ(Form->Notebook->PageIndex(), 0);
    EXPECT_FALSE(Form->Notebook->Page(1)->isVisibleTo(Form->Notebook));
}

TEST_F(Build, HotKeysBelongToTheEnginesPage) {
    // Every key of a hot_key section except type becomes one hot key. Its value runs up to the
    // first star for the key, and the rest is the command, so Ctrl+F*test*a*b runs test*a*b. Each
    // key is scoped to the engine's page, and the section builds no object.
    Make("[main]\ntype=form\n[keys]\ntype=hot_key\nfind=Ctrl+F*test*a*b\nany=F5*nil\n");
    ASSERT_EQ(Form->HotKeys.Count(), 2);
    EXPECT_EQ(Form->HotKeys.CommandOf(0), "test*a*b");
    EXPECT_EQ(Form->HotKeys.ScopeOf(0), Engine->PageIndex);
    EXPECT_EQ(Form->HotKeys.CommandOf(1), "nil");
    EXPECT_TRUE(Engine->AllObjects().empty());
}

TEST_F(Build, PageColourComesFromTheWindowSection) {
    // A red #FF0000 becomes FormColor RGBColor(255,0,0), and the page fills its background with
    // it.
    Make("[main]\ntype=form\ncolor=#FF0000\n[l]\ntype=label\n");
    EXPECT_EQ(Form->FormColor, RGBColor(255, 0, 0));
    EXPECT_TRUE(Page()->autoFillBackground());
    EXPECT_EQ(Page()->palette().color(QPalette::Window), QColor(255, 0, 0));

    // Black is colour 0, which counts as no colour.
    Make("[main]\ntype=form\ncolor=#000000\n[l]\ntype=label\n");
    EXPECT_EQ(Form->FormColor, 0);
    EXPECT_FALSE(Page()->autoFillBackground());
}

TEST_F(Build, EmptyOrMissingStructureFileIsSaidAndBuildsNothing) {
    // A file with only a comment line counts as no data. One message is shown, nothing is built
    // and no notebook is made.
    File("empty.txt", "; only a comment\n");
    MakeFrom("empty.txt");
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"Нету данных в empty.txt. Это безусловно End..."}));
    EXPECT_TRUE(Engine->AllObjects().empty());
    EXPECT_EQ(Form->Notebook, nullptr);

    Dialogs.Clear();
    // A missing file gives two separate messages, not found and then no data. Neither carries the
    // file-name prefix that Report adds.
    MakeFrom("missing.txt");
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"Не найден файл \r\nmissing.txt",
                                        "Нету данных в missing.txt. Это безусловно End..."}));
}

TEST_F(Build, UnknownTypesGoToTheOwnerOrAreReported) {
    // Reports lower-case the type, so Wobble is named wobble. A section without a type reports an
    // empty one. The none type yields neither an object nor a report.
    const std::string file = "[main]\ntype=form\n[w]\ntype=Wobble\nkey=1\n[nokind]\nleft=1\n"
                             "[doc]\ntype=video\n[t]\ntype=movie\n[n]\ntype=none\n";
    Make(file);
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              Report("MakeObject. Объект w имеет неизвестный тип wobble\r\n"
                                     "MakeObject. Объект nokind имеет неизвестный тип \r\n"
                                     "MakeObject. Объект doc имеет неизвестный тип video\r\n"
                                     "MakeObject. Объект t имеет неизвестный тип movie")}));
    EXPECT_TRUE(Engine->AllObjects().empty());

    // With the owner's handler installed, the owner sees them and nothing is reported.
    Dialogs.Clear();
    // The window is replaced after the engine is freed, keeping the same freeing order as
    // MakeFrom.
    File(kFile, file);
    Engine.reset();
    Form = std::make_unique<TfrmFORM>();
    Engine = std::make_unique<TSkStract>(Form.get(), kFile);
    std::vector<std::string> seen;
    QWidget* parentSeen = nullptr;
    TStrings linesSeen;
    // The handler must be set before LoadStructure, because unknown sections are handed over
    // during the build.
    Engine->OnUnknownObject = [&](QWidget* parent, const std::string& name, const TStrings& lines,
                                  const std::string& type) {
        seen.push_back(name + ":" + type);
        if (name == "w") {
            parentSeen = parent;
            linesSeen = lines;
        }
    };
    Engine->LoadStructure();
    // The handler sees the lower-cased type, the page as parent, and the section's lines as
    // written, with Wobble's original case.
    EXPECT_EQ(seen, (std::vector<std::string>{"w:wobble", "nokind:", "doc:video", "t:movie"}));
    EXPECT_EQ(parentSeen, Page());
    EXPECT_EQ(linesSeen, (TStrings{"type=Wobble", "key=1"}));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(Build, ABuildPutsBackTheProgramsCursors) {
    // Each program cursor is first registered as a plain arrow, so the checks below can only pass
    // if the build registers them again.
    for (int number : {crZoom, crZoomIn, crZoomOut, crHandOpened, crHandClosed})
        RegisterCursor(number, QCursor(Qt::ArrowCursor));
    // The label's numbered cursor also comes out as a bitmap cursor.
    Make("[main]\ntype=form\n[l]\ntype=label\ncursor=141\n");
    for (int number : {crZoom, crZoomIn, crZoomOut, crHandOpened, crHandClosed})
        EXPECT_EQ(CursorFromNumber(number).shape(), Qt::BitmapCursor) << number;
    EXPECT_EQ(Find<QWidget>("l")->cursor().shape(), Qt::BitmapCursor);
}

TEST_F(Build, PresetsBeforeTheKeys) {
    // A check box without a caption takes its section name, while one with a caption keeps it. A
    // radio button stays blank. Edit, combo and track bar start empty or at zero.
    Make("[main]\ntype=form\n[cb]\ntype=check_box\n[cb2]\ntype=check_box\ncaption=Да\n"
         "[rb]\ntype=r_button\n[ed]\ntype=edit_box\n[combo]\ntype=combo_box\n"
         "[track]\ntype=track_bar\n[b]\ntype=button\n[sp]\ntype=sp_button\n[pn]\ntype=panel\n"
         "[lst]\ntype=list_box\n[lab]\ntype=label\n");
    EXPECT_EQ(Find<TSkCheckBox>("cb")->text(), QStringLiteral("cb"));
    EXPECT_EQ(Find<TSkCheckBox>("cb2")->text(), QStringLiteral("Да"));
    EXPECT_TRUE(Find<TSkRadioButton>("rb")->text().isEmpty());
    EXPECT_EQ(Find<TSkEditBox>("ed")->Text(), "");
    EXPECT_TRUE(Find<TSkComboBox>("combo")->currentText().isEmpty());
    EXPECT_EQ(Find<TSkTrackBar>("track")->value(), 0);
    // Each listed control gets the theme object default.
    for (const char* name : {"b", "sp", "pn", "lst", "lab", "track"})
        EXPECT_EQ(ThemeObject(Find<QWidget>(name)), "default") << name;
    // The section name doubles as both the component name and the Qt object name, which is what
    // findChild relies on elsewhere.
    EXPECT_EQ(ComponentName(Find<QWidget>("sp")), "sp");
    EXPECT_EQ(Find<QWidget>("sp")->objectName(), QStringLiteral("sp"));
}

// ---- layout through the build ----

TEST_F(Build, PercentagesAndAnchorsApplyInsideTheirParents) {
    // The box is 300 by 200 at the origin. fill keeps 10 from every side: 300-10-10 gives 280 wide
    // and 200-10-10 gives 180 high. corner is 80 by 20, held 10 from the right and bottom: x is
    // 300-10-80=210 and y is 200-10-20=170. mid has no anchor at all, so it is centred.
    Make("[main]\ntype=form\nwidth=700\nheight=500\n"
         "[half]\ntype=panel\nwidth=50%\nheight=40%\n"
         "[box]\ntype=panel\nleft=0\ntop=0\nwidth=300\nheight=200\n"
         "[fill]\ntype=button\nmaster=box\nanchor=10 10 10 10\n"
         "[corner]\ntype=button\nmaster=box\nwidth=80\nheight=20\nanchor=* * 10 10\n"
         "[mid]\ntype=panel\nwidth=100\nheight=60\nanchor=* * * *\n");
    const QRect page = ClientRect(Page());
    auto* half = Find<TSkPanel>("half");
    // The page width is divided by 100 before multiplying, so a 690-wide page gives 6*50=300
    // rather than 345.
    EXPECT_EQ(half->width(), page.width() / 100 * 50);
    EXPECT_EQ(half->height(), page.height() / 100 * 40);
    EXPECT_EQ(half->PercentWidth, 50);

    EXPECT_EQ(GetBounds(Find<QWidget>("fill")), QRect(10, 10, 280, 180));
    EXPECT_EQ(GetAnchors(Find<QWidget>("fill")), TAnchors(akLeft | akTop | akRight | akBottom));
    EXPECT_EQ(GetBounds(Find<QWidget>("corner")), QRect(210, 170, 80, 20));
    EXPECT_EQ(GetAnchors(Find<QWidget>("corner")), TAnchors(akRight | akBottom));

    auto* mid = Find<TSkPanel>("mid");
    EXPECT_TRUE(mid->CenterHorz);
    EXPECT_TRUE(mid->CenterVert);
    EXPECT_EQ(mid->x(), (Page()->width() - 100) / 2);
    EXPECT_EQ(mid->y(), (Page()->height() - 60) / 2);

    // Anchored controls follow their parent.
    SetBounds(Find<QWidget>("box"), QRect(0, 0, 400, 300));
    EXPECT_EQ(GetBounds(Find<QWidget>("fill")), QRect(10, 10, 380, 280));
    EXPECT_EQ(GetBounds(Find<QWidget>("corner")), QRect(310, 270, 80, 20));
}

TEST_F(Build, ParentPanelsFollowTheWindowPlainPanelsDoNot) {
    Make("[main]\ntype=form\nwidth=700\nheight=500\n[pp]\ntype=parent_panel\nwidth=25%\n"
         "[pn]\ntype=panel\nwidth=25%\n");
    auto* pp = Find<TParentPanel>("pp");
    auto* pn = Find<TSkPanel>("pn");
    const int before = pn->width();
    // The window is widened to 900 and the layout is redone.
    Form->SetFormBounds(QRect(0, 0, 900, 500));
    Engine->LayoutChanged(0, 0);
    // The parent panel recomputes 25 percent of the new page width. The plain panel keeps its
    // earlier width although it too was given 25 percent.
    EXPECT_EQ(pp->width(), Page()->width() / 100 * 25);
    EXPECT_EQ(pn->width(), before);

    // A width the user gave by hand is kept as a proportion when resizing starts.
    SetWidth(pp, Page()->width() / 100 * 40);
    Engine->ResizeStart();
    EXPECT_EQ(pp->PercentWidth, 40);
    Engine->LayoutChanged(0, 0);
}

TEST_F(Build, WindowKeys) {
    // dialog=1 brings esc_close with it unless esc_close=0 says otherwise. hide_caption accepts 1
    // and yes but not 0. size=0 alone makes the window fixed.
    const struct {
        const char* Keys;
        bool Dialog, EscClose, Sizeable, CaptionShown;
    } cases[] = {
        {"", false, false, true, true},
        {"dialog=1\n", true, true, true /* "size" untouched */, true},
        {"dialog=1\nesc_close=0\n", true, false, true, true},
        {"size=0\n", false, false, false, true},
        {"hide_caption=1\n", false, false, true, false},
        {"hide_caption=yes\n", false, false, true, false},
        {"hide_caption=0\n", false, false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Keys);
        Make(std::string("[main]\ntype=form\n") + c.Keys + "[l]\ntype=label\n");
        EXPECT_EQ(Form->DialogMode, c.Dialog);
        EXPECT_EQ(Form->EscClose, c.EscClose);
        EXPECT_EQ(Form->Sizeable, c.Sizeable);
        EXPECT_EQ(Form->SkinForm->CaptionVisible(), c.CaptionShown);
        EXPECT_TRUE(Messages().empty());
    }
    // Position and size keys set the window's geometry exactly.
    Make("[main]\ntype=form\nleft=30\ntop=40\nwidth=500\nheight=300\n");
    EXPECT_EQ(Form->geometry(), QRect(30, 40, 500, 300));
}

TEST_F(Build, MaximizeShowsOneGroupOfButtons) {
    // but_max names two groups separated by a star. The first group is shown while maximized and
    // the second while normal, so a normal window starts with bnorm visible.
    Make(
        "[main]\ntype=form\nbut_max=bmax*bnorm\n[bmax]\ntype=sp_button\n[bnorm]\ntype=sp_button\n");
    auto* maxButton = Find<TSkSpeedButton>("bmax");
    auto* normButton = Find<TSkSpeedButton>("bnorm");
    EXPECT_FALSE(IsShown(maxButton));
    EXPECT_TRUE(IsShown(normButton));
    // MaximizeToggling gets the state being left, so Normal means the window is about to be
    // maximized, and bmax is shown.
    Engine->MaximizeToggling(TWindowState::Normal); // about to be maximized
    EXPECT_TRUE(IsShown(maxButton));
    EXPECT_FALSE(IsShown(normButton));
    Engine->MaximizeToggling(TWindowState::Maximized);
    EXPECT_FALSE(IsShown(maxButton));
    EXPECT_TRUE(IsShown(normButton));
    EXPECT_TRUE(Messages().empty());
    // Flipping the groups looks the buttons up without leaving reports switched off.
    EXPECT_TRUE(Engine->ReportErrors);
}

// ---- secondary windows ----

TEST_F(Build, SecondWindowIsShownModallyAndFreedWithItsEngine) {
    // The second window's ok button closes it with result 1.
    File("second.txt", "[win]\ntype=form\ncaption=Второе\n[hello]\ntype=label\ncaption=Привет\n"
                       "[ok]\ntype=button\naction=form_close*1\n");
    Make("[main]\ntype=form\n[open]\ntype=button\naction=form_show*second.txt\n");
    QPointer<QWidget> window, label;
    // OnModal runs while the second window is shown modally. The QPointers let the checks after
    // click see whether the window and its label were freed.
    OnModal = [&](QWidget* shown) {
        window = shown;
        EXPECT_NE(dynamic_cast<TfrmFORM*>(shown), nullptr);
        label = shown->findChild<TSkLabel*>(QStringLiteral("hello"));
        ASSERT_TRUE(label);
        EXPECT_EQ(static_cast<TSkLabel*>(label.data())->FullCaption, W("Привет"));
        auto* ok = shown->findChild<TSkButton*>(QStringLiteral("ok"));
        ASSERT_NE(ok, nullptr);
        ok->click(); // form_close*1
        EXPECT_EQ(static_cast<TSkForm*>(shown)->ModalResult(), 1);
    };
    // The click runs form_show*second.txt: one modal run, no program end.
    Find<TSkButton>("open")->click();
    EXPECT_EQ(ModalRuns, 1);
    EXPECT_EQ(Terminations, 0);
    // Both pointers are null once click returns, so the window and the label built into it were
    // freed with the second engine.
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(label.isNull());
    EXPECT_TRUE(Messages().empty()) << Messages().front();
}

TEST_F(Build, FormCloseWithoutParameterEndsTheProgram) {
    Make("[main]\ntype=form\n[quit]\ntype=button\naction=form_close\n"
         "[done]\ntype=button\naction=form_close*2\n");
    // With a result given, form_close only sets ModalResult. Without one, it calls the terminate
    // hook, counted here.
    Form->show();
    Find<TSkButton>("done")->click();
    EXPECT_EQ(Terminations, 0);
    EXPECT_EQ(Form->ModalResult(), 2);
    Find<TSkButton>("quit")->click();
    EXPECT_EQ(Terminations, 1);
}

TEST_F(Build, WindowsOpeningThemselvesStopAtEightLevels) {
    // The form section's action reopens the same file, so each build starts another.
    File("loop.txt", "[win]\ntype=form\naction=form_show*loop.txt\n[l]\ntype=label\n");
    MakeFrom("loop.txt");
    // Eight builds nest: this one and seven shown from it; the ninth window is refused its build
    // and shown empty, then every window closes in turn.
    EXPECT_EQ(ModalRuns, 8);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0], Report("LoadStructure. Окна открывают друг друга слишком глубоко "
                                    "(больше 8), окно не построено",
                                    "loop.txt"));
    // Only the outermost engine's label is in its list.
    EXPECT_EQ(Order(), (std::vector<std::string>{"l"}));
}

TEST_F(Build, MessageWindowShowsTheTextInItsLabel) {
    // With no struct_message.txt on the disc, the text goes out as a plain message and no window
    // is run.
    ShowMessageWindow(W("Без окна"));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Без окна"}));
    EXPECT_EQ(ModalRuns, 0);

    Dialogs.Clear();
    // With the file present, the same call builds a window from it. The text goes into the label
    // named label_messge, and the window is freed after its modal run.
    File("struct_message.txt", "[msg]\ntype=form\n[label_messge]\ntype=label\nword_wrap=1\n"
                               "[but_ok]\ntype=button\naction=form_close*1\n");
    QPointer<QWidget> window;
    std::string shownText;
    OnModal = [&](QWidget* shown) {
        window = shown;
        if (auto* label = shown->findChild<TSkLabel*>(QStringLiteral("label_messge")))
            shownText = label->FullCaption;
    };
    ShowMessageWindow(W("Текст сообщения"));
    EXPECT_EQ(ModalRuns, 1);
    EXPECT_EQ(shownText, W("Текст сообщения"));
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(Build, DemoMessageWindowBuildsWithoutReports) {
    // The message window shipped with the program's demo content, read from the source tree and
    // copied onto the test disc.
    const std::string demo =
        ReadFileBytes(std::string(CHITALKA_SOURCE_DIR) + "/content/demo/struct_message.txt");
    ASSERT_FALSE(demo.empty());
    Disc.Write("struct_message.txt", demo);
    bool found = false;
    OnModal = [&](QWidget* shown) {
        auto* label = shown->findChild<TSkLabel*>(QStringLiteral("label_messge"));
        // The label must carry the text and wrap it, as the demo file asks.
        found = label && label->FullCaption == W("Проверка") && label->wordWrap();
        // Controls are found by name: without their own meta-object, a type alone would also
        // match the title bar's buttons.
        if (auto* ok = shown->findChild<TSkButton*>(QStringLiteral("but_ok")))
            ok->click();
        EXPECT_EQ(static_cast<TSkForm*>(shown)->ModalResult(), 1);
    };
    ShowMessageWindow(W("Проверка"));
    EXPECT_TRUE(found);
    EXPECT_TRUE(Messages().empty()) << Messages().front();
}

// ---- saved positions ----

TEST_F(Build, SavedPositionsAreRestoredWhenUsable) {
    // A stored value reads top;left;width;height;maximized. The first case, 100;120;400;300;0,
    // puts the window at x 120, y 100. Fewer than four fields are ignored. A place off every
    // screen keeps the stored size but is centred. Impossible sizes fall back to the file's
    // geometry and are centred.
    const std::string file = "[main]\ntype=form\nsave_pos=1\nreg_dat=\\Software\\Test\n"
                             "left=30\ntop=40\nwidth=500\nheight=300\n";
    const QRect asWritten(30, 40, 500, 300);
    const struct {
        const char* Stored;
        QRect Expected;
        bool Placed; // false: centred when shown
    } cases[] = {
        {"100;120;400;300;0", QRect(120, 100, 400, 300), true},
        {"100;120;400;300", QRect(120, 100, 400, 300), true},
        {"1;2;3", asWritten, true},                                // fewer than four fields
        {"-5000;-5000;400;300;0", QRect(30, 40, 400, 300), false}, // on no screen: centred
        {"10;10;30;300;0", asWritten, false},    // too narrow to be a window: centred
        {"10;10;400;30000;0", asWritten, false}, // taller than any screen could be
        {"", asWritten, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stored);
        // Each case starts from an empty store, so a value saved by the previous case cannot be
        // read back.
        Store.Values.clear();
        if (*c.Stored)
            Store.WriteString("\\Software\\Test", "pos_struct_test", c.Stored);
        Make(file);
        EXPECT_EQ(Form->geometry(), c.Expected);
        EXPECT_EQ(Form->Placed, c.Placed);
        EXPECT_TRUE(Messages().empty());
        Engine.reset(); // saves where the window is now
        // What was saved always takes the same five-field form, ending in 0 for a window that is
        // not maximized.
        EXPECT_EQ(Store.ReadString("\\Software\\Test", "pos_struct_test").value_or(""),
                  std::to_string(c.Expected.top()) + ";" + std::to_string(c.Expected.left()) + ";" +
                      std::to_string(c.Expected.width()) + ";" +
                      std::to_string(c.Expected.height()) + ";0");
    }
}

TEST_F(Build, MaximizedWindowsAreSavedAndRestoredSo) {
    const std::string file = "[main]\ntype=form\nsave_pos=1\nreg_dat=\\Software\\Test\n";
    // A last field of 1 restores the window maximized, and saving keeps that 1.
    Store.WriteString("\\Software\\Test", "pos_struct_test", "20;30;400;300;1");
    Make(file);
    EXPECT_EQ(Form->SkinForm->WindowState(), TWindowState::Maximized);
    Engine.reset();
    const std::string saved = Store.ReadString("\\Software\\Test", "pos_struct_test").value_or("");
    EXPECT_EQ(saved.substr(saved.size() - 2), ";1");
}

TEST_F(Build, SavedPositionThatIsNoNumberRaisesTheConversionError) {
    File(kFile, "[main]\ntype=form\nsave_pos=1\nreg_dat=\\Software\\Test\n[l]\ntype=label\n");
    // The top field is not a number, so LoadStructure raises EConvertError.
    Store.WriteString("\\Software\\Test", "pos_struct_test", "abc;1;400;300;0");
    Form = std::make_unique<TfrmFORM>();
    Engine = std::make_unique<TSkStract>(Form.get(), kFile);
    EXPECT_THROW(Engine->LoadStructure(), EConvertError);
    // l already exists when the error comes, so the saved place is read after the sections are
    // built.
    EXPECT_EQ(Order(), (std::vector<std::string>{"l"})); // what was built stays
}

TEST_F(Build, RegistryValuesNeedTheWindowsKey) {
    Make("[main]\ntype=form\n[l]\ntype=label\n");
    // Without reg_dat, both WriteReg and ReadReg report the missing path, once each, and nothing
    // is stored. ReadReg also gives an empty string.
    Engine->WriteReg("x", "1");
    EXPECT_EQ(Engine->ReadReg("x"), "");
    const std::string report = Report("WriteReg. Укажите путь в реестре (reg_dat для form)");
    EXPECT_EQ(Messages(), (std::vector<std::string>{report, report}));
    EXPECT_TRUE(Store.Values.empty());

    // Once RegistryPath is set, value names ignore case (x written, X read), and a missing name
    // reads as empty.
    Engine->RegistryPath = "\\Software\\Test";
    Engine->WriteReg("x", W("значение"));
    EXPECT_EQ(Engine->ReadReg("X"), W("значение"));
    EXPECT_EQ(Engine->ReadReg("missing"), "");
}

// ---- lookups ----

TEST_F(Build, LookupsIgnoreLetterCaseAndReportMisses) {
    Make("[main]\ntype=form\n[But_A]\ntype=button\n[lab]\ntype=label\n"
         "[c1]\ntype=combo_box\naction=html_load*insert\n[c2]\ntype=combo_box\naction=Zoom\n"
         "[s1]\ntype=sp_button\naction=page*next\n[s2]\ntype=sp_button\naction=page*prev\n"
         "[s3]\ntype=sp_button\naction=print\n");
    // GetControl finds But_A under any letter case. GetButton finds it because it is a button.
    EXPECT_EQ(Engine->GetControl("BUT_a"), Find<QObject>("but_a"));
    EXPECT_NE(Engine->GetButton("but_a"), nullptr);
    EXPECT_TRUE(Messages().empty());

    EXPECT_EQ(Engine->GetControl("nope"), nullptr);
    // A miss by type names both the type found and the type wanted in its report.
    EXPECT_EQ(Engine->GetButton("lab"), nullptr); // a label is no button
    // Outside a build each lookup is said at once; an object of another type is named so.
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              Report("GetControl. Не найден контрол: nope"),
                              Report("GetComponent. Не найден контрол: lab (есть объект этого "
                                     "имени типа \"label\", а нужен \"button\")")}));

    Dialogs.Clear();
    // With ReportErrors off, the same misses are silent.
    Engine->ReportErrors = false;
    EXPECT_EQ(Engine->GetControl("nope"), nullptr);
    EXPECT_EQ(Engine->GetLabel("but_a"), nullptr);
    EXPECT_TRUE(Messages().empty());
    Engine->ReportErrors = true;

    // Combos are matched on the first field of their action, without regard to case. html_load
    // finds c1, while insert, the second field, finds nothing.
    EXPECT_EQ(Engine->FindComboByCommand("HTML_LOAD"), Find<TSkComboBox>("c1"));
    EXPECT_EQ(Engine->FindComboByCommand("zoom"), Find<TSkComboBox>("c2"));
    EXPECT_EQ(Engine->FindComboByCommand("insert"), nullptr);
    // An empty second argument takes the first button whose command matches. print with x fails
    // because s3's action has no second field. page with first fails because no button names it.
    EXPECT_EQ(Engine->FindSpeedButtonByCommand("page", ""), Find<TSkSpeedButton>("s1"));
    EXPECT_EQ(Engine->FindSpeedButtonByCommand("page", "PREV"), Find<TSkSpeedButton>("s2"));
    EXPECT_EQ(Engine->FindSpeedButtonByCommand("print", ""), Find<TSkSpeedButton>("s3"));
    EXPECT_EQ(Engine->FindSpeedButtonByCommand("print", "x"), nullptr);
    EXPECT_EQ(Engine->FindSpeedButtonByCommand("page", "first"), nullptr);
    EXPECT_TRUE(Messages().empty());
}

// A window that misses many objects while it is built says so once, listing them; lookups after
// the build are said one by one again.
TEST_F(Build, ReportsOfABuildAreSaidTogetherWhenItEnds) {
    // save_pos without reg_dat adds a registry report to the build's list.
    File(kFile, "[main]\ntype=form\nsave_pos=1\n[but_x]\ntype=button\n[m]\ntype=pop_menu\n"
                "caption=a\naction=nil\n[lost]\ntype=label\nmaster=nowhere\n");
    Form = std::make_unique<TfrmFORM>();
    Engine = std::make_unique<TSkStract>(Form.get(), kFile);
    {
        // The build and the owner's lookups after it, as a window makes them.
        const TCollectedReports reports(*Engine);
        Engine->LoadStructure();
        EXPECT_TRUE(Messages().empty()); // nothing yet: the owner is still looking its objects up
        Engine->GetControl("html");
        Engine->GetTree("tree");
        Engine->GetSpeedButton("but_x");
        Engine->GetControl("html"); // the same miss twice is one line
        {
            const QScopedValueRollback quiet(Engine->ReportErrors, false);
            Engine->GetControl("optional"); // a miss the caller expects is no report at all
        }
    }
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{
                  Report("MakeObject. Не найден владелец nowhere для lost\r\n"
                         "WriteReg. Укажите путь в реестре (reg_dat для form)\r\n"
                         "GetControl. Не найден контрол: html\r\n"
                         "GetComponent. Не найден контрол: tree\r\n"
                         "GetComponent. Не найден контрол: but_x (есть объект этого имени типа "
                         "\"button\", а нужен \"sp_button\")")}));
    // Five reports, one dialog.
    EXPECT_EQ(Dialogs.Entries.size(), 1u);

    // At run time one lookup is one message.
    Dialogs.Clear();
    // Once the collector is gone, each miss is its own message again.
    Engine->GetControl("html");
    Engine->GetControl("tree");
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{Report("GetControl. Не найден контрол: html"),
                                        Report("GetControl. Не найден контрол: tree")}));
    // A build with a single report says it as before.
    Engine.reset(); // says once more that it cannot save its place
    Dialogs.Clear();
    // A build with a single report still shows it alone, in the usual form.
    Make("[main]\ntype=form\n[lost]\ntype=label\nmaster=nowhere\n");
    EXPECT_EQ(Messages(), (std::vector<std::string>{
                              Report("MakeObject. Не найден владелец nowhere для lost")}));
}

// A saved place is used only where a window can be reached on this machine's screens: its title
// strip on a screen, its size a window's.
TEST(SavedPlaces, OnlyPlacesOnAScreenAtAWindowsSizeAreUsable) {
    // One screen whose usable area starts 28 pixels down, as when a panel covers the top.
    const std::vector<QRect> one = {QRect(0, 0, 1366, 768)};
    const std::vector<QRect> panel = {QRect(0, 28, 1366, 740)}; // a panel along the top
    const std::vector<QRect> two = {QRect(0, 0, 1366, 768), QRect(1366, 0, 1280, 1024)};
    // The title strip must be on a screen. At x -700 an 800-wide window shows 100 pixels and is
    // usable, while at -780 only 20 show and it is not. With the top panel, y 0 puts the title
    // under it. With no screens known, any window of a sensible size is accepted. A width of 30, a
    // height of 20 or a height of 30000 is refused.
    const struct {
        const char* What;
        QRect Bounds;
        std::vector<QRect> Screens;
        bool Usable;
    } cases[] = {
        {"inside the screen", QRect(100, 80, 800, 600), one, true},
        {"the top-left corner", QRect(0, 0, 800, 600), one, true},
        {"under the top panel", QRect(0, 0, 800, 600), panel, false},
        {"below the top panel", QRect(0, 28, 800, 600), panel, true},
        {"bigger than the screen, title on it", QRect(0, 0, 1600, 1200), one, true},
        {"on the second screen", QRect(1500, 500, 800, 400), two, true},
        {"between the screens", QRect(1000, 100, 800, 400), two, true},
        {"below the first screen, beside the second", QRect(100, 900, 800, 400), two, false},
        {"left of every screen", QRect(-5000, 100, 800, 600), one, false},
        {"title above the screen", QRect(100, -10, 800, 600), one, false},
        {"title below the screen", QRect(100, 760, 800, 600), one, false},
        {"only a corner on the screen", QRect(-780, 100, 800, 600), one, false},
        {"a hundred pixels of title on the screen", QRect(-700, 100, 800, 600), one, true},
        {"degenerate: no size", QRect(0, 0, 0, 0), one, false},
        {"degenerate: a sliver", QRect(100, 100, 30, 600), one, false},
        {"degenerate: too low", QRect(100, 100, 600, 20), one, false},
        {"absurdly large", QRect(0, 0, 400, 30000), one, false},
        {"no screens known", QRect(-5000, -5000, 800, 600), {}, true},
        {"no screens known, degenerate", QRect(10, 10, 10, 10), {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UsableSavedBounds(c.Bounds, c.Screens), c.Usable) << c.What;
}

// ---- ownership ----

TEST_F(Build, FreeingTheEngineDestroysEachOfItsObjectsOnce) {
    // Seven objects: p, in, b, m, box, deep and gone. The menu and the scroll box's label are
    // counted with the rest.
    Make("[main]\ntype=form\n[p]\ntype=panel\n[in]\ntype=panel\nmaster=p\n"
         "[b]\ntype=button\nmaster=in\n[m]\ntype=pop_menu\ncaption=a\naction=nil\n"
         "[box]\ntype=scroll_box\n"
         "[deep]\ntype=label\nmaster=box\n[gone]\ntype=label\n");
    // QPointers are taken before the engine goes, so each can be checked for destruction
    // afterwards.
    std::vector<QPointer<QObject>> objects(Engine->AllObjects().begin(),
                                           Engine->AllObjects().end());
    ASSERT_EQ(objects.size(), 7u);
    // Deleting gone first checks that the engine drops a destroyed object from its lists instead
    // of freeing it a second time.
    delete Find<TSkLabel>("gone"); // an object destroyed before its engine leaves its lists
    EXPECT_EQ(Engine->GetLabel("gone"), nullptr);
    QPointer<QWidget> page = Page();
    Engine.reset();
    for (const auto& object : objects)
        EXPECT_TRUE(object.isNull());
    // The page outlives the engine because it belongs to the window.
    EXPECT_FALSE(page.isNull()); // the page is the window's
}

TEST_F(Build, HandlersGivenToTheWindowDieWithTheEngine) {
    Make("[main]\ntype=form\n[l]\ntype=label\n");
    // The build hands the window its size handler.
    ASSERT_TRUE(Form->OnSizeChanged);
    Engine.reset();
    // The window outlives the engine; nothing it calls may reach the engine now.
    if (Form->OnSizeChanged)
        Form->OnSizeChanged(10, 10);
    if (Form->SkinForm->OnMaximize)
        Form->SkinForm->OnMaximize(TWindowState::Normal);
    if (Form->SkinForm->OnResizeStart)
        Form->SkinForm->OnResizeStart();
    if (Form->OnAction)
        Form->OnAction(RHelpAction{"test*a", 0, 0, 0, nullptr});
    EXPECT_TRUE(Messages().empty());
}

TEST_F(Build, AMalformedValueEndsTheBuildAndWhatWasBuiltStaysOwned) {
    // width=wide is no number: the build stops at bad, so after is never built.
    File(kFile, "[main]\ntype=form\n[a]\ntype=label\n[bad]\ntype=button\nwidth=wide\n"
                "[after]\ntype=label\n");
    Form = std::make_unique<TfrmFORM>();
    Engine = std::make_unique<TSkStract>(Form.get(), kFile);
    EXPECT_THROW(Engine->LoadStructure(), EConvertError);
    // bad exists before its width is read, so it is listed and stays owned by the engine.
    EXPECT_EQ(Order(), (std::vector<std::string>{"a", "bad"}));
    QPointer<QObject> bad = Engine->GetControl("bad");
    Engine.reset();
    // Freeing the engine frees bad too.
    EXPECT_TRUE(bad.isNull());
}

TEST_F(Build, GuardedRunsShowWhatWentWrong) {
    // Each exception's text is shown. A thrown int gets the generic message, and a call that
    // throws nothing shows nothing: five calls, four messages.
    GuardedCall([] { throw EConvertError(W("'x' — не число")); });
    GuardedCall([] { throw EInOutError(W("нет файла")); });
    GuardedCall([] { throw std::runtime_error("plain"); });
    GuardedCall([] { throw 42; });
    GuardedCall([] {});
    EXPECT_EQ(Messages(), (std::vector<std::string>{"'x' — не число", "нет файла", "plain",
                                                    "Непредвиденная ошибка"}));
}

// ---- splash window ----

TSplashWindow* SplashOnScreen() {
    // The splash is a top-level window, so it is found by scanning them rather than through the
    // engine.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* splash = dynamic_cast<TSplashWindow*>(widget))
            return splash;
    return nullptr;
}

TEST_F(Build, SplashShowsWhileBuildingAndClosesByItself) {
    // A 120 by 80 picture. The splash numbers read: step 30, then the progress bar's x 5, y 6,
    // width 70 and height 8. splash_close_auto=0 keeps the splash up after the build.
    Disc.Write("splash.bmp", EncodeBmp(TBitmap(120, 80, Argb(0xFF, 10, 20, 30))));
    Make("[main]\ntype=form\nsplash=splash.bmp*30*5*6*70*8\nsplash_close_auto=0\n"
         "[a]\ntype=label\n[b]\ntype=label\n");
    TSplashWindow* splash = SplashOnScreen();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->size(), QSize(120, 80));
    ASSERT_NE(splash->Progress(), nullptr);
    EXPECT_EQ(splash->Progress()->geometry(), QRect(5, 6, 70, 8));
    EXPECT_EQ(splash->Progress()->value(), 100); // left at its end when it stays
    EXPECT_TRUE(Messages().empty());

    // Progress: 30 a step, starting again from the step past 100.
    Engine->StepProgress();
    EXPECT_EQ(splash->Progress()->value(), 30);
    Engine->CloseSplash();
    EXPECT_EQ(SplashOnScreen(), nullptr);

    // Without splash_close_auto=0, the splash is gone once the build ends.
    Make("[main]\ntype=form\nsplash=splash.bmp\n[a]\ntype=label\n");
    EXPECT_EQ(SplashOnScreen(), nullptr);
}

// A missing splash picture costs the picture only: it is reported and the window is built.
TEST_F(Build, SplashReadsItsNumbersUntilTheFirstBadOne) {
    Disc.Write("s.bmp", EncodeBmp(TBitmap(40, 30)));
    // The numbers read step 7, then x 3. The x stops the reading, so y stays 0 and 50 and 9 are
    // never used.
    File(kFile, "[main]\ntype=form\nsplash_close_auto=0\nsplash=s.bmp*7*3*x*50*9\n");
    MakeFrom(kFile);
    TSplashWindow* splash = SplashOnScreen();
    ASSERT_NE(splash, nullptr);
    ASSERT_NE(splash->Progress(), nullptr);
    EXPECT_EQ(splash->Progress()->x(), 3);
    EXPECT_EQ(splash->Progress()->y(), 0);
    EXPECT_EQ(Engine->ProgressStep, 7);
    Engine->CloseSplash();

    // A missing picture is reported but throws nothing, and the label after it is still built.
    File(kFile, "[main]\ntype=form\nsplash=missing.bmp\n[l]\ntype=label\n");
    Engine.reset();
    Form = std::make_unique<TfrmFORM>();
    Engine = std::make_unique<TSkStract>(Form.get(), kFile);
    Dialogs.Clear();
    EXPECT_NO_THROW(Engine->LoadStructure());
    EXPECT_EQ(SplashOnScreen(), nullptr);
    EXPECT_EQ(Messages(),
              std::vector<std::string>{Report("ShowSplash. Не найден файл missing.bmp")});
    EXPECT_NE(Find<TSkLabel>("l"), nullptr);
}

// ---- list-box hints ----

TEST_F(Build, LongListEntriesShowInFullAsHints) {
    // Two entries: a short one and one far wider than the 120-pixel list.
    File("items.txt", "короткий#;#a\nочень длинная строка списка, которая никак не помещается "
                      "в узкий список#;#b\n");
    Make("[main]\ntype=form\n[lst]\ntype=list_box\nwidth=120\nheight=80\nload=items.txt\n");
    auto* list = Find<TSkListBox>("lst");
    ASSERT_EQ(list->count(), 2);
    // The window is shown and events are processed so the list lays out its rows before their
    // rectangles are read.
    Form->show();
    QApplication::processEvents();
    // Any hint is hidden first, then a tooltip help event is sent at the row's centre, in both
    // local and global coordinates. The answer is the tooltip's text, or empty when none appeared.
    auto hintAt = [&](int row) {
        QToolTip::hideText();
        const QRect r = list->visualItemRect(list->item(row));
        QHelpEvent help(QEvent::ToolTip, r.center(), list->viewport()->mapToGlobal(r.center()));
        QApplication::sendEvent(list->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // The short entry first: a hint once shown fades out only after a while.
    EXPECT_TRUE(hintAt(0).isEmpty());
    // The long entry's hint is its full text.
    EXPECT_EQ(hintAt(1), list->item(1)->text());
    QToolTip::hideText();
}

// ---- helpers ----

TEST(EngineHelpers, ParseAnchor) {
    // In a 400 by 300 parent, * * 10 10 on a 50 by 20 control gives x 400-10-50=340 and y
    // 300-10-20=270. Negative margins push past the edges: -5 on all sides gives 410 by 310. In
    // the last case $A is taken as 10, as the left edge shows. Then 1, 2 and 3 give 400-10-2=388
    // wide and 300-1-3=296 high, and 4 is not read.
    const struct {
        const char* Value;
        QRect Before, After;
        TAnchors Anchors;
    } cases[] = {
        {"10 10 10 10", QRect(0, 0, 50, 20), QRect(10, 10, 380, 280),
         akLeft | akTop | akRight | akBottom},
        {"* * 10 10", QRect(0, 0, 50, 20), QRect(340, 270, 50, 20), akRight | akBottom},
        {"5 * * 7", QRect(1, 2, 50, 20), QRect(5, 273, 50, 20), akLeft | akBottom},
        {"* 0 * *", QRect(33, 44, 50, 20), QRect(33, 0, 50, 20), akTop},
        {"* * * *", QRect(33, 44, 50, 20), QRect(33, 44, 50, 20), 0},
        {"-5 -5 -5 -5", QRect(0, 0, 1, 1), QRect(-5, -5, 410, 310),
         akLeft | akTop | akRight | akBottom},
        {"$A 1 2 3 4", QRect(0, 0, 50, 20), QRect(10, 1, 388, 296),
         akLeft | akTop | akRight | akBottom}, // more than four: the rest is not read
    };
    QWidget parent;
    parent.resize(400, 300);
    // The parent is made a container so the anchors can be measured against it.
    MakeContainer(&parent);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Value);
        // Each case uses a new control with anchors cleared, so nothing carries over from the case
        // before.
        QWidget control(&parent);
        SetBounds(&control, c.Before);
        SetAnchors(&control, 0);
        ParseAnchor(&control, c.Value);
        EXPECT_EQ(GetBounds(&control), c.After);
        EXPECT_EQ(GetAnchors(&control), c.Anchors);
    }
    // Too few fields, no text, a non-number first or last, or a double space that makes an empty
    // field: each raises EConvertError.
    for (const char* bad : {"10 10 10", "", "a 1 2 3", "10  10 10 10", "1 2 3 x"}) {
        SCOPED_TRACE(bad);
        QWidget control(&parent);
        EXPECT_THROW(ParseAnchor(&control, bad), EConvertError);
    }
}

TEST(EngineHelpers, ParseAnchorCentresPanelsOnTheirFreeAxes) {
    QWidget parent;
    // An odd width checks the rounding: (801-300)/2 gives 250, and (400-100)/2 gives 150.
    parent.resize(801, 400);
    MakeContainer(&parent);
    TSkPanel both(&parent), horizontal(&parent);
    SetBounds(&both, QRect(0, 0, 300, 100));
    SetBounds(&horizontal, QRect(0, 0, 300, 100));
    ParseAnchor(&both, "* * * *");
    EXPECT_EQ(both.pos(), QPoint(250, 150));
    // With the top fixed at 20, the panel is centred across only.
    ParseAnchor(&horizontal, "* 20 * *");
    EXPECT_TRUE(horizontal.CenterHorz);
    EXPECT_FALSE(horizontal.CenterVert);
    EXPECT_EQ(horizontal.pos(), QPoint(250, 20));
    // Other controls stay where they are.
    TSkButton button(&parent);
    SetBounds(&button, QRect(7, 8, 40, 20));
    ParseAnchor(&button, "* * * *");
    EXPECT_EQ(GetBounds(&button), QRect(7, 8, 40, 20));
}

TEST(EngineHelpers, ParseAlignAndTextAlign) {
    // Names ignore case. Anything unknown, empty or with a leading space gives None.
    const std::map<std::string, TAlign> aligns = {
        {"none", TAlign::None},     {"top", TAlign::Top},     {"Bottom", TAlign::Bottom},
        {"LEFT", TAlign::Left},     {"right", TAlign::Right}, {"Client", TAlign::Client},
        {"custom", TAlign::Custom}, {"middle", TAlign::None}, {"", TAlign::None},
        {" client", TAlign::None}};
    for (const auto& [text, align] : aligns)
        EXPECT_EQ(ParseAlign(text), align) << text;
    // Unknown or empty text alignment gives centred.
    const std::map<std::string, Qt::Alignment> texts = {{"left", Qt::AlignLeft},
                                                        {"Right", Qt::AlignRight},
                                                        {"center", Qt::AlignHCenter},
                                                        {"middle", Qt::AlignHCenter},
                                                        {"", Qt::AlignHCenter}};
    for (const auto& [text, align] : texts)
        EXPECT_EQ(ParseTextAlign(text), align) << text;
}

// Fields are counted from 1 and split on stars. Field 0, one past the end, and an empty field
// between two stars all give empty text.
TEST(EngineHelpers, FieldOf) {
    const struct {
        const char* Text;
        int N;
        const char* Field;
    } cases[] = {{"a*b*c", 2, "b"}, {"a*b*c", 1, "a"}, {"a*b*c", 3, "c"}, {"a*b*c", 4, ""},
                 {"a*b*c", 0, ""},  {"", 1, ""},       {"a**c", 2, ""},   {"a**c", 3, "c"}};
    for (const auto& c : cases)
        EXPECT_EQ(FieldOf(c.Text, c.N), c.Field) << c.Text << " " << c.N;
}

// Every exact insert is replaced, even twice in a row: insertinsert with 1 gives 11. With no
// insert and Append set, the value is added after a star, without doubling one already at the end.
// Without Append, the template stays as it was, and an empty template stays empty.
TEST(EngineHelpers, InsertValue) {
    const struct {
        const char* Template;
        const char* Value;
        bool Append;
        const char* Result;
    } cases[] = {
        {"html_load*insert", "a.htm", false, "html_load*a.htm"},
        {"html_load*insert", "a.htm", true, "html_load*a.htm"},
        {"load*", "a.htm", true, "load*a.htm"},
        {"load", "a.htm", true, "load*a.htm"},
        {"load", "a.htm", false, "load"},
        {"", "a.htm", true, ""},
        {"x*insert//y*insert", "v", false, "x*v//y*v"},
        {"x*Insert", "v", true, "x*Insert*v"}, // the word is matched in its exact case
        {"check", "", true, "check*"},
        {"insertinsert", "1", false, "11"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InsertValue(c.Template, c.Value, c.Append), c.Result) << c.Template;
}

TEST(EngineHelpers, WrapHtml) {
    // The head lines go in front of any body lines and the tail after them. Empty attributes still
    // leave a space in <body >.
    TStrings empty;
    WrapHtmlHead(empty, "bgcolor=white");
    WrapHtmlTail(empty);
    EXPECT_EQ(empty,
              (TStrings{"<html>", "<head></head>", "<body bgcolor=white>", "</body>", "</html>"}));
    TStrings body{"<p>1</p>", "<p>2</p>"};
    WrapHtmlHead(body, "");
    WrapHtmlTail(body);
    EXPECT_EQ(body, (TStrings{"<html>", "<head></head>", "<body >", "<p>1</p>", "<p>2</p>",
                              "</body>", "</html>"}));
}

TEST(EngineHelpers, StripProgramDirOnlyStripsTheProgramFolder) {
    // ProgramDir ends with its separator, as the concatenation shows. Only that prefix is removed,
    // and other paths come back unchanged.
    const std::string dir = ProgramDir();
    EXPECT_EQ(StripProgramDir(dir + "docs/a.htm"), "docs/a.htm");
    EXPECT_EQ(StripProgramDir("docs/a.htm"), "docs/a.htm");
    EXPECT_EQ(StripProgramDir("/elsewhere/docs/a.htm"), "/elsewhere/docs/a.htm");
}

TEST(EngineHelpers, BusyCursorComesAndGoes) {
    // Calls do not nest: two busy calls are undone by a single release.
    BusyCursor(true);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    BusyCursor(true);
    BusyCursor(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
