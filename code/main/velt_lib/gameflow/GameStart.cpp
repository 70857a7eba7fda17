// Starting and ending a game, the hero's death, the movies and the autosave that follows an arrival.

#include <algorithm>

#include "audio/SoundManager.h"
#include "audio/SoundSystem.h"
#include "foundation/AppState.h"
#include "foundation/Console.h"
#include "foundation/FrameClock.h"
#include "foundation/InputFrame.h"
#include "foundation/Keyboard.h"
#include "foundation/Local.h"
#include "gameflow/Dialogs.h"
#include "gameflow/FullscreenVideo.h"
#include "gameflow/GameManager.h"
#include "gameflow/Quests.h"
#include "gameflow/Talk.h"
#include "gameflow/WorldState.h"
#include "graphics/Background.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "location/Location.h"
#include "location/LocationHooks.h"
#include "location/LocationLook.h"
#include "objects/GameObject.h"
#include "script/ScriptCallOuts.h"
#include "script/ScriptHost.h"

namespace {

const char kLoadScreen[] = "data\\bitmap\\load_screen";
constexpr uint32_t kDeathTint = 0x77773333;
constexpr uint32_t kDeathTextColour = 0xFFF5E0AA;
constexpr float kDeathTextSeconds = 50000.0f;

// The script function of that name with the argument (none: without), when defined; its failure stops the
// game's scripts.
void CallIfDefined(const char* name, const char* argument = nullptr) {
    if (!ScriptFunctionExists(name)) return;
    const int status = argument ? CallScriptFunction(name, argument) : CallScriptFunction(name);
    if (status != 0) console->SetScriptError();
}

}  // namespace

void GameManager::StartGame(const InputFrame& input, const char* location) {
    input.SpendKeys();
    input.SpendMouse();
    frameClock.timeScale = 1.0;
    ShowLoadScreen(kLoadScreen, 2, "C_DrawTextWait");
    FreeLocations();
    // A new game's task and speaker lists start empty.
    ClearTasksWindow();
    quests.ReloadAll();
    dialogs.ReloadAll();
    if (editorFlag) {
        LoadLocation(location, 0, 0, nullptr, false);
        return;
    }
    SetStartLocation(location);
    // "TerrainLoad" without a name loads the kept location once the intro is over.
    CallIfDefined("Intro", "TerrainLoad");
}

void GameManager::EndGame(const InputFrame& input) {
    endGameRequested = false;
    ShowLoadScreen(kLoadScreen, 2, "C_DrawTextWait");
    FreeLocations();
    PlayMovie(input, media.outroAvi.c_str(), media.outroSound.c_str());
    if (!media.mainTheme.empty()) PlayMusicFile(media.mainTheme.c_str(), 1, 0);
    CallIfDefined("Menu");
}

void GameManager::SetHeroDead(bool dead, float fadeSeconds) {
    if (dead == heroDead) return;
    heroDead = dead;
    if (dead) {
        background.SetFade(kDeathTint, fadeSeconds);
        if (locationHooks.hudText)
            locationHooks.hudText(localTable.Get("msg.heroIsDead", false), kDeathTextSeconds, kDeathTextColour, false,
                                  nullptr);
        return;
    }
    background.SetFade(background.fadeColor & 0x00FFFFFFu, fadeSeconds);
    if (locationHooks.hudText) locationHooks.hudText(nullptr, -1.0f, 0xFFFFFFFFu, false, nullptr);
}

void GameManager::PlayMovie(const InputFrame& input, const char* avi, const char* sound) {
    // Whatever sounds stops first: the positional sources, every sample channel, the music and the speech.
    soundSystem.Clear();
    StopSample(-1);
    StopMusicStream();
    StopSpeech();
    if (!avi || !*avi || ConfigNoAvi() || !renderDevice) return;
    ShowLoadScreen(nullptr, 2);
    if (sound && *sound) PlaySpeech(localTable.MakePath(sound).c_str(), 0);
    // Full screen, the movie plays in the smallest mode of at least 640 x 480 in the running colour depth,
    // the textures kept; the running mode comes back afterwards, textures, fonts and tiles reloaded. A window
    // keeps its size. The movie's mode is never written to the video settings: a game that ends during the
    // movie starts again in the player's mode.
    const int32_t previousMode = renderDevice ? renderDevice->mode : -1;
    bool modeChanged = false;
    if (previousMode >= 0) {
        uint32_t width = 640, height = 480;
        int32_t depth = videoBitDepth;
        const int32_t movieMode = FindBestDisplayMode(&width, &height, &depth);
        modeChanged = movieMode >= 0 && ChangeDisplayMode(movieMode, videoFsaa, false, false);
    }
    // A band of 640 x 320 in the middle of the screen (the whole screen when it is smaller).
    const int screenWidth = static_cast<int>(GetScreenWidth());
    const int screenHeight = static_cast<int>(GetScreenHeight());
    const int left = std::max(0, (screenWidth - 640) / 2);
    const int top = std::max(0, (screenHeight - 320) / 2);
    PlayAviFullscreen(input, avi, directSound, left, top, screenWidth - 2 * left, screenHeight - 2 * top);
    StopSpeech();
    if (modeChanged) ChangeDisplayMode(previousMode, videoFsaa, true, false);
}

bool GameManager::UpdateGameState(const InputFrame& input) {
    if (Current()) {
        const GameObject* hero = GetHero();
        const bool dead = hero && hero->IsDead();
        if (dead != heroDead) SetHeroDead(dead, dead ? 1.0f : 0.0f);
    }
    if (endGameRequested) {
        EndGame(input);
        return false;
    }
    if (autoSaveCountdown > 0 && Current() && locationUpdateEnabled && locationRenderEnabled) {
        if (--autoSaveCountdown == 0) {
            const std::string file = GetSaveDir(true) + "auto_save.sav";
            SaveGame(file.c_str(), "zor.autoSave", true);
        }
    }
    return true;
}
