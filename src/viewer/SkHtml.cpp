#include "viewer/SkHtml.h"

#include "SkinControl/SkLabel.h"
#include "SkinControl/SkTree.h"
#include "archive/Archive.h"
#include "archive/DiscFiles.h"
#include "document/DocumentNames.h"
#include "document/HtmlDocument.h"
#include "platform/Codec1251.h"
#include "platform/ConvertError.h"
#include "platform/HostPath.h"
#include "platform/QtText.h"
#include "platform/Services.h"
#include "platform/Theme.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>

namespace {

std::string Ru(const char* utf8) {
    return cp1251::FromUtf8(utf8);
}

TShowPictureHook& PictureHookStore() {
    static TShowPictureHook hook;
    return hook;
}

TShowPictureHook PictureHook() {
    return PictureHookStore();
}

// The viewer: text copied from it leaves out the marks that stand for its pictures.
class TPageBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

protected:
    QMimeData* createMimeDataFromSelection() const override {
        QMimeData* copied = QTextBrowser::createMimeDataFromSelection();
        if (copied && copied->hasText())
            copied->setText(TextWithoutObjectMarks(copied->text()));
        return copied;
    }
};

} // namespace

QString TextWithoutObjectMarks(QString text) {
    text.remove(QChar::ObjectReplacementCharacter);
    return text;
}

// ---- THtmlEx ----

THtmlEx::THtmlEx(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);

    VertBar = new QScrollBar(Qt::Vertical, this);
    HorzBar = new QScrollBar(Qt::Horizontal, this);
    SetThemeObject(VertBar, "default");
    SetThemeObject(HorzBar, "default");
    VertBar->hide();
    HorzBar->hide();

    Viewer = new TPageBrowser(this);
    // The viewer shows one document all along, the pages loaded into it by the document
    // builder; it starts with the viewer's font family at a browser's default size, and the
    // resolution the viewer gave its own.
    Shown = new THtmlDocument(this);
    Shown->setDefaultFont(PageFont(Viewer->document()->defaultFont()));
    Shown->documentLayout()->setPaintDevice(Viewer->viewport());
    Shown->SetImporter([viewer = Viewer](const QString& html) { viewer->setHtml(html); });
    Viewer->setDocument(Shown);
    Viewer->setFrameShape(QFrame::NoFrame);
    Viewer->setOpenLinks(false);
    Viewer->setOpenExternalLinks(false);
    Viewer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Viewer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Viewer->setContextMenuPolicy(Qt::PreventContextMenu);
    QPalette page = Viewer->palette();
    page.setColor(QPalette::Base, Qt::white);
    Viewer->setPalette(page);
    Viewer->installEventFilter(this);
    Viewer->viewport()->installEventFilter(this);

    // The skinned bars follow the viewer's own hidden ones, whatever moved them (wheel, keys,
    // find, anchors), and move them back.
    for (QScrollBar* own : {Viewer->verticalScrollBar(), Viewer->horizontalScrollBar()}) {
        connect(own, &QScrollBar::valueChanged, this, [this] { SyncBars(); });
        connect(own, &QScrollBar::rangeChanged, this, [this] { SyncBars(); });
    }
    connect(VertBar, &QScrollBar::valueChanged, this,
            [this](int value) { Viewer->verticalScrollBar()->setValue(value); });
    connect(HorzBar, &QScrollBar::valueChanged, this,
            [this](int value) { Viewer->horizontalScrollBar()->setValue(value); });
    connect(Viewer, &QTextBrowser::anchorClicked, this,
            [this](const QUrl& url) { GuardedCall([&] { LinkActivated(url); }); });
    connect(Viewer, qOverload<const QUrl&>(&QTextBrowser::highlighted), this,
            [this](const QUrl&) { SyncBars(); });
    LayOutBars(false, false);
}

THtmlEx::~THtmlEx() = default;

std::string THtmlEx::CurrentFile() const {
    return Shown->File();
}

std::string THtmlEx::BaseFolder() const {
    return Shown->BaseFolder();
}

std::string THtmlEx::ResolveName(const std::string& link) const {
    return Shown->ResolveName(link);
}

THtmlDocument* THtmlEx::Document() const {
    return Shown;
}

void THtmlEx::LoadFile(const std::string& name) {
    std::string file = name;
    std::string anchor;
    if (const auto hash = file.find('#'); hash != std::string::npos) {
        anchor = file.substr(hash + 1);
        file.resize(hash);
    }
    if (!PackFileExists(file))
        throw EInOutError(MissingFileText(file, Ru("Не найден файл (HtmlView): ") + file));
    std::string full = ExpandPath(file, BaseFolder());
    if (!PackFileExists(full))
        full = ExpandPath(file, ProgramDir());
    ShowFile(full, anchor);
}

void THtmlEx::ShowFile(const std::string& fullName, const std::string& anchor) {
    const std::string previousFile = CurrentFile();
    const int previousPosition = Position();
    THtmlDocumentBuilder().LoadFile(*Shown, fullName);
    ReportProblems();
    if (!anchor.empty())
        Viewer->scrollToAnchor(ToQString(anchor));
    else
        ScrollToTop();
    SyncBars();
    PageChanged(previousFile, previousPosition, true);
}

void THtmlEx::LoadText(const std::string& text) {
    const std::string previousFile = CurrentFile();
    const int previousPosition = Position();
    THtmlDocumentBuilder().LoadText(*Shown, text, ProgramDir());
    ReportProblems();
    ScrollToTop();
    SyncBars();
    PageChanged(previousFile, previousPosition, false);
}

void THtmlEx::ScrollToTop() {
    // Qt keeps the caret's line in sight as a page comes in: a page that opens with a picture
    // taller than the view was shown scrolled to the picture's foot.
    Viewer->verticalScrollBar()->setValue(0);
    Viewer->horizontalScrollBar()->setValue(0);
}

void THtmlEx::LoadLines(const TStrings& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    LoadText(text);
}

void THtmlEx::LoadCentered(const std::string& html, const std::string& align) {
    TStrings lines;
    lines.push_back("<table width=\"100%\" height=\"100%\" border=\"0\"><tr><td><div align=\"" +
                    (align.empty() ? std::string("center") : align) + "\">");
    lines.push_back(html);
    lines.push_back("</div></td></tr></table>");
    LoadLines(lines);
}

void THtmlEx::ReportProblems() {
    // What the page lacks is told now that it is laid out, each name once in a run, and never in
    // a box that waits: a collection whose every page links one missing style sheet would
    // otherwise stop the reader at every page, and a run without a window for good.
    const std::vector<std::string> notices = Shown->TakeNotices();
    for (const std::string& notice : notices)
        Dialogs().ShowNotice(notice);
    NoticesTold(notices);
}

void THtmlEx::NoticesTold(const std::vector<std::string>&) {
}

void THtmlEx::LinkActivated(const QUrl& url) {
    const std::string link = RawLink(url);
    const QPointer<THtmlEx> alive(this);
    const bool handled = HandleLinkClick(link);
    // A command may have closed the window that held the view.
    if (alive && !handled)
        FollowLink(link);
}

void THtmlEx::FollowLink(const std::string& link) {
    std::string file = link;
    std::string anchor;
    if (const auto hash = file.find('#'); hash != std::string::npos) {
        anchor = file.substr(hash + 1);
        file.resize(hash);
    }
    if (file.empty()) {
        GoToAnchor(anchor);
        return;
    }
    if (HasUrlScheme(file) || file[0] == '$')
        return;
    const std::string ext = ExtensionOf(TextBefore(file, "?"));
    const std::string full = ResolveName(TextBefore(file, "?"));
    if (IsDocumentExtension(ext)) {
        if (!CurrentFile().empty() && SameFile(full, CurrentFile()))
            GoToAnchor(anchor);
        else
            LoadFile(anchor.empty() ? full : full + "#" + anchor);
    } else if (IsPictureExtension(ext)) {
        LoadFile(full);
    }
}

void THtmlEx::GoToAnchor(const std::string& anchor) {
    if (anchor.empty())
        return;
    const int previousPosition = Position();
    Viewer->scrollToAnchor(ToQString(anchor));
    SyncBars();
    if (Position() != previousPosition)
        PageChanged(CurrentFile(), previousPosition, !CurrentFile().empty());
}

void THtmlEx::PageChanged(const std::string&, int, bool) {
}

bool THtmlEx::HandleLinkClick(const std::string&) {
    return false;
}

bool THtmlEx::ViewerInput(QEvent*) {
    return false;
}

void THtmlEx::SetPosition(int position) {
    Viewer->verticalScrollBar()->setValue(position);
    SyncBars();
}

int THtmlEx::Position() const {
    return Viewer->verticalScrollBar()->value();
}

int THtmlEx::HorzPosition() const {
    return Viewer->horizontalScrollBar()->value();
}

void THtmlEx::SetHorzPosition(int position) {
    Viewer->horizontalScrollBar()->setValue(position);
    SyncBars();
}

void THtmlEx::SetShowHorzBar(bool on) {
    ShowHorzBar = on;
    SyncBars();
}

void THtmlEx::SetShowVertBar(bool on) {
    ShowVertBar = on;
    SyncBars();
}

void THtmlEx::LayOutBars(bool vertical, bool horizontal) {
    // The vertical bar is as wide as the horizontal one is high.
    const int extent = HorzBar->sizeHint().height();
    const int w = width(), h = height();
    const int viewWidth = std::max(0, w - (vertical ? extent : 0));
    const int viewHeight = std::max(0, h - (horizontal ? extent : 0));
    VertBar->setGeometry(viewWidth, 0, extent, viewHeight);
    HorzBar->setGeometry(0, viewHeight, viewWidth, extent);
    VertBar->setVisible(vertical);
    HorzBar->setVisible(horizontal);
    Viewer->setGeometry(0, 0, viewWidth, viewHeight);
    VertShown = vertical;
    HorzShown = horizontal;
}

void THtmlEx::SyncBars() {
    if (Syncing)
        return;
    Syncing = true;
    const QScrollBar* vOwn = Viewer->verticalScrollBar();
    const QScrollBar* hOwn = Viewer->horizontalScrollBar();
    // Showing a bar narrows the page, which may change what the other needs: settle in a few
    // rounds.
    for (int round = 0; round < 3; ++round) {
        const bool vertical = ShowVertBar && vOwn->maximum() > vOwn->minimum();
        const bool horizontal = ShowHorzBar && hOwn->maximum() > hOwn->minimum();
        if (vertical == VertShown && horizontal == HorzShown)
            break;
        LayOutBars(vertical, horizontal);
    }
    auto copy = [](QScrollBar* skinned, const QScrollBar* own) {
        const QSignalBlocker quiet(skinned);
        skinned->setRange(own->minimum(), own->maximum());
        skinned->setSingleStep(own->singleStep());
        skinned->setPageStep(own->pageStep());
        skinned->setValue(own->value());
    };
    copy(VertBar, vOwn);
    copy(HorzBar, hOwn);
    Syncing = false;
}

void THtmlEx::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayOutBars(VertShown, HorzShown);
    SyncBars();
    update();
}

bool THtmlEx::LeaveBeforeFirstLink(const QKeyEvent& key) {
    const bool backwards = key.key() == Qt::Key_Backtab ||
                           (key.key() == Qt::Key_Tab && (key.modifiers() & Qt::ShiftModifier));
    if (!backwards || (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    // Qt looks for the link before the chosen one from one character before it: a link at the
    // very start of the page finds itself again, and Shift+Tab would never leave the view.
    QTextCursor cursor = Viewer->textCursor();
    if (!cursor.hasSelection() || cursor.selectionStart() != 0)
        return false;
    cursor.clearSelection();
    Viewer->setTextCursor(cursor);
    focusNextPrevChild(false);
    return true;
}

bool THtmlEx::eventFilter(QObject* watched, QEvent* event) {
    if (watched != Viewer && watched != Viewer->viewport())
        return QWidget::eventFilter(watched, event);
    if (watched == Viewer && event->type() == QEvent::KeyPress &&
        LeaveBeforeFirstLink(*static_cast<QKeyEvent*>(event)))
        return true;
    bool consumed = false;
    const QPointer<THtmlEx> alive(this);
    GuardedCall([&] { consumed = ViewerInput(event); });
    if (!alive)
        return true;
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease)
        SyncBars();
    return consumed;
}

// ---- TSkHtml ----

TSkHtml::TSkHtml(QWidget* parent) : THtmlEx(parent) {
    Viewer->setMouseTracking(true);
}

void TSkHtml::SetMoveCursor(bool on) {
    MoveCursor = on;
    // Dragging scrolls: the text cannot be selected, links still work.
    Viewer->setTextInteractionFlags(on ? Qt::LinksAccessibleByMouse : Qt::TextBrowserInteraction);
    Viewer->viewport()->setCursor(on ? Qt::OpenHandCursor : Qt::IBeamCursor);
}

void TSkHtml::SetContextMenuHandler(std::function<void(const QPoint&)> handler) {
    ContextMenu = std::move(handler);
    if (!ContextMenu) {
        Viewer->setContextMenuPolicy(Qt::PreventContextMenu);
        return;
    }
    Viewer->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(
        Viewer, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) {
            if (ContextMenu) {
                const std::function<void(const QPoint&)> hook = ContextMenu;
                const QPoint global = Viewer->viewport()->mapToGlobal(at);
                GuardedCall([&] { hook(global); });
            }
        },
        Qt::UniqueConnection);
}

std::string TSkHtml::Title() const {
    return FromQString(Viewer->documentTitle());
}

void TSkHtml::PageChanged(const std::string& previousFile, int previousPosition, bool fromFile) {
    if (Navigating)
        return;
    // The page left keeps where it was scrolled to.
    if (!HistoryList.empty() && !previousFile.empty() &&
        SameFile(HistoryList[static_cast<size_t>(HistoryPos)].File, previousFile))
        HistoryList[static_cast<size_t>(HistoryPos)].Position = previousPosition;
    if (!fromFile)
        return;
    THtmlHistoryEntry entry{CurrentFile(), Title(), Position()};
    // The same document shown again where it was is no new visit.
    if (!HistoryList.empty()) {
        THtmlHistoryEntry& current = HistoryList[static_cast<size_t>(HistoryPos)];
        if (SameFile(current.File, entry.File) && current.Position == entry.Position &&
            SameFile(previousFile, entry.File)) {
            current.Title = entry.Title;
            HistoryChanged();
            return;
        }
    }
    // A new visit drops the entries newer than the one shown, as going back and then elsewhere
    // does in every browser.
    HistoryList.erase(HistoryList.begin(), HistoryList.begin() + HistoryPos);
    HistoryList.insert(HistoryList.begin(), entry);
    if (static_cast<int>(HistoryList.size()) > kHtmlHistoryMax)
        HistoryList.resize(kHtmlHistoryMax);
    HistoryPos = 0;
    HistoryChanged();
}

void TSkHtml::SetHistoryIndex(int index) {
    if (index < 0 || index >= static_cast<int>(HistoryList.size()) || index == HistoryPos)
        return;
    THtmlHistoryEntry& current = HistoryList[static_cast<size_t>(HistoryPos)];
    if (SameFile(current.File, CurrentFile()))
        current.Position = Position();
    const THtmlHistoryEntry target = HistoryList[static_cast<size_t>(index)];
    Navigating = true;
    try {
        if (!SameFile(target.File, CurrentFile()))
            ShowFile(target.File, "");
    } catch (...) {
        Navigating = false;
        throw;
    }
    Navigating = false;
    SetPosition(target.Position);
    HistoryPos = index;
    HistoryChanged();
}

void TSkHtml::NoticesTold(const std::vector<std::string>& notices) {
    if (!StatusLabel)
        return;
    // The status line says it until a page brings nothing new; then its own text is back.
    if (notices.empty()) {
        if (StatusSaved) {
            StatusLabel->SetFullCaption(StatusCaption);
            StatusSaved = false;
        }
        return;
    }
    if (!StatusSaved) {
        StatusCaption = StatusLabel->FullCaption;
        StatusSaved = true;
    }
    std::string text;
    for (const std::string& notice : notices)
        text += (text.empty() ? "" : "; ") + notice;
    StatusLabel->SetFullCaption(text);
}

void TSkHtml::HistoryChanged() {
    if (TitleLabel && !HistoryList.empty())
        TitleLabel->SetFullCaption(HistoryList[static_cast<size_t>(HistoryPos)].Title);
    SyncBars();
}

void TSkHtml::FollowDocument(const std::string& link) {
    if (!LinkedTreeEx && !LinkedTree)
        return;
    // A tree names documents, never their anchors.
    const std::string name = TextBefore(link, "#");
    // The tree names documents relative to the program folder; a name relative to the shown
    // document is tried there when the program folder has no such file.
    std::string full = ExpandPath(name, ProgramDir());
    if (!PackFileExists(full))
        full = ExpandPath(name, BaseFolder());
    const std::string document = Backslashed(StripBasePath(full, ProgramDir()));
    if (LinkedTreeEx) {
        if (SameFile(LinkedTreeEx->SelectedDocument(), document))
            return;
        if (QTreeWidgetItem* item = LinkedTreeEx->FindItemByDocument(document)) {
            LinkedTreeEx->MakeVisible(item);
            LinkedTreeEx->SelectItem(item); // the checkable tree runs its action
        }
    } else if (!SameFile(LinkedTree->SelectedDocument(), document)) {
        LinkedTree->SelectNode(LinkedTree->FindNodeByDocument(document)); // fires no action
    }
}

bool TSkHtml::Find(const std::string& text) {
    if (text.empty())
        return false;
    QTextDocument* document = Viewer->document();
    const QString needle = ToQString(text);
    // Forward from the caret, then once more from the top; without a hit the selection stays.
    QTextCursor hit = document->find(needle, Viewer->textCursor());
    if (hit.isNull())
        hit = document->find(needle, 0);
    if (hit.isNull()) {
        SyncBars();
        return false;
    }
    QScrollBar* vertical = Viewer->verticalScrollBar();
    QScrollBar* horizontal = Viewer->horizontalScrollBar();
    const int top = vertical->value(), left = horizontal->value();
    Viewer->setTextCursor(hit);
    vertical->setValue(top); // Qt's own scrolling is replaced by the centring below
    horizontal->setValue(left);
    QTextCursor start(hit);
    start.setPosition(hit.selectionStart());
    const QRect at = Viewer->cursorRect(start);
    const QWidget* area = Viewer->viewport();
    if (at.top() < 0 || at.top() > area->height() - 20)
        vertical->setValue(top + at.top() - area->height() / 2);
    if (at.left() < 0 || at.left() > area->width() - 50)
        horizontal->setValue(left + at.left() - area->width() / 2);
    SyncBars();
    return true;
}

std::vector<std::string> TSkHtml::PictureLinks() const {
    std::vector<std::string> links;
    for (QTextBlock block = Viewer->document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isAnchor())
                continue;
            const std::string link = TextBefore(RawLink(QUrl(format.anchorHref())), "#");
            if (!IsPictureExtension(ExtensionOf(TextBefore(link, "?"))) || HasUrlScheme(link))
                continue;
            if (std::find(links.begin(), links.end(), link) == links.end())
                links.push_back(link);
        }
    return links;
}

void SetShowPictureHook(TShowPictureHook hook) {
    PictureHookStore() = std::move(hook);
}

std::string TSkHtml::LoadPicturePage(const std::string& base, const std::string& picture) {
    const std::string full = ExpandPath(picture, FolderOf(base));
    LoadText("<img src=\"" + AttributeName(full) + "\">");
    return full;
}

void TSkHtml::CopySelection() {
    Viewer->copy();
}

void TSkHtml::SelectAll() {
    Viewer->setFocus();
    Viewer->selectAll();
}

void TSkHtml::Fire(const std::string& command) {
    if (!OnAction)
        return;
    RHelpAction action;
    action.Command = command;
    const std::function<void(const RHelpAction&)> hook = OnAction;
    hook(action);
}

bool TSkHtml::HandleLinkClick(const std::string& link) {
    return LinkClick(link);
}

bool TSkHtml::LinkClick(const std::string& link) {
    const std::string file = TextBefore(link, "#");
    const std::string ext = ExtensionOf(TextBefore(file, "?"));
    auto withAction = [this](const std::string& target) {
        return Action.empty() ? target : Action + "*" + target;
    };
    if (!link.empty() && link[0] == '$') {
        // A command link is the disc's own: it never reaches the viewer as a name to load.
        Fire(withAction(link.substr(1)));
        return true;
    }
    if (HasUrlScheme(file)) {
        OpenExternally(link);
        return true;
    }
    if (file.empty())
        return false; // an anchor of this page: the viewer scrolls there
    if (ext == ".swf") {
        // A movie is one of the disc's files like any other.
        if (IsOutsideDisc(ResolveName(file))) {
            ReportOutsideDisc(ResolveName(file));
            return true;
        }
        Fire("swf*" + ResolveName(link));
        return true;
    }
    if (IsPictureExtension(ext)) {
        if (PictureWindow) {
            if (const TShowPictureHook hook = PictureHook())
                hook(CurrentFile(), file, PictureLinks());
            else
                LoadFile(ResolveName(file));
        } else {
            Fire(withAction(link));
        }
        return true;
    }
    if (IsDocumentExtension(ext)) {
        // Kept in the host's spelling: with its slashes turned round a host path is no longer
        // absolute.
        FollowDocument(TextBefore(ResolveName(file), "?"));
        return false;
    }
    OpenExternally(link);
    return false;
}

void TSkHtml::OpenExternally(const std::string& link) {
    const std::string lower = cp1251::Lower(link);
    if (lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0 ||
        lower.rfind("mailto:", 0) == 0) {
        ShellOpen(link, "", "open");
        return;
    }
    auto refuse = [&](const char* why) {
        Dialogs().ShowMessage(Ru("Ссылка не открыта: ") + Ru(why) + ": " + link);
    };
    if (HasUrlScheme(link)) {
        refuse("адреса такого вида не открываются");
        return;
    }
    // A file link opens only what the disc itself holds on disk; a program asks first.
    const std::string full = ResolveName(TextBefore(TextBefore(link, "#"), "?"));
    OpenDiscFile(full, "", "open", Ru("Ссылка не открыта: файл не найден: "), link);
}

void TSkHtml::EditDocument() {
    if (CurrentFile().empty() || ProgramDriveKind() == dkCdRom)
        return;
    const auto editor = Settings().ReadString("\\Software\\Tavrel\\Marovind", "EditHtml");
    if (editor && !editor->empty())
        ShellOpen(*editor, CurrentFile(), "open");
    else // the desktop's editor; a document that is a program asks as any program does
        OpenDiscFile(CurrentFile(), "", "edit", {});
}

bool TSkHtml::ViewerInput(QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyRelease: {
        // Once per press: on the release, auto-repeat left out.
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_E && key->modifiers() == Qt::AltModifier &&
            !key->isAutoRepeat()) {
            EditDocument();
            return true;
        }
        return false;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        const QPoint at = mouse->position().toPoint();
        if (MoveCursor) {
            DragX = at.x();
            DragY = at.y();
            Dragging = true;
            return false;
        }
        // "move": a press beside the links drags the window.
        if (Events.OnMouseDown && Viewer->anchorAt(at).isEmpty()) {
            FireEvent(Events.OnMouseDown, mouse);
            return true;
        }
        return false;
    }
    case QEvent::MouseMove: {
        if (!Dragging)
            return false;
        // The start point stays: the further the pointer, the faster the page moves.
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        SetHorzPosition(HorzPosition() + (DragX - at.x()) / 10);
        SetPosition(Position() + (DragY - at.y()) / 10);
        return true;
    }
    case QEvent::MouseButtonRelease:
        Dragging = false;
        return false;
    default:
        return false;
    }
}
