#pragma once
// What the actors and the items they see through ItemView ask of the libraries above them. Only
// app/EngineHooks.cpp fills these, at start-up; a test may fill one for its fixture. Each may be null, and
// callers then do without.

#include <cstdint>

struct ParconList;
struct Vector3;
class GuiPanelView;
class ItemPictureView;

struct GuiViewHooks {
    // A new item picture read from the GUI list, added to the holding window and sized for the screen; null
    // when none can be made. Filled by gui.
    ItemPictureView* (*newItemPicture)(const ParconList* list) = nullptr;
};
extern GuiViewHooks guiViewHooks;

struct GuiPanelHooks {
    // A new panel of the kind ("inventory", "characteristics", "hiTech", "shop") read from the list; null when
    // none can be made. Filled by gui.
    GuiPanelView* (*newPanel)(const char* kind, const ParconList* list) = nullptr;
    // Takes the panel out of the GUI manager before its owner deletes it.
    void (*forgetPanel)(GuiPanelView* panel) = nullptr;
    // Registers the panel with the GUI manager (once).
    void (*registerPanel)(GuiPanelView* panel) = nullptr;
    // Hides the shown windows docked at the key (0: the main panels).
    void (*hideDocked)(int key) = nullptr;
    // The GUI manager's cursor mode (0 changes nothing): with set it becomes the mode (0 when the current one
    // is 16); with notify the shown windows are told. Filled by gui.
    void (*setCursorMode)(uint32_t mode, bool set, bool notify) = nullptr;
};
extern GuiPanelHooks guiPanelHooks;

// What the hero's gadgets ask of the game's flow. Filled by gameflow.
struct ActorGameHooks {
    // The current location is not the village.
    bool (*isAwayFromVillage)() = nullptr;
    // A town portal opened at the position, and the hero goes through it at once.
    void (*openPortalAndEnter)(const Vector3& position) = nullptr;
};
extern ActorGameHooks actorGameHooks;
