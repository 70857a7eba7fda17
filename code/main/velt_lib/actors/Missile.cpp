/*
 * Carries a missile from its launch to the request for its removal, and saves and restores it in
 * between. Launch places it and throws it; each trajectory step then sweeps the stretch between
 * the path's previous and current points, and damages an object, stops at an obstacle or flies on.
 * The sorted hit list links the steps: the sweep passes over objects already in it. Restoring
 * takes two calls, as plain values come back in RestoreState, while ids of other objects need the
 * id mapping given to RestoreLinks.
 */
#include "actors/Missile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "actors/Actor.h"
#include "effects/EffectEntries.h"
#include "effects/Fx.h"
#include "effects/FxList.h"
#include "foundation/Geometry.h"
#include "foundation/Parcon.h"
#include "foundation/Random.h"
#include "item_types/ItemTypes.h"
#include "location/Location.h"
#include "location/LocationQueries.h"
#include "location/ObjectBuckets.h"
#include "location/TerrainRect.h"
#include "objects/EffectClassNames.h"
#include "objects/GoList.h"
#include "objects/LocationState.h"
#include "objects/Trajectory.h"

namespace {

// The sweep's starting value for the nearest hit, large enough for the first real hit to replace
// it.
constexpr float kNoHit = 1.0e9f;
constexpr float kHitLayerSeconds = 0.6f;

// Null when the view is no Location or its effects are no FxList, so callers must test the answer.
FxList* EffectListOf(LocationView* location) {
    auto* where = dynamic_cast<Location*>(location);
    return where ? dynamic_cast<FxList*>(where->Effects()) : nullptr;
}

// An energy type without a layer gives null, and the hit then adds no layer to the victim.
const char* HitLayerName(uint32_t energyType) {
    if (energyType == kEnergyEn1) return "hit_en1";
    if (energyType == kEnergyEn2) return "hit_en2";
    if (energyType == kEnergyEn3) return "hit_en3";
    return nullptr;
}

// An id of zero or below stands for no object and is answered here without asking the list.
GameObject* FindObject(LocationView* location, GameObjectId objectId, uint32_t kindMask) {
    if (!location || !location->Objects() || objectId.Value() <= 0) return nullptr;
    return location->Objects()->Get(objectId, true, kindMask);
}

// Carries the missile through the untyped data pointer of the box query to AcceptTarget.
struct SweepFilter {
    const Missile* missile;
};

bool AcceptTarget(GameObject* object, void* data) {
    return static_cast<SweepFilter*>(data)->missile->IsMissileTarget(*object);
}

}  // namespace

Missile::Missile() { kind |= kKindMissile; }

Missile::~Missile() { Missile::Unload(); }

// The base is told to skip the properties whatever the caller wants. They are read here, once the
// base has loaded, and AfterLoad runs behind them.
bool Missile::Load(const char* file, bool skipProperties) {
    Unload();
    Object3D::Load(file, true);
    if (loaded && !skipProperties) {
        if (file) LoadProperties(file);
        AfterLoad();
    }
    return loaded != 0;
}

// The first table row with the cursor's key reads the values; a key not in the table goes to the
// base class.
bool Missile::LoadProperty(ParconCursor& cursor) {
    static constexpr ParconKey<Missile> kKeys[] = {
        {"lifeTime", [](Missile& o, ParconCursor& c) { o.lifeTime = c.NextFloat(true, 0); }},
        {"speed",
         [](Missile& o, ParconCursor& c) {
             // One number alone sets a fixed speed: with just 80, both ends of the range become
             // 80.
             o.speedMin = c.NextFloat(true, 0);
             o.speedMax = c.NextFloatOr(o.speedMin);
         }},
        // The key is spelt so in every definition file.
        {"raduis", [](Missile& o, ParconCursor& c) { o.radius = c.NextFloat(true, 0); }},
        {"fxFire", [](Missile& o, ParconCursor& c) { AcquireEffectClass(o.fxFire, c.NextString(true, nullptr)); }},
        {"fxFly", [](Missile& o, ParconCursor& c) { AcquireEffectClass(o.fxFly, c.NextString(true, nullptr)); }},
        {"fxHit", [](Missile& o, ParconCursor& c) { AcquireEffectClass(o.fxHit, c.NextString(true, nullptr)); }},
        {"fxBlock", [](Missile& o, ParconCursor& c) { AcquireEffectClass(o.fxBlock, c.NextString(true, nullptr)); }},
        {"fxMiss", [](Missile& o, ParconCursor& c) { AcquireEffectClass(o.fxMiss, c.NextString(true, nullptr)); }},
        {"fxStop", [](Missile& o, ParconCursor& c) { AcquireEffectClass(o.fxStop, c.NextString(true, nullptr)); }},
        {"maxDamageCount", [](Missile& o, ParconCursor& c) { o.maxDamageCount = c.NextInt(true, 1); }},
        {"skew",
         [](Missile& o, ParconCursor& c) {
             o.skew = c.NextInt(true, 0) != 0 ? 1 : 0;
             // Without a second value the angle stays as it was, 25 degrees by default.
             o.skewAngle = c.NextFloatOr(o.skewAngle);
         }},
        {"targetType",
         [](Missile& o, ParconCursor& c) {
             // Cleared first, so the listed kinds replace the earlier ones instead of joining
             // them. An empty list leaves 0, and the missile then has no targets.
             o.targetTypes = 0;
             while (c.HasNextValue()) o.targetTypes |= KindBitFromName(c.NextString(false, nullptr));
         }},
    };
    if (const ParconKey<Missile>* row = FindParconKey(kKeys, cursor.ListName())) {
        row->read(*this, cursor);
        return true;
    }
    return Object3D::LoadProperty(cursor);
}

void Missile::FreeFx() {
    for (auto* list : {&fxFire, &fxFly, &fxHit, &fxBlock, &fxMiss, &fxStop}) ReleaseEffectClasses(*list);
}

void Missile::Unload() {
    // Also when never loaded: a copy holds references too.
    FreeFx();
    // The location's effect list owns the flying effects; the missile just hands back its
    // pointers.
    FxList::ReleaseGroup(flyFx);
    Object3D::Unload();
}

// The copy joins the object list only if this missile is itself in one. A clone of a prototype
// stays outside, and the caller has to add it.
SceneObject* Missile::Clone() const {
    auto* copy = new Missile();
    copy->CopyFrom(*this);
    if (id.Value() > 0 && location && location->Objects()) location->Objects()->Add(copy, -1);
    return copy;
}

// Copies what a definition sets, plus the damage and its count. Target, owner, trigger, fight
// skill, energy type, hit list and flying effects belong to one flight and are left as they are
// here.
void Missile::CopyFrom(const SceneObject& prototype) {
    Object3D::CopyFrom(prototype);
    const auto* other = dynamic_cast<const Missile*>(&prototype);
    if (!other) return;
    targetTypes = other->targetTypes;
    lifeTime = other->lifeTime;
    speedMin = other->speedMin;
    speedMax = other->speedMax;
    damageCount = other->damageCount;
    maxDamageCount = other->maxDamageCount;
    damage = other->damage;
    radius = other->radius;
    skew = other->skew;
    skewAngle = other->skewAngle;
    // The old class references go back before new ones are taken. Each name is acquired again
    // instead of copying the lists, because this missile will later release references of its own.
    FreeFx();
    // The two arrays are paired by index, so both must name the lists in the same order.
    const std::vector<std::string>* from[] = {&other->fxFire,  &other->fxFly,  &other->fxHit,
                                              &other->fxBlock, &other->fxMiss, &other->fxStop};
    std::vector<std::string>* to[] = {&fxFire, &fxFly, &fxHit, &fxBlock, &fxMiss, &fxStop};
    for (size_t i = 0; i < 6; ++i)
        for (const std::string& name : *from[i]) AcquireEffectClass(*to[i], name.c_str());
}

// ---- flight ----

bool Missile::Launch(const Vector3& start, const Vector3& aim, GameObject* target) {
    Place(start.x, start.y, start.z);
    // A given target narrows the missile to that object's kind. It can still hit another object of
    // the same kind on its way.
    if (target) targetTypes = target->KindBit();
    const float speed = RandomFloat(speedMin, speedMax);
    // An arc rises at least skewAngle, steeper toward an aim above the missile.
    const bool flying = skew ? ThrowAuto(aim, speed * Trajectory::kDefaultGravity, skewAngle)
                             : ThrowLinear(aim, speed, Trajectory::kDefaultGravity);
    // No trajectory reaches the aim point: a missile kept now would never end.
    if (!flying) return false;
    // The direction runs from start to aim point. Without a path it is +z, and a zero length is
    // not divided by.
    const Trajectory* path = Throw().Path();
    Vector3 along = path ? path->target - path->start : Vector3{0, 0, 1};
    if (along.Length() > 0) along = along / along.Length();
    // Not deleted automatically: the pointers stay in flyFx, and every step moves the effects
    // through them.
    SpawnList(fxFly, start, along, false, &flyFx);
    PlayAnim("fly", 0, -1.0f, 1.0f, 0, 0, -1, -1);
    return true;
}

bool Missile::AddHit(GameObjectId objectId) {
    // Inserting at the lower bound keeps the ids sorted: with 3 and 9 in the list, 5 goes between
    // them. The binary search in WasHit depends on this order.
    const auto at = std::lower_bound(hitList.begin(), hitList.end(), objectId);
    if (at != hitList.end() && *at == objectId) return false;
    hitList.insert(at, objectId);
    return true;
}

bool Missile::WasHit(GameObjectId objectId) const {
    return std::binary_search(hitList.begin(), hitList.end(), objectId);
}

// Because hit objects no longer count, a missile allowed several hits flies on through a victim
// instead of striking it again at the next step.
bool Missile::IsMissileTarget(const GameObject& object) const {
    return object.VisibleForMissiles() && (object.kind & targetTypes) != 0 && !WasHit(object.id);
}

// The three passes share hit and nearest, so a later pass wins only with a nearer hit. With a wall
// at 5 and a target at 8 the answer is 1; with the target at 3 it is 2.
int Missile::Sweep(Location& where, const Vector3& from, const Vector3& to, Vector3* hit, float* nearest,
                   GameObject** object) const {
    // The box corners are sorted per axis, since the flight may run either way: x from 9 to 4
    // gives 4 to 9.
    const Vector3 lo{std::min(from.x, to.x), std::min(from.y, to.y), std::min(from.z, to.z)};
    const Vector3 hi{std::max(from.x, to.x), std::max(from.y, to.y), std::max(from.z, to.z)};
    int found = 0;
    TerrainGrid& grid = where.Grid();
    TerrainRect *firstRect = nullptr, *lastRect = nullptr;
    grid.GetRectRange(&firstRect, &lastRect, lo.x, lo.z, hi.x, hi.z);
    // Either end of the range may be null, and the terrain is then left out of the sweep.
    if (firstRect && lastRect) {
        for (int r = firstRect->Row(); r <= lastRect->Row(); ++r)
            for (int c = firstRect->Column(); c <= lastRect->Column(); ++c)
                if (TerrainRect* rect = grid.RectAt(c, r); rect && rect->CollideSegment(from, to, lo, hi, hit, nearest))
                    found = 1;
    }
    ObjectBucket *firstBucket = nullptr, *lastBucket = nullptr;
    grid.GetObjectBucketRange(&firstBucket, &lastBucket, lo.x, lo.z, hi.x, hi.z);
    if (firstBucket && lastBucket) {
        std::vector<SceneObject*> placed;
        // Buckets lie row by row in one array: with 10 buckets across, row 2 and column 3 give
        // index 23.
        for (int r = firstBucket->row; r <= lastBucket->row; ++r)
            for (int c = firstBucket->column; c <= lastBucket->column; ++c)
                grid.ObjectBuckets()[static_cast<size_t>(r) * grid.NumObjectBucketsX() + c]->CollectLocationObjects(
                    placed);
        for (SceneObject* scene : placed)
            if (auto* testable = dynamic_cast<RayTestable*>(scene);
                testable && testable->RayTest(from, to, hit, nearest, nullptr))
                found = 1;
    }
    std::vector<GameObject*> candidates;
    SweepFilter filter{this};
    where.Queries().CollectGameObjectsInBox(lo, hi, candidates, AcceptTarget, &filter);
    for (GameObject* candidate : candidates) {
        auto* body = dynamic_cast<Object3D*>(candidate);
        if (!body) continue;
        const ObjectBox& box = body->Box();
        // The missile's radius is added to the target's, so the flight can be tested as a thin
        // line: a target of 10 and a missile of 3 make a cylinder of 13.
        const Cylinder cylinder{box.Centre(), box.Axis(), box.Height(), box.CylinderRadius() + radius};
        if (SegmentHitsCylinder(from, to, cylinder, *hit, *nearest) != 0) {
            *object = candidate;
            found = 2;
        }
    }
    return found;
}

bool Missile::OnTrajectoryStep() {
    Object3D::OnTrajectoryStep();
    auto* where = dynamic_cast<Location*>(location);
    const Trajectory* path = Throw().Path();
    if (!where || !path) return false;
    const Vector3 from = path->previous, to = path->current;
    Vector3 hit = to;
    float nearest = kNoHit;
    GameObject* struck = nullptr;
    const int found = Sweep(*where, from, to, &hit, &nearest, &struck);
    if (found == 2 && struck) {
        // Noted before the damage is dealt, so a victim that takes none is not struck again
        // either.
        AddHit(struck->id);
        // The shooter gets the blame if it is an actor. Otherwise, as with a mine's splinter, it
        // falls on the actor that set the mine off, or on nobody.
        auto* attacker = dynamic_cast<Actor*>(FindObject(location, ownerId, kKindActor));
        if (!attacker) attacker = dynamic_cast<Actor*>(FindObject(location, triggerId, kKindActor));
        // The victim is told where the flight began, not where the missile struck.
        const Vector3 source = path->start;
        float done = 0;
        if (auto* victim = dynamic_cast<ToDestroy*>(struck))
            done = victim->Damage(damage, &source, attacker, energyType, fightSkill, false);
        if (done != 0) {
            if (const char* layer = HitLayerName(energyType))
                if (auto* body = dynamic_cast<Object3D*>(struck)) body->Attachments().AddLayer(layer, kHitLayerSeconds);
        }
        // Counts struck objects even when they took no damage. With a maximum of 2, the first hit
        // makes 1 and the missile flies on; the second makes 2 and stops it.
        ++damageCount;
        SpawnList(fxHit, hit, BackAlongFlight(), true, nullptr);
        if (damageCount >= maxDamageCount) {
            Place(hit.x, hit.y, hit.z);
            Stop();
        }
    } else if (found == 1) {
        ReportMiss();
        SpawnList(fxBlock, hit, BackAlongFlight(), true, nullptr);
        // Placed before Stop, because the stop effects start at the missile's position.
        Place(hit.x, hit.y, hit.z);
        Stop();
    }
    // Comes after the hit handling, so the flying effects of a stopped missile end up at the point
    // of impact.
    FxList::MoveGroup(flyFx, &position, &Pose().Direction());
    return path->elapsed < lifeTime;
}

bool Missile::OnTrajectoryEnd() {
    const Trajectory* path = Throw().Path();
    // Reaching the end of the path with life left ends nothing: after 4 of 10 seconds the answer
    // is false and no effect starts.
    if (path && path->elapsed < lifeTime) return false;
    ReportMiss();
    SpawnList(fxMiss, position, Pose().Direction(), true, nullptr);
    Stop();
    return true;
}

void Missile::Stop() {
    SpawnList(fxStop, position, Pose().Direction(), true, nullptr);
    // Just a request: the object stays valid, and the step that called Stop can finish with it.
    removeRequested = 1;
}

void Missile::ReportMiss() {
    const Trajectory* path = Throw().Path();
    // A shot fired at no particular object has nothing to report.
    if (!path || !targetId) return;
    const float flown = (position - path->start).Length();
    // Only a shot that fell short alerts the shooter: with the aim point 50 away, 30 flown reports
    // and 60 does not.
    if (flown > (path->target - path->start).Length()) return;
    if (auto* shooter = dynamic_cast<Actor*>(FindObject(location, ownerId, 0))) shooter->Combat().AlertAi(targetId);
}

void Missile::SpawnList(const std::vector<std::string>& list, const Vector3& at, const Vector3& along, bool autoDelete,
                        std::vector<Fx*>* out) {
    if (list.empty()) return;
    // A list found here proves that the location is a Location, which the static cast below relies
    // on.
    if (FxList* effects = EffectListOf(location))
        effects->SpawnNamed(list, at, along, autoDelete, out, static_cast<Location*>(location));
}

Vector3 Missile::BackAlongFlight() const {
    const Trajectory* path = Throw().Path();
    // A step that covered no distance has no direction to normalise, so the reversed pose
    // direction stands in, as it does without a path.
    Vector3 back = path ? path->previous - path->current : Vector3{} - Pose().Direction();
    const float length = back.Length();
    return length > 0 ? back / length : Vector3{} - Pose().Direction();
}

// ---- saved state ----

StateRecord* Missile::NewStateRecord() const { return new MissileRecord(); }

void Missile::SaveState(StateRecord& base) const {
    Object3D::SaveState(base);
    auto* record = dynamic_cast<MissileRecord*>(&base);
    if (!record || !(record->typeFlags & kRecordMissile)) return;
    record->targetTypes = targetTypes;
    // An object that is gone is saved as 0, so loading does not look for it.
    record->targetSavedId = FindObject(location, targetId, 0) ? targetId.Value() : 0;
    record->damage = damage;
    record->damageCount = damageCount;
    record->ownerSavedId = FindObject(location, ownerId, 0) ? ownerId.Value() : 0;
    record->fightSkill = fightSkill;
    // Emptied first, so a record used again does not keep ids from an earlier save.
    record->hitSavedIds.clear();
    for (GameObjectId hitId : hitList)
        if (FindObject(location, hitId, 0)) record->hitSavedIds.push_back(hitId.Value());
    record->energyType = energyType;
    record->lifeTime = lifeTime;
    record->flyFx.clear();
    for (const Fx* effect : flyFx) {
        if (!effect) continue;
        SavedEffectRecord saved;
        effect->FillSaved(&saved);
        record->flyFx.push_back(std::move(saved));
    }
}

void Missile::RestoreState(const StateRecord& base) {
    Object3D::RestoreState(base);
    const auto* record = dynamic_cast<const MissileRecord*>(&base);
    if (!record || !(record->typeFlags & kRecordMissile)) return;
    targetTypes = record->targetTypes;
    damage = record->damage;
    damageCount = record->damageCount;
    fightSkill = record->fightSkill;
    // A tag that is no known energy type is dropped to 0 instead of being carried into the flight.
    energyType = IsEnergyType(record->energyType) ? record->energyType : 0;
    lifeTime = record->lifeTime;
    // Effects from before the restore are handed back first; the saved ones would otherwise be
    // added to them.
    FxList::ReleaseGroup(flyFx);
    // The missile moves its flying effects and hands them back when it ends: until then the location's
    // effect list must not free one that ends on its own.
    for (const SavedEffectRecord& saved : record->flyFx)
        if (auto* effect = dynamic_cast<Fx*>(ResumeSavedFx(saved, location))) {
            effect->SetAutoDelete(false);
            flyFx.push_back(effect);
        }
}

void Missile::RestoreLinks(const StateRecord& base, const LocationState& state) {
    const auto* record = dynamic_cast<const MissileRecord*>(&base);
    if (!record || !(record->typeFlags & kRecordMissile)) return;
    // The capture handles name records of the same save; their objects carry the new ids.
    auto newId = [&state](int32_t savedId) { return GameObjectId(savedId > 0 ? state.MapSavedId(savedId, 0) : 0); };
    targetId = newId(record->targetSavedId);
    ownerId = newId(record->ownerSavedId);
    // AddHit sorts the list anew, as the new ids may come in another order than the saved ones. An
    // id that maps to nothing is skipped.
    for (int32_t savedId : record->hitSavedIds)
        if (const GameObjectId now = newId(savedId)) AddHit(now);
}
