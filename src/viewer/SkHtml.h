#pragma once
// The document view. THtmlEx hosts the HTML viewer (a QTextBrowser showing a document of
// document/HtmlDocument.h, whose pictures and style sheets are read through the archive) with
// skinned scroll bars that follow it. TSkHtml adds what reading needs: link clicks turned into
// commands, a linked tree that follows the document, a linked label showing the title, text
// search, a single-picture page, drag scrolling, and a history of 20 documents with titles and
// positions.

#include "SkinControl/SkControl.h"
#include "archive/Utils.h"
#include "commands/HelpAction.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QKeyEvent;
class QPoint;
class QScrollBar;
class QTextBrowser;
class QUrl;
class THtmlDocument;
class TSkTree;
class TSkTreeEx;
class TSkLabel;

// Text as it goes to the clipboard from a view: without the object replacement marks (U+FFFC)
// that stand where the page has pictures.
QString TextWithoutObjectMarks(QString text);

class THtmlEx : public QWidget, public TSkControlData {
public:
    explicit THtmlEx(QWidget* parent);
    ~THtmlEx() override;

    bool ShowHorzBar = true;
    bool ShowVertBar = true;
    QScrollBar* VertBar;
    QScrollBar* HorzBar;
    QTextBrowser* Viewer;

    // Loads a document by name ("name#anchor"); EInOutError "Не найден файл (HtmlView): " + file
    // when neither the archive nor the disk holds it (the view is left as it was).
    void LoadFile(const std::string& name);
    void LoadText(const std::string& text);
    void LoadLines(const TStrings& lines);
    void LoadCentered(const std::string& html, const std::string& align);
    void SetPosition(int position);
    int Position() const;
    int HorzPosition() const;
    void SetHorzPosition(int position);
    void SetShowHorzBar(bool on);
    void SetShowVertBar(bool on);
    void SyncBars();
    // The current file: a full name in the system's spelling (empty before the first load).
    std::string CurrentFile() const;

    // The folder relative names of the page are taken from: the current file's, or the program
    // folder for a page shown from text.
    std::string BaseFolder() const;
    // A name as a page writes it ("file://" removed, "/" as "\", "|" as ":") made a full name
    // against BaseFolder.
    std::string ResolveName(const std::string& link) const;
    // The viewer's document (owned by the view), which every page is loaded into.
    THtmlDocument* Document() const;

protected:
    // A new page replaced previousFile (empty: a page from text, or none) scrolled to
    // previousPosition; fromFile tells a document from a page shown from text.
    virtual void PageChanged(const std::string& previousFile, int previousPosition, bool fromFile);
    // A link clicked in the page, as the page writes it; true when the view must not follow it.
    virtual bool HandleLinkClick(const std::string& link);
    // Mouse and key events of the viewer; true when consumed.
    virtual bool ViewerInput(QEvent* event);
    // What the page lacks was just told (each line new to this run; none for a page that brought
    // nothing new).
    virtual void NoticesTold(const std::vector<std::string>& notices);
    // The viewer's own link handling: anchors of the page, other documents, pictures.
    void FollowLink(const std::string& link);
    // Shows a document by its full name (a picture name shows the picture alone), scrolled to
    // the anchor; EInOutError for a missing or oversized file, the view unchanged.
    void ShowFile(const std::string& fullName, const std::string& anchor);
    // Scrolls to an anchor of the page; reported as a new page when the position changed.
    void GoToAnchor(const std::string& anchor);

    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The page shown from its top-left corner.
    void ScrollToTop();
    // Shift+Tab on a link at the very start of the page: the focus goes to the control before the
    // view (Qt would choose the same link again). True when the key was taken.
    bool LeaveBeforeFirstLink(const QKeyEvent& key);
    void ReportProblems();
    void LayOutBars(bool vertical, bool horizontal);
    void LinkActivated(const QUrl& url);

    THtmlDocument* Shown; // the viewer's document, a child of the view
    bool Syncing = false;
    bool VertShown = false;
    bool HorzShown = false;
};

struct THtmlHistoryEntry {
    std::string File; // full name
    std::string Title;
    int Position = 0;
};

class TSkHtml : public THtmlEx {
public:
    explicit TSkHtml(QWidget* parent);

    bool MoveCursor = false;
    std::function<void(const RHelpAction&)> OnAction; // the engine's Dispatch
    bool PictureWindow = true;
    TSkTreeEx* LinkedTreeEx = nullptr;
    TSkTree* LinkedTree = nullptr;
    TSkLabel* TitleLabel = nullptr;
    // The window's status line: what a page lacks is shown there too (key "label_status").
    TSkLabel* StatusLabel = nullptr;

    void FollowDocument(const std::string& name);
    bool Find(const std::string& text);
    std::string LoadPicturePage(const std::string& base, const std::string& picture);
    // The picture links of the page, as it writes them, in its order, each once.
    std::vector<std::string> PictureLinks() const;
    void SetMoveCursor(bool on);
    // The viewer's link click; true when handled.
    bool LinkClick(const std::string& link);

    // History: newest first, at most 20; index 0 is the document shown last.
    const std::vector<THtmlHistoryEntry>& History() const { return HistoryList; }
    int HistoryIndex() const { return HistoryPos; }
    void SetHistoryIndex(int index); // shows that entry
    std::string Title() const;       // of the current document
    // Copy and select all, for "html_copy" and "html_sel_all".
    void CopySelection();
    void SelectAll();

    // The history moved or a document was recorded: the title label follows.
    void HistoryChanged();
    // The context menu ("menu" key): called with the screen point of the request.
    void SetContextMenuHandler(std::function<void(const QPoint&)> handler);
    // Alt+E: the shown document opened for editing (not from a CD-ROM).
    void EditDocument();

protected:
    void PageChanged(const std::string& previousFile, int previousPosition, bool fromFile) override;
    void NoticesTold(const std::vector<std::string>& notices) override;
    bool HandleLinkClick(const std::string& link) override;
    bool ViewerInput(QEvent* event) override;

private:
    void Fire(const std::string& command);
    void OpenExternally(const std::string& link);

    std::vector<THtmlHistoryEntry> HistoryList;
    int HistoryPos = 0;
    std::string StatusCaption; // the status line's own text while it shows a notice
    bool StatusSaved = false;
    int DragX = 0, DragY = 0;
    bool Dragging = false;
    bool Navigating = false; // a history move shows its entry without recording it
    std::function<void(const QPoint&)> ContextMenu;
};

constexpr int kHtmlHistoryMax = 20;

// What opens the enlarged picture window for a picture link: the document that held it, the link
// as the page writes it, and the picture links of the page in its order. Installed by the picture
// window; without one a view shows the picture alone, as a visit that "back" leaves again.
using TShowPictureHook = std::function<void(const std::string& base, const std::string& picture,
                                            const std::vector<std::string>& pictures)>;
void SetShowPictureHook(TShowPictureHook hook);
