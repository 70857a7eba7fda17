// Item pictures and places: the picture an item makes from its "guiObject" list, the class test of a place,
// stacking in a multi-place with its count label, the links kept between items, pictures and the holding
// window; then places read from GUI files on the real device: the drop test, automatic placing, the cell
// lists, mirror pairs and what is drawn.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "actors/ActorsHooks.h"
#include "gui/GuiHooks.h"
#include "gui/GuiManager.h"
#include "gui_game/ItemPlaces.h"
#include "gui_kit/GuiInputFrame.h"
#include "gui_kit/GuiMemo.h"
#include "items/Items.h"
#include "support/CapturedLog.h"
#include "support/GuiFixture.h"
#include "support/ScratchDirectory.h"

namespace {

class ItemPlacesTest : public ::testing::Test {
protected:
    void SetUp() override { guiViewHooks.newItemPicture = NewItemPicture; }
    void TearDown() override { guiViewHooks = GuiViewHooks(); }

    std::unique_ptr<Item> LoadItem(const std::string& keys) {
        ScratchDirectory::Write("data/items/i.item", keys);
        auto item = std::make_unique<Item>();
        item->Load("data\\items\\i.item", false);
        return item;
    }
    static GuiDynamic* PictureOf(const Item& item) { return dynamic_cast<GuiDynamic*>(item.Picture()); }

    ScratchDirectory scratch;
};

}  // namespace

TEST_F(ItemPlacesTest, ItemsMakeLinkedPicturesWithTheirClass) {
    auto sword = LoadItem("(guiObject (name sword_pic))\n(itemType WEAPON_HIT_SWORD1)\n");
    GuiDynamic* picture = PictureOf(*sword);
    ASSERT_NE(picture, nullptr);
    EXPECT_STREQ(picture->Name(), "sword_pic");
    EXPECT_EQ(picture->pItem, sword.get());
    EXPECT_EQ(picture->dClass, 0x140000u) << "the item's class bits when the list gives none";
    EXPECT_EQ(picture->Window(), &gui.ItemWindow()) << "a picture in no place waits in the item window";

    auto kit = LoadItem("(itemType MEDKIT)\n(guiObject (dClass BATTERY))\n");
    EXPECT_EQ(PictureOf(*kit)->dClass, 0x20000u) << "a class the list gives stays";

    // A copy gets a picture of its own, linked to the copy.
    std::unique_ptr<Item> copy(static_cast<Item*>(sword->Clone()));
    ASSERT_NE(PictureOf(*copy), nullptr);
    EXPECT_NE(PictureOf(*copy), picture);
    EXPECT_EQ(PictureOf(*copy)->pItem, copy.get());

    // Unloading deletes the picture; deleting a picture lets its item forget it.
    const size_t held = gui.ItemWindow().ItemObjects().size();
    sword->Unload();
    EXPECT_EQ(sword->Picture(), nullptr);
    EXPECT_EQ(gui.ItemWindow().ItemObjects().size(), held - 1);
    delete kit->Picture();
    EXPECT_EQ(kit->Picture(), nullptr);
}

// A place of one usable cell, or of a row of them.
static void GiveCells(GuiPlace& place, int cols) {
    place.SetCells(cols, 1);
    for (int col = 0; col < cols; ++col) place.SetUsable(col, 0, true);
}

TEST_F(ItemPlacesTest, PlacesAcceptByClassAndMovePictures) {
    GuiPlace hand;
    hand.acceptMask = ItemTypeFromName("WEAPON", true);
    GuiPlace bag;
    bag.acceptMask = ItemTypeFromName("ALL", true);
    GuiPlace gridless;
    gridless.acceptMask = bag.acceptMask;
    GiveCells(hand, 1);
    GiveCells(bag, 2);
    GuiDynamic sword;
    sword.dClass = ItemTypeFromName("WEAPON_HIT_SWORD1", false);
    EXPECT_EQ(hand.Put(&sword), 0) << "subtype bits outside the mask";
    sword.dClass = 0x40000;
    EXPECT_EQ(hand.Put(&sword), 1);
    EXPECT_EQ(sword.pPlace, &hand);
    EXPECT_EQ(bag.PlaceItem(&sword), 1);
    EXPECT_TRUE(hand.pictures.empty()) << "taken from the place it lay in";
    EXPECT_EQ(sword.pPlace, &bag);
    EXPECT_EQ(bag.GetItem(0), nullptr);
    EXPECT_EQ(bag.GetItem(1), nullptr);
    EXPECT_EQ(gridless.Put(&sword), 0) << "a place of no cells (and no panel) takes nothing";
    sword.Detach();
    EXPECT_TRUE(bag.pictures.empty());
    EXPECT_EQ(sword.pPlace, nullptr);
}

TEST_F(ItemPlacesTest, MultiPlaceStacksQuantitiesAndShowsTheCount) {
    GuiMultiPlace belt;
    belt.acceptMask = 0xFFFF0000;
    GiveCells(belt, 1);
    GuiLabel count;
    belt.pCountLabel = &count;
    auto first = LoadItem("(itemType BATTERY)\n(guiObject (name cell))\n");
    first->SetQuantity(3);
    EXPECT_EQ(belt.PlaceItem(PictureOf(*first)), 1);
    EXPECT_EQ(count.text, "3");

    auto* second = LoadItem("(itemType BATTERY)\n(guiObject (name cell))\n").release();
    second->StoreQuantity(4);
    EXPECT_EQ(belt.PlaceItem(PictureOf(*second)), 2) << "stacked; the second item is deleted with its picture";
    EXPECT_EQ(first->Quantity(), 7);
    EXPECT_EQ(count.text, "7");
    EXPECT_EQ(belt.pictures.size(), 1u);

    first->SetQuantity(5);
    EXPECT_EQ(count.text, "5") << "the label follows the quantity";
    first.reset();
    EXPECT_TRUE(belt.pictures.empty()) << "the item's picture left the place with it";
}

namespace {

// Places in a window read from a GUI file, on the real device: a 64 x 64 screen of 16-pixel cells.
class ItemPlacesDrawTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        WriteTexture("data/gui/red.tga", 8, 8, [](int, int) { return 0xFFFF0000u; });
    }

    GuiPlace* Place(const char* name) const { return dynamic_cast<GuiPlace*>(window->FindObject(name, kGuiKindPlace)); }
    GuiDynamic* Picture(const char* name) const {
        for (GuiObject* object : window->ItemObjects())
            if (object->NameIs(name)) return dynamic_cast<GuiDynamic*>(object);
        return nullptr;
    }
    // A red picture of w x h design pixels with the keys, off the screen until placed.
    static std::string Picture(const char* name, int w, int h, const std::string& keys = "") {
        const std::string size = std::to_string(w) + " " + std::to_string(h);
        return "(field DYNAMIC (name " + std::string(name) + ") (pos 0 200) (size " + size +
               ") (img (name fill) (size " + size +
               ") (pos 0 200) (alpha 255) (def (fileName data\\gui\\red) (screenSize 64 64)))" + keys + ")";
    }
    // A colour drawn with its alpha over black, as the device blends it.
    static void ExpectBlended(uint32_t pixel, uint32_t argb, const char* what) {
        const double a = (argb >> 24) / 255.0;
        for (int shift : {16, 8, 0}) {
            const double expected = ((argb >> shift) & 0xFF) * a;
            EXPECT_NEAR(static_cast<double>((pixel >> shift) & 0xFF), expected, 2.0) << what << " channel " << shift;
        }
    }
    // Every picture taken out of its place and moved off the screen.
    void EmptyPlaces() {
        for (GuiObject* object : window->Objects())
            if (auto* place = dynamic_cast<GuiPlace*>(object))
                while (!place->pictures.empty()) place->RemoveItem(place->pictures.front(), window.get());
        for (GuiObject* picture : window->ItemObjects()) picture->MoveTo(0, 200);
    }
    // The picture dragged over the cells at (x, y), y downward; the drag window draws it, not this one.
    void Drag(GuiDynamic* picture, float x, float y) {
        picture->MoveTo(x, y);
        picture->SetVisible(false);
    }
};

// A 4 x 4 bag of 16-pixel cells whose bottom-left cell is missing, and pictures of one and four cells.
const std::string kBag =
    "(screenSize 64 64) (size 64 64)"
    "(field PLACE (name bag) (pos 0 64) (size 64 64) (acceptClass ALL)"
    " (cells 4 4 1 1 1 1 1 1 1 1 1 1 1 1 0 1 1 1))";

}  // namespace

TEST_F(ItemPlacesDrawTest, TheDropTestSnapsCoversAndCountsWhatLiesInTheWay) {
    Load(kBag + ItemPlacesDrawTest::Picture("big", 32, 32) + ItemPlacesDrawTest::Picture("small", 16, 16) +
         ItemPlacesDrawTest::Picture("one", 16, 16) + ItemPlacesDrawTest::Picture("two", 16, 16));
    GuiPlace* bag = Place("bag");
    ASSERT_NE(bag, nullptr);
    ASSERT_FLOAT_EQ(bag->cellSize.x, 16.0f);
    struct Occupant {
        const char* name;
        int col, row;
    };
    struct Case {
        const char* what;
        const char* picture;
        float x, y;  // the picture's lower-left corner, y downward
        std::vector<Occupant> occupants;
        int answer;
        CellRect rect;
        const char* occupant;
    } cases[] = {
        {"10 of 30 past a boundary snaps left", "big", 21, 64, {}, 0, {1, 0, 2, 1}, nullptr},
        {"20 of 30 past a boundary snaps right", "big", 27, 64, {}, 0, {2, 0, 3, 1}, nullptr},
        {"exactly one cell wide covers one column", "small", 16, 48, {}, 0, {1, 1, 1, 1}, nullptr},
        {"over the missing cell", "big", 5, 64, {}, GuiPlace::kOutside, {0, 0, 1, 1}, nullptr},
        {"over the right edge", "big", 50, 64, {}, GuiPlace::kOutside, {3, 0, 4, 1}, nullptr},
        {"one picture in the way: a swap", "big", 32, 32, {{"one", 2, 2}}, 1, {2, 2, 3, 3}, "one"},
        {"two pictures in the way", "big", 32, 32, {{"one", 2, 2}, {"two", 3, 3}}, 2, {2, 2, 3, 3}, "one"},
    };
    for (const Case& c : cases) {
        EmptyPlaces();
        for (const Occupant& o : c.occupants) ASSERT_EQ(bag->PutAt(Picture(o.name), o.col, o.row), 1) << c.what;
        GuiDynamic* dragged = Picture(c.picture);
        dragged->MoveTo(c.x, c.y);
        CellRect rect;
        GuiDynamic* occupant = nullptr;
        std::vector<int> covered;
        EXPECT_EQ(bag->FitItem(dragged, &covered, &occupant, &rect), c.answer) << c.what;
        EXPECT_EQ(std::tie(rect.x0, rect.y0, rect.x1, rect.y1), std::tie(c.rect.x0, c.rect.y0, c.rect.x1, c.rect.y1))
            << c.what;
        if (c.answer < 0) {
            EXPECT_TRUE(covered.empty()) << c.what;
            continue;
        }
        EXPECT_EQ(covered.size(), static_cast<size_t>((c.rect.x1 - c.rect.x0 + 1) * (c.rect.y1 - c.rect.y0 + 1)));
        EXPECT_EQ(occupant, c.occupant ? Picture(c.occupant) : nullptr) << c.what;
        EXPECT_EQ(bag->dropOk, c.answer < 2) << c.what;
        EXPECT_EQ(bag->dropRect[0], c.rect.x0 * 16) << c.what;
        EXPECT_EQ(bag->dropRect[1], 64 - c.rect.y0 * 16) << c.what;
        EXPECT_EQ(bag->dropRect[2], (c.rect.x1 - c.rect.x0 + 1) * 16) << c.what;
    }
}

TEST_F(ItemPlacesDrawTest, CellsPicturesAndTheDropRectangleAreDrawn) {
    Load(kBag + ItemPlacesDrawTest::Picture("big", 32, 32) + ItemPlacesDrawTest::Picture("dot", 8, 8) +
         ItemPlacesDrawTest::Picture("one", 16, 16) + ItemPlacesDrawTest::Picture("two", 16, 16));
    GuiPlace* bag = Place("bag");
    // An 8-pixel picture put automatically lies centred in the top-left cell, on the cell colour.
    ASSERT_EQ(bag->PlaceItem(Picture("dot")), 1);
    CellRect cells;
    ASSERT_TRUE(bag->GetItemCells(Picture("dot"), &cells));
    EXPECT_EQ(std::tie(cells.x0, cells.y0, cells.x1, cells.y1), std::make_tuple(0, 3, 0, 3));
    EXPECT_EQ(Picture("dot")->pPlace, bag);
    ASSERT_EQ(bag->Children().size(), 1u);
    Draw();
    EXPECT_EQ(Pixel(8, 8), 0xFF0000u) << "the picture centred in its cell";
    ExpectBlended(Pixel(1, 1), GuiPlace::kCellColour, "the cell under the picture");
    EXPECT_EQ(Pixel(20, 1), 0u) << "a free cell is not drawn";

    // Dragged over one picture: green; over two: red. The rectangle lives for one frame.
    struct Case {
        std::vector<std::pair<const char*, int>> occupants;  // picture, column (row 1)
        uint32_t colour;
    } cases[] = {{{{"one", 2}}, GuiPlace::kDropOkColour}, {{{"one", 2}, {"two", 3}}, GuiPlace::kDropRefusedColour}};
    for (const Case& c : cases) {
        EmptyPlaces();
        for (const auto& [name, col] : c.occupants) ASSERT_EQ(bag->PutAt(Picture(name), col, 1), 1);
        Drag(Picture("big"), 32, 64);  // cells (2, 0) to (3, 1)
        bag->FitItem(Picture("big"), nullptr, nullptr, nullptr);
        Draw();
        ExpectBlended(Pixel(56, 56), c.colour, "the drop rectangle");
        EXPECT_EQ(Pixel(40, 40), 0xFF0000u) << "the picture in the way is drawn over it";
        Frame();
        EXPECT_EQ(bag->dropRect[2], 0);
        Draw();
        EXPECT_EQ(Pixel(56, 56), 0u);
    }
}

TEST_F(ItemPlacesDrawTest, FindFreeAreaTriesTheCornersInOrder) {
    Load(
        "(screenSize 64 64) (size 64 64)"
        "(field PLACE (name grid) (pos 0 48) (size 64 48) (acceptClass ALL) (cells 4 3 1 1 1 1 1 1 1 1 1 1 1 1))" +
        ItemPlacesDrawTest::Picture("a", 16, 16) + ItemPlacesDrawTest::Picture("b", 16, 16) +
        ItemPlacesDrawTest::Picture("c", 16, 16) + ItemPlacesDrawTest::Picture("big", 32, 32));
    GuiPlace* grid = Place("grid");
    struct Case {
        const char* what;
        int32_t autoPlace, placeType;
        std::vector<std::pair<int, int>> full;  // cells holding a picture
        const char* picture;
        bool found;
        CellRect area;
    } cases[] = {
        {"the default order: the top-left cell", 17, 0, {}, "a", true, {0, 2, 0, 2}},
        {"left column full: column 1 from the top", 5, 0, {{0, 0}, {0, 1}, {0, 2}}, "a", true, {1, 2, 1, 2}},
        {"right top", 2, 0, {}, "a", true, {3, 2, 3, 2}},
        {"right bottom", 8, 0, {}, "a", true, {3, 0, 3, 0}},
        {"left bottom by columns goes up", 4, 0, {{0, 0}}, "a", true, {0, 1, 0, 1}},
        {"left bottom by rows goes right", 4 | 32, 0, {{0, 0}}, "a", true, {1, 0, 1, 0}},
        {"the place's order wins", 17, 8, {}, "a", true, {3, 0, 3, 0}},
        {"no corner", 16, 0, {}, "a", false, {}},
        {"two by two from the top left", 17, 0, {}, "big", true, {0, 1, 1, 2}},
        {"two by two beside a picture: the top-left one is tried first", 1, 0, {{1, 2}}, "big", true, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        EmptyPlaces();
        const char* fillers[] = {"b", "c", "a"};
        size_t next = 0;
        for (const auto& [col, row] : c.full) ASSERT_EQ(grid->PutAt(Picture(fillers[next++]), col, row), 1) << c.what;
        GuiDynamic* picture = Picture(c.picture);
        picture->autoPlace = c.autoPlace;
        grid->placeType = c.placeType;
        CellRect area;
        ASSERT_EQ(grid->FindFreeArea(*picture, &area), c.found) << c.what;
        if (!c.found) continue;
        EXPECT_EQ(std::tie(area.x0, area.y0, area.x1, area.y1), std::tie(c.area.x0, c.area.y0, c.area.x1, c.area.y1))
            << c.what;
    }
}

TEST_F(ItemPlacesDrawTest, CellListsAreClampedAndMissingValuesAreMissingCells) {
    struct Case {
        const char* cells;
        int cols, rows;
        std::vector<std::pair<int, int>> usable;
        std::vector<std::pair<int, int>> missing;
        const char* logged;  // a word of the log line; null: none
    } cases[] = {
        {"3 2 1 1 1 0 1 1", 3, 2, {{0, 1}, {2, 1}, {1, 0}, {2, 0}}, {{0, 0}}, nullptr},
        {"2 2 1 1 1", 2, 2, {{0, 1}, {1, 1}, {0, 0}}, {{1, 0}}, nullptr},
        {"200 1 1", 127, 1, {{0, 0}}, {{1, 0}, {126, 0}}, "200"},
        {"-3 2", 0, 2, {}, {{0, 0}}, "-3"},
    };
    for (const Case& c : cases) {
        CapturedLog log;
        Load("(screenSize 64 64) (size 64 64) (field PLACE (name p) (pos 0 64) (size 64 64) (acceptClass ALL) (cells " +
             std::string(c.cells) + "))" + ItemPlacesDrawTest::Picture("a", 1, 1));
        GuiPlace* place = Place("p");
        ASSERT_NE(place, nullptr) << c.cells;
        EXPECT_EQ(place->Cols(), c.cols) << c.cells;
        EXPECT_EQ(place->Rows(), c.rows) << c.cells;
        for (const auto& [col, row] : c.usable) EXPECT_EQ(place->CellAt(col, row)->usable, 1) << c.cells;
        for (const auto& [col, row] : c.missing) {
            const GuiPlace::Cell* cell = place->CellAt(col, row);
            EXPECT_TRUE(!cell || cell->usable == 0) << c.cells << " " << col << "," << row;
        }
        if (c.logged)
            EXPECT_NE(log.written.find(c.logged), std::string::npos) << log.written;
        else
            EXPECT_EQ(log.written, "");
        EXPECT_EQ(place->PutAt(Picture("a"), c.missing[0].first, c.missing[0].second), 0) << c.cells;
    }
    // A grid with no usable cell takes nothing.
    for (const char* cells : {"0 0", "2 2", "2 2 0 0 0 0"}) {
        Load("(screenSize 64 64) (size 64 64) (field PLACE (name p) (pos 0 64) (size 64 64) (acceptClass ALL) (cells " +
             std::string(cells) + "))" + ItemPlacesDrawTest::Picture("a", 1, 1));
        EXPECT_EQ(Place("p")->PlaceItem(Picture("a")), 0) << cells;
        EXPECT_EQ(Picture("a")->pPlace, nullptr) << cells;
    }
}

TEST_F(ItemPlacesDrawTest, MirrorPairsBlockWeaponsArmourAndPicturesFillingBoth) {
    Load(
        "(screenSize 64 64) (size 64 64)"
        "(field PLACE (name right) (pos 32 16) (size 16 16) (acceptClass ALL) (cells 1 1 1))"
        "(field PLACE (name left) (pos 0 16) (size 16 16) (acceptClass ALL) (cells 1 1 1) (mirror right))"
        "(field PLACE_MIRROR (name view) (pos 0 64) (size 16 16))" +
        ItemPlacesDrawTest::Picture("sword", 16, 16, "(dClass WEAPON)") +
        ItemPlacesDrawTest::Picture("axe", 16, 16, "(dClass WEAPON)") +
        ItemPlacesDrawTest::Picture("shield", 16, 16, "(dClass ARMOUR)") +
        ItemPlacesDrawTest::Picture("bow", 16, 16, "(dClass WEAPON) (mirror 1)"));
    GuiPlace *left = Place("left"), *right = Place("right");
    ASSERT_EQ(left->pMirror, right);
    ASSERT_EQ(right->pMirror, left);
    EXPECT_EQ(left->mirrorRole, 1);
    EXPECT_EQ(right->mirrorRole, 2);
    struct Case {
        const char* inLeft;
        const char* dragged;
        int answer;
        bool placed;
    } cases[] = {
        {"sword", "axe", 1, false},    // the sword is lifted and the axe goes in
        {"sword", "shield", 0, true},  // a shield beside a sword
        {"shield", "sword", 0, true},
        {"bow", "shield", 1, false},  // a picture filling both is in the way of every item
    };
    for (const Case& c : cases) {
        EmptyPlaces();
        ASSERT_EQ(left->PlaceItem(Picture(c.inLeft)), 1);
        GuiDynamic* dragged = Picture(c.dragged);
        dragged->MoveTo(right->ScreenPos().x, right->ScreenPos().y);
        GuiDynamic* occupant = nullptr;
        EXPECT_EQ(right->FitItem(dragged, nullptr, &occupant, nullptr), c.answer) << c.dragged;
        EXPECT_EQ(occupant, c.answer ? Picture(c.inLeft) : nullptr) << c.dragged;
        EXPECT_EQ(right->PlaceItem(dragged) == 1, c.placed) << c.dragged;
    }
    // A picture filling both, put into the second place, lies in the first; its ghost shows in the second.
    EmptyPlaces();
    ASSERT_EQ(right->PlaceItem(Picture("bow")), 1);
    EXPECT_EQ(Picture("bow")->pPlace, left);
    auto* view = dynamic_cast<GuiPlaceMirror*>(window->FindObject("view", kGuiKindPlaceMirror));
    ASSERT_NE(view, nullptr);
    view->SetSource(left);
    EXPECT_EQ(left->pMirrorView, view);
    Frame();
    Draw();
    EXPECT_EQ(Pixel(8, 8), 0xFF0000u) << "the picture in its place";
    ExpectBlended(Pixel(40, 8), 0x4CFF0000, "the ghost at 0.3");
    EXPECT_EQ(Pixel(8, 56), 0xFF0000u) << "the mirror view shows the source's pictures";
    mouse.x = 40;
    mouse.y = 8;
    EXPECT_TRUE(Picture("bow")->IsMouseOver(GuiInputFrame::Devices())) << "the ghost is hit too";
    window.reset();  // the view and the places go in any order
}

// Places paired anew and views given other sources keep every link mutual, so the one that goes first leaves
// nothing pointing at it.
TEST(ItemPlaceLinksTest, RepairingAndNewSourcesLeaveNoLinkBehind) {
    auto a = std::make_unique<GuiPlace>(), b = std::make_unique<GuiPlace>(), c = std::make_unique<GuiPlace>();
    a->PairWith(b.get());
    c->PairWith(b.get());
    EXPECT_EQ(a->pMirror, nullptr) << "b left a for c";
    EXPECT_EQ(a->mirrorRole, 0);
    EXPECT_EQ(b->pMirror, c.get());
    b.reset();
    EXPECT_EQ(c->pMirror, nullptr);
    a->PairWith(a.get());
    EXPECT_EQ(a->pMirror, nullptr) << "a place never pairs with itself";

    GuiPlaceMirror first, second;
    first.SetSource(c.get());
    second.SetSource(c.get());
    EXPECT_EQ(first.pSource, nullptr);
    EXPECT_EQ(c->pMirrorView, &second);
    c.reset();
    EXPECT_EQ(second.pSource, nullptr);
}

TEST_F(ItemPlacesDrawTest, APicturePutIntoAPlaceByNameWithACount) {
    Load(
        "(screenSize 64 64) (size 64 64)"
        "(field PLACE (name grid) (pos 0 32) (size 32 32) (acceptClass ALL) (cells 2 2 1 1 1 1))"
        "(field PLACE (name bare) (pos 32 32) (size 32 32) (acceptClass ALL))" +
        ItemPlacesDrawTest::Picture("three", 16, 16, "(place grid 3)") +
        ItemPlacesDrawTest::Picture("many", 16, 16, "(place grid 2000000000)") +
        ItemPlacesDrawTest::Picture("lost", 16, 16, "(place nowhere 5)") +
        ItemPlacesDrawTest::Picture("huge", 16, 16, "(place bare 2000000000)"));
    GuiPlace* grid = Place("grid");
    EXPECT_EQ(grid->pictures.size(), 4u) << "three, then one of the many: the rest had no room";
    EXPECT_EQ(Picture("three")->pPlace, grid);
    EXPECT_EQ(Picture("lost")->pPlace, nullptr);
    ASSERT_NE(Place("bare"), nullptr);
    EXPECT_TRUE(Place("bare")->pictures.empty()) << "a place without cells takes no picture, however many";
    EXPECT_EQ(window->ItemObjects().size(), 6u) << "the copies that found no room are gone";
}

namespace {

// Pictures dragged between the places of a window the GUI manager shows, by synthetic mouse events.
class ItemDragTest : public GuiManagerTest {
protected:
    GuiWindow* inventory = nullptr;
    void SetUp() override {
        GuiManagerTest::SetUp();
        // bag: 2 x 1 cells at the top left; hand: one cell at the bottom right.
        std::string body =
            "(size 64 64)"
            "(field PLACE (name bag) (pos 0 16) (size 32 16) (acceptClass ALL) (cells 2 1 1 1))"
            "(field PLACE (name hand) (pos 48 64) (size 16 16) (acceptClass WEAPON) (cells 1 1 1))";
        for (const char* name : {"sword", "axe", "kit"})
            body += "(field DYNAMIC (name " + std::string(name) + ") (pos 0 200) (size 16 16) (dClass " +
                    (std::string(name) == "kit" ? "MEDKIT" : "WEAPON") +
                    ") (img (name fill) (size 16 16) (pos 0 200) (alpha 255) (def (fileName data\\gui\\red)"
                    " (screenSize 64 64))))";
        inventory = AddWindow("inv", body);
        ASSERT_NE(inventory, nullptr);
        gui.ShowWindow(inventory, true);
    }
    GuiPlace* Place(const char* name) const {
        return dynamic_cast<GuiPlace*>(inventory->FindObject(name, kGuiKindPlace));
    }
    GuiDynamic* Picture(const char* name) const {
        for (GuiObject* object : inventory->ItemObjects())
            if (object->NameIs(name)) return dynamic_cast<GuiDynamic*>(object);
        for (GuiObject* object : gui.DragWindow().ItemObjects())
            if (object->NameIs(name)) return dynamic_cast<GuiDynamic*>(object);
        return nullptr;
    }
    // A click at (x, y): pressed in one frame, released in the next.
    void Click(int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
        using synthetic::Button;
        Step({synthetic::Motion(x, y)});
        Step({Button(true, button, x, y)});
        Step({Button(false, button, x, y)});
    }
    void Step(std::initializer_list<SDL_Event> events) {
        ++frameClock.frameCount;
        ManagerFrame(events);
    }
};

}  // namespace

TEST_F(ItemDragTest, PicturesArePickedUpFollowTheMouseAndDropIntoPlacesOrSwap) {
    GuiPlace *bag = Place("bag"), *hand = Place("hand");
    ASSERT_EQ(bag->PlaceItem(Picture("sword")), 1);
    ASSERT_EQ(bag->PlaceItem(Picture("kit")), 1);
    ASSERT_EQ(hand->PlaceItem(Picture("axe")), 1);

    // Picked up: onto the drag window, out of the bag; it follows the mouse.
    Click(8, 8);
    GuiDynamic* sword = Picture("sword");
    ASSERT_EQ(sword->Window(), &gui.DragWindow());
    EXPECT_EQ(sword->pPlace, nullptr);
    EXPECT_EQ(bag->pictures.size(), 1u);
    Step({synthetic::Motion(40, 30)});
    EXPECT_FLOAT_EQ(sword->ScreenPos().x, 32.0f);
    EXPECT_FLOAT_EQ(sword->ScreenPos().y, 38.0f);
    EXPECT_FALSE(InputFrame::Devices().PointFree());
    DrawManager();
    EXPECT_EQ(Pixel(40, 30), 0xFF0000u) << "the dragged picture is drawn at the mouse";

    // Dropped on the hand holding the axe: a swap; the axe hangs at the mouse now.
    Click(56, 56);
    EXPECT_EQ(sword->pPlace, hand);
    EXPECT_EQ(sword->Window(), inventory);
    GuiDynamic* axe = Picture("axe");
    EXPECT_EQ(axe->Window(), &gui.DragWindow());
    EXPECT_EQ(axe->pPlace, nullptr);

    // The axe into the bag's free cell.
    Click(8, 8);
    EXPECT_EQ(axe->pPlace, bag);
    EXPECT_FALSE(gui.DraggingItem());

    // The medkit is refused by the hand: it stays at the mouse.
    Click(24, 8);
    GuiDynamic* kit = Picture("kit");
    ASSERT_EQ(kit->Window(), &gui.DragWindow());
    Click(56, 56);
    EXPECT_EQ(kit->Window(), &gui.DragWindow()) << "a weapon place refuses a medkit";
    EXPECT_EQ(sword->pPlace, hand);
}

TEST_F(ItemDragTest, APictureRemovedOrItsWindowHiddenWhileUnderTheMouseIsForgotten) {
    GuiPlace* bag = Place("bag");
    ASSERT_EQ(bag->PlaceItem(Picture("sword")), 1);
    Step({synthetic::Motion(8, 8)});
    // Deleted while under the mouse and lifted: nothing of the manager names it.
    Click(8, 8);
    ASSERT_TRUE(gui.DraggingItem());
    delete Picture("sword");
    EXPECT_FALSE(gui.DraggingItem());
    Step({synthetic::Motion(20, 20)});
    // The window hidden by a handler while a picture is dragged: the drag goes on, the drop finds no place.
    ASSERT_EQ(bag->PlaceItem(Picture("axe")), 1);
    Click(8, 8);
    ASSERT_EQ(Picture("axe")->Window(), &gui.DragWindow());
    gui.ShowWindow(inventory, false);
    Click(24, 8);
    EXPECT_EQ(Picture("axe")->Window(), &gui.DragWindow());
    EXPECT_EQ(Picture("axe")->pPlace, nullptr);
}

TEST_F(ItemDragTest, CursorModesKeepOnARightClickEndOnALeftOneAndLiftNothing) {
    GuiPlace* bag = Place("bag");
    ASSERT_EQ(bag->PlaceItem(Picture("sword")), 1);
    struct Case {
        uint32_t mode;
        Uint8 button;
        uint32_t after;
    } cases[] = {
        {1, SDL_BUTTON_RIGHT, 1},      // repair: a right click keeps the mode
        {1, SDL_BUTTON_LEFT, 0},       // a left click ends it
        {4 | 8, SDL_BUTTON_RIGHT, 0},  // free identify: a right click ends it too
        {2, SDL_BUTTON_LEFT, 0},
    };
    for (const Case& c : cases) {
        gui.SetCursorMode(c.mode, true, false);
        Click(8, 8, c.button);
        EXPECT_EQ(gui.CursorMode(), c.after) << c.mode;
        EXPECT_EQ(Picture("sword")->pPlace, bag) << "nothing is picked up in a cursor mode";
        EXPECT_FALSE(gui.DraggingItem());
    }
    // Out of every mode a right click picks nothing up either; a left one does.
    Click(8, 8, SDL_BUTTON_RIGHT);
    EXPECT_EQ(Picture("sword")->pPlace, bag);
    Click(8, 8);
    EXPECT_TRUE(gui.DraggingItem());
}

// An item lifted from the ground without a hero (the player's commands) hangs at the mouse and goes into a
// place like any dragged picture.
TEST_F(ItemDragTest, AnItemLiftedWithoutAHeroFollowsTheMouseIntoAPlace) {
    guiViewHooks.newItemPicture = NewItemPicture;
    ScratchDirectory::Write("data/items/k.item", "(itemType MEDKIT)\n(guiObject (name lifted) (size 16 16))\n");
    auto item = std::make_unique<Item>();
    ASSERT_TRUE(item->Load("data\\items\\k.item", false));
    auto* picture = dynamic_cast<GuiDynamic*>(item->Picture());
    ASSERT_NE(picture, nullptr);
    Item plain;
    EXPECT_FALSE(gui.LiftItem(&plain, 0, 0)) << "an item without a picture is not taken";
    ASSERT_TRUE(gui.LiftItem(item.get(), 20, 20));
    EXPECT_EQ(picture->Window(), &gui.DragWindow());
    Step({synthetic::Motion(30, 40)});
    EXPECT_FLOAT_EQ(picture->ScreenPos().x, 30.0f - picture->ScreenSize().x / 2);
    EXPECT_FLOAT_EQ(picture->ScreenPos().y, 40.0f + picture->ScreenSize().y / 2);
    Click(24, 8);
    EXPECT_EQ(picture->pPlace, Place("bag"));
    EXPECT_EQ(picture->Window(), inventory);
    item.reset();
    EXPECT_TRUE(Place("bag")->pictures.empty()) << "the item's picture goes with it";
    guiViewHooks = GuiViewHooks();
}

namespace {

// A real item of the file's keys with its picture, for the places of the drag window's test.
std::unique_ptr<Item> MakeItem(const std::string& file, const std::string& keys) {
    guiViewHooks.newItemPicture = NewItemPicture;
    ScratchDirectory::Write("data/items/" + file, keys);
    auto item = std::make_unique<Item>();
    item->Load(("data\\items\\" + file).c_str(), false);
    return item;
}

}  // namespace

// The hint of an item under the mouse, line by line with its colours: the name (gold for a special
// property, with the quest that asks for the item), then with Alt only the description, else durability and
// property, or the unidentified line in place of the property.
TEST_F(ItemDragTest, TheItemHintShowsNameDescriptionDurabilityAndProperty) {
    GuiMemo memo;
    gui.SetHintMemo(&memo);
    localTable.Add("descr.sword_text", "An old blade");
    localTable.Add("c._durablity", "Durability %d/%d");
    localTable.Add((std::string("c._add_") + PropertyToName(kPropStrength)).c_str(), "strength");
    localTable.Add("c._addProp", "+%d %s");
    localTable.Add("c.unidentifiedItem", "Not identified");
    guiHooks.itemQuestName = [](const char* itemName) {
        return std::string(std::strcmp(itemName, "key") == 0 ? "Relight the forge" : "");
    };
    using Lines = std::vector<std::pair<std::string, uint32_t>>;
    struct Case {
        const char* name;
        bool alt, unidentified, property, described;
        Lines lines;
    } cases[] = {
        {"sword",
         false,
         false,
         true,
         true,
         {{"Sword", 0xFFFFDD99}, {"Durability 7/10", 0xFFC0D6F5}, {"+5 strength", 0xFFAAAAFF}}},
        {"sword",
         false,
         true,
         true,
         true,
         {{"Sword", 0xFFFFDD99}, {"Durability 7/10", 0xFFC0D6F5}, {"Not identified", 0xFFAAAAFF}}},
        {"sword", true, false, true, true, {{"Sword", 0xFFFFDD99}, {"An old blade", 0xFFD0E6F5}}},
        {"sword", true, false, false, false, {{"Sword", 0xFFDFDFB9}}},
        {"key",
         false,
         false,
         false,
         false,
         {{"Sword  [Relight the forge]", 0xFFDFDFB9}, {"Durability 7/10", 0xFFC0D6F5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.alt ? " alt" : "") + (c.unidentified ? " unidentified" : ""));
        auto item = MakeItem("s.item", "(itemType WEAPON)\n(guiObject (name s) (size 16 16))\n");
        item->SetName(c.name);
        item->SetDisplayName("Sword");
        if (c.described) item->SetDescriptionKey("sword_text");
        item->SetMaxDurability(10);
        item->SetDurability(7);
        item->SetPropertyKind(c.property ? kPropStrength : kPropNone);
        item->SetPropertyValue(5);
        item->StoreUnidentified(c.unidentified ? 1 : 0);
        ASSERT_EQ(Place("bag")->PlaceItem(dynamic_cast<GuiDynamic*>(item->Picture())), 1);
        synthetic::Feed(synthetic::Key(c.alt, SDL_SCANCODE_LALT));
        Step({synthetic::Motion(8, 8)});
        Lines shown;
        for (const GuiMemo::Paragraph& p : memo.Paragraphs()) shown.emplace_back(p.text, p.colour);
        EXPECT_EQ(shown, c.lines);
        synthetic::Feed(synthetic::Key(false, SDL_SCANCODE_LALT));
        Step({synthetic::Motion(40, 60)});
    }
    guiHooks.itemQuestName = nullptr;
    {
        // No display name: no name line (the item's file name is not the player's text).
        auto item = MakeItem("s.item", "(itemType WEAPON)\n(guiObject (name s) (size 16 16))\n");
        item->SetName("sword");
        item->SetMaxDurability(10);
        item->SetDurability(7);
        ASSERT_EQ(Place("bag")->PlaceItem(dynamic_cast<GuiDynamic*>(item->Picture())), 1);
        Step({synthetic::Motion(8, 8)});
        Lines shown;
        for (const GuiMemo::Paragraph& p : memo.Paragraphs()) shown.emplace_back(p.text, p.colour);
        EXPECT_EQ(shown, (Lines{{"Durability 7/10", 0xFFC0D6F5}}));
        Step({synthetic::Motion(40, 60)});
    }

    // A mirror view showing the bag gives the hint of the first picture it shows.
    GuiWindow* viewer =
        AddWindow("viewer", "(size 64 64) (renderLevel 1) (field PLACE_MIRROR (name view) (pos 48 16) (size 16 16))");
    ASSERT_NE(viewer, nullptr);
    gui.ShowWindow(viewer, true);
    auto* view = dynamic_cast<GuiPlaceMirror*>(viewer->FindObject("view", kGuiKindPlaceMirror));
    ASSERT_NE(view, nullptr);
    view->SetSource(Place("bag"));
    auto shown = MakeItem("s.item", "(itemType WEAPON)\n(guiObject (name s) (size 16 16))\n");
    shown->SetDisplayName("Mirrored");
    ASSERT_EQ(Place("bag")->PlaceItem(dynamic_cast<GuiDynamic*>(shown->Picture())), 1);
    Step({synthetic::Motion(56, 8)});
    ASSERT_FALSE(memo.Paragraphs().empty());
    EXPECT_EQ(memo.Paragraphs().front().text, "Mirrored");
    gui.SetHintMemo(nullptr);
}

// The place key "item": an item made from its file and put into the place, with its count; one that does not
// fit, and a file that makes no item, leave nothing behind. The window hears of each item put in.
TEST_F(ItemPlacesDrawTest, ThePlaceKeyItemMakesTheItemTheFileNames) {
    RegisterItemClasses();
    guiViewHooks.newItemPicture = NewItemPicture;
    ScratchDirectory::Write("data/items/cell.item", "(itemType BATTERY)\n(guiObject (name cell) (size 16 16))\n");
    ScratchDirectory::Write("data/items/wide.item", "(itemType BATTERY)\n(guiObject (name wide) (size 64 16))\n");
    ScratchDirectory::Write(
        "data/gui/items.gui",
        "(screenSize 64 64) (size 64 64)"
        "(field PLACE (name grid) (pos 0 32) (size 32 32) (acceptClass ALL) (cells 2 2 1 1 1 1)"
        " (item data\\items\\cell.item 4) (item data\\items\\cell.item) (item data\\items\\wide.item)"
        " (item data\\items\\nothing.xyz))"
        "(field PLACE (name weapons) (pos 32 32) (size 32 32) (acceptClass WEAPON) (cells 1 1 1)"
        " (item data\\items\\cell.item))");
    struct Recording : GuiWindow {
        std::vector<ItemView*> added;
        void OnItemAdded(ItemView* item) override { added.push_back(item); }
    } recording;
    recording.LoadFile("data\\gui\\items.gui");
    auto* grid = dynamic_cast<GuiPlace*>(recording.FindObject("grid", kGuiKindPlace));
    auto* weapons = dynamic_cast<GuiPlace*>(recording.FindObject("weapons", kGuiKindPlace));
    ASSERT_NE(grid, nullptr);
    ASSERT_NE(weapons, nullptr);
    ASSERT_EQ(grid->pictures.size(), 2u) << "the two cells; the wide one and the files of no item are gone";
    EXPECT_EQ(grid->GetItem(0)->Quantity(), 4);
    EXPECT_EQ(grid->GetItem(1)->Quantity(), 1);
    EXPECT_TRUE(weapons->pictures.empty()) << "a place that does not accept the item destroys it";
    EXPECT_EQ(recording.added, (std::vector<ItemView*>{grid->GetItem(0), grid->GetItem(1)}));
    EXPECT_EQ(recording.ItemObjects().size(), 2u);
    // The window going frees the pictures and, with them, the items the file made (the sanitizer and
    // valgrind runs see a leak or a second free).
    guiViewHooks = GuiViewHooks();
}

// Pictures in no place wait in the GUI manager's item window, which owns them: they leave it for a place or
// the drag window, come back when taken out with no window to go to, and are freed with it.
TEST_F(ItemDragTest, PicturesInNoPlaceWaitInTheItemWindow) {
    auto item = MakeItem("k.item", "(itemType MEDKIT)\n(guiObject (name kit2) (size 16 16))\n");
    auto* picture = dynamic_cast<GuiDynamic*>(item->Picture());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Window(), &gui.ItemWindow());
    GuiPlace loose;  // a place of no window
    loose.SetCells(1, 1);
    loose.SetUsable(0, 0, true);
    loose.acceptMask = 0xFFFF0000;
    ASSERT_EQ(loose.PlaceItem(picture), 1);
    EXPECT_EQ(picture->Window(), nullptr);
    loose.RemoveItem(picture);
    EXPECT_EQ(picture->Window(), &gui.ItemWindow()) << "back in the item window";
    ASSERT_EQ(Place("bag")->PlaceItem(picture), 1);
    EXPECT_EQ(picture->Window(), inventory);
    Click(8, 8);
    EXPECT_EQ(picture->Window(), &gui.DragWindow());
    Click(24, 8);
    EXPECT_EQ(picture->Window(), inventory);

    auto spare = MakeItem("k.item", "(itemType MEDKIT)\n(guiObject (name kit2) (size 16 16))\n");
    ASSERT_EQ(spare->Picture()->LinkedItem(), spare.get());
    EXPECT_EQ(dynamic_cast<GuiDynamic*>(spare->Picture())->Window(), &gui.ItemWindow());
    gui.Clear();
    EXPECT_TRUE(gui.ItemWindow().ItemObjects().empty());
    EXPECT_EQ(spare->Picture(), nullptr) << "the item forgot the picture the item window freed";
    guiViewHooks = GuiViewHooks();
}

// A window designed for a 32 x 32 screen places at twice its units on the 64 x 64 one: a sword of 16 units
// moved there from the inventory (designed for 64 x 64) covers that window's 16-unit cell, 32 pixels, at
// once, for the drop test and the mouse.
TEST_F(ItemDragTest, APictureTakesTheScaleOfTheWindowItIsPlacedIn) {
    GuiWindow* small = AddWindow("small",
                                 "(screenSize 32 32) (size 32 32)"
                                 "(field PLACE (name box) (pos 0 16) (size 16 16) (acceptClass ALL) (cells 1 1 1))");
    ASSERT_NE(small, nullptr);
    auto* box = dynamic_cast<GuiPlace*>(small->FindObject("box", kGuiKindPlace));
    GuiDynamic* sword = Picture("sword");
    ASSERT_TRUE(box && sword);
    ASSERT_EQ(Place("bag")->PlaceItem(sword), 1);
    EXPECT_EQ(sword->ScreenSize().x, 16.0f);
    ASSERT_EQ(box->PlaceItem(sword), 1);
    EXPECT_EQ(sword->ScreenSize().x, 32.0f);
    EXPECT_EQ(sword->ScreenRect().left, 0);
    EXPECT_EQ(sword->ScreenRect().right, 31);
    EXPECT_EQ(sword->ScreenRect().bottom, 32);
    ASSERT_EQ(Place("bag")->PlaceItem(sword), 1);
    EXPECT_EQ(sword->ScreenSize().x, 16.0f) << "and back in the inventory its own size again";
}
