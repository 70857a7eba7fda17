#include "gameflow/GameFrame.h"

#include <cstring>

#include "actors/WalkingPath.h"
#include "audio/AviPlayer.h"
#include "audio/SoundManager.h"
#include "collision/CDO.h"
#include "collision/PathBuffer.h"
#include "device_api/RenderDevice.h"
#include "effects/ModelLayer.h"
#include "effects/Particle.h"
#include "effects/Weather.h"
#include "foundation/AppState.h"
#include "foundation/CommandLine.h"
#include "foundation/Console.h"
#include "foundation/FoundationHooks.h"
#include "foundation/InputFrame.h"
#include "foundation/KeyMap.h"
#include "foundation/Keyboard.h"
#include "foundation/Local.h"
#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "foundation/Random.h"
#include "gameflow/Dialogs.h"
#include "gameflow/GameManager.h"
#include "gameflow/Quests.h"
#include "gameflow/SavedGames.h"
#include "graphics/Background.h"
#include "graphics/BitmapOps.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/ImageLibrary.h"
#include "graphics/Projection.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureCache.h"
#include "graphics/TextureSet.h"
#include "gui/GuiManager.h"
#include "gui_game/GuiHiTech.h"
#include "gui_kit/GuiImage.h"
#include "gui_kit/GuiInputFrame.h"
#include "location/Location.h"
#include "location/LocationLook.h"
#include "lua4/Lua4.h"
#include "platform/files/PathResolver.h"
#include "platform/window/Window.h"
#include "script/BackgroundFunctions.h"
#include "script/ScriptErrorLog.h"
#include "script/ScriptHost.h"
#include "script/ScriptTasks.h"

#include <filesystem>
#include <string>

// The game's start-up, shutdown and stages over the parts that exist: the script host and its tasks, the
// collision-block editor, sound, the background, the game manager (which reads the key map of the
// configuration) with the current location, and the GUI manager, which has no drawn windows yet.

namespace {
constexpr int kKeyBlank = 32;  // held down, it pauses the script tasks
// The developer keys: "nasterisk", "slash", "del".
constexpr int kKeyNumAsterisk = 65, kKeySlash = 130, kKeyDel = 135;
// The veil over the game while the console is open for typing.
constexpr uint32_t kConsoleVeil = 0xB4000000u;
const char* const kMainScript = "data\\lua_scripts\\_main.lua";
constexpr int kSoundChannels = 3;
constexpr int kKeySave = 2, kKeyReload = 3;  // f2, f3
constexpr int32_t kBlockEditor = 2, kBlockEditorToo = 4;
const char* const kRandomTable = "data\\config\\random.bin";

struct ConfigScript {
    const char* option;
    const char* global;
    const char* defaultName;
};
constexpr ConfigScript kConfigScripts[] = {
    {"-config", "qz_config", "config.lua"},
    {"-config_local", "qz_config_local", "config_local.lua"},
    {"-config_local2", "qz_config_local2", "config_local2.lua"},
};

// Without a camera of its own the background looks down on the working plane from above and in front.
void GiveTheEditorAView() {
    if (background.GetCamera().sx != 0 || !renderDevice) return;
    background.SetCameraPlace({0, 150, 150}, {0, -1, -1});
    background.SetReferenceScreen(renderDevice->width, renderDevice->height - backgroundBottomMargin);
}

// Said in the log and on the console: without it a missing game tree shows only a file that cannot be
// opened, or "attempt to call a nil value" every frame.
std::string WorkingFolder() {
    std::error_code error;
    return std::filesystem::current_path(error).string();
}

void ReportMissingDataFolder() {
    std::error_code error;
    if (std::filesystem::is_directory(pathResolver.Resolve("data"), error)) return;
    const std::string folder = WorkingFolder();
    appLog->Printf("No \"data\" folder in the working folder \"%s\": the game starts from its own folder\n",
                   folder.c_str());
    console->Printf("No \"data\" folder in \"%s\"", folder.c_str());
}

void ReportMissingScriptFunctions(const char* mainScript) {
    const std::string folder = WorkingFolder();
    for (const char* function : {"Update", "Render"}) {
        if (ScriptFunctionExists(function)) continue;
        appLog->Printf("The main script \"%s\" defines no %s function (working folder \"%s\")\n", mainScript, function,
                       folder.c_str());
        console->Printf("The main script \"%s\" defines no %s function", mainScript, function);
    }
}

// The collision-block editor's pass: the editing itself, "f2" saves the list file, "f3" reads it again.
void UpdateBlockEditor(const InputFrame& input) {
    cdoList.EditorUpdate(&background, input);
    if (cdoFileName.empty()) return;
    if (input.KeyStruck(kKeySave)) {
        const bool saved = SaveCDOFile(cdoFileName.c_str(), nullptr);
        platform::ShowNativeMessageBox(saved ? "Bryly: zapisano!" : "Bryly: plik cdo.dat tylko do odczytu!", "Message",
                                       !saved);
        // The message box stopped the clock of the frame.
        if (foundationHooks.resetFrameTimer) foundationHooks.resetFrameTimer();
    }
    if (input.KeyStruck(kKeyReload)) LoadCDOFile(cdoFileName.c_str());
}

}  // namespace

int32_t gameEditorMode = 0;
uint8_t updateObjectsFlag = 1;

namespace {

TextureSet* healthBarSprite = nullptr;

}  // namespace

bool BindHealthBar() {
    if (!healthBarSprite || healthBarSprite->Count() == 0) return false;
    healthBarSprite->Bind(0);
    return true;
}

bool InBlockEditor() { return gameEditorMode == kBlockEditor || gameEditorMode == kBlockEditorToo; }

void GameInit() {
    ReportMissingDataFolder();
    // The configuration scripts are only named here: the main script decides whether to run them.
    for (const ConfigScript& config : kConfigScripts) {
        if (FindArg(config.option))
            lua4::PushString(luaState, FindArgValue(config.option));  // nil when the name is missing
        else
            lua4::PushString(luaState, config.defaultName);
        lua4::SetGlobal(luaState, config.global);
    }
    if (FindArg("-lang") && FindArgValue("-lang")) SetLanguageCode(FindArgValue("-lang"));
    localTable.Init();
    cheatMode = FindArg("-cheat") ? 1 : 0;
    if (languageCode) {
        lua4::PushString(luaState, languageCode);
        lua4::SetGlobal(luaState, "qz_language");
    }
    // Without an audio device the manager stays unready and every sound call is quietly ignored.
    SoundInit(nullptr, nullptr, true, kSoundChannels);
    if (!detourPathBuffer) detourPathBuffer = NewPathBuffer(kSharedPathPoints);
    RegisterScriptClasses();
    RegisterFactoryClasses();
    gui.Init();
    game.LoadConfig();
    LoadWalkPointMarker("data\\models\\dev\\walk_point\\walk_point.mdl");
    LoadWalkPointDirModel("data\\models\\dev\\walk_point\\walk_point_a.mdl");
    randomTable.Load(kRandomTable);
    if (!healthBarSprite) healthBarSprite = new TextureSet();
    healthBarSprite->Parse("data\\bitmap\\hpbar");
    // From here on the global background is the scene's: its loads keep to the camera and the location.
    background.Reset(1.0f);
    // "-luamain" without a file name runs no main script at all.
    const char* mainScript = FindArgValue("-luamain");
    if (!FindArg("-luamain") || mainScript) {
        RunScriptFile(luaState, mainScript ? mainScript : kMainScript);
        ReportMissingScriptFunctions(mainScript ? mainScript : kMainScript);
    }
    LoadPendingTextures();
    if (FindArg("-cdoeditor")) {
        gameEditorMode = kBlockEditor;
        // A list file named on the command line wins over one the main script loaded.
        const char* file = FindArgValue("-cdoeditor");
        if (file && file[0] != '-') {
            if (std::strlen(file) <= kMaxCDOFileName) {
                LoadCDOList(file);
            } else if (console) {
                console->Printf("-cdoeditor: the file name is too long");
            }
        }
        GiveTheEditorAView();
    }
}

void GameShutdown() {
    // A video still playing lets go of its file, its sound thread and its device objects first.
    if (activeAviPlayer) activeAviPlayer->Close();
    game.Shutdown();
    quests.Clear();
    dialogs.Clear();
    gui.Clear();
    if (healthBarSprite) healthBarSprite->Release();
    healthBarSprite = nullptr;
    SoundDone();
    keyMap.Clear();
    randomTable.Free();
    localTable.Clear();
    SetLanguageCode(nullptr);
    FreeCDOs();
    gameEditorMode = 0;
    FreePathBuffer(detourPathBuffer);
    detourPathBuffer = nullptr;
    faceImages.Free();
    balloonImages.Free();
    modelLayers.Clear();
    FreeWalkPointMarkers();
}

void FrameDriver::Step() {
    if (CurrentLocation() && !InBlockEditor()) CurrentLocation()->Step();
}

void FrameDriver::Update(const InputFrame& input) {
    const bool stoppedBefore = console->GetState() == Console::kScriptError;
    const uint64_t loggedBefore = ScriptErrorLogEntries();
    const uint64_t reportedBefore = lua4::ReportedErrors(luaState);
    // The game update: the console's keys, the script "Update" and the tasks, while the console is neither
    // open for typing nor showing a script error.
    console->HandleKeys(input);
    if (console->GetState() != Console::kTyping && console->GetState() != Console::kScriptError) {
        if (InBlockEditor())
            UpdateBlockEditor(input);
        else if (CallScriptFunction("Update") != 0)
            console->SetScriptError();
        if (!input.KeyDown(kKeyBlank) && RunTasks() != 0) console->SetScriptError();
    }
    // The game frame follows: the world moves only while the console is closed.
    if (console->GetState() == Console::kClosed) {
        if (!InBlockEditor()) UpdateWorld(input);
        FinishFrame();
    }
    // The error that stopped the update is in script_error.log, even when the game's own _ERRORMESSAGE took
    // it and wrote nothing: the update stays stopped, and the log is where players and authors look. A
    // script's exit() stops it too, with no error to tell.
    if (!stoppedBefore && console->GetState() == Console::kScriptError && ScriptErrorLogEntries() == loggedBefore &&
        lua4::ReportedErrors(luaState) != reportedBefore)
        AppendScriptErrorLog(("error: " + std::string(lua4::LastError(luaState)) + "\n").c_str());
}

void FrameDriver::UpdateWorld(const InputFrame& input) {
    // The developer keys come first, then the windows from the top one down, then the game: each spends what
    // it used (a developer key that acted, a shortcut that fired, every key under a modal window, the point
    // under a window), and the game hears what is left.
    if (devMode) HandleDeveloperKeys(input);
    gui.Update(input);
    game.Update(input);
}

void FrameDriver::FinishFrame() {
    // An open console, or a script that failed in this pass, stops the frame here.
    if (console->GetState() != Console::kClosed) return;
    UpdateSounds();
    if (updateObjectsFlag) {
        UpdateParticleSystems();
        UpdateCurrentWeather();
    }
    textureCache.Purge();
    background.UpdateGamma();
    background.UpdateFade();
}

void FrameDriver::HandleDeveloperKeys(const InputFrame& input) {
    if (input.KeyStruck(kKeyNumAsterisk)) {
        input.SpendKey(kKeyNumAsterisk);
        game.NextLocation();
    } else if (input.KeyStruck(kKeySlash)) {
        input.SpendKey(kKeySlash);
        game.PreviousLocation();
    } else if (input.KeyStruck(kKeyDel) && input.KeyDown(kKeyCtrl) && input.KeyDown(kKeyShift)) {
        input.SpendKey(kKeyDel);
        game.DropCurrentLocation();
    }
    if (input.KeyStruck('r') && input.KeyDown(kKeyCtrl) && input.KeyDown(kKeyAlt)) {
        devUnlimitedRun ^= 1;
        input.SpendKeys();
    }
}

namespace {

// A full-screen bitmap replaces the background images: the back buffer is filled with black and the bitmap
// copied in centred, clipped to the screen (converted first when its pixels differ from the screen's).
void DrawFullscreenBitmap(const Bitmap* pBitmap) {
    Bitmap locked;
    if (!renderDevice->LockBackBuffer(&locked, true)) return;
    FillBitmapRect(&locked, 0, 0, static_cast<int32_t>(locked.sx), static_cast<int32_t>(locked.sy), 0);
    auto x = static_cast<int32_t>((int64_t{locked.sx} - int64_t{pBitmap->sx}) / 2);
    auto y = static_cast<int32_t>((int64_t{locked.sy} - int64_t{pBitmap->sy}) / 2);
    if (pBitmap->format == locked.format) {
        CopyBitmapRect(&locked, pBitmap, x, y);
    } else if (Bitmap* pConverted = ConvertBitmap(pBitmap, locked.format, 0, 0)) {
        CopyBitmapRect(&locked, pConverted, x, y);
        FreeMemory(pConverted);
    }
    renderDevice->UnlockBackBuffer();
}

}  // namespace

void FrameDriver::Render(const InputFrame& input) {
    // After a script error the frame stays black under the console's error text.
    if (console->GetState() == Console::kScriptError) {
        if (renderDevice) renderDevice->Clear(kClearTarget | kClearZBuffer | kClearStencil, 0xFF000000u, 1.0f, 0);
        return;
    }
    if (fullscreenBitmap && renderDevice) {
        background.ApplyMarginViewport();
        background.UpdateMarginCamera();
        background.ApplyCamera(renderDevice);
        DrawFullscreenBitmap(fullscreenBitmap);
    } else {
        DrawBackgroundFrame();
    }
    RenderView();
    if (InBlockEditor()) cdoList.Draw(input);
    if (console->GetState() == Console::kTyping && renderDevice) {
        Begin2D(0, 0);
        ApplyBlendState(nullptr, kDefaultRenderStateWord, true, nullptr);
        renderDevice->SetTexture(0, 0);
        const Vector3 corner{0, 0, 0};
        DrawQuad3D(&corner, static_cast<float>(GetScreenWidth()), static_cast<float>(GetScreenHeight()), kConsoleVeil,
                   nullptr);
        End2D();
    }
}

namespace {

// The windows, the cursor and the editor's text are laid out in screen pixels: drawn under the scene's camera
// they would land nowhere on the screen. Their pictures blend by their alpha and are point-sampled. With nothing
// to draw, the scene's camera is left as it is: the next frame's mouse picks go through it.
template <typename Draw>
void RenderInScreenPixels(bool anything, Draw draw) {
    if (!anything || !renderDevice) return;
    ApplyBlendingString("sa 1-sa");
    Begin2D(0, 0);
    ResetGuiTextureFilter();
    SetGuiTextureFilter(false);
    draw();
    End2D();
    ApplyRenderStateString("tf1");
    ApplyBlendingString("1 0");
}

}  // namespace

void FrameDriver::RenderView() {
    if (!RenderScene()) return;
    // A location drawing its own picture, and a saved game's thumbnail, want the scene and the windows only.
    if (renderingThumbnail || (CurrentLocation() && CurrentLocation()->Placed().mapImageMode)) return;
    if (CallScriptFunction("Render") != 0) console->SetScriptError();
    // While an item is dragged, its picture stands in for the cursor.
    if (gui.DraggingItem()) return;
    RenderInScreenPixels(true, [] { gui.RenderCursorWindow(); });
}

bool FrameDriver::RenderScene() {
    if (console->GetState() == Console::kScriptError) return false;
    // A full-screen bitmap lies in the back buffer under the scene: the location, its margins, fade and overlay
    // draw over it as over any background.
    const bool scene = CurrentLocation() && !InBlockEditor();
    if (scene) CurrentLocation()->Render();
    // The margins, the screen fade and the overlays (health bars, labels, stencil shadows, the editor's
    // panels) are in screen pixels: under the scene's camera they would land nowhere on the screen.
    if (scene && locationRenderEnabled) DrawBackgroundOverlay();
    // The editor's text and the windows lie over the scene in screen pixels, whatever camera drew it.
    RenderInScreenPixels(scene || !gui.VisibleWindows().empty(), [scene] {
        if (scene) CurrentLocation()->DrawEditorOverlay();
        gui.Render();
    });
    return true;
}

void PresentFrame(bool flag) {
    if (renderDevice) renderDevice->Present(flag);
    FlipPresentedParity();
}
