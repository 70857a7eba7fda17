// The saved text of a missile in flight (D_MIS).

#include <cstring>

#include "actors/Missile.h"
#include "foundation/Parcon.h"
#include "foundation/ParconWriter.h"
#include "item_types/ItemTypes.h"
#include "objects/StateRecord.h"

namespace {

[[gnu::always_inline]] inline bool Is(const char* key, const char* name) { return IsRecordKey(key, name); }

}  // namespace

// Target, energy, hit objects and flying effects are written only when there are any. A line left
// out leaves the field of a fresh record at 0 or empty, which means the same. The owner is written
// even when it is 0.
void MissileRecord::Write(std::string& out, int indent) const {
    Object3DRecord::Write(out, indent);
    ParconWriter writer(out, indent);
    writer.Begin("targetType");
    writer.Int(static_cast<int32_t>(targetTypes));
    writer.End();
    if (targetSavedId != 0) {
        writer.Begin("targetId");
        // Saved ids are written in base 36 throughout and must be read with ParseSavedId, not as
        // plain numbers.
        writer.Base36(static_cast<uint32_t>(targetSavedId));
        writer.End();
    }
    writer.Begin("damage");
    writer.Fixed(damage, 1);
    writer.End();
    writer.Begin("damageCount");
    writer.Int(damageCount);
    writer.End();
    writer.Begin("owner");
    writer.Base36(static_cast<uint32_t>(ownerSavedId));
    writer.End();
    writer.Begin("fightSkill");
    writer.Fixed(fightSkill, 1);
    writer.End();
    // The energy is saved by name, so a tag that is no energy type has nothing to write and its
    // line is left out.
    if (IsEnergyType(energyType)) {
        writer.Begin("energy");
        writer.Word(EnergyNameOfTag(energyType));
        writer.End();
    }
    writer.Begin("lifeTime");
    writer.Fixed(lifeTime, 1);
    writer.End();
    if (!hitSavedIds.empty()) {
        writer.Begin("except");
        for (int32_t id : hitSavedIds) writer.Base36(static_cast<uint32_t>(id));
        writer.End();
    }
    if (!flyFx.empty()) {
        writer.Begin("fxFlyGr", true);
        writer.Nested([this](std::string& text, int depth) {
            for (const SavedEffectRecord& effect : flyFx) WriteEffectState(text, depth, "fxFly", effect);
        });
        writer.End();
    }
}

// A case that knows the key reads it and returns true. One that shares just the first letter
// breaks out of the switch, so the item still reaches the base reader at the end.
bool MissileRecord::ReadItem(ParconCursor& item) {
    const char* key = item.ListName();
    // The keys by their first letter: most lines of a missile's record are its base's.
    switch (key ? key[0] : 0) {
    case 't':
        if (Is(key, "targetType")) {
            targetTypes = static_cast<uint32_t>(item.NextInt(true, 0));
        } else if (Is(key, "targetId")) {
            targetSavedId = ParseSavedId(item.NextString(true, ""));
        } else {
            break;
        }
        return true;
    case 'd':
        if (Is(key, "damageCount")) {
            damageCount = item.NextInt(true, 0);
        } else if (Is(key, "damage")) {
            damage = item.NextFloat(true, 0);
        } else {
            break;
        }
        return true;
    case 'o':
        if (!Is(key, "owner")) break;
        ownerSavedId = ParseSavedId(item.NextString(true, ""));
        return true;
    case 'f':
        if (Is(key, "fightSkill")) {
            fightSkill = item.NextFloat(true, 0);
        } else if (Is(key, "fxFlyGr")) {
            // Entries that are not lists are passed over, and an effect that cannot be read is
            // dropped without losing those after it.
            while (item.Next()) {
                if (!item.IsList()) continue;
                SavedEffectRecord effect;
                if (ReadSavedEffect(item.GetList(), &effect)) flyFx.push_back(std::move(effect));
            }
        } else {
            break;
        }
        return true;
    case 'l':
        if (!Is(key, "lifeTime")) break;
        lifeTime = item.NextFloat(true, 0);
        return true;
    case 'e':
        if (Is(key, "energy")) {
            energyType = EnergyTypeFromName(item.NextString(true, ""));
        } else if (Is(key, "except")) {
            size_t ids = 0;
            // Counts the atoms behind the key without moving the cursor, so that the list grows
            // once. Three ids reserve room for three more, and the loop below then reads them.
            for (int i = item.index + 1; item.list && i < item.list->count && (*item.list)[i].type == kParconAtom; ++i)
                ++ids;
            hitSavedIds.reserve(hitSavedIds.size() + ids);
            while (item.HasNextValue()) hitSavedIds.push_back(ParseSavedId(item.NextString(false, "")));
        } else {
            break;
        }
        return true;
    default: break;
    }
    // Reached by unknown keys and by items without a name, whose first letter is taken as 0.
    return Object3DRecord::ReadItem(item);
}
