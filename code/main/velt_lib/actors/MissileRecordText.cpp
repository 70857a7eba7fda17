// The saved text of a missile in flight (D_MIS).

#include <cstring>

#include "actors/Missile.h"
#include "foundation/Parcon.h"
#include "foundation/ParconWriter.h"
#include "item_types/ItemTypes.h"
#include "objects/StateRecord.h"

namespace {

bool Is(const char* key, const char* name) { return IsRecordKey(key, name); }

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
    if (Is(key, "targetType")) {
        targetTypes = static_cast<uint32_t>(item.NextInt(true, 0));
    } else if (Is(key, "damageCount")) {
        damageCount = item.NextInt(true, 0);
    } else if (Is(key, "targetId")) {
        targetSavedId = ParseSavedId(item.NextString(true, ""));
    } else if (Is(key, "owner")) {
        ownerSavedId = ParseSavedId(item.NextString(true, ""));
    } else if (Is(key, "damage")) {
        damage = item.NextFloat(true, 0);
    } else if (Is(key, "fightSkill")) {
        fightSkill = item.NextFloat(true, 0);
    } else if (Is(key, "lifeTime")) {
        lifeTime = item.NextFloat(true, 0);
    } else if (Is(key, "energy")) {
        energyType = EnergyTypeFromName(item.NextString(true, ""));
    } else if (Is(key, "except")) {
        while (item.HasNextValue()) hitSavedIds.push_back(ParseSavedId(item.NextString(false, "")));
    } else if (Is(key, "fxFlyGr")) {
        while (item.Next()) {
            if (!item.IsList()) continue;
            SavedEffectRecord effect;
            if (ReadSavedEffect(item.GetList(), &effect)) flyFx.push_back(std::move(effect));
        }
    } else {
        return Object3DRecord::ReadItem(item);
    }
    return true;
}
