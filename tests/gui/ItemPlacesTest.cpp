// Item pictures and places in their recorded form: the picture an item makes from its "guiObject" list, the
// class test of a place, stacking in a multi-place with its count label, and the links kept between items,
// pictures and the holding window.

#include <gtest/gtest.h>

#include "actors/ActorsHooks.h"
#include "gui/ItemPlaces.h"
#include "items/Items.h"
#include "support/ScratchDirectory.h"

namespace {

// Only the hook that makes item pictures is set, since these tests build their places by hand and
// need no panels or hero.
class ItemPlacesTest : public ::testing::Test {
protected:
    void SetUp() override { guiViewHooks.newItemPicture = NewItemPicture; }
    void TearDown() override { guiViewHooks = GuiViewHooks(); }

    // Each call overwrites the same file, and the caller owns the item returned.
    std::unique_ptr<Item> LoadItem(const std::string& keys) {
        ScratchDirectory::Write("data/items/i.item", keys);
        auto item = std::make_unique<Item>();
        item->Load("data\\items\\i.item", false);
        return item;
    }
    static GuiDynamic* PictureOf(const Item& item) { return dynamic_cast<GuiDynamic*>(item.pGuiObject); }

    ScratchDirectory scratch;
};

}  // namespace

TEST_F(ItemPlacesTest, ItemsMakeLinkedPicturesWithTheirClass) {
    // The "guiObject" list stands before the item type here, yet the picture still ends up with
    // the type's class, so the result does not depend on the order of the keys.
    auto sword = LoadItem("(guiObject (name sword_pic))\n(itemType WEAPON_HIT_SWORD1)\n");
    GuiDynamic* picture = PictureOf(*sword);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->name, "sword_pic");
    EXPECT_EQ(picture->pItem, sword.get());
    EXPECT_EQ(picture->dClass, 0x140000u) << "the item's class bits when the list gives none";
    // A picture that lies in no place yet is kept by the shared holding window.
    EXPECT_TRUE(itemHoldingWindow.Holds(picture));

    auto kit = LoadItem("(itemType MEDKIT)\n(guiObject (dClass BATTERY))\n");
    EXPECT_EQ(PictureOf(*kit)->dClass, 0x20000u) << "a class the list gives stays";

    // A copy gets a picture of its own, linked to the copy.
    std::unique_ptr<Item> copy(static_cast<Item*>(sword->Clone()));
    ASSERT_NE(PictureOf(*copy), nullptr);
    EXPECT_NE(PictureOf(*copy), picture);
    EXPECT_EQ(PictureOf(*copy)->pItem, copy.get());

    // Unloading deletes the picture; deleting a picture lets its item forget it.
    const size_t held = itemHoldingWindow.Count();
    sword->Unload();
    EXPECT_EQ(sword->pGuiObject, nullptr);
    EXPECT_EQ(itemHoldingWindow.Count(), held - 1);
    // The kit is still alive here, so its pointer must be cleared or its own cleanup would reach a
    // deleted picture.
    delete kit->pGuiObject;
    EXPECT_EQ(kit->pGuiObject, nullptr);
}

TEST_F(ItemPlacesTest, PlacesAcceptByClassAndMovePictures) {
    GuiPlace hand;
    hand.acceptMask = ItemTypeFromName("WEAPON", true);
    GuiPlace bag;
    bag.acceptMask = ItemTypeFromName("ALL", true);
    GuiDynamic sword;
    sword.dClass = ItemTypeFromName("WEAPON_HIT_SWORD1", false);
    // A picture fits only if its class has no bit outside the mask. The full sword type has some
    // and is refused with 0, while the bare 0x40000 lies inside the weapon mask and gives 1.
    EXPECT_EQ(hand.PlaceItem(&sword), 0) << "subtype bits outside the mask";
    sword.dClass = 0x40000;
    EXPECT_EQ(hand.PlaceItem(&sword), 1);
    EXPECT_EQ(sword.pPlace, &hand);
    EXPECT_EQ(bag.PlaceItem(&sword), 1);
    EXPECT_TRUE(hand.pictures.empty()) << "taken from the place it lay in";
    EXPECT_EQ(sword.pPlace, &bag);
    // The bag holds one picture with no item linked to it, so an index with a picture and one
    // without both give null.
    EXPECT_EQ(bag.GetItem(0), nullptr);
    EXPECT_EQ(bag.GetItem(1), nullptr);
    sword.Detach();
    EXPECT_TRUE(bag.pictures.empty());
    EXPECT_EQ(sword.pPlace, nullptr);
}

TEST_F(ItemPlacesTest, MultiPlaceStacksQuantitiesAndShowsTheCount) {
    GuiMultiPlace belt;
    // The mask covers the whole upper half, where the class bits lie, so a battery's 0x20000
    // passes.
    belt.acceptMask = 0xFFFF0000;
    GuiLabel count;
    belt.pCountLabel = &count;
    auto first = LoadItem("(itemType BATTERY)\n(guiObject (name cell))\n");
    first->SetQuantity(3);
    EXPECT_EQ(belt.PlaceItem(PictureOf(*first)), 1);
    EXPECT_EQ(count.text, "3");

    // Released because stacking deletes this item; a smart pointer would delete it a second time.
    auto* second = LoadItem("(itemType BATTERY)\n(guiObject (name cell))\n").release();
    second->quantity = 4;
    // The result tells the outcomes apart: 1 for a picture laid down, 2 for one merged into a
    // stack. Here 3 + 4 makes 7 on the first item, and the second pointer must not be used again.
    EXPECT_EQ(belt.PlaceItem(PictureOf(*second)), 2) << "stacked; the second item is deleted with its picture";
    EXPECT_EQ(first->quantity, 7);
    EXPECT_EQ(count.text, "7");
    EXPECT_EQ(belt.pictures.size(), 1u);

    first->SetQuantity(5);
    EXPECT_EQ(count.text, "5") << "the label follows the quantity";
    first.reset();
    EXPECT_TRUE(belt.pictures.empty()) << "the item's picture left the place with it";
}
