// Property keys: how a section is read (layout keys, file order, repeated keys, anchors put
// back), the value syntaxes and the key tables of the window and the layout and input controls.

#include "engine/StructWindow.h"

#include "SkinControl/SkSkin.h"
#include "platform/Controls.h"
#include "platform/ConvertError.h"
#include "platform/Cursors.h"
#include "platform/QtText.h"
#include "platform/SkinFrame.h"
#include "platform/Theme.h"

#include <QApplication>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

using TMessages = std::vector<std::string>;

// Tests of how the structure engine turns a window description into a live window. Each case
// writes an INI-style text of sections and keys, builds it through TStructWindow, then reads back
// the form, its TSkStract engine and the controls it finds by section name. kForm is the window
// section most cases start with, so control sections appended after it land on a 900 by 700 form.
// Cases that expect the build to fail set the file, the form and the engine themselves, call
// LoadStructure and check what it throws. The other cases usually end by comparing the reported
// messages with an expected list, empty when every key was accepted.
const char* const kForm = "[main]\ntype=form\nwidth=900\nheight=700\n";

// The button text comes back as a QString. FromQString and then ToUtf8 turn it into UTF-8 so it
// can be compared with the literal captions in the tests.
std::string Caption(const QAbstractButton* button) {
    return cp1251::ToUtf8(FromQString(button->text()));
}

// Each boolean key here is given the word yes, which is not read as a value. The expectations show
// each key falling back to its own default: the caption is hidden, sizing and splash_close_auto
// are on, transparent is on, word wrap, down and only_number are off, and the label is visible and
// enabled.
TEST(KeysTest, BooleanWithAnUnknownWordTakesTheKeysDefault) {
    TStructWindow w;
    w.Build(std::string(kForm) + "hide_caption=yes\nsize=yes\nsplash_close_auto=yes\n"
                                 "[b]\ntype=button\ntransparent=yes\nword_wrap=yes\n"
                                 "[sb]\ntype=sp_button\ndown=yes\n"
                                 "[e]\ntype=edit_box\nonly_number=yes\n"
                                 "[l]\ntype=label\nvisible=yes\nenabled=yes\n");
    EXPECT_FALSE(w.Form->SkinForm->CaptionVisible()); // hide_caption: default true
    EXPECT_TRUE(w.Form->Sizeable);
    EXPECT_TRUE(w.Engine->SplashCloseAuto);
    EXPECT_TRUE(w.Find<TSkButton>("b")->Transparent());
    EXPECT_FALSE(w.Find<TSkButton>("b")->WordWrap());
    EXPECT_FALSE(w.Find<TSkSpeedButton>("sb")->DownState);
    EXPECT_FALSE(w.Find<TSkEditBox>("e")->OnlyNumber);
    EXPECT_TRUE(IsShown(w.Find<TSkLabel>("l")));
    EXPECT_TRUE(w.Find<TSkLabel>("l")->isEnabled());
    // The unknown words fall back without any message.
    EXPECT_EQ(w.Messages(), TMessages{});
}

// hide_caption can only switch the caption off. 0 and false keep it, 1 hides it, and with no key
// it stays shown. This differs from the yes case above, where the key's default hides it.
TEST(KeysTest, HideCaptionOnlyEverHides) {
    struct TCase {
        const char* Keys;
        bool CaptionShown;
    };
    for (const TCase& c : {TCase{"hide_caption=0\n", true}, TCase{"hide_caption=false\n", true},
                           TCase{"hide_caption=1\n", false}, TCase{"", true}}) {
        TStructWindow w;
        w.Build(std::string(kForm) + c.Keys);
        EXPECT_EQ(w.Form->SkinForm->CaptionVisible(), c.CaptionShown) << c.Keys;
    }
    // A second window section of the same file cannot bring the caption back.
    TStructWindow w;
    w.Build("[one]\ntype=form\nhide_caption=1\n[two]\ntype=form\nhide_caption=0\n");
    EXPECT_FALSE(w.Form->SkinForm->CaptionVisible());
}

// dialog and esc_close interact by their order in the file. dialog=1 turns Escape closing on and
// sizing off. An esc_close=0 written after it turns Escape off again, but one written before it is
// overridden. In the last case dialog is applied twice with its first value, 1, so the window
// stays a dialog.
TEST(KeysTest, WindowKeysApplyInFileOrder) {
    struct TCase {
        const char* Keys;
        bool EscClose;
        bool Sizeable;
    };
    for (const TCase& c :
         {TCase{"dialog=1\n", true, false}, TCase{"dialog=1\nesc_close=0\n", false, false},
          TCase{"esc_close=0\ndialog=1\n", true, false}, TCase{"esc_close=1\n", true, true},
          TCase{"dialog=1\ndialog=0\n", true, false}}) { // first value twice
        TStructWindow w;
        w.Build(std::string(kForm) + c.Keys);
        EXPECT_EQ(w.Form->EscClose, c.EscClose) << c.Keys;
        // The Sizeable column is checked through DialogMode, which must be its inverse.
        EXPECT_EQ(w.Form->DialogMode, !c.Sizeable) << c.Keys;
    }
}

// The controls Tab reaches, in the window's order: the ring of the focus chain from where the
// window starts it, each by its section's name (a part by its object's name and the part's class).
std::vector<std::string> TabRing(const TSkForm& form) {
    std::vector<std::string> names;
    // An empty ring means the window set no first tab stop.
    QWidget* start = form.FirstTabStop;
    if (!start)
        return names;
    QWidget* widget = start;
    do {
        // The focus chain also holds widgets that take no Tab focus, such as labels. They are
        // walked past without being listed.
        if (widget->focusPolicy() & Qt::TabFocus) {
            QWidget* named = widget;
            // A widget without an object name is an inner part of a control. Climbing to the first
            // named ancestor gives the section it belongs to.
            while (named->objectName().isEmpty() && named->parentWidget())
                named = named->parentWidget();
            std::string name = named->objectName().toStdString();
            // Only inner parts get the class suffix, for example doc/QTextBrowser.
            if (named != widget)
                name += std::string("/") + widget->metaObject()->className();
            names.push_back(name);
        }
        widget = widget->nextInFocusChain();
    } while (widget != start);
    return names;
}

// With no tab_order the panel's children come first because top is made first. The label note is
// left out since it takes no Tab focus. The hidden s1 is still in the ring, though Tab later
// passes it.
TEST(KeysTest, TabGoesFromTheNamedControlsOnInTheOrderTheFileMakesThem) {
    const std::string controls = "[top]\ntype=panel\n"
                                 "[b1]\ntype=button\nmaster=top\n"
                                 "[note]\ntype=label\nmaster=top\n"
                                 "[e1]\ntype=edit_box\nmaster=top\n"
                                 "[s1]\ntype=sp_button\nmaster=top\nvisible=0\n"
                                 "[doc]\ntype=html\n"
                                 "[c1]\ntype=check_box\n"
                                 "[t1]\ntype=track_bar\n";
    struct TCase {
        const char* TabOrder;
        std::vector<std::string> Ring;
        std::vector<std::string> Messages;
    };
    // tab_order is split at semicolons and the spaces are trimmed. The listed controls move to the
    // front in the listed order, and the rest keep their file order behind them: c1; doc ;e1 gives
    // c1, doc, e1, then b1, s1, t1.
    const TCase cases[] = {
        {"", {"b1", "e1", "s1", "doc/QTextBrowser", "c1", "t1"}, {}},
        {"tab_order=c1; doc ;e1\n", {"c1", "doc/QTextBrowser", "e1", "b1", "s1", "t1"}, {}},
        // A name that is not a control, or no object at all, is passed over.
        {"tab_order=note;t1;nothere;;t1\n",
         {"t1", "b1", "e1", "s1", "doc/QTextBrowser", "c1"},
         {TStructWindow::Report("GetControl. Не найден контрол: nothere")}},
    };
    for (const TCase& c : cases) {
        TStructWindow w;
        w.Build(std::string(kForm) + c.TabOrder + controls);
        EXPECT_EQ(TabRing(*w.Form), c.Ring) << c.TabOrder;
        EXPECT_EQ(w.Messages(), c.Messages) << c.TabOrder;
    }

    // The keys follow the ring: the window opens on its first control, Tab passes the hidden
    // one, and Shift+Tab comes back.
    TStructWindow w;
    // tab_order=c1;doc makes c1 the first stop, so showing and activating the window puts the
    // focus on it.
    w.Build(std::string(kForm) + "tab_order=c1;doc\n" + controls);
    w.Form->show();
    // Focus is only given inside an active window, so the window is activated before the first
    // check.
    QApplication::setActiveWindow(w.Form.get());
    auto focused = [] {
        const QWidget* widget = QApplication::focusWidget();
        return widget ? widget->objectName().toStdString() : std::string("<none>");
    };
    EXPECT_EQ(focused(), "c1");
    std::vector<std::string> visited;
    // Five presses from c1 go round the ring once: the unnamed viewer, b1, e1, then t1 because the
    // hidden s1 cannot take focus, and back to c1.
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(w.Form->windowHandle(), Qt::Key_Tab);
        visited.push_back(focused());
    }
    // The document view is empty: it is one stop, its viewer.
    EXPECT_EQ(visited, (std::vector<std::string>{"", "b1", "e1", "t1", "c1"}));
    // Shift+Tab from c1 goes back one stop to t1, again past the hidden s1.
    QTest::keyClick(w.Form->windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), "t1");
}

// Every window-level key appears in one section. The checks read each one back from the form, from
// the engine, or from the tooltip palette.
TEST(KeysTest, WindowKeys) {
    TStructWindow w;
    w.Build("[main]\ntype=form\ncaption=Галерея\nleft=40\ntop=30\nwidth=640\nheight=480\n"
            "min_width=300\nmin_height=200\nsave_pos=1\nreg_dat=\\Software\\Test\nhelp_id=h7\n"
            "moving=1\nsize=0\neffect=fade\nbut_max=restore*maximize\n"
            "action=nil\nbut_help=test*помощь\nmessage_font=*12**b\n"
            "hint_color=#102030\nhint_font_color=$302010\n"
            "[restore]\ntype=sp_button\n[maximize]\ntype=sp_button\n");
    EXPECT_EQ(cp1251::ToUtf8(w.Form->Caption()), "Галерея");
    EXPECT_EQ(w.Form->geometry(), QRect(40, 30, 640, 480));
    EXPECT_EQ(w.Form->minimumWidth(), 300);
    EXPECT_EQ(w.Form->minimumHeight(), 200);
    EXPECT_TRUE(w.Engine->SavePos);
    // The doubled backslashes in the C string are single in the file, and reg_dat keeps them as
    // written.
    EXPECT_EQ(w.Engine->RegistryPath, "\\Software\\Test");
    EXPECT_EQ(w.Engine->HelpId, "h7");
    EXPECT_TRUE(w.Form->Moving);
    EXPECT_FALSE(w.Form->Sizeable);
    EXPECT_EQ(w.Form->Effect, "fade");
    // but_max is split at the star: the part before it goes to MaximizedButtons and the part after
    // to NormalButtons, each ending in a semicolon.
    EXPECT_EQ(w.Form->MaximizedButtons, "restore;");
    EXPECT_EQ(w.Form->NormalButtons, "maximize;");
    EXPECT_EQ(w.Form->FormAction, "nil");
    // but_help turns the help button on and keeps the whole value, star included, as HelpAction.
    EXPECT_TRUE(w.Form->HelpButton);
    EXPECT_EQ(cp1251::ToUtf8(w.Form->HelpAction), "test*помощь");
    // message_font has the fields family*size*colour*style. Here the family and colour are empty,
    // so only the size 12 and bold are set.
    EXPECT_EQ(w.Form->MessageFont.Size, 12);
    EXPECT_TRUE(w.Form->MessageFont.Bold);
    // "#" names red first, "$" blue first: the same colour twice.
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipText), QColor(0x10, 0x20, 0x30));
    EXPECT_EQ(w.Messages(), TMessages{});
}

// An icon file that exists but is not an image stops LoadStructure with EInOutError. Its message
// names the full path: the test directory's folder followed by the file name.
TEST(KeysTest, UnreadableIconEndsTheBuildWithTheFileNamed) {
    TStructWindow w;
    w.File("app.ico", "not a picture");
    w.File(TStructWindow::kFile, "[main]\ntype=form\nico=app.ico\n");
    w.Form = std::make_unique<TfrmFORM>();
    w.Engine = std::make_unique<TSkStract>(w.Form.get(), TStructWindow::kFile);
    try {
        w.Engine->LoadStructure();
        // Reaching this line means the unreadable icon was accepted.
        FAIL() << "no error";
    } catch (const EInOutError& error) {
        EXPECT_EQ(cp1251::ToUtf8(error.what()), "Не удалось прочитать файл значка: " +
                                                    cp1251::ToUtf8(w.Dir.Folder()) + "app.ico");
    }
}

TEST(KeysTest, PercentSizesOnlyForPanels) {
    // The client width is divided by 100 first: 850 pixels give 400 like 800.
    for (int parent : {800, 850, 899}) {
        TStructWindow w;
        w.Build(std::string(kForm) + "[outer]\ntype=panel\nwidth=" + std::to_string(parent) +
                "\nheight=" + std::to_string(parent / 2) +
                "\n[inner]\ntype=panel\nmaster=outer\nwidth=50%\nheight=50%\n"
                "[pp]\ntype=parent_panel\nmaster=outer\nwidth=25%\nheight=10\n");
        EXPECT_EQ(w.Find<TSkPanel>("inner")->width(), 400) << parent;
        // Height is divided the same way: 425 becomes 4 hundreds, then 200.
        EXPECT_EQ(w.Find<TSkPanel>("inner")->height(), (parent / 2) / 100 * 50) << parent;
        // PercentWidth keeps the number written before the percent sign, not the pixel result.
        EXPECT_EQ(w.Find<TSkPanel>("inner")->PercentWidth, 50);
        // parent_panel accepts percentages too: 25% of 8 hundreds is 200.
        EXPECT_EQ(w.Find<TParentPanel>("pp")->width(), 200) << parent;
    }
    // Other control types refuse a percent value, and the build fails with EConvertError.
    for (const char* type : {"button", "label", "edit_box"}) {
        TStructWindow w;
        w.File(TStructWindow::kFile, std::string(kForm) + "[c]\ntype=" + type + "\nwidth=50%\n");
        w.Form = std::make_unique<TfrmFORM>();
        w.Engine = std::make_unique<TSkStract>(w.Form.get(), TStructWindow::kFile);
        EXPECT_THROW(w.Engine->LoadStructure(), EConvertError) << type;
    }
}

TEST(KeysTest, LayoutKeys) {
    TStructWindow w;
    w.Build(std::string(kForm) +
            "[a]\ntype=panel\nalign=Client\n"
            "[b]\ntype=label\nalign=middle\nleft=5\ntop=6\nwidth=70\nheight=20\n"
            "[c]\ntype=label\nvisible=0\nenabled=false\ncursor=crHandPoint\n"
            "[d]\ntype=label\ncursor=-21\n"
            "[e]\ntype=button\nvisible=yes\ncursor=141\n");
    EXPECT_EQ(GetAlign(w.Find<TSkPanel>("a")), TAlign::Client);
    // An unrecognised align word such as middle leaves the control unaligned without a message.
    EXPECT_EQ(GetAlign(w.Find<TSkLabel>("b")), TAlign::None);
    EXPECT_EQ(GetBounds(w.Find<TSkLabel>("b")), QRect(5, 6, 70, 20));
    EXPECT_FALSE(IsShown(w.Find<TSkLabel>("c")));
    EXPECT_FALSE(w.Find<TSkLabel>("c")->isEnabled());
    EXPECT_EQ(w.Find<TSkLabel>("c")->cursor().shape(), Qt::PointingHandCursor);
    // The number -21 gives the same cursor shape as the name crHandPoint.
    EXPECT_EQ(w.Find<TSkLabel>("d")->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(IsShown(w.Find<TSkButton>("e")));
    EXPECT_EQ(w.Messages(), TMessages{});
}

// Positions and sizes at the ends of the integer range build (no layout sum overflows) and are
// kept within the largest widget size.
TEST(KeysTest, ExtremeNumbersInLayoutKeysAreClamped) {
    // Both ends of the int range are fed to every layout key: the window, a panel with a percent
    // width, a button with all three anchor fields, and a right-aligned label.
    for (const char* number : {"2147483647", "-2147483648"}) {
        const std::string n = number;
        TStructWindow w;
        w.Build("[main]\ntype=form\nleft=" + n + "\ntop=" + n + "\nwidth=" + n + "\nheight=" + n +
                "\nmin_width=" + n + "\n" + "[box]\ntype=panel\nwidth=" + n + "%\nheight=" + n +
                "\nmin_width=" + n + "\nmax_height=" + n + "\n" +
                "[b]\ntype=button\nmaster=box\nleft=" + n + "\ntop=" + n + "\nwidth=" + n +
                "\nheight=" + n + "\nanchor=" + n + " * " + n + " " + n + "\n" +
                "[c]\ntype=label\nmaster=box\nalign=right\nwidth=" + n + "\n");
        for (const char* name : {"box", "b", "c"}) {
            // The checks read the geometry the engine gave. Every offset and extent must lie
            // within kMaxCoordinate.
            const QRect r = GetBounds(w.Find<QWidget>(name));
            EXPECT_LE(std::abs(r.left()), kMaxCoordinate) << name << " " << n;
            EXPECT_LE(std::abs(r.top()), kMaxCoordinate) << name << " " << n;
            EXPECT_LE(r.width(), kMaxCoordinate) << name << " " << n;
            EXPECT_LE(r.height(), kMaxCoordinate) << name << " " << n;
        }
        w.Form->resize(640, 480); // the anchored and aligned controls are laid out again
        EXPECT_EQ(w.Messages(), TMessages{}) << n;
    }
    // CoordinateFromText clamps both ways to plus or minus kMaxCoordinate, passes ordinary numbers
    // through unchanged, and throws on trailing text.
    EXPECT_EQ(CoordinateFromText("2147483647"), kMaxCoordinate);
    EXPECT_EQ(CoordinateFromText("-2147483648"), -kMaxCoordinate);
    EXPECT_EQ(CoordinateFromText("-12"), -12);
    EXPECT_THROW(CoordinateFromText("12x"), EConvertError);
}

TEST(KeysTest, AnchorsOnPanelsAndButtons) {
    TStructWindow w;
    w.Build(std::string(kForm) +
            "[box]\ntype=panel\nwidth=801\nheight=401\n"
            "[centred]\ntype=panel\nmaster=box\nwidth=301\nheight=101\nanchor=* * * *\n"
            "[b]\ntype=button\nmaster=box\nleft=7\ntop=8\nwidth=60\nheight=20\nanchor=* * * *\n"
            "[stretched]\ntype=button\nmaster=box\nwidth=60\nheight=20\nanchor=10 10 10 10\n"
            "[corner]\ntype=button\nmaster=box\nwidth=60\nheight=20\nanchor=* * 10 10\n"
            "[plain]\ntype=button\nmaster=box\nanchor=\n");
    auto* centred = w.Find<TSkPanel>("centred");
    EXPECT_TRUE(centred->CenterHorz);
    EXPECT_TRUE(centred->CenterVert);
    // Stars in all four places centre a panel in its master: (801-301)/2 = 250 and (401-101)/2 =
    // 150.
    EXPECT_EQ(GetBounds(centred), QRect(250, 150, 301, 101));

    auto* b = w.Find<TSkButton>("b");
    // On a button the same four stars do not centre it: the bounds stay as written.
    EXPECT_EQ(GetBounds(b), QRect(7, 8, 60, 20));
    EXPECT_EQ(GetAnchors(b), kDefaultAnchors); // the anchors it had before the keys

    auto* stretched = w.Find<TSkButton>("stretched");
    // Four numbers are distances from each side of the master: width 801-10-10 = 781, height
    // 401-10-10 = 381, with all four anchors set.
    EXPECT_EQ(GetBounds(stretched), QRect(10, 10, 781, 381));
    EXPECT_EQ(GetAnchors(stretched), TAnchors(akLeft | akTop | akRight | akBottom));

    auto* corner = w.Find<TSkButton>("corner");
    // Stars for left and top with 10 for right and bottom pin the button to the far corner:
    // 801-10-60 = 731 and 401-10-20 = 371.
    EXPECT_EQ(GetBounds(corner), QRect(731, 371, 60, 20));
    EXPECT_EQ(GetAnchors(corner), TAnchors(akRight | akBottom));

    // An empty anchor key changes nothing.
    EXPECT_EQ(GetAnchors(w.Find<TSkButton>("plain")), kDefaultAnchors);
    EXPECT_EQ(w.Messages(), TMessages{});
}

TEST(KeysTest, MalformedAnchorEndsTheBuild) {
    TStructWindow w;
    // A field that is neither a number nor a star fails the whole build with EConvertError.
    w.File(TStructWindow::kFile, std::string(kForm) + "[b]\ntype=button\nanchor=1 2 x 4\n");
    w.Form = std::make_unique<TfrmFORM>();
    w.Engine = std::make_unique<TSkStract>(w.Form.get(), TStructWindow::kFile);
    EXPECT_THROW(w.Engine->LoadStructure(), EConvertError);
}

// #C01020 and $2010C0 name the same colour: # lists red first, $ lists blue first. A bare hex
// value without a prefix is read like $. The font value's first two fields, family and size, are
// left empty.
TEST(KeysTest, ColoursWithHashAndDollarAgree) {
    TStructWindow w;
    w.Build(std::string(kForm) + "[red]\ntype=label\nfont=**#C01020\n"
                                 "[blue]\ntype=label\nfont=**$2010C0\n"
                                 "[bare]\ntype=label\nfont=**2010C0\n"
                                 "[p1]\ntype=parent_panel\ncolor=#C01020\n"
                                 "[p2]\ntype=parent_panel\ncolor=$2010C0\n");
    const QColor expected(0xC0, 0x10, 0x20);
    for (const char* name : {"red", "blue", "bare"})
        EXPECT_EQ(w.Find<TSkLabel>(name)->palette().color(QPalette::WindowText), expected) << name;
    for (const char* name : {"p1", "p2"}) {
        auto* panel = w.Find<TParentPanel>(name);
        // A parent_panel's colour is checked by rendering the panel and sampling a pixel inside
        // it.
        EXPECT_EQ(panel->grab().toImage().pixelColor(5, 5), expected) << name;
    }
    // Text that is not hex, an empty value, or a word such as red all fail the build.
    for (const char* bad : {"#GGHHII", "", "red"}) {
        TStructWindow b;
        b.File(TStructWindow::kFile, std::string(kForm) + "[p]\ntype=parent_panel\ncolor=" + bad);
        b.Form = std::make_unique<TfrmFORM>();
        b.Engine = std::make_unique<TSkStract>(b.Form.get(), TStructWindow::kFile);
        EXPECT_THROW(b.Engine->LoadStructure(), EConvertError) << bad;
    }
}

TEST(KeysTest, FontChangesOnlyTheNamedParts) {
    TStructWindow w;
    // The font fields are family*size*colour*style, and an empty field leaves that part of the
    // current font as it was.
    w.Build(std::string(kForm) + "[l]\ntype=label\nfont=Serif*10**i\n"
                                 "[sized]\ntype=label\nfont=*14\n"
                                 "[bu]\ntype=label\nfont=***bu\n"
                                 "[b]\ntype=button\nfont=Sans*11*#FF0000*b\n");
    auto* label = w.Find<TSkLabel>("l");
    EXPECT_EQ(label->font().family(), "Serif");
    EXPECT_EQ(label->font().pointSize(), 10);
    EXPECT_TRUE(label->font().italic());

    // Applying another section's keys to the same label: only the size changes.
    w.Engine->SetProperty(label, W("sized"), "label");
    EXPECT_EQ(label->font().family(), "Serif");
    EXPECT_EQ(label->font().pointSize(), 14);
    EXPECT_TRUE(label->font().italic());

    // A style part replaces the style: bold and underlined, no longer italic.
    w.Engine->SetProperty(label, W("bu"), "label");
    EXPECT_TRUE(label->font().bold());
    EXPECT_TRUE(label->font().underline());
    EXPECT_FALSE(label->font().italic());
    EXPECT_EQ(label->font().pointSize(), 14);

    auto* button = w.Find<TSkButton>("b");
    EXPECT_EQ(button->font().pointSize(), 11);
    EXPECT_TRUE(button->font().bold());
    // The colour field of a button's font becomes its ButtonText colour.
    EXPECT_EQ(button->palette().color(QPalette::ButtonText), QColor(255, 0, 0));
    EXPECT_EQ(w.Messages(), TMessages{});
}

TEST(KeysTest, FontKeyWinsOverTheSkin) {
    TStructWindow w;
    w.File("plain.skin",
           "[style]\nQLabel, QToolButton { font: 9pt \"DejaVu Sans\"; color: #000000; }\n");
    w.File("own.skin", "[style]\nQToolButton { font: 8pt \"DejaVu Sans\"; }\n");
    w.Build("[main]\ntype=form\nskin=plain.skin\n"
            "[l]\ntype=label\nfont=DejaVu Serif*14*#C01020*b\n"
            "[kept]\ntype=label\n"
            "[b]\ntype=button\nfont=*12**i\nskin=*own.skin\n");
    auto* label = w.Find<TSkLabel>("l");
    // ensurePolished applies the skin's style sheet now, so the checks see the result the sheet
    // gives when the control is shown.
    label->ensurePolished();
    EXPECT_EQ(label->font().family(), "DejaVu Serif");
    EXPECT_EQ(label->font().pointSize(), 14);
    EXPECT_TRUE(label->font().bold());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0xC0, 0x10, 0x20));
    auto* kept = w.Find<TSkLabel>("kept");
    kept->ensurePolished();
    // With no font key, the window skin's 9pt applies.
    EXPECT_EQ(kept->font().pointSize(), 9);
    // A control's own skin, read after the font key, does not take the font back.
    auto* button = w.Find<TSkButton>("b");
    button->ensurePolished();
    EXPECT_EQ(button->font().pointSize(), 12);
    EXPECT_TRUE(button->font().italic());
    EXPECT_EQ(button->palette().color(QPalette::ButtonText), QColor(0, 0, 0)); // the skin's
    EXPECT_EQ(w.Messages(), TMessages{});
}

TEST(KeysTest, RepeatedKeyAppliesTwiceWithItsFirstValue) {
    TStructWindow w;
    w.Build(std::string(kForm) + "[b]\ntype=button\ncaption=Первая\ncaption=Вторая\n"
                                 "[twice]\ntype=panel\nvisible_ex=1\nvisible_ex=0\n"
                                 "[once]\ntype=panel\nvisible_ex=1\n"
                                 "[never]\ntype=panel\nvisible_ex=0\n");
    // The second caption line is applied with the first value, so Первая stays.
    EXPECT_EQ(Caption(w.Find<TSkButton>("b")), "Первая");
    // visible_ex toggles: twice with "1" leaves the panel shown.
    EXPECT_TRUE(IsShown(w.Find<TSkPanel>("twice")));
    // A single visible_ex=1 toggles a shown panel to hidden. With 0 nothing toggles, so the never
    // panel stays shown.
    EXPECT_FALSE(IsShown(w.Find<TSkPanel>("once")));
    EXPECT_TRUE(IsShown(w.Find<TSkPanel>("never")));
}

TEST(KeysTest, ButtonAndSpeedButtonKeys) {
    TStructWindow w;
    w.Build(std::string(kForm) +
            "[b]\ntype=button\ncaption=Открыть\nhint=Подсказка\ntext_align=Left\n"
            "transparent=0\nword_wrap=1\naction=test*b\n"
            "[sb]\ntype=sp_button\ncaption=Вниз\ngroup=3\ndown=1\nhint_down=нажата\n"
            "hint_up=отпущена\nhint=просто\naction=test*sb\ntransparent=false\n");
    auto* b = w.Find<TSkButton>("b");
    EXPECT_EQ(Caption(b), "Открыть");
    EXPECT_EQ(cp1251::ToUtf8(FromQString(b->toolTip())), "Подсказка");
    // text_align sets the horizontal part; the vertical bits are masked off before the comparison.
    EXPECT_EQ(b->TextAlign() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_FALSE(b->Transparent());
    EXPECT_TRUE(b->WordWrap());
    EXPECT_EQ(b->Action, "test*b");

    auto* sb = w.Find<TSkSpeedButton>("sb");
    EXPECT_EQ(Caption(sb), "Вниз");
    EXPECT_EQ(sb->Group(), 3);
    // down=1 sets both the stored DownState and the button's pressed state.
    EXPECT_TRUE(sb->DownState);
    EXPECT_TRUE(sb->IsDown());
    EXPECT_EQ(cp1251::ToUtf8(sb->HintDown), "нажата");
    EXPECT_EQ(cp1251::ToUtf8(sb->HintUp), "отпущена");
    // "down" does not change the hint.
    EXPECT_EQ(cp1251::ToUtf8(FromQString(sb->toolTip())), "просто");
    EXPECT_FALSE(sb->Transparent());
    EXPECT_EQ(w.Messages(), TMessages{});
}

TEST(KeysTest, MenuKeyFindsAMenuDefinedFurtherDown) {
    TStructWindow w;
    w.Build(std::string(kForm) + "[sb]\ntype=sp_button\nmenu=later\n"
                                 "[later]\ntype=pop_menu\ncaption=Один\naction=nil\n");
    // The speed button's section comes first, yet its DropMenu is the very menu the engine made
    // from the later section.
    EXPECT_EQ(w.Find<TSkSpeedButton>("sb")->DropMenu(), w.Engine->GetPopMenu("later"));
    // This keeps the check above from passing with both sides null.
    EXPECT_NE(w.Engine->GetPopMenu("later"), nullptr);
    EXPECT_EQ(w.Messages(), TMessages{});
}

TEST(KeysTest, ObjectNameKeysReportMissingObjects) {
    // No tree, document view, menu or box of these names exists: every name is reported.
    TStructWindow w;
    // The messages show that all five lookups go through GetComponent, in file order.
    w.Build(std::string(kForm) + "[sb]\ntype=sp_button\nmenu=nomenu\nbut_next_tree=tree1\n"
                                 "but_prev_tree=tree2\n"
                                 "[l]\ntype=label\nhtml_title=html1\n"
                                 "[e]\ntype=edit_box\nmin_link=nobox\n");
    // Names that do not resolve leave the links null.
    EXPECT_EQ(w.Find<TSkSpeedButton>("sb")->DropMenu(), nullptr);
    EXPECT_EQ(w.Find<TSkEditBox>("e")->MinLink, nullptr);
    // In one message, when the build ends.
    EXPECT_EQ(
        w.Messages(),
        (TMessages{TStructWindow::Reports(
            {"GetComponent. Не найден контрол: nomenu", "GetComponent. Не найден контрол: tree1",
             "GetComponent. Не найден контрол: tree2", "GetComponent. Не найден контрол: html1",
             "GetComponent. Не найден контрол: nobox"})}));
}

// min_link matches names regardless of case, so DIGITS finds digits. It only accepts an edit box
// with only_number on; a plain box is refused without any message.
TEST(KeysTest, MinLinkTakesOnlyANumberOnlyBox) {
    TStructWindow w;
    w.Build(std::string(kForm) + "[digits]\ntype=edit_box\nonly_number=1\n"
                                 "[text]\ntype=edit_box\n"
                                 "[a]\ntype=edit_box\nmin_link=DIGITS\n"
                                 "[b]\ntype=edit_box\nmin_link=text\n");
    EXPECT_EQ(w.Find<TSkEditBox>("a")->MinLink, w.Find<TSkEditBox>("digits"));
    EXPECT_EQ(w.Find<TSkEditBox>("b")->MinLink, nullptr);
    EXPECT_EQ(w.Messages(), TMessages{});
}

TEST(KeysTest, UnknownTypeInSetProperty) {
    TStructWindow w;
    w.Build(std::string(kForm) + "[b]\ntype=button\n[odd]\ntype=none\ncaption=x\n");
    // The unknown type is reported in lower case together with the section name.
    w.Engine->SetProperty(w.Find<TSkButton>("b"), "odd", "Gizmo");
    EXPECT_EQ(w.Messages(), TMessages{"SetProperty. Объект odd имеет неизвестный тип gizmo"});
}

TEST(KeysTest, LabelKeys) {
    TStructWindow w;
    w.Build(std::string(kForm) +
            "[link]\ntype=label\ncaption=Сайт\nurl=1\ntext_align=right\nhint=адрес\n"
            "[cut]\ntype=label\nwidth=60\nheight=20\ncut_length=1\n"
            "caption=Очень длинная подпись метки\n"
            "[wrap]\ntype=label\nword_wrap=1\n"
            "[auto]\ntype=label\nauto_size=1\ncaption=Подпись\nwidth=5\n");
    auto* link = w.Find<TSkLabel>("link");
    // url=1 underlines the label and gives it the pointing-hand cursor.
    EXPECT_TRUE(link->font().underline());
    EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(link->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // FullCaption keeps the whole caption text.
    EXPECT_EQ(cp1251::ToUtf8(link->FullCaption), "Сайт");

    auto* cut = w.Find<TSkLabel>("cut");
    EXPECT_TRUE(cut->CutLength);
    // With cut_length on, the 60-pixel label does not show its full caption. The test only checks
    // that the shown text differs.
    EXPECT_NE(cp1251::ToUtf8(cut->ShownCaption()), "Очень длинная подпись метки");
    EXPECT_TRUE(w.Find<TSkLabel>("wrap")->wordWrap());

    auto* sized = w.Find<TSkLabel>("auto");
    // auto_size wins over the width=5 written after it: the label ends at its size hint.
    EXPECT_EQ(sized->size(), sized->sizeHint());
    EXPECT_EQ(w.Messages(), TMessages{});
}

TEST(KeysTest, InputControlKeys) {
    TStructWindow w;
    // A list line holds the shown text and a value separated by #;#. A line without the separator
    // gets an empty value.
    w.File("towns.txt", "Москва#;#moscow.htm\nбез значения\n");
    w.File("colours.txt", "Красный;red\nСиний;blue\n");
    w.Build(
        std::string(kForm) +
        "[cb]\ntype=check_box\ncheck=1\nenable_control=a;B\nhint=флажок\n"
        "[plain]\ntype=check_box\n"
        "[rb]\ntype=r_button\ncaption=Вариант\ncheck=1\n"
        "[rb2]\ntype=r_button\n"
        "[list]\ntype=list_box\nload=towns.txt\nmultiselect=1\n"
        "[combo]\ntype=combo_box\nload=colours.txt\nread_only=1\ncount_line=5\naction=test*insert\n"
        "[spin]\ntype=spin_edit\nmin=5\nmax=10\n"
        "[e]\ntype=edit_box\nonly_number=1\naction=test*e\n");
    auto* cb = w.Find<TSkCheckBox>("cb");
    EXPECT_TRUE(cb->isChecked());
    // enable_control is split at semicolons and the names are lowered, so B becomes b.
    EXPECT_EQ(cb->EnableList, (TStrings{"a", "b"}));
    EXPECT_EQ(Caption(w.Find<TSkCheckBox>("plain")), "plain"); // no caption: its own name
    EXPECT_TRUE(w.Find<TSkRadioButton>("rb")->isChecked());
    EXPECT_EQ(Caption(w.Find<TSkRadioButton>("rb")), "Вариант");
    // A radio button without a caption stays empty, unlike the check box.
    EXPECT_EQ(Caption(w.Find<TSkRadioButton>("rb2")), "");

    auto* list = w.Find<TSkListBox>("list");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(cp1251::ToUtf8(FromQString(list->item(0)->text())), "Москва");
    EXPECT_EQ(list->GetValue(0), "moscow.htm");
    EXPECT_EQ(list->GetValue(1), "");
    // multiselect=1 gives extended selection.
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::ExtendedSelection);

    auto* combo = w.Find<TSkComboBox>("combo");
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_TRUE(combo->ReadOnly);
    EXPECT_EQ(combo->maxVisibleItems(), 5);

    auto* spin = w.Find<TSkSpinEdit>("spin");
    // With min=5 and no value key, the spin shows 5.
    EXPECT_EQ(spin->Value(), 5);
    EXPECT_EQ(spin->HighLimit, 10);
    EXPECT_TRUE(w.Find<TSkEditBox>("e")->OnlyNumber);
    // Loading selects the first item without firing the combo box's action.
    EXPECT_EQ(w.Messages(), TMessages{});
}

TEST(KeysTest, SkinsOfTheWindowAndOfControls) {
    TStructWindow w;
    const std::string skin = "[style]\nQWidget { color: #000000; }\n";
    w.File("skins/main.skin", skin);
    w.File("btn.skin", skin);
    // The skin value is file*preset on the window but preset*file on controls. An empty preset
    // field leaves the control's preset as it was.
    w.Build(std::string(kForm) + "skin=skins\\main.skin*window\n"
                                 "[b1]\ntype=button\nskin=shiny*btn.skin\n"
                                 "[b2]\ntype=button\nskin=*btn.skin\n"
                                 "[p]\ntype=panel\nskin=flat*ignored.skin\n"
                                 "[c]\ntype=combo_box\nskin=*\n");
    const auto& entries = w.Engine->Skin->SkinEntries();
    // Two entries are expected. btn.skin, named by two buttons, is loaded once. The panel's file
    // is not loaded at all, and the combo box names no file.
    ASSERT_EQ(entries.size(), 2u);
    // The entry keeps the file name without its folder, while the file itself was found under
    // skins/ from a backslash path.
    EXPECT_EQ(entries[0].FileName, "main.skin");
    EXPECT_EQ(entries[1].FileName, "btn.skin");
    EXPECT_EQ(ThemeObject(w.Form.get()), "window");
    EXPECT_EQ(ThemeObject(w.Find<TSkButton>("b1")), "shiny");
    EXPECT_EQ(ThemeObject(w.Find<TSkButton>("b2")), "default"); // empty field: unchanged
    EXPECT_EQ(ThemeObject(w.Find<TSkPanel>("p")), "flat");
    EXPECT_EQ(ThemeObject(w.Find<TSkComboBox>("c")), ""); // combo boxes have no preset
    EXPECT_EQ(w.Messages(), TMessages{});
}

} // namespace
