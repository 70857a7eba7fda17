/*
 * Builds gadgets from their configured names and takes each use through its states. Start records
 * the point and the targets, then either waits out the start-up delay or calls Run at once, and
 * spends a charge in both cases. Advance counts the delay, calls Run when it is over and then asks
 * Continue at each step; a false answer leaves the gadget ending until Stop makes it idle.
 * Particular gadgets override these steps, while the base versions only play effects and finish at
 * once.
 */
#include "items/HiTechGadget.h"

#include <cstring>
#include <strings.h>

#include "actors/Actor.h"
#include "effects/Fx.h"
#include "foundation/Parcon.h"
#include "items/Gadgets.h"
#include "items/HiTech.h"
#include "objects/GoList.h"
#include "objects/LocationView.h"

namespace {

const Vector3 kUp{0, 1, 0};

struct GadgetClass {
    const char* name;
    uint32_t type;
    std::unique_ptr<HiTechGadget> (*make)();  // null: the name has no class
};

// Gives every class a maker of the same signature, returning the base pointer, so that one table
// can hold them all.
template <class T>
std::unique_ptr<HiTechGadget> Make() {
    return std::make_unique<T>();
}

// One table serves names, type bits and construction. A row with a null maker still gives its bit,
// so a stopOnStart list can name it although no such gadget can be created.
constexpr GadgetClass kGadgetClasses[] = {
    {"HOLOGRAM", kGadgetHologram, Make<HiTechHologram>},
    {"SHIELD", kGadgetShield, Make<HiTechShield>},
    {"INVISIBLE", kGadgetInvisible, Make<HiTechInvisible>},
    {"TELEPORT", kGadgetTeleport, Make<HiTechTeleport>},
    {"PORTAL", kGadgetPortal, Make<HiTechPortal>},
    {"HEAL", kGadgetHeal, Make<HiTechHeal>},
    {"FLASH", kGadgetFlash, Make<HiTechFlash>},
    {"BULLET_TIME", kGadgetBulletTime, Make<HiTechBulletTime>},
    {"POSSESSION", kGadgetPossession, Make<HiTechPossession>},
    {"FREEZE", kGadgetFreeze, Make<HiTechFreeze>},
    {"SCANER_ITEM", kGadgetScannerItem, Make<HiTechScanner>},
    {"SCANER_ENEMY", kGadgetScannerEnemy, nullptr},
};

const GadgetClass* FindGadgetClass(const char* name) {
    if (!name) return nullptr;
    for (const GadgetClass& row : kGadgetClasses)
        if (strcasecmp(row.name, name) == 0) return &row;
    return nullptr;
}

// Reads one or two numbers into a pair at level factor 0 and 1.
void ReadRange(ParconCursor& c, float (&range)[2]) {
    range[0] = c.NextFloat(true, 0);
    // A single number fills both ends, so the value stays the same at every level.
    range[1] = c.NextFloatOr(range[0]);
}

// A list copied onto itself would be emptied by the clear; CopyFrom returns early in that case.
void CopyList(std::vector<FxRef>& to, const std::vector<FxRef>& from) {
    to.clear();
    to.reserve(from.size());
    for (const FxRef& ref : from) to.push_back(ref);
}

}  // namespace

std::vector<std::string> HiTechGadgetNames() {
    std::vector<std::string> names;
    for (const GadgetClass& row : kGadgetClasses) names.emplace_back(row.name);
    return names;
}

uint32_t HiTechTypeBit(const char* name) {
    const GadgetClass* row = FindGadgetClass(name);
    return row ? row->type : 0;
}

// Null both for an unknown name and for a known one without a class.
std::unique_ptr<HiTechGadget> CreateHiTechGadget(const char* name) {
    const GadgetClass* row = FindGadgetClass(name);
    return row && row->make ? row->make() : nullptr;
}

// The first element names the gadget and each list after it is one key. Elements that are not
// lists are skipped, and a key that LoadKey does not know is passed over without stopping the
// load. LoadKey is virtual, so the gadget's own class sees each key first.
std::unique_ptr<HiTechGadget> LoadHiTechGadget(ParconCursor& cursor) {
    std::unique_ptr<HiTechGadget> gadget = CreateHiTechGadget(cursor.NextString(true, ""));
    if (!gadget) return nullptr;
    while (cursor.Next()) {
        if (!cursor.IsList()) continue;
        ParconCursor key(cursor.GetList());
        gadget->LoadKey(key);
    }
    return gadget;
}

void SpawnFxList(const std::vector<FxRef>& list, const Vector3& point, const Vector3& direction, Object3D* attachTo) {
    for (const FxRef& ref : list) {
        Fx* effect = ref.Spawn(point, direction);
        // Without an object to follow, the effect stays where it was spawned. An effect that did
        // not spawn is skipped.
        if (effect && attachTo) attachTo->Attachments().AddEffect(effect, nullptr, ref.HeightOffset());
    }
}

std::unique_ptr<HiTechGadget> HiTechGadget::Clone() const { return CloneAs<HiTechGadget>(); }

// Only settings are copied. The state, the clock, the remembered targets and the item pointer stay
// the receiver's own, so copying a gadget in use does not carry that use over.
void HiTechGadget::CopyFrom(const HiTechGadget& source) {
    if (&source == this) return;
    type = source.type;
    for (int i = 0; i < 2; ++i) {
        requireEnergy[i] = source.requireEnergy[i];
        chargeCost[i] = source.chargeCost[i];
    }
    CopyList(fxStart, source.fxStart);
    CopyList(fxStartHero, source.fxStartHero);
    CopyList(fxRun, source.fxRun);
    CopyList(fxRunHero, source.fxRunHero);
    CopyList(fxRunObj, source.fxRunObj);
    CopyList(fxStop, source.fxStop);
    CopyList(fxStopHero, source.fxStopHero);
    startingTime = source.startingTime;
    stopOnStart = source.stopOnStart;
}

void HiTechGadget::ClearFx() {
    for (std::vector<FxRef>* list : {&fxStart, &fxStartHero, &fxRun, &fxRunHero, &fxRunObj, &fxStop, &fxStopHero})
        list->clear();
}

bool HiTechGadget::LoadKey(ParconCursor& cursor) {
    // Each effect key adds to its list, so repeating one gives several effects. The number keys
    // overwrite the earlier value instead.
    static constexpr ParconKey<HiTechGadget> kKeys[] = {
        {"requireEnergy", [](HiTechGadget& g, ParconCursor& c) { ReadRange(c, g.requireEnergy); }},
        {"chargeCost", [](HiTechGadget& g, ParconCursor& c) { ReadRange(c, g.chargeCost); }},
        {"fxStart", [](HiTechGadget& g, ParconCursor& c) { g.fxStart.emplace_back(c.list); }},
        {"fxStartHero", [](HiTechGadget& g, ParconCursor& c) { g.fxStartHero.emplace_back(c.list); }},
        {"fxRun", [](HiTechGadget& g, ParconCursor& c) { g.fxRun.emplace_back(c.list); }},
        {"fxRunHero", [](HiTechGadget& g, ParconCursor& c) { g.fxRunHero.emplace_back(c.list); }},
        {"fxRunObj", [](HiTechGadget& g, ParconCursor& c) { g.fxRunObj.emplace_back(c.list); }},
        {"fxStop", [](HiTechGadget& g, ParconCursor& c) { g.fxStop.emplace_back(c.list); }},
        {"fxStopHero", [](HiTechGadget& g, ParconCursor& c) { g.fxStopHero.emplace_back(c.list); }},
        {"startingTime", [](HiTechGadget& g, ParconCursor& c) { g.startingTime = c.NextFloat(true, 0); }},
        {"stopOnStart",
         [](HiTechGadget& g, ParconCursor& c) {
             // Cleared first, so a repeated key replaces the earlier set. "SHIELD" and "INVISIBLE"
             // in one list set both bits; an unknown name adds 0.
             g.stopOnStart = 0;
             // An element that is a list reads as null and adds nothing.
             while (c.list && c.index + 1 < c.list->Count())
                 g.stopOnStart |= HiTechTypeBit(c.NextString(false, nullptr));
         }},
    };
    if (const ParconKey<HiTechGadget>* key = FindParconKey(kKeys, cursor.ListName())) {
        key->read(*this, cursor);
        return true;
    }
    return false;
}

// Looked up at each use and not kept, because the item can change hands while the gadget works.
Actor* HiTechGadget::Carrier() const { return pItem ? pItem->Owner() : nullptr; }

bool HiTechGadget::CanStart(const GadgetUse& /*use*/) { return true; }

bool HiTechGadget::Start(const GadgetUse& use) {
    Actor* carrier = Carrier();
    // A refusal comes before any change, so it costs no charge and leaves the former state alone.
    if (!carrier || !CanStart(use)) return false;
    clock = 0;
    usePoint = use.point;
    pickTriangle = use.overWalkArea;
    // Ids are kept in place of pointers because the objects may be gone when the delay ends. A
    // missing target is kept as an empty id.
    targetId = use.target ? use.target->id : GameObjectId();
    itemTargetId = use.targetItem ? use.targetItem->id : GameObjectId();
    SpawnFxList(fxStart, use.point, kUp, nullptr);
    SpawnFxList(fxStartHero, carrier->GetPosition(), kUp, carrier);
    // With no delay the gadget runs inside this call. If Run answers false the state is kEnding
    // and not kIdle, since Stop does nothing for an idle gadget and would skip the stop effects.
    if (startingTime != 0)
        state = kStarting;
    else
        state = Run(use) ? kRunning : kEnding;
    // The charge goes whatever the run answered; the run may have taken the item from its carrier.
    if (pItem) pItem->ConsumeCharge();
    return true;
}

// Always answers false, so a gadget that acts once can return this result from Run and end.
bool HiTechGadget::RunEffects(const GadgetUse& use) {
    Actor* carrier = Carrier();
    if (!carrier) return false;
    SpawnFxList(fxRun, use.point, kUp, nullptr);
    SpawnFxList(fxRunHero, carrier->GetPosition(), kUp, carrier);
    // A target that is not an Object3D still gets the effects at its position, but they are not
    // attached to it.
    if (use.target) SpawnFxList(fxRunObj, use.target->GetPosition(), kUp, dynamic_cast<Object3D*>(use.target));
    return false;
}

bool HiTechGadget::Run(const GadgetUse& use) { return RunEffects(use); }

void HiTechGadget::ResumeRunning() {
    // A restored run plays no effects, takes no charge and skips the start-up delay.
    if (Carrier()) state = kRunning;
}

// The use point is kept on purpose: Stop still plays its effects there after this call.
void HiTechGadget::ForgetUse() {
    targetId = GameObjectId();
    itemTargetId = GameObjectId();
    pickTriangle = false;
}

void HiTechGadget::Stop(bool withEffects) {
    if (state == kIdle) return;
    // Set before the item is told, so that if the notice leads back into Stop, the second call
    // returns at the test above.
    state = kIdle;
    if (!pItem) return;
    if (withEffects) pItem->OnGadgetStopped();
    ForgetUse();
    // A stop without effects is silent: the hero's running list is not told either, so the caller
    // has to keep that list right.
    if (!withEffects) return;
    SpawnFxList(fxStop, usePoint, kUp, nullptr);
    if (Actor* carrier = Carrier()) SpawnFxList(fxStopHero, carrier->GetPosition(), kUp, carrier);
}

bool HiTechGadget::Continue(float /*seconds*/) { return false; }

// The result is the damage that still gets through; the base gadget absorbs none.
float HiTechGadget::FilterDamage(float amount, uint32_t /*energyTag*/) { return amount; }

void HiTechGadget::SetLevelFactor(float /*factor*/) {}

bool HiTechGadget::IsEnergyLow(float /*energy*/, float /*maxEnergy*/) const { return false; }

// True asks for another step. False means that the use is over, or that there was none.
bool HiTechGadget::Advance(float seconds) {
    switch (state) {
    case kStarting: {
        clock += seconds;
        // The delay must be exceeded, not just reached. With a delay of 1.5 and steps of 0.5 the
        // clock passes 0.5, 1.0 and 1.5 without running, and the gadget runs at 2.0.
        if (clock <= startingTime) return true;
        Actor* carrier = Carrier();
        // The carrier may have lost the item or left its location during the delay. The charge was
        // already spent in Start, and the state is still not idle, so Stop can finish the use.
        if (!carrier || !carrier->location) {
            ForgetUse();
            return false;
        }
        GoList* objects = carrier->location->Objects();
        GadgetUse use;
        use.point = usePoint;
        use.overWalkArea = pickTriangle;
        if (objects) {
            // The targets are looked up again by id and by kind, as the pointers given to Start
            // may no longer hold.
            use.target = objects->Get(targetId, true, kKindObject3D);
            use.targetItem = objects->Get(itemTargetId, true, kKindItem);
        }
        if (Run(use)) {
            state = kRunning;
            return true;
        }
        ForgetUse();
        state = kEnding;
        return false;
    }
    case kRunning:
        if (Continue(seconds)) return true;
        // Stays in this state until Stop is called; further steps answer false without calling
        // Continue again.
        state = kEnding;
        return false;
    default: return false;
    }
}
