// The keyboard on the controls: the focus frame of the controls whose skinned faces show no focus
// of their own, Enter and Space on buttons, speed buttons reached by Tab only, and the arrows of a
// spin edit under a skin's style sheet.

#include "ControlsFixture.h"

#include "SkinControl/SkButtons.h"
#include "SkinControl/SkInputs.h"
#include "SkinControl/SkSimple.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

class KeyboardControls : public ControlsTest {
protected:
    KeyboardControls() {
        QApplication::setActiveWindow(&Window);
        Window.setFocus();
    }
    // The control as it paints now.
    static QImage Picture(QWidget* control) {
        return control->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

struct TMade {
    std::string Name;
    std::function<QWidget*(QWidget*)> Make;
};

const std::vector<TMade>& FocusableControls() {
    static const std::vector<TMade> made = {
        {"button", [](QWidget* p) { return static_cast<QWidget*>(new TSkButton(p)); }},
        {"speed button", [](QWidget* p) { return static_cast<QWidget*>(new TSkSpeedButton(p)); }},
        {"check box", [](QWidget* p) { return static_cast<QWidget*>(new TSkCheckBox(p)); }},
        {"radio button", [](QWidget* p) { return static_cast<QWidget*>(new TSkRadioButton(p)); }},
        {"track bar", [](QWidget* p) { return static_cast<QWidget*>(new TSkTrackBar(p)); }},
    };
    return made;
}

} // namespace

TEST_F(KeyboardControls, FocusShowsAFrameInTheHighlightColourJustInsideTheEdges) {
    for (const TMade& m : FocusableControls()) {
        std::unique_ptr<QWidget> control(m.Make(Page));
        SetBounds(control.get(), QRect(10, 10, 120, 30));
        QPalette palette = control->palette();
        palette.setColor(QPalette::Highlight, QColor(200, 0, 160));
        control->setPalette(palette);
        const QImage without = Picture(control.get());
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus()) << m.Name;
        const QImage with = Picture(control.get());
        const QRgb frame = qRgb(200, 0, 160);
        // The second and third pixel from every edge, in the middle of each side.
        for (const QPoint at : {QPoint(60, 1), QPoint(60, 2), QPoint(60, 27), QPoint(60, 28),
                                QPoint(1, 15), QPoint(2, 15), QPoint(117, 15), QPoint(118, 15)}) {
            EXPECT_EQ(with.pixel(at), frame) << m.Name << " at " << at.x() << "," << at.y();
            EXPECT_NE(without.pixel(at), frame) << m.Name;
        }
        // The face inside the frame and the outermost pixels stay as they were.
        EXPECT_EQ(with.pixel(0, 0), without.pixel(0, 0)) << m.Name;
        EXPECT_EQ(with.copy(4, 4, 112, 22), without.copy(4, 4, 112, 22)) << m.Name;
        control->clearFocus();
        EXPECT_EQ(Picture(control.get()), without) << m.Name;
    }
}

TEST_F(KeyboardControls, EnterAndSpaceClickAFocusedButtonOrSpeedButton) {
    struct TCase {
        const char* Name;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        int Clicks;
    };
    const TCase cases[] = {
        {"Enter", Qt::Key_Return, Qt::NoModifier, 1},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, 1},
        {"Space", Qt::Key_Space, Qt::NoModifier, 1},
        {"Shift+Enter", Qt::Key_Return, Qt::ShiftModifier, 0},
        {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, 0},
        {"A", Qt::Key_A, Qt::NoModifier, 0},
    };
    TSkButton button(Page);
    TSkSpeedButton speed(Page);
    SetBounds(&button, QRect(0, 0, 80, 24));
    SetBounds(&speed, QRect(100, 0, 80, 24));
    int clicks = 0;
    button.Events.OnClick = [&] { ++clicks; };
    speed.Events.OnClick = [&] { ++clicks; };
    for (QAbstractButton* target : std::initializer_list<QAbstractButton*>{&button, &speed})
        for (const TCase& c : cases) {
            clicks = 0;
            target->setFocus(Qt::TabFocusReason);
            QTest::keyClick(target, c.Key, c.Modifiers);
            EXPECT_EQ(clicks, c.Clicks)
                << c.Name << " on " << (target == &button ? "button" : "speed");
        }
    // A held Enter clicks once, not once per repeat.
    clicks = 0;
    button.setFocus();
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&button, &repeat);
    EXPECT_EQ(clicks, 0);
    // A disabled button is never clicked.
    button.setEnabled(false);
    QTest::keyClick(&button, Qt::Key_Return);
    EXPECT_EQ(clicks, 0);
}

TEST_F(KeyboardControls, SpeedButtonsTakeTheFocusFromTabButNotFromAClick) {
    TSkEditBox edit(Page);
    TSkSpeedButton speed(Page);
    TSkButton button(Page);
    SetBounds(&edit, QRect(0, 0, 80, 24));
    SetBounds(&speed, QRect(100, 0, 80, 24));
    SetBounds(&button, QRect(200, 0, 80, 24));
    edit.setFocus();
    QTest::mouseClick(&speed, Qt::LeftButton);
    EXPECT_TRUE(edit.hasFocus()); // a tool bar click leaves the focus where it was
    QTest::keyClick(&edit, Qt::Key_Tab);
    EXPECT_TRUE(speed.hasFocus());
    QTest::keyClick(&speed, Qt::Key_Tab);
    EXPECT_TRUE(button.hasFocus());
    QTest::keyClick(&button, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(speed.hasFocus());
}

TEST_F(KeyboardControls, SpinArrowsPointUpAndDownUnderAStyleSheet) {
    // A skin styles the box; Qt then draws its step buttons without arrows.
    Page->setStyleSheet("QSpinBox { background: #fffaf0; color: #102030; "
                        "border: 1px solid #b89a74; border-radius: 3px; }");
    TSkSpinEdit spin(Page);
    SetBounds(&spin, QRect(10, 10, 81, 23));
    spin.SetLowLimit(1);
    spin.SetHighLimit(3);
    spin.setValue(2);
    QStyleOptionSpinBox option;
    option.initFrom(&spin);
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    const QRect up =
        spin.style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, &spin);
    const QRect down =
        spin.style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxDown, &spin);
    ASSERT_GE(up.width(), 10);
    ASSERT_GE(up.height(), 8);
    // Per row of a button, how many pixels carry the ink (the text colour, maybe paler).
    auto inkRows = [](const QImage& picture, const QRect& area) {
        std::vector<int> rows;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            int ink = 0;
            for (int x = area.left(); x <= area.right(); ++x)
                if (qBlue(picture.pixel(x, y)) < 150 && qRed(picture.pixel(x, y)) < 150)
                    ++ink;
            if (ink > 0)
                rows.push_back(ink);
        }
        return rows;
    };
    // A triangle: several rows, widening towards its base.
    auto pointsUp = [](const std::vector<int>& rows) {
        return rows.size() >= 3 && rows.front() < rows.back() &&
               std::is_sorted(rows.begin(), rows.end());
    };
    const QImage picture = Picture(&spin);
    std::vector<int> upRows = inkRows(picture, up);
    std::vector<int> downRows = inkRows(picture, down);
    EXPECT_TRUE(pointsUp(upRows)) << ::testing::PrintToString(upRows);
    std::reverse(downRows.begin(), downRows.end());
    EXPECT_TRUE(pointsUp(downRows)) << ::testing::PrintToString(downRows);

    // At its limit the step that is not allowed is paler.
    auto darkest = [](const QImage& image, const QRect& area) {
        int dark = 255;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                dark = std::min(dark, qGray(image.pixel(x, y)));
        return dark;
    };
    spin.setValue(3);
    const QImage atTop = Picture(&spin);
    EXPECT_GT(darkest(atTop, up), darkest(atTop, down) + 40);
}
