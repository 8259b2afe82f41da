#include "app/frmMain.h"

#include "SkinControl/SkButtons.h"
#include "SkinControl/SkInputs.h"
#include "SkinControl/SkPictures.h"
#include "SkinControl/SkPopMenu.h"
#include "SkinControl/SkTree.h"
#include "archive/Archive.h"
#include "commands/SkCommand.h"
#include "engine/SkStract.h"
#include "platform/Codec1251.h"
#include "platform/Controls.h"
#include "platform/ConvertError.h"
#include "platform/HostPath.h"
#include "platform/Modal.h"
#include "platform/PathNames.h"
#include "platform/QtText.h"
#include "platform/Services.h"
#include "print/PrintHelpers.h"
#include "viewer/SkHtml.h"
#include "viewer/frmViewPic.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QScopedValueRollback>
#include <QTextBrowser>

#include <functional>
#include <utility>

namespace {

std::string Ru(const char* utf8) {
    return cp1251::FromUtf8(utf8);
}

// The file part of a document name: links and commands may carry an anchor ("a.htm#top").
std::string FilePart(const std::string& name) {
    return TextBefore(name, "#");
}

// The name with its extension (if any) replaced by ".doc".
std::string DocName(const std::string& name) {
    return paths::WithoutExtension(name) + ".doc";
}

// The view's context menu is the window's decision (it depends on the document shown), so the
// window takes the view's context-menu requests before the view sees them.
class THtmlMenuFilter : public QObject {
public:
    THtmlMenuFilter(QObject* parent, std::function<void(const QPoint&)> show)
        : QObject(parent), Show(std::move(show)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::ContextMenu)
            return false;
        const QPoint at = static_cast<QContextMenuEvent*>(event)->globalPos();
        GuardedCall([&] { Show(at); });
        return true;
    }

private:
    std::function<void(const QPoint&)> Show;
};

} // namespace

TfrmMain::TfrmMain(QWidget* owner) : TSkForm(owner, QRect(194, 118, 696, 480)) {
    // The window's own name keeps its saved position apart from every other window's.
    SetComponentName(this, "frmMain");
    // Shown until (or unless) the structure file gives a caption.
    SetCaption(Ru("Читалка"));

    // Names relative to the disc are read from the program folder.
    QDir::setCurrent(QString::fromStdString(ToHostPath(ProgramDir())));
    // Without an archive every name is read from the disc's loose files.
    OpenArchive("interface.dat");
    // Picture links of the essays open the enlarged picture window.
    InstallPictureWindow();

    // "html_print" and "html_preview" print and preview the view they name.
    InstallPrintActions();
    Engine = std::make_unique<TSkStract>(this, "struct_main.txt");
    Engine->OnAction = [this](const RHelpAction& action) { DoAction(action); };
    Engine->OnUnknownObject = [this](QWidget*, const std::string& section, const TStrings&,
                                     const std::string&) { UnknownObject(section); };
    // What the window misses while it is built and looks its objects up is said in one message.
    const TCollectedReports reports(*Engine);
    // A malformed value ends the build at its object; what was built stays and works.
    GuardedCall([&] { Engine->LoadStructure(); });
    GuardedCall([&] { Engine->Activate(); });

    FindObjects();
    GuardedCall([&] { LoadTree("tree2.txt", 0); });
    if (Tree)
        GuardedCall([&] {
            Tree->SelectFirst();
            Tree->FireClick();
        });
}

TfrmMain::~TfrmMain() {
    // The tree reports selection changes while the engine frees it; nobody listens any more.
    if (Tree)
        QObject::disconnect(Tree, nullptr, this, nullptr);
    FindWindow.reset(); // its engine goes before this window's
    Tree = nullptr;
    Html = nullptr;
    TreeFindEdit = nullptr;
    FavoritesMenu = nullptr;
    AddFavoriteItem = DelFavoriteItem = nullptr;
    try {
        Engine.reset(); // saves the favorites and, with save_pos, the window's position
    } catch (...) {
    }
    CloseArchive();
}

void TfrmMain::FindObjects() {
    // Each lookup reports a missing object once, here; the functions that need it stay inactive.
    FavoritesMenu = Engine->GetPopMenu("menu_favorite");
    if (FavoritesMenu) {
        FavoritesMenu->OnBeforePopup = [this] { FavoritesPopup(); };
        AddFavoriteItem = FavoritesMenu->FindByAction("add_favorite");
        DelFavoriteItem = FavoritesMenu->FindByAction("del_favorite");
        for (const char* command : {"add_favorite", "del_favorite"})
            if (!FavoritesMenu->FindByAction(command))
                Engine->ReportError(Ru("TfrmMain. В меню menu_favorite нет пункта с командой ") +
                                    command);
    }

    TreeFindEdit = Engine->GetEditBox("ed_tree_find");
    if (TreeFindEdit) {
        TreeFindEdit->ActOnEveryKey = true; // the fast find follows the typing
        // The find tells typing from Enter and from keys that change nothing by the key.
        TreeFindEdit->Events.OnKeyUp = [this, hook = TreeFindEdit->Events.OnKeyUp](int key,
                                                                                   int shift) {
            const QScopedValueRollback released(FindKey, key);
            if (hook)
                hook(key, shift);
        };
    }

    Html = Engine->GetHtml("html");
    Tree = Engine->GetTree("tree");
    if (Tree) {
        Tree->CaptionFirst = false; // "tree2.txt" gives the document first, the caption second
        QObject::connect(Tree, &QTreeWidget::currentItemChanged, this,
                         [this] { GuardedCall([&] { TreeSelectionMoved(); }); });
    }
    if (Html) {
        auto* filter = new THtmlMenuFilter(this, [this](const QPoint& at) { ShowHtmlMenu(at); });
        Html->Viewer->installEventFilter(filter);
        Html->Viewer->viewport()->installEventFilter(filter);
    }

    ExportButton = Engine->GetSpeedButton("but_export");
    PrintButton = Engine->GetSpeedButton("but_print");
    ExpandButton = Engine->GetSpeedButton("but_tree_exp");
    CollapseButton = Engine->GetSpeedButton("but_tree_col");
    SortMenu = Engine->GetPopMenu("menu_sort");
    HtmlMenu = Engine->GetPopMenu("menu_html");
    HistoryBackMenu = Engine->GetPopMenu("menu_history_back");
    HistoryPrevMenu = Engine->GetPopMenu("menu_history_prev");
    // A history menu may also open without its command (a speed button's drop-down arrow): it is
    // filled whenever it opens.
    if (HistoryBackMenu)
        HistoryBackMenu->OnBeforePopup = [this] { FillHistoryMenu(true); };
    if (HistoryPrevMenu)
        HistoryPrevMenu->OnBeforePopup = [this] { FillHistoryMenu(false); };
}

void TfrmMain::DoAction(const RHelpAction& action) {
    const TSkCommand commands(action.Command);
    if (commands.Count() == 0)
        return;
    const RCommand& command = commands.Items().front();
    const std::string& name = command.Name;
    const std::string p1 = GetParam(command.Params, 0);
    const std::string p2 = GetParam(command.Params, 1);

    if (name == "load") {
        OpenDocument(p1);
    } else if (name == "load_tree") {
        LoadTree(p2, StrToInt(p1));
    } else if (name == "tree_exp") {
        ExpandTree();
    } else if (name == "tree_col") {
        CollapseTree();
    } else if (name == "export") {
        ExportDoc();
    } else if (name == "add_favorite") {
        AddCurrentToFavorites();
    } else if (name == "del_favorite") {
        DeleteCurrentFavorite();
    } else if (name == "show_history_back") {
        ShowHistoryMenu(true, action.X, action.Y, action.Height);
    } else if (name == "show_history_prev") {
        ShowHistoryMenu(false, action.X, action.Y, action.Height);
    } else if (name == "history") {
        const int position = StrToInt(p1);
        if (Tree)
            Tree->GoHistory(position);
    } else if (name == "fast_find") {
        FindInTree();
    } else if (name == "find_all") {
        ShowFindWindow();
    } else {
        Dialogs().ShowMessage(name);
    }
}

std::string TfrmMain::CurrentDocument() {
    return CurrentDoc;
}

bool TfrmMain::FindInDocument(const std::string& text) {
    if (!Html || !Html->Find(text))
        return false;
    // The view shows the hit as the selection of the focused control, also once the search
    // window has closed.
    Html->Viewer->setFocus(Qt::OtherFocusReason);
    return true;
}

void TfrmMain::ShowFindWindow() {
    if (!FindWindow)
        FindWindow = std::make_unique<TfrmFind>(this, this);
    FindWindow->Execute();
}

void TfrmMain::UnknownObject(const std::string& section) {
    Dialogs().ShowMessage(Ru("Неизвестный контрол:") + section);
}

void TfrmMain::ApplyDocumentState(const std::string& document) {
    // The favorite chosen in the menu was the previous document's: deleting now must not reach it.
    CurrentFavorite.clear();
    CurrentDoc = cp1251::Lower(document);
    HasDoc = PackFileExists(DocName(document));
    if (ExportButton)
        ExportButton->setEnabled(HasDoc);
    if (PrintButton)
        PrintButton->setEnabled(HasDoc);
    if (AddFavoriteItem)
        AddFavoriteItem->setEnabled(HasDoc);
}

void TfrmMain::OpenDocument(const std::string& name) {
    const std::string file = FilePart(name);
    if (!PackFileExists(file)) {
        // The view says what is missing and keeps its document; so does the window.
        if (Html)
            Html->LoadFile(name);
        return;
    }
    if (Tree && Tree->SelectedDocument() != file)
        SelectNode(Tree->FindNodeByDocument(file), true);
    // After the tree's fallback, which opens the first node's document on its way: the state
    // (export, print, favorites) is the state of the document shown at the end.
    ApplyDocumentState(file);
    if (Html)
        Html->LoadFile(name);
}

void TfrmMain::SelectNode(QTreeWidgetItem* node, bool fallback) {
    if (!Tree)
        return;
    if (node) {
        const QScopedValueRollback selecting(SelectingNode, true);
        Tree->setUpdatesEnabled(false);
        for (QTreeWidgetItem* up = node->parent(); up; up = up->parent())
            up->setExpanded(true);
        Tree->SelectNode(node);
        Tree->scrollToItem(node);
        Tree->setUpdatesEnabled(true);
    } else if (fallback && !InFallback) {
        // The first node's click opens its document, which is in the tree: no second fallback.
        const QScopedValueRollback falling(InFallback, true);
        {
            const QScopedValueRollback selecting(SelectingNode, true);
            Tree->SelectFirst();
        }
        Tree->FireClick();
    }
}

void TfrmMain::TreeSelectionMoved() {
    // The view followed a link, or the tree went through its history: the document the window
    // acts on (export, print, favorites) is the one selected now.
    if (SelectingNode || !Tree)
        return;
    const std::string document = Tree->SelectedDocument();
    if (document.empty() || cp1251::EqualNoCase(document, CurrentDoc))
        return;
    ApplyDocumentState(document);
}

void TfrmMain::SetTreeButtons(bool expanded) {
    if (ExpandButton)
        SetShown(ExpandButton, !expanded);
    if (CollapseButton)
        SetShown(CollapseButton, expanded);
}

void TfrmMain::LoadTree(const std::string& file, int sortIndex) {
    if (Tree) {
        const QScopedValueRollback recording(Tree->RecordHistory, false);
        FindTyped.clear();     // the find's places were records of the tree that goes
        SetTreeButtons(false); // a freshly loaded tree is collapsed
        const std::string remembered = Tree->SelectedDocument();
        Tree->LoadTreeFile(file);
        // With nothing selected before there is nothing to keep; the caller chooses what opens.
        if (!remembered.empty())
            SelectNode(Tree->FindNodeByDocument(remembered), true);
    }
    if (SortMenu) {
        for (int i = 0; i < SortMenu->ItemCount(); ++i) {
            SortMenu->ItemAt(i)->setCheckable(true);
            SortMenu->ItemAt(i)->setChecked(false);
        }
        if (sortIndex >= 0 && sortIndex < SortMenu->ItemCount())
            SortMenu->ItemAt(sortIndex)->setChecked(true);
    }
}

void TfrmMain::ExpandTree() {
    if (!Tree)
        return;
    Tree->setUpdatesEnabled(false);
    const std::string remembered = Tree->SelectedDocument();
    Tree->expandAll();
    if (!remembered.empty())
        SelectNode(Tree->FindNodeByDocument(remembered), true);
    Tree->setUpdatesEnabled(true);
}

void TfrmMain::CollapseTree() {
    if (!Tree)
        return;
    Tree->setUpdatesEnabled(false);
    const std::string remembered = Tree->SelectedDocument();
    Tree->collapseAll();
    if (!remembered.empty())
        SelectNode(Tree->FindNodeByDocument(remembered), true);
    Tree->setUpdatesEnabled(true);
}

void TfrmMain::FindInTree() {
    if (!Tree || !TreeFindEdit)
        return;
    const std::string text = TreeFindEdit->Text();
    if (text.empty()) {
        FindTyped.clear();
        return;
    }
    const bool typed = text != FindTyped;
    // A key in the box that changed nothing (an arrow, Shift, F3 whose command ran already)
    // finds nothing; Enter goes on to the next match.
    const bool fromBox = FindKey >= 0;
    if (!typed && fromBox && FindKey != 13)
        return;
    const int selected = Tree->AbsoluteIndex(Tree->Selected());
    // Typing begins on an empty box, or after the reader moved the selection away from the
    // last match: the search starts after the node selected then.
    if (FindTyped.empty() || selected != FindLast) {
        FindAnchor = selected;
        FindLast = selected;
    }
    FindTyped = text;
    if (!typed) {
        // The next match: from the node after the one selected; a longer text typed now
        // starts at this match, so a match it still fits stays.
        QTreeWidgetItem* node = Tree->FindCaption(text, selected);
        if (!node)
            return;
        SelectNode(node, false);
        FindLast = Tree->AbsoluteIndex(node);
        FindAnchor = FindLast - 1;
        return;
    }
    if (QTreeWidgetItem* node = Tree->FindCaption(text, FindAnchor)) {
        SelectNode(node, false);
        FindLast = Tree->AbsoluteIndex(node);
    }
}

void TfrmMain::ExportDoc() {
    // The document shown is the one saved (the tree may show another node when the document is
    // not in it).
    const std::string document =
        !CurrentDoc.empty() ? CurrentDoc : (Tree ? Tree->SelectedDocument() : "");
    if (document.empty())
        return;
    const std::string docName = DocName(document);
    if (!PackFileExists(docName))
        return;
    const std::string target = Dialogs().SaveFileDialog(paths::FileNameOf(docName), "doc", "*.doc");
    if (target.empty())
        return;
    const TPack pack(docName);
    WriteChosenFile(target, pack.View());
}

void TfrmMain::AddCurrentToFavorites() {
    // Without the favorites menu there is nowhere to show a favorite: the function is inactive.
    if (!Tree || !Engine || !FavoritesMenu)
        return;
    const QTreeWidgetItem* node = Tree->currentItem();
    const std::string document = Tree->SelectedDocument();
    if (!node || document.empty())
        return; // a heading is no document to come back to
    Engine->AddFavorite(Tree->CaptionOf(node) + "=load*" + document);
}

void TfrmMain::FavoritesPopup() {
    if (!FavoritesMenu)
        return;
    const std::string command = "load*" + CurrentDoc;
    TSkItem* item = FavoritesMenu->FindByValue(command);
    if (DelFavoriteItem)
        DelFavoriteItem->setEnabled(false);
    FavoritesMenu->UncheckAll();
    if (!HasDoc)
        return;
    if (item) {
        item->setCheckable(true);
        item->setChecked(true);
        if (AddFavoriteItem)
            AddFavoriteItem->setEnabled(false);
        if (DelFavoriteItem)
            DelFavoriteItem->setEnabled(true);
        CurrentFavorite = command;
    } else if (AddFavoriteItem) {
        AddFavoriteItem->setEnabled(true);
    }
}

void TfrmMain::DeleteCurrentFavorite() {
    // An empty text is contained in every entry: without a favorite chosen in the menu nothing
    // is deleted.
    if (!Engine || CurrentFavorite.empty())
        return;
    Engine->DeleteFavorite(CurrentFavorite);
    CurrentFavorite.clear();
}

void TfrmMain::ShowHistoryMenu(bool older, int x, int y, int height) {
    TSkPopMenu* menu = FillHistoryMenu(older);
    if (menu)
        menu->PopupAt(x, y + height);
}

TSkPopMenu* TfrmMain::FillHistoryMenu(bool older) {
    TSkPopMenu* menu = older ? HistoryBackMenu.data() : HistoryPrevMenu.data();
    if (!menu || !Tree)
        return nullptr;
    menu->ClearItems();
    const int count = static_cast<int>(Tree->HistoryCaptions.size());
    // Both lists start at the visit next to the current one: the older ones going back, the
    // newer ones going forward.
    const int step = older ? 1 : -1;
    for (int n = Tree->HistoryPos + step; n >= 0 && n < count; n += step)
        // A heading whose node went with a reloaded tree leads nowhere.
        if (Tree->HistoryLeadsSomewhere(n))
            menu->AddItem(Tree->HistoryCaptions[static_cast<size_t>(n)],
                          "history*" + std::to_string(n), "");
    return menu;
}

QMenu* TfrmMain::HtmlContextMenu() const {
    return HasDoc && HtmlMenu ? HtmlMenu.data() : nullptr;
}

void TfrmMain::ShowHtmlMenu(const QPoint& at) {
    if (auto* menu = dynamic_cast<TSkPopMenu*>(HtmlContextMenu()))
        menu->PopupAt(at.x(), at.y());
}

std::vector<std::string> TfrmMain::StateLines() const {
    std::string document = "document\t" + CurrentDoc;
    std::string tree = "tree\t";
    std::string history = "history";
    if (Tree) {
        if (const QTreeWidgetItem* node = Tree->currentItem())
            tree += Tree->CaptionOf(node);
        tree += "\t" + Tree->SelectedDocument();
        for (const std::string& caption : Tree->HistoryCaptions)
            history += "\t" + caption;
    } else {
        tree += "\t";
    }
    std::string favorites = "favorites";
    if (Engine && Engine->Favorites)
        for (const std::string& entry : *Engine->Favorites)
            favorites += "\t" + entry;
    std::vector<std::string> lines;
    for (const std::string* line : {&document, &tree, &history, &favorites})
        lines.push_back(cp1251::ToUtf8(*line));
    return lines;
}
