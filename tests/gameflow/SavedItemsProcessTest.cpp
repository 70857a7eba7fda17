// A saved game read back by another program run: this test plays a location with a hero and a trader on the
// real device, puts the hero's items into chosen cells of its inventory with the mouse (equipment and pack),
// arms the trader and sells it an item, saves through the game manager, then starts this test program again
// as a new process that loads the save and checks what came back: the same items in the same cells, drawn
// there, the same equipment on both actors, and the trader's shelves restocked from its stock entries, as
// every start of its location does.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <tuple>
#include <vector>

#include "actors/ActorState.h"
#include "actors/Actors.h"
#include "foundation/Random.h"
#include "gameflow/GameManager.h"
#include "gameflow/WorldState.h"
#include "gui_game/HeroPanels.h"
#include "gui_game/ShopWindow.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "location/Location.h"
#include "objects/GoList.h"
#include "support/ChildWait.h"
#include "support/ItemWindowFixture.h"
#include "support/LocationFileHooks.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Set in the second process: the folder of the first, which holds the game's files and the save.
constexpr const char* kFolderVariable = "VELT_SAVED_GAME_FOLDER";
constexpr const char* kSave = "save\\round.sav";

// The hero's inventory: the pack's four cells along the top, a weapon hand at the bottom right, a body place
// for armour at the bottom left (16 x 16 cells on the 64 x 64 screen).
const char* const kHero =
    "(inventory (screenSize 64 64) (size 64 64)"
    " (field PLACE (name pMain) (pos 0 16) (size 64 16) (acceptClass ALL) (inventory 1) (cells 4 1 1 1 1 1))"
    " (field PLACE (name hand) (pos 48 64) (size 16 16) (acceptClass WEAPON_HIT) (cells 1 1 1))"
    " (field PLACE (name body) (pos 0 64) (size 16 16) (acceptClass ARMOUR_ARMOUR) (cells 1 1 1)))\n";
// The trader's shop: a shelf of two cells across the middle that takes kits and swords; each start of the
// location puts one kit on it.
const char* const kTrader =
    "(shop (name shop) (screenSize 64 64) (size 64 64)"
    " (field PLACE (name shelf) (pos 16 40) (size 32 16) (acceptClass ALL) (cells 2 1 1 1))"
    " (items 1 1 MEDKIT))\n";

class SavedItemsProcessTest : public ItemWindowTest {
protected:
    void SetUp() override {
        ItemWindowTest::SetUp();
        RegisterFactoryClasses();
        InstallLocationFileHooks();
        const char* folder = std::getenv(kFolderVariable);
        if (folder && *folder) {
            fs::current_path(folder);
            pathResolver.ForgetAll();
        } else {
            WriteGame();
        }
        // The generator is the game's, not the save's: each process reads its table.
        itemGenerator.LoadDefinitions("data\\gen.txt");
        randomTable.SetValues({0.5f});
        ASSERT_TRUE(game.Saves().SetSaveDir("save"));
    }
    void TearDown() override {
        game.FreeLocations();
        game.ClearConfig();
        itemGenerator.Clear();
        randomTable.Free();
        locationLoadHooks = LocationLoadHooks{};
        ItemWindowTest::TearDown();
    }

    // The items (each picture a square of its colour), the generator's table, the hero, the trader and an
    // empty location of 12 x 12 squares.
    static void WriteGame() {
        WriteTexture("data/gui/yellow.tga", 8, 8, [](int, int) { return 0xFFFFFF00u; });
        WriteTexture("data/gui/cyan.tga", 8, 8, [](int, int) { return 0xFF00FFFFu; });
        for (const auto& [file, keys, colour] : {std::tuple{"sword.weapon", "(itemType WEAPON_HIT_SWORD1)", "red"},
                                                 {"axe.weapon", "(itemType WEAPON_HIT_AXE)", "blue"},
                                                 {"kit.item", "(itemType MEDKIT)", "green"},
                                                 {"knife.weapon", "(itemType WEAPON_HIT_SWORD1)", "yellow"},
                                                 {"coat.armour", "(itemType ARMOUR_ARMOUR)", "white"},
                                                 {"cell.item", "(itemType BATTERY)", "cyan"}})
            delete NewItem(file, keys, colour);
        ScratchDirectory::Write("data/gen.txt", "(child MEDKIT (file \"data\\items\\kit.item\") (price 40))\n");
        ScratchDirectory::Write("data/h.hero", kHero);
        ScratchDirectory::Write("data/t.npc", kTrader);
        Location location;
        SetCurrentLocation(&location);
        location.CreateGrid(12, 12, 10, 10, 0.5f);
        location.WalkArea().Build(true);
        ASSERT_TRUE(location.Files().Save("loc\\a.trn", false));
        location.Free();
        SetCurrentLocation(nullptr);
    }

    void Frame() { Step({}); }
    // The screen after a frame, one letter for the middle of each 8 x 8 square: R, G, B, W, Y for red, green,
    // blue, white, yellow and cyan, '.' for black, '?' for anything else.
    std::string PictureMap() {
        Frame();
        DrawManager();
        std::string map;
        for (int y = 4; y < kSize; y += 8) {
            for (int x = 4; x < kSize; x += 8) {
                const uint32_t rgb = Pixel(x, y);
                map += rgb == 0xFF0000   ? 'R'
                       : rgb == 0x00FF00 ? 'G'
                       : rgb == 0x0000FF ? 'B'
                       : rgb == 0xFFFFFF ? 'W'
                       : rgb == 0xFFFF00 ? 'Y'
                       : rgb == 0x00FFFF ? 'C'
                       : rgb == 0        ? '.'
                                         : '?';
            }
            map += '\n';
        }
        return map;
    }
    static Hero* TheHero() { return dynamic_cast<Hero*>(game.GetHero()); }
    static Npc* TheTrader() {
        GoList* objects = game.Current() ? game.Current()->Objects() : nullptr;
        for (int i = 0; objects && i < objects->CountActors(); ++i)
            if (auto* npc = dynamic_cast<Npc*>(objects->EntryActor(i))) return npc;
        return nullptr;
    }
    static GuiDynamic* PictureAt(const GuiWindow& panel, const char* place, int column) {
        const GuiPlace* at = PlaceOf(panel, place);
        const GuiPlace::Cell* cell = at ? at->CellAt(column, 0) : nullptr;
        return cell ? cell->pPicture : nullptr;
    }
    // The name of the item whose picture lies in that cell of the panel's place; empty for none.
    static std::string ItemIn(const GuiWindow& panel, const char* place, int column) {
        const GuiDynamic* picture = PictureAt(panel, place, column);
        return picture && picture->pItem ? std::string(picture->pItem->name) : "";
    }
    // The item files the actor carries, equipped or in its pack, in order.
    static std::vector<std::string> Carried(const Actor& actor, bool equipped) {
        std::vector<std::string> names;
        std::vector<ItemView*> items;
        actor.Equipment().CollectItems(0xFFFFFFFFu, equipped ? 1 : 2, &items, nullptr);
        for (const ItemView* item : items) names.push_back(item->name);
        std::sort(names.begin(), names.end());
        return names;
    }

    // This test program again, running only the test of the second process, in this folder; its exit status
    // (128 + the signal when one ended it) and what it printed.
    static int RunSecondProcess(const std::string& test, std::string* output) {
        const std::string self = fs::read_symlink("/proc/self/exe").string();
        const std::string filter = "--gtest_filter=SavedItemsProcessTest." + test;
        std::vector<std::string> words = {self, filter, "--gtest_also_run_disabled_tests"};
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        std::vector<std::string> variables = {std::string(kFolderVariable) + "=" + fs::current_path().string()};
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind(std::string(kFolderVariable) + "=", 0) != 0) variables.push_back(*e);
        std::vector<char*> envp;
        for (std::string& variable : variables) envp.push_back(variable.data());
        envp.push_back(nullptr);

        const std::string log = (fs::current_path() / "second.log").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) return -1;
        const int status = WaitOrKill(pid, std::chrono::seconds(120));
        *output = ScratchDirectory::Read(log);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

// The first process: the items go where the mouse puts them, one is sold to the trader, the game is saved,
// and a new process loads it.
TEST_F(SavedItemsProcessTest, ItemsSavedInChosenCellsComeBackThereInANewProcess) {
    Location* location = game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
    ASSERT_NE(location, nullptr);
    auto* hero = dynamic_cast<Hero*>(location->Objects()->CreateObject("data\\h.hero", nullptr, true));
    auto* trader = dynamic_cast<Npc*>(location->Objects()->CreateObject("data\\t.npc", nullptr, true));
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(trader, nullptr);
    hero->Place(30, 0, 30);
    trader->Place(60, 0, 60);
    location->Camera().tracedId = hero->id.Value();
    hero->OnLocationStart();
    trader->OnLocationStart();
    ASSERT_EQ(TheHero(), hero);
    ASSERT_EQ(TheTrader(), trader);

    // The trader carries a sword in hand and a kit in its pack.
    ItemView* traderSword = LoadItemFile("data\\items\\sword.weapon");
    ASSERT_NE(trader->Equipment().AttachItem(traderSword), nullptr);
    trader->Equipment().EquipWeapon(traderSword);
    ASSERT_GE(trader->Equipment().AddItem(LoadItemFile("data\\items\\kit.item")), 0);

    // The hero picks its items up: the sword and the coat go to their places, the pack fills from the left.
    auto* inventory = dynamic_cast<InventoryWindow*>(hero->InventoryPanel());
    auto* shop = dynamic_cast<ShopWindow*>(trader->ShopPanel());
    ASSERT_NE(inventory, nullptr);
    ASSERT_NE(shop, nullptr);
    for (const char* file : {"sword.weapon", "coat.armour", "kit.item", "axe.weapon", "knife.weapon"})
        ASSERT_TRUE(hero->TakeItem(LoadItemFile((std::string("data\\items\\") + file).c_str()))) << file;
    ASSERT_EQ(ItemIn(*inventory, "pMain", 0), "kit");
    ASSERT_EQ(ItemIn(*inventory, "pMain", 2), "knife");
    // The mouse moves the kit to the last cell; seven batteries take the first; the knife (worth 40) is sold
    // onto the shop's second cell for a quarter of its price.
    ASSERT_TRUE(inventory->Show());
    Drag(8, 8, 56, 8);
    ItemView* batteries = LoadItemFile("data\\items\\cell.item");
    batteries->SetQuantity(7);
    ASSERT_TRUE(hero->TakeItem(batteries));
    auto* knife = dynamic_cast<Item*>(PictureAt(*inventory, "pMain", 2)->pItem);
    ASSERT_NE(knife, nullptr);
    knife->basePrice = knife->fullPrice = 40;
    knife->SetUnidentified(false);
    Click(40, 8);
    ASSERT_TRUE(trader->OpenShop(hero));
    Click(40, 32);
    ASSERT_EQ(ItemIn(*shop, "shelf", 1), "knife");
    ASSERT_EQ(hero->Equipment().CountBatteries(), 17);
    ASSERT_EQ(PictureMap(), std::string("CCBB..GG\n"
                                        "CCBB..GG\n"
                                        "........\n"
                                        "..GGYY..\n"
                                        "..GGYY..\n"
                                        "........\n"
                                        "WW....RR\n"
                                        "WW....RR\n"));
    ASSERT_TRUE(game.SaveGame(kSave, "items", false));

    std::string output;
    const int status = RunSecondProcess("DISABLED_LoadedInThisProcess", &output);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

// The second process: the save loaded into a fresh program.
TEST_F(SavedItemsProcessTest, DISABLED_LoadedInThisProcess) {
    if (!std::getenv(kFolderVariable)) GTEST_SKIP() << "run by ItemsSavedInChosenCellsComeBackThereInANewProcess";
    ASSERT_TRUE(game.LoadGame(kSave));
    Hero* hero = TheHero();
    Npc* trader = TheTrader();
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(trader, nullptr);
    auto* inventory = dynamic_cast<InventoryWindow*>(hero->InventoryPanel());
    auto* shop = dynamic_cast<ShopWindow*>(trader->ShopPanel());
    ASSERT_NE(inventory, nullptr);
    ASSERT_NE(shop, nullptr);

    // The hero's cells as the mouse left them, its equipment and pack as they were.
    const std::pair<const char*, int> cells[] = {{"pMain", 0}, {"pMain", 1}, {"pMain", 2},
                                                 {"pMain", 3}, {"hand", 0},  {"body", 0}};
    const char* const expected[] = {"cell", "axe", "", "kit", "sword", "coat"};
    for (size_t i = 0; i < std::size(cells); ++i)
        EXPECT_EQ(ItemIn(*inventory, cells[i].first, cells[i].second), expected[i])
            << cells[i].first << " " << cells[i].second;
    ASSERT_NE(hero->Equipment().EquippedWeapon(), nullptr);
    EXPECT_EQ(std::string(hero->Equipment().EquippedWeapon()->name), "sword");
    EXPECT_EQ(Carried(*hero, true), (std::vector<std::string>{"coat", "sword"}));
    EXPECT_EQ(Carried(*hero, false), (std::vector<std::string>{"axe", "cell", "kit"}));
    EXPECT_EQ(hero->Equipment().CountBatteries(), 17) << "the seven and the knife's price";

    // The trader's own items come back; its shelves are what the location's start stocks: one kit, the knife
    // sold before the save gone with the old goods.
    ASSERT_NE(trader->Equipment().EquippedWeapon(), nullptr);
    EXPECT_EQ(std::string(trader->Equipment().EquippedWeapon()->name), "sword");
    EXPECT_EQ(Carried(*trader, true), (std::vector<std::string>{"sword"}));
    EXPECT_EQ(Carried(*trader, false), (std::vector<std::string>{"kit"}));
    EXPECT_EQ(ItemIn(*shop, "shelf", 0), "kit");
    EXPECT_EQ(ItemIn(*shop, "shelf", 1), "");

    // Drawn: the pictures in those cells, with the shop open beside the inventory.
    ASSERT_TRUE(trader->OpenShop(hero));
    EXPECT_EQ(PictureMap(), std::string("CCBB..GG\n"
                                        "CCBB..GG\n"
                                        "........\n"
                                        "..GG....\n"
                                        "..GG....\n"
                                        "........\n"
                                        "WW....RR\n"
                                        "WW....RR\n"));
}

}  // namespace
