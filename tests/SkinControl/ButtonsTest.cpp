/*
 * Checks the skinned push and speed buttons on the fixture's shown page: their starting settings,
 * caption, click hook, caption placement and wrapping, down state with hints, radio groups,
 * drop-down arrow and visibility toggling. Caption placement and height are measured from pixels:
 * the button is grabbed with and without its caption, and the pixels that differ mark the ink. A
 * speed button keeps two states, the shown one read by IsDown and the remembered DownState, and
 * several tests pin down which operations change which.
 */
#include "ControlsFixture.h"

#include "SkinControl/SkButtons.h"
#include "common/TestSupport.h"
#include "platform/Modal.h"
#include "platform/QtText.h"
#include "platform/Theme.h"

#include <QImage>
#include <QMenu>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

// The mean column of the pixels where two pictures of one size differ; -1 when none do.
double InkColumn(const QImage& with, const QImage& without) {
    // Both images must be of one size, since the loops walk the bounds of with and read without at
    // the same points. Averaging x over the differing pixels gives the horizontal centre of the
    // ink, so on a 200-pixel button a centred caption lands near 100.
    double sum = 0;
    int count = 0;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y)) {
                sum += x;
                ++count;
            }
    // -1 means the caption drew nothing, which the first check of the alignment test rejects for
    // the left case.
    return count ? sum / count : -1;
}

} // namespace

TEST_F(ControlsTest, ButtonsStartAsTheirClassesSay) {
    TSkButton button(Page);
    TSkSpeedButton speed(Page);
    EXPECT_EQ(button.focusPolicy(), Qt::StrongFocus); // a tab stop
    EXPECT_EQ(speed.focusPolicy(), Qt::TabFocus);     // reached with Tab, not taken by a click
    EXPECT_TRUE(button.Transparent());
    EXPECT_TRUE(speed.Transparent());
    EXPECT_FALSE(button.autoFillBackground());
    EXPECT_EQ(button.TextAlign(), Qt::AlignHCenter);
    EXPECT_FALSE(button.WordWrap());
    EXPECT_EQ(ThemeObject(&button), "default");
    EXPECT_EQ(ThemeObject(&speed), "default");
    EXPECT_FALSE(speed.IsDown());
    EXPECT_FALSE(speed.DownState);
    // With transparency off, the button fills its own background.
    button.SetTransparent(false);
    EXPECT_TRUE(button.autoFillBackground());
}

TEST_F(ControlsTest, ButtonCaptionIsTheSystemsText) {
    TSkButton button(Page);
    button.SetCaption(W("Печать"));
    // The widget's own Qt text holds the caption, compared here against the UTF-8 literal.
    EXPECT_EQ(button.text(), QString::fromUtf8("Печать"));
    TSkSpeedButton speed(Page);
    speed.SetCaption(W("Назад"));
    EXPECT_EQ(speed.text(), QString::fromUtf8("Назад"));
}

TEST_F(ControlsTest, ClicksReachTheClickHook) {
    TSkButton button(Page);
    TSkSpeedButton speed(Page);
    // The buttons are set apart so that neither covers the other, because QTest clicks at each
    // widget's centre by default.
    SetBounds(&button, QRect(0, 0, 80, 24));
    SetBounds(&speed, QRect(100, 0, 80, 24));
    int clicks = 0;
    button.Events.OnClick = [&] { ++clicks; };
    speed.Events.OnClick = [&] { ++clicks; };
    QTest::mouseClick(&button, Qt::LeftButton);
    QTest::mouseClick(&speed, Qt::LeftButton);
    // The hook runs once per click on either kind of button.
    EXPECT_EQ(clicks, 2);
}

TEST_F(ControlsTest, ButtonCaptionFollowsItsAlignment) {
    TSkButton button(Page);
    SetBounds(&button, QRect(0, 0, 200, 30));
    button.SetCaption("Go");
    std::vector<double> columns;
    // Left, centre and right are measured in turn on the same 200-pixel button, and the caption is
    // put back after each blank grab so that the next alignment draws it again.
    for (Qt::Alignment align : {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight}) {
        button.SetTextAlign(align);
        const QImage with = button.grab().toImage();
        button.SetCaption("");
        const QImage without = button.grab().toImage();
        button.SetCaption("Go");
        columns.push_back(InkColumn(with, without));
    }
    // The bounds split the 200 pixels roughly into thirds: left ink is centred below 60, centred
    // ink between 80 and 120, and right ink past 140. ASSERT stops the test when the left grab
    // showed no ink at all.
    ASSERT_GT(columns[0], 0);
    EXPECT_LT(columns[0], 60);
    EXPECT_GT(columns[1], 80);
    EXPECT_LT(columns[1], 120);
    EXPECT_GT(columns[2], 140);
}

TEST_F(ControlsTest, WrappedButtonCaptionTakesSeveralLines) {
    TSkButton button(Page);
    SetBounds(&button, QRect(0, 0, 60, 80));
    button.SetCaption("one two three four");
    // Gives the ink height of the caption, from the topmost to the bottom-most row that differs
    // from the blank grab, and then restores the caption.
    auto rows = [&] {
        const QImage with = button.grab().toImage();
        const std::string caption = FromQString(button.text());
        button.setText(QString());
        const QImage without = button.grab().toImage();
        button.SetCaption(caption);
        int top = with.height(), bottom = -1;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixel(x, y) != without.pixel(x, y)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        // When no pixel differs, top stays at the height and bottom at -1. For an 80-pixel button
        // that gives -1 - 80 + 1 = -80.
        return bottom - top + 1;
    };
    const int oneLine = rows();
    button.SetWordWrap(true);
    // On the 60-pixel-wide button the four words wrap, so the ink must be taller than two single
    // lines.
    EXPECT_GT(rows(), 2 * oneLine);
}

TEST_F(ControlsTest, ToggleDownTurnsTheStateAndTheHint) {
    struct TCase {
        const char* Name;
        bool Down; // the "down" key
        const char* HintDown;
        const char* HintUp;
        bool DownAfter;
        const char* HintAfter;
    };
    // Each case toggles once. The tooltip becomes the hint of the new state when that hint is
    // non-empty, and otherwise stays "hint" as set. For example, down with HintUp "press to open"
    // becomes up showing "press to open".
    const TCase cases[] = {
        {"down with an up hint", true, "", "press to open", false, "press to open"},
        {"down without an up hint", true, "press to close", "", false, "hint"},
        {"up with a down hint", false, "press to close", "", true, "press to close"},
        {"up without a down hint", false, "", "press to open", true, "hint"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSkSpeedButton button(Page);
        button.setToolTip("hint");
        button.HintDown = c.HintDown;
        button.HintUp = c.HintUp;
        button.SetDownState(c.Down);
        EXPECT_EQ(button.IsDown(), c.Down);
        EXPECT_EQ(button.DownState, c.Down);
        EXPECT_EQ(button.toolTip(), "hint"); // the "down" key leaves the hint
        button.ToggleDown();
        EXPECT_EQ(button.IsDown(), c.DownAfter);
        EXPECT_EQ(button.DownState, c.DownAfter);
        EXPECT_EQ(button.toolTip(), c.HintAfter);
        // A second toggle returns the button to the state it started in.
        button.ToggleDown();
        EXPECT_EQ(button.IsDown(), c.Down);
    }
}

TEST_F(ControlsTest, ToggleDownWorksFromTheRememberedState) {
    TSkSpeedButton button(Page);
    button.SetDownState(true);
    button.SetDown(false); // put up without touching DownState
    // ToggleDown works from DownState rather than the shown state, so a remembered true turns both
    // states to false.
    button.ToggleDown();
    EXPECT_FALSE(button.DownState);
    EXPECT_FALSE(button.IsDown());
}

TEST_F(ControlsTest, SpeedButtonsOfAGroupActAsRadioButtons) {
    QWidget other(Page);
    // elsewhere has another parent, so its group 1 is apart from that of a and b: grouping goes by
    // parent as well as by number.
    TSkSpeedButton a(Page), b(Page), c(Page), loose(Page), elsewhere(&other);
    a.SetGroup(1);
    b.SetGroup(1);
    c.SetGroup(2);
    elsewhere.SetGroup(1);
    // These three are put down before the clicks, to show that clicks in group 1 of Page leave
    // them down.
    c.SetDown(true);
    elsewhere.SetDown(true);
    loose.SetDown(true);

    a.click();
    EXPECT_TRUE(a.IsDown());
    b.click();
    EXPECT_TRUE(b.IsDown());
    EXPECT_FALSE(a.IsDown());
    b.click(); // a down button of a group stays down
    EXPECT_TRUE(b.IsDown());
    // Other groups, other parents and buttons outside groups are left alone.
    EXPECT_TRUE(c.IsDown());
    EXPECT_TRUE(elsewhere.IsDown());
    EXPECT_TRUE(loose.IsDown());

    a.SetDown(true); // also when put down by an action
    EXPECT_FALSE(b.IsDown());
    EXPECT_FALSE(a.DownState); // a click or a group never changes the remembered state
}

// Outside a group, a click shows the remembered state: the button stays up until
// SetDownState(true), then stays down.
TEST_F(ControlsTest, ClickOutsideAGroupLeavesTheDownState) {
    TSkSpeedButton button(Page);
    button.click();
    EXPECT_FALSE(button.IsDown());
    button.SetDownState(true);
    button.click();
    EXPECT_TRUE(button.IsDown());
}

// Joining a group where another button is down lifts that one and keeps the joining button down.
TEST_F(ControlsTest, JoiningAGroupKeepsOneButtonDown) {
    TSkSpeedButton a(Page), b(Page);
    a.SetGroup(3);
    a.SetDown(true);
    b.SetDown(true);
    b.SetGroup(3);
    EXPECT_TRUE(b.IsDown());
    EXPECT_FALSE(a.IsDown());
}

TEST_F(ControlsTest, DropDownArrowOpensTheMenu) {
    std::vector<QMenu*> shown;
    std::vector<QPoint> places;
    // The guard records which menu is run and at which global point, instead of running it.
    TMenuRunnerGuard runner([&](QMenu* menu, const QPoint& at) {
        shown.push_back(menu);
        places.push_back(at);
    });
    QMenu menu;
    TSkSpeedButton button(Page);
    SetBounds(&button, QRect(10, 20, 80, 24));
    int clicks = 0;
    button.Events.OnClick = [&] { ++clicks; };
    button.SetDropMenu(&menu);
    EXPECT_EQ(button.DropMenu(), &menu);

    // A click at x 76 on an 80-wide button falls on the arrow. The menu opens at the button's
    // bottom-left corner, (0, 24) in its own coordinates, and the click hook does not run.
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(76, 12));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], &menu);
    EXPECT_EQ(places[0], button.mapToGlobal(QPoint(0, 24)));
    EXPECT_EQ(clicks, 0);

    // At x 10 the click is on the body: the hook runs and no further menu opens.
    QTest::mouseClick(&button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 12));
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(clicks, 1);
}

// Toggling twice restores visibility, read through IsShown on the shown fixture window.
TEST_F(ControlsTest, ButtonsToggleTheirVisibility) {
    TSkButton button(Page);
    TSkSpeedButton speed(Page);
    button.ToggleVisible();
    speed.ToggleVisible();
    EXPECT_FALSE(IsShown(&button));
    EXPECT_FALSE(IsShown(&speed));
    button.ToggleVisible();
    speed.ToggleVisible();
    EXPECT_TRUE(IsShown(&button));
    EXPECT_TRUE(IsShown(&speed));
}
