/*
 * Loads, runs and tears down a non-player character whose shop is a GUI panel it owns through a
 * raw pointer. The panel is made by a hook while the definition is read and destroyed by
 * DeleteShop, so the methods that use it check for null first. RegisterPanels hands the panel to
 * the GUI, and CloseShop or DeleteShop makes the GUI forget it. Trading starts in OpenShop, which
 * shows the shop and the hero's inventory and then joins the two.
 */
#include "actors/Npc.h"

#include <cstring>
#include <memory>

#include "actors/ActorsHooks.h"
#include "actors/GuiView.h"
#include "actors/Hero.h"
#include "base/CaseFold.h"
#include "foundation/Parcon.h"
#include "objects/GoList.h"
#include "objects/LocationView.h"

Npc::Npc() {
    kind |= kKindNpc;
    auto mind = std::make_unique<Ai>(*this);
    mind->SetUpdateOutOfScreen(true);
    SetAi(std::move(mind));
    Motion().SetBoreFreq(3.5f);
    // A non-player character finds its way across the whole location, not only near where it stands.
    SetPathRadius(1024);
}

Npc::~Npc() { DeleteShop(); }

void Npc::DeleteShop() {
    if (!shopPanel) return;
    // The GUI has to forget the panel before the delete, or it could be left holding a pointer to
    // freed memory.
    if (guiPanelHooks.forgetPanel) guiPanelHooks.forgetPanel(shopPanel);
    delete shopPanel;
    shopPanel = nullptr;
}

bool Npc::LoadProperty(ParconCursor& cursor) {
    static constexpr ParconKey<Npc> kKeys[] = {
        {"shop",
         [](Npc& o, ParconCursor& c) {
             // A later key replaces the earlier panel.
             o.DeleteShop();
             o.shopPanel = guiPanelHooks.newPanel ? guiPanelHooks.newPanel("shop", c.list, &o) : nullptr;
             if (o.shopPanel) o.shopPanel->SetOwner(&o);
         }},
        {"repair", [](Npc& o, ParconCursor& c) { o.repair = c.NextInt(true, 0) != 0; }},
        {"heal", [](Npc& o, ParconCursor& c) { o.heal = c.NextInt(true, 0) != 0; }},
        {"identify", [](Npc& o, ParconCursor& c) { o.identify = c.NextInt(true, 0) != 0; }},
        {"evUpdateShop",
         [](Npc& o, ParconCursor& c) {
             o.updateShopHandler = c.NextString(true, "");
             o.shopUpdated = false;
         }},
    };
    static_assert(ParconKeysUnique(kKeys));
    // The keys above are tried first; a list with another name goes on to Actor, whose answer is
    // returned.
    if (ReadParconKey(kKeys, *this, cursor.ListName(), cursor)) return true;
    return Actor::LoadProperty(cursor);
}

void Npc::Unload() {
    DeleteShop();
    Actor::Unload();
    // The unload takes the AI with the definition; an NPC always thinks.
    if (!GetAi()) {
        auto mind = std::make_unique<Ai>(*this);
        mind->SetUpdateOutOfScreen(true);
        SetAi(std::move(mind));
    }
}

SceneObject* Npc::Clone() const {
    auto* copy = new Npc();
    copy->CopyFrom(*this);
    if (location && location->Objects()) location->Objects()->Add(copy, -1);
    return copy;
}

bool Npc::CanTalk() const { return TalkState().HasTopics() || shopPanel || repair || heal || identify; }

GuiPanelView* Npc::GetPanel(const char* name) const {
    if (name && EqualNoCase(name, "shop")) return shopPanel;
    return Actor::GetPanel(name);
}

void Npc::AddItemsToShop(const std::vector<std::string>& files, int minimum, int maximum) {
    if (!shopPanel) return;
    // These pointers borrow the text of files, so they are good only for this call, while files
    // stays unchanged.
    std::vector<const char*> names;
    names.reserve(files.size());
    for (const std::string& file : files) names.push_back(file.c_str());
    shopPanel->AddRandomItems(names.data(), static_cast<int>(names.size()), minimum, maximum);
}

void Npc::RemoveItemsFromShop() {
    if (shopPanel) shopPanel->RemoveAllItems();
}

void Npc::RestockShop() {
    if (shopPanel) shopPanel->Restock();
}

void Npc::OnLocationStart() {
    Actor::OnLocationStart();
    RestockShop();
}

void Npc::RegisterPanels() {
    if (shopPanel && guiPanelHooks.registerPanel) guiPanelHooks.registerPanel(shopPanel);
    Actor::RegisterPanels();
}

void Npc::UnregisterPanels() {
    // Closing only makes the GUI forget the panel; the NPC still owns it, and RegisterPanels can
    // hand it over again.
    CloseShop();
    Actor::UnregisterPanels();
}

void Npc::CloseShop() {
    if (shopPanel && guiPanelHooks.forgetPanel) guiPanelHooks.forgetPanel(shopPanel);
}

bool Npc::OpenShop(Hero* hero) {
    GuiPanelView* inventory = hero ? hero->InventoryPanel() : nullptr;
    // Both panels are checked before anything is hidden, so a missing shop, hero or inventory
    // leaves the docked panels as they were.
    if (!shopPanel || !inventory) return false;
    if (guiPanelHooks.hideDocked) guiPanelHooks.hideDocked(0);
    if (!shopPanel->Show()) return false;
    inventory->Show();
    shopPanel->OpenTrade(inventory, hero);
    return true;
}
