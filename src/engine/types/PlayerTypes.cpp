// The players: "media" (sound and video) and "flash" (movies), with their actions.

#include "engine/SharedKeys.h"
#include "engine/types/TypeSupport.h"

#include "SkinControl/SkSimple.h"
#include "archive/Utils.h"
#include "forms/SkForm.h"
#include "players/MovieModule.h"
#include "players/SkFlash.h"
#include "players/SkMedia.h"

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

constexpr char kMedia[] = "media";
constexpr char kFlash[] = "flash";

// A command that calls one operation of the player named by p1.
template <typename T, const char* Keyword, void (T::*Operation)()>
void OnPlayer(TSkStract& e, const TActionCall& c) {
    if (T* player = e.Lookup<T>(c.P1, Keyword))
        (player->*Operation)();
}

// A command that loads the file p2 into the player named by p1.
template <typename T, const char* Keyword, void (T::*Load)(const std::string&)>
void LoadPlayer(TSkStract& e, const TActionCall& c) {
    if (T* player = e.Lookup<T>(c.P1, Keyword))
        (player->*Load)(c.P2);
}

void RegisterMediaActions(TObjectTypes& types) {
    types.AddActions(RunnerOf({
        {"media_load", LoadPlayer<TSkMedia, kMedia, &TSkMedia::LoadMedia>},
        {"media_play", OnPlayer<TSkMedia, kMedia, &TSkMedia::PlayMedia>},
        {"media_pause", OnPlayer<TSkMedia, kMedia, &TSkMedia::PauseMedia>},
        {"media_stop", OnPlayer<TSkMedia, kMedia, &TSkMedia::StopMedia>},
    }));
}

void RegisterFlash(TObjectTypes& types) {
    using T = TSkFlash;
    TObjectDescriptor& d = types.Add("flash");
    d.Container = true;
    // The movie player's web engine takes a second or more to start: it begins before the
    // window's other objects are made.
    d.BeforeBuild = [](TSkStract& engine) { PrestartMovieBackend(engine.Form); };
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
        {"flash_view", OnPlayer<T, kFlash, &T::ViewExternally>},
        {"flash_load", LoadPlayer<T, kFlash, &T::LoadAndPlay>},
        {"flash_pause", OnPlayer<T, kFlash, &T::PauseOrResume>},
        {"flash_play", OnPlayer<T, kFlash, &T::Play>},
        {"flash_stop", OnPlayer<T, kFlash, &T::StopAtFirstFrame>},
    }));
}

} // namespace

void RegisterPlayerTypes(TObjectTypes& types) {
    RegisterMedia(types);
    RegisterMediaActions(types);
    RegisterFlash(types);
}
