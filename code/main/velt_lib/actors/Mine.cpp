/*
 * Drives an explosive from its definition to its blast. While idle it gathers frame time and at
 * intervals looks for a target within hearing; a find starts an arming animation, and the end of
 * that animation leads through Die to Explode. Losing all hit points leads there too, by a faster
 * arming, or at once when arming already runs. The id of whatever set the mine off is kept on the
 * way, so that missiles and blast damage can be credited to it. Loading and copying both fill the
 * same charge, missile and effect members, and the charge is attached last.
 */
#include "actors/Mine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "actors/Missile.h"
#include "effects/EffectEntries.h"
#include "effects/FxClassCache.h"
#include "effects/FxList.h"
#include "foundation/AppState.h"
#include "foundation/Parcon.h"
#include "foundation/Random.h"
#include "location/BucketVisit.h"
#include "location/Location.h"
#include "location/LocationQueries.h"
#include "models/CoreModel.h"
#include "models/ModelInstance.h"
#include "objects/GoList.h"

namespace {

constexpr float kIntervalMin = 0.4f, kIntervalMax = 0.6f;
constexpr float kRadToDeg = 57.29578f;

// A vector without length becomes straight up, which avoids a division by zero and leaves the
// callers a usable direction.
Vector3 Normalised(const Vector3& v) {
    const float length = v.Length();
    return length > 0 ? v / length : Vector3{0, 1, 0};
}

struct KindFilter {
    uint32_t kinds;
    const GameObject* self;
};

// Leaves out the mine itself, so its own blast never strikes it even when its kind is among the
// wanted ones.
bool OfKinds(GameObject* object, void* data) {
    const auto* filter = static_cast<KindFilter*>(data);
    return object != filter->self && (object->kind & filter->kinds) != 0;
}

}  // namespace

// Every branch returns a value above 0, which Update needs for the divisor of its remainder.
float MineDetectionInterval(float wanted) {
    if (wanted > 0) return wanted;
    const float drawn = RandomFloat(kIntervalMin, kIntervalMax);
    return drawn > 0 ? drawn : 0.5f;
}

// ---- effects, charge, shrapnel ----

bool MineFx::Set(const std::string& newFile, const std::string& newBone, float newOffset) {
    // Clear releases by the stored file name, so it has to run before the name is replaced.
    Clear();
    file = newFile;
    bone = newBone;
    offset = newOffset;
    // Only a successful Get sets held, so Clear gives back exactly the references that were taken.
    held = !file.empty() && fxClassCache.Get(file.c_str(), true) ? 1 : 0;
    return held != 0;
}

void MineFx::Clear() {
    if (held) fxClassCache.Release(file.c_str());
    held = 0;
}

void* MineFx::SpawnAt(ModelInstance* model) const {
    if (!model || !held) return nullptr;
    Vector3 at, along{0, 1, 0};
    ModelBone named = bone.empty() ? nullptr : model->FindBone(bone.c_str());
    if (named) {
        model->GetBonePosition(named, &at, &along);
    } else {
        // Also reached when a named bone is not found. The offset applies to each axis: 2 at (10,
        // 0, 5) gives (12, 2, 7).
        at = model->position + Vector3{offset, offset, offset};
    }
    return SpawnObjectFx(file.c_str(), at, along);
}

ChargeModel::ChargeModel() = default;
ChargeModel::~ChargeModel() = default;
ShrapnelRecord::ShrapnelRecord() = default;
ShrapnelRecord::~ShrapnelRecord() = default;
ShrapnelRecord::ShrapnelRecord(ShrapnelRecord&&) noexcept = default;
ShrapnelRecord& ShrapnelRecord::operator=(ShrapnelRecord&&) noexcept = default;

// ---- definition ----

Mine::Mine() : updateTime(MineDetectionInterval(0)) { kind |= kKindMine; }

Mine::~Mine() { Mine::Unload(); }

bool Mine::Load(const char* file, bool skipProperties) {
    Unload();
    ToDestroy::Load(file, true);
    if (loaded && !skipProperties) {
        // The properties name the charge and its bones, so they are read before AfterMineLoad
        // attaches it.
        if (file) LoadProperties(file);
        AfterMineLoad();
    }
    return loaded != 0;
}

void Mine::AfterMineLoad() {
    ToDestroy::AfterLoad();
    AttachCharge();
    // Remembered here so that UpdateShadow need not look the animation up by name each time.
    hasIdleAnim = model && model->GetAnim("idle") ? 1 : 0;
}

// The mine's own keys are tried first; any other key goes on to the base class.
bool Mine::LoadProperty(ParconCursor& cursor) {
    static constexpr ParconKey<Mine> kKeys[] = {
        {"charge",
         [](Mine& o, ParconCursor& c) {
             const char* file = c.NextString(true, nullptr);
             const char* mineBone = c.NextString(true, nullptr);
             const char* chargeBone = c.NextString(true, nullptr);
             // The attachment shares the charge's instance, so it is detached before the reset
             // below destroys that instance.
             if (o.charge.attachment) o.Attachments().DetachModel(o.charge.attachment);
             o.charge.attachment = nullptr;
             o.charge.model.reset(coreModelCache && file ? coreModelCache->CreateModelInstance(file) : nullptr);
             o.charge.file = file ? file : "";
             o.charge.mineBone = mineBone ? mineBone : "";
             o.charge.chargeBone = chargeBone ? chargeBone : "";
         }},
        {"missile",
         [](Mine& o, ParconCursor& c) {
             const char* file = c.NextString(true, nullptr);
             const char* bone = c.NextString(true, nullptr);
             const int32_t extra = c.HasNextValue() ? c.NextInt(false, 0) : 0;
             if (file) o.LoadShrapnel(file, bone, extra);
         }},
        {"hearDist", [](Mine& o, ParconCursor& c) { o.hearDist = c.NextFloat(true, 0); }},
        {"attackRange", [](Mine& o, ParconCursor& c) { o.attackRange = c.NextFloat(true, 0); }},
        {"attackMisRange", [](Mine& o, ParconCursor& c) { o.attackMisRange = c.NextFloat(true, 0); }},
        {"detectType",
         [](Mine& o, ParconCursor& c) {
             // Cleared first, so a repeated key replaces the earlier kinds instead of adding to
             // them.
             o.detectType = 0;
             while (c.HasNextValue()) o.detectType |= KindBitFromName(c.NextString(false, nullptr));
         }},
        {"targetType",
         [](Mine& o, ParconCursor& c) {
             o.targetType = 0;
             while (c.HasNextValue()) o.targetType |= KindBitFromName(c.NextString(false, nullptr));
         }},
        {"damage",
         [](Mine& o, ParconCursor& c) {
             o.damageMin = c.NextFloat(true, 0);
             // The minimum is the fallback for the maximum: a lone 20 gives a fixed damage of 20.
             o.damageMax = c.NextFloatOr(o.damageMin);
         }},
        // An interval of 0 or less would check by a remainder of 0: the mine keeps its drawn one.
        {"updateTime", [](Mine& o, ParconCursor& c) { o.updateTime = MineDetectionInterval(c.NextFloat(true, 0)); }},
        {"removeOnExplode", [](Mine& o, ParconCursor& c) { o.removeOnExplode = c.NextInt(true, 0) != 0; }},
        {"fxExplode",
         [](Mine& o, ParconCursor& c) {
             const char* file = c.NextString(true, nullptr);
             const char* where = c.HasNextValue() ? c.NextString(false, nullptr) : nullptr;
             // The second value may be an offset or a bone name. A number such as 2.5 becomes the
             // offset with no bone; other text becomes the bone with offset 0.
             const bool number = where && c.IsNumber();
             o.AddFx(o.fxExplode, file, number ? nullptr : where, number ? std::strtof(where, nullptr) : 0);
         }},
        {"fxDamage",
         [](Mine& o, ParconCursor& c) {
             const char* file = c.NextString(true, nullptr);
             const char* where = c.HasNextValue() ? c.NextString(false, nullptr) : nullptr;
             const bool number = where && c.IsNumber();
             o.AddFx(o.fxDamage, file, number ? nullptr : where, number ? std::strtof(where, nullptr) : 0);
         }},
        {"damageFactor", [](Mine& o, ParconCursor& c) { o.damageFactor = c.NextFloat(true, 0); }},
    };
    if (const ParconKey<Mine>* row = FindParconKey(kKeys, cursor.ListName())) {
        row->read(*this, cursor);
        return true;
    }
    return ToDestroy::LoadProperty(cursor);
}

void Mine::LoadShrapnel(const char* file, const char* bone, int32_t extra) {
    ShrapnelRecord record;
    record.missile = std::make_unique<Missile>();
    // Loaded as the object factory loads it for the mine's location, and kept out of every list.
    record.missile->location = location;
    record.missile->Load(file, false);
    // Explode sets the location again just before the throw.
    record.missile->location = nullptr;
    record.bone = bone ? bone : "";
    record.extra = extra;
    // Each "missile" key adds one more record, so a mine can throw several.
    shrapnel.push_back(std::move(record));
}

// An entry is listed even when its effect class could not be had; SpawnAt then does nothing,
// because held is 0.
void Mine::AddFx(std::vector<std::unique_ptr<MineFx>>& list, const char* file, const char* bone, float offset) {
    auto entry = std::make_unique<MineFx>();
    entry->Set(file ? file : "", bone ? bone : "", offset);
    list.push_back(std::move(entry));
}

void Mine::AttachCharge() {
    // Loading and copying both come here, so an earlier attachment is removed before a new one is
    // made.
    if (charge.attachment) Attachments().DetachModel(charge.attachment);
    charge.attachment = nullptr;
    // Without a model or either bone name the charge stays unattached, and ChargeVisible reports
    // false.
    if (!charge.model || charge.mineBone.empty() || charge.chargeBone.empty()) return;
    // The mine keeps the instance: the attachment only shares it.
    charge.attachment = AttachModelInstance(charge.model.get(), charge.chargeBone.c_str(), charge.mineBone.c_str(),
                                            nullptr, true, false);
    PlayAttachedAnim(charge.attachment, "idle", 0, 1, 1);
}

void Mine::Unload() {
    // Also when never loaded: a copy holds its charge, missiles and effect references too.
    if (charge.attachment) Attachments().DetachModel(charge.attachment);
    charge.attachment = nullptr;
    charge.model.reset();
    shrapnel.clear();
    fxExplode.clear();
    fxDamage.clear();
    ToDestroy::Unload();
}

SceneObject* Mine::Clone() const {
    auto* copy = new Mine();
    copy->CopyFrom(*this);
    // The copy is filled before it joins the list, so the list receives a complete mine.
    if (location && location->Objects()) location->Objects()->Add(copy, -1);
    return copy;
}

void Mine::CopyFrom(const SceneObject& prototype) {
    // Detached before the base copy and before charge.model is reset, as the attachment would
    // otherwise refer to a destroyed instance.
    if (charge.attachment) Attachments().DetachModel(charge.attachment);
    charge.attachment = nullptr;
    ToDestroy::CopyFrom(prototype);
    const auto* other = dynamic_cast<const Mine*>(&prototype);
    // A prototype that is no mine hands over only its base part.
    if (!other) return;
    hearDist = other->hearDist;
    attackRange = other->attackRange;
    attackMisRange = other->attackMisRange;
    // Each mine owns its instance, so the copy makes a new one from the file name instead of
    // sharing the prototype's.
    charge.model.reset(other->charge.model && coreModelCache
                           ? coreModelCache->CreateModelInstance(other->charge.file.c_str())
                           : nullptr);
    charge.file = other->charge.file;
    charge.mineBone = other->charge.mineBone;
    charge.chargeBone = other->charge.chargeBone;
    // Needs the model and both bone names, so it follows their assignment.
    AttachCharge();
    shrapnel.clear();
    // The missiles are copied one by one because each record owns its own. A prototype that has
    // exploded has none left to copy.
    for (const ShrapnelRecord& from : other->shrapnel) {
        ShrapnelRecord record;
        record.missile = std::make_unique<Missile>();
        if (from.missile) record.missile->CopyFrom(*from.missile);
        record.bone = from.bone;
        record.extra = from.extra;
        shrapnel.push_back(std::move(record));
    }
    detectType = other->detectType;
    targetType = other->targetType;
    damageMin = other->damageMin;
    damageMax = other->damageMax;
    // The copy starts a full detection interval from zero, whatever the prototype had gathered.
    tickTimer = 0;
    updateTime = other->updateTime;
    removeOnExplode = other->removeOnExplode;
    fxExplode.clear();
    fxDamage.clear();
    // AddFx goes through Set, so the copy takes its own reference to each effect class.
    for (const auto& fx : other->fxExplode) AddFx(fxExplode, fx->File().c_str(), fx->Bone().c_str(), fx->Offset());
    for (const auto& fx : other->fxDamage) AddFx(fxDamage, fx->File().c_str(), fx->Bone().c_str(), fx->Offset());
    hasIdleAnim = other->hasIdleAnim;
    damageFactor = other->damageFactor;
}

// ---- every frame ----

void Mine::Update() {
    if (IsDead()) {
        const float fade = Vitals().TimeRemoveAfterDie();
        // A negative time or no number removes nothing, as 0 does.
        if (fade > 0 && RemoveTimer().Limit() <= 0 && (!model || !model->IsAnimating(0))) {
            Alpha().Fade(0, fade);
            RemoveTimer().Start(fade);
        }
    } else if (state & (kStateAttack | kStateFastAttack)) {
        // The end of the arming animation is the fuse. Without a model there is nothing to wait
        // for, and the mine dies on its next update.
        if (!model || !model->IsAnimating(0)) Die();
    } else if (state & kStateIdle) {
        tickTimer += static_cast<float>(frameClock.actFrameTime);
        updateTime = MineDetectionInterval(updateTime);
        if (tickTimer >= updateTime) {
            // Keeping the remainder holds the rhythm: with an interval of 0.5, a timer of 0.52
            // goes on from 0.02. A long frame reaching 1.3 still looks only once and keeps 0.3.
            tickTimer = std::fmod(tickTimer, updateTime);
            Detect();
        }
    }
    ToDestroy::Update();
}

void Mine::UpdateShadow() {
    if (state == kStateIdle && hasIdleAnim && model && !model->IsAnimating(0))
        PlayAnimByName("idle", 0.2f, 1.0f, 1.0f, false);
    ToDestroy::UpdateShadow();
}

// Height is ignored: an object 3 away in x and 4 in z is at 5, however far above or below.
float Mine::HorizontalDistance(const GameObject& object) const {
    const Vector3 p = object.GetPosition();
    const float dx = p.x - position.x, dz = p.z - position.z;
    return std::sqrt(dx * dx + dz * dz);
}

// The box only preselects. With a half side of 10 its corners lie about 14.1 away, so the caller
// still has to test the distance.
void Mine::CollectAround(float halfSide, uint32_t kinds, std::vector<GameObject*>& out) const {
    auto* where = dynamic_cast<Location*>(location);
    if (!where || !kinds) return;
    KindFilter filter{kinds, this};
    const Vector3 minimum{position.x - halfSide, position.y, position.z - halfSide};
    const Vector3 maximum{position.x + halfSide, position.y, position.z + halfSide};
    where->Queries().CollectGameObjectsInBox(minimum, maximum, out, OfKinds, &filter);
}

GameObject* Mine::FindTrigger() const {
    auto* where = dynamic_cast<Location*>(location);
    if (!where || !detectType) return nullptr;
    // The first heard in id order is the heard one of the lowest id: no list to merge and sort, and an
    // object filed in several buckets may come more than once.
    struct Heard {
        const Mine* mine;
        GameObject* first = nullptr;
    } heard{this};
    const Vector3 minimum{position.x - hearDist, position.y, position.z - hearDist};
    const Vector3 maximum{position.x + hearDist, position.y, position.z + hearDist};
    VisitGameObjectsInBox(
        where->Grid(), minimum, maximum,
        [](GameObject* object, void* data) {
            auto* h = static_cast<Heard*>(data);
            if (object == h->mine || !(object->kind & h->mine->detectType)) return;
            // With id 7 already found, 12 is passed over without measuring, while 3 is still
            // measured. A second visit of 7 ends here too.
            if (h->first && h->first->id.Value() <= object->id.Value()) return;
            // The comparison is strict, so a hearing distance of 0 detects nothing.
            if (h->mine->HorizontalDistance(*object) < h->mine->hearDist) h->first = object;
        },
        &heard);
    return heard.first;
}

void Mine::Detect() {
    GameObject* trigger = FindTrigger();
    if (!trigger) return;
    // Stored as an id, not a pointer, since the object may be gone by the time the arming ends.
    triggerId = trigger->id;
    StartAttack();
}

// ---- arming, damage, death ----

bool Mine::StartAttack() {
    // An arming mine ignores further triggers, so its animation is not restarted and the explosion
    // not put off.
    if (state & (kStateAttack | kStateFastAttack | kStateDead)) return false;
    state = kStateAttack;
    PlayAnimByName("attack", 0.1f, 1.0f, 1.0f, false);
    PlayAttachedAnim(charge.attachment, "attack", 0.1f, 1.0f, 1.0f);
    // The arming runs to its end (and the explosion) whether the mine is seen or not.
    Visibility().SetDrawsShadow(true);
    Anim().AdvanceInUpdate();
    return true;
}

bool Mine::StartFastAttack() {
    // Slow arming is not refused here, so a call during it switches the mine to the fast one.
    if (state & (kStateFastAttack | kStateDead)) return false;
    if (model && model->GetAnim("attack_fast")) {
        PlayAnimByName("attack_fast", 0.1f, 1.0f, 1.0f, false);
        PlayAttachedAnim(charge.attachment, "attack_fast", 0.1f, 1.0f, 1.0f);
        Visibility().SetDrawsShadow(true);
        Anim().AdvanceInUpdate();
        state = kStateFastAttack;
    } else {
        // A model without the fast animation has nothing to play out, so the mine explodes within
        // this call.
        Die();
    }
    return true;
}

float Mine::Damage(float amount, const Vector3* /*source*/, GameObject* attacker, uint32_t /*energyTag*/,
                   float /*attackerSkill*/, bool /*indirect*/) {
    if (!Vitals().CanGetDamage() || IsDead()) return 0;
    if (attacker) triggerId = attacker->id;
    // Hit points stop at 0, yet the full amount is returned: 50 against 30 left stores 0 and
    // returns 50.
    Vitals().SetHp(std::max(Vitals().Hp() - amount, 0.0f));
    if (Vitals().Hp() > 0) {
        OnHit(0);
    } else if (!(state & (kStateAttack | kStateFastAttack))) {
        // The mine is not dead yet at 0 hit points; it explodes when the fast arming ends.
        StartFastAttack();
    } else {
        // Drained while arming, the mine does not wait for the animation. This is the only path
        // that shows the damage effects.
        SpawnDamageFx();
        Die();
    }
    return amount;
}

bool Mine::OnHit(float /*attackerSkill*/) { return PlayAnimByName("hit", 0.1f, 1.0f, 1.0f, false); }

void Mine::Die() {
    if (IsDead()) return;
    Anim().StopAdvancingInUpdate();
    // Set before Explode, whose damage can set off other mines that strike back at this one.
    state = kStateDead;
    Footing().SetWalkerRadius(0);
    if (walker) walker->radius = 0;
    // The radius is cleared in the footing, the walker and the box alike; only the height of the
    // box stays.
    Box().SetCylinders(Box().Height(), 0, 0);
    PlayAnimByName("die", 0.2f, 1.0f, 1.0f, false);
    Explode();
    ToDestroy::Die();
}

void Mine::Explode() {
    auto* where = dynamic_cast<Location*>(location);
    GoList* objects = location ? location->Objects() : nullptr;
    for (ShrapnelRecord& record : shrapnel) {
        // Ownership moves to a local, so each continue below destroys the missile and a record is
        // used at most once.
        std::unique_ptr<Missile> missile = std::move(record.missile);
        if (!missile) continue;
        // A bone the model lacks throws from the mine's own position, straight up.
        Vector3 at = position, along{0, 1, 0};
        if (ModelBone bone = model && !record.bone.empty() ? model->FindBone(record.bone.c_str()) : nullptr)
            model->GetBonePosition(bone, &at, &along);
        missile->location = location;
        missile->Place(at.x, at.y, at.z);
        if (along.Length() > 0) missile->Pose().SetFacing(along);
        const float flat = std::sqrt(along.x * along.x + along.z * along.z);
        // The angle above the horizontal in degrees: (3, 5, 4) has a flat length of 5 and gives
        // 45. A vertical direction is set to 90 or -90 directly.
        missile->SetSkewAngle(flat > 0 ? std::atan2(along.y, flat) * kRadToDeg : (along.y < 0 ? -90.0f : 90.0f));
        Vector3 d = Normalised(along);
        // Scatters the height of the throw: a level direction gains 0 to 0.5, and one with a
        // height of 1 ends between 0.7 and 1.5 before it is normalised again.
        d.y += RandomFloat(-0.3f * d.y, 0.5f);
        d = Normalised(d);
        // Straight up or down has no horizontal part, so a tiny one is added to give the throw a
        // heading.
        if (std::fabs(std::fabs(d.y) - 1.0f) < 0.00001f) d.x += 0.0001f;
        // The aim point lies between a quarter of the range and all of it: 2 to 8 for a range of
        // 8.
        const Vector3 aim = at + d * RandomFloat(0.25f * attackMisRange, attackMisRange);
        // Shrapnel that cannot fly is dropped, never left standing in the object list.
        if (!objects || !missile->Launch(at, aim, nullptr)) continue;
        objects->Add(missile.get(), -1);
        // Released only after the list has taken the missile, so that the local does not delete it
        // at the end of the pass.
        Missile* flying = missile.release();
        if (where)
            if (auto* effects = dynamic_cast<FxList*>(where->Effects()))
                effects->SpawnNamed(flying->FxFire(), at, d, true, nullptr, where);
        flying->AddTargetTypes(targetType);
        flying->SetOwnerId(id);
        flying->SetTriggerId(triggerId);
        flying->AddHit(id);
        // Each missile draws its own damage, unlike the blast below, which works from the maximum.
        flying->SetDamage(RandomFloat(damageMin, damageMax) * kShrapnelDamageFactor);
    }
    shrapnel.clear();
    // Hidden rather than detached, so SaveState can record that the charge is gone and
    // RestoreState can hide it again.
    if (charge.attachment) charge.attachment->hidden = 1;

    // The victims are gathered before any is hurt, since the damage may change what stands around
    // the mine.
    std::vector<GameObject*> struck;
    CollectAround(attackRange, targetType, struck);
    // Looked up only now by the stored id; a mine set off by nothing known has no attacker to
    // credit.
    GameObject* attacker = objects && triggerId.Value() > 0 ? objects->Get(triggerId, true, kKindActor) : nullptr;
    for (GameObject* object : struck) {
        const float d = HorizontalDistance(*object);
        // Written as a negated "less than", so a range of 0 never reaches the division and a
        // distance that is no number is skipped.
        if (!(d < attackRange)) continue;
        // Damage falls off evenly to the edge: with a range of 10 and a maximum of 50, a victim at
        // 4 takes 30 and one at 0 takes 50.
        if (auto* victim = dynamic_cast<ToDestroy*>(object))
            victim->Damage((1 - d / attackRange) * damageMax, &position, attacker, 0, 0, true);
    }
    SpawnExplodeFx();
    // Only a request is set, so the mine still exists while Die and its callers finish.
    if (removeOnExplode) removeRequested = 1;
}

void Mine::SpawnExplodeFx() const {
    for (const auto& fx : fxExplode) fx->SpawnAt(model);
}

void Mine::SpawnDamageFx() const {
    for (const auto& fx : fxDamage) fx->SpawnAt(model);
}

bool Mine::ChargeVisible() const { return charge.attachment && !charge.attachment->hidden; }

// ---- saved state ----

void Mine::SaveState(StateRecord& base) const {
    ToDestroy::SaveState(base);
    auto* record = dynamic_cast<MineRecord*>(&base);
    // Both the record's class and its type flag must say mine; otherwise only the base part is
    // saved.
    if (!record || !(record->typeFlags & kRecordMine)) return;
    record->damageMin = damageMin;
    record->damageMax = damageMax;
    record->chargeVisible = ChargeVisible() ? 1 : 0;
}

void Mine::RestoreState(const StateRecord& base) {
    ToDestroy::RestoreState(base);
    const auto* record = dynamic_cast<const MineRecord*>(&base);
    if (!record || !(record->typeFlags & kRecordMine)) return;
    // Replaces the range read from the definition, so this must run after loading.
    damageMin = record->damageMin;
    damageMax = record->damageMax;
    if (charge.attachment) charge.attachment->hidden = record->chargeVisible ? 0 : 1;
    scaled = true;  // the saved range was scaled already
}
