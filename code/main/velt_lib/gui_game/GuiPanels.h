#pragma once
// An actor's panel of a kind no window draws, in its least form, read from a GUI list (the hero's inventory,
// characteristics and hi-tech panels are windows, gui_game/HeroPanels.h; a trader's shop too, gui_game/ShopWindow.h). A
// panel holds item places (plain and stacking, with accepted classes, preferred mirror classes, a mirror partner
// and a number of cells) and labels; what it would draw is recorded, not drawn: the lines refreshed, the tint of
// each picture, the panels it is linked with.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "actors/GuiView.h"
#include "gui/GuiManager.h"
#include "gui_game/ItemPlaces.h"

class GuiPanel : public GuiPanelView, public GuiDockedPanel {
public:
    explicit GuiPanel(const char* kind);
    // Leaves the GUI manager; the goods in its places that nobody carries are destroyed.
    ~GuiPanel() override;
    GuiPanel(const GuiPanel&) = delete;
    GuiPanel& operator=(const GuiPanel&) = delete;

    // The window keys "name", "margin" and "field" lists of kinds "PLACE", "MULTIPLACE" and "LABEL"; others are
    // left to the windows that draw.
    void Load(const ParconList* list);

    int PlaceCount() const override { return static_cast<int>(places.size()); }
    ItemPlaceView* PlaceAt(int index) const override;
    GuiPlace* FindGuiPlace(const char* name) const;
    GuiLabel* FindLabel(const char* name) const;
    // Recorded.
    void RefreshLine(const char* line) override;
    // The hero's hi-tech places learn their owner too: those of the inventory tell it of their items.
    void SetOwner(Actor* actor) override;
    // An item put into an inventory place joins the owner's backpack; one put into an equipment place is
    // attached (a weapon equipped first, the one in hand put down). Taken out, it leaves them again, and a
    // weapon gives way to the standard one. Either way the quests hear of an item the hero took or gave up.
    void OnItemPlaced(GuiPlace& place, GuiDynamic* picture);
    void OnItemRemoved(GuiPlace& place, GuiDynamic* picture);
    bool Show() override;
    void Hide() override;
    bool IsShown() const override { return visible; }
    // What the GUI manager asks of it.
    uint32_t PanelDockEdge() const override { return dockEdge; }
    void SetPanelShown(bool shown) override { visible = shown; }
    std::vector<GuiDockedPanel*> PanelLinks() const override { return {linked.begin(), linked.end()}; }
    // Each of the two hidden together with the other.
    static void Link(GuiPanel* a, GuiPanel* b);

    std::string kind;
    std::string name;       // "name": the window name its owner answers it by ("inv", "shop"...), empty when none
    uint32_t dockEdge = 0;  // "margin": 1 left, 2 top, 4 right, 8 bottom; 0 undocked
    bool visible = false;
    std::vector<std::unique_ptr<GuiPlace>> places;
    std::vector<std::unique_ptr<GuiLabel>> labels;
    std::vector<std::string> labelNames;
    std::vector<std::string> refreshedLines;
    std::vector<GuiPanel*> linked;  // hidden together with this one
    Actor* owner = nullptr;
};

// guiPanelHooks.newPanel: a panel of the kind read from the list: the hero's "inventory", "characteristics"
// and "hiTech" are windows (gui_game/HeroPanels.h), named "inv", "char" and "hiTech" when the list names them not;
// a "shop" is a ShopWindow; any other kind a panel of this least form. forgetPanel and registerPanel take either.
GuiPanelView* NewGuiPanel(const char* kind, const ParconList* list, Actor* owner);
// guiPanelHooks.forgetPanel, registerPanel and hideDocked: the GUI manager's RemoveWindow, RegisterWindow and
// HideDocked (exact).
void ForgetGuiPanel(GuiPanelView* panel);
void RegisterGuiPanel(GuiPanelView* panel);
void HideDockedPanels(int key);
// guiPanelHooks.hideDockedAtEdges: the GUI manager's HideDocked (not exact).
void HideDockedAtEdges(int edges);
