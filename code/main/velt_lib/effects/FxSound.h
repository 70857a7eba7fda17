#pragma once
// The sound part of effects and morph animations: a start sound, a loop while running and an end sound,
// each {sample name, priority, volume (1.0), range (700)}, read from the keys
//   (sound name [priority [volume [range]]]) (soundLoop ...) (soundEnd ...)
// and played as positional sounds at the owner's position. First form: keys, start, loop, end, moves.

#include <string>

#include "base/Math3D.h"
#include "models/MorphAnim.h"

struct ParconList;

class FxSound : public ModelSound {
public:
    struct Sound {
        int id = 0;        // the playing source, 0 when none
        std::string name;  // empty: no such sound
        int priority = 0;
        float range = 700.0f;
        float volume = 1.0f;
    };

    FxSound() = default;
    ~FxSound() override { StopLoop(); }
    FxSound(const FxSound&) = delete;
    FxSound& operator=(const FxSound&) = delete;

    bool LoadKey(const ParconList* list) override;
    void CopyFrom(const ModelSound& other) override;
    void Start(const Vector3& position) override;
    void StartLoop(const Vector3& position) override;
    void StopLoop() override;
    void PlayEnd(const Vector3& position) override;
    void Update(const Vector3& position) override;

    Sound start, end, loop;

private:
    static void Play(Sound& sound, bool looping, const Vector3& position);
};

// A new sound part of a morph animation (staticModelHooks.newModelSound).
ModelSound* NewFxSound();
