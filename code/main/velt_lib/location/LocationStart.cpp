// Entering and leaving a location, its names, its music and the footsteps on its ground.

#include <string>

#include "audio/SoundManager.h"
#include "audio/SoundSystem.h"
#include "audio/StepSounds.h"
#include "foundation/Local.h"
#include "graphics/Background.h"
#include "location/Location.h"
#include "location/LocationHooks.h"

namespace {

// Opaque, red 255, green 187, blue 85.
constexpr uint32_t kTitleColour = 0xFFFFBB55;
constexpr int kEndlessMusic = 10000000;

// The localised text of prefix + name, quietly: false when the texts have none.
bool LocalText(const char* prefix, const char* name, std::string* out) {
    // Built as a string: a long name is looked up whole.
    const char* text = localTable.Get((std::string(prefix) + name).c_str(), true);
    if (!text) return false;
    *out = text;
    return true;
}

void SetNames(const char* text, std::string* name, std::string* local, bool* hasLocal, const char* prefix) {
    name->clear();
    local->clear();
    *hasLocal = false;
    if (!text) return;
    *name = text;
    *hasLocal = LocalText(prefix, text, local);
}

}  // namespace

void Location::Start() {
    // The location is heard from where its own camera looks: the scene's camera may still be the last view's.
    soundSystem.AttachSoundSet(&soundSet, camera.FocusPoint(), camera.Direction());
    background.SetFarPlane(look.fog.distance);
    look.viewChanged = 1;
    goList->RebuildLists();
    goList->OnLocationStartAll();
    Enable(background.MarginsActive());
    if (!music.empty()) PlayMusicFile(music.c_str(), kEndlessMusic, 1);
    SetupLights();
    // Everything is looked at once as the editor sees it (hidden kinds included), then the render list.
    if (!grid.Rects().empty()) {
        const uint8_t editor = locationEditorEnabled;
        locationEditorEnabled = 1;
        placed.renderListDirty = 1;
        placed.RebuildRenderList();
        locationEditorEnabled = editor;
        placed.renderListDirty = 1;
        placed.RebuildRenderList();
    }
    look.viewChanged = 1;

    std::string title;
    const bool hasTitle = LocalText("trnName.", GetName(), &title);
    if (locationHooks.hudText)
        locationHooks.hudText(hasTitle ? title.c_str() : nullptr, -1.0f, kTitleColour, false, nullptr);
}

void Location::Stop() {
    soundSystem.DetachSoundSet(&soundSet);
    background.SetFarPlane(static_cast<float>(fogMax));
    // Its own objects: the location stops after the next one has become current.
    Objects()->OnLocationStopAll();
    if (!music.empty()) FadeOutMusicStream(-300);
    ReleaseLights();
}

void Location::OnDisplayModeChanged() {
    SetupLights();
    look.viewChanged = 1;
    placed.renderListDirty = 1;
}

void Location::SetLocalName(const char* text) { SetNames(text, &name, &localName, &hasLocalName, "trnName."); }

void Location::SetBioName(const char* text) { SetNames(text, &bioName, &localBioName, &hasLocalBioName, "bioName."); }

void Location::SetMusicName(const char* text) { music = text ? text : ""; }

void Location::SetMusic(const char* text) {
    SetMusicName(text);
    if (IsMusicStreamPlaying()) StopMusicStream();
    if (!music.empty()) PlayMusicFile(music.c_str(), kEndlessMusic, 1);
}

int Location::PlayStepSound(const Vector3& position, int groundType, bool running) {
    if (groundType < 0 || groundType >= kNumStepSurfaces) return 0;
    char fileName[StepSound::kNameSize];
    const int gait = running ? 1 : 0;
    // The gait asked for, the other gait of the ground, then walking on GROUND; each ask moves its cycle on.
    const int entries[3] = {2 * groundType + gait, 2 * groundType + 1 - gait, 0};
    for (int entry : entries)
        if (stepSounds[entry].NextFileName(fileName, sizeof fileName))
            return soundSystem.PlayAt(fileName, 0, &position, 500.0f, 1.0f, 1, -8);
    return 0;
}
