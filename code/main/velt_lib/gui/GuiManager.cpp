#include "gui/GuiManager.h"

#include <algorithm>

#include "gui/GuiPanels.h"

GuiManager gui;

void GuiManager::Init() {
    HideAll();
    cursorMode = 0;
}

void GuiManager::Clear() {
    HideAll();
    windows.clear();
    cursorMode = 0;
}

void GuiManager::HideAll() {
    const std::vector<GuiPanel*> shown = visibleWindows;
    for (GuiPanel* panel : shown) ShowWindow(panel, false);
}

void GuiManager::RegisterWindow(GuiPanel* panel) {
    if (panel && !IsRegistered(panel)) windows.push_back(panel);
}

void GuiManager::RemoveWindow(GuiPanel* panel) {
    if (!IsRegistered(panel)) return;
    ShowWindow(panel, false);
    std::erase(windows, panel);
}

bool GuiManager::IsRegistered(const GuiPanel* panel) const {
    return std::find(windows.begin(), windows.end(), panel) != windows.end();
}

bool GuiManager::ShowWindow(GuiPanel* panel, bool show) {
    if (!IsRegistered(panel)) return false;
    const bool shown = std::find(visibleWindows.begin(), visibleWindows.end(), panel) != visibleWindows.end();
    if (show) {
        HideDocked(panel->dockEdge, false);
        if (!shown) visibleWindows.push_back(panel);
        panel->visible = true;
        return true;
    }
    if (!shown) return true;
    std::erase(visibleWindows, panel);
    panel->visible = false;
    panel->customer = nullptr;
    // The linked panels go with it; a copy, as each hide may unlink.
    const std::vector<GuiPanel*> others = panel->linked;
    for (GuiPanel* other : others) ShowWindow(other, false);
    return true;
}

void GuiManager::HideDocked(uint32_t edge, bool exact) {
    if (!exact && edge == 0) return;
    const std::vector<GuiPanel*> shown = visibleWindows;
    for (GuiPanel* panel : shown) {
        const bool match = exact ? panel->dockEdge == edge : (panel->dockEdge & edge) != 0;
        if (match) ShowWindow(panel, false);
    }
}

void GuiManager::Link(GuiPanel* a, GuiPanel* b) {
    if (!a || !b || a == b) return;
    if (std::find(a->linked.begin(), a->linked.end(), b) == a->linked.end()) a->linked.push_back(b);
    if (std::find(b->linked.begin(), b->linked.end(), a) == b->linked.end()) b->linked.push_back(a);
}

void GuiManager::TintItemsFor(GuiPanel* panel, const Actor* actor) {
    if (panel) panel->TintItemsFor(actor);
}

void GuiManager::AddHudObject(HudList list, GuiObject* object) {
    if (object && list != HudList::kCount) hudObjects[static_cast<int>(list)].push_back(object);
}

void GuiManager::ForgetObject(const GuiObject* object) {
    if (!object) return;
    for (auto& list : hudObjects) std::erase(list, object);
    if (draggedPicture == object) draggedPicture = nullptr;
}
