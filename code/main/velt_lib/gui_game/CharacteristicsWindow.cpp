/*
 * Shows a character's statistics in labels and lets a hero spend free points through buttons.
 * ParseKeyword builds the labels and buttons from the GUI list and stores pointers to them;
 * AfterLoad colours them, and the Refresh methods later write the owner's current values. Labels
 * missing from the list stay null and are skipped, so a layout may leave some out. A click on a
 * button goes to SpendPoint, which changes the hero and then refreshes the whole panel.
 */
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "actors/Hero.h"
#include "actors/ItemView.h"
#include "base/CaseFold.h"
#include "foundation/Parcon.h"
#include "graphics/DrawHelpers.h"
#include "gui_game/HeroPanels.h"
#include "gui_kit/GuiLabel.h"
#include "item_types/ItemTypes.h"

namespace {

// Resistances from this value up are shown as the word "max" instead of a number.
constexpr float kResistShownAsMax = 75.0f;

std::string Decimal(long long value) { return std::to_string(value); }

// Null for a missing owner or one without the hero bit, so callers need just one test.
Hero* AsHero(Actor* owner) { return owner && (owner->kind & kKindHero) ? dynamic_cast<Hero*>(owner) : nullptr; }

}  // namespace

// ---------------------------------------------------------------- the add-point button

void GuiAddPointButton::UpdatePicture() {
    // A disabled button shows "off" even under the mouse; the highlight applies to enabled ones.
    const char* picture = !enabled ? "off" : (isOver || LeftHeld()) ? "on_over" : "on";
    SetImageAlpha(picture, 255, 0, false);
}

void GuiAddPointButton::SetEnabled(bool on) {
    enabled = on;
    UpdatePicture();
}

void GuiAddPointButton::FireClick() {
    auto* panel = Window() && Window()->IsKind(kGuiWindowCharacteristics)
                      ? dynamic_cast<CharacteristicsWindow*>(Window())
                      : nullptr;
    // The characteristic is passed on unchecked, as SpendPoint tests its range and the points
    // left.
    if (panel && enabled) panel->SpendPoint(characteristic);
}

// A press and a release are a button's (the press takes the keyboard focus away); only the click differs.
void GuiAddPointButton::FireDown() {
    GuiButton::FireDown();
    UpdatePicture();
}

void GuiAddPointButton::FireUp() {
    GuiButton::FireUp();
    UpdatePicture();
}
void GuiAddPointButton::FireChangeOver() {
    // The base handler runs first, so the picture is chosen from the state it leaves behind.
    GuiButton::FireChangeOver();
    UpdatePicture();
}

// ---------------------------------------------------------------- the panel

GuiLabel* CharacteristicsWindow::NewLabel(ParconCursor& key) {
    return static_cast<GuiLabel*>(CreateObject(key, "LABEL"));
}

// The words of a key are read in order from one cursor: the selectors come first, and the rest is
// left for the label or button to load. Keys not known here go to the base class.
bool CharacteristicsWindow::ParseKeyword(ParconCursor& key) {
    const char* name = key.ListName();
    if (!name) return ItemContainerWindow::ParseKeyword(key);
    const std::string_view k = name;
    if (k == "addPointBut") {
        const int32_t i = CharacteristicFromName(key.NextString(true, ""));
        auto* button = new GuiAddPointButton();
        button->SetOwnerWindow(this);
        // A button with an unknown characteristic name is still added to the window, but not to
        // pointButtons, so RefreshFreePoints does not switch it.
        button->characteristic = i >= 0 && i <= 3 ? i : GuiAddPointButton::kNone;
        // Until AddObject the button is held by this pointer alone, so a Load that throws must
        // delete it here.
        try {
            button->Load(key);
        } catch (...) {
            delete button;
            throw;
        }
        AddObject(button);
        if (i >= 0 && i <= 3) pointButtons[i] = button;
        return true;
    }
    if (k == "labPoints") {
        const int32_t i = CharacteristicFromName(key.NextString(true, ""));
        // "BASE" selects slot 0; any other word, or none, selects slot 1, the current value.
        const bool base = EqualNoCase(key.NextString(true, ""), "BASE");
        if (i >= 0 && i <= 3) charLabels[i][base ? 0 : 1] = NewLabel(key);
        return true;
    }
    if (k == "labLifeVal" || k == "labEnergyVal") {
        // Here slot 0 later shows the maximum and slot 1 the present amount.
        const bool base = EqualNoCase(key.NextString(true, ""), "BASE");
        (k == "labLifeVal" ? labLifeVal : labEnergyVal)[base ? 0 : 1] = NewLabel(key);
        return true;
    }
    if (k == "labResistVal") {
        const char* which = key.NextString(true, "");
        static constexpr const char* kNames[] = {"en1", "en2", "en3"};
        // An unknown name matches nothing, so no label is created and the key is still taken as
        // handled.
        for (int i = 0; i < 3; ++i)
            if (EqualNoCase(which, kNames[i])) labResistVal[i] = NewLabel(key);
        return true;
    }
    // Points at the member to fill, so that one creation step serves all these labels.
    GuiLabel** single = k == "labLevelVal"     ? &labLevelVal
                        : k == "labExpVal"     ? &labExpVal
                        : k == "labExpNextVal" ? &labExpNextVal
                        : k == "labFreePoints" ? &labFreePoints
                        : k == "labFightVal"   ? &labFightVal
                        : k == "labArmourVal"  ? &labArmourVal
                        : k == "labDamageVal"  ? &labDamageVal
                                               : nullptr;
    if (single) {
        *single = NewLabel(key);
        return true;
    }
    uint32_t* colour = k == "fontColorBase"       ? &fontColorBase
                       : k == "fontColorNow"      ? &fontColorNow
                       : k == "fontColorInactive" ? &fontColorInactive
                                                  : nullptr;
    if (colour) {
        float c[4];
        // Channels are read in order and a missing one counts as 0. A colour that packs to 0 is
        // treated as not set by the methods below.
        for (float& channel : c) channel = key.NextFloat(true, 0);
        *colour = PackColor(c[0], c[1], c[2], c[3]);
        return true;
    }
    return ItemContainerWindow::ParseKeyword(key);
}

void CharacteristicsWindow::AfterLoad() {
    ItemContainerWindow::AfterLoad();
    // Colouring waits until the whole list is read, so the colour key may stand before or after
    // the labels.
    if (!fontColorBase) return;
    // The level, experience, fight and damage labels are not among these and keep the colour they
    // were loaded with.
    GuiLabel* coloured[] = {charLabels[0][0], charLabels[0][1], charLabels[1][0], charLabels[1][1], charLabels[2][0],
                            charLabels[2][1], charLabels[3][0], charLabels[3][1], labLifeVal[0],    labLifeVal[1],
                            labEnergyVal[0],  labEnergyVal[1],  labFreePoints,    labResistVal[0],  labResistVal[1],
                            labResistVal[2],  labArmourVal};
    for (GuiLabel* label : coloured)
        if (label) label->fontColor = fontColorBase;
}

void CharacteristicsWindow::OnVisibilityChanged(bool fireEvent) {
    ItemContainerWindow::OnVisibilityChanged(fireEvent);
    // Values are brought up to date on showing, after the base class has handled the change.
    if (visible) RefreshAll();
}

// The label must not be null. With neither colour set, it keeps the one it has.
void CharacteristicsWindow::ColourByValue(GuiLabel* label, bool inactive) const {
    if (fontColorBase) label->fontColor = fontColorBase;
    if (fontColorInactive && inactive) label->fontColor = fontColorInactive;
}

void CharacteristicsWindow::ColourByChange(GuiLabel* label, bool differs) const {
    // Without a fontColorNow, a differing value falls back to the base colour.
    if (fontColorNow && differs)
        label->fontColor = fontColorNow;
    else if (fontColorBase)
        label->fontColor = fontColorBase;
}

void CharacteristicsWindow::RefreshLine(const char* line) {
    if (!owner) return;
    // A null or empty name refreshes everything; an unknown one changes nothing.
    const std::string_view what = line ? line : "";
    if (what.empty())
        RefreshAll();
    else if (what == "level")
        RefreshLevel();
    else if (what == "life")
        RefreshLife();
    else if (what == "energy")
        RefreshEnergy();
    else if (what == "armour")
        RefreshArmour();
    else if (what == "damage")
        RefreshDamage();
}

void CharacteristicsWindow::RefreshAll() {
    if (!owner) return;
    RefreshLevel();
    for (int i = 0; i < 4; ++i) RefreshCharacteristic(i);
    RefreshFreePoints();
    RefreshLife();
    RefreshEnergy();
    for (int i = 0; i < 3; ++i) RefreshResist(i);
    RefreshFight();
    RefreshArmour();
    RefreshDamage();
}

void CharacteristicsWindow::RefreshCharacteristic(int i) {
    if (!owner || i < 0 || i > 3) return;
    // The base points go to slot 0 and the current ones to slot 1, which is coloured when the two
    // differ.
    const int32_t base = owner->Stats().Points(i), now = owner->Stats().CurPoints(i);
    if (charLabels[i][0]) charLabels[i][0]->SetText(Decimal(base));
    if (GuiLabel* label = charLabels[i][1]) {
        label->SetText(Decimal(now));
        ColourByChange(label, base != now);
    }
}

void CharacteristicsWindow::RefreshFreePoints() {
    if (!owner) return;
    const Hero* hero = AsHero(owner);
    // An owner that is not a hero has no points to give out, which shows 0 and disables the
    // buttons.
    const int32_t points = hero ? hero->freePoints : 0;
    if (labFreePoints) {
        labFreePoints->SetText(Decimal(points));
        ColourByValue(labFreePoints, points <= 0);
    }
    for (GuiAddPointButton* button : pointButtons)
        if (button) button->SetEnabled(points > 0);
}

void CharacteristicsWindow::RefreshLevel() {
    const Hero* hero = AsHero(owner);
    if (!hero) return;
    if (labLevelVal) labLevelVal->SetText(Decimal(hero->level));
    if (labExpVal) labExpVal->SetText(Decimal(hero->experience));
    if (labExpNextVal) labExpNextVal->SetText(Decimal(hero->nextLevel));
}

void CharacteristicsWindow::RefreshLife() {
    if (!owner) return;
    // Both are rounded up for display, so 0.3 life shows as 1 and not as 0. The colour compares
    // the unrounded values: 99.6 of 100 reads 100 in both labels but is marked as changed.
    const float maximum = owner->Stats().ActHpMax(), now = owner->Vitals().Hp();
    if (labLifeVal[0]) labLifeVal[0]->SetText(Decimal(static_cast<long long>(std::ceil(maximum))));
    if (labLifeVal[1]) {
        labLifeVal[1]->SetText(Decimal(static_cast<long long>(std::ceil(now))));
        ColourByChange(labLifeVal[1], maximum != now);
    }
}

void CharacteristicsWindow::RefreshEnergy() {
    if (!owner) return;
    const float maximum = owner->Stats().ActEnergyMax(), now = owner->Stats().Energy();
    if (labEnergyVal[0]) labEnergyVal[0]->SetText(Decimal(static_cast<long long>(std::ceil(maximum))));
    if (labEnergyVal[1]) {
        labEnergyVal[1]->SetText(Decimal(static_cast<long long>(std::ceil(now))));
        ColourByChange(labEnergyVal[1], maximum != now);
    }
}

void CharacteristicsWindow::RefreshResist(int i) {
    GuiLabel* label = i >= 0 && i < 3 ? labResistVal[i] : nullptr;
    if (!owner || !label) return;
    // The fraction is cut off, so 74.9 shows "74 %". The colour uses the uncut value: 0.4 shows "0
    // %" but is not inactive.
    const float value = owner->Stats().Resist(i);
    // Labels draw their text as it stands: one blank and one percent sign.
    label->SetText(value < kResistShownAsMax ? Decimal(static_cast<long long>(value)) + " %" : "max");
    ColourByValue(label, value <= 0);
}

void CharacteristicsWindow::RefreshFight() {
    if (!labFightVal || !AsHero(owner)) return;
    // The nearest whole number, a half rounded down.
    labFightVal->SetText(Decimal(static_cast<long long>(std::ceil(owner->Stats().FightSkill() - 0.5f))));
}

void CharacteristicsWindow::RefreshArmour() {
    if (!labArmourVal || !AsHero(owner)) return;
    // Here the colour follows the whole number, so an armour of 0.7 shows 0 and is inactive.
    const long long whole = static_cast<long long>(owner->Stats().Armour());
    labArmourVal->SetText(Decimal(whole));
    ColourByValue(labArmourVal, whole <= 0);
}

void CharacteristicsWindow::RefreshDamage() {
    if (!labDamageVal || !AsHero(owner)) return;
    float low = 0, high = 0;
    ItemView* weapon = owner->Equipment().EquippedWeapon();
    // A weapon whose requirements are not met counts as none: both ends stay 0 and the bonus alone
    // is shown.
    if (weapon && weapon->AsWeapon() && owner->Stats().MeetsRequirements(weapon)) {
        low = weapon->AsWeapon()->damageMin;
        high = weapon->AsWeapon()->damageMax;
    }
    const float bonus = owner->Stats().DamageBonus();
    // The bonus is added before rounding down: 3.5 to 7.2 with a bonus of 1.5 gives "5 - 8".
    const long long a = static_cast<long long>(std::floor(low + bonus));
    const long long b = static_cast<long long>(std::floor(high + bonus));
    // The ends are compared before rounding, so 4.1 and 4.4 without a bonus show "4 - 4", while
    // equal ends show one number.
    labDamageVal->SetText(low == high ? Decimal(a) : Decimal(a) + " - " + Decimal(b));
}

bool CharacteristicsWindow::SpendPoint(int32_t characteristic) {
    Hero* hero = AsHero(owner);
    // Everything is checked before the first change, so a refused call leaves the hero as it was.
    if (!hero || hero->freePoints <= 0 || characteristic < 0 || characteristic > 3) return false;
    --hero->freePoints;
    hero->Stats().AddPoints(characteristic, 1);
    // The whole panel is refreshed, which also disables the buttons once the last point is spent.
    RefreshAll();
    return true;
}
