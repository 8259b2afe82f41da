// Hostile discs that name files outside themselves: each escape is refused with one message
// naming it, and nothing is read or started; a program of the disc itself starts only once the
// reader agreed, and the answer is kept.

#include "engine/StructWindow.h"

#include "common/QtPictures.h"

#include "SkinControl/SkTree.h"
#include "archive/Archive.h"
#include "archive/DiscFiles.h"
#include "platform/QtText.h"
#include "strip/ListImg.h"
#include "viewer/SkHtml.h"
#include "viewer/frmViewPic.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using TMessages = std::vector<std::string>;

const char* const kSecret = "SECRET-OUTSIDE-THE-DISC";

// A disc (the program folder) with a tree and a document view, and a folder beside it that the
// disc must never reach: it holds a page, a picture, a style sheet, a structure file and a script,
// each carrying a marker that must never show up.
struct THostileDisc : TStructWindow {
    TTempDir Outside;

    THostileDisc() {
        Outside.Write("page.htm", std::string("<html><body><p>") + kSecret + "</p></body></html>");
        Outside.Write("p.bmp", kSecret);
        Outside.Write("s.css", std::string("p { color: red } /* ") + kSecret + " */");
        Outside.Write("struct.txt", "[main]\ntype=form\nstart=test*" + std::string(kSecret) + "\n");
        Outside.Write("x.sh", std::string("#!/bin/sh\necho ") + kSecret + "\n");
        std::filesystem::permissions(Outside.Path() / "x.sh", std::filesystem::perms::owner_all);
        File("tree.txt",
             "Первая;a.htm\nЧужая;" + Up() + "page.htm\nСистема;..\\..\\..\\etc\\passwd\n");
        File("a.htm", "<html><head><title>Первая</title></head><body><p>своя страница</p>"
                      "</body></html>");
        File("tool.sh", "#!/bin/sh\n");
        std::filesystem::create_symlink(Outside.Path() / "x.sh", Dir.Path() / "link.sh");
        std::filesystem::create_symlink(Outside.Path() / "page.htm", Dir.Path() / "link.htm");
        Build("[main]\ntype=form\nwidth=800\nheight=600\n"
              "[t]\ntype=tree\nwidth=200\nheight=400\naction=html_load*html\nload=tree.txt\n"
              "[html]\ntype=html\nwidth=500\nheight=300\nlink_tree=t\nload=a.htm\n");
        Form->show();
    }

    // The outside folder as the disc climbs to it: "..\<its name>\".
    std::string Up() const { return "..\\" + Outside.Path().filename().string() + "\\"; }
    // The outside folder's absolute name, "/" separated.
    std::string Abs() const { return Outside.Folder(); }

    TSkHtml* View() const { return Find<TSkHtml>("html"); }
    std::string Shown() const { return StripBasePath(View()->CurrentFile(), Dir.Folder()); }
    std::string Text() const { return FromQString(View()->Viewer->toPlainText()); }
    // A click on a link of an essay, as the view receives it (a command link straight, as its
    // backslashes would not survive a URL).
    void Link(const std::string& utf8) const {
        if (!utf8.empty() && utf8[0] == '$')
            View()->LinkClick(W(utf8));
        else
            emit View()->Viewer->anchorClicked(QUrl(QString::fromStdString(utf8)));
    }
    // A link's name as the view names it.
    std::string Resolved(const std::string& link) const { return View()->ResolveName(link); }
    // A page of the disc that names outside files, then shown.
    void Page(const std::string& body) {
        File("hostile.htm",
             "<html><head><title>Чужое</title></head><body>" + body + "<p>текст</p></body></html>");
        Run("html_load*html*hostile.htm");
    }
};

struct TEscape {
    const char* What;
    // What the disc does, given the folder outside (as the disc climbs to it, and absolute).
    std::function<void(THostileDisc&)> Act;
    // The name the refusal names.
    std::function<std::string(const THostileDisc&)> Named;
    // The document the view shows afterwards.
    const char* ShownAfter;
};

TEST(ConfinementTest, EveryEscapeIsRefusedWithOneMessageAndNothingReadOrStarted) {
    const TEscape escapes[] = {
        {"help on an absolute program, from an essay link",
         [](THostileDisc& d) { d.Link("$help*/usr/bin/id"); },
         [](const THostileDisc&) { return std::string("/usr/bin/id"); }, "a.htm"},
        {"help climbing out of the disc", [](THostileDisc& d) { d.Run("help*" + d.Up() + "x.sh"); },
         [](const THostileDisc& d) { return d.Up() + "x.sh"; }, "a.htm"},
        {"run of a symbolic link out of the disc", [](THostileDisc& d) { d.Run("run*link.sh"); },
         [](const THostileDisc&) { return std::string("link.sh"); }, "a.htm"},
        {"help on a symbolic link out of the disc",
         [](THostileDisc& d) { d.Link("$help*link.sh"); },
         [](const THostileDisc&) { return std::string("link.sh"); }, "a.htm"},
        {"form_show of a structure file outside",
         [](THostileDisc& d) { d.Run("form_show*" + d.Abs() + "struct.txt"); },
         [](const THostileDisc& d) { return d.Abs() + "struct.txt"; }, "a.htm"},
        {"form_show climbing out of the disc",
         [](THostileDisc& d) { d.Link("$form_show*" + d.Up() + "struct.txt"); },
         [](const THostileDisc& d) { return d.Up() + "struct.txt"; }, "a.htm"},
        {"run from an essay link", [](THostileDisc& d) { d.Link("$run*" + d.Up() + "x.sh"); },
         [](const THostileDisc& d) { return d.Up() + "x.sh"; }, "a.htm"},
        {"run of an absolute program from an essay link",
         [](THostileDisc& d) { d.Link("$run*" + d.Abs() + "x.sh"); },
         [](const THostileDisc& d) { return d.Abs() + "x.sh"; }, "a.htm"},
        {"a tree node climbing to /etc/passwd",
         [](THostileDisc& d) {
             auto* tree = d.Find<TSkTree>("t");
             tree->SelectNode(tree->FindNodeByDocument("..\\..\\..\\etc\\passwd"));
             d.Engine->ClickControl(tree);
         },
         [](const THostileDisc&) { return std::string("..\\..\\..\\etc\\passwd"); }, "a.htm"},
        {"a tree node climbing to a page outside",
         [](THostileDisc& d) {
             auto* tree = d.Find<TSkTree>("t");
             tree->SelectNode(tree->FindNodeByDocument(d.Up() + "page.htm"));
             d.Engine->ClickControl(tree);
         },
         [](const THostileDisc& d) { return d.Up() + "page.htm"; }, "a.htm"},
        {"html_load of an absolute document, from an essay link",
         [](THostileDisc& d) { d.Link("$html_load*html*/etc/hostname"); },
         [](const THostileDisc&) { return std::string("/etc/hostname"); }, "a.htm"},
        {"an absolute link to a page outside",
         [](THostileDisc& d) { d.Link(d.Abs() + "page.htm"); },
         [](const THostileDisc& d) { return d.Abs() + "page.htm"; }, "a.htm"},
        {"a ../../../ link to a page outside",
         [](THostileDisc& d) {
             d.Link("../" + d.Outside.Path().filename().string() + "/page.htm");
         },
         [](const THostileDisc& d) {
             return d.Resolved("../" + d.Outside.Path().filename().string() + "/page.htm");
         },
         "a.htm"},
        {"a link to a page through a symbolic link out of the disc",
         [](THostileDisc& d) { d.Link("link.htm"); },
         [](const THostileDisc& d) { return d.Resolved("link.htm"); }, "a.htm"},
        {"a link the shell would open outside", [](THostileDisc& d) { d.Link("/etc/hostname"); },
         [](const THostileDisc&) { return std::string("/etc/hostname"); }, "a.htm"},
        {"a picture outside", [](THostileDisc& d) { d.Page("<img src=\"" + d.Abs() + "p.bmp\">"); },
         [](const THostileDisc& d) { return d.Abs() + "p.bmp"; }, "hostile.htm"},
        {"a style sheet outside",
         [](THostileDisc& d) {
             d.Page("<link rel=\"stylesheet\" href=\"../" + d.Outside.Path().filename().string() +
                    "/s.css\">");
         },
         [](const THostileDisc& d) {
             return d.Resolved("../" + d.Outside.Path().filename().string() + "/s.css");
         },
         "hostile.htm"},
    };
    for (const TEscape& escape : escapes) {
        SCOPED_TRACE(escape.What);
        THostileDisc disc;
        ASSERT_EQ(disc.Messages(), TMessages{});
        escape.Act(disc);
        const std::string named = cp1251::ToUtf8(escape.Named(disc));
        // One message, naming the file (a command's report may frame it).
        const TMessages messages = disc.Messages();
        ASSERT_EQ(messages.size(), 1u) << (messages.empty() ? "" : messages[0]);
        EXPECT_NE(messages[0].find("Файл вне диска не открыт: " + named), std::string::npos)
            << messages[0];
        EXPECT_TRUE(disc.ShellLog.Opened.empty());
        EXPECT_EQ(disc.ModalRuns, 0);
        EXPECT_TRUE(disc.Dialogs.ConfirmAnswers.empty());
        for (const auto& entry : disc.Dialogs.Entries)
            EXPECT_NE(entry.Kind, TRecordingDialogs::TKind::Confirm);
        EXPECT_EQ(disc.Shown(), escape.ShownAfter);
        EXPECT_EQ(disc.Text().find(kSecret), std::string::npos);
    }
}

// The first time the disc starts one of its own programs the reader is asked; the answer, yes or
// no, is kept per disc and program, so it is asked once.
TEST(ConfinementTest, AProgramOfTheDiscAsksOnceAndTheAnswerIsKept) {
    struct TCase {
        bool Answer;
        const char* Command; // runs the disc's tool.sh
    } cases[] = {
        {true, "run*tool.sh*--fast"},
        {false, "run*tool.sh*--fast"},
        {true, "help*tool.sh"},
        {false, "help*tool.sh"},
    };
    const std::string question = "Этот диск хочет запустить программу tool.sh. Разрешить?";
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Command) + (c.Answer ? " yes" : " no"));
        THostileDisc disc;
        disc.Dialogs.ConfirmAnswers = {c.Answer};
        disc.Run(c.Command);
        disc.Link(std::string("$") + c.Command); // the same from an essay: asked no more
        ASSERT_EQ(disc.Dialogs.Entries.size(), 1u);
        EXPECT_EQ(disc.Dialogs.Entries[0].Kind, TRecordingDialogs::TKind::Confirm);
        EXPECT_EQ(cp1251::ToUtf8(disc.Dialogs.Entries[0].Text), question);
        const size_t started = c.Answer ? 2u : 0u;
        ASSERT_EQ(disc.ShellLog.Opened.size(), started);
        for (const auto& opened : disc.ShellLog.Opened) {
            EXPECT_EQ(opened.File, disc.Dir.Folder() + "tool.sh");
            EXPECT_EQ(opened.Verb, "open");
        }
        // Kept below the reader's key, one key per disc, one value per program.
        const auto kept = disc.Store.ReadString(StartPermissionKey(), "tool.sh");
        ASSERT_TRUE(kept.has_value());
        EXPECT_EQ(*kept, c.Answer ? "yes" : "no");
        EXPECT_EQ(StartPermissionKey().rfind("\\Software\\Tavrel\\Marovind\\DiscPrograms\\", 0),
                  0u);
    }
}

// A link to a program the disc holds asks as "run" does; a program in a folder of the disc is
// kept under its path inside the disc.
TEST(ConfinementTest, AShellLinkToAProgramOfTheDiscAsksFirst) {
    THostileDisc disc;
    disc.File("tools/viewer.sh", "#!/bin/sh\n");
    disc.Dialogs.ConfirmAnswers = {false};
    disc.Link("tools/viewer.sh");
    disc.Link("tools/viewer.sh");
    EXPECT_TRUE(disc.ShellLog.Opened.empty());
    ASSERT_EQ(disc.Dialogs.Entries.size(), 1u);
    EXPECT_EQ(cp1251::ToUtf8(disc.Dialogs.Entries[0].Text),
              "Этот диск хочет запустить программу tools/viewer.sh. Разрешить?");
    EXPECT_EQ(disc.Store.ReadString(StartPermissionKey(), "tools|viewer.sh"), "no");
    // A plain file of the disc opens without a question.
    disc.File("notes.txt", "text");
    disc.Link("notes.txt");
    ASSERT_EQ(disc.ShellLog.Opened.size(), 1u);
    EXPECT_EQ(disc.Dialogs.Entries.size(), 1u);
}

// A name the user chose in a dialog is the user's: it opens wherever it is.
TEST(ConfinementTest, AFileTheUserChoseIsNotConfined) {
    THostileDisc disc;
    disc.Dialogs.FileAnswers = {disc.Abs() + "page.htm"};
    disc.Run("html_load*html*open_file(htm)");
    EXPECT_EQ(disc.Messages(), TMessages{});
    EXPECT_NE(disc.Text().find(kSecret), std::string::npos);
}

// Whether a document draws any pixel of the colour: a picture read from outside the disc would.
bool Draws(QTextDocument* document, QColor colour) {
    document->setTextWidth(600);
    const QSize size = document->documentLayout()->documentSize().toSize().expandedTo({1, 1});
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    document->drawContents(&painter);
    painter.end();
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (canvas.pixelColor(x, y) == colour)
                return true;
    return false;
}

// A picture outside the disc, named by an essay, a strip's list file or a picture link, is never
// read: not by the disc's rule, nor behind it by the toolkit's own loader, which would take the
// name from the file system.
TEST(ConfinementTest, APictureOutsideTheDiscIsNeverDrawn) {
    const QColor outsideColour(255, 0, 255);
    struct TCase {
        const char* What;
        // Shows the picture as the disc names it; the document that would draw it.
        std::function<QTextDocument*(THostileDisc&, const std::string&)> Show;
    };
    const auto essay = [](THostileDisc& d, const std::string& name) {
        d.Page("<img src=\"" + name + "\">");
        return d.View()->Viewer->document();
    };
    const auto strip = [](THostileDisc& d, const std::string& name) {
        d.File("strip.txt", name + "=" + name + ";Чужая\n");
        d.Build("[main]\ntype=form\nwidth=800\nheight=600\n"
                "[s]\ntype=list_img\nwidth=400\nheight=80\nload=strip.txt\n");
        return d.Find<TListImg>("s")->View->Viewer->document();
    };
    std::unique_ptr<TfrmViewPic> window;
    const auto pictureWindow = [&window](THostileDisc& d, const std::string& name) {
        window = std::make_unique<TfrmViewPic>(nullptr);
        window->ShowFor(d.Dir.Folder() + "a.htm", name);
        return window->PictureView->Viewer->document();
    };
    const TCase cases[] = {{"an essay's picture", essay},
                           {"a strip's picture", strip},
                           {"a picture link", pictureWindow}};
    for (const TCase& c : cases) {
        THostileDisc disc;
        disc.Outside.Write("pic.png", PngBytes(40, 30, outsideColour));
        std::filesystem::create_symlink(disc.Outside.Path() / "pic.png",
                                        disc.Dir.Path() / "in.png");
        const std::string outsideNames[] = {"../" + disc.Outside.Path().filename().string() +
                                                "/pic.png",
                                            disc.Abs() + "pic.png", "in.png"};
        for (const std::string& name : outsideNames) {
            SCOPED_TRACE(std::string(c.What) + ": " + name);
            disc.Dialogs.Entries.clear();
            QTextDocument* document = c.Show(disc, W(name));
            ASSERT_NE(document, nullptr);
            EXPECT_FALSE(Draws(document, outsideColour));
        }
        window.reset();
    }
}

// A disc's file that is no regular file (a FIFO here: reading one waits for a writer for ever) is
// refused like a file outside the disc, wherever the disc names it; nothing waits on it.
TEST(ConfinementTest, AFileThatIsNotARegularFileIsRefusedAndNothingWaits) {
    struct TCase {
        const char* What;
        const char* Fifo;      // the name the disc gives it
        const char* Structure; // the window that names it, after the form's own section
    } cases[] = {
        {"a table's data file", "t.txt", "[g]\ntype=grid\nwidth=300\nheight=100\nload=t.txt\n"},
        {"an HTML table's data file", "t.txt",
         "[g]\ntype=html_grid\nwidth=300\nheight=100\nload=t.txt\n"},
        {"a chart's data file", "d.txt", "[c]\ntype=diagram\nwidth=300\nload=d.txt\n"},
        {"a strip's list file", "s.txt", "[s]\ntype=list_img\nwidth=300\nheight=80\nload=s.txt\n"},
        {"a medium", "m.wav", "[m]\ntype=media\nload=m.wav\n"},
        {"an essay", "e.htm", "[h]\ntype=html\nwidth=300\nheight=200\nload=e.htm\n"},
        {"a list box's list file", "l.txt",
         "[l]\ntype=list_box\nwidth=100\nheight=100\nload=l.txt\n"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TStructWindow w;
        ASSERT_EQ(::mkfifo((w.Dir.Path() / c.Fifo).c_str(), 0600), 0);
        TMessages messages;
        try {
            w.Build(std::string("[main]\ntype=form\nwidth=600\nheight=400\n") + c.Structure);
        } catch (const std::exception& error) { // what the build's caller would show
            messages.push_back(cp1251::ToUtf8(error.what()));
        }
        for (const std::string& message : w.Messages())
            messages.push_back(message);
        ASSERT_FALSE(messages.empty());
        for (const std::string& message : messages)
            EXPECT_NE(message.find(std::string("Файл вне диска не открыт: ")), std::string::npos)
                << message;
        EXPECT_NE(messages[0].find(c.Fifo), std::string::npos) << messages[0];
    }
    // A picture's caption file beside it.
    TStructWindow w;
    w.File("struct_viewpic.txt", "[viewpic]\ntype=form\n[html]\ntype=html\nanchor=0 0 0 0\n");
    w.Dir.Write("pics/a.png", PngBytes(20, 20, Qt::blue));
    ASSERT_EQ(::mkfifo((w.Dir.Path() / "pics/a.cap").c_str(), 0600), 0);
    TfrmViewPic window(nullptr);
    window.ShowFor("", "pics/a.png");
    EXPECT_EQ(cp1251::ToUtf8(window.Caption()), "Увеличенное изображение");
}

} // namespace
