#pragma once
// The non-player character: an actor the hero talks to and trades with. It always has an AI, may own a shop
// panel whose places hold the goods, and carries three service flags (repair, heal, identify) that make it
// someone to talk to.

#include <string>
#include <vector>

#include "actors/Actor.h"

class GuiPanelView;
class Hero;

class Npc : public Actor {
public:
    Npc();
    ~Npc() override;
    const char* ClassName() const override { return "Npc"; }
    uint32_t KindBit() const override { return kKindNpc; }

    bool LoadProperty(ParconCursor& cursor) override;
    void Unload() override;
    SceneObject* Clone() const override;

    // Someone to talk to: the talk flag, a shop, a service, a dialog or a quest.
    bool CanTalk() const override;
    GuiPanelView* ShopPanel() const { return shopPanel; }
    // Forwarded to the shop; nothing without one.
    void AddItemsToShop(const std::vector<std::string>& files, int minimum, int maximum);
    void RemoveItemsFromShop();
    // The shop's goods renewed as the location starts.
    void RestockShop();
    // The shop registered with the GUI and restocked.
    // The shop joins the GUI manager and is restocked.
    void OnLocationStart() override;
    void RegisterPanels() override;
    // The shop leaves the GUI manager (CloseShop).
    void UnregisterPanels() override;
    // "shop" (without case) names the shop panel.
    GuiPanelView* GetPanel(const char* name) const override;
    void CloseShop();
    // The shop beside the hero's inventory, the main panels hidden; false without a shop, a hero or its
    // inventory, or when the GUI does not show the shop.
    bool OpenShop(Hero* hero);

    bool repair = false;
    bool heal = false;
    bool identify = false;
    std::string updateShopHandler;  // "evUpdateShop": kept, not called
    bool shopUpdated = false;

private:
    void DeleteShop();

    GuiPanelView* shopPanel = nullptr;
};
