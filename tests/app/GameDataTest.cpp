// The sample game's definitions read through the engine's own loaders, from data/ as committed: the hound an
// enemy that hears the hero and bites, on its round of the path; the apprentice a hero whose panels take the
// yard's items where they belong; the charm's shield, the layers, the effects, the random items, the
// walking-point models, the game's values and the item lines in both languages.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "actors/Actor.h"
#include "actors/Ai.h"
#include "actors/Enemy.h"
#include "actors/GameSettings.h"
#include "actors/Hero.h"
#include "actors/KillSpeak.h"
#include "actors/WalkingPath.h"
#include "app/EngineHooks.h"
#include "effects/FxAnim.h"
#include "effects/FxLight.h"
#include "effects/FxList.h"
#include "effects/ModelLayer.h"
#include "foundation/Local.h"
#include "foundation/Memory.h"
#include "foundation/Parcon.h"
#include "gameflow/GameManager.h"
#include "graphics/BitmapFile.h"
#include "graphics/BitmapOps.h"
#include "graphics/Font.h"
#include "gui_game/GuiHiTech.h"
#include "gui_game/HeroPanels.h"
#include "gui_game/ItemPlaces.h"
#include "items/HiTech.h"
#include "items/HiTechGadget.h"
#include "items/ItemGenerator.h"
#include "items/ItemText.h"
#include "items/Items.h"
#include "items/Weapon.h"
#include "location/Location.h"
#include "models/CoreModel.h"
#include "models/ModelInstance.h"
#include "objects/GameObject.h"
#include "support/ScratchDirectory.h"

namespace {

class GameDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory_symlink(std::filesystem::path(std::getenv("VELT_SOURCE_DIR")) / "data",
                                                  "data");
        InstallEngineHooks();
        RegisterFactoryClasses();
    }
    void TearDown() override { location.Objects()->Clear(); }

    template <class T>
    std::unique_ptr<T> Load(const char* file) {
        auto object = std::make_unique<T>();
        object->location = &location;
        EXPECT_TRUE(object->Load(file, false)) << file;
        return object;
    }

    ScratchDirectory scratch;
    Location location;
};

// A close-combat weapon's reach, in gaps between the fighters' outlines: its bearer walks in to the best
// distance, which is within the range it strikes from and that within the range a blow still lands at. A
// range of 0 walks the bearer onto its foe.
void ExpectReach(const WeaponView& weapon) {
    EXPECT_GT(weapon.bestAttackDist, 0);
    EXPECT_LE(weapon.bestAttackDist, weapon.attackRange);
    EXPECT_LE(weapon.attackRange, weapon.attackRangeMax);
}

TEST_F(GameDataTest, TheHoundHearsTheHeroBitesAndLeavesAnItem) {
    auto hound = Load<Enemy>("data\\objects\\hound.enemy");
    ASSERT_NE(hound->GetAi(), nullptr);
    EXPECT_EQ(hound->GetAi()->EnemyMask(), KindBitFromName("HERO"));
    EXPECT_FLOAT_EQ(hound->GetAi()->HearDist(), 160) << "out of hearing of the path's arrival on its round";
    EXPECT_FLOAT_EQ(hound->GetAi()->UpdateTime(), 0.25f);
    ASSERT_NE(hound->Equipment().StandardWeapon(), nullptr) << "the bite";
    const Weapon* bite = dynamic_cast<const Weapon*>(hound->Equipment().StandardWeapon());
    ASSERT_NE(bite, nullptr);
    EXPECT_FLOAT_EQ(bite->damageMin, 3);
    EXPECT_FLOAT_EQ(bite->damageMax, 5);
    ExpectReach(*bite);
    EXPECT_EQ(hound->Equipment().EquippedWeapon(), hound->Equipment().StandardWeapon());
    EXPECT_GT(hound->lifeScale, 1.0f) << "it stands a few of the hammer's blows, flinching";
    // Every hound leaves the smith's old tongs: no random item is rolled in their place.
    EXPECT_FLOAT_EQ(hound->Vitals().DropChance(), 0);
    ASSERT_TRUE(hound->Vitals().DropItemFile());
    EXPECT_EQ(*hound->Vitals().DropItemFile(), "data\\items\\tongs.weapon");
    EXPECT_NE(hound->DropItem(), nullptr);

    // On the path, as the engine saved it: the hound with its round of three points, walked in order.
    location.Objects()->LoadAll("data\\locations\\forge_path.dyn");
    Enemy* placed = nullptr;
    for (int i = 0; i < location.Objects()->CountActors(); ++i)
        if (auto* enemy = dynamic_cast<Enemy*>(location.Objects()->EntryActor(i))) placed = enemy;
    ASSERT_NE(placed, nullptr);
    ASSERT_NE(placed->GetAi(), nullptr);
    const WalkingPath* round = placed->GetAi()->GetWalkingPath();
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(round->Count(), 3);
    EXPECT_EQ(round->randomPoints, 0);
}

// The yard's five items, loaded as the location loads them (each takes its random item template's roll, as in
// the game), then taken by the apprentice as a click on each would: the hammer into the weapon place and into
// its hand, the charm into the first hi-tech place and its quick slot on "1", the rest into the pack.
TEST_F(GameDataTest, TheApprenticeTakesTheYardsItemsWhereTheyBelong) {
    itemGenerator.LoadDefinitions("data\\items\\random_items.txt");
    // The figures with their models, for the hammer's place in the hand; the objects go before the cache.
    struct ModelsLoaded {
        explicit ModelsLoaded(Location& where) : location(where) {
            cache.Init();
            coreModelCache = &cache;
        }
        ~ModelsLoaded() {
            location.Objects()->Clear();
            cache.Shutdown();
            coreModelCache = previous;
        }
        Location& location;
        CoreModelCache cache;
        CoreModelCache* previous = coreModelCache;
    } models(location);
    // In the yard's list, as the location holds it; the list owns it from here.
    Hero* apprentice = Load<Hero>("data\\objects\\apprentice.hero").release();
    location.Objects()->Add(apprentice, -1);
    // Three charm places, their quick slots on "1", "2" and "3".
    ASSERT_EQ(apprentice->HiTechSlots().size(), 3u);
    for (int32_t i = 0; i < 3; ++i) {
        auto* slot = dynamic_cast<GuiHiTechPlace*>(apprentice->HiTechSlots()[size_t(i)]);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->shortcut.Keys(), std::vector<int32_t>{'1' + i});
    }
    auto* quick = dynamic_cast<GuiHiTechPlace*>(apprentice->HiTechSlots()[0]);

    struct Case {
        const char* file;
        uint32_t kindBit;
        int32_t quantity;
        int32_t quantityMax;
    } cases[] = {{"data\\items\\hammer.weapon", kKindWeapon, 1, 1},
                 {"data\\items\\apron.armour", kKindArmour, 1, 1},
                 {"data\\items\\medkit.item", kKindItem, 2, 2},
                 {"data\\items\\battery.item", kKindItem, 12, 20},
                 {"data\\items\\charm.hiTech", kKindHiTech, 1, 1}};
    for (const Case& c : cases) {
        GameObject* object = location.Objects()->CreateObject(c.file, nullptr, true);
        auto* item = dynamic_cast<Item*>(object);
        ASSERT_NE(item, nullptr) << c.file;
        EXPECT_TRUE(item->kind & c.kindBit) << c.file;
        EXPECT_GE(item->Quantity(), c.quantity) << c.file;
        EXPECT_LE(item->Quantity(), c.quantityMax) << c.file;
        EXPECT_TRUE(apprentice->TakeItem(item)) << c.file;
        EXPECT_EQ(item->Owner(), apprentice) << c.file;
        EXPECT_EQ(item->location, nullptr) << c.file << " left the ground";
    }
    ASSERT_NE(apprentice->Equipment().EquippedWeapon(), nullptr);
    EXPECT_STREQ(apprentice->Equipment().EquippedWeapon()->name, "hammer");
    ASSERT_NE(apprentice->Equipment().EquippedWeapon()->AsWeapon(), nullptr);
    ExpectReach(*apprentice->Equipment().EquippedWeapon()->AsWeapon());
    // In the hand: the hammer's model hangs from the apprentice's right grip (without a grip for its item
    // type it would be carried unseen).
    ASSERT_NE(apprentice->Model(), nullptr);
    ASSERT_NE(apprentice->Equipment().WeaponAttachment(), nullptr);
    EXPECT_NE(apprentice->Equipment().WeaponAttachment()->parentBone, nullptr);
    EXPECT_EQ(apprentice->Equipment().WeaponAttachment()->parentBone, apprentice->Model()->FindBone("grip_r"));
    auto* charm = dynamic_cast<HiTech*>(quick->FirstItem());
    ASSERT_NE(charm, nullptr) << "the charm shows in the quick slot";
    EXPECT_EQ(charm->GadgetType(), kGadgetShield);

    // A bite's worth of life lost, then one of the two medkits.
    apprentice->Stats().SetHp(apprentice->Stats().ActHpMax() / 2);
    ASSERT_TRUE(apprentice->Stats().UseMedKit());
    EXPECT_FLOAT_EQ(apprentice->Vitals().Hp(), apprentice->Stats().ActHpMax());
    std::vector<ItemView*> kits;
    ASSERT_EQ(apprentice->Equipment().CollectItems(kItemMedkit, 2, &kits, nullptr), 1);
    EXPECT_EQ(kits[0]->Quantity(), 1);
    // The last kit goes, and its picture with it: none of the inventory's places shows it any more (it stayed,
    // linked to the freed kit, and was never freed). The hero's other items free theirs as the list deletes
    // the hero, which the sanitizer build checks.
    const auto* shownIn = dynamic_cast<InventoryWindow*>(apprentice->InventoryPanel());
    ASSERT_NE(shownIn, nullptr);
    const auto showing = [shownIn](const ItemView* item) {
        int count = 0;
        for (const GuiPlace* place : shownIn->Places())
            for (const GuiDynamic* picture : place->pictures) count += picture->pItem == item;
        return count;
    };
    const ItemView* lastKit = kits[0];
    ASSERT_EQ(showing(lastKit), 1);
    apprentice->Stats().SetHp(apprentice->Stats().ActHpMax() / 2);
    ASSERT_TRUE(apprentice->Stats().UseMedKit());
    EXPECT_EQ(showing(lastKit), 0);
    itemGenerator.Clear();
}

TEST_F(GameDataTest, LayersEffectsRandomItemsAndWalkPointsLoad) {
    ModelLayerLibrary layers;
    layers.LoadList("data\\layers\\", "layers.txt");
    const ModelLayer* shield = layers.Find("shield");
    ASSERT_NE(shield, nullptr);
    EXPECT_GT(shield->colour >> 24, 0u) << "a see-through tint";
    EXPECT_FLOAT_EQ(shield->timeStart, 0.4f);
    EXPECT_NE(layers.Find("poss"), nullptr);

    FxList effects;
    std::unique_ptr<Fx> flash(effects.CreateFx("data\\fx_class\\hound\\hit_flash.fxanim", false));
    auto* anim = dynamic_cast<FxAnim*>(flash.get());
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->frames.Count(), 4);
    EXPECT_LT(anim->lifeTime, 0.5f) << "a flash, not an effect that stays";
    std::unique_ptr<Fx> embers(effects.CreateFx("data\\fx_class\\forge\\embers.fxlight", false));
    auto* light = dynamic_cast<FxLight*>(embers.get());
    ASSERT_NE(light, nullptr);
    EXPECT_TRUE(light->blink);
    EXPECT_FLOAT_EQ(light->settings.range, 260);
    for (const char* file :
         {"data\\fx_class\\fight\\sparks.fxparticle", "data\\fx_class\\hiTech\\poss\\poss_tech.fxstech"}) {
        std::unique_ptr<Fx> fx(effects.CreateFx(file, false));
        EXPECT_NE(fx, nullptr) << file;
    }

    ItemGenerator generator;
    generator.LoadDefinitions("data\\items\\random_items.txt");
    bool made[2] = {false, false};
    for (int i = 0; i < 40; ++i) {
        std::unique_ptr<Item> item(generator.Generate(0.5f, nullptr, 1.0f, 0, nullptr, -1.0f, 1.0f));
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->ItemType() == kItemMedkit || item->ItemType() == kItemBattery) << item->ItemType();
        made[item->ItemType() == kItemBattery] = true;
    }
    EXPECT_TRUE(made[0] && made[1]) << "both kinds come up";
    // The smith's old tongs, asked for by name: worn, their virtue hidden, and worn enough that mending them
    // costs something (a repair that costs nothing is not offered), whatever wear they roll.
    for (int i = 0; i < 40; ++i) {
        std::unique_ptr<Item> tongs(
            generator.Generate(0.5f, nullptr, 1.0f, 0, "data\\items\\tongs.weapon", -1.0f, 1.0f));
        ASSERT_NE(tongs, nullptr);
        EXPECT_LT(tongs->Durability(), tongs->MaxDurability());
        EXPECT_TRUE(tongs->Unidentified());
        EXPECT_GE(tongs->RepairCost(), 1) << tongs->Durability() << " of " << tongs->MaxDurability();
    }

    EXPECT_TRUE(LoadWalkPointMarker("data\\models\\dev\\walk_point\\walk_point.mdl"));
    EXPECT_TRUE(LoadWalkPointDirModel("data\\models\\dev\\walk_point\\walk_point_a.mdl"));
    EXPECT_NE(WalkPointModel(true), WalkPointModel(false));
    FreeWalkPointMarkers();
}

TEST_F(GameDataTest, TheGamesValuesAndItemLinesInBothLanguages) {
    Parcon config;
    ASSERT_TRUE(config.Parse("data\\config\\config.txt", false));
    const GameSettings saved = gameSettings;
    ReadGameSettings(config.root);
    EXPECT_FLOAT_EQ(gameSettings.expLevel1, 30);
    EXPECT_EQ(gameSettings.difficulty, 2);
    EXPECT_EQ(killSpeak.format, "data\\sounds\\speak\\kill%d.wav");
    EXPECT_EQ(killSpeak.sampleMax, 2);
    gameSettings = saved;
    killSpeak.Clear();

    // Each line an item shows, with the arguments the engine hands it.
    const struct {
        const char* key;
        const char* kinds;
    } lines[] = {{"c._req", "si"},       {"c._addProp", "is"},           {"c._subProp", "is"},
                 {"c._durablity", "ii"}, {"c._damage1", "ii"},           {"c._damage2", "ii"},
                 {"c._armour", "i"},     {"c._hiTechUsagesCount", "ii"}, {"c._hiTechEnergyOnRun", "i"}};
    for (const char* language : {"data\\local\\strings.txt", "data\\local\\pl\\strings.txt"}) {
        localTable.Clear();
        localTable.Load(language);
        for (const auto& line : lines)
            EXPECT_NE(CheckedItemFormat(line.key, line.kinds, true), nullptr) << language << " " << line.key;
        for (const char* key : {"msg.newLevel", "msg.cantTeleportHere", "obDyn.hammer", "obDyn.apron", "obDyn.medkit",
                                "obDyn.battery", "obDyn.charm", "obDyn.hound"})
            EXPECT_NE(localTable.Get(key, true), nullptr) << language << " " << key;
    }
    localTable.Clear();
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A font's character list as the scripts give it (data/lua_scripts/font_chars.lua): a Lua string with
// decimal escapes, named by its global; empty when the file lacks it.
std::string FontCharacters(const char* global) {
    const std::string listFile = ReadFile("data/lua_scripts/font_chars.lua");
    const std::string start = std::string("\n") + global + " = \"";
    const size_t open = listFile.find(start);
    if (open == std::string::npos) return "";
    std::string characters;
    for (size_t i = open + start.size(); i < listFile.size() && listFile[i] != '"'; ++i) {
        if (listFile[i] != '\\') {
            characters += listFile[i];
            continue;
        }
        size_t digits = 0;
        int code = 0;
        while (digits < 3 && std::isdigit(static_cast<unsigned char>(listFile[i + 1 + digits])))
            code = code * 10 + (listFile[i + 1 + digits++] - '0');
        characters += static_cast<char>(code);
        i += digits;
    }
    return characters;
}

// Every character a player can be shown has a glyph in the game's font: the texts of both languages (their
// formats' conversions left out: those draw digits or other texts), the talks' and tasks' files, and every
// text the windows name. A missing glyph draws as nothing (an options button once showed a blank "+").
TEST_F(GameDataTest, EveryCharacterTheTextsUseHasAGlyph) {
    namespace fs = std::filesystem;
    const auto read = [](const fs::path& path) { return ReadFile(path); };
    const std::string characters = FontCharacters("forgeFontChars");
    ASSERT_FALSE(characters.empty());
    Font font;
    font.Load("data\\fonts\\forge_small.tga", characters.c_str());

    std::string missing;
    int checked = 0;
    const auto check = [&](const std::string& where, const std::string& text) {
        static const std::regex conversion("%[-+ #0]*[0-9]*(\\.[0-9]+)?[dis%]");
        const std::string shown = std::regex_replace(text, conversion, "");
        for (char c : shown) {
            const auto code = static_cast<unsigned char>(c);
            if (code == '\n' || code == '\r' || code == '\t') continue;
            ++checked;
            const Glyph* glyph = font.FindGlyph(code);
            if (!glyph || glyph->width == 0) missing += where + ": '" + c + "' in \"" + text + "\"\n";
        }
    };
    const std::regex windowText("\\(text ([^ )]+)\\)");
    for (const char* folder : {"data/local/", "data/local/pl/"}) {
        localTable.Clear();
        localTable.Load((std::string(folder) + "strings.txt").c_str());
        for (const LocalPair& pair : localTable.Pairs()) check(pair.key, pair.text);
        for (const char* kind : {"dialogs", "quests"})
            for (const auto& entry : fs::directory_iterator(fs::path(folder) / kind))
                if (entry.path().extension() == ".txt") check(entry.path().string(), read(entry.path()));
        for (const auto& entry : fs::directory_iterator("data/gui")) {
            if (!entry.is_regular_file()) continue;
            const std::string window = read(entry.path());
            for (std::sregex_iterator at(window.begin(), window.end(), windowText), end; at != end; ++at)
                EXPECT_NE(localTable.Get((*at)[1].str().c_str(), true), nullptr)
                    << folder << ": " << entry.path() << " names the text " << (*at)[1];
        }
    }
    localTable.Clear();
    EXPECT_EQ(missing, "");
    EXPECT_GT(checked, 1000) << "the texts were read";
}

// The windows' font is the small font's letters twice over: every glyph twice as wide, lines twice as high,
// so that the windows, which write at half their former sizes, show the same words in the same room, while the
// engine's own boxes and labels, written at fixed fractions of the windows' font, grow readable. Each glyph
// starts on an even pixel, so that at half size it is drawn from the texture's next smaller level pixel for
// pixel, as sharp as the small font.
TEST_F(GameDataTest, TheWindowsFontIsTheSmallFontAtTwiceItsSizeOnEvenPixels) {
    const std::string small = FontCharacters("forgeFontChars"), windows = FontCharacters("forgeGuiFontChars");
    ASSERT_FALSE(small.empty());
    ASSERT_FALSE(windows.empty()) << "the windows' character list";
    Font smallFont, windowsFont;
    smallFont.Load("data\\fonts\\forge_small.tga", small.c_str());
    windowsFont.Load("data\\fonts\\forge_gui.tga", windows.c_str());
    EXPECT_EQ(windowsFont.lineHeight, 2 * smallFont.lineHeight);
    int compared = 0;
    for (char c : small) {
        const auto code = static_cast<unsigned char>(c);
        const Glyph* a = smallFont.FindGlyph(code);
        const Glyph* b = windowsFont.FindGlyph(code);
        ASSERT_TRUE(a && b) << int(code);
        SCOPED_TRACE(int(code));
        EXPECT_EQ(b->width, 2 * a->width);
        EXPECT_EQ(b->left % 2, 0);
        EXPECT_EQ(b->top % 2, 0);
        ++compared;
    }
    EXPECT_EQ(compared, static_cast<int>(small.size()));
    // The scripts give the windows this font.
    const std::string menu = ReadFile("data/lua_scripts/menu.lua");
    EXPECT_NE(menu.find("CreateFont(\"data\\\\fonts\\\\forge_gui.tga\", forgeGuiFontChars)"), std::string::npos);
}

// Every "data\\..." name the definitions, effects, locations and models give is a file of data/: a picture
// named without its extension has one of the four the engine reads, and a numbered name has its first frame
// or sample. The engine passes over some missing files quietly (a sound point's loop), so this is where a
// misspelt name shows.
TEST_F(GameDataTest, EveryFileTheDataNamesExists) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const char* folder : {"objects", "items", "ai", "layers", "fx_class", "effects", "actions", "particles",
                               "config", "locations", "models"})
        for (const auto& entry : fs::recursive_directory_iterator(fs::path("data") / folder)) {
            const std::string extension = entry.path().extension().string();
            if (entry.is_regular_file() && extension != ".tga" && extension != ".bin" && extension != ".caf" &&
                extension != ".cmf" && extension != ".csf" && extension != ".box" && extension != ".col" &&
                extension != ".area" && (folder != std::string("models") || extension == ".mdl"))
                files.push_back(entry.path());
        }
    auto exists = [](std::string name) {
        for (char& c : name)
            if (c == '\\') c = '/';
        for (const char* suffix : {"", ".tga", ".bmp", ".jpg", ".vqm"})
            if (fs::is_regular_file(name + suffix)) return true;
        return false;
    };
    const std::regex quoted("\"(data\\\\[^\"]+)\"");
    int named = 0;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::sregex_iterator at(text.begin(), text.end(), quoted), end; at != end; ++at) {
            std::string name = (*at)[1];
            ++named;
            const size_t mask = name.find("%d");
            if (mask != std::string::npos) {
                const std::string first = name.substr(0, mask) + "0" + name.substr(mask + 2);
                name.replace(mask, 2, "1");
                EXPECT_TRUE(exists(first) || exists(name)) << file << " names " << (*at)[1];
            } else {
                EXPECT_TRUE(exists(name)) << file << " names " << name;
            }
        }
    }
    EXPECT_GT(named, 50) << "the names were found";
}

// Every picture of the game with an alpha channel shows something: a generator's mistake (ImageMagick's -fx
// reads a variable named r as the red channel) once left the shore's wave ring wholly transparent, and the
// engine drew its rings as nothing.
TEST_F(GameDataTest, EveryPictureWithAlphaHasSomethingToShow) {
    namespace fs = std::filesystem;
    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path("data"))) {
        if (!entry.is_regular_file() || entry.path().extension() != ".tga") continue;
        std::unique_ptr<Bitmap, void (*)(Bitmap*)> file(LoadBitmapFile(entry.path().string().c_str()),
                                                        [](Bitmap* p) { FreeMemory(p); });
        ASSERT_TRUE(file) << entry.path();
        if (file->format.alphaBits == 0) continue;
        std::unique_ptr<Bitmap, void (*)(Bitmap*)> argb(ConvertBitmap(file.get(), kPixelFormatArgb32, 0, 0),
                                                        [](Bitmap* p) { FreeMemory(p); });
        ASSERT_TRUE(argb) << entry.path();
        uint32_t most = 0;
        for (uint32_t y = 0; y < argb->sy; ++y) {
            const auto* row =
                reinterpret_cast<const uint32_t*>(argb->level[0].pPixels + size_t(y) * argb->level[0].pitch);
            for (uint32_t x = 0; x < argb->sx; ++x) most = std::max(most, row[x] >> 24);
        }
        EXPECT_GT(most, 64u) << entry.path() << " is transparent all over";
        ++checked;
    }
    EXPECT_GT(checked, 10) << "the pictures were found";
}

}  // namespace
