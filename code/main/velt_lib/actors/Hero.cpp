/*
 * Turns the hero's experience and characteristics into level, life, energy, fight skill and
 * damage, and owns the three panels that show them. Experience enters through OnKilled and
 * AddExperience, CheckLevelUp moves the level and its thresholds, and the Recalc methods carry
 * results of the pure Compute formulas into Stats. Think settles condition and a click for the
 * next blow before the base class thinks. A restore sets experience, level and thresholds before
 * the base state, and the hi-tech state after it.
 */
#include "actors/Hero.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "actors/ActorState.h"
#include "actors/ActorsHooks.h"
#include "actors/GameSettings.h"
#include "actors/GuiView.h"
#include "audio/SoundManager.h"
#include "base/CaseFold.h"
#include "foundation/AppState.h"
#include "foundation/FrameClock.h"
#include "foundation/InputFrame.h"
#include "foundation/Local.h"
#include "foundation/Parcon.h"
#include "item_types/ItemTypes.h"
#include "location/LocationHooks.h"
#include "objects/GoList.h"
#include "objects/LocationView.h"

// ---- levels ----

int32_t ExperienceForLevel(int32_t n) {
    // The total experience that ends level n, as the sum of a geometric series: with the defaults
    // 2000 and 1.2, level 1 ends at 2000, level 2 at 4400 and level 3 at 7280. A factor of exactly
    // 1 takes the linear branch, because the series formula would divide by zero.
    const double q = gameSettings.qExp;
    if (n <= 0 || q == 1) return n <= 0 ? 0 : static_cast<int32_t>(gameSettings.expLevel1 * n);
    // For a large n pow can reach infinity, which the range test below also catches before the
    // cast.
    const double value = gameSettings.expLevel1 * (std::pow(q, n) - 1) / (q - 1);
    // Past what an int holds the level cannot be reached.
    if (!(value < 2147483647.0)) return INT32_MAX;
    return static_cast<int32_t>(value);
}

// The inverse of ExperienceForLevel with a fractional result: under the defaults 0 points give 1,
// 2000 give about 2 and 4400 about 3.
float LevelForExperience(int32_t experience) {
    const float q = gameSettings.qExp;
    return std::log(static_cast<float>(experience) * (q - 1) / gameSettings.expLevel1 + 1) / std::log(q) + 1;
}

// Raises the level for each threshold at or below the experience: with the defaults 1999 stays at
// 1, 2000 gives 2 and 4400 gives 3. A threshold of INT32_MAX marks a level past reach and ends the
// count even when the experience is INT32_MAX too.
int32_t LevelReachedBy(int32_t experience) {
    // The closed formula lands just below a whole level at the exact thresholds; count them instead.
    int32_t level = 1;
    while (level < 10000 && ExperienceForLevel(level) <= experience && ExperienceForLevel(level) < INT32_MAX) ++level;
    return level;
}

int32_t WholeExperience(float worth) {
    // 2147483520 is the largest float below 2^31; anything greater would overflow the cast.
    // Negative values and NaN fail both comparisons and give 0.
    return worth >= 2147483520.0f ? INT32_MAX : worth > 0 ? static_cast<int32_t>(worth) : 0;
}

void StartingCharacteristics(int32_t level, int32_t out[4]) {
    // Spreads the points of the levels gained evenly over the four characteristics, rounding to
    // the nearest whole with an exact half going down. With 5 points a level, level 2 has 1.25 and
    // adds 1, level 3 has 2.5 and adds 2, level 4 has 3.75 and adds 4.
    const float x = static_cast<float>(level - 1) * static_cast<float>(gameSettings.pointsOnNewLevel) / 4;
    const float low = std::floor(x);
    const int32_t r = static_cast<int32_t>(x - low > 0.5f ? low + 1 : low);
    for (int i = 0; i < 4; ++i) out[i] = gameSettings.pointsOnLevel1[i] + r;
}

// ---- the formulas ----

HeroWeapon HeroWeaponOf(const ItemView* weapon) {
    if (!weapon) return HeroWeapon::kNone;
    // The whole mask must match, since sharing only some of its bits does not make a weapon of
    // that class. A type that matches both masks counts as thrown.
    if ((weapon->ItemType() & kItemWeaponThrow) == kItemWeaponThrow) return HeroWeapon::kThrow;
    if ((weapon->ItemType() & kItemWeaponEnergy) == kItemWeaponEnergy) return HeroWeapon::kEnergy;
    return HeroWeapon::kOther;
}

// In floats: saved or bonus characteristics may be far beyond what four times an int holds.
float ComputeMaxLife(const int32_t c[4], int32_t level) {
    // Endurance 15 at level 1 gives 1 + 60 + 9 = 70.
    return static_cast<float>(level) + 4 * static_cast<float>(c[kCharEndurance]) + 9;
}

float ComputeMaxEnergy(const int32_t c[4], int32_t level) {
    // Knowledge 20 at level 1 gives 1 + 80 - 11 = 70.
    return static_cast<float>(level) + 4 * static_cast<float>(c[kCharKnowledge]) - 11;
}

float ComputeFightSkill(const int32_t c[4], int32_t level, HeroWeapon weapon) {
    const float s = static_cast<float>(c[kCharStrength]), d = static_cast<float>(c[kCharDexterity]);
    const float k = static_cast<float>(c[kCharKnowledge]);
    // Each level above the first adds 5 percent. At level 1 with strength and dexterity 15, bare
    // hands give 225 * 0.02 = 4.5 and an ordinary weapon 225 * 0.03 = 6.75.
    const float scale = 1 + static_cast<float>(level - 1) * 0.05f;
    switch (weapon) {
    case HeroWeapon::kNone: return (9 * s + 6 * d) * scale * 0.02f;
    case HeroWeapon::kThrow: return (13 * d + 2 * s) * scale * 0.03f;
    case HeroWeapon::kEnergy: return (9 * k + 6 * d) * scale * 0.03f;
    case HeroWeapon::kOther: break;
    }
    return (9 * s + 6 * d) * scale * 0.03f;
}

float ComputeCondition(const int32_t c[4], int32_t level) {
    // Endurance 15 gives 950 * 0.08 = 76 at level 1, and 10 percent more, 83.6, at level 11.
    return (10 * static_cast<float>(c[kCharEndurance]) + 800) * (static_cast<float>(level - 1) * 0.01f + 1) * 0.08f;
}

float ComputeDamageFactor(const int32_t c[4], HeroWeapon weapon) {
    const float s = static_cast<float>(c[kCharStrength]), d = static_cast<float>(c[kCharDexterity]);
    const float k = static_cast<float>(c[kCharKnowledge]);
    switch (weapon) {
    case HeroWeapon::kNone: return 1 + (3 * s + 2 * d) * 0.015f;
    case HeroWeapon::kEnergy: return 1 + (5 * k + 2 * d) * 0.015f;
    case HeroWeapon::kThrow: return 1 + (s + 4 * d) * 0.015f;
    case HeroWeapon::kOther: break;
    }
    // With strength and dexterity 15 this gives 1 + 60 * 0.06 = 4.6, against 2.125 for bare hands.
    return 1 + (3 * s + d) * 0.06f;
}

// ---- the hero ----

Hero::Hero() {
    kind |= kKindHero;
    // The thresholds come from the settings as they stand when the hero is made; the second one
    // stays in force until a level-up or a restore computes it again.
    levelStart = ExperienceForLevel(0);
    nextLevel = ExperienceForLevel(1);
}

Hero::~Hero() {
    RemoveRunningHiTech(nullptr);
    DeletePanels();
}

void Hero::DeletePanels() {
    for (GuiPanelView** panel : {&inventoryPanel, &characteristicsPanel, &hiTechPanel}) {
        if (!*panel) continue;
        // The GUI forgets the panel before the delete, so that it is not left holding a pointer to
        // freed memory.
        if (guiPanelHooks.forgetPanel) guiPanelHooks.forgetPanel(*panel);
        delete *panel;
        *panel = nullptr;
    }
    // The places and quick slots went with their panels.
    hiTechPlaces.clear();
    hiTechSlots.clear();
}

void Hero::SetInventoryPanel(GuiPanelView* panel) {
    // The hero owns the panel it is given. Setting the same one again must return here, or the
    // code below would delete the panel it is about to keep.
    if (inventoryPanel == panel) return;
    if (inventoryPanel && guiPanelHooks.forgetPanel) guiPanelHooks.forgetPanel(inventoryPanel);
    delete inventoryPanel;
    inventoryPanel = panel;
    if (panel) panel->SetOwner(this);
}

void Hero::RegisterPanels() {
    if (guiPanelHooks.registerPanel)
        for (GuiPanelView* panel : {inventoryPanel, characteristicsPanel, hiTechPanel})
            if (panel) guiPanelHooks.registerPanel(panel);
    Actor::RegisterPanels();
}

void Hero::UnregisterPanels() {
    // Only the GUI's registration ends; the panels stay with the hero and can be registered again.
    if (guiPanelHooks.forgetPanel)
        for (GuiPanelView* panel : {inventoryPanel, characteristicsPanel, hiTechPanel})
            if (panel) guiPanelHooks.forgetPanel(panel);
    Actor::UnregisterPanels();
}

GuiPanelView* Hero::GetPanel(const char* name) const {
    if (!name) return nullptr;
    // These short names ignore case and differ from the definition keys "inventory" and
    // "characteristics", which LoadProperty compares exactly.
    if (EqualNoCase(name, "inv")) return inventoryPanel;
    if (EqualNoCase(name, "char")) return characteristicsPanel;
    if (EqualNoCase(name, "hiTech")) return hiTechPanel;
    return Actor::GetPanel(name);
}

void Hero::ClosePanels() {
    for (GuiPanelView* panel : {inventoryPanel, characteristicsPanel, hiTechPanel})
        if (panel) panel->Hide();
    Actor::ClosePanels();
}

bool Hero::LoadProperty(ParconCursor& cursor) {
    const char* key = cursor.ListName();
    if (!key) return Actor::LoadProperty(cursor);
    // Points at the member the key stands for, so that one path replaces whichever panel it is. A
    // key that comes twice frees the first panel and keeps the second.
    GuiPanelView** panel = std::strcmp(key, "inventory") == 0         ? &inventoryPanel
                           : std::strcmp(key, "characteristics") == 0 ? &characteristicsPanel
                           : std::strcmp(key, "hiTech") == 0          ? &hiTechPanel
                                                                      : nullptr;
    if (panel) {
        if (*panel && guiPanelHooks.forgetPanel) guiPanelHooks.forgetPanel(*panel);
        delete *panel;
        // Cleared first: a list that ends the load with a fatal error must leave no dangling panel.
        *panel = nullptr;
        // The old panel's places forgotten: the new one tells of each quick slot as it makes it.
        if (panel == &inventoryPanel || panel == &hiTechPanel) RegisterHiTechPlaces(nullptr, panel == &inventoryPanel);
        *panel = guiPanelHooks.newPanel ? guiPanelHooks.newPanel(key, cursor.list, this) : nullptr;
        if (*panel) (*panel)->SetOwner(this);
        return true;
    }
    if (std::strcmp(key, "freePoints") == 0) {
        freePoints = cursor.NextInt(true, freePoints);
        return true;
    }
    return Actor::LoadProperty(cursor);
}

void Hero::Unload() {
    // Running gadgets and the selection are dropped while the items still exist, before the base
    // class unloads.
    RemoveRunningHiTech(nullptr);
    Equipment().SelectHiTech(nullptr);  // the items go with the actor
    DeletePanels();
    Actor::Unload();
}

SceneObject* Hero::Clone() const {
    auto* copy = new Hero();
    copy->CopyFrom(*this);
    if (location && location->Objects()) location->Objects()->Add(copy, -1);
    return copy;
}

// ---- experience and levels ----

void Hero::SetHp(float value) {
    Stats().SetHp(value);
    if (characteristicsPanel) characteristicsPanel->RefreshLine("life");
}

void Hero::AddExperience(int32_t points) {
    // Kept within an int: experience only counts up to the last level that can be reached.
    experience = static_cast<int32_t>(std::clamp<int64_t>(int64_t{experience} + points, 0, INT32_MAX));
    // Negative points can lower the total, but the check only moves upwards, so a level once
    // reached stays.
    CheckLevelUp();
    if (characteristicsPanel) characteristicsPanel->RefreshLine("level");
}

void Hero::CheckLevelUp() {
    // One gain can cross several thresholds: with the defaults, 5000 points at once take a new
    // hero past 2000 and 4400 to level 3, with 10 more free points and the next threshold at 7280.
    // The INT32_MAX test ends the loop at the last reachable level, where experience may equal the
    // threshold.
    while (experience >= nextLevel && nextLevel < INT32_MAX) {
        levelStart = nextLevel;
        ++level;
        nextLevel = ExperienceForLevel(level);
        freePoints = static_cast<int32_t>(
            std::clamp<int64_t>(int64_t{freePoints} + gameSettings.pointsOnNewLevel, INT32_MIN, INT32_MAX));
        // The maximum has to be recalculated for the new level before the life is filled up to it;
        // energy below follows the same order.
        Stats().RecalcHp();
        SetHp(Stats().ActHpMax());
        Stats().RecalcEnergy();
        Stats().SetEnergy(Stats().ActEnergyMax());
        RecalcCondition();
        Stats().Rest();
        Motion().UpdateMoveAnimation();
        MarkRefreshPending();
        ++levelUpsShown;
        if (locationHooks.hudText) {
            // Without a localized text the key itself is shown.
            const char* text = localTable.Get("msg.newLevel", true);
            locationHooks.hudText(text ? text : "msg.newLevel", -1, kLevelUpColour, false, "newLevel");
        }
        if (soundManager) soundManager->PlaySample(kLevelUpSample, false, 10, 0);
    }
}

// ---- characteristics ----

HeroWeapon Hero::CurrentWeapon() const {
    // The standard weapon counts as bare hands, and so does having neither weapon, since the two
    // pointers are then both null.
    return Equipment().EquippedWeapon() == Equipment().StandardWeapon() ? HeroWeapon::kNone
                                                                        : HeroWeaponOf(Equipment().EquippedWeapon());
}

float Hero::GetMaxHpBase(bool withItems) const { return ComputeMaxLife(PointsFor(withItems), level); }

float Hero::GetMaxEnergyBase(bool withItems) const { return ComputeMaxEnergy(PointsFor(withItems), level); }

float Hero::GetFightSkillBase(bool withItems) const {
    return ComputeFightSkill(PointsFor(withItems), level, CurrentWeapon());
}

float Hero::GetConditionBase(bool withItems) const { return ComputeCondition(PointsFor(withItems), level); }

float Hero::GetDamageFactor(bool withItems) const { return ComputeDamageFactor(PointsFor(withItems), CurrentWeapon()); }

void Hero::RecalcFightSkill() {
    // The flat bonus is added before the factor multiplies: a base of 6.75 with bonus 2 and factor
    // 0.1 gives 8.75 * 1.1 = 9.625. The result never drops below 1.
    Stats().SetFightSkill(
        std::max(1.0f, (GetFightSkillBase(true) + Stats().Bonus().fight) * (1 + Stats().Bonus().fightFactor)));
}

void Hero::RecalcCondition() { Stats().ScaleConditionMax(GetConditionBase(true)); }

void Hero::RecalcDamageFactor() {
    // The factor without items is written only when it has moved by more than 1e-6. The bonus is
    // written on each call and takes the whole factor with items, plus the damage bonus.
    const float plain = GetDamageFactor(false);
    if (std::fabs(plain - Stats().DamageFactor()) > 1e-6f) Stats().SetDamageFactor(plain);
    Stats().SetDamageBonus(GetDamageFactor(true) + Stats().Bonus().damage);
}

// A new hero's fight skill, condition and damage are its characteristics' from the start, as a restored
// hero's are: a game saved before the first change of equipment loads with the values it was saved with.
void Hero::RecalcAfterLoad() {
    RecalcFightSkill();
    RecalcCondition();
    RecalcDamageFactor();
    RecalcArmour();
}

void Hero::RecalcArmour() { Stats().SetArmourFromItems(Equipment().ArmourFromItems() + Stats().Bonus().armour); }

void Hero::RecalcStats() {
    Actor::RecalcStats();
    RecalcFightSkill();
    RecalcCondition();
    RecalcDamageFactor();
    RecalcArmour();
    if (characteristicsPanel) characteristicsPanel->RefreshLine(nullptr);
}

void Hero::OnWeaponChanged() {
    RecalcDamageFactor();
    if (characteristicsPanel) characteristicsPanel->RefreshLine("damage");
}

float Hero::GetAttackDamage() {
    const float damage = Actor::GetAttackDamage();
    // Only difficulty 1 changes the damage: 10 becomes 13 there and stays 10 on normal and hard.
    return gameSettings.difficulty == 1 ? damage * 1.3f : damage;
}

// ---- activity ----

void Hero::UpdateCondition(float frameTime) {
    if (state & kStateDead) return;
    const bool atEase = Animation().Code() == static_cast<int32_t>(FourCC("vil")) || (cheatImmortal && IsHero());
    // The floor lies just above the 0.1 tested below, and is applied before the ratio is read, so
    // that a hero at ease does not fall into the lowest recovery step.
    if (atEase) Stats().KeepConditionAbove(0.100001f);
    const float ratio = Stats().ConditionRatio();
    const bool walking = (state & kStateWalking) != 0;
    bool regenerate = true;
    if (!atEase && walking) {
        if (Motion().RunKeyTurnsMode()) {
            // The developer's unlimited run: running costs nothing.
            if (!devUnlimitedRun) Stats().Tire(Stats().RunCost() * frameTime);
            // A running hero recovers nothing, even when the unlimited run spares it the cost.
            regenerate = false;
        } else if (ratio <= 0.1f) {
            // Walking while nearly spent gives no recovery either; the hero has to stop first.
            regenerate = false;
        }
    }
    if (regenerate) {
        float k;
        if (atEase || (state & (kStateIdle | kStateBored))) {
            // At rest the recovery slows as condition falls: a ratio of 0.5 gives 1, 0.2 gives 0.7
            // and 0.05 gives 0.4.
            k = ratio > 0.3f ? 1.0f : ratio > 0.1f ? 0.7f : 0.4f;
            // Life comes back at half a percent of the maximum per unit of frame time, and only at
            // rest or at ease.
            if (Vitals().Hp() < Stats().ActHpMax()) SetHp(Vitals().Hp() + Stats().ActHpMax() * frameTime * 0.005f);
        } else {
            // In other states the rate is a fraction of that at rest, and at a ratio of 0.1 or
            // less it is 0.
            k = ratio > 0.3f ? 0.2f : ratio > 0.1f ? 0.1f : 0.0f;
        }
        Stats().RecoverCondition(frameTime, k);
    }
    if (Stats().UpdateExhausted()) Motion().UpdateMoveAnimation();
}

namespace {

// The target of the blow being struck, when no next target is set yet; null otherwise.
GameObject* ContinuedTarget(const Actor& hero) {
    const GoTarget& errand = hero.Errand().Target();
    // A next target already chosen is left alone, so a click cannot replace it with the current
    // one.
    if (!hero.Errand().Attacking() || hero.Combat().NextTarget().Value() > 0 || errand.objId.Value() <= 0)
        return nullptr;
    GoList* objects = hero.location ? hero.location->Objects() : nullptr;
    return objects ? objects->Get(errand.objId, true, 0) : nullptr;
}

// The player's input as the hero's location hands it down.
const InputFrame& HeardInput(const Actor& hero) {
    return hero.location ? hero.location->FrameInput() : InputFrame::Pass();
}

}  // namespace

void Hero::Think() {
    // A fresh press during a blow asks for another on the same target. It is handled before
    // Actor::Think, so the base class finds the next target already set in the same update.
    if (state & kStateAttacking)
        if (HeardInput(*this).MouseStruck(kMouseLeft))
            if (GameObject* target = ContinuedTarget(*this)) SetNextTarget(target);
    UpdateCondition(static_cast<float>(frameClock.actFrameTime));
    Actor::Think();
}

void Hero::AiReset() {
    // The base reset runs first, so it cannot undo the target set below. Here a button still held
    // is enough, where Think wants a new press, so holding it repeats the blow.
    Actor::AiReset();
    if (HeardInput(*this).MouseDown(kMouseLeft))
        if (GameObject* target = ContinuedTarget(*this)) SetNextTarget(target);
}

void Hero::Die() {
    // A second call does nothing. The first one stops the gadgets before recalculating, so the
    // stats are worked out with none of them running.
    if (IsDead()) return;
    Actor::Die();
    RemoveRunningHiTech(nullptr);
    RecalcStats();
}

void Hero::OnRemoved() {
    Actor::OnRemoved();
    RemoveRunningHiTech(nullptr);
}

bool Hero::CanTalk() const { return TalkState().HasTopics(); }

void Hero::OnKilled(Actor* victim) {
    if (!victim || IsDead()) return;
    Actor::OnKilled(victim);
    // A value past what an int holds (or none at all) must not wrap into a loss.
    AddExperience(WholeExperience(victim->GetExperienceValue()));
}

// ---- items ----

bool Hero::TakeItem(ItemView* item) {
    // Answers true once the item has found a place. A hero who meets its requirements tries the
    // special places first; otherwise, or when they all refuse, the item goes to "pMain", and only
    // that path adds it to the equipment here.
    if (!inventoryPanel || !item || !item->Picture()) return false;
    ItemPictureView* picture = item->Picture();
    const uint32_t classBits = picture->ClassMask();
    // A picture put into a place, the item leaves the location's list (not deleted).
    auto leaveList = [&]() {
        if (item->location && item->location->Objects()) item->location->Objects()->Remove(item, false);
        item->SetLocation(nullptr);
    };
    if (Stats().MeetsRequirements(item)) {
        for (int i = 0; i < inventoryPanel->PlaceCount(); ++i) {
            ItemPlaceView* place = inventoryPanel->PlaceAt(i);
            if (!place || (place->PlaceName() && std::strcmp(place->PlaceName(), "pMain") == 0)) continue;
            int put = 0;
            ItemPlaceView* mirror = place->MirrorPlace();
            // For a class the place would rather leave to its mirror, the mirror is asked first; a
            // refusal of 0 falls through to the place itself.
            if (mirror && (classBits & place->PreferMirror()) && mirror->Accepts(classBits)) put = mirror->Put(picture);
            if (put == 0 && place->Accepts(classBits)) put = place->Put(picture);
            // After an answer of 2 the item has joined a stack and been disposed of, so it must
            // not be touched; only 1 takes it out of the location.
            if (put == 1) leaveList();
            if (put != 0) return true;
        }
    }
    ItemPlaceView* main = inventoryPanel->FindPlace("pMain");
    // One shared class bit is enough here, while Accepts wants all of them: class bits 0x30000
    // pass an accept mask of 0x10000 here but fail Accepts.
    if (!main || !(main->AcceptMask() & classBits) || main->Put(picture) == 0) return false;
    leaveList();
    Equipment().AddItem(item);
    return true;
}

// ---- saved game ----

StateRecord* Hero::NewStateRecord() const { return new HeroRecord(); }

void Hero::SaveState(StateRecord& base) const {
    Actor::SaveState(base);
    auto* record = dynamic_cast<HeroRecord*>(&base);
    // A record without the hero flag keeps just the actor's part.
    if (!record || !(record->typeFlags & kRecordHero)) return;
    record->experience = experience;
    record->freePoints = freePoints;
    SaveHiTech(*record);
}

void Hero::RestoreState(const StateRecord& base) {
    const auto* record = dynamic_cast<const HeroRecord*>(&base);
    if (record && (record->typeFlags & kRecordHero)) {
        // A negative saved value counts as 0.
        experience = std::max(0, record->experience);
        freePoints = record->freePoints;
        // The level the level-ups would have reached: at an exact threshold the closed formula gives one
        // less, and the next gain would run the level-up again.
        level = LevelReachedBy(experience);
        // The level and both thresholds follow from the experience and the current settings: with
        // the defaults, 4400 points give level 3, running from 4400 to 7280.
        levelStart = ExperienceForLevel(level - 1);
        nextLevel = ExperienceForLevel(level);
    }
    // Runs after the level is set, so whatever the base class computes from it sees the restored
    // one.
    Actor::RestoreState(base);
    if (record && (record->typeFlags & kRecordHero)) RestoreHiTech(*record);
}
