/*
 * Builds shown pages as Qt text documents whose pictures and style sheets come through the
 * archive. THtmlDocumentBuilder reads a file or takes text and hands the bytes to SetPage, which
 * drops all per-page state, normalises the page, imports its HTML and lays it out once. During
 * that layout Qt calls loadResource for each picture and sheet. Results are cached in Loaded and
 * failed names kept in Failed, while messages gather in MissingNames and ProblemTexts until
 * TakeReport or TakeNotices drains them. Decoded pixels are counted twice, in PagePixels for one
 * document and in gLivePixels for all of them; Admit takes from both and Release gives back to
 * both.
 */
#include "document/HtmlDocument.h"

#include "archive/Archive.h"
#include "archive/DiscFiles.h"
#include "archive/TextEncoding.h"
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
#include <QBuffer>
#include <QFontInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QTextFrame>
#include <QUrl>

namespace {

// Messages are written in UTF-8 in the source and turned into the Windows-1251 the rest of the
// program uses.
std::string Ru(const char* utf8) {
    return cp1251::FromUtf8(utf8);
}

// The sum of every live document's PagePixels; it has no lock.
int64_t gLivePixels = 0; // documents live in the GUI thread

// What this run has told of pages' lacks.
std::set<std::string>& ToldNotices() {
    // One set for the whole run and every document; only ForgetToldNotices empties it.
    static std::set<std::string> told;
    return told;
}

// A picture's size from its header, before any pixel is decoded; empty when Qt cannot tell.
QSize HeaderSize(const std::string& bytes) {
    // fromRawData does not copy, which is fine here because bytes outlives the buffer and reader
    // inside this call; QImageReader::size reads the header only.
    QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

int64_t Pixels(const QSize& size) {
    // Multiplied in 64 bits, since 50000 × 50000 = 2.5e9 overflows int; an invalid size counts as
    // 0 pixels.
    return size.isValid() ? int64_t{size.width()} * size.height() : 0;
}

} // namespace

bool IsDataLink(const std::string& link) {
    // Only the first five characters are lower-cased, so "DATA:" and "Data:" count too.
    return link.size() >= 5 && cp1251::Lower(link.substr(0, 5)) == "data:";
}

// Rebuilt from decoded parts so that a "\" QUrl percent-encoded comes back as written. QUrl takes
// the "c" of "c:\dir\a.png" for a one-letter scheme, which is put back as a drive.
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
    // Query and fragment are kept decoded; callers cut names at "?" with TextBefore before
    // resolving.
    if (url.hasQuery())
        text += QLatin1Char('?') + url.query(QUrl::FullyDecoded);
    if (url.hasFragment())
        text += QLatin1Char('#') + url.fragment(QUrl::FullyDecoded);
    return FromQString(text);
}

QFont PageFont(QFont family) {
    // Only the pixel size is set; the family and other attributes of the given font stay.
    family.setPixelSize(kDefaultFontPx);
    return family;
}

// ---- THtmlDocument ----

THtmlDocument::THtmlDocument(QObject* parent) : QTextDocument(parent) {
    setUndoRedoEnabled(false); // a page is shown, never edited
}

THtmlDocument::~THtmlDocument() {
    // Gives this page's pixels back to the shared total, so other documents can admit them.
    ReleasePixels();
}

int64_t THtmlDocument::LivePixels() {
    return gLivePixels;
}

void THtmlDocument::ReleasePixels() {
    // PixelsCut is reset as well, so the next page may say once that pictures were cut.
    Release(PagePixels);
    PixelsCut = false;
}

void THtmlDocument::Release(int64_t pixels) {
    PagePixels -= pixels;
    gLivePixels -= pixels;
}

bool THtmlDocument::Admit(int64_t pixels, const std::string& name) {
    // Both limits must hold: with 30M held on this page, a 3M picture is refused (33M > 32M) even
    // when the shared total has room.
    if (PagePixels + pixels <= kMaxPagePixels && gLivePixels + pixels <= kMaxLivePixels) {
        PagePixels += pixels;
        gLivePixels += pixels;
        return true;
    }
    // A refused name goes into Failed so it is not read again; only the first refusal on a page
    // adds a message, naming that picture.
    Failed.insert(name);
    if (!PixelsCut)
        ProblemTexts.push_back(Ru("Рисунков на странице больше, чем можно показать (до ") +
                               std::to_string(kMaxPagePixels / 1'000'000) +
                               Ru(" млн точек на страницу); не показан, среди прочих: ") + name);
    PixelsCut = true;
    return false;
}

void THtmlDocument::SayCuts(const std::vector<TPageCut>& cuts) {
    for (const TPageCut& cut : cuts) {
        // An empty Sheet means the page's own styles, named by its file, or by a generic word for
        // a page from text; otherwise the sheet's resolved name without its query.
        const std::string sheet = cut.Sheet.empty() ? (FileName.empty() ? Ru("страницы") : FileName)
                                                    : ResolveName(TextBefore(cut.Sheet, "?"));
        switch (cut.Kind) {
        case TPageCut::TKind::StyleNesting:
            ProblemTexts.push_back(Ru("Таблица стилей ") + sheet +
                                   Ru(": блоки @media вложены глубже ") +
                                   std::to_string(kMaxStyleNesting) + Ru(", они пропущены"));
            break;
        case TPageCut::TKind::StyleRules:
            ProblemTexts.push_back(Ru("Таблица стилей ") + sheet +
                                   Ru(": правил больше, чем можно применить к странице; "
                                      "остальные пропущены"));
            break;
        case TPageCut::TKind::StyleBytes:
            ProblemTexts.push_back(Ru("Таблицы стилей страницы больше ") +
                                   std::to_string(kMaxDocumentBytes / (1024 * 1024)) +
                                   Ru(" МБ, пропущена ") + sheet);
            break;
        case TPageCut::TKind::Cascade:
            ProblemTexts.push_back(
                Ru("Страница ") + sheet +
                Ru(" слишком сложна для своих стилей: часть её показана без них"));
            break;
        case TPageCut::TKind::Elements:
            ProblemTexts.push_back(Ru("Страница ") + sheet + Ru(": больше ") +
                                   std::to_string(kMaxElements) +
                                   Ru(" тегов, дальше показан только текст"));
            break;
        case TPageCut::TKind::TableCells:
            ProblemTexts.push_back(Ru("Страница ") + sheet + Ru(": больше ") +
                                   std::to_string(kMaxTableCells) +
                                   Ru(" ячеек таблиц, дальше показан только их текст"));
            break;
        }
    }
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

// Every per-page cache and message is dropped before normalising, or pictures and sheets of the
// page before could be served for the same URLs.
void THtmlDocument::SetPage(std::string name, std::string baseFolder, const std::string& bytes) {
    FileName = std::move(name);
    Folder = std::move(baseFolder);
    Loaded.clear();
    Failed.clear();
    MissingNames.clear();
    ProblemTexts.clear();
    Sheets.clear();
    ReleasePixels();
    // The default font's real pixel size, which the normaliser scales relative sizes from.
    const double defaultPx = QFontInfo(defaultFont()).pixelSize();
    const TNormalisedPage page = NormalisePage(
        bytes, defaultPx, [this](const std::string& href) -> std::optional<std::string> {
            const auto file = SheetFile(href);
            if (!file)
                return std::nullopt;
            TPack pack(*file);
            return std::move(pack.Content());
        });
    // Kept for sheets Qt asks for later that the normaliser did not hand back.
    SheetBasePx = page.BaseFontPx;
    SayCuts(page.Cuts);
    // Stored by full name before the import, so loadResource serves these normalised texts instead
    // of reading them again.
    for (const auto& [href, css] : page.Sheets)
        if (const auto file = SheetFile(href))
            Sheets[*file] = ToQString(css);
    // A set importer replaces setHtml entirely; the margins below are set either way.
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

// A header line, then one name per line, then the problems, all joined by CRLF: two missing names
// and one problem make four lines.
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

// Missing names come before problems; insert().second is true only the first time in the run, so a
// line told before, even earlier in this same call, is dropped.
std::vector<std::string> THtmlDocument::TakeNotices() {
    std::vector<std::string> lines;
    for (const std::string& name : MissingNames)
        lines.push_back(Ru("Не найден файл ") + name);
    for (const std::string& problem : ProblemTexts)
        lines.push_back(problem);
    MissingNames.clear();
    ProblemTexts.clear();
    std::vector<std::string> fresh;
    for (std::string& line : lines)
        if (ToldNotices().insert(line).second)
            fresh.push_back(std::move(line));
    return fresh;
}

void THtmlDocument::ForgetToldNotices() {
    ToldNotices().clear();
}

void THtmlDocument::NoteMissing(const std::string& full) {
    // One that exists outside the disc is refused, and said so, instead of missing.
    if (IsOutsideDisc(full))
        ProblemTexts.push_back(OutsideDiscText(full));
    else
        MissingNames.push_back(full);
}

// The query is cut before resolving, so "css/main.css?v=2" looks for "css\main.css" in the base
// folder, then "main.css" in the program folder. Only the first full name is kept as missing, and
// Failed makes sure it is noted once, though the normaliser and loadResource both ask.
std::optional<std::string> THtmlDocument::SheetFile(const std::string& href) {
    const std::string full = ResolveName(TextBefore(href, "?"));
    if (PackFileExists(full))
        return full;
    // A style sheet kept beside the program serves pages that name it from anywhere.
    const std::string beside = ProgramDir() + FileNameOf(Backslashed(full));
    if (PackFileExists(beside))
        return beside;
    if (Failed.insert(full).second)
        NoteMissing(full);
    return std::nullopt;
}

QVariant THtmlDocument::loadResource(int type, const QUrl& name) {
    // Cached by the exact URL Qt asks for, placeholders included, so a failure is not retried at
    // every layout.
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
            // A sheet the normaliser already handled is served from Sheets; any other is read and
            // normalised now, with its own pixel size passed, and kept under its full name.
            if (const auto file = SheetFile(link)) {
                const auto held = Sheets.find(*file);
                if (held != Sheets.end()) {
                    loaded = held->second;
                } else {
                    TPack pack(*file);
                    loaded = ToQString(NormaliseStyleSheet(pack.Content(), SheetBasePx, nullptr,
                                                           kMaxStyleRules,
                                                           QFontInfo(defaultFont()).pixelSize()));
                    Sheets[*file] = loaded;
                }
            }
        }
    } catch (const std::exception& error) {
        // The error's text becomes a problem; loaded stays null and is replaced by the empty
        // resource below.
        ProblemTexts.push_back(error.what());
    }
    // Never Qt's own loader: it would read the name from the file system, outside the disc's
    // rule and the picture budget. What is refused or missing stands as an empty resource: a
    // sheet with no rules, and for a picture the small placeholder Qt itself shows, given here so
    // that Qt's image handler does not go looking for the file by name either.
    // A variant holding a null picture is not null itself.
    if (loaded.userType() == QMetaType::QImage && qvariant_cast<QImage>(loaded).isNull())
        loaded = QVariant();
    // Types other than pictures and sheets get an empty QVariant and are not cached.
    if (loaded.isNull()) {
        if (type == QTextDocument::ImageResource)
            loaded = MissingPicture();
        else if (type == QTextDocument::StyleSheetResource)
            loaded = QString(QLatin1String(""));
        else
            return {};
    }
    // Placeholders are cached too, so a missing or refused name costs one try per page.
    Loaded.insert(name, loaded);
    return loaded;
}

QImage THtmlDocument::MissingPicture() {
    // Built once: the placeholder Qt ships among its resources, or a transparent 16×16 image when
    // that resource cannot be loaded.
    static const QImage placeholder = [] {
        QImage image(QStringLiteral(":/qt-project.org/styles/commonstyle/images/file-16.png"));
        if (image.isNull()) {
            image = QImage(16, 16, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
        }
        return image;
    }();
    return placeholder;
}

QVariant THtmlDocument::LoadPicture(const std::string& link) {
    // A name that is not a padded picture's is read as a plain picture.
    const auto padded = ParsePaddedPictureName(link);
    if (!padded)
        return ReadPicture(link);
    const QImage picture = ReadPicture(padded->Source);
    if (picture.isNull())
        return {};
    // The size the page asks for, kept in proportion where it gives one side only.
    int width = padded->Width, height = padded->Height;
    // A single given side keeps proportion by integer division: a 200×100 picture asked at height
    // 50 gets width 200 × 50 / 100 = 100; a zero-sized picture gives 0.
    if (width == 0 && height == 0) {
        width = picture.width();
        height = picture.height();
    } else if (width == 0) {
        width = picture.height() > 0 ? picture.width() * height / picture.height() : 0;
    } else if (height == 0) {
        height = picture.width() > 0 ? picture.height() * width / picture.width() : 0;
    }
    // Sums in 64 bits, so large padding cannot overflow int before CheckPictureSize sees it.
    const int64_t canvasWidth = int64_t{width} + padded->Left + padded->Right;
    const int64_t canvasHeight = int64_t{height} + padded->Top + padded->Bottom;
    const std::string full = ResolveName(TextBefore(padded->Source, "?"));
    // The source picture was admitted by ReadPicture, so on a refused canvas its pixels are given
    // back too.
    try {
        CheckPictureSize(canvasWidth, canvasHeight);
    } catch (const std::exception& error) {
        Release(Pixels(picture.size()));
        Failed.insert(full);
        ProblemTexts.push_back(Ru("Не удалось показать рисунок ") + full + ": " + error.what());
        return {};
    }
    // The canvas replaces the picture in the budget.
    Release(Pixels(picture.size()));
    // When the canvas does not fit, the picture has already been released, so nothing stays
    // counted.
    if (!Admit(canvasWidth * canvasHeight, full))
        return {};
    QImage canvas(static_cast<int>(canvasWidth), static_cast<int>(canvasHeight),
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
    if (IsDataLink(link))
        return ReadDataPicture(link);
    const std::string full = ResolveName(TextBefore(link, "?"));
    // A name that failed before on this page is not read or reported again.
    if (Failed.count(full))
        return {};
    if (!PackFileExists(full)) {
        Failed.insert(full);
        NoteMissing(full);
        return {};
    }
    const TPack pack(full);
    return DecodeAdmitted(pack.Content(), full);
}

QImage THtmlDocument::ReadDataPicture(const std::string& link) {
    // "data:[type][;base64],payload": the payload is the page's own, so it is bounded by the
    // page's size; its pixels are counted like any picture's.
    const std::string shown = Abbreviate(link, 60);
    // Data pictures are kept in Failed by the whole link, while messages show the shortened form.
    if (Failed.count(link))
        return {};
    const size_t comma = link.find(',');
    if (comma == std::string::npos) {
        Failed.insert(link);
        ProblemTexts.push_back(Ru("Не удалось показать рисунок ") + shown);
        return {};
    }
    const std::string header = cp1251::Lower(link.substr(0, comma));
    // The payload is percent-decoded first, then base64-decoded only when the lower-cased header
    // ends in ";base64", as in "data:image/png;base64,...".
    const QByteArray payload = QByteArray::fromPercentEncoding(
        QByteArray(link.data() + comma + 1, static_cast<qsizetype>(link.size() - comma - 1)));
    const bool base64 = header.size() >= 7 && header.compare(header.size() - 7, 7, ";base64") == 0;
    const QByteArray bytes = base64 ? QByteArray::fromBase64(payload) : payload;
    return DecodeAdmitted(std::string(bytes.constData(), static_cast<size_t>(bytes.size())), shown);
}

QImage THtmlDocument::DecodeAdmitted(const std::string& bytes, const std::string& name) {
    // What this call holds in the budgets, so the catch gives back exactly that amount.
    int64_t admitted = 0;
    try {
        // Sized from the header first, so a picture past the budget is never decoded.
        const QSize declared = HeaderSize(bytes);
        // When the header tells the size, the limits are checked and the pixels reserved before
        // decoding; the reservation is then swapped for the decoded image's own size. A picture
        // whose header tells nothing is decoded without a reservation.
        if (declared.isValid()) {
            CheckPictureSize(declared.width(), declared.height());
            if (!Admit(Pixels(declared), name))
                return {};
            admitted = Pixels(declared);
        }
        QImage image = DecodePicture(bytes);
        Release(admitted);
        admitted = 0;
        // A null image has zero pixels, so it is admitted and returned null.
        if (!Admit(Pixels(image.size()), name))
            return {};
        return image;
    } catch (const std::exception& error) {
        Release(admitted);
        Failed.insert(name);
        ProblemTexts.push_back(Ru("Не удалось показать рисунок ") + name + ": " + error.what());
        return {};
    }
}

// ---- THtmlDocumentBuilder ----

THtmlDocumentBuilder& THtmlDocumentBuilder::SetFont(const QFont& font) {
    // Each setter returns the builder so calls chain.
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

// Should LoadFile throw, the new document is destroyed by its unique_ptr and nothing is returned.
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
    // A bare name is taken in the program folder.
    const std::string full = ExpandPath(name, ProgramDir());
    if (!PackFileExists(full))
        throw EInOutError(MissingFileText(full, Ru("Не найден файл (HtmlView): ") + full));
    std::string bytes;
    // The page holds the picture's full name, escaped so quotes, "#" or "?" in it stay inside one
    // src.
    if (IsPictureExtension(ExtensionOf(full))) {
        // A picture is shown alone on a page of its own, titled with its file name.
        bytes = "<html><head><title>" + FileNameOf(full) + "</title></head><body><img src=\"" +
                AttributeName(full) + "\"></body></html>";
    } else {
        TPack pack(full);
        bytes = std::move(pack.Content());
    }
    // The size is checked after reading, on the bytes as they will be shown.
    if (bytes.size() > kMaxDocumentBytes)
        throw EInOutError(Ru("Документ слишком велик для показа (больше 8 МБ): ") + full);
    // A page saved as UTF-8 or KOI8-R is taken in as the Windows-1251 the system reads.
    bytes = EssayAsWindows1251(std::move(bytes));
    // SetPage runs only after every check has passed, so an error leaves the document untouched.
    document.SetPage(full, FolderOf(full), bytes);
}

void THtmlDocumentBuilder::LoadText(THtmlDocument& document, const std::string& html,
                                    const std::string& baseFolder) const {
    // The text is not recoded; it is taken as Windows-1251 as given.
    if (html.size() > kMaxDocumentBytes)
        throw EInOutError(Ru("Текст слишком велик для показа (больше 8 МБ)"));
    // An empty base folder means the program folder.
    document.SetPage({}, baseFolder.empty() ? ProgramDir() : baseFolder, html);
}

std::unique_ptr<THtmlDocument> THtmlDocumentBuilder::Make() const {
    auto document = std::make_unique<THtmlDocument>(Parent);
    // A set font is used as given; otherwise the document's own default family at kDefaultFontPx.
    document->setDefaultFont(Font ? *Font : PageFont(document->defaultFont()));
    // A width of 0 or less leaves Qt's own width, so the text is not wrapped.
    if (Width > 0)
        document->setTextWidth(Width);
    if (Device)
        document->documentLayout()->setPaintDevice(Device);
    return document;
}
