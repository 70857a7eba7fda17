/*
 * Gives each kind of hi-tech gadget its behaviour on top of HiTechGadget. CanStart decides whether
 * a use is allowed, Start adds what is seen during the start-up delay, and Run does the work. Run
 * returns true where the effect lasts (layers, bullet time, holograms) and false for effects done
 * in one go or when it cannot act. The Stop overrides undo what was set up and then call the base,
 * but do nothing without a carrier. Numbers that depend on level are read into LevelRange fields
 * by LoadKey, copied by CopyFrom and used through current.
 */
#include "items/Gadgets.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "actors/Actor.h"
#include "actors/ActorsHooks.h"
#include "actors/GuiView.h"
#include "actors/Hero.h"
#include "foundation/FrameClock.h"
#include "foundation/Local.h"
#include "foundation/Parcon.h"
#include "item_types/ItemTypes.h"
#include "items/HiTech.h"
#include "items/Items.h"
#include "location/Location.h"
#include "location/LocationHooks.h"

namespace {

constexpr float kIdleBlend = 0.2f;

void GoIdle(Actor& actor) { actor.GoIdle(kIdleBlend, true, false, false); }

// A layer added for as long as the gadget runs, shown at once when a restored game resumes it.
void AddRunLayer(Actor& carrier, const char* layer, bool fadedIn) {
    ModelLayerRef* ref = carrier.Attachments().AddLayer(layer, 0);
    // Moving elapsed to timeStart skips the layer's opening; a missing reference or layer is left
    // alone.
    if (fadedIn && ref && ref->layer) ref->elapsed = ref->layer->timeStart;
}

// One shared bit with kindMask is enough. Null comes back for no object, a wrong kind, something
// that is no Actor, or a dead one.
Actor* AsAliveActor(GameObject* object, uint32_t kindMask) {
    auto* actor = object && (object->kind & kindMask) ? dynamic_cast<Actor*>(object) : nullptr;
    return actor && actor->IsAlive() ? actor : nullptr;
}

// The holograms the carrier keeps that the item's gadget made.
template <class Visit>
void ForEachHologramOf(const Actor& carrier, const HiTech* item, Visit visit) {
    // A copy: vanishing may take a hologram out of the list.
    const std::vector<GameObject*> holograms = carrier.holograms;
    for (GameObject* object : holograms) {
        auto* hologram = dynamic_cast<Hologram*>(object);
        if (hologram && hologram->link.hiTech == item) visit(*hologram);
    }
}

}  // namespace

// The second number is optional and falls back to the first, so a key with one number holds the
// same value at both ends.
void LevelRange::Read(ParconCursor& c) {
    atLevel[0] = c.NextFloat(true, 0);
    atLevel[1] = c.NextFloatOr(atLevel[0]);
}

// True means the key was taken, which lets LoadKey chain these calls with || and end at the base
// class.
bool LevelRange::ReadKey(ParconCursor& c, const char* key) {
    const char* name = c.ListName();
    if (!name || std::strcmp(name, key) != 0) return false;
    Read(c);
    return true;
}

// Case does not matter. Null and unknown names give 0, which adds nothing when the caller ORs the
// bits together.
uint32_t ShieldTypeBit(const char* name) {
    static constexpr struct {
        const char* name;
        uint32_t bit;
    } kNames[] = {{"en1", kShieldEn1}, {"en2", kShieldEn2}, {"en3", kShieldEn3}, {"all", kShieldAll}};
    if (!name) return 0;
    for (const auto& row : kNames)
        if (strcasecmp(row.name, name) == 0) return row.bit;
    return 0;
}

// ---- shield ----

void HiTechShield::CopyFrom(const HiTechGadget& source) {
    HiTechGadget::CopyFrom(source);
    if (const auto* other = dynamic_cast<const HiTechShield*>(&source)) {
        shieldType = other->shieldType;
        wearEn = other->wearEn;
    }
}

bool HiTechShield::LoadKey(ParconCursor& cursor) {
    const char* key = cursor.ListName();
    if (key && std::strcmp(key, "shieldType") == 0) {
        // Cleared first, so the list replaces types set earlier, such as those copied from a
        // prototype, and does not add to them.
        shieldType = 0;
        while (cursor.list && cursor.index + 1 < cursor.list->Count())
            shieldType |= ShieldTypeBit(cursor.NextString(false, nullptr));
        return true;
    }
    return wearEn.ReadKey(cursor, "wearEn") || HiTechGadget::LoadKey(cursor);
}

// Returns the part of the damage that gets through and pays for the rest with the carrier's
// energy.
float HiTechShield::FilterDamage(float amount, uint32_t energyTag) {
    Actor* carrier = Carrier();
    if (!carrier) return amount;
    if (!(shieldType & kShieldAll)) {
        const uint32_t bit = energyTag == kEnergyEn1   ? uint32_t{kShieldEn1}
                             : energyTag == kEnergyEn2 ? uint32_t{kShieldEn2}
                             : energyTag == kEnergyEn3 ? uint32_t{kShieldEn3}
                                                       : 0u;
        // A known energy tag has to be among the shield's types, or the full amount passes. Damage
        // with no such tag has bit 0, skips this test and is absorbed by a shield of whichever
        // type.
        if (bit && !(shieldType & bit)) return amount;
    }
    // A shield that wears nothing per point absorbs nothing: the damage passes, with no division by 0.
    const float wear = wearEn.current;
    // With amount 10, wear 2 and 12 energy left, the shield wants 20 but takes 12; 12 / 2 = 6
    // points are absorbed and 4 pass.
    const float taken = wear != 0 ? std::min(carrier->Stats().Energy(), amount * wear) : 0.0f;
    carrier->Stats().SpendEnergy(taken);
    // taken is capped at the energy left, so a hit too strong for the shield asks for exactly the
    // remainder, and the empty carrier ends the gadget.
    if (carrier->Stats().Energy() == 0) state = kEnding;
    return wear != 0 ? amount - taken / wear : amount;
}

// Low means strictly under a quarter: 24 of 100 is low, 25 is not.
bool HiTechShield::IsEnergyLow(float energy, float maxEnergy) const { return energy / maxEnergy < 0.25f; }

// ---- gadgets shown by a layer: shield and invisibility ----

bool HiTechLayerGadget::Run(const GadgetUse& use) {
    Actor* carrier = Carrier();
    if (!carrier) return false;
    // The layer is added with its normal opening here; ResumeRunning adds it already shown.
    RunEffects(use);
    AddRunLayer(*carrier, layer, false);
    return true;
}

void HiTechLayerGadget::ResumeRunning() {
    HiTechGadget::ResumeRunning();
    if (Actor* carrier = Carrier()) AddRunLayer(*carrier, layer, true);
}

void HiTechLayerGadget::Stop(bool withEffects) {
    Actor* carrier = Carrier();
    if (!carrier) return;
    // The layer is taken off by name, so this must be the same name that Run or ResumeRunning
    // added.
    carrier->Attachments().EndLayer(layer);
    HiTechGadget::Stop(withEffects);
}

// ---- bullet time ----

bool HiTechBulletTime::Run(const GadgetUse& use) {
    if (!Carrier()) return false;
    RunEffects(use);
    // The scale sits in the shared frame clock and not in the gadget, so it lasts until Stop sets
    // it back.
    frameClock.SetTimeScale(kTimeScale);
    return true;
}

void HiTechBulletTime::ResumeRunning() {
    HiTechGadget::ResumeRunning();
    // A resumed gadget has to set the clock again, as the scale is not part of its own fields.
    frameClock.SetTimeScale(kTimeScale);
}

void HiTechBulletTime::Stop(bool withEffects) {
    if (!Carrier()) return;
    // Writes normal speed outright; a scale set by something else before the gadget ran is not
    // brought back.
    frameClock.SetTimeScale(1.0);
    HiTechGadget::Stop(withEffects);
}

// ---- heal ----

bool HiTechHeal::CanStart(const GadgetUse& /*use*/) {
    Actor* carrier = Carrier();
    // Refused at full health, so a use is not spent on a carrier with nothing to heal.
    return carrier && !(carrier->state & Actor::kStateDead) && carrier->Vitals().Hp() < carrier->Stats().ActHpMax();
}

bool HiTechHeal::Run(const GadgetUse& use) {
    Actor* carrier = Carrier();
    if (!carrier) return false;
    RunEffects(use);
    carrier->Stats().SetHp(carrier->Stats().ActHpMax());
    carrier->Stats().FillCondition();
    // False although the healing worked: it is complete at once and nothing is left to keep
    // running.
    return false;
}

void HiTechHeal::Stop(bool withEffects) {
    if (Carrier()) HiTechGadget::Stop(withEffects);
}

// ---- town portal ----

bool HiTechPortal::CanStart(const GadgetUse& /*use*/) {
    Actor* carrier = Carrier();
    // When the hook is not set, the answer is no and the portal cannot start.
    return carrier && carrier->IsAlive() && actorGameHooks.isAwayFromVillage && actorGameHooks.isAwayFromVillage();
}

bool HiTechPortal::Start(const GadgetUse& use) {
    if (!HiTechGadget::Start(use)) return false;
    // Stops the carrier as soon as the start-up begins; Run does it again, since the carrier may
    // have moved during the delay.
    if (Actor* carrier = Carrier()) GoIdle(*carrier);
    return true;
}

bool HiTechPortal::Run(const GadgetUse& use) {
    Actor* carrier = Carrier();
    if (!carrier) return false;
    RunEffects(use);
    GoIdle(*carrier);
    // The portal opens where the carrier stands at this moment, not where the use began.
    if (actorGameHooks.openPortalAndEnter) actorGameHooks.openPortalAndEnter(carrier->GetPosition());
    return false;
}

void HiTechPortal::Stop(bool withEffects) {
    if (Carrier()) HiTechGadget::Stop(withEffects);
}

// ---- teleport ----

bool HiTechTeleport::CanStart(const GadgetUse& use) {
    Actor* carrier = Carrier();
    // These refusals are silent; only an unreachable point brings up the message below.
    if (!carrier || !carrier->IsAlive() || !use.overWalkArea || !CurrentLocation()) return false;
    // The squares its walker may take: any zone that shares a bit with one of the kinds the carrier is.
    if (CurrentLocation()->Paths().IsReachable(carrier->GetPosition(), use.point, kReachRadius,
                                               static_cast<int>(carrier->kind)))
        return true;
    const char* text = localTable.Get("msg.cantTeleportHere", true);
    if (text && locationHooks.hudText) locationHooks.hudText(text, -1.0f, 0xFFFFFFFF, true, nullptr);
    return false;
}

bool HiTechTeleport::Start(const GadgetUse& use) {
    if (!HiTechGadget::Start(use)) return false;
    Actor* carrier = Carrier();
    // Without a start-up delay the jump is done already: fading out now would leave the carrier unseen at
    // the point.
    if (!carrier || state != kStarting) return true;
    GoIdle(*carrier);
    carrier->TurnTowards(use.point);
    // The fade-out lasts as long as the start-up delay, so the carrier is gone from view about
    // when Run moves it.
    carrier->Alpha().Fade(0, startingTime);
    return true;
}

bool HiTechTeleport::Run(const GadgetUse& use) {
    Actor* carrier = Carrier();
    if (!carrier) return false;
    RunEffects(use);
    GoIdle(*carrier);
    carrier->Place(use.point.x, use.point.y, use.point.z);
    // Brings the carrier back into view at the new place, over the same time the fade-out took.
    carrier->Alpha().Fade(1.0f, startingTime);
    return false;
}

void HiTechTeleport::Stop(bool withEffects) {
    Actor* carrier = Carrier();
    if (!carrier) return;
    // Stopped before the jump, the carrier is still fading out and Run will not fade it in, so
    // full visibility is restored at once.
    if (state == kStarting) carrier->Alpha().Fade(1.0f, 0);
    HiTechGadget::Stop(withEffects);
}

// ---- hologram ----

void HiTechHologram::CopyFrom(const HiTechGadget& source) {
    HiTechGadget::CopyFrom(source);
    if (const auto* other = dynamic_cast<const HiTechHologram*>(&source)) {
        lifeTime = other->lifeTime;
        missilesCollide = other->missilesCollide;
    }
}

bool HiTechHologram::LoadKey(ParconCursor& cursor) {
    if (lifeTime.ReadKey(cursor, "lifeTime")) return true;
    const char* key = cursor.ListName();
    if (key && std::strcmp(key, "missilesCollide") == 0) {
        // Stored as 0 or 1, whatever non-zero number the file gives.
        missilesCollide = cursor.NextInt(true, 0) != 0 ? 1 : 0;
        return true;
    }
    return HiTechGadget::LoadKey(cursor);
}

bool HiTechHologram::Run(const GadgetUse& use) {
    Actor* carrier = Carrier();
    if (!carrier) return false;
    RunEffects(use);
    if (carrier->location) {
        auto* hologram = dynamic_cast<Hologram*>(carrier->SpawnHologram(use.point.x, use.point.y, use.point.z));
        if (hologram) {
            // This link is the mark by which Continue and Stop tell this item's holograms from
            // others the carrier keeps.
            hologram->link.hiTech = pItem;
            hologram->SetVisibleForMissiles(missilesCollide);
            hologram->link.lifeTime = lifeTime.current;
        }
    }
    // True even when no hologram was made; Continue then finds none and returns false.
    return true;
}

// The passing time is not counted here: the gadget runs as long as the carrier still keeps one of
// its holograms, and ends without a carrier.
bool HiTechHologram::Continue(float /*seconds*/) {
    Actor* carrier = Carrier();
    bool any = false;
    if (carrier) ForEachHologramOf(*carrier, pItem, [&any](Hologram&) { any = true; });
    return any;
}

void HiTechHologram::Stop(bool withEffects) {
    Actor* carrier = Carrier();
    if (!carrier) return;
    // Only holograms linked to this item vanish; those of another item stay.
    ForEachHologramOf(*carrier, pItem, [](Hologram& hologram) { hologram.Vanish(); });
    HiTechGadget::Stop(withEffects);
}

// ---- freeze ----

void HiTechTimedGadget::CopyFrom(const HiTechGadget& source) {
    HiTechGadget::CopyFrom(source);
    if (const auto* other = dynamic_cast<const HiTechTimedGadget*>(&source)) time = other->time;
}

bool HiTechTimedGadget::LoadKey(ParconCursor& cursor) {
    return time.ReadKey(cursor, "time") || HiTechGadget::LoadKey(cursor);
}

bool HiTechFreeze::CanStart(const GadgetUse& use) {
    const Actor* target = AsAliveActor(use.target, kKindEnemy);
    // The target must be a living enemy, and one whose stats do not resist hi-tech effects.
    return target && !target->Stats().ResistsHiTech();
}

bool HiTechFreeze::Run(const GadgetUse& use) {
    // Looked up again because the target may have died since CanStart. Without one, no effects are
    // run.
    Actor* target = AsAliveActor(use.target, kKindEnemy);
    if (!target) return false;
    RunEffects(use);
    // Layer and animation speed get the same time.current, so the look and the halt are set for an
    // equal time. Both run on the target, which is why the gadget itself need not go on.
    target->Attachments().AddLayer("freeze", time.current);
    target->Anim().StartSpeedFade(0, kFadeTime, time.current);
    return false;
}

void HiTechFreeze::Stop(bool withEffects) {
    Actor* carrier = Carrier();
    if (!carrier) return;
    // The target's layer runs its own time.
    carrier->Attachments().EndLayer("freeze");
    HiTechGadget::Stop(withEffects);
}

// ---- possession ----

bool HiTechPossession::CanStart(const GadgetUse& use) {
    auto* target = use.target && (use.target->kind & kKindActor) ? dynamic_cast<Actor*>(use.target) : nullptr;
    // The target needs an Ai, as possession works through it; bosses and actors that resist
    // hi-tech are refused.
    return target && target->GetAi() && !target->Stats().IsBoss() && !target->Stats().ResistsHiTech();
}

bool HiTechPossession::Start(const GadgetUse& use) {
    if (!HiTechGadget::Start(use)) return false;
    if (Actor* carrier = Carrier()) carrier->TurnTowards(use.point);
    return true;
}

bool HiTechPossession::Run(const GadgetUse& use) {
    Actor* carrier = Carrier();
    if (!carrier) return false;
    RunEffects(use);
    auto* target = dynamic_cast<Actor*>(use.target);
    if (target && target->GetAi()) {
        const Ai* own = carrier->GetAi();
        // Hands the target's Ai the carrier's own enemy mask together with the duration; a carrier
        // without an Ai passes 0.
        target->GetAi()->StartPossession(time.current, own ? static_cast<int32_t>(own->EnemyMask()) : 0);
    }
    return false;
}

void HiTechPossession::Stop(bool withEffects) {
    if (Carrier()) HiTechGadget::Stop(withEffects);
}

// ---- flash ----

void HiTechFlash::CopyFrom(const HiTechGadget& source) {
    HiTechGadget::CopyFrom(source);
    if (const auto* other = dynamic_cast<const HiTechFlash*>(&source)) dist = other->dist;
}

bool HiTechFlash::LoadKey(ParconCursor& cursor) {
    return dist.ReadKey(cursor, "dist") || HiTechGadget::LoadKey(cursor);
}

bool HiTechFlash::Run(const GadgetUse& use) {
    Actor* carrier = Carrier();
    auto* location = carrier ? dynamic_cast<Location*>(carrier->location) : nullptr;
    // Nothing happens, effects included, unless the carrier is in a Location, since the search for
    // enemies is made there.
    if (!location) return false;
    RunEffects(use);
    const auto* hero = dynamic_cast<const Hero*>(carrier);
    // A hero's factor comes from its own method, other actors' from their stats.
    const float damage = hero ? hero->GetDamageFactor(true) : carrier->Stats().DamageFactor();
    // Reaches enemies within dist.current of the carrier; use.point and use.target play no part.
    location->Queries().AlertActorsAround(carrier->GetPosition(), dist.current, kKindEnemy, kReaction, damage);
    return false;
}

// ---- item scanner ----

bool HiTechScanner::CanStart(const GadgetUse& /*use*/) {
    const auto* hero = dynamic_cast<const Hero*>(Carrier());
    // Limited to a living hero with an inventory panel, because Run works through that panel.
    return hero && hero->IsAlive() && (hero->kind & kKindHero) && hero->InventoryPanel();
}

bool HiTechScanner::Run(const GadgetUse& use) {
    Actor* carrier = Carrier();
    if (!carrier) return false;
    RunEffects(use);
    const auto* hero = dynamic_cast<const Hero*>(carrier);
    GuiPanelView* inventory = hero ? hero->InventoryPanel() : nullptr;
    if (!inventory) return false;
    // Show is called only if the panel is not open yet. If it cannot be opened, the cursor mode
    // stays as it was.
    const bool shown = inventory->IsShown() || inventory->Show();
    if (shown && guiPanelHooks.setCursorMode) guiPanelHooks.setCursorMode(kCursorMode, true, true);
    return false;
}

void HiTechScanner::Stop(bool withEffects) {
    if (Carrier()) HiTechGadget::Stop(withEffects);
}
