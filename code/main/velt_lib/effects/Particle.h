#pragma once
// Particle emitters: generator files with their key-framed tracks, the 500-particle rings that spawn, move
// and draw camera-facing quads, placed and textured particle systems, and the registry of systems the game
// frame updates and scripts address by id.
//
// Generator file lines (text, "#" or "//" comments, 1024 characters a line); every value stands behind one
// separator token that is skipped:
//   generator                       a new generator chained behind the current one
//   genblend , SRC , DST            GL blend factor numbers in hex (0, 1, 300..308)
//   genaccel , x , z , y            constant acceleration (the file gives y last)
//   alpha|color|radius|flow , T , FLAGS , V     one key at T ms (color: hex RRGGBB)
//   angle|initvel , T , FLAGS , MIN , MAX

#include <cstdint>
#include <memory>
#include <vector>

#include "base/Math3D.h"

struct TextureEntry;

// A time-sorted track of at most 16 keys of three values, linearly interpolated.
struct KeyTrack {
    static constexpr int kMaxKeys = 16;
    struct Key {
        int32_t time = 0;  // milliseconds
        float value[3] = {};
    };

    void Clear() { count = 0; }
    // Inserts in time order; a key at the same time has its value replaced. A new key on a full track is
    // dropped with a log line (false).
    bool SetKey(int32_t time, const float value[3]);
    // No keys: zeros. Before the first or after the last key: that key's value.
    void Evaluate(int32_t time, float out[3]) const;
    float Evaluate0(int32_t time) const {
        float v[3];
        Evaluate(time, v);
        return v[0];
    }
    // The last key's time; 0 when empty.
    int32_t LastTime() const { return count > 0 ? keys[count - 1].time : 0; }

    int count = 0;
    Key keys[kMaxKeys];
};

struct ParticleRecord {
    double age = 0;
    uint8_t alive = 0;
    Vector3 position;
    Vector3 velocity;  // world units per update
};

struct ParticleQuad {
    Vector3 corners[4];
    uint32_t color = 0;
};

class ParticleGenerator {
public:
    static constexpr int kRingSize = 500;

    ParticleGenerator();
    ~ParticleGenerator();
    ParticleGenerator(const ParticleGenerator&) = delete;
    ParticleGenerator& operator=(const ParticleGenerator&) = delete;

    // Reads a generator file into this generator and its chain. A missing file is fatal with the localised
    // "err.CantOpenFile".
    void Load(const char* fileName, bool allocateQuadBuffers);
    // Deletes the chain behind it and the quad buffer; tracks empty, switches back to their defaults.
    void Clear();
    // A deep copy of the chain without live particles.
    ParticleGenerator* Clone() const;

    // One step of the chain; the sum of the generators' live counts as each step began.
    int Update(const Vector3& position, const Vector3& direction, const Vector3& up, float dt);
    // Computes the quads of the live particles into the quad buffers and has their screen tiles redrawn.
    void FillBuffer();
    // Draws the chain with the texture the caller bound; a non-zero override colours every vertex.
    void Render(uint32_t colourOverride, uint8_t alpha);

    // Every generator of the chain:
    void ResetAll(int emittingValue);
    void SetEnabledAll(bool flag);
    void TranslateAll(const Vector3& delta);
    void SetGravityAll(float value);
    void SetFloorAll(float value);
    void SetLightTintAll(bool on);
    void SetSmokeTintAll(bool on);
    void SetColorAll(uint32_t argb);
    // This generator only.
    void SetColorKey(uint8_t r, uint8_t g, uint8_t b);
    void ScaleAlpha(uint8_t a);

    int LiveCountAll() const;
    const ParticleRecord& Particle(int slot) const { return particles[slot]; }
    // Calls f for each live particle, newest first (the ring walk).
    template <typename F>
    void ForEachLive(F&& f) const;

    std::unique_ptr<ParticleGenerator> next;
    uint32_t stateWord = 0;
    double spawnClock = 0;
    double emitterTime = 0;
    int32_t periodMs = 0;
    int32_t lifeMs = 0;
    int32_t emitting = 0;
    float gravity = 0;
    float floorY = -1e7f;
    uint8_t freezeAtFloor = 0;
    uint8_t bounce = 0;
    uint8_t lightTint = 0;
    uint8_t smokeTint = 0;
    int liveCount = 0;
    int head = 0;
    std::unique_ptr<ParticleRecord[]> particles;
    std::unique_ptr<ParticleQuad[]> quadBuffer;
    int quadCount = 0;
    KeyTrack alpha, color, radius, flow, angle, initvel;
    float speedScale = 1.0f;
    float opacity = 1.0f;
    uint8_t enabled = 1;
    Vector3 accel;
    uint8_t hasAccel = 0;

private:
    void StepOne(const Vector3& position, const Vector3& direction, const Vector3& up, float dt);
    void Spawn(const Vector3& position, const Vector3& direction, const Vector3& up, float dt);
    void QuadOf(const ParticleRecord& p, const Vector3& right, const Vector3& upAxis, ParticleQuad* quad) const;
    void RenderOne(uint32_t colourOverride, uint8_t alpha);
};

template <typename F>
void ParticleGenerator::ForEachLive(F&& f) const {
    int slot = head, seen = 0;
    for (int n = 0; n < kRingSize && seen < liveCount; ++n) {
        slot = slot == 0 ? kRingSize - 1 : slot - 1;
        if (!particles[slot].alive) continue;
        ++seen;
        f(particles[slot]);
    }
}

// The word's source and destination factors for a generator file's GL factor numbers.
int32_t BlendFactorOfGl(uint32_t glValue);

class ParticleSystem {
public:
    ParticleSystem() = default;
    ~ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    void Init(ParticleGenerator* chain, const Vector3& at, float lifeSeconds, float stopSeconds,
              const Vector3& emitDirection, const char* textureName);
    ParticleSystem* Clone() const;
    // dt 0: the frame time. False when the life ran out in this call.
    bool Update(float dt);
    // The live count as the step began; 0 when the system finished in this call.
    int UpdateCount(float dt);
    // Moves the emitter and carries the live particles along.
    void MoveTo(const Vector3& newPosition);
    void Render(uint32_t colourOverride, uint8_t alpha);
    void Start(double seconds);
    void Stop();

    std::unique_ptr<ParticleGenerator> generator;
    TextureEntry* texture = nullptr;
    Vector3 position;
    int id = 0;
    uint8_t ownerTag = 0;
    Vector3 direction;
    double life = -1;
    double stopTime = -1;
    uint8_t finished = 0;

private:
    // -1 when the life ran out in this call, else the live count as the step began.
    int Step(float dt);
};

ParticleSystem* CreateParticleSystem(const char* generatorFile, const Vector3& position, float life, float stopTime,
                                     const Vector3& direction, const char* textureName, bool registerIt, float gravity,
                                     bool bounce);
ParticleSystem* CloneParticleSystem(const ParticleSystem* source, bool registerIt);
// Gives the system an id and hands it to the registry; the id.
int RegisterParticleSystem(ParticleSystem* system);

// The registry.
int FindParticleSystem(int id);
ParticleSystem* ParticleSystemById(int id);
void UpdateParticleSystems();
// Every registered system with the tag and the id (any id when id < 0).
void RemoveParticleSystems(int id, uint8_t ownerTag);
void FillParticleSystemBuffers();
int RegisteredParticleSystemCount();
// Deletes every registered system (program end, tests); ids keep counting.
void ClearParticleSystems();

void StartParticleSystemById(int id, float seconds);
void StopParticleSystemById(int id);
void SetParticleSystemPos(int id, const Vector3& position);
Vector3 GetParticleSystemPos(int id);
bool IsParticleSystemEnabled(int id);
void SetParticleSystemSpeedScale(int id, float scale);

// A particle emitter for a game object's bone: an unregistered system the object's slot owns, stepped with
// the registry while it lives (objectEffectHooks.createEmitter). Null when the file gives nothing to emit.
class ObjectEmitter;
ObjectEmitter* CreateObjectEmitter(const char* generatorFile, float lifeTime, float stopTime,
                                   const char* textureDirectory);
// The system behind an emitter CreateObjectEmitter made; null for any other.
ParticleSystem* ObjectEmitterSystem(ObjectEmitter* emitter);
