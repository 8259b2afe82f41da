/*
 * Checks the picture strip model against the exact HTML lines it builds. LoadList reads
 * "thumbnail=picture;hint" lines and puts the folder in front of each path. SelectIndex,
 * SelectName and Choose move the current item. BuildPage then writes one table cell per item,
 * framed by kCurrent for the current item and by kOther, as a link, for the rest, with arrow cells
 * at both ends. Choose returns the chosen name, joined to Action with "*" when Action is set.
 */
#include "strip/StripPage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Put in front of every thumbnail and picture path, so the expected names all start with "/disc/".
const std::string kFolder = "/disc/";

// The frame of an item that is not current. It has two spaces before bordercolor where kCurrent
// has one, and the expected lines must match byte for byte.
const std::string kOther = "<table width=\"52\" height=\"52\" border=\"1\" cellpadding=\"0\" "
                           "cellspacing=\"0\"  bordercolor=\"#FFFFFF\"><tr><td>";
const std::string kCurrent = "<table width=\"52\" height=\"52\" border=\"1\" cellpadding=\"0\" "
                             "cellspacing=\"0\" bordercolor=\"#FF0000\"><tr><td>";

// Three items: one written with a capital letter, one with no hint, and one whose hint itself
// holds a ";".
TStripModel ThreeItems() {
    TStripModel strip;
    strip.LoadList({"thumbs\\A.jpg=pics\\A.jpg;First", "thumbs\\b.jpg=pics\\b.jpg",
                    "thumbs\\c.jpg=pics\\c.jpg;Third;with a semicolon"},
                   kFolder);
    strip.PreviousImage = "prev.gif";
    strip.PreviousDisabledImage = "prev_off.gif";
    strip.NextImage = "next.gif";
    strip.NextDisabledImage = "next_off.gif";
    return strip;
}

// With item 1 current, its cell is kCurrent with a bare img, and the other two are links to their
// pictures. Names come out lower-cased: "thumbs\\A.jpg" is expected as "thumbs\\a.jpg".
TEST(StripPage, TheSecondOfThreeCurrent) {
    TStripModel strip = ThreeItems();
    ASSERT_TRUE(strip.SelectIndex(1));
    EXPECT_EQ(
        strip.BuildPage(),
        (TStrings{"<html>", "<head></head>",
                  "<body Link=FFFFFF leftMargin=0 topMargin=1 rigthMargin=0>",
                  "<table border=\"0\"><tr>",
                  "<td><a href=\"$prev\"><img src=\"prev.gif\" Active></a></td>", "<td>",
                  kOther + "<a href=\"/disc/pics\\a.jpg\"><img src=\"/disc/thumbs\\a.jpg\">"
                           "</a></td></tr></table>",
                  "</td>", "<td>", kCurrent + "<img src=\"/disc/thumbs\\b.jpg\"></td></tr></table>",
                  "</td>", "<td>",
                  kOther + "<a href=\"/disc/pics\\c.jpg\"><img src=\"/disc/thumbs\\c.jpg\">"
                           "</a></td></tr></table>",
                  "</td>", "<td><a href=\"$next\"><img src=\"next.gif\" Active></a></td>",
                  "</tr></table>", "</body>", "</html>"}));
    // The hint is everything after the first ";", later semicolons included. An item without one
    // has an empty hint.
    EXPECT_EQ(strip.HintOf("/disc/pics\\c.jpg"), "Third;with a semicolon");
    EXPECT_EQ(strip.HintOf("/disc/pics\\b.jpg"), "");
}

TEST(StripPage, ArrowsAtTheEnds) {
    TStripModel strip = ThreeItems();
    // At first nothing is current and nothing framed; the previous arrow is the disabled one.
    TStrings page = strip.BuildPage();
    EXPECT_EQ(page[4], "<td><img src=\"prev_off.gif\"></td>");
    EXPECT_EQ(std::count_if(page.begin(), page.end(),
                            [](const std::string& l) { return l.rfind(kCurrent, 0) == 0; }),
              0);
    // Without a disabled picture the active arrow shows.
    strip.PreviousDisabledImage.clear();
    EXPECT_EQ(strip.BuildPage()[4], "<td><a href=\"$prev\"><img src=\"prev.gif\" Active></a></td>");
    ASSERT_TRUE(strip.SelectIndex(2));
    page = strip.BuildPage();
    // The next arrow's cell is fourth from the end, followed by the closing "</tr></table>",
    // "</body>" and "</html>".
    EXPECT_EQ(page[page.size() - 4], "<td><img src=\"next_off.gif\"></td>");
    EXPECT_TRUE(strip.PreviousEnabled());
    EXPECT_FALSE(strip.NextEnabled());
}

TEST(StripPage, ChoosingFiresTheActionWithTheName) {
    TStripModel strip = ThreeItems();
    strip.Action = "img_load*photo";
    // Choosing a name makes it current (position 1) and returns Action + "*" + name.
    EXPECT_EQ(strip.Choose("/disc/pics\\b.jpg"), "img_load*photo*/disc/pics\\b.jpg");
    EXPECT_EQ(strip.CurrentPosition(), 1);
    EXPECT_EQ(strip.Choose("next"), "img_load*photo*/disc/pics\\c.jpg");
    // On the last item the arrow fires the last item again.
    EXPECT_EQ(strip.Choose("next"), "img_load*photo*/disc/pics\\c.jpg");
    EXPECT_EQ(strip.Choose("prev"), "img_load*photo*/disc/pics\\b.jpg");
    strip.Action.clear();
    // With Action empty, Choose returns the bare name.
    EXPECT_EQ(strip.Choose("prev"), "/disc/pics\\a.jpg");
    EXPECT_EQ(strip.CurrentPosition(), 0);
    // A name not in the list changes nothing.
    EXPECT_FALSE(strip.SelectName("/disc/pics\\none.jpg"));
    // Three items take positions 0 to 2, so index 3 is refused and the current item stays where it
    // was.
    EXPECT_FALSE(strip.SelectIndex(3));
    EXPECT_EQ(strip.Current(), "/disc/pics\\a.jpg");
}

TEST(StripPage, TheLastItemOfANameWinsAndAPathAloneIsNoLink) {
    TStripModel strip;
    // The empty line makes no item, so four lines give three. The two items sharing "same.jpg"
    // both stay, and SelectName settles on the later one, at position 2.
    strip.LoadList({"one.jpg=same.jpg", "alone.jpg", "", "two.jpg=same.jpg"}, kFolder);
    ASSERT_EQ(strip.ItemList().size(), 3u);
    ASSERT_TRUE(strip.SelectName("/disc/same.jpg"));
    EXPECT_EQ(strip.CurrentPosition(), 2);
    const TStrings page = strip.BuildPage();
    // No arrow pictures are set here. The expected indexes count four opening lines, then "<td>",
    // the item and "</td>" for each item, which puts the second item at 8 and the third at 11.
    // "alone.jpg" has no "=" and comes out as a bare img with no link and no frame.
    EXPECT_EQ(page[8], "<img src=\"/disc/alone.jpg\">");
    EXPECT_EQ(page[11], kCurrent + "<img src=\"/disc/two.jpg\"></td></tr></table>");
}

TEST(StripPage, CentredAndEmpty) {
    TStripModel strip;
    // A model with no items builds no lines at all, not even the html frame.
    EXPECT_TRUE(strip.BuildPage().empty());
    strip.LoadList({"a.jpg=b.jpg"}, kFolder);
    strip.Centered = true;
    const TStrings page = strip.BuildPage();
    // "<center>" comes right after body, before the table. "</center>" comes right after the table
    // closes, before "</body>" and "</html>".
    EXPECT_EQ(page[3], "<center>");
    EXPECT_EQ(page[page.size() - 3], "</center>");
}

} // namespace
