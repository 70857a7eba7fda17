#pragma once
// The location's water. It owns the water colour and the three colours drawn from it and the light, the
// animated water textures (held from the texture cache), and the wave emitters along the shores with the
// rings they spawn. It observes the location whose grid the emitters stand on.

#include <cstdint>
#include <memory>
#include <vector>

#include "location/WaveEmitter.h"
#include "location/WaveRings.h"

class TerrainSite;
struct TextureEntry;

class LocationWater {
public:
    static constexpr int kMaxWaterTextures = 50;

    explicit LocationWater(TerrainSite& location) : location(location) {}
    ~LocationWater();
    LocationWater(const LocationWater&) = delete;
    LocationWater& operator=(const LocationWater&) = delete;

    // The water colour, and from it and the location's light colour the low, high and overlay colours.
    void SetWaterColor(int r, int g, int b);
    // Gives the animated water textures back to the cache.
    void ReleaseTextures();

    // Takes the emitter into the location (owned from now on), which it then spawns its rings on.
    WaveEmitter* AddWaveEmitter(std::unique_ptr<WaveEmitter> emitter);
    // A new emitter of its own (no vertex, no links, side 0) at the position, its waves running along the
    // direction.
    WaveEmitter* AddWaveEmitter(const Vector3& position, const Vector3& direction);
    // Deletes the emitter (a vertex standing on it forgets it); one not in the list is left alone.
    void RemoveWaveEmitter(WaveEmitter* emitter);
    // Every emitter's step with the chance the fixed step gives.
    void StepWaveEmitters(int chance);
    // Deletes the emitters and the rings (with the grid the emitters stand on).
    void FreeWaveEmitters();

    int waterColor[3] = {0, 34, 153};
    uint32_t waterColorLow = 0, waterColorHigh = 0, waterOverlayColor = 0;
    TextureEntry* waterTextures[kMaxWaterTextures] = {};
    int numWaterTextures = 0;
    int waterTextureIndex = -1;
    std::vector<std::unique_ptr<WaveEmitter>> waveEmitters;
    WaveRings waveRings;

private:
    TerrainSite& location;
};
