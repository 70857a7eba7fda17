/*
 * Turns the water colour and the location's light into three packed colours, hands held textures
 * back to the cache, and keeps the list of wave emitters. The list owns the emitters, while grid
 * vertices and other emitters point at them with raw pointers. Adding therefore fills a vertex
 * slot, and removing or freeing clears those pointers before the emitter goes.
 */
#include "location/LocationWater.h"

#include <algorithm>

#include "graphics/TextureCache.h"
#include "location/TerrainGrid.h"
#include "location/TerrainSite.h"

LocationWater::~LocationWater() = default;

void LocationWater::SetWaterColor(int r, int g, int b) {
    waterColor[0] = std::clamp(r, 0, 255);
    waterColor[1] = std::clamp(g, 0, 255);
    waterColor[2] = std::clamp(b, 0, 255);
    // Adding 0.5 before the cast rounds to the nearest byte: a light of 0.5 gives 127.5 and so
    // 128.
    auto lightByte = [](float f) { return static_cast<uint32_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); };
    const uint32_t light[4] = {255, lightByte(location.LightColor().x), lightByte(location.LightColor().y),
                               lightByte(location.LightColor().z)};
    // Deep water: the colour under the light, nearly opaque; shallow water: the same, faint.
    uint32_t channels[4] = {0xDD, 0, 0, 0};
    for (int i = 0; i < 3; ++i) channels[i + 1] = static_cast<uint32_t>(waterColor[i]) * light[i + 1] / 255;
    auto pack = [](const uint32_t c[4]) { return c[0] << 24 | c[1] << 16 | c[2] << 8 | c[3]; };
    waterColorLow = pack(channels);
    waterColorHigh = (waterColorLow & 0x00FFFFFF) | 0x60000000u;
    // The moving layer: halfway toward the light where the light is brighter, then halfway toward white.
    uint32_t high[4];
    for (int i = 0; i < 4; ++i) {
        uint32_t c = channels[i];
        // The alpha takes part as well: 0xDD is 221, goes halfway to 255 as 238, then halfway
        // again as 246.
        if (light[i] > c) c = static_cast<uint32_t>(c + (light[i] - c) * 0.5f);
        high[i] = static_cast<uint32_t>(c + (255 - c) * 0.5f);
    }
    waterOverlayColor = pack(high);
}

void LocationWater::ReleaseTextures() {
    for (int i = 0; i < numWaterTextures && i < kMaxWaterTextures; ++i)
        if (waterTextures[i]) textureCache.Release(waterTextures[i]);
    std::fill(std::begin(waterTextures), std::end(waterTextures), nullptr);
    numWaterTextures = 0;
    waterTextureIndex = -1;
}

WaveEmitter* LocationWater::AddWaveEmitter(std::unique_ptr<WaveEmitter> emitter) {
    if (!emitter) return nullptr;
    emitter->pLocation = &location;
    emitter->UpdateBox();
    // An emitter standing at a vertex takes the vertex's slot for its side.
    if (emitter->pVertex && emitter->side < 4) emitter->pVertex->waveEmitters[emitter->side] = emitter.get();
    // Moving the pointer into the list leaves the emitter at its address, so the vertex slot
    // filled above stays valid.
    waveEmitters.push_back(std::move(emitter));
    return waveEmitters.back().get();
}

WaveEmitter* LocationWater::AddWaveEmitter(const Vector3& position, const Vector3& direction) {
    auto emitter = std::make_unique<WaveEmitter>();
    emitter->ownPosition = position;
    emitter->direction = direction;
    return AddWaveEmitter(std::move(emitter));
}

void LocationWater::RemoveWaveEmitter(WaveEmitter* emitter) {
    // The search compares addresses alone, so nothing is read through the argument until it is
    // found in the list.
    auto it =
        std::find_if(waveEmitters.begin(), waveEmitters.end(), [emitter](const auto& e) { return e.get() == emitter; });
    if (!emitter || it == waveEmitters.end()) return;
    // The slot is emptied only while it still holds this emitter; one that took it later keeps it.
    if (emitter->pVertex && emitter->side < 4 && emitter->pVertex->waveEmitters[emitter->side] == emitter)
        emitter->pVertex->waveEmitters[emitter->side] = nullptr;
    // No emitter left links to it.
    for (const auto& other : waveEmitters)
        if (other->pNext == emitter) other->pNext = nullptr;
    waveEmitters.erase(it);
}

void LocationWater::StepWaveEmitters(int chance) {
    for (const auto& emitter : waveEmitters) emitter->Step(chance);
}

void LocationWater::FreeWaveEmitters() {
    // The slots are cleared while the emitters still exist, so no vertex is left pointing at a
    // deleted one.
    for (auto& vertex : location.Grid().Vertices())
        std::fill(std::begin(vertex->waveEmitters), std::end(vertex->waveEmitters), nullptr);
    waveEmitters.clear();
    waveRings.Clear();
}
