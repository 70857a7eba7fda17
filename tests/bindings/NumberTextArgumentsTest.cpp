// A number given where a script function asks for a text counts as that text: each function of the table is
// called with a number in a text's place and must do with the number's text what it does with a text (and a
// text of digits in a number's place counts as that number).

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "actors/ActorState.h"
#include "actors/Actors.h"
#include "audio/StepSounds.h"
#include "bindings/GameBindings.h"
#include "foundation/AppState.h"
#include "graphics/CameraPath.h"
#include "location_objects/Bridge.h"
#include "location_objects/CameraModel.h"
#include "location_objects/DevObject.h"
#include "location_objects/terrain_effects/TerrainEffect.h"
#include "script/ScriptHooks.h"
#include "support/TravelFixture.h"

namespace {

using namespace travel;

class NumberTextArgumentsTest : public ::testing::Test, protected TravelWorld {
protected:
    ScratchDirectory scratch;
    std::string savedMode;

    void SetUp() override {
        scriptHostHooks.functionGroups[kScriptGroupGame] = GameBindingFunctions();
        SetUpWorld();
        ASSERT_TRUE(game.Saves().SetSaveDir("save"));
        RegisterActorClasses();
        RegisterObjectRecords();
        RegisterActorRecords();
        ScratchDirectory::Write("data/h.hero", "(model \"m\\\\post.mdl\") (hp 50)\n");
        game.LoadLocation("loc\\a.trn", 0, 0, nullptr, false);
        GameObject* hero = game.Current()->Objects()->CreateObject("data\\h.hero", nullptr, true);
        ASSERT_NE(hero, nullptr);
        game.Current()->Camera().tracedId = hero->id.Value();
        savedMode = appModeName;
    }
    void TearDown() override {
        camPath.Stop();
        camPath.Clear();
        game.ClearConfig();
        stepSounds[1] = StepSound{};
        std::strncpy(appModeName, savedMode.c_str(), sizeof appModeName - 1);
        TearDownWorld();
        scriptHostHooks.functionGroups[kScriptGroupGame] = {};
    }

    // Runs the text; answers its status, with what the script host logged on failure.
    static int Script(const std::string& text) { return lua4::DoString(luaState, text.c_str()); }
    static std::string Global(const char* name) {
        lua4::GetGlobal(luaState, name);
        const char* text = lua4::ToString(luaState, -1);
        std::string value = text ? text : "nil";
        lua4::SetTop(luaState, -2);
        return value;
    }
};

struct NumberCase {
    const char* function;
    std::string script;           // calls the function with a number for a text; sets the globals the check reads
    std::function<bool()> check;  // the number's text took effect
};

}  // namespace

TEST_F(NumberTextArgumentsTest, ANumberCountsAsItsText) {
    Location* location = game.Current();
    ScratchDirectory::Write("5", "(model m\\post.mdl)");                        // a bridge definition
    ScratchDirectory::Write("9", "(onIn \"In\") (onOut \"Out\") (quick 1)\n");  // a teleport's script file
    ScratchDirectory::Write("12/name", "Twelve");                               // a user's folder
    ScratchDirectory::Write("61", "(width 8)\n");                               // a terrain effect's definition
    ASSERT_EQ(Script("function Intro() end\n"
                     "cam = LoadCameraModel('m\\\\post.mdl')\n"
                     "placed = LoadModel('m\\\\post.mdl', 12, 0)\n"
                     "CamPathInit()\n"
                     "for i = 0, 4 do CamPathAddPoint({x = 10 * i, y = 5, z = 0}, {x = 0, y = 0, z = 1}) end\n"),
              0);
    const int devId = location->DevObjects().objects.front()->id.Value();

    const NumberCase cases[] = {
        {"SetCameraClickEvent", "SetCameraClickEvent(cam, 77) setglobal('77', function(id) clicked = id end)\n",
         [&] {
             auto* camera =
                 dynamic_cast<CameraModel*>(location->Placed().Find(PlacedObjectId{std::stoi(Global("cam"))}));
             return camera && camera->FireClickEvent() && Global("clicked") == Global("cam");
         }},
        {"LoadBridge", "bridge = LoadBridge(5)\n",
         [&] { return location->Bridges().heldBridge != nullptr && Global("bridge") == "5"; }},
        {"CamPathSave", "CamPathSave(4242)\n", [] { return std::filesystem::is_regular_file("4242"); }},
        {"CamPathLoad", "CamPathInit() CamPathLoad(4242) started = CamPathStart(0)\n",
         [&] { return camPath.count == 5 && Global("started") == "1"; }},
        {"SetObjName", "SetObjName(placed, 42) named = TrnObjName(placed)\n", [&] { return Global("named") == "42"; }},
        {"CreateDevObj", "made = CreateDevObj('teleport', 'm\\\\post.mdl', 12, 9)\n",
         [&] {
             auto* teleport = dynamic_cast<DevTeleport*>(location->DevObjects().objects.back().get());
             return Global("made") == "1" && teleport && teleport->quick;
         }},
        {"SetDevObjName", "SetDevObjName(" + std::to_string(devId) + ", 55)\n",
         [&] {
             const DevObjectView* object = location->DevObjects().Find(DevObjectId{devId});
             return object && std::string(object->GetName()) == "55";
         }},
        {"SaveGame", "saved = SaveGame(2003, 'save\\\\n.sav') title = GetGameInfo('save\\\\n.sav').name\n",
         [&] { return Global("saved") == "1" && Global("title") == "2003"; }},
        {"GetGameInfo", "name = GetGameInfo(31).name\n", [&] { return Global("name") == "31"; }},
        {"CreateUser", "dir = CreateUser(7, 0) user = UserByDir(dir, 0)\n", [&] { return Global("user") == "7"; }},
        {"UserByDir", "twelve = UserByDir(12, 0)\n", [&] { return Global("twelve") == "Twelve"; }},
        {"TrnName", "TrnName(3) trnName = TrnName()\n", [&] { return Global("trnName") == "3"; }},
        {"TrnBioName", "TrnBioName(4) bio = TrnBioName()\n", [&] { return Global("bio") == "4"; }},
        {"TrnMusic", "TrnMusic(5) music = TrnMusic()\n", [&] { return Global("music") == "5"; }},
        {"MapBkgTexture", "mapTexture = MapBkgTexture(6)\n", [&] { return Global("mapTexture") == "6"; }},
        // A number is no kind's name: no object counts.
        {"CountGameObjects", "kinds = CountGameObjects(1)\n", [&] { return Global("kinds") == "0"; }},
        // An unknown surface is -1: the variant 3 picks entry 1.
        {"SetStepSound", "SetStepSound(0, 3, 'step%d.wav', 1, 4)\n",
         [] { return stepSounds[1].pattern && std::string(stepSounds[1].pattern.get()) == "step%d.wav"; }},
        {"SetOnLowLife", "SetOnLowLife(91)\n", [&] { return location->OnLowLife().name == std::string("91"); }},
        {"SetOnLowEnergy", "SetOnLowEnergy(92)\n", [&] { return location->OnLowEnergy().name == std::string("92"); }},
        {"TerrainSave", "TerrainSave(77)\n", [] { return std::filesystem::is_regular_file("77.trn"); }},
        {"SetDefCursor", "SetDefCursor(5)\n", [] { return std::string(appModeName) == "5"; }},
        // A text of digits where a number is asked counts as that number.
        {"SetMiniGameAvailable",
         "qz_savedGamesDir = 'save' SetMiniGameAvailable('3', 9) games = GetMiniGamesAvailable()[3]\n",
         [&] { return Global("games") == "9"; }},
        {"CreateTerrainEffect", "effect = CreateTerrainEffect('TE_ANIM', 61)\n",
         [&] {
             const auto* effect = dynamic_cast<const TerrainEffect*>(
                 location->Placed().Find(PlacedObjectId{std::atoi(Global("effect").c_str())}));
             return effect && effect->fileName == "61";
         }},
        {"_Teleport", "_Teleport(21, 22)\n", [] { return game.Travel().JourneyPending(); }},
        // Last: a new game leaves the location.
        {"StartGame", "StartGame(8)\n", [] { return game.Session().StartLocation() == "8"; }},
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(Script(c.script), 0) << c.function << ": a number is refused";
        EXPECT_TRUE(c.check()) << c.function << ": the number's text took no effect";
    }
}
