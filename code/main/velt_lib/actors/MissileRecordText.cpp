// The saved text of a missile in flight (D_MIS).

#include <cstring>

#include "actors/Missile.h"
#include "foundation/Parcon.h"
#include "foundation/ParconWriter.h"
#include "item_types/ItemTypes.h"
#include "objects/StateRecord.h"

namespace {

[[gnu::always_inline]] inline bool Is(const char* key, const char* name) { return IsRecordKey(key, name); }

void Line(std::string& out, int indent, const char* key) {
    AppendKeyOpen(out, indent, key);
    out += ' ';
}

}  // namespace

void MissileRecord::Write(std::string& out, int indent) const {
    Object3DRecord::Write(out, indent);
    Line(out, indent, "targetType");
    AppendParconInt(out, static_cast<int32_t>(targetTypes));
    out += ")\n";
    if (targetSavedId != 0) {
        Line(out, indent, "targetId");
        AppendSavedId(out, targetSavedId);
        out += ")\n";
    }
    Line(out, indent, "damage");
    AppendParconFixed(out, damage, 1);
    out += ")\n";
    Line(out, indent, "damageCount");
    AppendParconInt(out, damageCount);
    out += ")\n";
    Line(out, indent, "owner");
    AppendSavedId(out, ownerSavedId);
    out += ")\n";
    Line(out, indent, "fightSkill");
    AppendParconFixed(out, fightSkill, 1);
    out += ")\n";
    if (IsEnergyType(energyType)) {
        Line(out, indent, "energy");
        out += EnergyNameOfTag(energyType);
        out += ")\n";
    }
    Line(out, indent, "lifeTime");
    AppendParconFixed(out, lifeTime, 1);
    out += ")\n";
    if (!hitSavedIds.empty()) {
        AppendIndent(out, indent);
        out += "(except";
        for (int32_t id : hitSavedIds) {
            out += ' ';
            AppendSavedId(out, id);
        }
        out += ")\n";
    }
    if (!flyFx.empty()) {
        AppendIndent(out, indent);
        out += "(fxFlyGr\n";
        for (const SavedEffectRecord& effect : flyFx) WriteEffectState(out, indent + 1, "fxFly", effect);
        AppendIndent(out, indent);
        out += ")\n";
    }
}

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
    return Object3DRecord::ReadItem(item);
}
