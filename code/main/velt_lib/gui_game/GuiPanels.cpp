/*
 * Builds an actor's panels from GUI lists and keeps the actor's equipment in step with what lies
 * in their places. NewGuiPanel picks the class by kind: the shop and the hero's three panels
 * become windows, and other kinds become a GuiPanel that is kept as data. Load creates the places
 * and labels first and joins them by name afterwards. When an item is placed or removed, the panel
 * changes its owner's equipment and then tells the quests. The remaining functions pass panels of
 * either sort on to the GUI manager.
 */
#include "gui_game/GuiPanels.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "actors/Actor.h"
#include "actors/ActorState.h"
#include "actors/Hero.h"
#include "actors/ItemView.h"
#include "foundation/Parcon.h"
#include "foundation/Random.h"
#include "gui/GuiManager.h"
#include "gui_game/GuiHiTech.h"
#include "gui_game/HeroPanels.h"
#include "gui_game/ShopWindow.h"
#include "item_types/ItemTypes.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "location/Location.h"
#include "objects/ObjectsHooks.h"

namespace {

// Each remaining value is a class name; their bits are joined with OR, so no names give 0.
uint32_t ClassBits(ParconCursor& values) {
    uint32_t bits = 0;
    while (values.HasNextValue()) bits |= ItemTypeFromName(values.NextString(true, ""), true);
    return bits;
}

}  // namespace

GuiPanel::GuiPanel(const char* kind) : kind(kind ? kind : "") {}

GuiPanel::~GuiPanel() {
    gui.RemoveWindow(this);
    // Links made by Link run both ways, so walking this panel's own list reaches every partner
    // that still points here.
    for (GuiPanel* other : linked) std::erase(other->linked, this);
    // Carried items stay with their actor (the pictures are theirs); goods nobody carries go with the panel.
    for (auto& place : places) {
        // Cut before the place is emptied, so no removal can be reported through it to a panel
        // being destroyed, which would take the items from their actor.
        place->pPanel = nullptr;
        while (!place->pictures.empty()) {
            GuiDynamic* picture = place->pictures.front();
            // The item is read before RemoveItem, because the picture is not to be relied on once
            // it has left the place.
            ItemView* item = picture->pItem;
            place->RemoveItem(picture);
            // An item with an owner belongs to that actor and must outlive the panel; only
            // ownerless goods are deleted.
            if (item && !item->Owner()) delete item;
        }
    }
}

// Works in two passes: the list is read once to make the places and labels, then mirrors and count
// labels are joined by name. A partner may therefore stand later in the list than the place that
// names it.
void GuiPanel::Load(const ParconList* list) {
    ParconCursor top(list);
    // What a place's entries set: the place (of its kind) and, in mirrors and count labels, the names of
    // objects that may come later in the list.
    struct PlaceReading {
        GuiPlace* place = nullptr;
        bool multi = false, hiTech = false;
        // The raw pointers stay valid when the place moves into places, since only its unique_ptr
        // moves and not the object.
        std::vector<std::pair<GuiPlace*, std::string>> mirrors, countLabels;
    } reading;
    // "acceptClass" sets the whole mask while "exceptClass" clears bits in it, so the exception
    // has to come after. An accept mask of binary 0110 with an exception of 0010 leaves 0100; in
    // the other order the result is 0110 again.
    static constexpr ParconKey<PlaceReading> kPlaceKeys[] = {
        {"acceptClass", [](PlaceReading& o, ParconCursor& c) { o.place->acceptMask = ClassBits(c); }},
        {"exceptClass", [](PlaceReading& o, ParconCursor& c) { o.place->acceptMask &= ~ClassBits(c); }},
        {"preferMirror", [](PlaceReading& o, ParconCursor& c) { o.place->preferMask = ClassBits(c); }},
        {"mirror", [](PlaceReading& o, ParconCursor& c) { o.mirrors.emplace_back(o.place, c.NextString(true, "")); }},
        {"label",
         [](PlaceReading& o, ParconCursor& c) {
             // Count labels are kept for stacking places only, which the static_cast to
             // GuiMultiPlace at the end of Load depends on.
             if (o.multi) o.countLabels.emplace_back(o.place, c.NextString(true, ""));
         }},
        {"inventory", [](PlaceReading& o, ParconCursor& c) { o.place->isInventory = c.NextInt(true, 0) != 0 ? 1 : 0; }},
        {"shortcutKey",
         [](PlaceReading& o, ParconCursor& c) {
             // hiTech is true only when the place was made as a GuiHiTechPlace, so the cast holds;
             // in other places the key is ignored.
             if (o.hiTech) static_cast<GuiHiTechPlace*>(o.place)->LoadShortcut(c);
         }},
        {"on",
         [](PlaceReading& o, ParconCursor& /*c*/) {
             if (o.hiTech) static_cast<GuiHiTechPlace*>(o.place)->hasOn = 1;
         }},
        {"off",
         [](PlaceReading& o, ParconCursor& /*c*/) {
             if (o.hiTech) static_cast<GuiHiTechPlace*>(o.place)->hasOff = 1;
         }},
        {"cells", [](PlaceReading& o, ParconCursor& c) { o.place->ParseKeyword(c); }},
    };
    // A key entered twice in the table stops the build.
    static_assert(ParconKeysUnique(kPlaceKeys));
    auto &mirrors = reading.mirrors, &countLabels = reading.countLabels;
    while (top.Next()) {
        if (!top.IsList()) continue;
        ParconCursor entry(top.GetList());
        const char* keyword = entry.ListName();
        if (!keyword) continue;
        if (std::strcmp(keyword, "name") == 0) {
            name = entry.NextString(true, "");
            continue;
        }
        if (std::strcmp(keyword, "margin") == 0) {
            const char* edge = entry.NextString(true, "");
            static constexpr const char* kEdges[] = {"L", "T", "R", "B"};
            dockEdge = 0;
            // The edge's position gives its bit: "R" is at index 2, so dockEdge becomes 1 << 2 =
            // 4. An unknown edge leaves 0, undocked.
            for (int i = 0; i < 4; ++i)
                if (std::strcmp(edge, kEdges[i]) == 0) dockEdge = 1u << i;
            // The number after a known edge is read and dropped, as this form of panel has no use
            // for it.
            if (dockEdge) entry.NextInt(true, 0);
            continue;
        }
        if (std::strcmp(keyword, "field") != 0) continue;
        const std::string fieldKind = entry.NextString(true, "");
        const bool multi = fieldKind == "MULTIPLACE";
        const bool hiTech = fieldKind == "HITECHPLACE";
        const bool isPlace = multi || hiTech || fieldKind == "PLACE";
        const bool isLabel = fieldKind == "LABEL";
        if (!isPlace && !isLabel) continue;
        std::unique_ptr<GuiPlace> place;
        if (isPlace)
            place = multi    ? std::make_unique<GuiMultiPlace>()
                    : hiTech ? std::make_unique<GuiHiTechPlace>()
                             : std::make_unique<GuiPlace>();
        // Hides the panel's own name within this block, so a field's "name" cannot overwrite it.
        std::string name;
        // The table's functions use this pointer unchecked; the loop below calls them only when a
        // place was made, never for a label.
        reading.place = place.get();
        reading.multi = multi;
        reading.hiTech = hiTech;
        while (entry.Next()) {
            if (!entry.IsList()) continue;
            ParconCursor values(entry.GetList());
            const char* key = values.ListName();
            if (!key) continue;
            if (std::strcmp(key, "name") == 0)
                name = values.NextString(true, "");
            else if (place)
                ReadParconKey(kPlaceKeys, reading, key, values);
        }
        if (place) {
            place->SetName(name.c_str());
            place->pPanel = this;
            places.push_back(std::move(place));
        } else {
            labels.push_back(std::make_unique<GuiLabel>());
            // Labels and their names grow together, as FindLabel matches them by index.
            labelNames.push_back(name);
        }
    }
    for (auto& [place, other] : mirrors) {
        GuiPlace* partner = FindGuiPlace(other.c_str());
        // A name that is not found, or a place naming itself, is skipped and the place stays
        // unpaired.
        if (!partner || partner == place) continue;
        place->PairWith(partner);
    }
    for (auto& [place, labelName] : countLabels)
        static_cast<GuiMultiPlace*>(place)->pCountLabel = FindLabel(labelName.c_str());
}

ItemPlaceView* GuiPanel::PlaceAt(int index) const {
    return index >= 0 && index < PlaceCount() ? places[static_cast<size_t>(index)].get() : nullptr;
}

// The first place of that name wins if several share it; a null name finds nothing.
GuiPlace* GuiPanel::FindGuiPlace(const char* name) const {
    for (const auto& place : places)
        if (name && place->NameIs(name)) return place.get();
    return nullptr;
}

GuiLabel* GuiPanel::FindLabel(const char* name) const {
    for (size_t i = 0; i < labels.size(); ++i)
        if (name && labelNames[i] == name) return labels[i].get();
    return nullptr;
}

void GuiPanel::OnItemPlaced(GuiPlace& place, GuiDynamic* picture) {
    ItemView* item = picture ? picture->pItem : nullptr;
    // The hi-tech panel's quick slots only show what the inventory holds.
    if (!owner || !item || kind == "hiTech") return;
    // An inventory place means the backpack; any other place means the item is worn or held.
    if (place.isInventory) {
        owner->Equipment().AddItem(item);
    } else {
        if (item->kind & kKindWeapon) {
            // Another weapon in hand is detached before the new one is equipped; putting the same
            // weapon in again skips this.
            if (owner->Equipment().EquippedWeapon() && owner->Equipment().EquippedWeapon() != item)
                owner->Equipment().DetachItem(owner->Equipment().EquippedWeapon());
            owner->Equipment().EquipWeapon(item);
        }
        owner->Equipment().AttachItem(item);
    }
    owner->Equipment().TellQuestsOfItem(item->name);
}

void GuiPanel::OnItemRemoved(GuiPlace& place, GuiDynamic* picture) {
    ItemView* item = picture ? picture->pItem : nullptr;
    // An item that no longer belongs to this owner is left alone, so goods already handed to
    // someone else are not taken from their new holder's side.
    if (!owner || !item || kind == "hiTech" || item->Owner() != owner) return;
    if (place.isInventory)
        owner->Equipment().RemoveFromBackpack(item);
    else
        owner->Equipment().DetachItem(item);
    if (item->kind & kKindWeapon) {
        // The standard weapon is equipped after the removed one is put down, so the actor is not
        // left without a weapon.
        owner->Equipment().UnequipWeapon(item);
        owner->Equipment().EquipStandardWeapon();
    }
    owner->Equipment().TellQuestsOfItem(item->name);
}

void GuiPanel::SetOwner(Actor* actor) {
    owner = actor;
    for (const auto& place : places) {
        auto* slot = dynamic_cast<GuiHiTechPlace*>(place.get());
        if (!slot) continue;
        // An actor that is not a hero gives null here, and a hi-tech place without an owner then
        // reports nothing.
        slot->owner = dynamic_cast<Hero*>(actor);
        slot->notifies = kind == "hiTech" ? 0 : 1;
    }
}

bool GuiPanel::Show() { return gui.ShowWindow(this, true); }

void GuiPanel::Hide() { gui.ShowWindow(this, false); }

void GuiPanel::RefreshLine(const char* line) { refreshedLines.emplace_back(line ? line : ""); }

GuiPanelView* NewGuiPanel(const char* kind, const ParconList* list, Actor* owner) {
    // The shop has its own maker, so it is handled before the hero's windows and gets no default
    // name here.
    if (kind && std::strcmp(kind, "shop") == 0) return NewShopWindow(list, owner);
    const std::string_view k = kind ? kind : "";
    std::unique_ptr<ItemContainerWindow> window;
    const char* defaultName = nullptr;
    if (k == "inventory")
        window = std::make_unique<InventoryWindow>(), defaultName = "inv";
    else if (k == "characteristics")
        window = std::make_unique<CharacteristicsWindow>(), defaultName = "char";
    else if (k == "hiTech")
        window = std::make_unique<HiTechWindow>(), defaultName = "hiTech";
    if (window) {
        // The owner is set before the list is loaded, and a default name is given only after
        // loading, when it is known whether the list had one.
        window->SetOwner(owner);
        window->Load(ParconCursor(list));
        // The saved games find the hero's items again by the panel's name.
        if (!window->Name()) window->SetName(defaultName);
        // Ownership passes to the caller as a plain pointer, here as for the least form below.
        return window.release();
    }
    auto panel = std::make_unique<GuiPanel>(kind);
    panel->SetOwner(owner);
    panel->Load(list);
    return panel.release();
}

void ForgetGuiPanel(GuiPanelView* panel) {
    // A panel is either a GuiWindow or a GuiPanel, two types the manager takes through separate
    // overloads, so the real type is found at run time.
    if (auto* window = dynamic_cast<GuiWindow*>(panel))
        gui.RemoveWindow(window);
    else
        gui.RemoveWindow(dynamic_cast<GuiPanel*>(panel));
}

void RegisterGuiPanel(GuiPanelView* panel) {
    if (auto* window = dynamic_cast<GuiWindow*>(panel))
        gui.RegisterWindow(window, false);
    else
        gui.RegisterWindow(dynamic_cast<GuiPanel*>(panel));
}

void HideDockedPanels(int key) { gui.HideDocked(static_cast<uint32_t>(key), true); }
void HideDockedAtEdges(int edges) { gui.HideDocked(static_cast<uint32_t>(edges), false); }

void GuiPanel::Link(GuiPanel* a, GuiPanel* b) {
    // Null panels and a panel linked to itself are ignored, and the searches below keep a repeated
    // call from adding a second entry.
    if (!a || !b || a == b) return;
    if (std::find(a->linked.begin(), a->linked.end(), b) == a->linked.end()) a->linked.push_back(b);
    if (std::find(b->linked.begin(), b->linked.end(), a) == b->linked.end()) b->linked.push_back(a);
}
