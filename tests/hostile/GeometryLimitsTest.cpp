// Hostile structure files, skins and command strings against the window's limits: numbers at
// the ends of an int held to what a widget can hold, big files built, long command strings cut
// with their message, skin pictures decoded only when used. Speed is measured in bench/.

#include "../engine/StructWindow.h"
#include "common/QtPictures.h"

#include "SkinControl/SkinFile.h"
#include "commands/SkCommand.h"
#include "platform/Controls.h"
#include "platform/SkinFrame.h"
#include "platform/TitleBar.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

bool Within(const QRect& r) {
    return r.left() >= -kMaxCoordinate && r.left() <= kMaxCoordinate &&
           r.top() >= -kMaxCoordinate && r.top() <= kMaxCoordinate && r.width() >= 0 &&
           r.width() <= kMaxCoordinate && r.height() >= 0 && r.height() <= kMaxCoordinate;
}

TEST(HostileStructure, NumbersAtTheEndsOfAnIntAreHeldToWhatAWidgetHolds) {
    const std::string values[] = {std::to_string(INT_MAX), std::to_string(INT_MIN),
                                  std::to_string(kMaxCoordinate + 1), "-1"};
    for (const std::string& v : values) {
        SCOPED_TRACE(v);
        TStructWindow w;
        // The window's own size is left sane: an offscreen window that big would be drawn.
        w.Build("[main]\ntype=form\nleft=" + v + "\ntop=" + v + "\n[p]\ntype=panel\nleft=" + v +
                "\ntop=" + v + "\nwidth=" + v + "\nheight=" + v +
                "\n[q]\ntype=panel\nmaster=p\nwidth=" + v + "%\nheight=" + v + "%\n" +
                "[b]\ntype=button\nmaster=p\nanchor=" + v + " " + v + " " + v + " " + v + "\n" +
                "[c]\ntype=button\nmaster=p\nanchor=* " + v + " * " + v + "\n" +
                "[d]\ntype=button\nmaster=p\nleft=" + v + "\nwidth=" + v + "\nanchor=* * " + v +
                " *\n");
        for (const char* name : {"p", "q", "b", "c", "d"}) {
            auto* control = w.Find<QWidget>(name);
            ASSERT_NE(control, nullptr) << name;
            EXPECT_TRUE(Within(GetBounds(control))) << name;
        }
        EXPECT_TRUE(Within(w.Form->geometry()));
        // The parent resized again: anchored children move by the difference, still held.
        SetBounds(w.Find<QWidget>("p"), QRect(0, 0, kMaxCoordinate, kMaxCoordinate));
        for (const char* name : {"q", "b", "c", "d"})
            EXPECT_TRUE(Within(GetBounds(w.Find<QWidget>(name)))) << name;
    }
}

TEST(HostileStructure, SingleEdgesAreHeld) {
    QWidget parent;
    MakeContainer(&parent);
    auto* child = new QWidget(&parent);
    SetLeft(child, INT_MAX);
    SetWidth(child, INT_MAX);
    EXPECT_EQ(GetBounds(child).left(), kMaxCoordinate);
    EXPECT_EQ(GetBounds(child).width(), kMaxCoordinate);
    SetTop(child, INT_MIN);
    SetHeight(child, INT_MIN);
    EXPECT_EQ(GetBounds(child).top(), -kMaxCoordinate);
    EXPECT_EQ(GetBounds(child).height(), 0);
}

TEST(HostileSkin, BorderAndCaptionSizesAreHeld) {
    TTitleBar bar(nullptr);
    bar.SetBorderWidth(INT_MAX);
    bar.SetCaptionHeight(INT_MAX);
    bar.SetButtonWidth(INT_MIN);
    EXPECT_EQ(bar.BorderWidth(), kMaxCoordinate);
    EXPECT_EQ(bar.CaptionHeight(), kMaxCoordinate);
    EXPECT_EQ(bar.ButtonWidth(), 0);
}

TEST(HostileStructure, TenThousandSectionsAreAllBuilt) {
    std::string file = "[main]\ntype=form\nwidth=900\nheight=700\n[p]\ntype=panel\nwidth=800\n";
    for (int i = 0; i < 10000; ++i)
        file += "[b" + std::to_string(i) +
                "]\ntype=button\nmaster=p\nleft=" + std::to_string(i % 700) +
                "\ntop=" + std::to_string(i % 500) +
                "\nanchor=* * 5 *\nvisible=" + (i % 3 ? "yes" : "no") + "\n";
    TStructWindow w;
    w.Build(file);
    EXPECT_EQ(w.Messages(), std::vector<std::string>{});
    for (const int i : {0, 1, 9998, 9999})
        EXPECT_NE(w.Find<TSkButton>("b" + std::to_string(i)), nullptr) << i;
    // The anchored buttons follow their panel.
    auto* last = w.Find<TSkButton>("b9999");
    const QRect before = GetBounds(last);
    SetWidth(w.Find<QWidget>("p"), 900);
    EXPECT_EQ(GetBounds(last).left(), before.left() + 100);
}

// A chain of ten thousand containers each inside the one before: built to the nesting limit,
// the rest left out with one message, the window whole and quick to destroy.
TEST(HostileStructure, AChainOfContainersIsCutAtTheNestingLimit) {
    std::string file = "[main]\ntype=form\n";
    for (int i = 0; i < 10000; ++i)
        file += "[p" + std::to_string(i) + "]\ntype=panel\nwidth=50\nheight=20\n" +
                (i > 0 ? "master=p" + std::to_string(i - 1) + "\n" : std::string());
    TStructWindow w;
    w.Build(file);
    const std::vector<std::string> messages = w.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Слишком глубокая вложенность: объекты внутри p64"),
              std::string::npos)
        << messages[0];
    EXPECT_NE(w.Find<QWidget>("p64"), nullptr);
    EXPECT_EQ(w.Find<QWidget>("p65"), nullptr);
}

TEST(HostileCommands, AStringPastTheLimitRunsItsFirstCommandsAndSaysSo) {
    for (const int n : {kMaxCommandsPerString, kMaxCommandsPerString + 1, 40000}) {
        SCOPED_TRACE(n);
        TStructWindow w;
        w.Build("[main]\ntype=form\n[p]\ntype=panel\n");
        std::string command;
        for (int i = 0; i < n - 1; ++i)
            command += "nil//";
        command += "visible*p*0";
        w.Run(command);
        const bool cut = n > kMaxCommandsPerString;
        const std::vector<std::string> messages = w.Messages();
        ASSERT_EQ(messages.size(), cut ? 1u : 0u);
        if (cut) {
            EXPECT_NE(messages[0].find("Слишком много команд в строке"), std::string::npos);
        }
        // The last command is past the limit when the string is cut.
        EXPECT_EQ(IsShown(w.Find<QWidget>("p")), cut);
    }
}

TEST(HostileSkin, PicturesAreDecodedWhenFirstUsed) {
    TStructWindow w;
    // A PNG whose header is sound and whose data is not: listed but unused, it says nothing.
    std::string bad = PngBytes(4, 4, Qt::red);
    for (size_t k = bad.size() - 22; k < bad.size() - 16; ++k)
        bad[k] = '\x55'; // the picture data and its check sum, before the end chunk
    w.Dir.Write("bad.png", bad);
    w.Dir.Write("good.png", PngBytes(3, 2, Qt::blue));
    w.Dir.Write(
        "huge.png",
        PngBytes(1, 1, Qt::blue).replace(16, 8, std::string("\0\0\x13\x88\0\0\x13\x88", 8)));
    w.Dir.Write("s.skin", "[style]\nQLabel { color: red; }\n[pictures]\nbad=bad.png\none=good.png\n"
                          "two=good.png\nhuge=huge.png\n");
    ClearSkinCache();
    const TThemeLink link(w.Dir.Folder() + "s.skin");
    std::vector<std::string> messages = w.Messages();
    // Past the size limit by its header (5000 x 5000): said at once, never decoded.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("huge"), std::string::npos);
    EXPECT_EQ(messages[0].find("bad"), std::string::npos);
    EXPECT_EQ(link.Picture("one").size(), QSize(3, 2));
    EXPECT_EQ(link.Picture("TWO").size(), QSize(3, 2));
    EXPECT_TRUE(link.Picture("bad").isNull());
    messages = w.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[1].find("bad"), std::string::npos);
    ClearSkinCache();
}

} // namespace
