#include "platform/QtServices.h"
#include "common/TestSupport.h"
#include "platform/DesktopApps.h"
#include "platform/QtText.h"

#include <QFile>
#include <QPrinterInfo>
#include <QStandardPaths>

#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

TEST(QtText, BoundaryConversionIsByteExact) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(FromQString(ToQString(all)), all);
    EXPECT_EQ(ToQString(W("Ёж")), QString::fromUtf8("Ёж"));
    EXPECT_EQ(FromQString(QString::fromUtf8("中")), "?");
}

TEST(QtSettingsStore, PersistsAndMatchesWithoutRegardToCase) {
    TTempDir dir;
    const QString file = QString::fromStdString((dir.Path() / "registry.ini").string());
    {
        TQtSettingsStore store(file);
        EXPECT_TRUE(store.WriteString("\\Software\\Tavrel\\Marovind", "pos_frmMain",
                                      W("10;20;300;400;Окно")));
        EXPECT_TRUE(store.WriteString("\\Software\\Tavrel\\Marovind", "favorite_0", "a.htm"));
        EXPECT_TRUE(store.DeleteValue("\\software\\tavrel\\marovind", "FAVORITE_0"));
    }
    // A new store over the same file sees what the first one wrote.
    TQtSettingsStore again(file);
    EXPECT_EQ(again.ReadString("\\SOFTWARE\\TAVREL\\MAROVIND", "POS_FRMMAIN").value_or("?"),
              W("10;20;300;400;Окно"));
    EXPECT_FALSE(again.ReadString("\\Software\\Tavrel\\Marovind", "favorite_0").has_value());
    // Nothing is written beside the program under a registry-looking name.
    EXPECT_FALSE(QFile::exists(QStringLiteral("HKEY_CURRENT_USER")));
}

TEST(QtShell, ThereIsAlwaysADefaultPrinterQtCanPrintTo) {
    // The system's default printer, or where the system has none, the PDF printer.
    const std::string printer = TQtShell().DefaultPrinter();
    EXPECT_FALSE(printer.empty());
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        EXPECT_EQ(printer, PdfPrinterName());
    }
}

// The system's filters, written for the original dialogs as "description|pattern" pairs or as a
// bare pattern, reach Qt's dialog as "description (patterns)" filters.
TEST(QtDialogs, FiltersBecomeQtNameFilters) {
    const struct {
        std::string Filter; // Windows-1251
        QStringList Expected;
    } cases[] = {
        {"*.jpg|*.jpg|*.*|*.*",
         {QString::fromUtf8("Рисунок JPEG (*.jpg)"), QString::fromUtf8("Все файлы (*)")}},
        {W("Рисунки|*.jpg;*.jpeg|Все|*.*"),
         {QString::fromUtf8("Рисунки (*.jpg *.jpeg)"), QString::fromUtf8("Все (*)")}},
        {W("Документ (*.doc)|*.doc"), {QString::fromUtf8("Документ (*.doc)")}},
        {"*.png|*.png", {QString::fromUtf8("Рисунок PNG (*.png)")}},
        {"*.xyz|*.xyz|*.*",
         {QString::fromUtf8("Файлы XYZ (*.xyz)"), QString::fromUtf8("Все файлы (*)")}},
        {"*.pdf", {QString::fromUtf8("Документ PDF (*.pdf)"), QString::fromUtf8("Все файлы (*)")}},
        {"*.doc", {QString::fromUtf8("Документ Word (*.doc)"), QString::fromUtf8("Все файлы (*)")}},
        {"*.htm;*.html",
         {QString::fromUtf8("Страница HTML (*.htm *.html)"), QString::fromUtf8("Все файлы (*)")}},
        {"|*.bmp", {QString::fromUtf8("Рисунок BMP (*.bmp)")}},
        {"A||B|*.gif", {QString::fromUtf8("B (*.gif)")}},
        {"", {}},
        {"*", {}},
        {"*.*", {}},
        {" * ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DialogNameFilters(c.Filter), c.Expected) << c.Filter;
    // No filter passes a "|" on to the dialog.
    for (const auto& c : cases)
        for (const QString& f : DialogNameFilters(c.Filter))
            EXPECT_FALSE(f.contains(u'|')) << f.toStdString();
}

namespace {

// A data folder holding only the system's MIME type database, the same for the whole run (the
// type database keeps what it has read).
std::string TypeDatabaseFolder() {
    static const TTempDir folder;
    static const bool linked = [] {
        for (const QString& dir :
             QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
            if (QFile::exists(dir + QStringLiteral("/mime/mime.cache")))
                return QFile::link(dir + QStringLiteral("/mime"),
                                   QString::fromStdString((folder.Path() / "mime").string()));
        return false;
    }();
    return linked ? folder.Path().string() : std::string();
}

// The desktop's folders pointed at a temporary tree while the guard lives; the system's type
// database stays in sight.
class TXdgFolders {
public:
    explicit TXdgFolders(const TTempDir& root) {
        const std::string base = root.Path().string();
        const std::string types = TypeDatabaseFolder();
        for (const auto& [name, value] :
             {std::pair{"XDG_DATA_HOME", base + "/home-data"},
              std::pair{"XDG_DATA_DIRS", base + "/data" + (types.empty() ? "" : ":" + types)},
              std::pair{"XDG_CONFIG_HOME", base + "/home-config"},
              std::pair{"XDG_CONFIG_DIRS", base + "/config"}}) {
            Saved.emplace_back(name, qgetenv(name), qEnvironmentVariableIsSet(name));
            qputenv(name, QByteArray::fromStdString(value));
        }
    }
    ~TXdgFolders() {
        for (const auto& [name, value, set] : Saved)
            set ? qputenv(name, value) : qunsetenv(name);
    }
    TXdgFolders(const TXdgFolders&) = delete;
    TXdgFolders& operator=(const TXdgFolders&) = delete;

private:
    std::vector<std::tuple<const char*, QByteArray, bool>> Saved;
};

} // namespace

// A movie is offered to a program only where one declares its type (under any of the type's
// names) or an association names it; the desktop's opener would otherwise fail in silence.
TEST(DesktopApps, AProgramIsFoundByItsEntryOrAnAssociationUnderAnyNameOfTheType) {
    struct TCase {
        const char* What;
        const char* File;    // written under the temporary tree
        const char* Content; // empty: nothing written
        bool Found;
    };
    const TCase cases[] = {
        {"no programs at all", "", "", false},
        {"an entry for other types", "data/applications/viewer.desktop",
         "[Desktop Entry]\nType=Application\nExec=viewer %f\nMimeType=image/png;text/html;\n",
         false},
        {"an entry under the type's old name", "data/applications/flash.desktop",
         "[Desktop Entry]\nType=Application\nExec=flash %f\n"
         "MimeType=image/png;application/x-shockwave-flash;\n",
         true},
        {"an entry in a subfolder, the type's own name",
         "home-data/applications/kde/player.desktop",
         "[Desktop Entry]\nType=Application\nMimeType=application/vnd.adobe.flash.movie;\n", true},
        {"the type in another section of an entry", "data/applications/odd.desktop",
         "[Desktop Entry]\nMimeType=image/png;\n[Desktop Action x]\n"
         "MimeType=application/x-shockwave-flash;\n",
         false},
        {"a default application", "home-config/mimeapps.list",
         "[Default Applications]\napplication/vnd.adobe.flash.movie=player.desktop;\n", true},
        {"an added association", "config/mimeapps.list",
         "[Added Associations]\napplication/x-shockwave-flash=player.desktop;\n", true},
        {"a removed association only", "home-config/mimeapps.list",
         "[Removed Associations]\napplication/x-shockwave-flash=player.desktop;\n", false},
    };
    if (TypeDatabaseFolder().empty())
        GTEST_SKIP() << "no MIME type database on this system";
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TTempDir root;
        const TXdgFolders folders(root);
        if (*c.Content)
            root.Write(c.File, c.Content);
        const auto movie = root.Write("disc/movies/map.swf", "FWS");
        EXPECT_EQ(HasDesktopApplication(QString::fromStdString(movie.string())), c.Found);
    }
}

TEST(DesktopApps, AProgramForTheKindOfTypeTakesTheFileButOneForAnyBytesDoesNot) {
    if (TypeDatabaseFolder().empty())
        GTEST_SKIP() << "no MIME type database on this system";
    TTempDir root;
    const TXdgFolders folders(root);
    const auto source = root.Write("disc/notes.c", "int main() {}\n");
    const auto movie = root.Write("disc/map.swf", "FWS");
    root.Write("data/applications/any.desktop",
               "[Desktop Entry]\nMimeType=application/octet-stream;\n");
    EXPECT_FALSE(HasDesktopApplication(QString::fromStdString(source.string())));
    EXPECT_FALSE(HasDesktopApplication(QString::fromStdString(movie.string())));
    root.Write("data/applications/editor.desktop", "[Desktop Entry]\nMimeType=text/plain;\n");
    EXPECT_TRUE(HasDesktopApplication(QString::fromStdString(source.string())));
    EXPECT_FALSE(HasDesktopApplication(QString::fromStdString(movie.string())));
}

// The shell's open of a file no program takes answers false instead of handing it to an opener
// that gives up in silence.
TEST(QtShell, OpeningAFileNoProgramTakesFails) {
    if (TypeDatabaseFolder().empty())
        GTEST_SKIP() << "no MIME type database on this system";
    TTempDir root;
    const TXdgFolders folders(root);
    const auto movie = root.Write("disc/map.swf", "FWS");
    EXPECT_FALSE(TQtShell().ShellOpen(movie.string(), "", "open"));
}
