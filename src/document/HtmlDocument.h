#pragma once
// The document model: an essay (or any page of HTML) as a QTextDocument whose pictures and style
// sheets are read through the archive, after the normalising pass (document/PageNormaliser.h).
// It needs Qt Gui only, so printing, hidden views and tests build one without any widget; the
// view (viewer/SkHtml.h) shows documents built here.
//
// A document keeps what its page lacked: names of pictures and style sheets that neither the
// archive nor the disk holds (each once, though Qt asks again at every layout) and pictures that
// could not be decoded. The view tells them without a box, each name once in a run: a collection
// whose every page links one missing style sheet is read on all the same.

#include <QFont>
#include <QHash>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QImage;
class QPaintDevice;

// A link or resource name as the page wrote it: QUrl has percent-encoded what URLs do not allow
// ("\" above all).
std::string RawLink(const QUrl& url);
// A picture written into the page itself ("data:...").
bool IsDataLink(const std::string& link);

// Decoded picture pixels (padding included) one document holds, and all documents together; a
// picture past either is left out, and the page says so once.
constexpr int64_t kMaxPagePixels = 32'000'000;
constexpr int64_t kMaxLivePixels = 64'000'000;

// The size of text a page leaves unsized, as browsers have it at 96 dpi; relative sizes and
// headings scale from it.
constexpr int kDefaultFontPx = 16;
// A font for pages: the family given, the browsers' default size.
QFont PageFont(QFont family);

class THtmlDocument : public QTextDocument {
public:
    explicit THtmlDocument(QObject* parent = nullptr);
    ~THtmlDocument() override;

    // Picture pixels this document holds, and all documents together.
    int64_t HeldPixels() const { return PagePixels; }
    static int64_t LivePixels();

    // The document's full name; empty for a page from text.
    const std::string& File() const { return FileName; }
    // The folder relative names of the page are taken from (the program folder when none).
    std::string BaseFolder() const;
    // A name as the page writes it made a full name against BaseFolder.
    std::string ResolveName(const std::string& link) const;

    // Shows a page: its bytes (Windows-1251) normalised and imported, the body's margins on the
    // root frame, and the page laid out once, so every picture and style sheet is asked for now.
    // file: "" for a page from text; baseFolder: "" for the program folder. What the page before
    // lacked is forgotten.
    void SetPage(std::string file, std::string baseFolder, const std::string& bytes);
    // How a page's HTML is imported: the document's own setHtml unless set. A view imports
    // through its editor, so its cursor, selection and scroll position start again as for any
    // new text.
    void SetImporter(std::function<void(const QString& html)> importer);

    // Full names of missing pictures and style sheets, in the order met, each once.
    const std::vector<std::string>& Missing() const { return MissingNames; }
    // Pictures and style sheets that were found but could not be read, as messages.
    const std::vector<std::string>& Problems() const { return ProblemTexts; }
    // The one message for both ("Не найден файл \r\n" and the names, then the problems); empty
    // when there is nothing to say. Both lists are emptied.
    std::string TakeReport();
    // What the page lacks that this run has not told yet, one line each: "Не найден файл "
    // and the name for each missing name, then each problem. A name or problem is told once in a
    // run however many pages lack it. Both lists are emptied.
    std::vector<std::string> TakeNotices();
    // Forgets what the run has told (a test that starts again).
    static void ForgetToldNotices();

protected:
    // Pictures (padded ones drawn here) and style sheets, through the archive. Whatever goes
    // wrong leaves the resource out and is kept for the report. Pictures written into the page
    // (data: links) are decoded here too, within the same limits.
    QVariant loadResource(int type, const QUrl& name) override;

private:
    std::optional<std::string> SheetFile(const std::string& href);
    QVariant LoadPicture(const std::string& link);
    // What stands for a picture that is refused or missing.
    static QImage MissingPicture();
    QImage ReadPicture(const std::string& link);
    QImage ReadDataPicture(const std::string& link);
    // Decodes a picture's bytes within the picture limits and the budgets; name is what the
    // messages call it.
    QImage DecodeAdmitted(const std::string& bytes, const std::string& name);
    // Takes pixels from the budgets; false (and the page's one message) when they do not fit.
    bool Admit(int64_t pixels, const std::string& name);
    void Release(int64_t pixels);
    void ReleasePixels();
    void SayCuts(const std::vector<struct TPageCut>& cuts);
    // A resource not found: kept for the report as missing, or as refused outside the disc.
    void NoteMissing(const std::string& full);

    std::string FileName;
    std::string Folder;
    std::function<void(const QString&)> Importer;
    // Per page: what was read (Qt asks again at every layout and paint), names found missing or
    // broken (never read again), and the normalised style sheets by full name.
    QHash<QUrl, QVariant> Loaded;
    std::set<std::string> Failed;
    std::vector<std::string> MissingNames;
    std::vector<std::string> ProblemTexts;
    std::map<std::string, QVariant> Sheets; // normalised, by full name
    double SheetBasePx = 16;
    int64_t PagePixels = 0;
    bool PixelsCut = false;
};

// Makes documents, with no widget needed: from a document file or from HTML text; or shows such a
// page in a document that exists (a view keeps its one document).
class THtmlDocumentBuilder {
public:
    // The document's default font (family and size); when not set, the application's family at
    // kDefaultFontPx.
    THtmlDocumentBuilder& SetFont(const QFont& font);
    // The width the page is laid out at (pixels); unset or 0: Qt's own (no wrapping).
    THtmlDocumentBuilder& SetWidth(double width);
    // The device whose resolution the layout uses (a view's viewport); none: the screen's.
    THtmlDocumentBuilder& SetPaintDevice(QPaintDevice* device);
    // The parent that owns the documents made (none: the caller owns them).
    THtmlDocumentBuilder& SetParent(QObject* parent);

    // A document by its full name (a name without a folder is taken in the program folder); a
    // picture's name makes a page of the picture alone, titled with its file name. EInOutError
    // "Не найден файл (HtmlView): " when neither the archive nor the disk holds it, and for a
    // file larger than kMaxDocumentBytes.
    std::unique_ptr<THtmlDocument> FromFile(const std::string& name) const;
    // A page from HTML text (Windows-1251) whose relative names are taken in baseFolder ("": the
    // program folder). EInOutError for a text larger than kMaxDocumentBytes.
    std::unique_ptr<THtmlDocument> FromText(const std::string& html,
                                            const std::string& baseFolder = {}) const;
    // The same pages shown in a document that exists (its font, width and device kept); on an
    // error the document is left as it was.
    void LoadFile(THtmlDocument& document, const std::string& name) const;
    void LoadText(THtmlDocument& document, const std::string& html,
                  const std::string& baseFolder = {}) const;

private:
    std::unique_ptr<THtmlDocument> Make() const;

    std::optional<QFont> Font;
    double Width = 0;
    QPaintDevice* Device = nullptr;
    QObject* Parent = nullptr;
};
