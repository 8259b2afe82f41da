#include "document/HtmlDocument.h"

#include "archive/Archive.h"
#include "archive/Utils.h"
#include "document/DocumentNames.h"
#include "document/PaddedPicture.h"
#include "document/PageNormaliser.h"
#include "document/Pictures.h"
#include "document/StyleSheet.h"
#include "platform/Codec1251.h"
#include "platform/ConvertError.h"
#include "platform/QtText.h"

#include <QAbstractTextDocumentLayout>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QTextFrame>
#include <QUrl>

namespace {

std::string Ru(const char* utf8) {
    return cp1251::FromUtf8(utf8);
}

} // namespace

std::string RawLink(const QUrl& url) {
    const QString scheme = url.scheme();
    QString text;
    if (scheme.isEmpty())
        text = url.path(QUrl::FullyDecoded);
    else if (scheme.size() == 1) // a drive letter
        text = scheme + QLatin1Char(':') + url.path(QUrl::FullyDecoded);
    else if (scheme.compare(QLatin1String("file"), Qt::CaseInsensitive) == 0)
        text =
            QStringLiteral("file://") + url.host(QUrl::FullyDecoded) + url.path(QUrl::FullyDecoded);
    else
        return FromQString(url.toString()); // a web address, kept as written
    if (url.hasQuery())
        text += QLatin1Char('?') + url.query(QUrl::FullyDecoded);
    if (url.hasFragment())
        text += QLatin1Char('#') + url.fragment(QUrl::FullyDecoded);
    return FromQString(text);
}

// ---- THtmlDocument ----

THtmlDocument::THtmlDocument(QObject* parent) : QTextDocument(parent) {
    setUndoRedoEnabled(false); // a page is shown, never edited
}

void THtmlDocument::SetImporter(std::function<void(const QString& html)> importer) {
    Importer = std::move(importer);
}

std::string THtmlDocument::BaseFolder() const {
    return Folder.empty() ? ProgramDir() : Folder;
}

std::string THtmlDocument::ResolveName(const std::string& link) const {
    return ResolveLink(link, BaseFolder());
}

void THtmlDocument::SetPage(std::string name, std::string baseFolder, const std::string& bytes) {
    FileName = std::move(name);
    Folder = std::move(baseFolder);
    Loaded.clear();
    Failed.clear();
    MissingNames.clear();
    ProblemTexts.clear();
    Sheets.clear();
    const double defaultPx = QFontInfo(defaultFont()).pixelSize();
    const TNormalisedPage page = NormalisePage(
        bytes, defaultPx, [this](const std::string& href) -> std::optional<std::string> {
            const auto file = SheetFile(href);
            if (!file)
                return std::nullopt;
            TPack pack(*file);
            return std::move(pack.Content());
        });
    SheetBasePx = page.BaseFontPx;
    for (const auto& [href, css] : page.Sheets)
        if (const auto file = SheetFile(href))
            Sheets[*file] = ToQString(css);
    if (Importer)
        Importer(ToQString(page.Html));
    else
        setHtml(ToQString(page.Html));
    // The body's margins hold the whole page, floated pictures and tables too.
    QTextFrame* root = rootFrame();
    QTextFrameFormat format = root->frameFormat();
    format.setLeftMargin(page.Margins.Left);
    format.setTopMargin(page.Margins.Top);
    format.setRightMargin(page.Margins.Right);
    format.setBottomMargin(page.Margins.Bottom);
    root->setFrameFormat(format);
    // Laid out now, so every picture is asked for once and what is missing is said once.
    documentLayout()->documentSize();
}

std::string THtmlDocument::TakeReport() {
    std::string text;
    if (!MissingNames.empty()) {
        text = Ru("Не найден файл \r\n");
        for (size_t i = 0; i < MissingNames.size(); ++i)
            text += (i ? "\r\n" : "") + MissingNames[i];
    }
    for (const std::string& problem : ProblemTexts)
        text += (text.empty() ? "" : "\r\n") + problem;
    MissingNames.clear();
    ProblemTexts.clear();
    return text;
}

std::optional<std::string> THtmlDocument::SheetFile(const std::string& href) {
    const std::string full = ResolveName(TextBefore(href, "?"));
    if (PackFileExists(full))
        return full;
    // A style sheet kept beside the program serves pages that name it from anywhere.
    const std::string beside = ProgramDir() + FileNameOf(Backslashed(full));
    if (PackFileExists(beside))
        return beside;
    if (Failed.insert(full).second)
        MissingNames.push_back(full);
    return std::nullopt;
}

QVariant THtmlDocument::loadResource(int type, const QUrl& name) {
    if (const auto held = Loaded.constFind(name); held != Loaded.constEnd())
        return *held;
    // Qt's parser is no place for an exception: whatever goes wrong leaves the resource out and
    // is reported once the page is laid out.
    QVariant loaded;
    try {
        const std::string link = RawLink(name);
        if (type == QTextDocument::ImageResource) {
            loaded = LoadPicture(link);
        } else if (type == QTextDocument::StyleSheetResource) {
            if (const auto file = SheetFile(link)) {
                const auto held = Sheets.find(*file);
                if (held != Sheets.end()) {
                    loaded = held->second;
                } else {
                    TPack pack(*file);
                    loaded = ToQString(NormaliseStyleSheet(pack.Content(), SheetBasePx));
                    Sheets[*file] = loaded;
                }
            }
        }
    } catch (const std::exception& error) {
        ProblemTexts.push_back(error.what());
    }
    if (loaded.isNull())
        return QTextDocument::loadResource(type, name);
    Loaded.insert(name, loaded);
    return loaded;
}

QVariant THtmlDocument::LoadPicture(const std::string& link) {
    const auto padded = ParsePaddedPictureName(link);
    if (!padded)
        return ReadPicture(link);
    const QImage picture = ReadPicture(padded->Source);
    if (picture.isNull())
        return {};
    // The size the page asks for, kept in proportion where it gives one side only.
    int width = padded->Width, height = padded->Height;
    if (width == 0 && height == 0) {
        width = picture.width();
        height = picture.height();
    } else if (width == 0) {
        width = picture.height() > 0 ? picture.width() * height / picture.height() : 0;
    } else if (height == 0) {
        height = picture.width() > 0 ? picture.height() * width / picture.width() : 0;
    }
    QImage canvas(width + padded->Left + padded->Right, height + padded->Top + padded->Bottom,
                  QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return {};
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(padded->Left, padded->Top, width, height), picture);
    painter.end();
    return canvas;
}

QImage THtmlDocument::ReadPicture(const std::string& link) {
    const std::string full = ResolveName(TextBefore(link, "?"));
    if (Failed.count(full))
        return {};
    if (!PackFileExists(full)) {
        Failed.insert(full);
        MissingNames.push_back(full);
        return {};
    }
    try {
        const TPack pack(full);
        return DecodePicture(pack.Content());
    } catch (const std::exception& error) {
        Failed.insert(full);
        ProblemTexts.push_back(Ru("Не удалось показать рисунок ") + full + ": " + error.what());
        return {};
    }
}

// ---- THtmlDocumentBuilder ----

THtmlDocumentBuilder& THtmlDocumentBuilder::SetFont(const QFont& font) {
    Font = font;
    return *this;
}

THtmlDocumentBuilder& THtmlDocumentBuilder::SetWidth(double width) {
    Width = width;
    return *this;
}

THtmlDocumentBuilder& THtmlDocumentBuilder::SetPaintDevice(QPaintDevice* device) {
    Device = device;
    return *this;
}

THtmlDocumentBuilder& THtmlDocumentBuilder::SetParent(QObject* parent) {
    Parent = parent;
    return *this;
}

std::unique_ptr<THtmlDocument> THtmlDocumentBuilder::FromFile(const std::string& name) const {
    std::unique_ptr<THtmlDocument> document = Make();
    LoadFile(*document, name);
    return document;
}

std::unique_ptr<THtmlDocument> THtmlDocumentBuilder::FromText(const std::string& html,
                                                              const std::string& baseFolder) const {
    std::unique_ptr<THtmlDocument> document = Make();
    LoadText(*document, html, baseFolder);
    return document;
}

void THtmlDocumentBuilder::LoadFile(THtmlDocument& document, const std::string& name) const {
    const std::string full = ExpandPath(name, ProgramDir());
    if (!PackFileExists(full))
        throw EInOutError(Ru("Не найден файл (HtmlView): ") + full);
    std::string bytes;
    if (IsPictureExtension(ExtensionOf(full))) {
        // A picture is shown alone on a page of its own, titled with its file name.
        bytes = "<html><head><title>" + FileNameOf(full) + "</title></head><body><img src=\"" +
                AttributeName(full) + "\"></body></html>";
    } else {
        TPack pack(full);
        bytes = std::move(pack.Content());
    }
    if (bytes.size() > kMaxDocumentBytes)
        throw EInOutError(Ru("Документ слишком велик для показа (больше 8 МБ): ") + full);
    document.SetPage(full, FolderOf(full), bytes);
}

void THtmlDocumentBuilder::LoadText(THtmlDocument& document, const std::string& html,
                                    const std::string& baseFolder) const {
    if (html.size() > kMaxDocumentBytes)
        throw EInOutError(Ru("Текст слишком велик для показа (больше 8 МБ)"));
    document.SetPage({}, baseFolder.empty() ? ProgramDir() : baseFolder, html);
}

std::unique_ptr<THtmlDocument> THtmlDocumentBuilder::Make() const {
    auto document = std::make_unique<THtmlDocument>(Parent);
    if (Font)
        document->setDefaultFont(*Font);
    if (Width > 0)
        document->setTextWidth(Width);
    if (Device)
        document->documentLayout()->setPaintDevice(Device);
    return document;
}
