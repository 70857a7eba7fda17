// The game manager's locations, and the load screen shown while one loads.

#include <algorithm>

#include "device_api/RenderDevice.h"
#include "device_api/Vertex.h"
#include "foundation/FoundationHooks.h"
#include "gameflow/GameManager.h"
#include "graphics/DisplayMode.h"
#include "graphics/TextureCache.h"
#include "location/Location.h"

void DrawLoadPicture(const char* picture) {
    if (!renderDevice || !picture || !*picture) return;
    TextureEntry* entry = textureCache.Get(0, picture);
    if (!entry) return;
    LoadPendingTextures();
    int32_t first = 0;
    if (entry->texture) {
        if (auto* v = static_cast<Vertex2D*>(renderDevice->LockVertexBuffer(vertexBuffer2D, &first, 4))) {
            const float w = static_cast<float>(renderDevice->width), h = static_cast<float>(renderDevice->height);
            v[0] = {0, 0, 0, 1, 0, 0};
            v[1] = {w, 0, 0, 1, 1, 0};
            v[2] = {w, h, 0, 1, 1, 1};
            v[3] = {0, h, 0, 1, 0, 1};
            renderDevice->UnlockVertexBuffer(vertexBuffer2D);
            renderDevice->SetTexture(0, entry->texture);
            renderDevice->DrawPrimitive(kPrimTriangleFan, vertexBuffer2D, static_cast<uint32_t>(first), 4);
            renderDevice->SetTexture(0, 0);
        }
    }
    textureCache.Release(entry);
}

void ShowLoadScreen(const char* picture, int frames) {
    if (!renderDevice) return;
    for (int i = 0; i < frames; ++i) {
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000u, 1.0f, 0);
        if (renderDevice->BeginScene()) {
            DrawLoadPicture(picture);
            renderDevice->EndScene();
        }
        renderDevice->Present(false);
    }
}

void RequestTimerReset() {
    if (foundationHooks.resetFrameTimer) foundationHooks.resetFrameTimer();
}

GameManager::GameManager() = default;
GameManager::~GameManager() = default;

Location* GameManager::LoadLocation(const char* path, int width, int height, const LocationState* state,
                                    bool /*storePrevious*/) {
    std::unique_ptr<Location> previous = std::move(location);
    location = std::make_unique<Location>();
    // The location is current while it loads: what its entries create registers with it.
    SetCurrentLocation(location.get());
    location->Files().Load(path, width, height, state);
    // The new location takes over what the old one held; the old one stops and, one location being kept
    // at a time, is freed; then the new one starts (sound set, music, its title).
    if (previous) {
        location->TakeCurrentObject(previous.get());
        previous->Stop();
        previous->Free();
        previous.reset();
    }
    location->Start();
    return location.get();
}

Location* GameManager::ReloadLocation(const char* path, int width, int height) {
    if (location) location->Files().persistent = true;
    return LoadLocation(path, width, height, nullptr, false);
}

void GameManager::FreeLocations() {
    if (!location) return;
    if (currentLocation == location.get()) SetCurrentLocation(nullptr);
    location->Free();
    location.reset();
}
