#pragma once
// The base of every running effect of a location (sparks, flashes, trails, lights, animated sprites): an
// effect is loaded from an effect file whose extension names its class, started in a location, and run
// by the location's effect list (effects/FxList.h), which tests its visibility, ages it, advances it and
// deletes it once it has ended. The base answers as an effect that shows nothing and ends at its first
// advance; each class overrides what it needs.

#include <cstdint>
#include <string>
#include <vector>

#include "base/Math3D.h"
#include "objects/ObjectEffects.h"
#include "objects/SceneObject.h"

class Location;

// The world frame of an effect drawn along a direction: the axes side, up and along as its columns, standing at
// position, turned a quarter back about its own x so that the picture's height (local z) stands along up and
// local -y runs along the direction.
Matrix4x3 QuarterTurnedFrame(const Vector3& side, const Vector3& up, const Vector3& along, const Vector3& position);

class Fx : public SceneObject, public ObjectFx {
public:
    Fx() {
        familyFlags |= kFamilyEffect;
        number = 0;  // the serial the effect list gives
    }
    ~Fx() override = default;

    // A plain Fx copied from this one; each class overrides it with its own copy.
    Fx* Clone() const override;

    // Reads the effect file; every class starts with SetName. Whether a missing file is fatal is the
    // class's choice.
    virtual void Load(const char* fileName) { SetName(fileName); }
    // The base part of every class's copy: the root fields, moveWithModel, the name and immortal. The
    // running state (autoDelete, kill, location, age, visible, attached) stays as constructed.
    virtual void CopyFx(const Fx& prototype);
    virtual bool IsVisible() { return false; }
    // The per-frame step; false: the effect has ended.
    virtual bool Advance() { return false; }
    virtual Vector3 GetPosition() const { return {}; }
    virtual Vector3 GetDirection() const { return {}; }
    void SetPosition(const Vector3& /*position*/) override {}
    void SetDirection(const Vector3& /*direction*/) override {}
    void MoveTo(const Vector3& position) override { SetPosition(position); }
    void MoveBy(const Vector3& offset) override { MoveTo(GetPosition() + offset); }
    // Starts again from a saved game's record (its position and direction); the caller sets age and adds
    // the effect to the list.
    virtual bool Resume(const SavedEffectRecord& /*record*/, Location* /*where*/) { return false; }
    // Puts the effect into the location and starts it (sound, light, parts).
    virtual void Start(const Vector3& /*position*/, const Vector3& /*direction*/, Location* /*where*/) {}
    // The objects' form: starts in the current location.
    void Start(const Vector3& position, const Vector3& direction) override;
    bool IsRunning() const override { return false; }
    // A practically endless life, in the classes that have one.
    virtual void MakeImmortal() {}
    // False: the effect cannot end by itself and the caller must kill it.
    bool Finish() override { return false; }
    bool IsSaveable() const override { return true; }
    void SetAutoDelete(bool on) override { autoDelete = on ? 1 : 0; }
    void SetKill(bool on) override { kill = on ? 1 : 0; }
    void FillSaved(SavedEffectRecord* record) const override;

    void SetName(const char* text) { name = text ? text : ""; }
    const std::string& Name() const { return name; }
    // The location the effect runs in; null before Start or Resume.
    Location* GetLocation() const;
    void SetLocation(Location* where);
    uint32_t Serial() const { return static_cast<uint32_t>(number); }
    bool IsAttached() const { return attachedToObject != 0; }

    uint8_t autoDelete = 1;  // the list deletes it once Advance answers false
    uint8_t kill = 0;        // the list deletes it at its next update
    float age = 0;           // seconds since it was started (or the saved age)
    uint8_t immortal = 0;
    uint8_t visible = 0;  // the answer of IsVisible at the last list update

protected:
    std::string name;  // the effect file; empty when none
};

// The class of the file by its extension (after the last '.', any case), constructed with its defaults;
// null when the name has no '.' or the extension is no effect kind.
Fx* NewFxOfKind(const char* fileName);
// The effect kinds' file extensions, in the order they are tried.
std::vector<std::string> FxKindExtensions();
