#pragma once
// Timed events of model animations and their data, made by the description reader and handed to the
// owner of a model instance when they fall due (ModelInstance::NextDueEvent).

#include <cstdint>
#include <memory>
#include <string>

#include "base/Math3D.h"

enum AnimEventKind : int32_t {
    kEventStep = 1,
    kEventWater = 2,
    kEventSound = 3,
    kEventAttack = 4,
    kEventShaftBegin = 6,
    kEventShaftEnd = 7,
    kEventMissileHide = 8,
    kEventMissileWeapon = 9,
    kEventMissileHand = 10,
    kEventFx = 11,
    kEventDie = 12,
    kEventRotate = 13,
};

class AnimEventData {
public:
    virtual ~AnimEventData() = default;
};

class StepEventData : public AnimEventData {
public:
    int32_t value = -1;
};

class AttackEventData : public AnimEventData {
public:
    float value = 1.0f;
};

class RotateEventData : public AnimEventData {
public:
    float value = 1.0f;
};

class SoundEventData : public AnimEventData {
public:
    void SetName(const char* newName) { name = newName ? newName : ""; }
    std::string name;
    float level = 1.0f;
    int32_t value = 0;
};

// An effect class held with one reference while named.
class FxClassEventData : public AnimEventData {
public:
    ~FxClassEventData() override;
    // False, with nothing changed, when the class cannot be had.
    bool SetClass(const char* classFile);
    const char* ClassName() const { return className.empty() ? nullptr : className.c_str(); }

private:
    std::string className;
};

class WaterEventData : public FxClassEventData {
public:
    bool Set(const char* classFile, const char* secondWord);
    std::string second;
};

class FxEventData : public FxClassEventData {
public:
    bool Set(const char* classFile, const char* bone, float newHeight);
    std::string boneName;  // empty: none
    float height = 0;
};

struct AnimEvent {
    float time = 0;
    int32_t animId = 0;
    int32_t kind = 0;
    int32_t key = 0;  // four characters, first lowest; 0: for every owner
    std::unique_ptr<AnimEventData> data;

    // For water and effect events: starts an effect of the class at the position; null when none.
    void* SpawnEffect(const Vector3& position, const Vector3& direction) const;
};
