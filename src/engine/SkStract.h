#pragma once
// The interpreter of structure files. One engine serves one window and one structure file: it
// reads the file, creates every object it describes in three passes (windows, popup menus, then
// the rest depth first), applies their keys, keeps them in a registry by type, answers lookups by
// name, carries out command strings, builds menus, reports configuration errors, shows the
// optional splash window and saves the window's position.
//
// The implementation is split by concern: SkStract.cpp (build, registry, lookups, errors,
// splash, registry values, positions, resize and maximize), SkObjects.cpp (object types and
// creation), SkProperties.cpp (property keys), SkDispatch.cpp (the action dispatcher), SkMenus.cpp
// (menus, favorites, history).

#include "archive/PakIniFile.h"
#include "archive/Utils.h"
#include "commands/HelpAction.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class QObject;
class QRect;
class QWidget;
class QMouseEvent;
class TSkForm;
class TSkSkin;
class TSkButton;
class TSkSpeedButton;
class TSkPanel;
class TParentPanel;
class TSkSplitter;
class TSkLabel;
class TSkTrackBar;
class TSkListBox;
class TSkScrollBox;
class TSkPopMenu;
class TSkEditBox;
class TSkCheckBox;
class TSkRadioButton;
class TSkProgressBar;
class TSkComboBox;
class TSkTree;
class TSkTreeEx;
class TSkHtml;
class TSkSpinEdit;
class TSkItem;
class TSplashWindow;
struct TBuildPlan;
enum class TWindowState;

using TUnknownObjectHandler = std::function<void(QWidget* parent, const std::string& name,
                                                 const TStrings& lines, const std::string& type)>;

class TSkStract {
public:
    TSkStract(TSkForm* form, const std::string& structFile);
    ~TSkStract();
    TSkStract(const TSkStract&) = delete;
    TSkStract& operator=(const TSkStract&) = delete;

    TSkForm* Form;
    std::unique_ptr<TPakIniFile> Structure;
    int PageIndex = 0;
    bool ReportErrors = true;
    bool SavePos = false;
    bool SplashCloseAuto = true;
    std::string RegistryPath;
    std::string HelpId;
    int ProgressStep = 1;
    std::unique_ptr<TSkSkin> Skin;
    std::function<void(const RHelpAction&)> OnAction;
    TUnknownObjectHandler OnUnknownObject;
    std::string FavoriteMenus;
    std::unique_ptr<TStrings> Favorites;
    // The window's "tab_order": object names separated by ";" that Tab visits first, in this
    // order; the other controls follow in the order the structure file made them.
    std::string TabOrder;

    // Build and life cycle
    void LoadStructure();
    void Activate();

    // Registry and lookups. Names compare without regard to Latin letter case.
    const std::vector<QPointer<QObject>>& AllObjects() const { return All; }
    // The objects of one type keyword ("panel"), in creation order.
    const std::vector<QPointer<QObject>>& ObjectsOf(const std::string& keyword) const;
    QObject* GetControl(const std::string& name);
    QObject* GetComponent(const std::string& name, const std::string& keyword);
    // The object of that name and type keyword as class T; none (reported) when there is none.
    template <typename T> T* Lookup(const std::string& name, const std::string& keyword) {
        return dynamic_cast<T*>(GetComponent(name, keyword));
    }
    TSkButton* GetButton(const std::string& name);
    TSkSpeedButton* GetSpeedButton(const std::string& name);
    TSkPanel* GetPanel(const std::string& name);
    TParentPanel* GetParentPanel(const std::string& name);
    TSkSplitter* GetSplitter(const std::string& name);
    TSkLabel* GetLabel(const std::string& name);
    TSkTrackBar* GetTrackBar(const std::string& name);
    TSkListBox* GetListBox(const std::string& name);
    TSkScrollBox* GetScrollBox(const std::string& name);
    TSkPopMenu* GetPopMenu(const std::string& name);
    TSkEditBox* GetEditBox(const std::string& name);
    TSkRadioButton* GetRadioButton(const std::string& name);
    TSkProgressBar* GetProgressBar(const std::string& name);
    TSkComboBox* GetComboBox(const std::string& name);
    TSkTree* GetTree(const std::string& name);
    TSkTreeEx* GetTreeEx(const std::string& name);
    TSkHtml* GetHtml(const std::string& name);
    TSkComboBox* FindComboByCommand(const std::string& command);
    TSkSpeedButton* FindSpeedButtonByCommand(const std::string& command,
                                             const std::string& parameter);
    // The type an object was registered under (an index of TObjectTypes); -1 when it is not one
    // of the engine's.
    int TypeOf(const QObject* object) const;
    // Its type keyword; empty when it is not one of the engine's.
    std::string TypeKeywordOf(const QObject* object) const;
    // The structure-file section an object was made from (for --dump).
    std::string SectionOf(const QObject* object) const;

    // The configuration error dialog: the structure file's name and the text. While a build runs
    // (TCollectedReports) the texts are kept, each once, and shown in one dialog when it ends.
    void ReportError(const std::string& text);

    // Registry values below RegistryPath
    void WriteReg(const std::string& name, const std::string& text);
    std::string ReadReg(const std::string& name);
    void SavePosition();
    void RestorePosition();

    // Splash window
    void ShowSplash(const std::string& specification);
    void StepProgress();
    void CloseSplash();

    void SuspendImages();
    void ResumeImages();

    // Objects and keys
    QWidget* MakeObject(QWidget* parent, const std::string& section, const std::string& type);
    void SetProperty(QObject* control, const std::string& section, const std::string& type);
    void ApplyLayoutKeys(QWidget* control, const std::string& section, const std::string& type);
    void RegisterHotKeys(const std::string& section);

    // Dispatcher
    void Dispatch(const RHelpAction& action);
    void RunCommand(const std::string& text);
    // Runs the window's own action, which runs as the window opens with no click of the reader.
    void RunWindowAction(const std::string& text);
    // Whether another window may open now: windows opened by windows' own actions are bounded
    // in number for each chain of them (the first refusal says so).
    static bool MayOpenWindow(const std::string& shownName);
    void ClickControl(QObject* sender);
    void KeyControl(QObject* sender, int key, int shift);
    void TreeExItemChanged(QObject* sender, QObject* item);

    // Menus, favorites, history
    void BuildMenu(TSkPopMenu* menu, const std::string& section);
    bool RefreshHistoryItems(TSkPopMenu* menu);
    void AddFavorite(const std::string& entry);
    void DeleteFavorite(const std::string& text);
    void ReadFavorite();
    void SaveFavorites(bool freeList);

    // The Tab order over the controls this engine made (TabOrder first); run after the build.
    void ApplyTabOrder();
    // The widgets Tab stops at for one object, in order: the object itself when it takes the
    // focus by Tab, else its parts that do (an HTML view's viewer), leaving out other objects.
    std::vector<QWidget*> TabStopsOf(QObject* object) const;

    // Layout handlers
    void ResizeStart();
    void LayoutChanged(int width, int height);
    void MaximizeToggling(TWindowState current);

private:
    friend class TCollectedReports;
    int CollectingReports = 0;          // nesting of TCollectedReports
    std::vector<std::string> Collected; // their reports, in order, each once
    void ShowCollectedReports();

    void Register(QObject* object, int type, const std::string& section);
    // Creates the plan's objects in its order, each inside its owner.
    void BuildFromPlan(const TBuildPlan& plan);
    void ApplyButtonGroups(bool maximized);
    // A change of the favorites is stored at once, not only when the engine goes: a run that
    // does not end normally keeps them. Not while they are being read back.
    void StoreChangedFavorites();
    bool ReadingFavorites = false;

    std::vector<QPointer<QObject>> All;
    std::vector<std::vector<QPointer<QObject>>> Lists; // by type, as TObjectTypes numbers them
    std::vector<std::string> Sections;                 // parallel to All
    std::vector<int> Types;                            // parallel to All
    // Where each object stands in All: --dump and the dispatcher ask per object, and a scan
    // made that quadratic in the number of sections. An entry can outlive its object (a
    // container took it along), so a hit is checked against All.
    std::unordered_map<const QObject*, size_t> Positions;
    static constexpr size_t NotRegistered = static_cast<size_t>(-1);
    // The index in All of a registered, living object; NotRegistered otherwise.
    size_t PositionOf(const QObject* object) const;
    TStrings WorkList;    // "section=master" items of the build passes
    std::string FormName; // lower-cased
    std::unique_ptr<TSplashWindow> Splash;
    int DispatchDepth = 0;
    bool DispatchStopped = false; // a command loop was cut: the enclosing commands stop too
    // The frame's painting is held by this engine (build, resize, destruction); held once at most,
    // so a resize notification without a start never releases another holder's suspension.
    bool PaintHeld = false;
    void HoldPaint();
    void ReleasePaint();
    // Handlers given to the form expire with the engine: the form outlives it.
    std::shared_ptr<int> Alive = std::make_shared<int>(0);
};

// While one lives, the engine's reports are collected; when the outermost one ends they are shown
// in one dialog: a window that misses many objects says so once, listing them, instead of one
// dialog per lookup. The engine's build holds one; a window that looks its objects up after the
// build holds one around both.
class TCollectedReports {
public:
    explicit TCollectedReports(TSkStract& engine);
    ~TCollectedReports();
    TCollectedReports(const TCollectedReports&) = delete;
    TCollectedReports& operator=(const TCollectedReports&) = delete;

private:
    TSkStract& Engine;
};

// A saved window place that this machine's screens (their available areas) can show: its size
// is a window's (neither degenerate nor absurd) and its title strip lies on one of the screens,
// far enough to be grabbed. With no screens known any window-sized place is usable.
bool UsableSavedBounds(const QRect& bounds, const std::vector<QRect>& screens);
