#include "gui_game/ShopWindow.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "actors/Actor.h"
#include "actors/ActorState.h"
#include "actors/ItemView.h"
#include "foundation/Local.h"
#include "foundation/Parcon.h"
#include "foundation/Random.h"
#include "gui/GuiManager.h"
#include "gui_game/HeroPanels.h"
#include "gui_game/ItemPlaces.h"
#include "gui_game/ItemServiceDialogs.h"
#include "gui_kit/GuiButton.h"
#include "gui_kit/GuiImage.h"
#include "gui_kit/GuiInputFrame.h"
#include "item_types/ItemTypes.h"
#include "items/HiTech.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "items/ItemText.h"
#include "location/Location.h"
#include "objects/ObjectsHooks.h"

namespace {

constexpr uint32_t kCursorModeServices = 1 | 2 | 4;  // repair, charge, identify

int32_t PriceOf(const ItemView* item) {
    const auto* goods = dynamic_cast<const Item*>(item);
    return goods ? goods->GetPrice() : 0;
}

}  // namespace

ShopWindow::~ShopWindow() { ShopWindow::Release(); }

void ShopWindow::Release() {
    ItemContainerWindow::Release();
    stock.clear();
    hasBuyer = false;
}

bool ShopWindow::ParseKeyword(ParconCursor& key) {
    const char* keyword = key.ListName();
    if (!keyword || std::strcmp(keyword, "items") != 0) return ItemContainerWindow::ParseKeyword(key);
    StockEntry entry;
    entry.minCount = key.NextInt(true, 0);
    entry.maxCount = std::max(entry.minCount, key.NextInt(true, 0));
    entry.itemType = ItemTypeFromName(key.NextString(true, ""), false);
    entry.levelOffset = key.NextFloat(false, 0);
    entry.factor = key.NextFloat(false, 1);
    stock.push_back(entry);
    return true;
}

Actor* ShopWindow::Buyer() const {
    if (!hasBuyer || !buyerWhere || buyerWhere != CurrentLocation() || !buyerWhere->Objects()) return nullptr;
    return dynamic_cast<Actor*>(buyerWhere->Objects()->Get(buyerId));
}

bool ShopWindow::Update(const GuiInputFrame& input, bool mouseActive, bool inputActive) {
    TintItemPictures(Buyer());
    return ItemContainerWindow::Update(input, mouseActive, inputActive);
}

void ShopWindow::OnVisibilityChanged(bool fireEvent) {
    ItemContainerWindow::OnVisibilityChanged(fireEvent);
    if (visible) return;
    GiveDraggedGoodsToBuyer();
    hasBuyer = false;
    // The trade is over: the windows it linked go with the shop, and the links with them.
    const std::vector<GuiWindow*> others = TakeLinks();
    for (GuiWindow* other : others) {
        other->Unlink(this);
        if (pManager && other->Manager() == pManager) pManager->ShowWindow(other, false);
    }
}

void ShopWindow::GiveDraggedGoodsToBuyer() {
    Actor* buyer = Buyer();
    if (!buyer || !pManager) return;
    // A bought item is nobody's while it hangs at the mouse (as is one taken out of the pack to be sold); an
    // item some actor still owns stays where it is.
    for (GuiObject* object : std::vector<GuiObject*>(pManager->DragWindow().ItemObjects()))
        if (auto* picture = dynamic_cast<GuiDynamic*>(object); picture && picture->pItem && !picture->pItem->Owner())
            buyer->TakeItem(picture->pItem);
}

void ShopWindow::OnItemPlaced(GuiPlace*, GuiDynamic*) {}
void ShopWindow::OnItemRemoved(GuiPlace*, GuiDynamic*) {}
void ShopWindow::OnItemAdded(ItemView*) {}

bool ShopWindow::IsOurs(const GuiPlace* place) const {
    return place && std::find(Places().begin(), Places().end(), place) != Places().end();
}

int ShopWindow::CheckItemDrop(GuiPlace* place, GuiDynamic* picture) {
    if (place && !IsOurs(place)) return 0;
    if (!picture) return 2;
    const bool taken =
        std::any_of(Places().begin(), Places().end(), [&](const GuiPlace* p) { return p->Accepts(*picture); });
    return taken ? 1 : 2;
}

bool ShopWindow::PutItem(GuiPlace* target, GuiDynamic* picture, const CellRect* cells) {
    if (!picture) return false;
    if (target && !IsOurs(target)) return target->PlaceItem(picture, cells) != 0;
    // What the sale pays is known before the picture is placed: a stacking place adds the item to the pile
    // it joins and deletes it with its picture.
    ItemView* item = picture->pItem;
    const auto* goods = dynamic_cast<const Item*>(item);
    const int32_t value = goods ? goods->GetCurrentPrice() : 0;
    bool placed = false, accepted = false;
    if (target && target->Accepts(*picture)) {
        accepted = true;
        placed = target->PlaceItem(picture) != 0;
    }
    for (GuiPlace* place : std::vector<GuiPlace*>(Places())) {
        if (placed) break;
        if (!place->Accepts(*picture)) continue;
        accepted = true;
        placed = place->PlaceItem(picture) != 0;
        if (placed)
            if (auto* parent = dynamic_cast<GuiButton*>(place->Parent())) parent->FireDown();
    }
    if (!accepted) return false;
    if (!item) {
        if (!placed) delete picture;
        return placed;
    }
    if (Actor* buyer = Buyer(); buyer && goods) buyer->Equipment().AddBatteries(value);
    if (placed) return true;
    // Bought for its price though no shelf has room: the trader keeps nothing of it.
    GuiPlace::DestroyWithItem(picture);
    return false;
}

bool ShopWindow::PickUpItem(GuiDynamic* picture, bool rightClicked) {
    ItemView* item = picture ? picture->pItem : nullptr;
    if (!item) return true;
    Actor* buyer = Buyer();
    if (rightClicked) {
        const int32_t price = PriceOf(item);
        // Lifted to the mouse (a stacking place keeps its pictures), then into the buyer's pack, which takes it
        // from the mouse; a pack with no room leaves it hanging there, bought, for the player to put down.
        if (!buyer || buyer->Equipment().CountBatteries() < price || !PickUpFromPlace(picture)) return true;
        buyer->TakeItem(item);
        buyer->Equipment().AddBatteries(-price);
        return true;
    }
    OpenItemServiceDialog(kGuiWindowBuy, static_cast<float>(GuiInputFrame::Pass().X()),
                          GuiScreenHeight() - static_cast<float>(GuiInputFrame::Pass().Y()), item, buyer);
    return true;
}

bool ShopWindow::ShowItemInfo(GuiDynamic* picture, bool shortInfo) {
    if (!ItemContainerWindow::ShowItemInfo(picture, shortInfo)) return false;
    ItemView* item = picture->pItem;
    Actor* buyer = Buyer();
    if (const auto* goods = dynamic_cast<const Item*>(item)) {
        const std::string requirement = goods->GetRequirementText();
        if (!requirement.empty())
            gui.AddHint(requirement.c_str(), !buyer || buyer->Stats().MeetsRequirements(item) ? 0xFFC0D6F5 : 0xFFFFAAAA,
                        0);
    }
    if (gui.CursorMode() & kCursorModeServices) return true;
    const int32_t price = PriceOf(item);
    int32_t batteries = 0;
    if (buyer) buyer->Equipment().CollectItems(kItemBattery, 2, nullptr, &batteries);
    const char* label = localTable.Get("c.buyValue", true);
    const std::string line = FormatItemLine("%s:  %d", label ? label : "", price);
    gui.AddHint(line.c_str(), batteries < price ? 0xFFFF6666 : 0xFFFFF4D8, 0);
    return true;
}

GuiWindow* ShopWindow::Clone() const {
    auto* copy = new ShopWindow();
    copy->CopyFrom(*this);
    return copy;
}

// ---------------------------------------------------------------- the goods

bool ShopWindow::Shelve(ItemView* item) {
    auto* picture = item ? dynamic_cast<GuiDynamic*>(item->Picture()) : nullptr;
    if (!picture) return false;
    for (GuiPlace* place : Places())
        if (place->Accepts(*picture) && place->PlaceItem(picture) != 0) return true;
    return false;
}

void ShopWindow::AddRandomItems(const char* const* files, int count, int minimum, int maximum) {
    maximum = std::max(minimum, maximum);
    const int n = RandomInt(minimum, maximum);
    if (n < 1 || count < 1 || !files) return;
    for (int i = 0; i < n; ++i) {
        ItemView* item = LoadItemFile(files[RandomInt(0, count - 1)]);
        if (item && !Shelve(item)) delete item;
    }
}

void ShopWindow::RemoveAllItems() {
    for (GuiObject* object : std::vector<GuiObject*>(Objects()))
        if (object->IsKind(kGuiKindPlace) && !object->IsKind(kGuiKindMultiPlace))
            static_cast<GuiPlace*>(object)->Clear();
}

void ShopWindow::Restock() {
    RemoveAllItems();
    for (const StockEntry& entry : stock) FillFromEntry(entry);
}

void ShopWindow::FillFromEntry(const StockEntry& entry) {
    // A definition may ask for any number: no shop holds more than this, and the engine must not stall.
    constexpr int kMostItems = 1000;
    const int n = std::min(RandomInt(entry.minCount, entry.maxCount), kMostItems);
    const float progress = objectHooks.visitedFraction ? objectHooks.visitedFraction() : 0.0f;
    const float level = std::clamp(progress + entry.levelOffset, itemGenerator.mainDispRangeLimMin,
                                   std::max(itemGenerator.mainDispRangeLimMin, itemGenerator.mainDispRangeLimMax));
    for (int i = 0; i < n; ++i) {
        Item* item = itemGenerator.Generate(level, CurrentLocation(), entry.factor, entry.itemType, nullptr, -1.0f,
                                            entry.factor);
        if (!item) continue;
        // Goods on sale are whole, known and fully charged.
        if (auto* gadget = dynamic_cast<HiTech*>(item)) gadget->SetCharges(gadget->maxCharges);
        item->SetDurability(item->MaxDurability());
        item->SetUnidentified(false);
        if (!Shelve(item)) delete item;
    }
}

void ShopWindow::OpenTrade(GuiPanelView* inventory, Actor* customer) {
    hasBuyer = customer != nullptr;
    buyerWhere = CurrentLocation();
    if (customer) buyerId = customer->id;
    if (auto* window = dynamic_cast<GuiWindow*>(inventory)) Link(window, true);
    // The buyer's pack trades beside the shop: the game leaves the input to them until it hides.
    if (auto* pack = dynamic_cast<InventoryWindow*>(inventory)) pack->SetTradeWindow(this);
    TintItemPictures(customer);
}

GuiPanelView* NewShopWindow(const ParconList* list, Actor* owner) {
    auto shop = std::make_unique<ShopWindow>();
    shop->SetOwner(owner);
    shop->Load(ParconCursor(list));
    return shop.release();
}
