#pragma once
// Two HUD windows the GUI manager keeps up to date. DefectiveItems warns that a worn weapon or piece of
// armour is nearly or completely worn out by showing a tinted picture of its kind; TalkAlert shows a quest and
// a dialog indicator while someone in the current location has a quest to give or something to say, with up
// to five of their names in the indicator's hint.

#include <cstdint>

#include "gui/GuiWindow.h"

class Hero;
class GuiImage;

class DefectiveItems : public GuiWindow {
public:
    static constexpr uint32_t kWornColour = 0xFFDDDD77, kBrokenColour = 0xFFFF4444;
    static constexpr uint8_t kWornAlpha = 0xCD;
    static constexpr float kRowStep = 44;

    DefectiveItems() { kindFlags |= kGuiWindowDefectiveItems; }
    // "img" as any window's; a picture named "weapon", "armour", "shield" or "helmet" (any case) shows that
    // kind of item.
    bool ParseKeyword(ParconCursor& key) override;
    // Every frame with the hero (or none): the first worn item of each kind whose durability rounds below 5
    // shows its picture, blinking once worn out (seconds: the application clock).
    void UpdateFor(const Hero* hero, double seconds);

    GuiImage *weaponPic = nullptr, *armourPic = nullptr, *shieldPic = nullptr, *helmetPic = nullptr;
};

class TalkAlert : public GuiWindow {
public:
    static constexpr int kMostNames = 5;

    TalkAlert() { kindFlags |= kGuiWindowTalkAlert; }
    // "dialog" and "quest" make an object as "field" does.
    bool ParseKeyword(ParconCursor& key) override;
    // Only over a visible indicator.
    bool IsMouseOver(const GuiInputFrame& input) const override;
    void OnVisibilityChanged(bool fireEvent) override;
    // While shown: each indicator lists the first names of the current location's actors with a quest to
    // give or hand in (a dialog not read yet) and shows only when there is one.
    void Refresh();

    GuiObject *questAlert = nullptr, *dialogAlert = nullptr;
};
