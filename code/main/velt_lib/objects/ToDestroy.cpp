/*
 * Carries a damageable object from its definition file to its death. Loading reads the hit points
 * and drop data, then creates the walker and prepares the item to drop, so the item exists long
 * before it is needed. Damage, direct or from the delayed damage stepped each update, lowers the
 * hit points and ends in Die, which hands over the item, runs the script handler and reports the
 * kill. Holograms form a second strand: a numbered list whose entries point back at this object,
 * so those links have to be cut before it goes. The game's items, hero and holograms are reached
 * through objectHooks, and each hook is tested before it is called.
 */
#include "objects/ToDestroy.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "device_api/RenderDevice.h"
#include "foundation/AppState.h"
#include "foundation/Console.h"
#include "foundation/Parcon.h"
#include "foundation/Random.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/Projection.h"
#include "lua4/Lua4.h"
#include "models/AnimEvent.h"
#include "objects/GoList.h"
#include "objects/LocationView.h"
#include "objects/ObjectsHooks.h"
#include "script/ScriptClasses.h"
#include "script/ScriptHost.h"

namespace {

float VisitedFraction() { return objectHooks.visitedFraction ? objectHooks.visitedFraction() : 0.0f; }

// Null both for a null object and while the hook is unset, so callers test the result before using
// it.
HologramLink* LinkOf(GameObject* object) {
    return objectHooks.hologramLinkOf && object ? objectHooks.hologramLinkOf(object) : nullptr;
}

// The item a destroyable object keeps to drop, made outside every object manager. A destroyable object made by
// the factory has no location while it loads (its Load begins by taking it out of the one it was given), so
// without one the factory's class for the file's extension makes the item, loaded the same way.
GameObject* MakeDropItem(LocationView* location, const char* file) {
    if (location && location->Objects()) return location->Objects()->CreateObject(file, nullptr, false);
    const char* dot = std::strrchr(file, '.');
    ObjectConstructor construct = dot ? FindObjectClass(dot + 1) : nullptr;
    if (!construct) return nullptr;
    // Owned here until the load is over, so an exception in Load does not leak the object; release
    // then passes ownership to the caller.
    std::unique_ptr<GameObject> made(construct());
    made->Load(file, false);
    return made.release();
}

}  // namespace

ToDestroy::ToDestroy() { kind |= kKindToDestroy; }

// The qualified call names the version that runs: parts of a derived class are already destroyed
// here, so each derived class has to release its own data in its own destructor.
ToDestroy::~ToDestroy() { ToDestroy::Unload(); }

// The base loads with its own property pass switched off, so that the properties are read once,
// from here, and AfterLoad follows them. A caller that passes skipProperties gets neither step and
// has to see to the walker and the drop item itself. A null file still runs AfterLoad, on the
// values already set.
bool ToDestroy::Load(const char* file, bool skipProperties) {
    Unload();
    Object3D::Load(file, true);
    if (!skipProperties) {
        if (file) LoadProperties(file);
        AfterLoad();
    }
    return loaded != 0;
}

// Must come after the properties: the walker radius, drop file, drop chance and level factor all
// come from them. Each call rolls the drop afresh.
void ToDestroy::AfterLoad() {
    Object3D::AfterLoad();
    Footing().CreateWalker();
    PrepareDropItem();
}

// Keys in the table are handled here, and a key it lacks goes on to Object3D. A key added to the
// table therefore hides one of the same name in the base.
bool ToDestroy::LoadProperty(ParconCursor& cursor) {
    static constexpr ParconKey<ToDestroy> kKeys[] = {
        {"boundingRadius", [](ToDestroy& o, ParconCursor& c) { o.Footing().SetWalkerRadius(c.NextFloat(true, 0)); }},
        {"dieSound",
         [](ToDestroy& o, ParconCursor& c) {
             const char* file = c.NextString(true, nullptr);
             o.vitals.AddDieSound(file ? file : "");
         }},
        {"hp",
         [](ToDestroy& o, ParconCursor& c) {
             float hp = c.NextFloat(true, 0);
             // Two values give a range: "80 120" rolls one number between them, and that number
             // becomes both the hit points and the maximum, so the object starts at full health.
             if (c.HasNextValue()) hp = RandomFloat(hp, c.NextFloat(true, 0));
             o.vitals.SetHp(hp);
             o.vitals.SetMaxHp(hp);
             // The virtual setter runs as well, so a derived class that overrides it learns of the
             // maximum.
             o.SetMaxHp(hp);
         }},
        {"onDie",
         [](ToDestroy& o, ParconCursor& c) {
             const char* name = c.NextString(true, nullptr);
             if (name)
                 o.vitals.SetDieHandler(name);
             else
                 o.vitals.SetDieHandler(std::nullopt);
         }},
        {"itemOnDie",
         [](ToDestroy& o, ParconCursor& c) {
             const char* value = c.NextString(true, "");
             // One key with two meanings: a number such as 0.3 sets the chance of a generated
             // item, while any other text names the file of a fixed one. An optional second value
             // sets the level factor in both cases.
             if (c.IsNumber() && value && value[0])
                 o.vitals.SetDropChance(std::strtof(value, nullptr));
             else if (value)
                 o.vitals.SetDropItemFile(value);
             if (c.HasNextValue()) o.vitals.SetDropLevelFactor(c.NextFloat(true, 0));
         }},
        {"items",
         [](ToDestroy& o, ParconCursor& c) { o.vitals.SetDropChance(static_cast<float>(c.NextInt(true, 0))); }},
        {"timeRemoveAfterDie",
         [](ToDestroy& o, ParconCursor& c) { o.vitals.SetTimeRemoveAfterDie(c.NextFloat(true, 0)); }},
        {"targetHeight", [](ToDestroy& o, ParconCursor& c) { o.targetHeight = c.NextFloat(true, 0); }},
        {"visibleForMissiles", [](ToDestroy& o, ParconCursor& c) { o.SetVisibleForMissiles(c.NextInt(true, 0) != 0); }},
        {"canGetDamage", [](ToDestroy& o, ParconCursor& c) { o.vitals.SetCanGetDamage(c.NextInt(true, 0) != 0); }},
    };
    static_assert(ParconKeysUnique(kKeys));
    if (ReadParconKey(kKeys, *this, cursor.ListName(), cursor)) return true;
    return Object3D::LoadProperty(cursor);
}

void ToDestroy::Unload() {
    if (loaded) {
        vitals.ClearDieSounds();
        delete dropItem;
        dropItem = nullptr;
        vitals.SetDropItemFile(std::nullopt);
        // Cuts the source pointer of each listed hologram's link, which would otherwise dangle
        // once this object is destroyed.
        ClearHolograms();
        ClearDelayedDamage();
    }
    Object3D::Unload();
}

// Chooses the drop in two steps: the item named by the definition first, then a roll that may
// replace it with a generated one. Starting by deleting the held item makes repeated calls
// possible, as after a load and again after a copy.
void ToDestroy::PrepareDropItem() {
    delete dropItem;
    dropItem = nullptr;
    // A factor of 0 stands for "not given" and counts as 1.
    const float factor = vitals.DropLevelFactor() != 0 ? vitals.DropLevelFactor() : 1.0f;
    if (vitals.DropItemFile()) {
        GameObject* item = MakeDropItem(location, vitals.DropItemFile()->c_str());
        // Only objects of the item kind may be dropped; a file that makes anything else is
        // discarded at once.
        if (item && (item->kind & kKindItem)) {
            dropItem = item;
            if (objectHooks.rerollDropItem) objectHooks.rerollDropItem(item, VisitedFraction(), factor);
        } else {
            delete item;
        }
    }
    const float r = RandomFloat(0, 1.0f);
    // With a chance of 0.3, a roll of 0.2 generates an item and a roll of 0.5 keeps the named one.
    // The named item is given up only when the generator really returns something.
    if (r <= vitals.DropChance() && objectHooks.generateItem) {
        if (GameObject* item = objectHooks.generateItem(VisitedFraction(), location, factor)) {
            delete dropItem;
            dropItem = item;
        }
    }
}

void ToDestroy::PlaceOnArea(const Vector3& point, bool keepExact) {
    Object3D::PlaceOnArea(point, keepExact);
    if (walker) {
        // The walker keeps copies of the radius and the kind bits, so they are brought up to date
        // at each placing.
        walker->radius = Footing().WalkerRadius();
        walker->acceptMask = kind;
    }
    RequestRelink();
}

// Standing on the walk area: the point drops onto its surface.
void ToDestroy::Place(float x, float y, float z) { PlaceOnArea({x, y, z}, false); }

// A dead object's links are no longer refreshed, here or in UpdateRectLinks; those it has are left
// as they stand.
void ToDestroy::UpdateCellLinks() {
    if (!IsDead()) Object3D::UpdateCellLinks();
}

void ToDestroy::UpdateRectLinks() {
    if (!IsDead()) Object3D::UpdateRectLinks();
}

// Returns the full amount, not the hit points lost: 25 against 10 hit points leaves 0, calls Die
// and returns 25. The result is 0 when the object ignores damage or is already dead. Source,
// attacker, energy and skill play no part at this level; overrides may use them.
float ToDestroy::Damage(float amount, const Vector3*, GameObject*, uint32_t, float, bool) {
    if (!vitals.CanGetDamage() || IsDead()) return 0;
    vitals.SetHp(std::max(vitals.Hp() - amount, 0.0f));
    if (vitals.Hp() > 0)
        OnHit(0);
    else
        Die();
    return amount;
}

// Needs a running delayed damage, which Update checks before calling. The damage flag is forced on
// for the step and put back on every path.
void ToDestroy::StepDelayedDamage() {
    DelayedDamage* delayed = vitals.Delayed();
    const bool saved = vitals.CanGetDamage();
    vitals.SetCanGetDamage(true);  // a delayed damage hurts even an object that ignores damage
    if (IsDead()) {
        ClearDelayedDamage();
    } else {
        const int step = delayed->Advance(static_cast<float>(frameClock.actFrameTime));
        if (step == DelayedDamage::kFinished) {
            ClearDelayedDamage();
        } else if (step == DelayedDamage::kHurtNow) {
            // Copied before the call because Damage can reach Die, which clears the delayed
            // damage; delayed must not be used after that.
            const uint32_t type = delayed->energyType;
            Damage(delayed->RollDamage(), nullptr, nullptr, type, 0, true);
        }
    }
    vitals.SetCanGetDamage(saved);
}

// Settles the drop first, then the model and delayed damage, then the script handler, and tells
// the game last, so the kill hook sees an object whose item has already been handed over.
void ToDestroy::Die() {
    if (dropItem) {
        Vector3 hero;
        const bool hasHero = objectHooks.heroPosition && objectHooks.heroPosition(&hero);
        GameObject* item = dropItem;
        // Forgotten before the hook runs, so that nothing called from there can drop or delete the
        // same item a second time.
        dropItem = nullptr;
        const bool dropped = objectHooks.dropItem && objectHooks.dropItem(item, position, hasHero ? &hero : nullptr);
        if (dropped) {
            // An id above 0 marks an item a manager already holds. A dropped item without one is
            // added to this location's manager; an undropped one is flagged for removal if it has
            // an id and deleted here if not.
            if (item->id.Value() <= 0 && location && location->Objects()) location->Objects()->Add(item, -1);
        } else if (item->id.Value() > 0) {
            item->removeRequested = 1;
        } else {
            delete item;
        }
    }
    Anim().SetSpeedFactor(1.0f);
    RemoveModelLayersWithFlag(ObjectModelLayer::kRemoveOnDie);
    ClearDelayedDamage();
    // The handler is a script function: a missing one is forgotten, an error in it reported.
    if (vitals.DieHandler()) {
        GuiHandler handler;
        handler.name = vitals.DieHandler();
        handler.CallWithId(id.Value());
        if (!handler.name) vitals.SetDieHandler(std::nullopt);
    }
    if (objectHooks.onObjectKilled) objectHooks.onObjectKilled(this);
}

Vector3 ToDestroy::GetAimPoint() const { return Box().PointAt(targetHeight); }

void ToDestroy::StartDelayedDamage(float duration, float minInterval, float maxInterval, float minDamage,
                                   float maxDamage, uint32_t energyType) {
    vitals.StartDelayed(duration, minInterval, maxInterval, minDamage, maxDamage, energyType);
}

// Returns null without a location, its object manager or the hook. The location is set before Load
// and Place, and the hologram joins the manager, its owner, before it is linked.
GameObject* ToDestroy::SpawnHologram(float x, float y, float z) {
    if (!location || !location->Objects() || !objectHooks.newHologram) return nullptr;
    GameObject* hologram = objectHooks.newHologram();
    if (!hologram) return nullptr;
    hologram->location = location;
    hologram->Load(nullptr, false);
    // KindBit is virtual, so the decoy also carries the kind of the actual class it stands in for.
    hologram->kind |= KindBit();
    hologram->Place(x, y, z);
    if (auto* model3D = dynamic_cast<Object3D*>(hologram)) {
        // Starts invisible and fades to full over the link's fade-in time, or over 0 seconds when
        // it has no link.
        model3D->Alpha().Set(0);
        HologramLink* link = LinkOf(hologram);
        model3D->Alpha().Fade(1.0f, link ? link->fadeInTime : 0.0f);
    }
    location->Objects()->Add(hologram, -1);
    LinkHologram(hologram);
    return hologram;
}

// Numbers only grow and entries are appended, which keeps the list sorted for the binary search in
// UnlinkHologram.
int ToDestroy::LinkHologram(GameObject* hologram) {
    if (HologramLink* link = LinkOf(hologram)) link->source = this;
    hologram->number = ++hologramCounter;
    holograms.push_back(hologram);
    // Over the limit, the oldest entries run out of time but stay listed until unlinked: with a
    // limit of 2 and three holograms, the first one's lifeTime becomes 0. A limit below 1 means no
    // limit.
    if (hologramLimit >= 1 && static_cast<int>(holograms.size()) > hologramLimit) {
        const size_t expired = holograms.size() - static_cast<size_t>(hologramLimit);
        for (size_t i = 0; i < expired; ++i) {
            HologramLink* link = LinkOf(holograms[i]);
            if (link && link->lifeTime > 0) link->lifeTime = 0;
        }
    }
    return hologram->number;
}

// Finds the entry by number, then compares the pointer too, since another object's hologram can
// bear the same number. False means null or not listed here, and nothing is changed.
bool ToDestroy::UnlinkHologram(GameObject* hologram) {
    if (!hologram) return false;
    auto it = std::lower_bound(holograms.begin(), holograms.end(), hologram->number,
                               [](const GameObject* h, int32_t n) { return h->number < n; });
    if (it == holograms.end() || *it != hologram) return false;
    holograms.erase(it);
    if (HologramLink* link = LinkOf(hologram)) link->source = nullptr;
    return true;
}

void ToDestroy::ClearHolograms() {
    std::vector<GameObject*> list;
    // Emptied before the loop, so that a removal calling back into UnlinkHologram finds nothing
    // and cannot disturb the iteration.
    list.swap(holograms);
    for (GameObject* hologram : list) {
        if (HologramLink* link = LinkOf(hologram)) link->source = nullptr;
        // A hologram with an id is removed through its location's manager; one without was never
        // taken over and is deleted directly.
        if (hologram->id.Value() > 0 && hologram->location && hologram->location->Objects())
            hologram->location->Objects()->Remove(hologram, true);
        else if (hologram->id.Value() <= 0)
            delete hologram;
    }
}

int ToDestroy::HealthBarFill(int width) const {
    // Clones start with no maximum: such a bar is full while the object lives, empty once it does not.
    const float hp = vitals.Hp(), maxHp = vitals.MaxHp();
    if (!(maxHp > 0)) return hp > 0 ? width : 0;
    // A ratio that is no number (hit points read as "nan" or "inf") draws an empty bar.
    float ratio = hp / maxHp;
    ratio = ratio > 0 ? std::min(ratio, 1.0f) : 0.0f;
    const float exact = static_cast<float>(width) * ratio;
    const float whole = std::floor(exact);
    // Rounds to the nearest whole, an exact half going down: half health on a width of 41 gives
    // 20.5 and fills 20.
    return static_cast<int>(exact - whole > 0.5f ? whole + 1 : whole);
}

// The bar measures 44 by 9 on a 1024 by 768 screen and scales with each side. An alpha that is 0,
// negative or not a number draws nothing.
void ToDestroy::DrawHealthBar(uint32_t rgb, float barAlpha) const {
    if (!(barAlpha > 0) || !renderDevice) return;
    barAlpha = std::min(barAlpha, 1.0f);
    const float w = static_cast<float>(renderDevice->width) * 44.0f / 1024.0f;
    const float h = static_cast<float>(renderDevice->height) * 9.0f / 768.0f;
    const float sx = OnScreen().Point().x, sy = OnScreen().Point().y;
    ScreenRect r;
    r.left = static_cast<int32_t>(sx - w * 0.5f);
    r.right = r.left + static_cast<int32_t>(w) - 1;
    // Top holds the larger y, so shrinking a rectangle lowers top and raises bottom. At 1024 by
    // 768 with the point at (500, 300), the outer frame spans x 478 to 521 and y 300 to 308, and
    // the bar inside both frames x 480 to 519 and y 302 to 306.
    r.top = static_cast<int32_t>(sy + h - 1);
    r.bottom = static_cast<int32_t>(sy);
    const uint32_t frameAlpha = static_cast<uint32_t>(204.0f * barAlpha) << 24;
    renderDevice->SetTexture(0, 0);
    DrawQuadOutline(&r, (rgb & 0xFFFFFF) | frameAlpha);
    ScreenRect inner{r.left + 1, r.top - 1, r.right - 1, r.bottom + 1};
    DrawQuadOutline(&inner, 0x333333u | frameAlpha);
    if (objectHooks.bindHealthBar) objectHooks.bindHealthBar();
    ScreenRect bar{inner.left + 1, inner.top - 1, inner.right - 1, inner.bottom + 1};
    const int fill = HealthBarFill(bar.right - bar.left);
    ScreenRect filled{bar.left, bar.top, bar.left + fill, bar.bottom};
    FillRectQuad(&filled, (rgb & 0xFFFFFF) | static_cast<uint32_t>(255.0f * barAlpha) << 24, nullptr, 0);
    if (bar.left < bar.right) {
        ScreenRect rest{bar.left + fill + 1, bar.top, bar.right, bar.bottom};
        FillRectQuad(&rest, 0x333333u | frameAlpha, nullptr, 0);
    }
}

// Makes a plain ToDestroy, so a derived class needs its own version. Without a manager to add it
// to, the copy belongs to the caller.
SceneObject* ToDestroy::Clone() const {
    auto* copy = new ToDestroy();
    copy->CopyFrom(*this);
    if (location && location->Objects()) location->Objects()->Add(copy, -1);
    return copy;
}

// Takes over the definition, not the current condition: the state starts at 1, holograms are not
// copied, and the drop is rolled anew instead of shared, since each object owns its item. A
// prototype of another class gives only its Object3D part.
void ToDestroy::CopyFrom(const SceneObject& prototype) {
    Object3D::CopyFrom(prototype);
    const auto* other = dynamic_cast<const ToDestroy*>(&prototype);
    if (!other) return;
    state = 1;
    Footing().SetWalkerRadius(other->Footing().WalkerRadius());
    vitals.CopyDefinition(other->vitals);
    targetHeight = other->targetHeight;
    SetVisibleForMissiles(other->VisibleForMissiles());
    // Follows the copied radius, as the drop item follows the copied vitals: both are built from
    // those values.
    Footing().CreateWalker();
    PrepareDropItem();
}

bool ToDestroy::OnAnimEvent(int eventKind, const AnimEventData* data) {
    if (eventKind == kEventDie) {
        Die();
        return true;
    }
    return Object3D::OnAnimEvent(eventKind, data);
}

// The mask includes kStateDead, so a dead object shows its animation effects whatever the base
// answers.
bool ToDestroy::ShowsAnimEffects() const { return (state & 0x730) != 0 || Object3D::ShowsAnimEffects(); }

void ToDestroy::OnAdded() {
    Object3D::OnAdded();
    // CreateWalker also runs after a load and after a copy, so it has to bear repeated calls on
    // one object.
    Footing().CreateWalker();
}

// Holograms and delayed damage end with the stay in the location, while the drop item is kept.
void ToDestroy::OnRemoved() {
    ClearHolograms();
    ClearDelayedDamage();
    Object3D::OnRemoved();
}
