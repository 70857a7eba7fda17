// A hi-tech item's two pictures as the GUI makes them: the inventory picture and the quick-slot picture read
// from the definition, their charges labels (text, colour, alignment, size), the quick picture taking no
// input, and the copies an item's copy gets.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "actors/ActorsHooks.h"
#include "gui/GuiManager.h"
#include "gui_game/ItemPlaces.h"
#include "items/Items.h"
#include "support/ScratchDirectory.h"

namespace {

class HiTechPicturesTest : public ::testing::Test {
protected:
    void SetUp() override { guiViewHooks.newItemPicture = NewItemPicture; }
    void TearDown() override { guiViewHooks = GuiViewHooks(); }

    ScratchDirectory scratch;
};

GuiDynamic* PictureOf(ItemPictureView* picture) { return dynamic_cast<GuiDynamic*>(picture); }

}  // namespace

TEST_F(HiTechPicturesTest, BothPicturesShowTheChargesLeft) {
    ScratchDirectory::Write("data/items/t.hiTech",
                            "(itemType HITECH_TELEPORT)\n(guiObject (name tele))\n(guiObjectQuick (name tele_q))\n"
                            "(hiTechObject TELEPORT (chargeCost 4))\n");
    auto item = std::make_unique<HiTech>();
    ASSERT_TRUE(item->Load("data\\items\\t.hiTech", false));
    item->SetMaxCharges(10);
    item->SetCharges(10);
    GuiDynamic* picture = PictureOf(item->Picture());
    GuiDynamic* quick = PictureOf(item->QuickSlotPicture());
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(quick, nullptr);
    EXPECT_STREQ(quick->Name(), "tele_q");
    EXPECT_EQ(quick->pItem, item.get());
    EXPECT_EQ(quick->enabled, 0) << "the quick-slot picture takes no input";
    EXPECT_EQ(picture->enabled, 1);
    EXPECT_EQ(picture->label.align, 12);
    EXPECT_EQ(quick->label.align, 12);
    EXPECT_FLOAT_EQ(picture->label.fontSize, 0.45f);
    EXPECT_FLOAT_EQ(quick->label.fontSize, 0.55f);

    struct Case {
        int32_t charges;
        const char* text;
        uint32_t colour;
    } cases[] = {{10, "10/10", 0xb0fff8cc},
                 {12, "12/10", 0xb0fff8cc},  // above the maximum, stored as given
                 {0, "0/10", 0xe0ff5555},
                 {-1, "-1/10", 0xe0ff5555}};
    for (const Case& c : cases) {
        item->SetCharges(c.charges);
        for (const GuiDynamic* shown : {picture, quick}) {
            EXPECT_EQ(shown->label.text, c.text);
            EXPECT_EQ(shown->label.fontColor, c.colour) << c.text;
        }
    }

    // A copy gets pictures of its own, linked to it and showing its own charges (1 of 1).
    std::unique_ptr<SceneObject> copied(item->Clone());
    auto& copy = dynamic_cast<HiTech&>(*copied);
    GuiDynamic* copyQuick = PictureOf(copy.QuickSlotPicture());
    ASSERT_NE(copyQuick, nullptr);
    EXPECT_NE(copyQuick, quick);
    EXPECT_EQ(copyQuick->pItem, &copy);
    EXPECT_EQ(copyQuick->enabled, 0);
    EXPECT_FLOAT_EQ(copyQuick->label.fontSize, 0.55f);
    EXPECT_EQ(copyQuick->label.text, "1/1");
    ASSERT_NE(copy.Gadget(), nullptr);
    EXPECT_NE(copy.Gadget(), item->Gadget());
    EXPECT_EQ(copy.Gadget()->pItem, &copy);
    EXPECT_EQ(copy.chargeCost, 0) << "a copy costs nothing until its maximum is set";

    // Deleting the quick picture (the GUI destroying it) lets the item forget it; unloading deletes the other.
    const size_t held = gui.ItemWindow().ItemObjects().size();
    delete quick;
    EXPECT_EQ(item->QuickSlotPicture(), nullptr);
    EXPECT_EQ(item->Picture(), picture);
    item->Unload();
    EXPECT_EQ(item->Picture(), nullptr);
    EXPECT_EQ(gui.ItemWindow().ItemObjects().size(), held - 2);
}
