/*
 * Takes an actor from its definition file to a playable object, copies it from a prototype, takes
 * it apart again, and writes and reads the target of its errand as named value lists. Load empties
 * the actor first, lets the base class load the object, reads the properties, and only then fills
 * life and energy. LoadProperty builds grips, the standard weapon and the mind itself, looks
 * simple values up in a key table and leaves the rest to the base class. Copying marks the
 * characteristics as out of date, and RefreshMarkedCharacteristics works them out later.
 */
#include "actors/Actor.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "actors/GameSettings.h"
#include "actors/WalkingPath.h"
#include "effects/PointTrail.h"
#include "foundation/Parcon.h"
#include "foundation/ParconWriter.h"
#include "foundation/Random.h"
#include "item_types/ItemTypes.h"
#include "location/Location.h"
#include "objects/GoList.h"
#include "objects/LocationView.h"

int EnergyIndexFromName(const char* name) {
    if (!name) return 4;
    if (strcasecmp(name, "en1") == 0) return 0;
    if (strcasecmp(name, "en2") == 0) return 1;
    if (strcasecmp(name, "en3") == 0) return 2;
    return 4;
}

// ---- GoTarget ----

void GoTarget::Write(std::string& out, int indent, const char* name) const {
    ParconWriter writer(out, indent);
    writer.Begin(name ? name : "goTarget", true);
    writer.Begin("type");
    writer.Base36(type);
    writer.End();
    // An id of zero or below is left out of the block. Read leaves the field of a missing key
    // alone, so such a block must be read into a target whose ids are still unset to come back the
    // same.
    for (const auto& [key, id] : {std::pair{"objId", objId.Value()}, std::pair{"stId", stId.Value()}}) {
        if (id <= 0) continue;
        writer.Begin(key);
        writer.Base36(id);
        writer.End();
    }
    writer.Begin("pos");
    for (float c : {pos.x, pos.y, pos.z}) writer.Fixed(c, 3);
    writer.End();
    if (!str.empty()) {
        writer.Begin("str");
        writer.Text(str);
        writer.End();
    }
    writer.End();
}

namespace {

// Reads the leading base-36 digits and ignores what follows them: "zz" gives 35 * 36 + 35 = 1295.
// Null, empty or digitless text gives the fallback, which lets callers pass the current value to
// keep it.
int32_t ParseBase36(const char* text, int32_t fallback) {
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 36);
    if (end == text) return fallback;
    // Held to the 32-bit range before narrowing: "zzzzzz" is 2176782335 and becomes 2147483647
    // instead of wrapping to a negative id.
    return static_cast<int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

// Each row changes one field and falls back to its present value, so a partial block updates only
// what it names. The text is the exception: a "str" key without a value empties it.
void GoTarget::Read(const ParconList* block) {
    static constexpr ParconKey<GoTarget> kKeys[] = {
        {"type", [](GoTarget& o, ParconCursor& c) { o.type = ParseBase36(c.NextString(false, nullptr), o.type); }},
        {"objId",
         [](GoTarget& o, ParconCursor& c) {
             o.objId = GameObjectId(ParseBase36(c.NextString(false, nullptr), o.objId.Value()));
         }},
        {"stId",
         [](GoTarget& o, ParconCursor& c) {
             o.stId = DevObjectId(ParseBase36(c.NextString(false, nullptr), o.stId.Value()));
         }},
        {"pos",
         [](GoTarget& o, ParconCursor& c) {
             o.pos.x = c.NextFloat(false, o.pos.x);
             o.pos.y = c.NextFloat(false, o.pos.y);
             o.pos.z = c.NextFloat(false, o.pos.z);
         }},
        {"str",
         [](GoTarget& o, ParconCursor& c) {
             const char* text = c.NextString(false, nullptr);
             o.str = text ? text : "";
         }},
    };
    static_assert(ParconKeysUnique(kKeys));
    ParconCursor items(block);
    while (items.Next()) {
        ParconCursor values(items.GetList());
        ReadParconKey(kKeys, *this, values.ListName(), values);
    }
}

// ---- construction and definition ----

Location* Actor::Where() const {
    // Nearly always a location of that very class: matching its type is far cheaper than the cast's search
    // of the class tree, and the mind's hearing scan asks every time.
    if (location && typeid(*location) == typeid(Location)) return static_cast<Location*>(location);
    // Reached for null, which stays null, and for classes derived from Location, which the exact
    // type match above turns down.
    return dynamic_cast<Location*>(location);
}

// The parts are bound to their owner before anything else, because the lines below already work
// through them.
Actor::Actor() {
    stats.Bind(this);
    combat.Bind(this);
    equipment.Bind(this);
    talk.Bind(this);
    goTarget.Bind(this);
    motion.Bind(this);
    kind |= kKindActor;
    Vitals().SetHp(100);
    Vitals().SetMaxHp(100);
    state = kStateIdle;
    hologramLimit = 5;  // a sixth decoy ends the oldest that has a time of life
    Stats().ResetPoints(gameSettings.pointsOnLevel1);
    commands.Clear(false);
}

// Frees the items, mind and topics through this class's own Unload; an override in a derived class
// can no longer run, as that part of the object is already gone.
Actor::~Actor() { Actor::Unload(); }

namespace {

// "energy", "attackSpeed", "armour" and "fightSkill": one value, or a random one between two.
float ReadOneOrRange(ParconCursor& values, float current, bool thousandths) {
    // A lone value is returned unchanged. With two, the thousandths form draws a whole number and
    // divides it: 0.5 and 1.25 become 500 and 1250, and a draw of 734 gives 0.734. That form takes
    // its bounds in either order, since they are sorted before the draw.
    const float first = values.NextFloat(false, current);
    if (!values.HasNextValue()) return first;
    const float second = values.NextFloat(false, first);
    if (!thousandths) return RandomFloat(first, second);
    // Truncated to thousandths; values beyond the int range (or not numbers) are held at its ends.
    auto thousandthsOf = [](float v) {
        const double scaled = static_cast<double>(v) * 1000.0;
        // The test is negated on purpose: a comparison with NaN is false, so NaN ends here and
        // never reaches the cast to int, which would be undefined for it.
        if (!(scaled > -2147483647.0)) return -2147483647;
        return scaled >= 2147483647.0 ? 2147483647 : static_cast<int>(scaled);
    };
    const int a = thousandthsOf(first), b = thousandthsOf(second);
    return static_cast<float>(RandomInt(std::min(a, b), std::max(a, b))) / 1000.0f;
}

using ActorKey = ParconKey<Actor>;

// Most rows pass the current value as the default, so a key without a number changes nothing. The
// on/off keys count any nonzero integer as on, and "hitProbability" is held to 0 to 100.
const ActorKey kActorKeys[] = {
    {"walkSpeed",
     [](Actor& a, ParconCursor& v) { a.Motion().SetWalkSpeed(v.NextFloat(false, a.Motion().WalkSpeed())); }},
    {"runSpeed", [](Actor& a, ParconCursor& v) { a.Motion().SetRunSpeed(v.NextFloat(false, a.Motion().RunSpeed())); }},
    {"energy",
     [](Actor& a, ParconCursor& v) { a.Stats().SetBaseEnergy(ReadOneOrRange(v, a.Stats().EnergyBase(), false)); }},
    {"damage",
     [](Actor& a, ParconCursor& v) {
         const float minimum = v.NextFloat(false, a.Stats().DamageMin());
         // A single number serves as both ends, so "damage 5" means exactly 5 to 5.
         a.Stats().SetDamageRange(minimum, v.HasNextValue() ? v.NextFloat(false, minimum) : minimum);
     }},
    {"attackSpeed",
     [](Actor& a, ParconCursor& v) { a.Stats().SetAttackSpeed(ReadOneOrRange(v, a.Stats().AttackSpeed(), true)); }},
    {"armour", [](Actor& a, ParconCursor& v) { a.Stats().SetArmour(ReadOneOrRange(v, a.Stats().Armour(), true)); }},
    {"fightSkill",
     [](Actor& a, ParconCursor& v) { a.Stats().SetFightSkill(ReadOneOrRange(v, a.Stats().FightSkill(), true)); }},
    {"resist",
     [](Actor& a, ParconCursor& v) {
         const int index = EnergyIndexFromName(v.NextString(false, nullptr));
         const float value = v.NextFloat(false, 0);
         a.Stats().SetResist(index, value);
     }},
    {"noGetHit",
     [](Actor& a, ParconCursor& v) {
         const int32_t n = v.NextInt(false, 0);
         a.Combat().SetHitsIgnored(static_cast<uint8_t>(n));
     }},
    {"points",
     [](Actor& a, ParconCursor& v) {
         const char* name = v.NextString(false, nullptr);
         const int32_t value = v.NextInt(false, 0);
         const int32_t index = name ? CharacteristicFromName(name) : kCharNone;
         // Also guards the array access below, which uses the index directly.
         if (index < kCharStrength || index > kCharEndurance) return;
         // The level-one value is a floor: where that is 10, a file's 7 gives 10 and a 12 stays
         // 12. Permanent and current points start equal.
         const int32_t points = std::max(value, gameSettings.pointsOnLevel1[index]);
         a.Stats().SetPoints(index, points);
         a.Stats().SetCurPoints(index, points);
     }},
    {"boreFreq", [](Actor& a, ParconCursor& v) { a.Motion().SetBoreFreq(v.NextFloat(false, a.Motion().BoreFreq())); }},
    {"hitProbability",
     [](Actor& a, ParconCursor& v) { a.Stats().SetHitProbability(std::clamp(v.NextInt(false, 0), 0, 100)); }},
    {"boss", [](Actor& a, ParconCursor& v) { a.Stats().SetBoss(v.NextInt(false, 0) != 0); }},
    {"resistHiTech", [](Actor& a, ParconCursor& v) { a.Stats().SetResistsHiTech(v.NextInt(false, 0) != 0); }},
    {"autoTalk", [](Actor& a, ParconCursor& v) { a.TalkState().SetAutoTalk(v.NextInt(false, 0) != 0); }},
};

}  // namespace

// True means the key was claimed, even when nothing could be made from its value; the base class
// then never sees it.
bool Actor::LoadProperty(ParconCursor& cursor) {
    const char* key = cursor.ListName();
    if (!key) return MovingObject::LoadProperty(cursor);
    if (std::strcmp(key, "itemChuck") == 0) {
        // The grip's name is read through a copy, so the caller's cursor does not move; the grip
        // itself reads the whole list.
        ParconCursor values = cursor;
        if (ItemGrip* grip = Equipment().LoadItemGrip(values.NextString(false, nullptr)))
            grip->Load(cursor.list, model);
        return true;
    }
    if (std::strcmp(key, "standardWeapon") == 0) {
        const char* file = cursor.NextString(false, nullptr);
        // The first standard weapon stays: a later line, or one read after a weapon was copied in,
        // is ignored.
        if (Equipment().StandardWeapon() || !file) return true;
        GameObject* made = nullptr;
        if (location && location->Objects()) {
            made = location->Objects()->CreateObject(file, "weapon", false);
        } else if (ObjectConstructor construct = FindObjectClass("weapon")) {
            std::unique_ptr<GameObject> object(construct());
            object->Load(file, false);
            made = object.release();
        }
        auto* weapon = dynamic_cast<ItemView*>(made);
        // Also taken when nothing was made, since deleting null does nothing.
        if (!weapon || !weapon->AsWeapon()) {
            delete made;
            return true;
        }
        weapon->SetLocation(nullptr);
        weapon->SetSaved(0);
        // From here the equipment owns the weapon, and Unload frees it with DeleteStandardWeapon.
        Equipment().TakeStandardWeapon(weapon);
        Equipment().EquipStandardWeapon();
        return true;
    }
    if (std::strcmp(key, "ai") == 0) {
        ai = std::make_unique<Ai>(*this);
        ai->Load(cursor.NextString(true, ""));
        return true;
    }
    if (const ActorKey* row = FindParconKey(kActorKeys, key)) {
        row->read(*this, cursor);
        return true;
    }
    return MovingObject::LoadProperty(cursor);
}

bool Actor::Load(const char* file, bool skipProperties) {
    Unload();
    // The base class is told to skip the properties, so that they are read once, below, and the
    // steps depending on them can follow in order.
    MovingObject::Load(file, true);
    if (loaded && !skipProperties) {
        if (file) LoadProperties(file);
        ToDestroy::AfterLoad();
        Equipment().EquipStandardWeapon();
        GoIdle(0, true, false, false);
        // Each maximum is worked out before the value is filled from it; the other way round, the
        // actor would start with life and energy from before its file was read.
        Stats().RecalcHp();
        Vitals().SetHp(Stats().ActHpMax());
        Stats().RecalcEnergy();
        Stats().RefillEnergy();
        RecalcAfterLoad();
    }
    return loaded != 0;
}

void Actor::Unload() {
    // Also for an actor never loaded: a copy carries a standard weapon of its own.
    {
        ReleaseTrailAndFx();
        // The standard weapon is passed over here because DeleteStandardWeapon frees it further
        // down.
        if (Equipment().EquippedWeapon() && Equipment().EquippedWeapon() != Equipment().StandardWeapon()) {
            ItemView* weapon = Equipment().EquippedWeapon();
            weapon->SetLocation(nullptr);
            Equipment().UnequipWeapon(weapon);
            // The weapon was equipped out of the backpack or on its own; it goes with the actor.
            if (std::find(Equipment().Backpack().begin(), Equipment().Backpack().end(), weapon) ==
                Equipment().Backpack().end()) {
                // A weapon that is also in the backpack is left for DeleteBackpack; deleting it
                // here too would free it twice.
                weapon->SetOwner(nullptr);
                delete weapon;
            }
        }
        Equipment().DeleteBackpack();
        Equipment().DropEquippedItems();
        Equipment().DeleteStandardWeapon();
        Equipment().ClearGrips();
        ai.reset();
        talk.ClearTopics();
    }
    commands.Clear(true);
    MovingObject::Unload();
}

SceneObject* Actor::Clone() const {
    auto* copy = new Actor();
    copy->CopyFrom(*this);
    // The copy joins the prototype's object list; without a location, the caller holds the only
    // pointer to it.
    if (location && location->Objects()) location->Objects()->Add(copy, -1);
    return copy;
}

void Actor::CopyFrom(const SceneObject& prototype) {
    MovingObject::CopyFrom(prototype);
    const auto* other = dynamic_cast<const Actor*>(&prototype);
    // A prototype that is no actor gives only its moving-object part.
    if (!other) return;
    Equipment().ClearGrips();
    Equipment().CopyGrips(other->Equipment(), model);
    motion.CopySpeeds(other->Motion());
    Vitals().SetHp(other->Vitals().Hp());
    Vitals().SetMaxHp(other->Vitals().MaxHp());
    Stats().CopyDefinition(other->Stats());
    // Cloned, not shared, because each actor deletes its own standard weapon in Unload.
    if (other->Equipment().StandardWeapon() && !Equipment().StandardWeapon()) {
        auto* weapon = dynamic_cast<ItemView*>(other->Equipment().StandardWeapon()->Clone());
        if (weapon) {
            // A clone joins the prototype's object list; the standard weapon lives in none.
            if (weapon->location && weapon->location->Objects()) weapon->location->Objects()->Remove(weapon, false);
            // Must follow the removal above, which finds the object list through the weapon's
            // location.
            weapon->SetLocation(nullptr);
            weapon->SetSaved(0);
            Equipment().TakeStandardWeapon(weapon);
            Equipment().EquipStandardWeapon();
        }
    }
    commands.Clear(true);
    // The mind is tied to one actor, so the copy gets its own; a prototype without one also takes
    // away any mind this actor had.
    ai = other->ai ? other->ai->CloneFor(*this) : nullptr;
    motion.CopyBoredom(other->Motion());
    talk.SetAutoTalk(other->TalkState().AutoTalk());
    recomputePending = 1;
}

// ---- characteristics ----

void Actor::RefreshMarkedCharacteristics() {
    // The two steps run in order, the second building on the first. After a copy only the first
    // mark is set: the item bonus is computed, that sets the second mark, and RecalcStats runs in
    // the same call. With only the second mark set, the bonus stays as it is.
    if (recomputePending) {
        Stats().ComputeCharacteristics();
        recomputePending = 0;
        refreshPending = 1;
    }
    if (refreshPending) {
        RecalcStats();
        refreshPending = 0;
    }
}
