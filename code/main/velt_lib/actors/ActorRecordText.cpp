// The saved text of actors' and the hero's records (D_ACT, D_HER), with the AI's state and the items they
// carry.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "actors/ActorState.h"
#include "foundation/Parcon.h"
#include "foundation/ParconWriter.h"
#include "item_types/ItemTypes.h"
#include "objects/StateRecord.h"

namespace {

[[gnu::always_inline]] inline bool Is(const char* key, const char* name) { return IsRecordKey(key, name); }

void Fixed(ParconWriter& writer, std::initializer_list<float> values, int decimals) {
    for (float v : values) writer.Fixed(v, decimals);
}

// Writes one block named by the key, with an "obj" list for each entry; ReadItems is its
// counterpart.
void Items(ParconWriter& writer, const char* key, const std::vector<InventoryEntry>& entries) {
    // An entry without a file writes nothing: with no entry of a file, no block either (an empty one would read
    // back as no entries and not be written again).
    if (std::none_of(entries.begin(), entries.end(), [](const InventoryEntry& e) { return e.file.has_value(); }))
        return;
    writer.Begin(key, true);
    writer.Nested([&entries](std::string& out, int depth) {
        for (const InventoryEntry& entry : entries) entry.Write(out, depth, "obj");
    });
    writer.End();
}

// Appends to the entries without clearing them, so a second block of the same key in one record
// adds to the first.
void ReadItems(ParconCursor& list, std::vector<InventoryEntry>& entries) {
    // Room for every entry at once: an actor carries a few dozen items, each with a few texts.
    size_t lists = 0;
    // Counts the lists that lie after the cursor's position, without moving it, because the loop
    // below still has to walk them. The count is an upper bound for the entries added, so
    // emplace_back does not move entries already read.
    for (int i = list.index + 1; list.list && i < list.list->count; ++i) lists += (*list.list)[i].type == kParconList;
    entries.reserve(entries.size() + lists);
    while (list.Next()) {
        if (!list.IsList()) continue;
        ParconCursor entry(list.GetList());
        // Read where it stays; a value missing ends the whole read, the entries with it.
        entries.emplace_back().ReadList(entry);
    }
}

// A whole number that may have been written as one with decimals: cut toward zero, 0 beyond 32 bits. Read
// through a double so that every 32-bit value comes back exactly.
int32_t WholeNumber(const char* text) {
    // The text "-1.7" gives -1, and "4294967295" passes through int64_t and uint32_t to come out
    // as -1, which a caller casting to uint32_t turns back into 4294967295. The step through
    // int64_t matters: casting a negative double straight to an unsigned type is undefined.
    const double value = std::strtod(text ? text : "", nullptr);
    return std::isfinite(value) && std::fabs(value) < 4294967296.0
               ? static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(value)))
               : 0;
}

}  // namespace

void InventoryEntry::WriteBody(std::string& out, int indent) const {
    SavedObjectRef::WriteBody(out, indent);
    {
        ParconWriter writer(out, indent);
        writer.Begin("id");
        // The id goes out as its unsigned bit pattern, so a negative id gets no minus sign;
        // ReadItem takes it back through ParseSavedId.
        writer.Base36(static_cast<uint32_t>(savedId));
        writer.End();
    }
    guiPlace.Write(out, indent);
}

// Tries the entry's own two keys first and leaves the rest to the base, whose answer tells the
// caller whether the key was known.
bool InventoryEntry::ReadItem(ParconCursor& item) {
    const char* key = item.ListName();
    if (Is(key, "id")) {
        savedId = ParseSavedId(item.NextString(true, ""));
        return true;
    }
    if (Is(key, "guiObj")) {
        guiPlace.Read(item);
        return true;
    }
    return SavedObjectRef::ReadItem(item);
}

void WriteAiState(std::string& out, int indent, const AiState& ai) {
    ParconWriter writer(out, indent);
    writer.Begin("ai", true);
    if (ai.walkingPath) {
        writer.Begin("wPath", true);
        writer.Nested([&ai](std::string& text, int depth) { ai.walkingPath->Save(text, depth); });
        writer.End();
    }
    // The presence of "poss" is itself the flag: ReadAiStateItem sets possessed as soon as it
    // meets the key. Writing it for an actor that is not possessed would make it possessed after
    // loading.
    if (ai.possessed) {
        writer.Begin("poss");
        writer.Int(ai.enemyMask);
        writer.Int(ai.possessionMask);
        writer.Fixed(ai.possessionTime, 2);
        writer.End();
    }
    writer.Begin("state");
    writer.Int(ai.state);
    writer.End();
    const std::pair<const char*, float> times[] = {
        {"time", ai.thinkTime}, {"goTTT", ai.chaseTime}, {"timeAA", ai.timeSinceAction}};
    for (const auto& [key, value] : times) {
        writer.Begin(key);
        writer.Fixed(value, 1);
        writer.End();
    }
    // In lower-case hexadecimal.
    char hex[16];
    // to_chars puts no terminating zero, so the length comes from the returned pointer. A 32-bit
    // value needs at most 8 digits, well within the buffer.
    const auto written = std::to_chars(hex, hex + sizeof hex, static_cast<unsigned>(ai.missT), 16);
    writer.Begin("missT");
    writer.Word(std::string_view(hex, static_cast<size_t>(written.ptr - hex)));
    writer.End();
    writer.Begin("actBAA");
    writer.Fixed(ai.breakTime, 1);
    writer.End();
    writer.Begin("breakW");
    writer.Fixed(ai.pauseTime, 1);
    writer.End();
    writer.End();
}

// Takes one list of the "ai" block and answers whether its key was known. Values within a list are
// positional: "poss" must be read as enemy mask, possession mask and time, the order in which
// WriteAiState puts them.
bool ReadAiStateItem(ParconCursor& item, AiState& ai) {
    const char* key = item.ListName();
    if (Is(key, "wPath")) {
        ai.walkingPath = std::make_unique<WalkingPath>();
        ai.walkingPath->Load(item.list);
    } else if (Is(key, "poss")) {
        ai.possessed = true;
        ai.enemyMask = item.NextInt(true, 0);
        ai.possessionMask = item.NextInt(true, 0);
        ai.possessionTime = ReadSavedFinite(item, "poss", 0);
    } else if (Is(key, "state")) {
        ai.state = item.NextInt(true, 1);
    } else if (Is(key, "time")) {
        ai.thinkTime = ReadSavedFinite(item, "time", 0);
    } else if (Is(key, "goTTT")) {
        ai.chaseTime = ReadSavedFinite(item, "goTTT", 0);
    } else if (Is(key, "timeAA")) {
        ai.timeSinceAction = ReadSavedFinite(item, "timeAA", 1000);
    } else if (Is(key, "actBAA")) {
        ai.breakTime = ReadSavedFinite(item, "actBAA", 0);
    } else if (Is(key, "breakW")) {
        ai.pauseTime = ReadSavedFinite(item, "breakW", 0);
    } else if (Is(key, "missT")) {
        // Base 16 must match the writer: 31 is saved as "1f", which a decimal read would cut to 1.
        ai.missT = static_cast<uint32_t>(std::strtoul(item.NextString(true, ""), nullptr, 16));
    } else {
        return false;
    }
    return true;
}

// Writes the base's lines first, then the actor's own. Optional parts are left out when they hold
// nothing, so on reading, a missing key leaves the field as the record already had it. A value
// added to a line here needs its read at the same position in ReadItem.
void ActorRecord::Write(std::string& out, int indent) const {
    MovingObjectRecord::Write(out, indent);
    ParconWriter writer(out, indent);
    Items(writer, "attItems", attItems);
    Items(writer, "invItems", invItems);
    if (weapon) {
        writer.Begin("weapon");
        Fixed(writer, {weapon->damageMin, weapon->damageMax}, 2);
        writer.Word(EnergyNameOfTag(weapon->energy));
        writer.End();
    }
    writer.Begin("battery");
    writer.Int(battery);
    writer.End();
    if (goTarget) goTarget->Write(out, indent, "goTarget");
    if (nextTarget > 0) {
        writer.Begin("nextTarget");
        writer.Int(nextTarget);
        writer.End();
    }
    if (lastActAnim[0]) {
        // Quoted when it must be: a name with a blank or a parenthesis stays one value.
        writer.Begin("lastActAnim");
        // strnlen bounds the length by the array, so a name that fills it without a terminating
        // zero is not read past its end.
        writer.Text(std::string(lastActAnim, strnlen(lastActAnim, sizeof lastActAnim)));
        writer.End();
    }
    if (runMode || runKey) {
        writer.Begin("run");
        writer.Int(runMode ? 1 : 0);
        writer.Int(runKey ? 1 : 0);
        writer.End();
    }
    writer.Begin("points");
    writer.Word("");  // a blank more after the key, as the older form wrote it
    for (int32_t point : points) writer.Int(point);
    writer.End();
    // Read back, a base the text shows as 0 has no energy, and the line would go at the next save.
    if (RecordShowsPositive(energyBase, 1)) {
        writer.Begin("en");
        Fixed(writer, {energy, energyBase}, 1);
        writer.End();
    }
    writer.Begin("fight");
    writer.Fixed(fightSkill, 1);
    writer.End();
    writer.Begin("cond");
    Fixed(writer, {condition, conditionMax}, 1);
    writer.Fixed(runCost, 3);
    writer.Int(exhausted ? 1 : 0);
    writer.End();
    writer.Begin("bore");
    writer.Fixed(boreTime, 1);
    writer.Int(boreEnabled ? 1 : 0);
    writer.Fixed(boreDelay, 1);
    writer.End();
    writer.Begin("noGH");
    writer.Int(noGetHitLeft);
    writer.End();
    writer.Begin("atAng");
    // Written through a signed cast: 4294967295 appears as -1, and WholeNumber with the cast back
    // to uint32_t in ReadItem restores it.
    writer.Int(static_cast<int32_t>(atAng));
    writer.End();
    writer.Begin("damCnt");
    writer.Int(shotCount);
    Fixed(writer, {shotTime, attackFactor}, 1);
    writer.End();
    writer.Begin("dam");
    Fixed(writer, {damageFactor, damageBonus}, 1);
    writer.End();
    // The aim time and target are saved just while the aiming bit is set in the state, which this
    // record inherits.
    if (state & Actor::kStateAiming) {
        writer.Begin("wfa");
        writer.Fixed(aimTime, 2);
        writer.Int(aimTarget);
        writer.End();
    }
    if (ai) WriteAiState(out, indent, *ai);
}

// Each case returns true once it has taken a key; a break means the key is not the actor's and
// falls to the base's reader at the end. A new key must go under its own first letter, or it will
// not be found. A null key becomes 0 and takes the default.
bool ActorRecord::ReadItem(ParconCursor& item) {
    const char* key = item.ListName();
    // The keys by their first letter: most lines of an actor's record are its bases'.
    switch (key ? key[0] : 0) {
    case 'a':
        if (Is(key, "attItems")) {
            ReadItems(item, attItems);
        } else if (Is(key, "atAng")) {
            atAng = static_cast<uint32_t>(WholeNumber(item.NextString(true, "")));
        } else if (Is(key, "ai")) {
            // Starts from a fresh state, so a second "ai" block replaces the first instead of
            // mixing with it. The answer of ReadAiStateItem is ignored, which lets unknown keys
            // inside the block pass.
            ai.emplace();
            while (item.Next()) {
                if (!item.IsList()) continue;
                ParconCursor part(item.GetList());
                ReadAiStateItem(part, *ai);
            }
        } else {
            break;
        }
        return true;
    case 'b':
        if (Is(key, "battery")) {
            battery = item.NextInt(true, 0);
        } else if (Is(key, "bore")) {
            boreTime = ReadSavedFinite(item, "bore", 0);
            boreEnabled = item.NextInt(true, 0) != 0 ? 1 : 0;
            boreDelay = ReadSavedFinite(item, "bore", 0);
        } else {
            break;
        }
        return true;
    case 'c':
        if (!Is(key, "cond")) break;
        condition = ReadSavedFinite(item, "cond", 0);
        conditionMax = ReadSavedFinite(item, "cond", 0);
        runCost = ReadSavedFinite(item, "cond", 0);
        exhausted = item.NextInt(true, 0) != 0 ? 1 : 0;
        return true;
    case 'd':
        if (Is(key, "damCnt")) {
            shotCount = item.NextInt(true, 0);
            shotTime = ReadSavedFinite(item, "damCnt", 0);
            attackFactor = ReadSavedFinite(item, "damCnt", 0);
        } else if (Is(key, "dam")) {
            damageFactor = ReadSavedFinite(item, "dam", 0);
            damageBonus = ReadSavedFinite(item, "dam", 0);
        } else {
            break;
        }
        return true;
    case 'e':
        if (!Is(key, "en")) break;
        energy = ReadSavedFinite(item, "en", 0);
        energyBase = ReadSavedFinite(item, "en", 0);
        return true;
    case 'f':
        if (!Is(key, "fight")) break;
        fightSkill = ReadSavedFinite(item, "fight", 0);
        return true;
    case 'g':
        if (!Is(key, "goTarget")) break;
        // A target that already exists is kept and read into, not replaced; the weapon below is
        // treated the same way.
        if (!goTarget) goTarget.emplace();
        goTarget->Read(item.list);
        return true;
    case 'i':
        if (!Is(key, "invItems")) break;
        ReadItems(item, invItems);
        return true;
    case 'l':
        if (!Is(key, "lastActAnim")) break;
        if (item.HasNextValue()) {
            // strncpy adds no terminating zero when the name reaches the limit, so the array is
            // cleared first. The name then ends properly as long as the array is longer than
            // kLastAnimChars. With no value in the list, the earlier name stays.
            std::memset(lastActAnim, 0, sizeof lastActAnim);
            std::strncpy(lastActAnim, item.NextString(false, ""), Actor::kLastAnimChars);
        }
        return true;
    case 'n':
        if (Is(key, "nextTarget")) {
            nextTarget = item.NextInt(true, 0);
        } else if (Is(key, "noGH")) {
            noGetHitLeft = item.NextInt(true, 0);
        } else {
            break;
        }
        return true;
    case 'p':
        if (!Is(key, "points")) break;
        for (int32_t& point : points) {
            // A list with fewer values than points leaves the remaining points as they were.
            if (!item.HasNextValue()) break;
            point = ReadSavedWhole(item, "points", -kMaxSavedWhole, kMaxSavedWhole, false);
        }
        return true;
    case 'r':
        if (!Is(key, "run")) break;
        // Both flags are read as floats and compared with zero, so any non-zero number becomes 1.
        runMode = item.NextFloat(true, 0) != 0 ? 1 : 0;
        runKey = item.NextFloat(true, 0) != 0 ? 1 : 0;
        return true;
    case 'w':
        if (Is(key, "weapon")) {
            if (!weapon) weapon.emplace();
            weapon->damageMin = ReadSavedFinite(item, "weapon", 0);
            weapon->damageMax = ReadSavedFinite(item, "weapon", 0);
            // The energy name is optional: a line with two damage values alone keeps the energy
            // the weapon already has.
            if (item.HasNextValue()) weapon->energy = EnergyTypeFromName(item.NextString(false, ""));
        } else if (Is(key, "wfa")) {
            aimTime = ReadSavedFinite(item, "wfa", 0);
            aimTarget = item.NextInt(true, 0);
        } else {
            break;
        }
        return true;
    default: break;
    }
    return MovingObjectRecord::ReadItem(item);
}

// The actor's lines come first, then the hero's. A selection of 0 and an empty run list are left
// out, so reading such a record does not touch those fields.
void HeroRecord::Write(std::string& out, int indent) const {
    ActorRecord::Write(out, indent);
    ParconWriter writer(out, indent);
    writer.Begin("exp");
    writer.Int(experience);
    writer.Int(freePoints);
    writer.End();
    if (selectedHiTech != 0) {
        writer.Begin("actHiTech");
        writer.Base36(static_cast<uint32_t>(selectedHiTech));
        writer.End();
    }
    if (!hiTechRun.empty()) {
        writer.Begin("hiTechRun");
        for (int32_t handle : hiTechRun) writer.Base36(static_cast<uint32_t>(handle));
        writer.End();
    }
}

bool HeroRecord::ReadItem(ParconCursor& item) {
    const char* key = item.ListName();
    if (Is(key, "exp")) {
        experience = item.NextInt(true, 0);
        freePoints = item.NextInt(true, 0);
    } else if (Is(key, "actHiTech")) {
        selectedHiTech = ParseSavedId(item.NextString(true, ""));
    } else if (Is(key, "hiTechRun")) {
        // Cleared before filling, so the last such list wins, unlike the item lists, which add up.
        // The handles keep the order in which they were written.
        hiTechRun.clear();
        while (item.HasNextValue()) hiTechRun.push_back(ParseSavedId(item.NextString(false, "")));
    } else {
        return ActorRecord::ReadItem(item);
    }
    return true;
}
