/*
 * Turns an actor's values into the text and colour of the characteristics panel's labels. LoadKey
 * runs first, making a label for each line key and remembering it in a slot; AfterLoad then gives
 * the base colour, once all keys are read. From then on the Refresh methods write the actor's
 * current values into the slots, and a slot whose key was not in the list stays null and is
 * skipped. SpendPoint changes the hero, not the labels.
 */
#include "gui/GuiCharacteristics.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "actors/Hero.h"
#include "actors/ItemView.h"
#include "base/CaseFold.h"
#include "foundation/Parcon.h"
#include "graphics/DrawHelpers.h"
#include "gui/GuiPanels.h"
#include "item_types/ItemTypes.h"

namespace {

// From this value up a resistance reads "max": 74.9 gives "74 %", 75 gives "max".
constexpr float kResistShownAsMax = 75.0f;

std::string Decimal(long long value) { return std::to_string(value); }

// The label in base colour, then inactive when the value is spent (each only when given).
void ColourByValue(GuiLabel* label, const CharacteristicsLines& lines, bool inactive) {
    // The base colour goes first so that the inactive one can replace it. A colour of 0 leaves the
    // label as it is.
    if (lines.fontColorBase) label->fontColor = lines.fontColorBase;
    if (lines.fontColorInactive && inactive) label->fontColor = lines.fontColorInactive;
}

// The current label in the "now" colour while it differs from the base, else in the base colour.
void ColourByChange(GuiLabel* label, const CharacteristicsLines& lines, bool differs) {
    // A changed value still gets the base colour when no "now" colour was given.
    if (lines.fontColorNow && differs)
        label->fontColor = lines.fontColorNow;
    else if (lines.fontColorBase)
        label->fontColor = lines.fontColorBase;
}

const Hero* AsHero(const Actor& owner) {
    // The kind flag is tested before the cast; an actor that is no hero gives null, and the
    // callers then skip the line or show zero.
    return (owner.kind & kKindHero) ? dynamic_cast<const Hero*>(&owner) : nullptr;
}

}  // namespace

// Each branch only picks the slot; the label itself is made once, at the end. True means the key
// was recognised, even where an unknown name after it produces no label.
bool CharacteristicsLines::LoadKey(const char* key, ParconCursor& values, GuiPanel& panel) {
    const std::string_view k = key;
    GuiLabel** slot = nullptr;
    if (k == "labPoints") {
        const int32_t i = CharacteristicFromName(values.NextString(true, ""));
        const bool base = EqualNoCase(values.NextString(true, ""), "BASE");
        // Both words are read before this test, so the cursor has passed them even when the name
        // is unknown. The index must be 0 to 3 to fit charLabels.
        if (i < 0 || i > 3) return true;
        slot = &charLabels[i][base ? 0 : 1];
    } else if (k == "labLifeVal" || k == "labEnergyVal") {
        // "BASE" in any case picks slot 0, the maximum; any other word picks slot 1, the present
        // value.
        const bool base = EqualNoCase(values.NextString(true, ""), "BASE");
        slot = &(k == "labLifeVal" ? life : energy)[base ? 0 : 1];
    } else if (k == "labResistVal") {
        const char* name = values.NextString(true, "");
        static constexpr const char* kNames[] = {"en1", "en2", "en3"};
        for (int i = 0; i < 3; ++i)
            if (EqualNoCase(name, kNames[i])) slot = &resist[i];
        if (!slot) return true;
    } else if (k == "labLevelVal") {
        slot = &level;
    } else if (k == "labExpVal") {
        slot = &exp;
    } else if (k == "labExpNextVal") {
        slot = &expNext;
    } else if (k == "labFreePoints") {
        slot = &freePoints;
    } else if (k == "labFightVal") {
        slot = &fight;
    } else if (k == "labArmourVal") {
        slot = &armour;
    } else if (k == "labDamageVal") {
        slot = &damage;
    } else if (k == "fontColorBase" || k == "fontColorNow" || k == "fontColorInactive") {
        float c[4];
        // The four channels are read in the order PackColor takes them. A colour that packs to 0
        // counts as not given.
        for (float& channel : c) channel = values.NextFloat(true, 0);
        (k == "fontColorBase"  ? fontColorBase
         : k == "fontColorNow" ? fontColorNow
                               : fontColorInactive) = PackColor(c[0], c[1], c[2], c[3]);
        return true;
    } else if (k == "addPointBut") {
        return true;  // the buttons are drawn by the GUI; their click is SpendPoint
    } else {
        return false;
    }
    // The panel owns the label and the slot only borrows it, so the panel must outlive the use of
    // these lines. Labels and names are added in pairs to keep their indexes matching. A repeated
    // key adds a second label, and only that newer one is refreshed.
    panel.labels.push_back(std::make_unique<GuiLabel>());
    panel.labelNames.emplace_back(key);
    *slot = panel.labels.back().get();
    return true;
}

void CharacteristicsLines::AfterLoad() {
    if (!fontColorBase) return;
    // Level, the two experience labels, fight and damage are left out: they keep their own colour,
    // and no refresh changes it.
    GuiLabel* coloured[] = {charLabels[0][0],
                            charLabels[0][1],
                            charLabels[1][0],
                            charLabels[1][1],
                            charLabels[2][0],
                            charLabels[2][1],
                            charLabels[3][0],
                            charLabels[3][1],
                            life[0],
                            life[1],
                            energy[0],
                            energy[1],
                            freePoints,
                            resist[0],
                            resist[1],
                            resist[2],
                            armour};
    for (GuiLabel* label : coloured)
        if (label) label->fontColor = fontColorBase;
}

void CharacteristicsLines::Refresh(const char* line, const Actor* owner) {
    if (!owner) return;
    const std::string_view what = line ? line : "";
    // Null and "" both refresh everything; a name not listed here changes nothing.
    if (what.empty())
        RefreshAll(owner);
    else if (what == "level")
        RefreshLevel(*owner);
    else if (what == "life")
        RefreshLife(*owner);
    else if (what == "energy")
        RefreshEnergy(*owner);
    else if (what == "armour")
        RefreshArmour(*owner);
    else if (what == "damage")
        RefreshDamage(*owner);
}

void CharacteristicsLines::RefreshAll(const Actor* owner) {
    if (!owner) return;
    RefreshLevel(*owner);
    for (int i = 0; i < 4; ++i) RefreshCharacteristic(i, *owner);
    RefreshFreePoints(*owner);
    RefreshLife(*owner);
    RefreshEnergy(*owner);
    for (int i = 0; i < 3; ++i) RefreshResist(i, *owner);
    RefreshFight(*owner);
    RefreshArmour(*owner);
    RefreshDamage(*owner);
}

// The index is not checked here and must be 0 to 3. The second label is coloured by whether the
// current points differ from the base, higher or lower alike.
void CharacteristicsLines::RefreshCharacteristic(int i, const Actor& owner) {
    const int32_t base = owner.Stats().points[i], now = owner.Stats().curPoints[i];
    if (charLabels[i][0]) charLabels[i][0]->SetText(Decimal(base));
    if (GuiLabel* label = charLabels[i][1]) {
        label->SetText(Decimal(now));
        ColourByChange(label, *this, base != now);
    }
}

void CharacteristicsLines::RefreshFreePoints(const Actor& owner) {
    const Hero* hero = AsHero(owner);
    // An actor that is no hero counts as having no points, which shows 0 and disables the buttons.
    const int32_t points = hero ? hero->freePoints : 0;
    if (freePoints) {
        freePoints->SetText(Decimal(points));
        ColourByValue(freePoints, *this, points <= 0);
    }
    // Set outside the label's test, so the buttons follow the points even in a panel without that
    // label.
    pointButtonsEnabled = points > 0;
}

void CharacteristicsLines::RefreshLevel(const Actor& owner) {
    const Hero* hero = AsHero(owner);
    // For any other actor the labels keep their last text.
    if (!hero) return;
    if (level) level->SetText(Decimal(hero->level));
    if (exp) exp->SetText(Decimal(hero->experience));
    if (expNext) expNext->SetText(Decimal(hero->nextLevel));
}

void CharacteristicsLines::RefreshLife(const Actor& owner) {
    const float maximum = owner.Stats().actHpMax, now = owner.Vitals().Hp();
    // Rounded up, so a last 0.3 of life shows as 1 and not as 0.
    if (life[0]) life[0]->SetText(Decimal(static_cast<long long>(std::ceil(maximum))));
    if (life[1]) {
        life[1]->SetText(Decimal(static_cast<long long>(std::ceil(now))));
        // The unrounded values are compared: 99.4 of 100 reads 100 on both labels, yet the second
        // takes the "now" colour.
        ColourByChange(life[1], *this, maximum != now);
    }
}

void CharacteristicsLines::RefreshEnergy(const Actor& owner) {
    // Shown by the same rules as life: rounded up, and compared before rounding.
    const float maximum = owner.Stats().actEnergyMax, now = owner.Stats().energy;
    if (energy[0]) energy[0]->SetText(Decimal(static_cast<long long>(std::ceil(maximum))));
    if (energy[1]) {
        energy[1]->SetText(Decimal(static_cast<long long>(std::ceil(now))));
        ColourByChange(energy[1], *this, maximum != now);
    }
}

void CharacteristicsLines::RefreshResist(int i, const Actor& owner) {
    GuiLabel* label = resist[i];
    if (!label) return;
    const float value = owner.Stats().resist[i];
    // Labels draw their text as it stands.
    label->SetText(value < kResistShownAsMax ? Decimal(static_cast<long long>(value)) + " %" : "max");
    // The colour goes by the uncut value: 0.6 reads "0 %" but is not inactive.
    ColourByValue(label, *this, value <= 0);
}

void CharacteristicsLines::RefreshFight(const Actor& owner) {
    // With the rounding below, 12.5 gives ceil(12.0) = 12 and 12.6 gives ceil(12.1) = 13.
    if (!fight || !AsHero(owner)) return;
    // The nearest whole number, a half rounded down.
    fight->SetText(Decimal(static_cast<long long>(std::ceil(owner.Stats().fightSkill - 0.5f))));
}

void CharacteristicsLines::RefreshArmour(const Actor& owner) {
    if (!armour || !AsHero(owner)) return;
    // The fraction is cut before the colour is chosen, so armour of 0.7 reads 0 and counts as
    // spent, unlike a resistance.
    const long long whole = static_cast<long long>(owner.Stats().armour);
    armour->SetText(Decimal(whole));
    ColourByValue(armour, *this, whole <= 0);
}

void CharacteristicsLines::RefreshDamage(const Actor& owner) {
    if (!damage || !AsHero(owner)) return;
    float low = 0, high = 0;
    ItemView* weapon = owner.Equipment().equippedWeapon;
    // A weapon whose requirements the owner does not meet adds nothing; both limits stay 0 and
    // only the bonus is shown.
    if (weapon && weapon->AsWeapon() && owner.Stats().MeetsRequirements(weapon)) {
        low = weapon->AsWeapon()->damageMin;
        high = weapon->AsWeapon()->damageMax;
    }
    const float bonus = owner.Stats().damageBonus;
    // The bonus is added before rounding down: a weapon of 4 to 7 with a bonus of 1.5 gives 5.5
    // and 8.5, shown as "5 - 8". With no weapon the same bonus shows as "1".
    const long long a = static_cast<long long>(std::floor(low + bonus));
    const long long b = static_cast<long long>(std::floor(high + bonus));
    damage->SetText(low == high ? Decimal(a) : Decimal(a) + " - " + Decimal(b));
}

bool CharacteristicsLines::SpendPoint(Actor* owner, int characteristic) {
    auto* hero = owner && (owner->kind & kKindHero) ? dynamic_cast<Hero*>(owner) : nullptr;
    if (!hero || hero->freePoints <= 0 || characteristic < 0 || characteristic > 3) return false;
    // The count drops before the points are added, so whatever AddPoints sets off already sees
    // what is left. With one point, the first click spends it and the next answers false.
    --hero->freePoints;
    hero->Stats().AddPoints(characteristic, 1);
    return true;
}
