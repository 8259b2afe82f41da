// Program start: the command line, the platform services, then the main window (which opens the
// program folder and the archive itself), or the window of one structure file (--struct).

#include "app/CommandLine.h"
#include "app/StructPreview.h"
#include "app/frmMain.h"
#include "archive/Archive.h"
#include "archive/DiscFiles.h"
#include "archive/Utils.h"
#include "engine/SkStract.h"
#include "platform/Codec1251.h"
#include "platform/HostPath.h"
#include "platform/Language.h"
#include "platform/QtServices.h"
#include "platform/QuitSignals.h"
#include "players/QtMediaBackend.h"
#include "print/PrintHelpers.h"
#include "print/frmPreview.h"
#include "viewer/SkHtml.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>

namespace {

// Where an installed reader keeps its demo disc and Qt's translations, relative to its program
// folder (bin): from the install layout, so that any prefix works.
QString InstalledFolder(const char* relative) {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                           QString::fromUtf8(relative));
}

// The reader's own window. --dump and --shot run it unattended: messages on the error stream,
// modal windows and menus closed at once, the user's stored positions and favorites untouched.
int RunMainWindow(const TCommandLine& line, const std::string& shot) {
    const TUnattendedRun unattended(line.Dump || !shot.empty(), std::cerr);
    int status = 0;
    {
        TfrmMain window;
        if (line.Dump) {
            for (const std::string& text : DumpLines(*window.Engine))
                std::cout << text << '\n';
            for (const std::string& text : PlayerLines(*window.Engine))
                std::cout << text << '\n';
            for (const std::string& text : window.StateLines())
                std::cout << text << '\n';
            std::cout.flush();
        } else if (!shot.empty()) {
            status = SaveShot(window, shot, std::cerr);
        } else {
            window.show();
            QuitOnTerminationSignals();
            status = QApplication::exec();
        }
    }
    return status;
}

// Names relative to the disc are read from the program folder, as the disc expects.
void OpenDisc() {
    QDir::setCurrent(QString::fromStdString(ToHostPath(ProgramDir())));
    OpenArchive("interface.dat");
}

// --print DOC --pdf OUT.pdf: the document's pages, as the preview lays them out, in a PDF file.
int RunPrint(const TCommandLine& line) {
    THeadlessPrint request;
    request.Document = cp1251::FromUtf8(line.Print);
    // The file's name is the caller's, relative to the folder the reader was started in.
    request.Pdf = cp1251::FromUtf8(
        QFileInfo(QString::fromStdString(line.Pdf)).absoluteFilePath().toStdString());
    request.First = line.FirstPage;
    request.Last = line.LastPage;
    request.Parity = line.Parity;
    request.Numbers = line.Numbers;
    request.Landscape = line.Landscape;
    request.Scale = line.Scale;
    OpenDisc();
    // Nobody is there to answer a box: the page's messages go to standard error.
    const TUnattendedRun unattended(true, std::cerr);
    const int status = PrintToPdf(request, std::cerr);
    CloseArchive();
    return status;
}

// --preview DOC: the print preview of a document, shown, listed (--dump) or pictured (--shot).
int RunPreview(const TCommandLine& line, const std::string& shot) {
    OpenDisc();
    int status = 0;
    {
        const TUnattendedRun unattended(line.Dump || !shot.empty(), std::cerr);
        TSkHtml view(nullptr);
        try {
            view.LoadFile(cp1251::FromUtf8(line.Preview));
        } catch (const std::exception& error) {
            std::cerr << "chitalka: " << cp1251::ToUtf8(error.what()) << '\n';
            CloseArchive();
            return 1;
        }
        bool cancelled = false;
        TfrmPreviewForm form(nullptr, view, cancelled);
        if (line.Dump) {
            // Laid out as on screen (the zoom follows the page field's size), never shown.
            form.setAttribute(Qt::WA_DontShowOnScreen);
            form.show();
            QApplication::processEvents();
            for (const std::string& text : DumpLines(*form.Engine()))
                std::cout << text << '\n';
            for (const std::string& text : form.StateLines())
                std::cout << text << '\n';
            std::cout.flush();
        } else if (!shot.empty()) {
            status = SaveShot(form, shot, std::cerr);
        } else if (!cancelled) {
            form.show();
            QuitOnTerminationSignals();
            status = QApplication::exec();
        }
    }
    CloseArchive();
    return status;
}

int RunReader(int argc, char** argv, const TCommandLine& line, bool russian) {
    // Printing to a file needs no screen: it runs where there is none.
    if (!line.Print.empty() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The movie player's web engine, loaded later as a module, wants contexts shared from the
    // start; the attribute itself loads nothing.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ChooseMediaBackend(); // before any multimedia object exists
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("chitalka"));
    QApplication::setApplicationDisplayName(QStringLiteral("Читалка"));
    QApplication::setApplicationVersion(QStringLiteral(CHITALKA_VERSION));
    // The desktop entry, the icons and the AppStream data share this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(CHITALKA_APP_ID));
    QApplication::setWindowIcon(QIcon::fromTheme(
        QStringLiteral(CHITALKA_APP_ID), QIcon(QStringLiteral(":/icons/" CHITALKA_APP_ID ".svg"))));
    TQtPlatform platform;
    // Every text of the reader is Russian; the standard dialogs (files, printing) speak it too
    // when Qt's translations are found: the installed reader's own copy first, then Qt's folder.
    QTranslator qtTexts;
    const QLocale russia(QLocale::Russian, QLocale::Russia);
    for (const QString& folder : {InstalledFolder(CHITALKA_TRANSLATIONS_FROM_BIN),
                                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
        if (qtTexts.load(russia, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QApplication::installTranslator(&qtTexts);
            break;
        }
    }
    // The picture's name is the caller's, relative to the folder the reader was started in.
    const std::string shot =
        line.Shot.empty()
            ? std::string()
            : QFileInfo(QString::fromStdString(line.Shot)).absoluteFilePath().toStdString();
    std::string error;
    const std::string given =
        ChooseDiscFolder(line.Disc, ToHostPath(ProgramFolder()),
                         InstalledFolder(CHITALKA_DEMO_FROM_BIN).toStdString(), error, russian);
    if (!error.empty()) {
        std::cerr << "chitalka: " << error << '\n';
        return 1;
    }
    // A folder that holds no disc is said once, before any window: the main window's disc is
    // offered again through a folder dialog, except in a run without a reader in front of it.
    const bool mainWindow = line.Print.empty() && line.Preview.empty() && line.Struct.empty();
    const QString screen = QGuiApplication::platformName();
    const bool ask = !line.Dump && shot.empty() && line.Print.empty() &&
                     screen != QLatin1String("offscreen") && screen != QLatin1String("minimal");
    const std::optional<std::string> disc = SettleDiscFolder(
        given.empty() ? ToHostPath(ProgramFolder()) : given, mainWindow, ask, russian, std::cerr);
    if (!disc)
        return 1;
    SetProgramFolderOverride(cp1251::FromUtf8(*disc));
    if (!line.Print.empty())
        return RunPrint(line);
    if (!line.Preview.empty())
        return RunPreview(line, shot);
    if (line.Struct.empty())
        return RunMainWindow(line, shot);

    // The author's preview of one structure file.
    OpenDisc();
    TStructPreviewRequest request;
    request.StructFile = cp1251::FromUtf8(line.Struct);
    // Named on the command line: the author's choice, opened wherever it is.
    TrustUserFile(ProgramPath(request.StructFile));
    request.Dump = line.Dump;
    request.Shot = shot;
    request.HtmlObject = cp1251::FromUtf8(line.Html);
    const int status = RunStructPreview(request, std::cout, std::cerr);
    CloseArchive();
    return status;
}

} // namespace

int main(int argc, char** argv) {
    const bool russian = RussianMessages();
    const TCommandLine line =
        ParseCommandLine(std::vector<std::string>(argv, argv + argc), russian);
    if (!line.Error.empty()) {
        std::cerr << "chitalka: " << line.Error << '\n' << HintText(russian);
        return 1;
    }
    if (line.Help) {
        std::cout << UsageText(russian);
        return 0;
    }
    if (line.Version) {
        std::cout << "chitalka " CHITALKA_VERSION "\n";
        return 0;
    }
    try {
        return RunReader(argc, argv, line, russian);
    } catch (const std::exception& error) {
        std::cerr << "chitalka: " << cp1251::ToUtf8(error.what()) << '\n';
        return 1;
    }
}
