// The players: "media" (sound and video) and "flash" (movies), with their actions.

#include "engine/SharedKeys.h"
#include "engine/types/TypeSupport.h"

#include "SkinControl/SkSimple.h"
#include "archive/Utils.h"
#include "players/SkFlash.h"
#include "players/SkMedia.h"

#include <algorithm>
#include <string>

namespace {

void RegisterMedia(TObjectTypes& types) {
    using T = TSkMedia;
    TObjectDescriptor& d = types.Add("media");
    d.Make = [](TSkStract& engine, QWidget* parent, const std::string& section) -> QObject* {
        // Never shown: its video, when it has one, fills the parent.
        auto* media = new T(parent);
        SetComponentName(media, section);
        TSkStract* e = &engine;
        media->OnAction = [e](const RHelpAction& action) { e->Dispatch(action); };
        return media;
    };
    AddSharedKeys(d.Keys, {"anchor"});
    d.Keys["load"] = ForControl<T>(
        [](TSkStract&, T* media, const std::string& v) { media->LoadMedia(ProgramDir() + v); });
    d.Keys["track_bar"] = ForControl<T>([](TSkStract& e, T* media, const std::string& v) {
        if (TSkTrackBar* bar = e.GetTrackBar(v))
            media->BindTrackBar(bar);
    });
}

TSkMedia* MediaOf(TSkStract& e, const TActionCall& c) {
    return e.Lookup<TSkMedia>(c.P1, "media");
}

// A command that calls one operation of the media player named by p1.
template <void (TSkMedia::*Operation)()> void OnMedia(TSkStract& e, const TActionCall& c) {
    if (TSkMedia* media = MediaOf(e, c))
        (media->*Operation)();
}

void RegisterMediaActions(TObjectTypes& types) {
    types.AddActions(RunnerOf({
        {"media_load",
         [](TSkStract& e, const TActionCall& c) {
             if (TSkMedia* media = MediaOf(e, c))
                 media->LoadMedia(c.P2);
         }},
        {"media_play", OnMedia<&TSkMedia::PlayMedia>},
        {"media_pause", OnMedia<&TSkMedia::PauseMedia>},
        {"media_stop", OnMedia<&TSkMedia::StopMedia>},
    }));
}

void RegisterFlash(TObjectTypes& types) {
    using T = TSkFlash;
    TObjectDescriptor& d = types.Add("flash");
    d.Container = true;
    d.Make = [](TSkStract& engine, QWidget* parent, const std::string& section) -> QObject* {
        auto* flash = CreateControl<T>(parent, section);
        TSkStract* e = &engine;
        // The movie's FSCommands are command strings like a document's command links.
        flash->OnAction = [e](const RHelpAction& action) { e->Dispatch(action); };
        return flash;
    };
    AddSharedKeys(d.Keys, {"anchor"});
    d.Keys["loop"] = ForControl<T>([](TSkStract&, T* flash, const std::string& value) {
        flash->SetLoop(TextToBool(value, false));
    });
    d.Keys["load"] = ForControl<T>([](TSkStract&, T* flash, const std::string& value) {
        flash->LoadMovie(ProgramPath(value), true);
    });
    d.Keys["track_bar"] = ForControl<T>([](TSkStract& e, T* flash, const std::string& value) {
        if (TSkTrackBar* bar = e.GetTrackBar(value))
            flash->BindTrackBar(bar);
    });

    types.AddActions(RunnerOf({
        {"flash_view",
         [](TSkStract& e, const TActionCall& c) {
             if (T* flash = e.Lookup<T>(c.P1, "flash"))
                 flash->ViewExternally();
         }},
        {"flash_load",
         [](TSkStract& e, const TActionCall& c) {
             if (T* flash = e.Lookup<T>(c.P1, "flash")) {
                 flash->LoadMovie(c.P2);
                 flash->Play();
             }
         }},
        {"flash_pause",
         [](TSkStract& e, const TActionCall& c) {
             T* flash = e.Lookup<T>(c.P1, "flash");
             if (!flash)
                 return;
             if (flash->Playing()) {
                 flash->Stop();
             } else {
                 flash->GotoFrame(std::max(0, flash->FrameNum() - 1));
                 flash->Play();
             }
         }},
        {"flash_play",
         [](TSkStract& e, const TActionCall& c) {
             if (T* flash = e.Lookup<T>(c.P1, "flash"))
                 flash->Play();
         }},
        {"flash_stop",
         [](TSkStract& e, const TActionCall& c) {
             if (T* flash = e.Lookup<T>(c.P1, "flash")) {
                 flash->Stop();
                 flash->SetFrameNum(0);
             }
         }},
    }));
}

} // namespace

void RegisterPlayerTypes(TObjectTypes& types) {
    RegisterMedia(types);
    RegisterMediaActions(types);
    RegisterFlash(types);
}
