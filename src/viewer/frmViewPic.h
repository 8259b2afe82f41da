#pragma once
// The enlarged picture window: a picture link of an essay shows its picture here, through the
// view "html" of "struct_viewpic.txt", sized to the picture when it fits on the screen and
// maximized (topmost, borderless, scrolled by dragging) when it does not. The window's caption
// comes from the picture's ".cap" file. Its own commands: "save_as" (the picture's bytes
// unchanged), "wallpaper", "next" and "prev" across the pictures linked from the same page,
// "zoom_in", "zoom_out", "zoom_fit" (also Ctrl with the wheel or with +, - and 0), and "copy".

#include "forms/SkForm.h"

#include <QImage>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class QLabel;
class TSkHtml;
class TSkStract;

class TfrmViewPic : public TSkForm {
public:
    explicit TfrmViewPic(QWidget* owner);
    ~TfrmViewPic() override;

    QPointer<TSkHtml> PictureView; // "html" of the structure file (or the window's own)
    std::string PictureName;       // as the link gives it
    std::string BaseFile;          // the document that held the link
    // The pictures linked from that document in its order, for "next" and "prev"; the shown one
    // is at Current.
    std::vector<std::string> Pictures;
    int Current = -1;
    double Zoom = 1; // of the shown picture

    // Shows the picture of the link against base (the program folder when empty) and sizes the
    // window for it.
    void ShowFor(const std::string& base, const std::string& picture);
    // The window's action handler: the first command it receives.
    void DoAction(const RHelpAction& action);
    void SavePictureAs();
    void PictureToWallpaper();
    // Shows the picture delta steps on in Pictures; the window keeps its size.
    void Step(int delta);
    // Zoom of the shown picture; 0 fits it into the view.
    void SetZoom(double zoom);
    void CopyPicture();

    TSkStract* Engine() const { return FEngine.get(); }
    // The line that says what the window lacks (none with its structure file).
    QLabel* MessageLine() const { return Missing; }
    // The full name of the picture shown.
    const std::string& FullName() const { return Full; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // While a new picture sizes the window, the window stays centred on its screen.
    void resizeEvent(QResizeEvent* event) override;
    // The size rules need the window laid out: a hidden one applies them when it is shown.
    void showEvent(QShowEvent* event) override;

private:
    // Shows the picture at the zoom and reads its caption.
    void ShowPicturePage(const std::string& picture);
    void ApplySizeRules();
    // Puts the window above others without hiding it, whether or not it is shown yet.
    void KeepAbove();
    std::unique_ptr<TSkStract> FEngine;
    QLabel* Missing = nullptr;
    std::string Full;
    QImage Picture; // decoded once per picture shown
    bool SizePending = false;
    // The zoomed picture stands in the middle of the view: its page's top margin made up to
    // half of the room left above and below it.
    void CentreZoomedPicture();
    bool Zoomed = false;
    double PageTopMargin = 0; // the zoomed page's own
    // Set from a new picture until the events of its showing are done.
    bool CentreOnResize = false;
    void KeepCentredOnScreen();
};

// Opens the picture window modally for a picture link of base, with the pictures linked from the
// same page for stepping, and frees it.
void ShowPicture(const std::string& picture, const std::string& base,
                 const std::vector<std::string>& pictures = {});
// Makes picture links of every document view open the picture window.
void InstallPictureWindow();
