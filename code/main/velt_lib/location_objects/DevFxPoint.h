#pragma once
// The fx point (FX_POINT): keeps an effect running at its position while enabled, making a new one on the
// frame after the last ended. Its effects join the current location's effect list (effects/EffectEntries.h).

#include <string>

#include "location_objects/DevObject.h"

class ObjectFx;

class DevFxPoint : public DevObject {
public:
    DevFxPoint() : DevObject(kDevFxPoint) {}
    ~DevFxPoint() override { ReleaseFx(); }

    const DevKindInfo& Kind() const override;
    void Write(std::string& text) const override;
    bool ReadProperty(ParconCursor& cursor) override;
    void CopyFrom(const DevObject& other) override;
    // While enabled a finished effect is replaced on the next frame; a finished one is dropped in any case.
    void OnModelUpdate() override;
    // The running effect moves along.
    void OnMoved() override;
    void ResetTriggers() override { StopFx(); }
    void Unlink() override;

    // The back end of a script's new fx point.
    void Create(const char* modelFile, const char* fxFile);
    // False, changing nothing, for no name or a file no effect can be made of. The point holds one reference
    // to the file's class in the effect-class cache while it names it.
    bool SetFxFile(const char* name);
    void SetEnabled(bool on);
    void StartFx();
    // Asks the effect to finish; one that cannot is killed at once.
    void StopFx();
    void CreateFx(const Vector3& position, const Vector3& direction);
    void ReleaseFx();

    std::string fxFileName;
    ObjectFx* pFx = nullptr;  // the running effect, the location's effect list's
    bool enabled = true;

protected:
    DevObject* NewSameKind() const override { return new DevFxPoint; }
};
