/*
 * Sets the strength of enemies and mines from the player's experience and the share of the world
 * visited. ScaleEnemies works out base figures once, and ScaleEnemy finds or makes one EnemyProps
 * set per class file, which enemies of that file share. Sets live in two lists sorted by file:
 * working serves a single pass, and kept holds the "once" sets that Commit carries over and the
 * save section stores. Both lists hold shared pointers, so a set present in both is one object.
 */
#include "gameflow/EnemyScaling.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "actors/Enemy.h"
#include "actors/GameSettings.h"
#include "actors/Hero.h"
#include "actors/ItemView.h"
#include "actors/Mine.h"
#include "base/CaseFold.h"
#include "foundation/Parcon.h"
#include "foundation/ParconWriter.h"
#include "foundation/Random.h"
#include "gameflow/SavedLists.h"
#include "gameflow/WorldStateSections.h"
#include "item_types/ItemTypes.h"
#include "location/Location.h"
#include "objects/DelayedDamage.h"
#include "objects/GoList.h"

EnemyScaling enemyScaling;

namespace {

constexpr uint32_t kEnergyTags[] = {FourCC("en1"), FourCC("en2"), FourCC("en3")};

// The subtraction turns a draw from 1 to 3 into an index from 0 to 2.
uint32_t DrawEnergyTag() { return kEnergyTags[RandomInt(1, 3) - 1]; }

bool ByFile(const std::shared_ptr<EnemyProps>& a, const std::shared_ptr<EnemyProps>& b) {
    return CompareNoCase(a->file, b->file) < 0;
}

// Gives the address of the list's own pointer, so that Add can replace a set in place. An
// insertion into the list makes that address invalid.
std::shared_ptr<EnemyProps>* FindIn(std::vector<std::shared_ptr<EnemyProps>>& list, const std::string& file) {
    for (auto& props : list)
        if (EqualNoCase(props->file, file)) return &props;
    return nullptr;
}

void InsertSorted(std::vector<std::shared_ptr<EnemyProps>>& list, std::shared_ptr<EnemyProps> props) {
    // std::move is only a cast here and the pointer leaves props inside insert, so the search can
    // still read props whichever argument is evaluated first.
    list.insert(std::upper_bound(list.begin(), list.end(), props, ByFile), std::move(props));
}

// The keys of one "ep" list.
constexpr ParconKey<EnemyProps> kEnemyPropKeys[] = {
    {"file", [](EnemyProps& props, ParconCursor& item) { props.file = item.NextString(true, ""); }},
    {"once", [](EnemyProps& props, ParconCursor& item) { props.once = item.NextInt(true, 0) != 0; }},
    {"hp", [](EnemyProps& props, ParconCursor& item) { props.hp = item.NextFloat(true, 0); }},
    {"dam",
     [](EnemyProps& props, ParconCursor& item) {
         // Minimum first, then maximum, the order in which WriteEnemyProps puts them.
         props.damMin = item.NextFloat(true, 0);
         props.damMax = item.NextFloat(true, 0);
     }},
    {"fight", [](EnemyProps& props, ParconCursor& item) { props.fight = item.NextFloat(true, 0); }},
    {"en",
     [](EnemyProps& props, ParconCursor& item) {
         const char* name = item.NextString(false, "");
         const bool known =
             std::strcmp(name, "en1") == 0 || std::strcmp(name, "en2") == 0 || std::strcmp(name, "en3") == 0;
         // A name other than these three becomes 0, so no foreign tag gets in from a save.
         props.energy = known ? EnergyTypeFromName(name) : 0;
     }},
    {"enDamInc", [](EnemyProps& props, ParconCursor& item) { props.enDamInc = item.NextFloat(true, 1.0f); }},
};
static_assert(ParconKeysUnique(kEnemyPropKeys));

// One "ep" list into fresh props; false when it names no file (or an empty one).
bool ReadEnemyProps(ParconCursor& list, EnemyProps& props) {
    while (list.Next()) {
        // Loose values are passed over, and a key that does not appear leaves its field at the
        // default.
        if (!list.IsList()) continue;
        ParconCursor item(list.GetList());
        const char* key = item.ListName();
        if (key) ReadParconKey(kEnemyPropKeys, props, key, item);
    }
    return !props.file.empty();  // an empty name names no file
}

// The set WriteEnemyProps's text reads back as (ReadEnemyProps); false when it reads as none.
bool EnemyPropsAsReadBack(const EnemyProps& props, EnemyProps& read) {
    read = EnemyProps();
    read.file = ParconTextAsReadBack(props.file.c_str());
    read.once = props.once;
    // The digit counts must match those in WriteEnemyProps: 1 for hp and damage, 0 for fight, 2
    // for enDamInc. A fight of 37.4, for example, reads back as 37.
    read.hp = ParconFixedAsReadBack(props.hp, 1);
    read.damMin = ParconFixedAsReadBack(props.damMin, 1);
    read.damMax = ParconFixedAsReadBack(props.damMax, 1);
    read.fight = ParconFixedAsReadBack(props.fight, 0);
    const char* energy = EnergyNameOfTag(props.energy);
    const bool known = energy && (std::strcmp(energy, "en1") == 0 || std::strcmp(energy, "en2") == 0 ||
                                  std::strcmp(energy, "en3") == 0);
    read.energy = known ? EnergyTypeFromName(energy) : 0;
    read.enDamInc = ParconFixedAsReadBack(props.enDamInc, 2);
    return !read.file.empty();
}

void WriteEnemyProps(ParconWriter& writer, const EnemyProps& props) {
    writer.Begin("ep", true);
    // A set written without its file is rejected by ReadEnemyProps.
    if (!props.file.empty()) {
        writer.Begin("file");
        writer.Text(props.file);
        writer.End();
    }
    writer.Begin("once");
    writer.Word(props.once ? "1" : "0");
    writer.End();
    writer.Begin("hp");
    writer.Fixed(props.hp, 1);
    writer.End();
    writer.Begin("dam");
    writer.Fixed(props.damMin, 1);
    writer.Fixed(props.damMax, 1);
    writer.End();
    writer.Begin("fight");
    writer.Fixed(props.fight, 0);
    writer.End();
    const char* energy = EnergyNameOfTag(props.energy);
    // A tag without a name leaves the key out, and the reader then keeps the default energy.
    if (energy && *energy) {
        writer.Begin("en");
        writer.Word(energy);
        writer.End();
    }
    writer.Begin("enDamInc");
    writer.Fixed(props.enDamInc, 2);
    writer.End();
    writer.End();
}

}  // namespace

void EnemyScaling::ReadConfig(const ParconList* root) {
    // Beyond ten times the player's level the enemies would be out of any fight; a typo must not do that.
    constexpr double kMost = 10;
    ParconCursor items(root);
    while (items.Next()) {
        ParconCursor values(items.GetList());
        const char* key = values.ListName();
        if (!key) continue;
        if (std::strcmp(key, "enemyCharIncr") == 0) {
            double first = 0, second = 0;
            // A first number that is not accepted leaves both limits as they were.
            if (!ReadConfigNumber(values, 0, kMost, &first)) continue;
            if (!values.HasNext()) {
                // One number alone is the upper limit, with growth starting from 0: a lone 0.5
                // gives the range 0 to 0.5.
                charIncrMin = 0;
                charIncrMax = static_cast<float>(first);
            } else if (!values.HasNextValue()) {
                // A second element that is a list counts as 0.
                charIncrMin = static_cast<float>(first);
                charIncrMax = 0;
            } else if (ReadConfigNumber(values, 0, kMost, &second)) {
                // Both limits are set together once the second number is accepted, so a bad one
                // changes neither.
                charIncrMin = static_cast<float>(first);
                charIncrMax = static_cast<float>(second);
            }
        } else if (std::strcmp(key, "energyDamIncr") == 0) {
            double value = 0;
            if (ReadConfigNumber(values, 0, kMost, &value)) energyDamIncr = static_cast<float>(value);
        }
    }
}

// Works on whatever weapon is equipped at the time of the call, and writes the damage into that
// weapon.
void EnemyProps::ApplyTo(Enemy& enemy) const {
    enemy.SetMaxHp(hp);
    enemy.Stats().SetFightSkill(fight);
    ItemView* item = enemy.Equipment().EquippedWeapon();
    WeaponView* weapon = item ? item->AsWeapon() : nullptr;
    if (!weapon) {
        // Without a weapon both ends become the mean: 7.5 and 12.5 give 10 and 10.
        enemy.Stats().SetDamageRange((damMin + damMax) / 2, (damMin + damMax) / 2);
        return;
    }
    weapon->damageMin = damMin;
    weapon->damageMax = damMax;
    // The energy type and enDamInc concern only weapons that already have an energy type; others
    // stop at the plain damage.
    if (!weapon->energyType) return;
    // The type has to change between these two calls, so that the layer is taken off under the old
    // type and put on under the new one.
    enemy.Equipment().ApplyWeaponEnergyLayer(item, false);
    weapon->SetEnergyType(energy);
    enemy.Equipment().ApplyWeaponEnergyLayer(item, true);
    // The damage was assigned afresh above, so applying a set again does not multiply the increase
    // up.
    weapon->damageMin *= enDamInc;
    weapon->damageMax *= enDamInc;
    enemy.Stats().ScaleFightSkill(enDamInc);
    for (int i = 0; i < 3; ++i) {
        // The index links tag and property: en2 is index 1 and gives kPropResist1 + 1. A tag
        // outside the three leaves the property alone.
        if (weapon->energyType != kEnergyTags[i]) continue;
        item->SetPropertyKind(kPropResist1 + i);
        item->SetPropertyValue(static_cast<int32_t>(gameSettings.maxResist));
    }
}

int EnemyScaling::ScaleEnemies(Location& location, int32_t experience, float visited) {
    // Each pass starts without working sets, so figures from an earlier pass return only by way of
    // kept.
    working.clear();
    // The level the experience reaches with its fraction: the increase grows it past the whole level. A
    // configuration whose formula gives no number (qExp 1) counts whole levels.
    float reached = LevelForExperience(std::max(0, experience));
    if (!std::isfinite(reached) || reached < 1) reached = static_cast<float>(LevelReachedBy(std::max(0, experience)));
    const float f = std::clamp(visited, 0.0f, 1.0f);
    // Only the part above level 1 grows, so a beginner's level stays 1. With reached 9, limits 0
    // and 0.5 and f 0.5, this is 8 * 1.25 + 1 = 11.
    const float level = (reached - 1) * (1 + charIncrMin + (charIncrMax - charIncrMin) * f) + 1;
    // The fraction is cut off, and the result never falls below 1.
    const int32_t n = std::max(1, static_cast<int32_t>(level));
    int32_t chars[4];
    StartingCharacteristics(n, chars);
    // For n = 11 and endurance 10 this is (11 + 40 + 9) * 0.2 = 12.
    const float hp = (static_cast<float>(n) + 4 * static_cast<float>(chars[kCharEndurance]) + 9) * 0.2f;
    struct Base {
        float damage, fight;
    };
    // The three bases do not depend on the enemy, so they are computed once before the loop. A
    // weapon kind other than energy or thrown falls back to hit.
    const Base hit{ComputeDamageFactor(chars, HeroWeapon::kOther) * 2, ComputeFightSkill(chars, n, HeroWeapon::kOther)};
    const Base energy{ComputeDamageFactor(chars, HeroWeapon::kEnergy) * 3.5f,
                      ComputeFightSkill(chars, n, HeroWeapon::kEnergy)};
    const Base thrown{ComputeDamageFactor(chars, HeroWeapon::kThrow) * 3.5f,
                      ComputeFightSkill(chars, n, HeroWeapon::kThrow)};
    // With energyDamIncr 0.4 and half the world visited, the factor is 1.2.
    const float enDamInc = 1 + energyDamIncr * f;
    int total = 0;
    if (GoList* objects = location.Objects()) {
        for (int i = 0; i < GoList::kMaxObjects; ++i) {
            const GoSlot& slot = objects->Slot(i);
            // Hidden objects are skipped and stay unscaled in this pass.
            if (!slot.object || slot.hidden) continue;
            if (auto* enemy = dynamic_cast<Enemy*>(slot.object)) {
                const HeroWeapon kind = HeroWeaponOf(enemy->Equipment().EquippedWeapon());
                const Base& base = kind == HeroWeapon::kEnergy ? energy : kind == HeroWeapon::kThrow ? thrown : hit;
                total += ScaleEnemy(*enemy, hp, base.damage, base.fight, enDamInc);
            } else if (auto* mine = dynamic_cast<Mine*>(slot.object)) {
                // Mines use the plain hit damage and add nothing to the returned experience.
                ScaleMine(*mine, hit.damage);
            }
        }
    }
    // Runs only after the loop, because enemies of one file find their common set in working
    // during the pass.
    Commit();
    return total;
}

int EnemyScaling::ScaleEnemy(Enemy& enemy, float hp, float damage, float fight, float enDamInc) {
    // An enemy scaled before adds 0, so its experience is counted once over repeated passes.
    if (enemy.scaled) return 0;
    const std::string file = enemy.ClassFile() ? enemy.ClassFile() : "";
    EnemyProps* props = Find(file.c_str());
    // The first enemy of a file fixes the set; later ones take its figures, and their own scale
    // fields are not consulted.
    if (!props) {
        auto made = std::make_unique<EnemyProps>();
        made->file = file;
        made->once = enemy.once;
        made->hp = hp * enemy.lifeScale;
        // The range lies a quarter to either side of the base: damage 10 at scale 1 gives 7.5 to
        // 12.5.
        made->damMin = damage * enemy.damageScale * 0.75f;
        made->damMax = damage * enemy.damageScale * 1.25f;
        made->fight = fight * enemy.fightScale;
        made->energy = DrawEnergyTag();
        made->enDamInc = enDamInc;
        // The raw pointer outlives the move, because Add hands the same object over to a shared
        // pointer.
        props = made.get();
        Add(std::move(made));
    }
    props->ApplyTo(enemy);
    enemy.scaled = true;
    // Asked after ApplyTo, so whatever the new figures do to the value is included.
    return WholeExperience(enemy.GetExperienceValue());
}

void EnemyScaling::ScaleMine(Mine& mine, float damage) {
    if (mine.scaled) return;
    // With damageFactor 1 and damage 10, x is 25 and the range becomes 16.25 to 33.75.
    const float x = mine.damageFactor * 2.5f * damage;
    mine.damageMin = 0.65f * x;
    mine.damageMax = 1.35f * x;
}

EnemyProps* EnemyScaling::Find(const char* file) {
    const std::string key = file ? file : "";
    if (auto* found = FindIn(working, key)) return found->get();
    // A kept set draws a new energy the first time a pass needs it, then joins working, where
    // later enemies of that file find it and share the draw. The set is shared, so the entry in
    // kept changes as well.
    auto* keptOne = FindIn(kept, key);
    if (!keptOne) return nullptr;
    (*keptOne)->energy = DrawEnergyTag();
    InsertSorted(working, *keptOne);
    return keptOne->get();
}

void EnemyScaling::Add(std::unique_ptr<EnemyProps> props) {
    std::shared_ptr<EnemyProps> added = std::move(props);
    // Replacing in place keeps one set per file, and the order holds because the names are equal
    // apart from case.
    if (auto* same = FindIn(working, added->file)) {
        *same = std::move(added);
        return;
    }
    InsertSorted(working, std::move(added));
}

void EnemyScaling::Commit() {
    // A file already in kept keeps its entry there. Sets without "once" are gone after the clear,
    // so their figures are computed anew next time.
    for (auto& props : working)
        if (props->once && !FindIn(kept, props->file)) InsertSorted(kept, props);
    working.clear();
}

void EnemyScaling::WriteKept(ParconWriter& writer, std::vector<EnemyProps>* keptRead) const {
    bool any = false;
    for (const auto& props : kept) {
        if (!props) continue;
        // The section opens only at the first set, so an empty list writes nothing.
        if (!any) writer.Begin("enemyProp", true);
        any = true;
        WriteEnemyProps(writer, *props);
        EnemyProps read;
        // Only sets that the reader would accept are reported.
        if (keptRead && EnemyPropsAsReadBack(*props, read)) keptRead->push_back(std::move(read));
    }
    if (any) writer.End();
}

std::vector<EnemyProps> EnemyScaling::ReadKept(ParconCursor& list) {
    std::vector<EnemyProps> sets;
    ReadEntries(list, "ep", [&](ParconCursor& item) {
        // Fresh for each entry, so a missing key gets its default and not the previous entry's
        // value.
        EnemyProps props;
        if (ReadEnemyProps(item, props)) sets.push_back(std::move(props));
    });
    return sets;
}

void EnemyScaling::RestoreKept(const std::vector<EnemyProps>& sets) {
    std::vector<std::shared_ptr<EnemyProps>> made;
    for (const EnemyProps& props : sets) {
        auto at = std::lower_bound(made.begin(), made.end(), props.file,
                                   [](const std::shared_ptr<EnemyProps>& entry, const std::string& key) {
                                       return CompareNoCase(entry->file, key) < 0;
                                   });
        // The first set of a file wins, whatever the case of its name.
        if (at != made.end() && EqualNoCase((*at)->file, props.file)) continue;
        made.insert(at, std::make_shared<EnemyProps>(props));
    }
    // The new list is built aside and replaces kept at the end, so an empty input clears it.
    kept = std::move(made);
}

namespace {

using KeptSets = std::vector<EnemyProps>;

void WriteKeptSection(ParconWriter& writer, std::unique_ptr<StagedSection>* kept) {
    enemyScaling.WriteKept(writer, kept ? &StageValue<KeptSets>(*kept) : nullptr);
}

void ReadKeptSection(std::unique_ptr<StagedSection>& staged, ParconCursor& list) {
    // Appends, so a section given twice adds up, and RestoreKept then takes the first set of each
    // file.
    AppendEntries(StageValue<KeptSets>(staged), EnemyScaling::ReadKept(list));
}

// Without a staged section the input is empty, and kept ends up empty too.
void RestoreKeptSection(const StagedSection* staged) { enemyScaling.RestoreKept(StagedOrEmpty<KeptSets>(staged)); }

}  // namespace

void RegisterEnemyScalingSection() {
    static constexpr SaveSectionKind kKinds[] = {
        {"enemyProp", 30, 30, WriteKeptSection, ReadKeptSection, RestoreKeptSection},
    };
    RegisterSaveSections(kKinds);
}
