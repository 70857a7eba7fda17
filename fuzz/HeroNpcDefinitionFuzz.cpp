// Hero and NPC definition files over arbitrary bytes (the first byte picks which), with the panels the GUI
// makes from them: experience gained, the hero's record out and back, the shop stocked, emptied, restocked
// and opened for the hero. Then a trade in a location between a fixed hero and trader, driven by the bytes:
// items made and taken, sold into the shop, bought with either button, identified, repaired and charged
// through the service dialogs with random batteries, destroyed while a dialog waits, the shelves
// restocked. A key without its value is the engine exception; anything else is a fault.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "DefinitionFromMemory.h"
#include "actors/ActorState.h"
#include "actors/Actors.h"
#include "app/EngineHooks.h"
#include "foundation/Exception.h"
#include "foundation/FrameClock.h"
#include "gui/GuiManager.h"
#include "gui/GuiSizeable.h"
#include "gui_game/ItemContainerWindow.h"
#include "gui_game/ItemPlaces.h"
#include "gui_game/ItemServiceDialogs.h"
#include "gui_game/ShopWindow.h"
#include "items/HiTech.h"
#include "items/Items.h"
#include "location/Location.h"
#include "objects/GoList.h"

namespace {

std::map<std::string, std::string> files;

const char* const kItemFiles[] = {"kit", "sword", "scanner", "cell"};

// A new item of the fixed definitions: a medkit, a sword, a hi-tech scanner or batteries.
Item* MakeItem(uint8_t pick, uint8_t value) {
    Item* item = nullptr;
    switch (pick % 4) {
    case 2: item = new DefinitionFromMemory<HiTech>(files); break;
    default: item = new DefinitionFromMemory<Item>(files); break;
    }
    try {
        item->Load(kItemFiles[pick % 4], false);
    } catch (const Exception&) {}
    item->basePrice = item->fullPrice = value * 3;
    item->SetMaxDurability(static_cast<float>(value % 20));
    item->SetDurability(static_cast<float>(value % 7));
    item->SetUnidentified(value & 1);
    if (auto* hiTech = dynamic_cast<HiTech*>(item)) {
        hiTech->maxCharges = 1 + value % 6;
        hiTech->charges = value % 3;
        hiTech->chargeCost = value % 9;
    }
    return item;
}

// Every item picture in the places of the window.
std::vector<GuiDynamic*> Pictures(const GuiWindow* window) {
    std::vector<GuiDynamic*> out;
    if (!window) return out;
    for (GuiObject* object : window->Objects())
        if (object->IsKind(kGuiKindPlace))
            for (GuiDynamic* picture : static_cast<GuiPlace*>(object)->pictures) out.push_back(picture);
    return out;
}

// The "now" row of the topmost service dialog, pressed.
void PressNow() {
    if (auto* dialog = dynamic_cast<ItemServiceDialog*>(gui.ModalTop()))
        for (const GuiRowDialog::Row& row : dialog->Rows())
            if (auto* button = dynamic_cast<GuiRowButton*>(row.object); button && button->Command()) {
                button->Command()->Execute();
                return;
            }
}

// What hangs at the mouse is dropped into the buyer's pack, or destroyed when there is no room.
void DropDragged(Hero& buyer) {
    for (GuiObject* object : std::vector<GuiObject*>(gui.DragWindow().ItemObjects()))
        if (auto* picture = dynamic_cast<GuiDynamic*>(object))
            if (!picture->pItem || !buyer.TakeItem(picture->pItem)) GuiPlace::DestroyWithItem(picture);
}

// The trade, step by step as the bytes say.
void Trade(const uint8_t* data, size_t size) {
    Location location;
    SetCurrentLocation(&location);
    auto* buyer = new DefinitionFromMemory<Hero>(files);
    auto* trader = new DefinitionFromMemory<Npc>(files);
    buyer->Load("hero", false);
    trader->Load("trader", false);
    location.Objects()->Add(buyer, -1);
    location.Objects()->Add(trader, -1);
    buyer->OnLocationStart();
    trader->OnLocationStart();
    auto* shop = dynamic_cast<ShopWindow*>(trader->ShopPanel());
    (void)trader->OpenShop(buyer);
    ItemContainerWindow inventory;
    if (shop) shop->OpenTrade(&inventory, buyer);
    Item* batteries = MakeItem(3, 1);
    if (!buyer->TakeItem(batteries)) delete batteries;
    for (size_t i = 0; i + 2 < size && i < 96; i += 3) {
        const uint8_t op = data[i], a = data[i + 1], b = data[i + 2];
        std::vector<GuiDynamic*> goods = Pictures(shop);
        std::vector<ItemView*> carried = buyer->Equipment().Backpack();
        switch (op % 8) {
        case 0: buyer->Equipment().SetBatteries(a * 4); break;
        case 1: {
            Item* item = MakeItem(a, b);
            if (!buyer->TakeItem(item)) delete item;
            break;
        }
        case 2:  // sell one of the hero's items
            if (shop && !carried.empty()) {
                ItemView* item = carried[a % carried.size()];
                auto* picture = dynamic_cast<GuiDynamic*>(item->Picture());
                if (picture && gui.DragWindow().PickUpFromPlace(picture)) {
                    const std::vector<GuiPlace*>& places = shop->Places();
                    GuiPlace* target = places.empty() || (b & 1) ? nullptr : places[b % places.size()];
                    // Refused, the picture waits at the mouse: back into the pack. Taken, it lies on a shelf
                    // or was sold and destroyed.
                    const bool refused = shop->CheckItemDrop(target, picture) != 1;
                    if (!shop->PutItem(target, picture, nullptr) && refused && !buyer->TakeItem(item))
                        GuiPlace::DestroyWithItem(picture);
                }
            }
            break;
        case 3:  // buy with the right button or through the dialog
            if (shop && !goods.empty()) {
                GuiDynamic* picture = goods[a % goods.size()];
                ItemView* item = picture->pItem;
                shop->PickUpItem(picture, b & 1);
                if (!(b & 1)) PressNow();
                if (picture->Window() == &gui.DragWindow() && item && !buyer->TakeItem(item))
                    GuiPlace::DestroyWithItem(picture);
            }
            break;
        case 4:  // a service on one of the hero's items
        case 5:
            if (!carried.empty()) {
                static const uint32_t kDialogs[] = {kGuiWindowIdentify, kGuiWindowRepair, kGuiWindowCharge};
                OpenItemServiceDialog(kDialogs[b % 3], a, b, carried[a % carried.size()], buyer);
                if (op % 8 == 5 && (b & 2)) {
                    ItemView* gone = carried[b % carried.size()];
                    if (auto* picture = dynamic_cast<GuiDynamic*>(gone->Picture())) GuiPlace::DestroyWithItem(picture);
                }
                PressNow();
            }
            break;
        case 6:
            if (shop) shop->Restock();
            break;
        default: gui.HideAll(); break;
        }
        DropDragged(*buyer);
    }
    gui.HideAll();
    if (shop) gui.ShowWindow(shop, false);
    location.Objects()->Clear();
    SetCurrentLocation(nullptr);
    gui.Clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool installed = [] {
        InstallEngineHooks();
        RegisterActorClasses();
        RegisterItemClasses();
        files["kit"] = "(itemType MEDKIT) (guiObject (name k))";
        files["sword"] = "(itemType WEAPON_HIT_SWORD1) (guiObject (name s))";
        files["scanner"] = "(itemType HITECH) (guiObject (name h))";
        files["cell"] = "(itemType BATTERY) (guiObject (name c))";
        files["hero"] =
            "(inventory (field PLACE (name pMain) (acceptClass ALL) (inventory 1) (cells 4 2 1 1 1 1 1 1 1 1)))";
        files["trader"] =
            "(shop (field PLACE (name shelf) (acceptClass MEDKIT HITECH) (cells 3 1 1 1 1))"
            " (field MULTIPLACE (name pile) (acceptClass BATTERY)) (items 1 2 MEDKIT))";
        return true;
    }();
    (void)installed;
    if (size < 1) return 0;
    files["def"] = std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    frameClock.actFrameTime = 0.05;
    DefinitionFromMemory<Hero> hero(files);
    DefinitionFromMemory<Npc> npc(files);
    try {
        if (data[0] & 1)
            npc.Load("def", false);
        else
            hero.Load("def", false);
    } catch (const Exception&) {}
    hero.AddExperience(data[0] * 97);
    hero.UpdateCondition(0.5f);
    HeroRecord record;
    hero.SaveState(record);
    Hero restored;
    restored.RestoreState(record);
    (void)npc.CanTalk();
    try {
        npc.AddItemsToShop({"def"}, 1, 2);  // "def" names no item class
    } catch (const Exception&) {}
    npc.RemoveItemsFromShop();
    npc.OnLocationStart();
    hero.OnLocationStart();
    (void)npc.OpenShop(&hero);
    npc.Unload();
    hero.Unload();
    Trade(data, size);
    return 0;
}
