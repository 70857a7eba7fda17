#pragma once
// The hero characteristics panel's lines: the labels its GUI list names ("labLevelVal", "labPoints" and the
// others), written from the owner's values whenever the hero reports a change and whenever the panel is
// shown; and the add-point buttons' spending of free points.

#include <cstdint>

class Actor;
class GuiLabel;
class GuiPanel;
class ParconCursor;

struct CharacteristicsLines {
    // A key of the panel's list; false for a key that is none of the lines'. New labels join the panel.
    bool LoadKey(const char* key, ParconCursor& values, GuiPanel& panel);
    // The base colour given to the labels that show values (those the list defined).
    void AfterLoad();
    // A line by the hero's name for it: "level", "life", "energy", "armour", "damage"; null for all.
    void Refresh(const char* line, const Actor* owner);
    void RefreshAll(const Actor* owner);
    void RefreshCharacteristic(int i, const Actor& owner);
    void RefreshFreePoints(const Actor& owner);
    void RefreshLevel(const Actor& owner);
    void RefreshLife(const Actor& owner);
    void RefreshEnergy(const Actor& owner);
    void RefreshResist(int i, const Actor& owner);
    void RefreshFight(const Actor& owner);
    void RefreshArmour(const Actor& owner);
    void RefreshDamage(const Actor& owner);
    // An add-point button's click: with free points left, one goes to the characteristic (0..3). True when
    // spent.
    static bool SpendPoint(Actor* owner, int characteristic);

    GuiLabel* charLabels[4][2] = {};  // base, current
    GuiLabel* life[2] = {};
    GuiLabel* energy[2] = {};
    GuiLabel* resist[3] = {};
    GuiLabel* level = nullptr;
    GuiLabel* exp = nullptr;
    GuiLabel* expNext = nullptr;
    GuiLabel* freePoints = nullptr;
    GuiLabel* fight = nullptr;
    GuiLabel* armour = nullptr;
    GuiLabel* damage = nullptr;
    // The add-point buttons, in characteristic order: enabled while free points are left.
    bool pointButtonsEnabled = false;
    uint32_t fontColorBase = 0, fontColorNow = 0, fontColorInactive = 0;  // 0: not given
};
