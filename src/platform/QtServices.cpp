/*
 * Implements the platform services with Qt: message boxes, file, print and folder dialogs, a
 * settings store in an INI file, a shell that opens files and sets the wallpaper, and a process
 * runner. Texts cross between the system's Windows-1251 strings and QString through ToQString and
 * FromQString, and chosen paths come back with native separators. Both open and save dialogs turn
 * a filter such as "Pictures|*.jpg;*.png" into Qt name filters through DialogNameFilters.
 * TQtPlatform installs its four member services as the global ones when constructed and clears
 * them when destroyed, so the globals point at them only while it lives.
 */
#include "platform/QtServices.h"

#include "platform/Codec1251.h"
#include "platform/DesktopApps.h"
#include "platform/HostPath.h"
#include "platform/QtText.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

namespace {

// The active window may be null when none of the program's windows has focus; the dialog then has
// no owner.
QWidget* DialogOwner() {
    return QApplication::activeWindow();
}

// The program's Russian name, as its desktop entry gives it.
QString Caption() {
    return QStringLiteral("Читалка");
}

// Errors a box lists before the rest go behind its details button: a taller box would leave the
// screen.
constexpr size_t kErrorsInBox = 12;

// "\r\n" in the system's texts is one line break on screen, and a text past what a box can lay
// out is cut (MessageBoxText).
QString MessageText(const std::string& text) {
    return MessageBoxText(text);
}

// Both "*.*" and "*" mean any file.
bool AnyFile(const QString& pattern) {
    return pattern == QStringLiteral("*") || pattern == QStringLiteral("*.*");
}

// Patterns as Qt writes them: separated by spaces, "*.*" as "*".
QString QtPatterns(const QString& patterns) {
    QStringList out;
    // Semicolons, commas and whitespace all separate patterns: "*.jpg;*.PNG, *.*" gives "*.jpg
    // *.PNG *".
    for (const QString& p :
         patterns.split(QRegularExpression(QStringLiteral("[;,\\s]+")), Qt::SkipEmptyParts))
        out << (AnyFile(p) ? QStringLiteral("*") : p);
    return out.join(u' ');
}

// A description for patterns that came without one.
QString DescriptionOf(const QString& patterns) {
    if (patterns == QStringLiteral("*"))
        return QString::fromUtf8("Все файлы");
    static const std::pair<const char*, const char*> kinds[] = {
        {"jpg", "Рисунок JPEG"},  {"jpeg", "Рисунок JPEG"},  {"png", "Рисунок PNG"},
        {"bmp", "Рисунок BMP"},   {"gif", "Рисунок GIF"},    {"pdf", "Документ PDF"},
        {"doc", "Документ Word"}, {"rtf", "Документ RTF"},   {"txt", "Текст"},
        {"htm", "Страница HTML"}, {"html", "Страница HTML"},
    };
    // Only the first pattern names the kind. "*.JPEG *.jpg" is looked up as "jpeg" and described
    // as a JPEG picture, and an unknown "*.xyz" becomes "Файлы XYZ".
    const QString first = patterns.section(u' ', 0, 0);
    if (first.startsWith(QStringLiteral("*."))) {
        const QString extension = first.mid(2).toLower();
        for (const auto& [name, text] : kinds)
            if (extension == QLatin1String(name))
                return QString::fromUtf8(text);
        return QString::fromUtf8("Файлы ") + extension.toUpper();
    }
    // Patterns not of the form "*.ext", such as "readme*", get the generic description.
    return QString::fromUtf8("Файлы");
}

QString NameFilter(const std::string& filter) {
    return DialogNameFilters(filter).join(QStringLiteral(";;"));
}

QString SettingsKey(const std::string& key, const std::string& name) {
    return ToQString(SettingsPath(key, name));
}

} // namespace

QString MessageBoxText(const std::string& text) {
    // Only the part that can be shown is converted.
    const size_t held = static_cast<size_t>(kMaxMessageChars) * 2 + 2;
    QString out = ToQString(text.size() > held ? text.substr(0, held) : text);
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    qsizetype cut = -1;
    int lines = 1;
    // The loop stops at the first limit reached: the character at index kMaxMessageChars, or the
    // newline that would start line kMaxMessageLines+1. Truncating there drops that newline as
    // well.
    for (qsizetype i = 0; i < out.size() && cut < 0; ++i) {
        if (i == kMaxMessageChars)
            cut = i;
        else if (out[i] == u'\n' && ++lines > kMaxMessageLines)
            cut = i;
    }
    // A text shortened before conversion is always marked as cut.
    if (cut < 0 && text.size() > held)
        cut = kMaxMessageChars;
    if (cut >= 0) {
        out.truncate(cut);
        // U+2026 is the ellipsis that shows the text was cut.
        out += QChar(0x2026);
    }
    return out;
}

QStringList DialogNameFilters(const std::string& filter) {
    const QString text = ToQString(filter).trimmed();
    // An empty filter, or one that only allows any file, gives no filters at all, and the dialog
    // then lists every file.
    if (text.isEmpty() || AnyFile(text))
        return {};
    QStringList filters;
    bool anyFile = false;
    const auto add = [&](const QString& description, const QString& given) {
        const QString patterns = QtPatterns(given);
        if (patterns.isEmpty())
            return;
        // This records whether some entry already covers any file, so that a bare pattern list is
        // not given a second "*" entry.
        anyFile = anyFile || patterns == QStringLiteral("*");
        QString shown = description.trimmed();
        // "*.jpg|*.jpg": a description that is only its pattern says nothing.
        if (shown.isEmpty() || QtPatterns(shown) == patterns)
            shown = DescriptionOf(patterns);
        // A description that already lists its patterns in parentheses is kept as written;
        // otherwise "Pictures" with "*.jpg" becomes "Pictures (*.jpg)".
        if (!shown.contains(u'('))
            shown += QStringLiteral(" (") + patterns + u')';
        filters << shown;
    };
    if (text.contains(u'|')) {
        const QStringList parts = text.split(u'|');
        // Parts pair up as a description followed by its patterns: "Text|*.txt|All|*.*" gives
        // "Text (*.txt)" and an all-files entry "All (*)".
        for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
            add(parts[i], parts[i + 1]);
        // An odd last part is a pattern without a description.
        if (parts.size() % 2 == 1)
            add(QString(), parts.last());
        return filters;
    }
    // A filter without "|" gets its description made up, plus an all-files entry after it unless
    // it already covers any file. A "|" filter never gets that extra entry.
    add(QString(), text);
    if (!anyFile)
        add(QString(), QStringLiteral("*"));
    return filters;
}

void TQtDialogs::ShowMessage(const std::string& text, const TFontSpec*) {
    QMessageBox box(QMessageBox::NoIcon, Caption(), MessageText(text), QMessageBox::Ok,
                    DialogOwner());
    box.exec();
}

void TQtDialogs::ShowError(const std::string& text) {
    QMessageBox box(QMessageBox::Critical, Caption(), MessageText(text), QMessageBox::Yes,
                    DialogOwner());
    box.exec();
}

void TQtDialogs::ShowErrors(const std::string& heading, const std::vector<std::string>& lines) {
    // Up to kErrorsInBox lines go in the base class's box. Beyond that, the box shows the heading,
    // the first kErrorsInBox lines and a count of the rest.
    if (lines.size() <= kErrorsInBox) {
        TDialogService::ShowErrors(heading, lines);
        return;
    }
    QString text = MessageText(heading);
    QString all;
    // The details hold every line, one per line, including those already shown. With 15 errors the
    // box lists 12 of them and says "… и ещё 3".
    for (size_t i = 0; i < lines.size(); ++i) {
        const QString line = MessageText(lines[i]);
        if (i < kErrorsInBox)
            text += QLatin1Char('\n') + line;
        all += line + QLatin1Char('\n');
    }
    text += QStringLiteral("\n… и ещё %1").arg(lines.size() - kErrorsInBox);
    QMessageBox box(QMessageBox::Critical, Caption(), text, QMessageBox::Yes, DialogOwner());
    box.setDetailedText(all);
    box.exec();
}

bool TQtDialogs::Confirm(const std::string& text) {
    // Any answer but Yes counts as No, and so does closing the box.
    return QMessageBox::question(DialogOwner(), Caption(), MessageText(text),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

std::string TQtDialogs::OpenFileDialog(const std::string& filter) {
    const QString chosen =
        QFileDialog::getOpenFileName(DialogOwner(), QString(), QString(), NameFilter(filter));
    // A cancelled dialog returns an empty QString, so the result is an empty name.
    return FromQString(QDir::toNativeSeparators(chosen));
}

std::string TQtDialogs::SaveFileDialog(const std::string& fileName, const std::string& defaultExt,
                                       const std::string& filter) {
    // The folder of the last successful save is reused while it still exists. Otherwise the
    // Documents folder is tried, then the home folder.
    if (SaveFolder.isEmpty() || !QFileInfo(SaveFolder).isDir()) {
        SaveFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (SaveFolder.isEmpty() || !QFileInfo(SaveFolder).isDir())
            SaveFolder = QDir::homePath();
    }
    QFileDialog dialog(DialogOwner(), QString(), SaveFolder, NameFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(ToQString(defaultExt));
    dialog.selectFile(ToQString(fileName));
    // Cancelling, or accepting with nothing selected, returns an empty name and leaves SaveFolder
    // as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().constFirst();
    SaveFolder = QFileInfo(chosen).absolutePath();
    return FromQString(QDir::toNativeSeparators(chosen));
}

bool TQtDialogs::PrintDialog(TPrintRequest& request) {
    QPrinter printer(QPrinter::HighResolution);
    // No printer, or the PDF printer's name, selects PDF output instead of a named printer.
    if (request.Printer.empty() || request.Printer == PdfPrinterName())
        printer.setOutputFormat(QPrinter::PdfFormat);
    else
        printer.setPrinterName(ToQString(request.Printer));
    printer.setPageOrientation(request.Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setFromTo(request.FromPage, request.ToPage);
    QPrintDialog dialog(&printer, DialogOwner());
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(request.MinPage, request.MaxPage);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // FromPage and ToPage are replaced only when the user picked a page range; otherwise they keep
    // the values passed in.
    request.Range = printer.printRange() == QPrinter::PageRange;
    if (request.Range) {
        request.FromPage = printer.fromPage();
        request.ToPage = printer.toPage();
    }
    // PDF output sets OutputFile and clears Printer; a real printer sets Printer and clears
    // OutputFile.
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat;
    request.OutputFile =
        toFile ? FromQString(QDir::toNativeSeparators(printer.outputFileName())) : std::string();
    request.Printer = toFile ? std::string() : FromQString(printer.printerName());
    request.Landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    return true;
}

std::string TQtDialogs::FolderDialog(const std::string& title) {
    const QString chosen = QFileDialog::getExistingDirectory(DialogOwner(), ToQString(title));
    return FromQString(QDir::toNativeSeparators(chosen));
}

TQtSettingsStore::TQtSettingsStore()
    : TQtSettingsStore(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                       QStringLiteral("/chitalka/registry.ini")) {
}

TQtSettingsStore::TQtSettingsStore(const QString& fileName)
    : Store(std::make_unique<QSettings>(fileName, QSettings::IniFormat)) {
}

TQtSettingsStore::~TQtSettingsStore() = default;

bool TQtSettingsStore::WriteString(const std::string& key, const std::string& name,
                                   const std::string& value) {
    // Each write is synced at once, and the status after the sync is the result, so a file that
    // cannot be written reports false.
    Store->setValue(SettingsKey(key, name), ToQString(value));
    Store->sync();
    return Store->status() == QSettings::NoError;
}

std::optional<std::string> TQtSettingsStore::ReadString(const std::string& key,
                                                        const std::string& name) {
    const QVariant value = Store->value(SettingsKey(key, name));
    // An absent key gives an invalid QVariant, and so none. A key stored with an empty value gives
    // an empty string, not none.
    if (!value.isValid())
        return std::nullopt;
    return FromQString(value.toString());
}

bool TQtSettingsStore::DeleteValue(const std::string& key, const std::string& name) {
    const QString path = SettingsKey(key, name);
    // An absent key reports false and does not touch the file.
    if (!Store->contains(path))
        return false;
    Store->remove(path);
    Store->sync();
    return true;
}

QString TQtSettingsStore::FileName() const {
    return Store->fileName();
}

bool TQtShell::ShellOpen(const std::string& file, const std::string& parameters,
                         const std::string& verb) {
    // A name that resolves to an existing file, with case ignored where needed, is used in its
    // host spelling. Otherwise the name is passed on as converted text.
    const auto resolved = ResolveHostFile(file);
    const QString target = resolved ? QString::fromStdString(*resolved) : ToQString(file);
    // With the "edit" verb, VISUAL wins over EDITOR. When neither is set, the file falls through
    // to the same path as any other verb.
    if (verb == "edit") {
        // The user's editor when one is named, else the desktop's handler for the file.
        QString editor = qEnvironmentVariable("VISUAL");
        if (editor.isEmpty())
            editor = qEnvironmentVariable("EDITOR");
        if (!editor.isEmpty())
            return QProcess::startDetached(editor, {target});
    }
    const QFileInfo info(target);
    // An executable regular file is started directly, with its parameters split as a command line.
    // Parameters are used only on this path.
    if (info.isFile() && info.isExecutable())
        return QProcess::startDetached(target, QProcess::splitCommand(ToQString(parameters)),
                                       QString());
    // The desktop's opener runs in the background and reports nothing back: a file no program
    // takes is refused here, so that the caller can tell the reader.
    if (info.isFile() && !HasDesktopApplication(info.absoluteFilePath()))
        return false;
    // An existing path opens as a local file URL. Anything else is read as user input, so a web
    // address is opened as a URL.
    const QUrl url =
        info.exists() ? QUrl::fromLocalFile(info.absoluteFilePath()) : QUrl::fromUserInput(target);
    return QDesktopServices::openUrl(url);
}

std::string TQtShell::DefaultPrinter() {
    QString name = QPrinterInfo::defaultPrinterName();
    // Without a default printer, the first available printer is used.
    if (name.isEmpty() && !QPrinterInfo::availablePrinterNames().isEmpty())
        name = QPrinterInfo::availablePrinterNames().constFirst();
    // Without a system printer Qt still writes PDF files: that is the default printer then.
    if (name.isEmpty())
        return PdfPrinterName();
    // The name is cut to its first 255 bytes in the system's spelling.
    return FromQString(name).substr(0, 255);
}

std::string TQtShell::ApplyWallpaper(const std::string& fileName, bool tile) {
    const auto host = ResolveHostFile(fileName);
    // The result is a failure text, where an empty answer means the wallpaper was applied; a
    // missing file gets "нет файла" followed by its name.
    if (!host)
        return cp1251::FromUtf8("нет файла ") + fileName;
    return ApplyDesktopWallpaper(
        Processes(), qEnvironmentVariable("XDG_CURRENT_DESKTOP").toStdString(), *host, tile);
}

TProcessResult TQtProcessRunner::Run(const std::string& program,
                                     const std::vector<std::string>& arguments, int timeoutMs) {
    QStringList list;
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    QProcess process;
    process.start(QString::fromStdString(program), list);
    TProcessResult result;
    // When the program cannot start, the result keeps Started false and the defaults of the other
    // fields.
    if (!process.waitForStarted(timeoutMs))
        return result;
    result.Started = true;
    // timeoutMs applies to starting and to finishing separately, so a run may take up to twice
    // that time. A process that overruns is killed and given one more second to end.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        result.TimedOut = true;
        return result;
    }
    // An abnormal exit reports -1. Only standard output is kept; standard error is not read.
    result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.Output = process.readAllStandardOutput().toStdString();
    return result;
}

TQtPlatform::TQtPlatform() {
    // The services are members of this object, so the globals point into it.
    SetDialogs(&DialogService);
    SetSettings(&SettingsService);
    SetShell(&ShellService);
    SetProcesses(&ProcessService);
}

TQtPlatform::~TQtPlatform() {
    // Clearing the globals leaves none of them pointing at members about to be destroyed.
    SetDialogs(nullptr);
    SetSettings(nullptr);
    SetShell(nullptr);
    SetProcesses(nullptr);
}
