// "image", "gif" and "pic", and the img_* commands.

#include "engine/types/TypeSupport.h"

#include "SkinControl/SkPictures.h"
#include "SkinControl/SkPopMenu.h"
#include "SkinControl/SkSkin.h"
#include "SkinControl/SkinFile.h"
#include "engine/SharedKeys.h"
#include "engine/SkHelpers.h"
#include "forms/SkForm.h"
#include "platform/Theme.h"
#include "viewer/SkHtml.h"

#include <QContextMenuEvent>
#include <QPointer>

#include <cmath>

namespace {

// A press on a picture drags a window whose "moving" is on.
void DragWindowOnPress(TSkStract& engine, TSkControlData* control) {
    // The form is read when the hook is set, and each press is passed to its FormMouseDown.
    TSkForm* form = engine.Form;
    control->Events.OnMouseDown = [form](QMouseEvent* event) { form->FormMouseDown(event); };
}

// "max_scale" and "min_scale": per cent.
double PerCent(const std::string& value) {
    // "150" gives 1.5 and "50" gives 0.5; the text is parsed as a whole number first.
    return StrToInt(value) / 100.0;
}

void AddImage(TObjectTypes& types) {
    using T = TSkImage;
    TObjectDescriptor& d = types.Add("image");
    d.Make = [](TSkStract& engine, QWidget* parent, const std::string& section) -> QObject* {
        auto* image = CreateControl<T>(parent, section);
        // A click runs the image's action through the ClickFiresAction handler set below.
        image->Events.OnClick = ClickHook(engine, image);
        return image;
    };
    AddSharedKeys(d.Keys, {"anchor", "action"});
    d.Keys["load"] =
        ForControl<T>([](TSkStract&, T* i, const std::string& v) { i->LoadPicture(v); });
    d.Keys["scale"] = ForControl<T>(
        [](TSkStract&, T* i, const std::string& v) { i->SetScale(TextToBool(v, false)); });
    d.Keys["max_scale"] =
        ForControl<T>([](TSkStract&, T* i, const std::string& v) { i->MaxScale = PerCent(v); });
    d.Keys["min_scale"] =
        ForControl<T>([](TSkStract&, T* i, const std::string& v) { i->MinScale = PerCent(v); });
    d.Keys["center"] = ForControl<T>([](TSkStract&, T* i, const std::string& v) {
        i->Center = TextToBool(v, false);
        i->update();
    });
    // False removes the press hook, undoing an earlier "move".
    d.Keys["move"] = ForControl<T>([](TSkStract& e, T* i, const std::string& v) {
        if (TextToBool(v, false))
            DragWindowOnPress(e, i);
        else
            i->Events.OnMouseDown = nullptr;
    });
    // An unknown menu name leaves the image's context menu as it was.
    d.Keys["menu"] = ForControl<T>([](TSkStract& e, T* image, const std::string& v) {
        TSkPopMenu* found = e.GetPopMenu(v);
        if (!found)
            return;
        const QPointer<TSkPopMenu> menu(found);
        image->setContextMenuPolicy(Qt::CustomContextMenu);
        // The connection's context object is the image, so the connection ends with the image. The
        // QPointer makes it do nothing once the menu is gone.
        QObject::connect(image, &QWidget::customContextMenuRequested, image,
                         [&e, image, menu](const QPoint& at) {
                             if (!menu)
                                 return;
                             // The click point is mapped to screen coordinates, and the menu's
                             // history items are refreshed before it pops up there.
                             const QPoint screen = image->mapToGlobal(at);
                             GuardedCall([&] {
                                 e.RefreshHistoryItems(menu);
                                 menu->PopupAt(screen.x(), screen.y());
                             });
                         });
    });
    // "scale" fits at once, with the limits read so far: the fit is made again with all of them.
    d.AfterKeys = [](TSkStract&, QObject* object) {
        if (auto* image = dynamic_cast<T*>(object))
            image->FitAfterKeys();
    };
    d.Click = ClickFiresAction<T>;
}

// A gif always drags the window on a press; it has no "move" key to turn that off.
void AddGif(TObjectTypes& types) {
    using T = TSkGif;
    TObjectDescriptor& d = types.Add("gif");
    d.Make = [](TSkStract& engine, QWidget* parent, const std::string& section) -> QObject* {
        auto* gif = CreateControl<T>(parent, section);
        DragWindowOnPress(engine, gif);
        return gif;
    };
    AddSharedKeys(d.Keys, {"anchor"});
    d.Keys["load"] = ForControl<T>([](TSkStract&, T* g, const std::string& v) { g->LoadGif(v); });
}

// The picture of that name in the engine's skins, the window's first.
QPixmap SkinPictureOf(TSkStract& engine, const std::string& name) {
    // Without a skin, or when no entry's link has the name, the result is a null pixmap. Otherwise
    // the first entry in SkinEntries order that has the picture wins.
    if (!engine.Skin)
        return {};
    for (const AExEngine& entry : engine.Skin->SkinEntries())
        if (entry.Link)
            if (QPixmap found = entry.Link->Picture(name); !found.isNull())
                return found;
    return {};
}

void AddPic(TObjectTypes& types) {
    using T = TSkPic;
    TObjectDescriptor& d = types.Add("pic");
    d.Make = [](TSkStract& engine, QWidget* parent, const std::string& section) -> QObject* {
        auto* pic = CreateControl<T>(parent, section);
        DragWindowOnPress(engine, pic);
        TSkStract* e = &engine;
        // The pic asks for skin pictures through this callback, so it sees the engine's skin as it
        // is at each call.
        pic->SkinPicture = [e](const std::string& name) { return SkinPictureOf(*e, name); };
        return pic;
    };
    AddSharedKeys(d.Keys, {"anchor", "skin"});
}

// Every img_* command finds its image by p1, looked up with the "image" keyword.
TSkImage* ImageOf(TSkStract& e, const TActionCall& c) {
    return e.Lookup<TSkImage>(c.P1, "image");
}

} // namespace

void RegisterPictureTypes(TObjectTypes& types) {
    AddImage(types);
    AddGif(types);
    AddPic(types);
    types.AddActions(RunnerOf({
        {"img_load",
         [](TSkStract& e, const TActionCall& c) {
             if (TSkImage* image = ImageOf(e, c))
                 image->LoadPicture(c.P2);
         }},
        {"img_save_as",
         [](TSkStract& e, const TActionCall& c) {
             if (TSkImage* image = ImageOf(e, c))
                 image->SavePictureAs();
         }},
        {"img_wallpaper",
         [](TSkStract& e, const TActionCall& c) {
             if (TSkImage* image = ImageOf(e, c))
                 image->SetAsWallpaper();
         }},
        {"img_visible",
         [](TSkStract& e, const TActionCall& c) {
             // p2 gives the visibility, with true passed as TextToBool's default.
             if (TSkImage* image = ImageOf(e, c))
                 SetShown(image, TextToBool(c.P2, true));
         }},
        {"img_print",
         [](TSkStract& e, const TActionCall& c) {
             // The picture alone on a page of a hidden view, as the print preview shows pages.
             if (TSkImage* image = ImageOf(e, c); image && !image->PictureName.empty())
                 PreviewHiddenPage(e, image->parentWidget(), image->PictureName,
                                   [image](TSkHtml& page) {
                                       // The page holds one img element pointing at the picture's
                                       // name; an image without a picture name was skipped above.
                                       page.LoadText("<img src=\"" + image->PictureName + "\">");
                                   });
         }},
    }));
}
