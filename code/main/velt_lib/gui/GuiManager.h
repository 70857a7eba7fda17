#pragma once
// The GUI manager as the shell calls it each pass, in its least form: it keeps the registered panels and
// which are shown, hides docked ones and links panels that hide together. The cursor and the hint have
// nothing to show yet; the calls keep their places in the pass.

#include <cstdint>
#include <vector>

class Actor;
class GameObject;
class GuiObject;
class GuiPanel;
class Hero;

class GuiManager {
public:
    void SetCursor(const char* name) { (void)name; }
    void HideCursor(const char* name) { (void)name; }
    void SetHint(const char* text, uint32_t color, int flag) {
        (void)text;
        (void)color;
        (void)flag;
    }
    // No window is drawn yet: the mouse is over none, and there is no drag window to lift an item onto the
    // mouse (false: the item was not taken). The player's commands ask both in their places.
    bool MouseOverWindow() const { return false; }
    bool LiftItem(GameObject* item, int x, int y) {
        (void)item;
        (void)x;
        (void)y;
        return false;
    }

    // The manager's places in the game's start, frame and shutdown. Init starts with no panel shown and no
    // cursor mode; Clear hides and forgets every panel. Update, Render and RefireVisibility have nothing to
    // do until the GUI draws windows of its own: the panels here are drawn by nobody and hear of nothing.
    void Init();
    void Update() {}
    void Render() {}
    // The picture being dragged and the cursor window come with the windows: no item is dragged yet, and
    // the cursor window draws nothing.
    bool DraggingItem() const { return false; }
    void RenderCursorWindow() {}
    void RefireVisibility() {}
    void Clear();
    // Hides every shown panel (a location entered, a game started or loaded).
    void HideAll();

    // Once for each panel.
    void RegisterWindow(GuiPanel* panel);
    // Hidden and forgotten; not deleted.
    void RemoveWindow(GuiPanel* panel);
    bool IsRegistered(const GuiPanel* panel) const;
    // False for a panel never registered. Showing hides the shown panels docked at the same edges; hiding
    // hides the linked panels too.
    bool ShowWindow(GuiPanel* panel, bool show);
    // Hides the shown panels docked at the edge: equal to it (exact) or sharing a bit (not exact; nothing
    // for edge 0).
    void HideDocked(uint32_t edge, bool exact);
    // The two panels hide together.
    static void Link(GuiPanel* a, GuiPanel* b);
    static void TintItemsFor(GuiPanel* panel, const Actor* actor);
    const std::vector<GuiPanel*>& VisibleWindows() const { return visibleWindows; }

    // ---- what GUI objects ask of the manager ----
    // The mouse edges of this frame that objects hear as presses and releases.
    static constexpr uint32_t kLeftReleased = 1, kRightReleased = 2, kLeftPressed = 4, kRightPressed = 8;
    uint32_t mouseEdges = 0;
    // The item picture being dragged; null when none.
    GuiObject* GetDraggedPicture() const { return draggedPicture; }
    GuiObject* draggedPicture = nullptr;
    // The HUD lists that objects join by their keys ("lifeObject" and the others); refreshed from the hero.
    enum class HudList { kLife, kEnergy, kCondition, kLevel, kEnemyCount, kBattery, kCount };
    void AddHudObject(HudList list, GuiObject* object);
    const std::vector<GuiObject*>& HudObjects(HudList list) const { return hudObjects[static_cast<int>(list)]; }
    // An object that goes leaves every list and pointer of the manager.
    void ForgetObject(const GuiObject* object);

    // ---- hi-tech (gui/GuiHiTech.cpp) ----
    static constexpr uint32_t kCursorModeLocked = 16;
    // Mode 0 does nothing; with set (and a current mode other than 16) the mode becomes the given one, else
    // 0; notify tells the visible windows (counted in the least form).
    void SetCursorMode(uint32_t mode, bool set, bool notify);
    uint32_t CursorMode() const { return cursorMode; }
    // The quick slot whose shortcut was struck selects its gadget; true when one was selected.
    bool HandleHiTechKeys(Hero* hero);
    int cursorModeNotices = 0;

private:
    std::vector<GuiObject*> hudObjects[static_cast<int>(HudList::kCount)];
    std::vector<GuiPanel*> windows;
    std::vector<GuiPanel*> visibleWindows;
    uint32_t cursorMode = 0;
};

extern GuiManager gui;
