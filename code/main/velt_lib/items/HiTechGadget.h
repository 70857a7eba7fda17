#pragma once
// The gadget a hi-tech item carries: the part that acts in the world when its carrier uses the item at a
// point (a shield, a teleport jump, a hologram, a flash ...). The base keeps the type, the costs the item
// interpolates by its level, the effects of start, run and stop, and the life cycle: idle, starting (the
// start-up delay), running, ending. The eleven classes (items/Gadgets.h) add what each does.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Math3D.h"
#include "effects/FxClassCache.h"

class Actor;
class GameObject;
class HiTech;
class Object3D;
class ParconCursor;

// The gadget type bits, also what "stopOnStart" lists. Not the HITECH item subtype bits.
enum GadgetType : uint32_t {
    kGadgetHologram = 0x1,
    kGadgetShield = 0x2,
    kGadgetInvisible = 0x4,
    kGadgetTeleport = 0x8,
    kGadgetPortal = 0x10,
    kGadgetHeal = 0x20,
    kGadgetFlash = 0x40,
    kGadgetBulletTime = 0x80,
    kGadgetPossession = 0x100,
    kGadgetFreeze = 0x200,
    kGadgetScannerItem = 0x400,
    kGadgetScannerEnemy = 0x800,
};

// Where and at what a gadget is used: the point (the mouse's pick on the terrain; 0, 0, 0 from the GUI),
// whether the pointer lay on the walkable area, the object under the pointer and a target item (both may be
// null; no caller passes an item).
struct GadgetUse {
    Vector3 point;
    bool overWalkArea = false;
    GameObject* target = nullptr;
    GameObject* targetItem = nullptr;
};

class HiTechGadget {
public:
    enum State : int32_t { kIdle = 0, kStarting = 1, kRunning = 2, kEnding = 3 };

    explicit HiTechGadget(uint32_t typeBit = 0) : type(typeBit) {}
    virtual ~HiTechGadget() = default;
    HiTechGadget(const HiTechGadget&) = delete;
    HiTechGadget& operator=(const HiTechGadget&) = delete;

    // A new gadget of the same class with this one's settings, not yet owned by an item.
    virtual std::unique_ptr<HiTechGadget> Clone() const;
    // The settings (not the state, the item or the use): the base's, then the class's own.
    virtual void CopyFrom(const HiTechGadget& source);
    void ClearFx();
    // One key list of the definition; false for a key it does not know.
    virtual bool LoadKey(ParconCursor& cursor);

    virtual bool CanStart(const GadgetUse& use);
    // Starts (the start effects, at once the run when there is no start-up delay) and takes the item's
    // charge; false when there is no item, no carrier or CanStart refuses.
    virtual bool Start(const GadgetUse& use);
    // The gadget's deed once the delay is over: true keeps it running.
    virtual bool Run(const GadgetUse& use);
    // A restored game's running gadget: straight into running, without effects.
    virtual void ResumeRunning();
    // Back to idle; with effects the item is told (a hero drops it from its running list) and the stop
    // effects play at the use point.
    virtual void Stop(bool withEffects);
    // Asked every step while running: true keeps it running.
    virtual bool Continue(float seconds);
    // The damage that gets through to the carrier.
    virtual float FilterDamage(float amount, uint32_t energyTag);
    // The item's level factor: (maximum charges - 1) / 9.
    virtual void SetLevelFactor(float factor);
    virtual bool IsEnergyLow(float energy, float maxEnergy) const;

    // One step of the states: true while starting or running, false once idle or ending.
    bool Advance(float seconds);
    // The actor that carries the gadget's item; null without item or carrier.
    Actor* Carrier() const;

    uint32_t type = 0;
    int32_t state = kIdle;
    HiTech* pItem = nullptr;          // the item that owns the gadget
    float chargeCost[2] = {0, 0};     // at level factor 0 and 1
    float requireEnergy[2] = {0, 0};  // per second, at level factor 0 and 1
    float clock = 0;                  // seconds since Start, counted while starting
    float startingTime = 0;           // the start-up delay
    std::vector<FxRef> fxStart, fxStartHero, fxRun, fxRunHero, fxRunObj, fxStop, fxStopHero;
    Vector3 usePoint;
    bool pickTriangle = false;  // the use point lay on the walkable area
    GameObjectId targetId;      // none while no use runs
    GameObjectId itemTargetId;
    uint32_t stopOnStart = 0;  // the types of the running gadgets this one's use stops
    uint8_t stopsOnReuse = 1;

protected:
    // The base run: the run effects at the point, at the carrier and at the target; false without item or
    // carrier. The classes call it before their deed.
    bool RunEffects(const GadgetUse& use);
    // A copy of the class T with this gadget's settings.
    template <class T>
    std::unique_ptr<HiTechGadget> CloneAs() const {
        auto copy = std::make_unique<T>();
        copy->CopyFrom(*this);
        return copy;
    }

private:
    void ForgetUse();
};

// Every reference of the list spawned at the point with the direction in the current location; with an
// object, each new effect is attached to it at the reference's height.
void SpawnFxList(const std::vector<FxRef>& list, const Vector3& point, const Vector3& direction, Object3D* attachTo);

// The type bit of a gadget type name (any case); 0 when unknown.
uint32_t HiTechTypeBit(const char* name);
// The gadget class names a hi-tech definition may give, in table order.
std::vector<std::string> HiTechGadgetNames();
// A new gadget of the named class (any case); null for "SCANER_ENEMY" and unknown names.
std::unique_ptr<HiTechGadget> CreateHiTechGadget(const char* name);
// The value of "hiTechObject": the type name, then key lists for the new gadget (other elements and unknown
// keys skipped). Null when the type makes no gadget.
std::unique_ptr<HiTechGadget> LoadHiTechGadget(ParconCursor& cursor);
