#include "gameflow/GameManager.h"

#include <algorithm>

#include "actors/ActorScript.h"
#include "actors/Actors.h"
#include "actors/GameSettings.h"
#include "device_api/RenderDevice.h"
#include "device_api/Vertex.h"
#include "foundation/KeyMap.h"
#include "foundation/Local.h"
#include "foundation/Parcon.h"
#include "gameflow/EnemyScaling.h"
#include "graphics/DisplayMode.h"
#include "items/Items.h"
#include "location/Location.h"
#include "objects/Chest.h"
#include "objects/GameObject.h"
#include "objects/MovingObject.h"
#include "objects/Object.h"
#include "objects/Object3D.h"
#include "objects/ToDestroy.h"

GameManager game;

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
}

void GameManager::ClearConfig() {
    gameLocations.clear();
    village.clear();
    portalPoint.clear();
    portalGroup.clear();
    enemyScaling.charIncrMin = enemyScaling.charIncrMax = enemyScaling.energyDamIncr = 0;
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
