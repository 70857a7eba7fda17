#pragma once
// What the actors and the items they see through ItemView ask of the libraries above them. Only
// app/EngineHooks.cpp fills these, at start-up; a test may fill one for its fixture. Each may be null, and
// callers then do without.

struct ParconList;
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
};
extern GuiPanelHooks guiPanelHooks;
