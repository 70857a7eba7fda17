#include "gameflow/GameManager.h"

#include <algorithm>
#include <cstring>

#include "actors/ActorScript.h"
#include "actors/Actors.h"
#include "actors/GameSettings.h"
#include "actors/KillSpeak.h"
#include "device_api/RenderDevice.h"
#include "device_api/Vertex.h"
#include "foundation/GameFileWriter.h"
#include "foundation/KeyMap.h"
#include "foundation/Local.h"
#include "foundation/Log.h"
#include "foundation/Parcon.h"
#include "gameflow/EnemyScaling.h"
#include "graphics/DisplayMode.h"
#include "graphics/Lights.h"
#include "items/Items.h"
#include "location/Location.h"
#include "objects/Chest.h"
#include "objects/GameObject.h"
#include "objects/MovingObject.h"
#include "objects/Object.h"
#include "objects/Object3D.h"
#include "objects/ToDestroy.h"

GameManager game;

namespace {

constexpr char kDefaultSaveDir[] = "save";

}  // namespace

void GameManager::Update() {
    if (clearPortals) ClearPortals();
    if (currentLocation) {
        updating = currentLocation;
        currentLocation->Update(&commands);
        updating = nullptr;
        FreeRetired();
    }
    if (targetLocation.empty()) return;
    const std::string target = targetLocation;
    EnterLocation(target.c_str());
    targetLocation.clear();
    arrivalKey.reset();
    arrivalPoint.reset();
    fromTeleport = false;
    travellerHome = nullptr;
    travellerId = GameObjectId();
    AgeLocations();
}

void GameManager::LoadConfig() {
    ReadConfig("data\\config\\config.txt");
    ReadConfig(localTable.MakePath("config.txt").c_str());
}

void GameManager::ReadConfig(const char* path) {
    Parcon parcon;
    if (!parcon.Parse(path, false) || !parcon.root) return;
    keyMap.LoadConfig(parcon.root);
    ReadGameSettings(parcon.root);
    ReadTravelConfig(parcon.root);
    ReadProgressConfig(parcon.root);
    enemyScaling.ReadConfig(parcon.root);
    ReadMediaConfig(parcon.root);
    if (saveDir.empty()) SetSaveDir(kDefaultSaveDir);
}

void GameManager::ReadMediaConfig(const ParconList* root) {
    ParconCursor items(root);
    while (items.Next()) {
        ParconCursor values(items.GetList());
        const char* key = values.ListName();
        if (!key) continue;
        if (std::strcmp(key, "maxLights") == 0) {
            // One count for both caps, or the cap with dynamic lights and the one without; an element that
            // is not a number counts as 0.
            const int32_t withDynamic = values.NextInt(false, 0);
            lightManager.SetMaxLights(withDynamic, values.NextIntOr(withDynamic));
        } else if (std::strcmp(key, "saveDir") == 0) {
            SetSaveDir(values.NextString(false, ""));
        } else if (std::strcmp(key, "introAvi") == 0) {
            media.introAvi = NextLocalisedName(values);
        } else if (std::strcmp(key, "outroAvi") == 0) {
            media.outroAvi = NextLocalisedName(values);
        } else if (std::strcmp(key, "introSound") == 0) {
            media.introSound = values.NextString(false, "");
        } else if (std::strcmp(key, "outroSound") == 0) {
            media.outroSound = values.NextString(false, "");
        } else if (std::strcmp(key, "mainTheme") == 0) {
            media.mainTheme = values.NextString(false, "");
        }
    }
}

bool GameManager::SetSaveDir(const char* dir) {
    if (!dir || !*dir) {
        saveDir.clear();
        return true;
    }
    // Refusals are logged by the writer, naming the path. A folder that cannot be made (a name too long, a
    // file in its place in both homes) keeps the saves where they went.
    const GameWrite made = MakeGameFolder(dir);
    if (made == GameWrite::kFailed)
        appLog->Printf("The save folder \"%s\" cannot be made; saved games stay in \"%s\"\n", dir, saveDir.c_str());
    if (made != GameWrite::kWritten) return false;
    saveDir = dir;
    return true;
}

void GameManager::ClearConfig() {
    gameLocations.clear();
    village.clear();
    portalPoint.clear();
    portalGroup.clear();
    saveDir.clear();
    media = MediaNames();
    enemyScaling.charIncrMin = enemyScaling.charIncrMax = enemyScaling.energyDamIncr = 0;
    gameSettings = GameSettings();
    killSpeak.Clear();
    CountVisitedFraction();
}

void DrawProgressBar(int percent, int centreX, int centreY, int width, int height, const char* background) {
    if (!renderDevice || width <= 0 || height <= 0) return;
    float fill = static_cast<float>(std::clamp(percent, 0, 100)) / 100.0f;
    float x0 = static_cast<float>(centreX - width / 2), y0 = static_cast<float>(centreY - height / 2);
    float x1 = x0 + static_cast<float>(width) * fill, y1 = y0 + static_cast<float>(height);
    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000u, 1.0f, 0);
    if (renderDevice->BeginScene()) {
        DrawLoadPicture(background);
        int32_t first = 0;
        if (auto* v = static_cast<Vertex2D*>(renderDevice->LockVertexBuffer(vertexBuffer2D, &first, 4))) {
            v[0] = {x0, y0, 0, 1, 0, 0};
            v[1] = {x1, y0, 0, 1, 1, 0};
            v[2] = {x1, y1, 0, 1, 1, 1};
            v[3] = {x0, y1, 0, 1, 0, 1};
            renderDevice->UnlockVertexBuffer(vertexBuffer2D);
            renderDevice->SetTexture(0, 0);
            renderDevice->DrawPrimitive(kPrimTriangleFan, vertexBuffer2D, static_cast<uint32_t>(first), 4);
        }
        renderDevice->EndScene();
    }
    renderDevice->Present(false);
}

void RegisterScriptClasses() {
    RegisterObjectMethods();
    RegisterGameObjectMethods();
    RegisterObject3DMethods();
    RegisterToDestroyMethods();
    RegisterChestMethods();
    RegisterMovingObjectMethods();
    RegisterActorMethods();
}

void RegisterFactoryClasses() {
    RegisterActorClasses();
    RegisterItemClasses();
}
