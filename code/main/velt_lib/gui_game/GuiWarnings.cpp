/*
 * Drives two HUD warnings from the state of the game: pictures for worn-out equipment, and
 * indicators for actors with something to say. Both windows keep pointers to their special
 * children while their keywords are parsed, and skip a child that was not given. DefectiveItems is
 * worked out afresh on each UpdateFor call, with a picture's alpha marking that its kind is
 * already shown. TalkAlert gathers its names in Refresh, which does nothing while the window is
 * hidden and is run again when visibility changes.
 */
#include "gui_game/GuiWarnings.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "actors/ActorTalk.h"
#include "actors/Hero.h"
#include "actors/ItemView.h"
#include "base/CaseFold.h"
#include "foundation/Parcon.h"
#include "gui_kit/GuiImage.h"
#include "gui_kit/GuiInputFrame.h"
#include "gui_kit/GuiObject.h"
#include "location/Location.h"
#include "objects/GoList.h"

namespace {

constexpr uint32_t kWeapon = 0x40000, kBodyArmour = 0x800000, kShield = 0x2000000, kHelmet = 0x1000000;

}  // namespace

// ---------------------------------------------------------------- the worn-item warning

bool DefectiveItems::ParseKeyword(ParconCursor& key) {
    const char* k = key.ListName();
    // Compared after the base class has parsed the key, to tell whether a picture was really
    // added.
    const size_t before = images.Count();
    if (!GuiWindow::ParseKeyword(key)) return false;
    if (!k || std::strcmp(k, "img") != 0 || images.Count() == before) return true;
    // The new picture: the one of the list whose name was just read.
    for (size_t i = 0; i < images.Count(); ++i) {
        GuiImage* image = images.At(i);
        GuiImage** slot = EqualNoCase(image->name, "weapon")   ? &weaponPic
                          : EqualNoCase(image->name, "armour") ? &armourPic
                          : EqualNoCase(image->name, "shield") ? &shieldPic
                          : EqualNoCase(image->name, "helmet") ? &helmetPic
                                                               : nullptr;
        // The whole list is walked, so of two pictures with the same name the later one takes the
        // slot.
        if (slot) *slot = image;
    }
    return true;
}

void DefectiveItems::UpdateFor(const Hero* hero, double seconds) {
    // Clearing first hides everything when there is no hero, and lets alpha 0 mean "kind not shown
    // yet" in the loop below.
    for (GuiImage* image : {weaponPic, armourPic, shieldPic, helmetPic})
        if (image) image->SetAlpha(0, 0);
    if (!hero) return;
    std::vector<ItemView*> worn;
    hero->Equipment().CollectItems(0x440000, 1, &worn, nullptr);
    float offset = 0;
    for (const ItemView* item : worn) {
        const uint32_t type = item->ItemType();
        GuiImage* image = (type & kWeapon)       ? weaponPic
                          : (type & kBodyArmour) ? armourPic
                          : (type & kShield)     ? shieldPic
                          : (type & kHelmet)     ? helmetPic
                                                 : nullptr;
        // Skips items without durability and a second worn item of a kind whose picture is already
        // taken.
        if (!image || !(item->MaxDurability() > 0) || image->alpha != 0) continue;
        // Rounded to the nearest whole number, a half down.
        const double d = std::ceil(static_cast<double>(item->Durability()) - 0.5);
        // Durability 4.5 gives 4 and warns; 4.6 gives 5 and does not.
        if (!(d < 5)) continue;
        // Durability 0.6 gives 1 and is still worn; 0.5 gives 0 and counts as broken.
        if (d >= 1) {
            image->SetRGB(kWornColour);
            image->SetAlpha(kWornAlpha, 0);
        } else {
            // One blink lasts a second: at 12.3 the fraction 0.3 gives the worn colour, at 12.7
            // the broken one.
            const double fraction = seconds - std::floor(seconds);
            image->SetRGB(fraction <= 0.5 ? kWornColour : kBrokenColour);
            image->SetAlpha(255, 0);
        }
        // The row's offset is the picture's y; the file's "move" places the picture within its row.
        image->pos.y = offset;
        image->UpdateScreenPos(this, true);
        // Only a shown picture uses up a row, so the rows stay packed at 0, 44, 88 and so on.
        offset += kRowStep;
    }
}

// ---------------------------------------------------------------- the talk alert

bool TalkAlert::ParseKeyword(ParconCursor& key) {
    const char* k = key.ListName();
    if (k && (std::strcmp(k, "dialog") == 0 || std::strcmp(k, "quest") == 0)) {
        GuiObject* made = CreateObject(key, nullptr);
        (std::strcmp(k, "quest") == 0 ? questAlert : dialogAlert) = made;
        return true;
    }
    return GuiWindow::ParseKeyword(key);
}

bool TalkAlert::IsMouseOver(const GuiInputFrame& input) const {
    if (!visible) return false;
    // The qualified call below tests the indicator's area by GuiObject's own rule, past an
    // override in its class.
    for (const GuiObject* alert : {questAlert, dialogAlert})
        if (alert && alert->IsVisible() && alert->GuiObject::IsMouseOver(input)) return true;
    return false;
}

void TalkAlert::OnVisibilityChanged(bool fireEvent) {
    GuiWindow::OnVisibilityChanged(fireEvent);
    // Runs after the base call; when the window has just been hidden, Refresh returns at once.
    Refresh();
}

void TalkAlert::Refresh() {
    if (!visible) return;
    for (GuiObject* alert : {questAlert, dialogAlert}) {
        if (!alert) continue;
        std::string hint;
        int found = 0;
        // Without a location nothing is found, so the hint is emptied and the indicator hidden.
        GoList* objects = CurrentLocation() ? CurrentLocation()->Objects() : nullptr;
        for (int i = 0; objects && i < objects->CountActors(); ++i) {
            auto* actor = dynamic_cast<Actor*>(objects->EntryActor(i));
            if (!actor) continue;
            const ActorTalk& talk = actor->TalkState();
            if (!(alert == questAlert ? talk.QuestToSay() : talk.DialogToSay())) continue;
            // With seven speakers found ends at 7, but the hint holds the first five names, joined
            // by "|".
            if (++found > kMostNames) continue;
            const char* name = actor->DisplayName();
            if (found > 1) hint += "|";
            hint += name ? name : actor->name;
        }
        alert->SetHint(std::move(hint));
        alert->SetVisible(found > 0);
    }
}
