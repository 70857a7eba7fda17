// The identify, repair, charge and buy dialogs over real items and an actor of a real location: what the
// repair and charge plans offer for the money, the rows and their colours drawn and read back, the "now"
// row chosen by synthetic clicks paying the price and performing the service, Esc, the place at the mouse
// inside the screen, and a choice made after the item or the actor went changing nothing.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actors/Actors.h"
#include "gui_game/ItemPlaces.h"
#include "gui_game/ItemServiceDialogs.h"
#include "gui_kit/GuiLabel.h"
#include "items/HiTech.h"
#include "items/ItemGenerator.h"
#include "items/Items.h"
#include "location/Location.h"
#include "objects/GoList.h"
#include "support/GuiFixture.h"
#include "support/PanelHooks.h"

namespace {

using synthetic::Button;
using synthetic::Key;
using synthetic::Motion;

// Both are 24-bit red-green-blue values as RowPixels compares them: a price row is drawn in the
// first when the actor can pay it and in the second when he cannot.
constexpr uint32_t kBlue = 0xAABBFF, kRed = 0xFF5555;

// Gives each test one actor in a current location, an inventory window with a four-cell bag, and a
// font and texts that let drawn rows be checked by pixels. Tests open a dialog, find it again with
// Dialog, and act on it through synthetic frames rather than by calling its methods.
class ItemServiceDialogsTest : public GuiManagerTest {
protected:
    void SetUp() override {
        GuiManagerTest::SetUp();
        testsupport::FillPanelHooks();
        UseDigitFont();
        // The frame every dialog copies: a quarter scale on the 64-pixel screen, over the other windows.
        ScratchDirectory::Write("data/gui/sizeable.gui", "(name sizeable) (screenSize 256 256) (renderLevel 5)");
        ASSERT_NE(gui.CreateWindow("data\\gui\\sizeable.gui", "GuiSizeable", true), nullptr);
        inventory = AddWindow("inv",
                              "(size 64 64) (field PLACE (name bag) (pos 0 16) (size 64 16) (acceptClass ALL)"
                              " (cells 4 1 1 1 1 1))");
        ASSERT_NE(inventory, nullptr);
        bag = dynamic_cast<GuiPlace*>(inventory->FindObject("bag", kGuiKindPlace));
        ASSERT_NE(bag, nullptr);
        // One picture is 16 x 16 pixels, so it fills one cell of the 64 x 16 bag and the bag holds
        // four items at most.
        const std::string picture = " (guiObject (size 16 16))\n";
        ScratchDirectory::Write("data/items/cell.item", "(itemType BATTERY)" + picture);
        ScratchDirectory::Write("data/items/sword.weapon", "(itemType WEAPON_HIT_SWORD1)" + picture);
        ScratchDirectory::Write("data/items/scanner.hiTech", "(itemType HITECH)" + picture);
        location = std::make_unique<Location>();
        SetCurrentLocation(location.get());
        // The location's list holds the actor from Add onwards. The fixture keeps a plain pointer
        // and never deletes it itself.
        actor = new Actor();
        location->Objects()->Add(actor, -1);
        // The price is a global that a test may overwrite, so it is kept here and put back in
        // TearDown. Otherwise later tests would see the changed value.
        savedIdentifyPrice = identifyPrice;
        // Texts of digits, which the test font draws.
        const std::pair<const char*, const char*> texts[] = {{"c.cancel", "0"},
                                                             {"c.identifyNow", "11"},
                                                             {"c.repairNow", "22"},
                                                             {"c.chargeNow", "33"},
                                                             {"c.buy", "44"},
                                                             {"c.identifyValue", "5"},
                                                             {"c.repairValue", "6"},
                                                             {"c.chargeValue", "7"},
                                                             {"c.buyValue", "8"},
                                                             {"c._repairValueTo", "%d"},
                                                             {"c._chargeValueTo", "%d"},
                                                             {"c._durablity", "%d %d"},
                                                             {"c._hiTechUsagesCount", "%d %d"}};
        // Each "now" row gets its own number (11, 22, 33, 44), so a dialog that picked the wrong
        // text shows it in the row comparison. The keys must be spelled exactly as here, since a
        // missing key gives an empty text.
        for (const auto& [key, text] : texts) localTable.Add(key, text);
    }
    void TearDown() override {
        // The windows go first, while the location and its actor still exist. The current location
        // is then unset before it is destroyed, so that no global pointer names a dead location.
        gui.Clear();
        SetCurrentLocation(nullptr);
        location.reset();
        identifyPrice = savedIdentifyPrice;
        guiViewHooks = GuiViewHooks();
        guiPanelHooks = GuiPanelHooks();
        GuiManagerTest::TearDown();
    }

    // A font of the digits and the space: each digit a 4 x 8 block of ink, 12 rows high.
    void UseDigitFont() {
        fontfix::FontImage image(128, 16);
        image.Ruler(1, 12);
        // Eleven cells of 8 pixels, closed by separators at x = 7, 15, ... 87: ten for the digits
        // and one for the space.
        for (int i = 0; i < 11; ++i) image.Separator(8 * i + 7, 1);
        // Only ten cells get ink, which leaves the eleventh blank as the space. Digit 0 covers x 2
        // to 5 and y 3 to 10, and digit 1 the same block 8 pixels further right.
        for (int i = 0; i < 10; ++i) image.Ink(8 * i + 2, 3, 8 * i + 5, 10);
        image.Write("digits.tga");
        font = std::make_unique<Font>();
        font->Load("digits.tga", "0123456789 ");
        cFont = font.get();
    }
    // The actor's batteries: one stack of n.
    void GiveBatteries(int32_t n) {
        ItemView* cells = LoadItemFile("data\\items\\cell.item");
        ASSERT_NE(cells, nullptr);
        // n may be 0, as in the case without money: the stack is still added, and the actor then
        // counts no batteries.
        cells->SetQuantity(n);
        ASSERT_GE(actor->Equipment().AddItem(cells), 0);
    }
    // A new item of the file in the actor's backpack, its picture in the bag.
    template <typename T = Item>
    T* Carried(const char* file, int32_t price) {
        auto* item = dynamic_cast<T*>(LoadItemFile(file));
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and so
        // cannot stand in a function that returns a pointer.
        EXPECT_NE(item, nullptr);
        // Both prices are set, so the costs in the tests follow from the given number and not from
        // the item's file.
        item->basePrice = item->fullPrice = price;
        // Items start identified. The identify cases switch this back on after the call.
        item->SetUnidentified(false);
        actor->Equipment().AddItem(item);
        EXPECT_EQ(bag->PlaceItem(dynamic_cast<GuiDynamic*>(item->Picture())), 1);
        return item;
    }
    // The visible dialog of the class bit.
    static GuiRowDialog* Dialog(uint32_t classBit) {
        // Null means that no such dialog is open, and tests use it as the proof of closing. Ask
        // again after each click or Esc instead of keeping the old pointer: these dialogs are
        // deleted when they close.
        for (GuiWindow* window : gui.VisibleWindows())
            if (window->IsKind(classBit)) return dynamic_cast<GuiRowDialog*>(window);
        return nullptr;
    }
    static std::vector<std::string> Texts(const GuiRowDialog& dialog) {
        std::vector<std::string> texts;
        for (const GuiRowDialog::Row& row : dialog.Rows()) texts.push_back(row.object->text);
        return texts;
    }
    // The row's middle clicked: pressed in one frame, released in the next.
    void ClickRow(const GuiRowDialog& dialog, size_t row) {
        const GuiObject* o = dialog.Rows()[row].object;
        // The middle is worked out once, before any frame runs, because the click may close the
        // dialog and take the row object with it.
        const int x = (o->ScreenRect().left + o->ScreenRect().right) / 2,
                  y = (o->ScreenRect().top + o->ScreenRect().bottom) / 2;
        ManagerFrame({Motion(x, y), Button(true, SDL_BUTTON_LEFT, x, y)});
        ManagerFrame({Button(false, SDL_BUTTON_LEFT, x, y)});
        ManagerFrame();
    }
    // The pixels of the colour inside the row's rectangle, drawn by the manager.
    int RowPixels(const GuiRowDialog& dialog, size_t row, uint32_t rgb) {
        DrawManager();
        const GuiObject* o = dialog.Rows()[row].object;
        // The count runs across the whole screen width and is limited to the row only from top to
        // bottom. The bottom line belongs to the row, hence the + 1, which matches the <= in
        // GreyPixels.
        return CountPixels(rgb, 0, o->ScreenRect().top, kSize, o->ScreenRect().bottom + 1);
    }
    // The pixels of the row drawn in a translucent grey.
    int GreyPixels(const GuiRowDialog& dialog, size_t row) {
        DrawManager();
        const GuiObject* o = dialog.Rows()[row].object;
        int n = 0;
        for (int y = o->ScreenRect().top; y <= o->ScreenRect().bottom; ++y)
            for (int x = 0; x < kSize; ++x) {
                const uint32_t p = Pixel(x, y), r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
                // Grey means three equal channels. The range 0x40 to 0x70 leaves out black and
                // white, so neither an empty background nor full white ink is counted.
                n += r == g && g == b && r >= 0x40 && r <= 0x70;
            }
        return n;
    }
    void Esc() {
        // Unlike a click, the press and the release come in the same frame. The empty frame after
        // it runs before the caller looks at the windows.
        ManagerFrame({Key(true, SDL_SCANCODE_ESCAPE), Key(false, SDL_SCANCODE_ESCAPE)});
        ManagerFrame();
    }

    std::unique_ptr<Location> location;
    Actor* actor = nullptr;
    GuiWindow* inventory = nullptr;
    GuiPlace* bag = nullptr;
    int32_t savedIdentifyPrice = 0;
};

TEST_F(ItemServiceDialogsTest, RepairAndChargePlansOfferWhatTheMoneyBuys) {
    Item* sword = Carried("data\\items\\sword.weapon", 100);
    // Half the price of 100 spread over 10 points makes 5 batteries a point, so the 7 points
    // missing from 3 cost 35. With 12 batteries 2 points are bought for 10, which reaches 5.
    sword->SetMaxDurability(10);
    auto* scanner = Carried<HiTech>("data\\items\\scanner.hiTech", 10);
    scanner->maxCharges = 5;
    // At 7 a charge, the 3 missing from 2 of 5 cost 21. Ten batteries buy one charge, because a
    // second would bring the cost to 14.
    scanner->chargeCost = 7;
    struct Case {
        const char* what;
        bool repair;
        float durability;  // the sword's; a charge case: the scanner's charges
        int32_t money;
        // False covers two outcomes that the cost tells apart: above 0 a single step is offered
        // that the money does not reach, and 0 means there is nothing to do.
        bool ok;
        int32_t value, cost;
    };
    const Case cases[] = {
        {"the whole repair paid", true, 3, 35, true, 10, 35},
        {"2 points for 10 of the 35", true, 3, 12, true, 5, 10},
        {"no money: one point, unaffordable", true, 3, 0, false, 4, 5},
        {"halves round down: 3.5 is 3", true, 3.5f, 12, true, 5, 10},
        {"whole: nothing to do", true, 10, 50, false, 10, 0},
        {"all missing charges paid", false, 2, 30, true, 5, 21},
        {"one charge for 10", false, 2, 10, true, 3, 7},
        {"no money: one charge, unaffordable", false, 2, 0, false, 3, 7},
        {"full: nothing to do", false, 5, 30, false, 5, 0},
    };
    for (const Case& c : cases) {
        ServicePlan plan;
        if (c.repair) {
            // The same two items serve all the cases, so each case sets its starting state anew
            // and does not depend on the one before.
            sword->SetDurability(c.durability);
            plan = RepairPlan(*sword, c.money, 1);
        } else {
            scanner->charges = static_cast<int32_t>(c.durability);
            plan = ChargePlan(*scanner, c.money, 1);
        }
        EXPECT_EQ(plan.ok, c.ok) << c.what;
        EXPECT_EQ(plan.value, c.value) << c.what;
        EXPECT_EQ(plan.cost, c.cost) << c.what;
    }
    sword->SetMaxDurability(0);
    EXPECT_FALSE(RepairPlan(*sword, 100, 1).ok) << "an item that does not wear";
}

TEST_F(ItemServiceDialogsTest, RowsPricesInBlueOrRedAndTheServicePaid) {
    identifyPrice = 30;
    struct Case {
        const char* what;
        uint32_t dialog;
        int32_t batteries;
        std::vector<std::string> rows;  // the item's name row left out
        bool payable;
        int32_t batteriesAfter;
    };
    const Case cases[] = {
        {"identify paid exactly", kGuiWindowIdentify, 30, {"5", "30", "11", "0"}, true, 0},
        {"identify one battery short", kGuiWindowIdentify, 29, {"5", "30", "11", "0"}, false, 29},
        {"repair: 2 points for 10", kGuiWindowRepair, 12, {"3 10", "5", "10", "22", "0"}, true, 2},
        {"repair without money: one point in red", kGuiWindowRepair, 0, {"3 10", "4", "5", "22", "0"}, false, 0},
        {"charge: 3 for 21", kGuiWindowCharge, 30, {"2 5", "7", "21", "33", "0"}, true, 9},
        {"charge: 1 for 7", kGuiWindowCharge, 10, {"2 5", "3", "7", "33", "0"}, true, 3},
    };
    for (const Case& c : cases) {
        // The bag has four cells and there are six cases, so emptying the backpack must free the
        // previous item's cell too. It also removes leftover batteries, so each case starts with
        // exactly its own number.
        actor->Equipment().DeleteBackpack();
        GiveBatteries(c.batteries);
        Item* item = nullptr;
        HiTech* scanner = nullptr;
        if (c.dialog == kGuiWindowCharge) {
            scanner = Carried<HiTech>("data\\items\\scanner.hiTech", 10);
            scanner->maxCharges = 5;
            scanner->charges = 2;
            scanner->chargeCost = 7;
            item = scanner;
        } else {
            item = Carried("data\\items\\sword.weapon", 100);
            item->SetMaxDurability(10);
            // The sword is worn in the identify cases as well, yet their expected rows hold no
            // durability: only the repair dialog shows it here.
            item->SetDurability(3);
            if (c.dialog == kGuiWindowIdentify) item->SetUnidentified(true);
        }
        ASSERT_NE(OpenItemServiceDialog(c.dialog, 32, 60, item, actor), nullptr) << c.what;
        GuiRowDialog* dialog = Dialog(c.dialog);
        ASSERT_NE(dialog, nullptr) << c.what;
        EXPECT_TRUE(dialog->IsModal() && dialog->DeletedOnClose()) << c.what;
        std::vector<std::string> rows = Texts(*dialog);
        ASSERT_EQ(rows.size(), c.rows.size() + 1) << c.what;
        // The name row is dropped before the comparison, so the indices in this vector are one
        // lower than those in dialog->Rows().
        rows.erase(rows.begin());
        EXPECT_EQ(rows, c.rows) << c.what;
        // The last three rows are the price, "now" and cancel. The - 3 finds the price in the
        // shortened vector and the + 1 makes up for the name row. With the five repair rows left
        // this gives 3 for the price and 4 for "now"; with the four identify rows it gives 2 and
        // 3.
        const size_t price = rows.size() - 3 + 1, now = price + 1;
        EXPECT_GT(RowPixels(*dialog, price, c.payable ? kBlue : kRed), 0) << c.what << ": the price's colour";
        EXPECT_EQ(RowPixels(*dialog, price, c.payable ? kRed : kBlue), 0) << c.what;
        // A service that cannot be paid gets a row that is not a button, which is why the click
        // below has no effect in those cases.
        EXPECT_EQ(dynamic_cast<GuiRowButton*>(dialog->Rows()[now].object) != nullptr, c.payable) << c.what;
        if (!c.payable) {
            EXPECT_GT(GreyPixels(*dialog, now), 0) << c.what << ": the grey text";
        }

        ClickRow(*dialog, now);
        EXPECT_EQ(actor->Equipment().CountBatteries(), c.batteriesAfter) << c.what;
        // The dialog is looked up anew, since the old pointer is dead once a paid service has
        // closed it.
        EXPECT_EQ(Dialog(c.dialog) == nullptr, c.payable) << c.what << ": a service done closes the dialog";
        if (c.dialog == kGuiWindowIdentify) {
            EXPECT_EQ(item->Unidentified() == 0, c.payable) << c.what;
        }
        if (c.dialog == kGuiWindowRepair) {
            // The 12 batteries lift the sword by 2 points, from 3 to 5. Without money it stays at
            // 3 although the dialog offered 4.
            EXPECT_FLOAT_EQ(item->Durability(), c.payable ? 5 : 3) << c.what;
        }
        if (scanner) {
            // Starting from 2 charges, 30 batteries buy all three missing ones and 10 batteries
            // buy one.
            EXPECT_EQ(scanner->charges, c.batteries == 30 ? 5 : 3) << c.what;
        }
        if (Dialog(c.dialog)) Esc();
        EXPECT_EQ(Dialog(c.dialog), nullptr) << c.what << ": Esc cancels";
    }
}

TEST_F(ItemServiceDialogsTest, LocalisedTextsThatAreNoFormatStandAsTheyAre) {
    GiveBatteries(12);
    Item* sword = Carried("data\\items\\sword.weapon", 100);
    sword->SetMaxDurability(10);
    sword->SetDurability(3);
    // Clearing drops the fixture's texts too, so the "now" and cancel rows are expected to be
    // empty below.
    localTable.Clear();
    // The row is filled with two whole numbers, and a %s would read one of them as a pointer to
    // text. Such a text must be shown unformatted.
    localTable.Add("c._durablity", "%s %d");
    // This one is a proper format for a single number, with %% standing for a percent sign: the
    // reached value 5 becomes "5%".
    localTable.Add("c._repairValueTo", "%d%%");
    ASSERT_NE(OpenItemServiceDialog(kGuiWindowRepair, 32, 60, sword, actor), nullptr);
    EXPECT_EQ(Texts(*Dialog(kGuiWindowRepair)), (std::vector<std::string>{"sword", "%s %d", "5%", "10", "", ""}));
    Esc();
    localTable.Clear();
    // The missing half point at 5 batteries a point comes to 2.5, and the price row shows it
    // rounded down.
    sword->SetDurability(9.5f);  // the whole repair: 2 batteries
    ASSERT_NE(OpenItemServiceDialog(kGuiWindowRepair, 32, 60, sword, actor), nullptr);
    EXPECT_EQ(Texts(*Dialog(kGuiWindowRepair)), (std::vector<std::string>{"sword", "", "2", "", ""}))
        << "no durability row without its text; missing keys give empty rows";
}

TEST_F(ItemServiceDialogsTest, TheDialogStandsAtTheMouseInsideTheScreen) {
    Item* sword = Carried("data\\items\\sword.weapon", 100);
    // The margin kept to the edges: 2.5 pixels on the 64-pixel screen. The checks below allow half
    // a pixel more for rounding.
    const float inside = 10 * 0.25f;  // 10 pixels of the 256-pixel design screen
    struct Case {
        const char* what;
        float x, y;
    };
    const Case cases[] = {
        {"the right edge", 64, 60}, {"the left edge", 0, 60}, {"the top", 32, 64}, {"the middle", 32, 40}};
    for (const Case& c : cases) {
        ASSERT_NE(OpenItemServiceDialog(kGuiWindowBuy, c.x, c.y, sword, actor), nullptr);
        GuiRowDialog* dialog = Dialog(kGuiWindowBuy);
        ASSERT_NE(dialog, nullptr);
        const float w = dialog->MinWidth(), h = dialog->MinHeight();
        // The window's bottom-left corner, y upward.
        const float left = dialog->PixelPos().x, bottom = dialog->PixelPos().y;
        EXPECT_GE(left, inside - 0.5f) << c.what;
        EXPECT_LE(left + w, kSize - inside + 0.5f) << c.what;
        EXPECT_LE(bottom + h, kSize - inside + 0.5f) << c.what;
        // The offset below the mouse is 10 real pixels and is checked only where the top margin
        // leaves room. With the mouse at y = 40 the bottom belongs at 30, which needs a dialog no
        // higher than 31.5 pixels.
        if (c.y - 40 * 0.25f <= kSize - h - inside) {
            EXPECT_NEAR(bottom, c.y - 40 * 0.25f, 0.5f) << c.what << ": 40 scaled pixels below the mouse";
        }
        // Centring is checked only if both sides fit. At x = 0 and x = 64 one side always crosses
        // the margin, so those cases rest on the limits above alone.
        if (c.x - w / 2 >= inside && c.x + w / 2 <= kSize - inside) {
            EXPECT_NEAR(left + w / 2, c.x, 0.5f) << c.what << ": centred on the mouse";
        }
        Esc();
    }
}

TEST_F(ItemServiceDialogsTest, AChoiceAfterTheItemOrTheActorWentChangesNothing) {
    // Enough for the whole repair at 35, so the "now" row is a live button in each case. If
    // nothing is paid, that is due to what went missing and not to a lack of money.
    GiveBatteries(100);
    struct Case {
        const char* what;
        int gone;  // 0 the item destroyed, 1 the actor removed, 2 another item dragged
    };
    const Case cases[] = {{"the item destroyed", 0}, {"the actor gone", 1}, {"another item dragged", 2}};
    for (const Case& c : cases) {
        Item* sword = Carried("data\\items\\sword.weapon", 100);
        sword->SetMaxDurability(10);
        sword->SetDurability(3);
        Item* other = Carried("data\\items\\sword.weapon", 10);
        // The dialog is opened while everything is still in place. What it was opened for
        // disappears only afterwards, between opening and choosing.
        ASSERT_NE(OpenItemServiceDialog(kGuiWindowRepair, 32, 60, sword, actor), nullptr);
        GuiRowDialog* dialog = Dialog(kGuiWindowRepair);
        ASSERT_NE(dialog, nullptr);
        const int32_t before = actor->Equipment().CountBatteries();
        Actor* removed = nullptr;
        if (c.gone == 0) {
            GuiPlace::DestroyWithItem(dynamic_cast<GuiDynamic*>(sword->Picture()));
            // Marks the item as gone, so the durability check below is skipped instead of reading
            // a destroyed object.
            sword = nullptr;
        } else if (c.gone == 1) {
            removed = actor;
            // The actor is taken off the list without being deleted, because his batteries are
            // counted below and he is put back for the next case.
            location->Objects()->Remove(actor, false);
        } else {
            ASSERT_TRUE(inventory->PickUpFromPlace(dynamic_cast<GuiDynamic*>(other->Picture())));
        }
        // Row 4 is "now": the name, durability, value and price rows come before it.
        ClickRow(*dialog, 4);
        if (removed) {
            location->Objects()->Add(removed, -1);
            actor = removed;
        }
        EXPECT_EQ(actor->Equipment().CountBatteries(), before) << c.what << ": nobody paid";
        if (sword) {
            EXPECT_FLOAT_EQ(sword->Durability(), 3) << c.what;
        }
        EXPECT_NE(Dialog(kGuiWindowRepair), nullptr) << c.what << ": the choice does nothing, the dialog stays";
        if (c.gone == 2) {
            // The dragged item goes back to its cell, so the next case starts with nothing at the
            // mouse.
            ASSERT_EQ(bag->PlaceItem(dynamic_cast<GuiDynamic*>(other->Picture())), 1);
        }
        Esc();
        EXPECT_EQ(Dialog(kGuiWindowRepair), nullptr);
        actor->Equipment().DeleteBackpack();
        // The batteries lie in the same equipment as the swords and went with them, so the next
        // case needs a new stack.
        GiveBatteries(100);
    }
}

TEST_F(ItemServiceDialogsTest, BuyingLiftsThePictureAndThePricePaid) {
    GuiWindow* shop = AddWindow("shop",
                                "(size 64 64) (field PLACE (name shelf) (pos 0 64) (size 64 16)"
                                " (acceptClass ALL) (cells 4 1 1 1 1 1))");
    ASSERT_NE(shop, nullptr);
    gui.ShowWindow(shop, true);
    auto* shelf = dynamic_cast<GuiPlace*>(shop->FindObject("shelf", kGuiKindPlace));
    GiveBatteries(100);
    // Not made with Carried, which would put the item into the actor's backpack and its picture
    // into the bag. Goods on a shelf do not belong to the buyer yet.
    auto* goods = dynamic_cast<Item*>(LoadItemFile("data\\items\\sword.weapon"));
    goods->basePrice = goods->fullPrice = 60;
    goods->SetUnidentified(false);
    auto* picture = dynamic_cast<GuiDynamic*>(goods->Picture());
    ASSERT_EQ(shelf->PlaceItem(picture), 1);
    ASSERT_NE(OpenItemServiceDialog(kGuiWindowBuy, 32, 60, goods, actor), nullptr);
    GuiRowDialog* dialog = Dialog(kGuiWindowBuy);
    EXPECT_EQ(Texts(*dialog), (std::vector<std::string>{"sword", "8", "60", "44", "0"}));
    EXPECT_GT(RowPixels(*dialog, 2, kBlue), 0);
    // Without a durability row the buy dialog has the price at 2 and "now" at 3. Paying 60 of the
    // 100 batteries leaves 40.
    ClickRow(*dialog, 3);
    EXPECT_EQ(Dialog(kGuiWindowBuy), nullptr);
    EXPECT_EQ(actor->Equipment().CountBatteries(), 40);
    EXPECT_EQ(picture->Window(), &gui.DragWindow()) << "the bought item hangs at the mouse";
    EXPECT_TRUE(shelf->pictures.empty());
    // Dropped into the bag, it is the actor's to carry; the picture's window keeps it till then.
    ASSERT_EQ(bag->PlaceItem(picture), 1);
    actor->Equipment().AddItem(goods);
}

}  // namespace
