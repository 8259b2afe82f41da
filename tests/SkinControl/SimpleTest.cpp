/*
 * Exercises the skin's simple controls: splitters moved by synthetic mouse events, the track and
 * progress bars, and a scroll box whose content widget grows around its children and takes the
 * box's colour. The splitter checks dock panels and a splitter with SetAlign, either in a fresh
 * parent or in the fixture's Page. They then drag the splitter with the two helpers below and read
 * back widths, heights and positions. Every check follows its call directly, with no event
 * processing in between, so docking, resizing and content growth must take effect at once.
 */
#include "ControlsFixture.h"

#include "SkinControl/SkPanels.h"
#include "SkinControl/SkSimple.h"
#include "archive/Utils.h"
#include "platform/Theme.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

namespace {

// Maps the global point into the target's coordinates so the event carries both the local and the
// global position. The left button counts as held for presses and moves and is released on the
// release event, as in a real drag.
void SendMouse(QWidget* target, QEvent::Type type, const QPoint& global) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, target->mapFromGlobal(QPointF(global)), QPointF(global), Qt::LeftButton,
                      held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Drags a splitter by an offset, in two steps as a hand would.
void Drag(QWidget* splitter, const QPoint& offset) {
    // Starts one pixel inside the splitter's top-left corner so the press lands on the splitter
    // itself; every later position is the start plus part or all of the offset.
    const QPoint start = splitter->mapToGlobal(QPoint(1, 1));
    SendMouse(splitter, QEvent::MouseButtonPress, start);
    SendMouse(splitter, QEvent::MouseMove, start + offset / 2);
    SendMouse(splitter, QEvent::MouseMove, start + offset);
    SendMouse(splitter, QEvent::MouseButtonRelease, start + offset);
}

} // namespace

// The neighbour starts 100 wide or tall and the splitter is 5 thick in a 400 x 300 parent. "left,
// wider" drags 30 right: 100 + 30 = 130. "left, past the edge" would give -200, which is clamped
// to 0. "left, past the far side" stops at 395, which leaves the splitter's 5 pixels and nothing
// for the client. For right and bottom docking the sign flips: dragging a right splitter 30 right
// shrinks its neighbour to 70. The vertical part of a horizontal drag, like the 5 in "left,
// narrower", is ignored.
TEST_F(ControlsTest, SplitterResizesTheNeighbourDockedBeforeIt) {
    struct TCase {
        const char* Name;
        TAlign Align;
        QPoint Offset;
        int Size; // the neighbour's width or height after the drag
    };
    const TCase cases[] = {
        {"left, wider", TAlign::Left, QPoint(30, 0), 130},
        {"left, narrower", TAlign::Left, QPoint(-40, 5), 60},
        {"left, past the edge", TAlign::Left, QPoint(-300, 0), 0},
        {"left, past the far side", TAlign::Left, QPoint(600, 0), 395},
        {"right, wider", TAlign::Right, QPoint(-30, 0), 130},
        {"right, narrower", TAlign::Right, QPoint(30, 0), 70},
        {"top, taller", TAlign::Top, QPoint(0, 25), 125},
        {"bottom, taller", TAlign::Bottom, QPoint(0, -25), 125},
        {"bottom, lower", TAlign::Bottom, QPoint(0, 50), 50},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Gives each case a fresh 400 x 300 container on the stack, so the panels and splitter it
        // owns are deleted at the end of the iteration and no case sees another's layout.
        QWidget parent(Page);
        MakeContainer(&parent);
        SetBounds(&parent, QRect(0, 0, 400, 300));
        parent.show();
        const bool across = c.Align == TAlign::Left || c.Align == TAlign::Right;
        auto* neighbour = new TSkPanel(&parent);
        SetBounds(neighbour, QRect(0, 0, 100, 100));
        SetAlign(neighbour, c.Align);
        auto* splitter = new TSkSplitter(&parent);
        // Placed beyond the neighbour, as structure files list them.
        SetBounds(splitter, c.Align == TAlign::Right || c.Align == TAlign::Bottom
                                ? QRect(0, 0, 5, 5)
                                : QRect(200, 200, 5, 5));
        SetAlign(splitter, c.Align);
        auto* client = new TSkPanel(&parent);
        SetAlign(client, TAlign::Client);
        // Left and right splitters move sideways and show the horizontal split cursor; top and
        // bottom ones show the vertical one.
        EXPECT_EQ(splitter->cursor().shape(), across ? Qt::SplitHCursor : Qt::SplitVCursor);

        Drag(splitter, c.Offset);
        // The width is read for left and right docking and the height for top and bottom; for
        // "left, wider" the client then gets 400 - 130 - 5 = 265.
        EXPECT_EQ(across ? neighbour->width() : neighbour->height(), c.Size);
        // The rest of the parent follows at once.
        const int rest = (across ? 400 : 300) - c.Size - 5;
        EXPECT_EQ(across ? client->width() : client->height(), rest);
    }
}

// Both panels and the splitter dock left in creation order: first takes 0 to 50, second 50 to 130,
// and the splitter sits at 130 whatever x it was given. A drag of 20 widens only second, the panel
// whose edge touches the splitter, from 80 to 100, and moves the splitter to 150.
TEST_F(ControlsTest, SplitterDragsOnlyTheControlThatTouchesIt) {
    auto* first = new TSkPanel(Page);
    SetBounds(first, QRect(0, 0, 50, 10));
    SetAlign(first, TAlign::Left);
    auto* second = new TSkPanel(Page);
    SetBounds(second, QRect(60, 0, 80, 10));
    SetAlign(second, TAlign::Left);
    auto* splitter = new TSkSplitter(Page);
    SetBounds(splitter, QRect(200, 0, 4, 10));
    SetAlign(splitter, TAlign::Left);
    EXPECT_EQ(splitter->x(), 130);
    Drag(splitter, QPoint(20, 0));
    EXPECT_EQ(first->width(), 50);
    EXPECT_EQ(second->width(), 100);
    EXPECT_EQ(splitter->x(), 150);
}

// A new splitter starts undocked, 3 by 100, with the horizontal cursor and the "default" theme
// object. Once a cursor is set explicitly, docking to Top keeps it instead of switching to the
// vertical split cursor.
TEST_F(ControlsTest, SplitterStartsThinAndKeepsAGivenCursor) {
    TSkSplitter splitter(Page);
    EXPECT_EQ(GetAlign(&splitter), TAlign::None);
    EXPECT_EQ(splitter.size(), QSize(3, 100));
    EXPECT_EQ(splitter.cursor().shape(), Qt::SplitHCursor);
    EXPECT_EQ(ThemeObject(&splitter), "default");
    splitter.setCursor(Qt::PointingHandCursor); // the "cursor" key
    SetAlign(&splitter, TAlign::Top);
    EXPECT_EQ(splitter.cursor().shape(), Qt::PointingHandCursor);
}

// Docked first on the left, the splitter has nothing docked before it to resize, so the drag
// leaves it at x 0, 3 wide over the page's full 300 height, and the client keeps the remaining
// 397.
TEST_F(ControlsTest, SplitterWithoutNeighbourDragsNothing) {
    auto* splitter = new TSkSplitter(Page);
    SetAlign(splitter, TAlign::Left);
    auto* client = new TSkPanel(Page);
    SetAlign(client, TAlign::Client);
    Drag(splitter, QPoint(50, 0));
    EXPECT_EQ(splitter->geometry(), QRect(0, 0, 3, 300));
    EXPECT_EQ(client->geometry(), QRect(3, 0, 397, 300));
}

// Hiding and showing again puts the splitter back at (40, 50), the same behaviour the panels'
// ToggleVisible has.
TEST_F(ControlsTest, SplitterToggleVisibleAsPanelsDo) {
    auto* splitter = new TSkSplitter(Page);
    SetBounds(splitter, QRect(40, 50, 3, 100));
    splitter->ToggleVisible();
    EXPECT_FALSE(IsShown(splitter));
    splitter->ToggleVisible();
    EXPECT_TRUE(IsShown(splitter));
    EXPECT_EQ(splitter->pos(), QPoint(40, 50));
}

// Both bars start at value 0. The track bar is horizontal without ticks and carries the "default"
// theme object; the progress bar hides its text.
TEST_F(ControlsTest, TrackAndProgressBarsStartEmpty) {
    TSkTrackBar track(Page);
    EXPECT_EQ(track.value(), 0);
    EXPECT_EQ(track.tickPosition(), QSlider::NoTicks);
    EXPECT_EQ(track.orientation(), Qt::Horizontal);
    EXPECT_EQ(ThemeObject(&track), "default");
    TSkProgressBar progress(Page);
    EXPECT_EQ(progress.value(), 0);
    EXPECT_FALSE(progress.isTextVisible());
}

// The content widget starts at the viewport's size and grows to the far edges of its children. A
// child at y 400 with height 100 makes it 500 tall while it stays as wide as the viewport. Moving
// that child to x 300 with width 100 makes it 400 wide and lets the height fall back to the
// viewport's.
TEST_F(ControlsTest, ScrollBoxContentGrowsToHoldItsChildren) {
    auto* box = new TSkScrollBox(Page);
    SetBounds(box, QRect(0, 0, 200, 150));
    QWidget* content = box->Content();
    EXPECT_TRUE(IsContainer(content));
    EXPECT_EQ(content->size(), box->viewport()->size());

    auto* far = new TSkPanel(content);
    SetBounds(far, QRect(50, 400, 100, 100));
    EXPECT_EQ(content->height(), 500);
    EXPECT_EQ(content->width(), box->viewport()->width());
    SetBounds(far, QRect(300, 10, 100, 100));
    EXPECT_EQ(content->size(), QSize(400, box->viewport()->height()));

    // Controls docked in the content fill it; those on its right edge never widen it.
    auto* top = new TSkPanel(content);
    SetHeight(top, 20);
    SetAlign(top, TAlign::Top);
    // The top-docked child spans the whole current content width of 400, not the viewport's.
    EXPECT_EQ(top->width(), 400);
    auto* pinned = new TSkPanel(content);
    SetBounds(pinned, QRect(350, 50, 40, 40));
    SetAnchors(pinned, akRight | akTop);
    // Widening far to 300 + 150 = 450 widens the content to 450. Pinned, anchored to the right
    // with a gap of 400 - 350 - 40 = 10, moves to 450 - 10 - 40 = 400.
    SetBounds(far, QRect(300, 10, 150, 100));
    EXPECT_EQ(content->width(), 450);
    EXPECT_EQ(pinned->x(), 400);

    // A hidden child no longer counts. The pinned child and the top-docked one do not hold the
    // width either, so the content shrinks back to the viewport's width.
    SetShown(far, false);
    EXPECT_EQ(content->width(), box->viewport()->width());
}

// SetColor paints the content widget, not only the box's frame, so a pixel grabbed from inside the
// content has that colour.
TEST_F(ControlsTest, ScrollBoxColourFillsItsContent) {
    auto* box = new TSkScrollBox(Page);
    SetBounds(box, QRect(0, 0, 200, 150));
    box->SetColor(RGBColor(0x20, 0x40, 0x60));
    const QImage picture = box->Content()->grab().toImage();
    EXPECT_EQ(picture.pixelColor(5, 5), QColor(0x20, 0x40, 0x60));
}
