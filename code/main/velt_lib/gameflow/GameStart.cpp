// Starting and ending a game and the game state an update follows: the hero's death, the end asked for and the
// autosave that follows an arrival.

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

// The script global of that name called with the argument (none: without), unless it is nil; its failure (a
// value that is no function among them) stops the game's scripts.
void CallIfDefined(const char* name, const char* argument = nullptr) {
    if (!ScriptGlobalIsSet(name)) return;
    const int status = argument ? CallScriptFunction(name, argument) : CallScriptFunction(name);
    if (status != 0) console->SetScriptError();
}

}  // namespace

void GameManager::StartGame(const InputFrame& input, const char* location) {
    input.SpendKeys();
    input.SpendMouse();
    frameClock.SetTimeScale(1.0);
    ShowLoadScreen(kLoadScreen, 2, "C_DrawTextWait");
    FreeLocations();
    // A new game's task and speaker lists start empty.
    ClearTasksWindow();
    quests.ReloadAll();
    dialogs.ReloadAll();
    if (session.EditorMode()) {
        LoadLocation(location, 0, 0, nullptr, false);
        return;
    }
    session.SetStartLocation(location);
    // "TerrainLoad" without a name loads the kept location once the intro is over.
    CallIfDefined("Intro", "TerrainLoad");
}

void GameManager::EndGame(const InputFrame& input) {
    session.RequestEndGame(false);
    ShowLoadScreen(kLoadScreen, 2, "C_DrawTextWait");
    FreeLocations();
    session.PlayOutro(input);
    if (!session.Media().mainTheme.empty()) PlayMusicFile(session.Media().mainTheme.c_str(), 1, 0);
    CallIfDefined("Menu");
}

bool GameManager::UpdateGameState(const InputFrame& input) {
    if (Current()) {
        const GameObject* hero = GetHero();
        const bool dead = hero && hero->IsDead();
        if (dead != session.HeroDead()) session.SetHeroDead(dead, dead ? 1.0f : 0.0f);
    }
    if (session.EndGameRequested()) {
        EndGame(input);
        return false;
    }
    if (session.AutoSaveCountdown() > 0 && Current() && locationUpdateEnabled && locationRenderEnabled) {
        if (session.CountDownAutoSave()) {
            const std::string file = folders.GetSaveDir(true) + "auto_save.sav";
            SaveGame(file.c_str(), "zor.autoSave", true);
        }
    }
    return true;
}
