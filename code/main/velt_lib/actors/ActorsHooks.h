#pragma once
// What the actors and the items they see through ItemView ask of the libraries above them. Only
// app/EngineHooks.cpp fills these, at start-up; a test may fill one for its fixture. Each may be null, and
// callers then do without.

struct ParconList;
class ItemPictureView;

struct GuiViewHooks {
    // A new item picture read from the GUI list, added to the holding window and sized for the screen; null
    // when none can be made. Filled by gui.
    ItemPictureView* (*newItemPicture)(const ParconList* list) = nullptr;
};
extern GuiViewHooks guiViewHooks;
