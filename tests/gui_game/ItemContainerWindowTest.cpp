// A window of a hero's items, driven by the mouse: what the hero carries, equips and holds follows the
// pictures dragged between the backpack and the equipment places; a window without an owner changes
// nothing; a dead owner's window cannot be shown; the manager forgets the window but never deletes it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "actors/ActorState.h"
#include "support/ItemWindowFixture.h"

namespace {

// bag: the backpack, 3 x 1 cells at the top left; hand: a weapon at the bottom right; body: armour at the
// bottom left; a repair switch button.
const std::string kContainer =
    "(field PLACE (name bag) (pos 0 16) (size 48 16) (acceptClass ALL) (inventory 1) (cells 3 1 1 1 1))"
    "(field PLACE (name hand) (pos 48 64) (size 16 16) (acceptClass WEAPON_HIT) (cells 1 1 1))"
    "(field PLACE (name body) (pos 0 64) (size 16 16) (acceptClass ARMOUR_ARMOUR) (cells 1 1 1))"
    "(field BUTTON_EX (name fix) (pos 40 40) (size 4 4) (cursorMode repair))";

class ItemContainerWindowTest : public ItemWindowTest {
protected:
    void SetUp() override {
        ItemWindowTest::SetUp();
        hero = std::make_unique<Hero>();
        window = MakeWindow<ItemContainerWindow>(kContainer, hero.get());
        ASSERT_TRUE(window->Show());
        bag = PlaceOf(*window, "bag");
        hand = PlaceOf(*window, "hand");
        body = PlaceOf(*window, "body");
        ASSERT_TRUE(bag && hand && body);
    }
    void TearDown() override {
        window.reset();
        hero.reset();
        ItemWindowTest::TearDown();
    }
    bool InBackpack(const ItemView* item) const {
        for (const ItemView* carried : hero->Equipment().Backpack())
            if (carried == item) return true;
        return false;
    }
    bool Attached(const ItemView* item) const { return hero->Equipment().FindAttached(item) != nullptr; }

    std::unique_ptr<Hero> hero;
    std::unique_ptr<ItemContainerWindow> window;
    GuiPlace *bag = nullptr, *hand = nullptr, *body = nullptr;
};

}  // namespace

TEST_F(ItemContainerWindowTest, DragsBetweenBackpackAndEquipmentPlacesChangeWhatTheHeroCarries) {
    ItemView* sword = NewItem("sword.weapon", "(itemType WEAPON_HIT_SWORD1)");
    ItemView* axe = NewItem("axe.weapon", "(itemType WEAPON_HIT_AXE)", "green");
    ItemView* coat = NewItem("coat.armour", "(itemType ARMOUR_ARMOUR)", "blue");
    ASSERT_EQ(bag->PlaceItem(PictureOf(sword)), 1);
    ASSERT_EQ(bag->PlaceItem(PictureOf(axe)), 1);
    ASSERT_EQ(body->PlaceItem(PictureOf(coat)), 1);
    ASSERT_TRUE(InBackpack(sword) && InBackpack(axe));
    ASSERT_TRUE(Attached(coat));
    EXPECT_EQ(hero->Equipment().EquippedWeapon(), nullptr) << "armour equips no weapon";

    struct Case {
        const char* what;
        int x0, y0, x1, y1;  // picked up at, dropped at (pixels, y downward)
        ItemView* moved;
        bool inBackpack, attached;
        ItemView* weapon;   // the equipped weapon after the drop
        ItemView* swapped;  // the picture left hanging at the mouse, or null
    } cases[] = {
        {"the sword from the bag into the empty hand", 8, 8, 56, 56, sword, false, true, sword, nullptr},
        // The axe is dropped onto the sword: the sword is lifted (unequipped) before the axe is equipped.
        {"the axe onto the sword", 24, 8, 56, 56, axe, false, true, axe, sword},
        {"the lifted sword back into the bag", 8, 8, 8, 8, sword, true, false, axe, nullptr},
        {"the axe out of the hand into the bag", 56, 56, 24, 8, axe, true, false, nullptr, nullptr},
        {"the coat into the bag only detaches it", 8, 56, 40, 8, coat, true, false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.x0 == c.x1 && c.y0 == c.y1)
            Click(c.x1, c.y1);  // only the drop: the picture hangs at the mouse already
        else
            Drag(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(InBackpack(c.moved), c.inBackpack);
        EXPECT_EQ(Attached(c.moved), c.attached);
        EXPECT_EQ(hero->Equipment().EquippedWeapon(), c.weapon);
        EXPECT_EQ(c.moved->Owner(), hero.get());
        if (c.swapped) {
            EXPECT_EQ(PictureOf(c.swapped)->Window(), &gui.DragWindow());
            EXPECT_FALSE(Attached(c.swapped));
            EXPECT_EQ(c.swapped->Owner(), nullptr) << "a picture at the mouse is nobody's item";
        }
    }
    EXPECT_FALSE(gui.DraggingItem());

    // Drawn: the sword (red), the axe (green) and the coat (blue) in the bag's cells, the hand empty.
    DrawManager();
    EXPECT_EQ(Pixel(8, 8), 0xFF0000u);
    EXPECT_EQ(Pixel(24, 8), 0x00FF00u);
    EXPECT_EQ(Pixel(40, 8), 0x0000FFu);
    EXPECT_EQ(Pixel(56, 56), 0x000000u);
}

// A weapon equipped some other way (picked up, given by a script) is detached before a weapon dropped into
// an equipment place takes its place; a weapon dragged out of the backpack while equipped is unequipped and
// the standard weapon comes back.
TEST_F(ItemContainerWindowTest, TheOldWeaponIsDetachedFirstAndABackpackDragUnequips) {
    ItemView* old = NewItem("old.weapon", "(itemType WEAPON_HIT_SWORD1)", "white");
    hero->Equipment().EquipWeapon(old);
    hero->Equipment().AttachItem(old);
    ItemView* sword = NewItem("sword.weapon", "(itemType WEAPON_HIT_SWORD1)");
    ASSERT_EQ(hand->PlaceItem(PictureOf(sword)), 1);
    EXPECT_EQ(hero->Equipment().EquippedWeapon(), sword);
    EXPECT_FALSE(Attached(old)) << "the old weapon was detached";
    EXPECT_TRUE(Attached(sword));
    delete old;

    ItemView* axe = NewItem("axe.weapon", "(itemType WEAPON_HIT_AXE)", "green");
    ASSERT_EQ(bag->PlaceItem(PictureOf(axe)), 1);
    hero->Equipment().EquipWeapon(axe);  // a weapon wielded from the backpack
    Click(8, 8);
    ASSERT_EQ(PictureOf(axe)->Window(), &gui.DragWindow());
    EXPECT_FALSE(InBackpack(axe));
    EXPECT_NE(hero->Equipment().EquippedWeapon(), axe);
    EXPECT_EQ(hero->Equipment().EquippedWeapon(), hero->Equipment().StandardWeapon());
    Click(8, 8);
    EXPECT_TRUE(InBackpack(axe));
}

// Without an owner, or with a picture that shows no item, the places still take the pictures and nothing
// else changes; an item added to the window goes into the owner's backpack.
TEST_F(ItemContainerWindowTest, NoOwnerOrNoItemChangesNothing) {
    auto loose = MakeWindow<ItemContainerWindow>(kContainer, nullptr, "loose");
    ItemView* sword = NewItem("sword.weapon", "(itemType WEAPON_HIT_SWORD1)");
    ASSERT_EQ(PlaceOf(*loose, "hand")->PlaceItem(PictureOf(sword)), 1);
    EXPECT_EQ(sword->Owner(), nullptr);
    EXPECT_EQ(hero->Equipment().EquippedWeapon(), nullptr);
    PlaceOf(*loose, "hand")->RemoveItem(PictureOf(sword));
    delete sword;

    GuiDynamic bare;
    bare.dClass = 0x40000;
    ASSERT_EQ(hand->PlaceItem(&bare), 1);
    EXPECT_EQ(hero->Equipment().EquippedWeapon(), nullptr);
    EXPECT_TRUE(hero->Equipment().Backpack().empty());
    hand->RemoveItem(&bare);

    ItemView* kit = NewItem("kit.item", "(itemType MEDKIT)");
    window->OnItemAdded(kit);
    EXPECT_TRUE(InBackpack(kit));
    loose->OnItemAdded(nullptr);
}

TEST_F(ItemContainerWindowTest, ADeadOwnersWindowIsNotShownAndTheManagerNeverDeletesIt) {
    EXPECT_TRUE(window->IsVisible());
    EXPECT_TRUE(window->HasCursorModeButton(1));
    EXPECT_FALSE(window->HasCursorModeButton(2 | 4));
    EXPECT_EQ(window->PlaceCount(), 3);
    EXPECT_EQ(window->PlaceAt(0), bag) << "the places in the order of the list";
    EXPECT_EQ(window->PlaceAt(3), nullptr);

    // The owner dies while the window is open: hidden with the hero's panels, it cannot come back.
    hero->Die();
    window->Hide();
    EXPECT_FALSE(window->Show());
    EXPECT_FALSE(gui.ShowWindow(window.get(), true));
    EXPECT_FALSE(window->IsVisible());

    // Deleted by name or with everything else, the window is only forgotten: its owner still holds it.
    ItemView* sword = NewItem("sword.weapon", "(itemType WEAPON_HIT_SWORD1)");
    ASSERT_EQ(bag->PlaceItem(PictureOf(sword)), 1);
    gui.DeleteWindow(window.get());
    EXPECT_EQ(gui.FindWindow("inv"), nullptr);
    EXPECT_EQ(window->Manager(), nullptr);
    gui.RegisterWindow(window.get(), false);
    gui.Clear();
    EXPECT_EQ(bag->pictures.size(), 1u) << "the window and its places are whole";

    // Deleting the window lets the carried item keep its picture for the next window.
    window.reset();
    ASSERT_NE(PictureOf(sword), nullptr);
    EXPECT_EQ(PictureOf(sword)->Window(), &gui.ItemWindow()) << "held by the GUI's item window";
    EXPECT_TRUE(InBackpack(sword));
}

TEST_F(ItemContainerWindowTest, PicturesAreTintedByWhetherTheActorCanUseTheItem) {
    ItemView* heavy = NewItem("heavy.weapon", "(itemType WEAPON_HIT_SWORD1) (require STRENGTH 99)", "white");
    ItemView* kit = NewItem("kit.item", "(itemType MEDKIT)", "green");
    ASSERT_EQ(bag->PlaceItem(PictureOf(heavy)), 1);
    ASSERT_EQ(bag->PlaceItem(PictureOf(kit)), 1);
    window->TintItemPictures(hero.get());
    EXPECT_EQ(PictureOf(heavy)->tint, 0xFF8888u);
    EXPECT_EQ(PictureOf(kit)->tint, 0xFFFFFFu);
    DrawManager();
    EXPECT_EQ(Pixel(8, 8), 0xFF8888u) << "the white sword drawn in the tint";
    EXPECT_EQ(Pixel(24, 8), 0x00FF00u);
    window->TintItemPictures(nullptr);
    EXPECT_EQ(PictureOf(heavy)->tint, 0xFFFFFFu);
}
