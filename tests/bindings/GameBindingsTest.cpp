/*
 * Calls the game's script functions from Lua and compares the globals they leave, and the engine
 * state they change, with expected values. GameBindingsTest puts the game's function group into
 * the hooks before the state is set up; the lightning and particle fixtures build on it and clear
 * their own bolts or systems before its clean-up runs. The registration test opens and closes the
 * state itself, to compare the host's names with the game's. The description line test needs no
 * script at all. Much of the state used here is process-wide, so a change that is not undone would
 * reach the tests that follow.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "actors/Ai.h"
#include "actors/GameSettings.h"
#include "bindings/DescriptLine.h"
#include "bindings/GameBindings.h"
#include "bindings/ToTable.h"
#include "collision/CDO.h"
#include "effects/ClothFunctions.h"
#include "effects/Lightning.h"
#include "effects/Particle.h"
#include "effects/ParticleFunctions.h"
#include "foundation/Local.h"
#include "graphics/CameraPath.h"
#include "script/ScriptHooks.h"
#include "support/ScriptTestFixture.h"

namespace {

// Fixture for tests that call game functions from a script. It also empties the camera path and
// the local texts, which belong to the process and outlive the Lua state.
class GameBindingsTest : public ScriptTest {
protected:
    void SetUp() override {
        // The group must be in place before the base set-up; a state registered earlier would lack
        // the game's functions.
        scriptHostHooks.functionGroups[kScriptGroupGame] = GameBindingFunctions();
        ScriptTest::SetUp();
    }
    void TearDown() override {
        // The run is ended before its points are taken away.
        camPath.Stop();
        camPath.Clear();
        localTable.Clear();
        scriptHostHooks.functionGroups[kScriptGroupGame] = {};
        ScriptTest::TearDown();
    }
};

// The game API: every function the scripts call, by family, each once.
const char* const kGameFunctionNames[] = {
    // the TO table
    "TOAdd", "TOSort", "TOFind",
    // object lookups and the method call
    "Object", "Hidden", "Object3D", "Actor", "Reveal", "go",
    // game objects
    "CreateObject", "NewObject", "GenerateItem", "ObjectList", "MouseOverObject", "RemoveObject", "GoListRemoveAll",
    "GoListRemoveNonpersistent", "Name", "CodeName", "NameDisplay", "SetNameDisplay", "Description", "GetFileName",
    "ObjectType", "ObjectClass", "SetObjectClass", "Place", "Anim", "Rotate", "RotateToPoint", "Alpha", "GetScale",
    "SetScale", "GetBonePos", "GetBones", "BBox2D", "RenderObjects", "RenderObjectsHUD", "UpdateObjects",
    // particles, lightning, positions
    "StartParticle", "StopParticle", "ParOverCursor", "SetPartPos", "SetPartInitSpeedScale", "ParticlePos",
    "ParticleIsEnabled", "CreateLightning", "RemoveLightning", "GroundPoint", "GroundPosition", "DirToAngle",
    "AngleDist", "Explosion", "StopFrameMode",
    // files and texts
    "FDateTime", "FindDir", "CreateDirectory", "RemoveDirectory", "GetFilesList", "NameSavedGame", "SaveScreenToFile",
    "Str", "StrInFile", "strchr", "StrCmp", "CharUpper", "CharLower", "GetLetter", "SLen", "IntToShort", "ShortToInt",
    "GetIdent", "SetIdent",
    // display, fonts, video and engine flags
    "GameRender", "Flip", "ClearScene", "PlayAvi", "PlayIntroAvi", "CreateCFontSmall", "AssignCFontSmall",
    "AssignCFont", "PrintFontToFile", "BkgDwnMargin", "QZDemo", "QZEditor", "MainTheme", "TasksEnabled",
    "SetRewindCutsceneKey", "lua_setgcthreshold", "LocationExit_Walk", "ASRestoreDisabledObjects", "PlaceVector",
    "ASSaveDisabledObjects",
    // high scores and mini-games
    "AddHighScore", "AddHighScore2", "AddHighScoreFloat", "GetHighScores", "GetHighScoresFloat", "SetMiniGameAvailable",
    "GetMiniGamesAvailable",
    // location models, the standard camera and the editor brush
    "LoadModel", "LoadModelExt", "LoadCameraModel", "SetCameraClickEvent", "SetCameraActive", "ObjectPos",
    "RemoveModel", "LoadBridge", "CameraPos", "CameraDir", "CameraVUp", "CameraRx", "CameraRy", "CameraPosDir",
    "BrushSize", "BrushShape", "BrushSmooth",
    // the camera path
    "CamPathInit", "CamPathAddPoint", "CamPathChangePoint", "CamPathDelPoint", "CamPathSelectPoint",
    "CamPathDistToCurrentPoint", "CamPathCompile", "CamPathDraw", "CamPathStart", "CamPathStop", "CamPathGetPos",
    "CamPathGetDir", "CamPathSave", "CamPathLoad",
    // file names, descriptions and localised texts
    "CutFileExt", "ExtractFileExt", "ExtractFileName", "StrCutSubStr", "IsFileInDir", "GetFilesDescription",
    "FileToStr", "LocalText",
    // locations and terrain
    "TerrainLoad", "CreateNewLocation", "TerrainReLoad", "TerrainSave", "TrnMngrFree", "_Teleport", "TerrainLoaded",
    "TerrainEnableEditor", "TerrainEnableUpdate", "TerrainEnableRender", "MapEnable", "TrnPersistent", "TrnAvailable",
    "Fog", "FogMax", "BkgColor", "TerrainLightColor", "WaterColor", "SmokeColor", "ComputeLights", "TrnName",
    "TrnBioName", "TrnMusic", "MapBkgTexture", "MapBkgAlpha", "MapBkgRot90", "GetTrnId", "CreateTerrainEffect",
    "GetGroupsTxr", "SetActGroupTxr", "SaveGroup", "LoadGroup", "CountGameObjects", "SetOnLowLife", "SetOnLowEnergy",
    "SetStepSound",
    // views, display, sound and options
    "Margin3D", "ScaleWidth", "ScaleHeight", "CameraEnable", "CameraStandard", "CameraSaveNewStandardToFile",
    "CameraLoadStandardFromFile", "ScreenShot", "ActFrameTime", "GetDisplayModes", "GetDisplayMode", "SetDisplayMode",
    "Fsaa", "Gamma", "DynamicLights", "ShadowsType", "FxType", "ReloadFontTextures", "OpenALVolume", "SoundsClear",
    "Difficulty", "AutoSave", "AiWalking", "Cheat",
    // the GUI
    "AddGUI", "GUIVisible", "GUIChangeVisible", "GUIIsModal", "GUIClear", "GUISetAct", "GUIOnChangeVis", "GUISetRender",
    "GUIRender", "GUIEnableUpdate", "GUIEnableRender", "LoadCursors", "SetCursor", "SetDefCursor", "RepairMode",
    "HeroGUIVis", "HeroGUIChangeVis", "SetGUIImage", "AddFaces", "AddBalloons", "GUISetObjText", "GUIObjText",
    "GUIEditMaxWidthFactor", "GUISetActMemo", "GUIActMemoSetText", "GUIActMemoAddText", "GUIActMemoSetFont",
    "ObjEvSetOneImageAlpha", "ObjEvImageFHeight", "ObjEvGUISetVis",
    // location objects
    "PlayMDLAnim", "MDLTexture", "EnableParticle", "EnableTEObj", "EnableFxPoint", "SoundPlay", "SoundStop",
    "SoundPause", "SoundIsPlaying", "SoundFade", "AddToAcceptPath", "SubFromAcceptPath", "SetObjName", "TrnObjName",
    // developer objects and teleports
    "CreateDevObj", "SetDevObjName", "DevSoundPointVolume", "DevSoundPointReach", "DevSoundPointEnabled",
    "DevFxPointEnabled", "DevLightPointColor", "DevLightPointRange", "DevLightPointDynamic", "TeleportActive",
    "TeleportDest", "TeleportStart", "TeleportDo", "TeleportEnd", "_TeleportEnd", "TeleportQuick", "TeleportID",
    "ObjectsInArea",
    // games, saves and users
    "StartGame", "EndGame", "SaveGame", "LoadGame", "GetSaveDir", "CreateUser", "UserByDir", "ActUser", "GetUsersList",
    "GetGameInfo",
    // quests, dialogs and location lists
    "AddQuest", "AddDialogs", "ListQuests", "ListDialogs", "ReloadQuest", "ActivateQuest", "GloryQuest", "FailQuest",
    "QuestState", "ReloadDialog", "ActivateDialog", "AddTrnVisited", "ClearTrnVisited", "ListTrnVisited",
    "AddTrnAvailable", "ClearTrnAvailable", "ListTrnAvailable",
    // hero, items, shops and model data
    "TraceActor", "UseMedKit", "UseBattery", "RunMode", "FreePoints", "_WalkActivesToCursor", "GetObject3DAnimList",
    "GetObject3DFastAnimList", "AddItemsToShop", "RemoveItemsFromShop", "LoadRandomItemDefs", "AddLayers"};
// A second guard beside the list: a function added or dropped must change the table, the list of
// names and this number together, or the registration test fails.
constexpr size_t kGameFunctionCount = 300;
// Every global function of the state, by name.
std::set<std::string> GlobalFunctions() {
    // The set holds each name once, so it shows which functions exist but not whether one was
    // registered twice.
    std::set<std::string> names;
    lua4::GetGlobals(luaState);
    // A nil key starts the walk at the first entry of the globals table.
    lua4::PushNil(luaState);
    // Next takes the key off the stack and pushes the following key and its value, so the table is
    // at -2 when it is called, and the key is at -2 afterwards.
    while (lua4::Next(luaState, -2)) {
        // The key's type is checked before ToString, which turns a number into a text in place on
        // the stack and would confuse the next step of the walk.
        if (lua4::GetType(luaState, -2) == lua4::kTypeString && lua4::IsFunction(luaState, -1))
            names.insert(lua4::ToString(luaState, -2));
        // Only the value is dropped; the key has to stay on the stack for the next call of Next.
        lua4::SetTop(luaState, -2);
    }
    // The last Next took the key and pushed nothing, so this removes the globals table and leaves
    // the stack as it was found.
    lua4::SetTop(luaState, -2);
    return names;
}

// The game's functions join the script host's without a name twice: none is registered twice, none hides a
// function of the host, its libraries or the groups the engine fills, every name of the API is there and
// nothing else is.
class GameBindingRegistration : public ScriptTest {};

TEST_F(GameBindingRegistration, EveryNameOnceAndNoneShadowsTheHost) {
    // The state opened by the fixture is closed first, so that registration starts over with the
    // groups chosen here.
    CloseScripting();
    scriptHostHooks.functionGroups[kScriptGroupCollision] = CDOScriptFunctions();
    scriptHostHooks.functionGroups[kScriptGroupCloth] = ClothScriptFunctions();
    scriptHostHooks.functionGroups[kScriptGroupParticle] = ParticleScriptFunctions();
    scriptHostHooks.functionGroups[kScriptGroupSnow] = SnowScriptFunctions();
    scriptHostHooks.functionGroups[kScriptGroupRain] = RainScriptFunctions();
    // The game's group is still empty at this point, so the names collected next are those of the
    // host, the libraries and the engine's groups alone. That is what makes the comparison with
    // the game's table meaningful.
    RegisterScriptFunctions();
    RegisterClothFunctions();
    const std::set<std::string> host = GlobalFunctions();
    CloseScripting();

    // Counting by name brings out a double entry, which a look at the Lua globals could not: the
    // second registration would simply replace the first.
    std::map<std::string, int> game;
    for (const ScriptFunctionDef& def : GameBindingFunctions()) {
        ASSERT_NE(def.name, nullptr);
        // An entry without a function stops the test here, before anything registers it with Lua.
        ASSERT_NE(def.function, nullptr) << def.name;
        ++game[def.name];
    }
    for (const auto& [name, count] : game) {
        EXPECT_EQ(count, 1) << name << " is registered more than once";
        // A shared name would replace the host's function for every script without an error, so it
        // has to be caught here.
        EXPECT_EQ(host.count(name), 0u) << name << " hides a function of the script host";
    }
    const std::set<std::string> api(std::begin(kGameFunctionNames), std::end(kGameFunctionNames));
    // The set drops repeated names, so a smaller size than the array's means that the list itself
    // has one twice.
    ASSERT_EQ(api.size(), std::size(kGameFunctionNames)) << "a name is listed twice";
    ASSERT_EQ(api.size(), kGameFunctionCount);
    // The two loops check opposite directions: this one finds listed names that are not
    // registered, the next one registered names that are not listed.
    for (const std::string& name : api) EXPECT_EQ(game.count(name), 1u) << name << " is not registered";
    for (const auto& [name, count] : game) EXPECT_EQ(api.count(name), 1u) << name << " is no function of the API";

    // Registered, each is a global function of the state.
    scriptHostHooks.functionGroups[kScriptGroupGame] = GameBindingFunctions();
    // The group table alone proves nothing about the running state, so everything is registered
    // again, this time with the game's group, and the globals are read back.
    RegisterScriptFunctions();
    const std::set<std::string> all = GlobalFunctions();
    CloseScripting();
    for (const auto& [name, count] : game) EXPECT_EQ(all.count(name), 1u) << name;
    // The hooks outlive this test; left filled, they would add these functions to the states of
    // later tests.
    for (ScriptGroup group : {kScriptGroupGame, kScriptGroupCollision, kScriptGroupCloth, kScriptGroupParticle,
                              kScriptGroupSnow, kScriptGroupRain})
        scriptHostHooks.functionGroups[group] = {};
}

// The TO table files numbers under texts; after a sort they are found whatever the case of A to Z.
TEST_F(GameBindingsTest, TheToTableFindsWhatWasFiled) {
    // The table is global and may still hold entries from elsewhere, which would upset the count
    // of 5 below.
    toTable.Clear();
    // The number is cut to a whole one (1.9 is filed as 1) and a text that is no number is filed
    // as 0. A number given as the text is filed under its digits, so TOFind(12) finds 5. The
    // variable none is set to 1 first, so its nil proves that TOFind answered nil and not that the
    // variable was never assigned.
    ASSERT_EQ(Run("TOAdd(3, 'melon') TOAdd(1.9, 'Apple') TOAdd('x', 'kiwi') TOAdd(7, 'zebra') TOAdd(5, 12)\n"
                  "TOSort()\n"
                  "first = TOFind('APPLE') last = TOFind('Zebra') k = TOFind('kiwi') n = TOFind(12)\n"
                  "none = 1 none = TOFind('pear')\n"),
              0)
        << ErrorLog();
    ExpectGlobals({{"first", "1"}, {"last", "7"}, {"k", "0"}, {"n", "5"}, {"none", "nil"}});
    // A text that is no text is the argument error, not a read of nothing.
    ExpectScriptError("TOAdd(1)", "bad argument #2 to \"TOAdd\"\n");
    ExpectScriptError("TOAdd(1, {})", "bad argument #2 to \"TOAdd\"\n");
    ExpectScriptError("TOFind()", "bad argument #1 to \"TOFind\"\n");
    ExpectScriptError("TOFind(nil)", "bad argument #1 to \"TOFind\"\n");
    // The failed calls must add nothing, so the count is still that of the five entries filed
    // above.
    EXPECT_EQ(toTable.Count(), 5);

    // Full at 100000 entries: the next is left out.
    toTable.Clear();
    // Filled directly with "e0" to "e99999", each filed with its own number, so the table is
    // exactly full before the script adds one more.
    for (int i = 0; i < ToTable::kMaxEntries; ++i) toTable.Add(i, "e" + std::to_string(i));
    // Finding 'e99999' with its number shows that the refused entry did not push out the last one
    // accepted.
    ASSERT_EQ(Run("TOAdd(-1, 'late') TOSort() late = 1 late = TOFind('late') e = TOFind('e99999')\n"), 0) << ErrorLog();
    ExpectGlobals({{"late", "nil"}, {"e", "99999"}});
    EXPECT_EQ(toTable.Count(), ToTable::kMaxEntries);
    // The hundred thousand entries are dropped so that no later test meets a full table.
    toTable.Clear();
}

// A quoted name ends at a closing quote followed by a blank, an unquoted one at the first blank.
// That one blank is the separator and the rest is kept as it stands, so "x  two blanks" gives "
// two blanks". A line with nothing after the blank is not split.
TEST(DescriptLine, SplitsANameAndItsDescription) {
    struct Case {
        // std::string and not a C string, so that the last case can carry zero bytes: its 7 bytes
        // split into "n\0m" and "d\0e".
        std::string line;
        bool split;
        std::string name;
        std::string description;
    };
    const Case cases[] = {
        {"\"My Save 1.SAV\" The forge, at dusk", true, "my save 1.sav", "The forge, at dusk"},
        {"SAVE2.sav Second  save ", true, "save2.sav", "Second  save "},
        {"A\xc3\x89.sav \xc3\x89t\xc3\xa9", true, "a\xc3\x89.sav", "\xc3\x89t\xc3\xa9"},  // A to Z only
        {"x  two blanks", true, "x", " two blanks"},
        {"\"open name text", false, "", ""},
        {"\"closed\"text", false, "", ""},
        {"\"closed\"", false, "", ""},
        {"noblank", false, "", ""},
        {"a ", false, "", ""},
        {"ab", false, "", ""},
        {std::string("n\0m d\0e", 7), true, std::string("n\0m", 3),
         std::string("d\0e", 3)},  // bytes, whatever they are
    };
    for (const Case& c : cases) {
        // Both texts are new and empty for each line, so the empty values expected of refused
        // lines also show that a failed split writes nothing.
        std::string name, description;
        EXPECT_EQ(SplitDescriptLine(c.line, &name, &description), c.split) << c.line;
        EXPECT_EQ(name, c.name) << c.line;
        EXPECT_EQ(description, c.description) << c.line;
    }
}

TEST_F(GameBindingsTest, LocalTextGivesTheTextOrNothing) {
    // The key is stored in lower case and asked for in capitals, so the lookup has to ignore case.
    localTable.Add("title.name", "The Quiet Forge");
    ASSERT_EQ(Run("a = LocalText(\"TITLE.NAME\") b = LocalText(\"missing\") c = type(go)\n"), 0) << ErrorLog();
    ExpectGlobals({{"a", "The Quiet Forge"}, {"b", "nil"}, {"c", "function"}});  // the object functions too
    ExpectScriptError("LocalText()", "bad argument #1 to \"LocalText\"");
    ExpectScriptError("LocalText({})", "bad argument #1 to \"LocalText\"");
}

// The level is any whole number a script gives (the fighters change only at 1 and 3); no value from a script
// (not a number at all, too large for an int) is cast unchecked.
TEST_F(GameBindingsTest, DifficultyTakesTheWholeNumberGiven) {
    // The level belongs to the process-wide settings, so it is kept here and put back at the end.
    const int32_t saved = gameSettings.difficulty;
    // 0/0 is not a number and becomes 0, while values beyond the int range stop at its ends.
    // Fractions are cut towards zero, so -2.9 gives -2 and not -3. The row for 0 must stay last,
    // because the calls after the loop expect to find that level.
    const std::pair<const char*, const char*> cases[] = {
        {"0/0", "0"}, {"1e30", "2147483647"}, {"-1e30", "-2147483648"},
        {"7", "7"},   {"2.9", "2"},           {"-2.9", "-2"},
        {"1", "1"},   {"\"3\"", "3"},         {"0", "0"},
    };
    for (const auto& [value, answer] : cases) {
        // The value is pasted in as Lua source, so 0/0 is computed by Lua and "3" arrives as a
        // text that reads as a number.
        ASSERT_EQ(Run(std::string("d = Difficulty(") + value + ")\n"), 0) << ErrorLog();
        EXPECT_EQ(Global("d"), answer) << value;
        // The answer and the stored level are checked separately, since a function could answer
        // one number and store another.
        EXPECT_EQ(gameSettings.difficulty, std::stoll(answer)) << value;
    }
    ASSERT_EQ(Run("d = Difficulty() e = Difficulty({})\n"), 0) << ErrorLog();
    ExpectGlobals({{"d", "0"}, {"e", "0"}});  // no number: the level stays and is answered
    gameSettings.difficulty = saved;
}

// The AI's walking switch answers as every flag does, 1 or nil: an options screen that shows it with "if" shows
// it off once it is off.
TEST_F(GameBindingsTest, AiWalkingAnswersOneOrNil) {
    const uint8_t saved = aiWalkingEnabled;
    // The cases expect the switch to be on at first, so it is set here whatever an earlier test
    // left.
    aiWalkingEnabled = 1;
    // The calls run from top to bottom while the table is being built, so each row sees the switch
    // as the rows above left it; moving a row changes the results. The row with pack counts the
    // answers: off must be one nil value, not an empty result.
    RunCases(
        "run({\n"
        "{\"on at first\", AiWalking(), 1},\n"
        "{\"switched off\", AiWalking(0), nil},\n"
        "{\"read while off\", AiWalking(), nil},\n"
        "{\"one answer while off\", pack(AiWalking()).n, 1},\n"
        "{\"shown by if\", (AiWalking() and 'on') or 'off', 'off'},\n"
        "{\"not a number leaves it\", AiWalking('x'), nil},\n"
        "{\"switched on\", AiWalking(2), 1},\n"
        "{\"shown by if again\", (AiWalking() and 'on') or 'off', 'on'},\n"
        "})\n");
    // AiWalking(2) has to store 1 and not the 2 it was given.
    EXPECT_EQ(aiWalkingEnabled, 1);
    aiWalkingEnabled = saved;
}

TEST_F(GameBindingsTest, TheCameraPathIsBuiltStartedAndSampled) {
    // Four points make no path; the fifth does. The first point added is where the path starts.
    ASSERT_EQ(Run("CamPathInit()\n"
                  "local i = 0\n"
                  "while i < 4 do CamPathAddPoint({x = 10 * i, y = 5, z = 0}, {x = 0, y = 0, z = 1}) i = i + 1 end\n"
                  "early = CamPathStart(0) none = CamPathGetPos(0)\n"
                  "CamPathAddPoint({x = 40, y = 20, z = 0}, {x = 0, y = 0, z = 1})\n"
                  "CamPathCompile()\n"
                  "started = CamPathStart(100)\n"
                  "p = CamPathGetPos(100) d, w = CamPathGetDir(100.5)\n"
                  "px = p.x py = p.y dz = d.z\n"
                  "CamPathStop() stopped = CamPathGetPos(101)\n"),
              0)
        << ErrorLog();
    // CamPathStart answers nil with four points and 1 with five, and without a started path
    // CamPathGetPos answers nil too.
    ExpectGlobals({{"early", "nil"}, {"none", "nil"}, {"started", "1"}, {"stopped", "nil"}});
    // Stopping ends the run but keeps the points.
    EXPECT_EQ(camPath.count, 5);
    // The point added last follows the current one, so the path runs 0, 10, 20, 30, 40 (by x).
    EXPECT_NEAR(std::stod(Global("px")), 0.0, 1e-3);
    // The path was started at time 100 and sampled at 100, so no time has passed and the position
    // is the first point, (0, 5, 0). A tolerance is used because the numbers are computed as
    // floats and read back as text.
    EXPECT_NEAR(std::stod(Global("py")), 5.0, 1e-3);
    // CamPathGetDir gives a second result beside the direction; only its presence is checked, not
    // its value.
    EXPECT_NE(Global("w"), "nil");

    // A point has to be a table with x, y and z; three loose numbers are refused at the first of
    // them.
    ExpectScriptError("CamPathAddPoint(1, 2, 3, {x = 0, y = 0, z = 1})", "bad argument #1 to \"CamPathAddPoint\"");
    ExpectScriptError("CamPathAddPoint({x = 1, y = 2, z = 3})", "bad argument #2 to \"CamPathAddPoint\"");
    ExpectScriptError("CamPathStart()", "bad argument #1 to \"CamPathStart\"");
    ExpectScriptError("CamPathGetPos(\"soon\")", "bad argument #1 to \"CamPathGetPos\"");
    // Init empties the path: nothing starts.
    ASSERT_EQ(Run("CamPathInit() again = CamPathStart(0)\n"), 0);
    ExpectGlobals({{"again", "nil"}});
    // The count returns to 0, so the five points from before cannot start a path again.
    EXPECT_EQ(camPath.count, 0);
}

}  // namespace

namespace {

// Fixture for tests that make bolts. Bolts and their id counter are process-wide, so both are
// reset after each test.
class LightningBindingsTest : public GameBindingsTest {
protected:
    void TearDown() override {
        RemoveLightningBolts(-1);
        // Without this the ids would go on from the last test, while the tests expect their first
        // bolt to be 1.
        lightningBolts.lastId = 0;
        GameBindingsTest::TearDown();
    }
};

TEST_F(LightningBindingsTest, BoltsAreMadeByIdAndRemovedOneOrAll) {
    // The ids count up from 1. Removing 99, which names no bolt, is no error and leaves the others
    // alone.
    ASSERT_EQ(Run("a = CreateLightning({x = 0, y = 0, z = 0}, {x = 20, y = 0, z = 0})\n"
                  "b = CreateLightning({x = 0, y = 0, z = 0}, {x = 0, y = 10, z = 0}, 2, nil, 500, 4, 5)\n"
                  "RemoveLightning(a) RemoveLightning(99)\n"),
              0)
        << ErrorLog();
    ExpectGlobals({{"a", "1"}, {"b", "2"}});
    ASSERT_EQ(lightningBolts.bolts.size(), 1u);
    const LightningBolt* bolt = lightningBolts.Find(2);
    ASSERT_NE(bolt, nullptr);
    // A bolt has one point more than it has segments: 10 / 5 = 2 segments, so 3 points.
    EXPECT_EQ(bolt->pointCount, 3);  // 10 long in segments of 5
    EXPECT_FLOAT_EQ(bolt->third, 2);
    // The script asked for 500, which is held to 100.
    EXPECT_FLOAT_EQ(bolt->fifth, 100);
    // The script gave no colour, so this is the default.
    EXPECT_EQ(bolt->color, 0x7FFFFFFFu);
    ASSERT_EQ(Run("RemoveLightning()\n"), 0) << ErrorLog();
    EXPECT_TRUE(lightningBolts.bolts.empty());
}

// Optional arguments of another type keep their defaults; a bolt has 256 points at most; -1 and no argument
// both remove every bolt.
TEST_F(LightningBindingsTest, DefaultsCapsAndRemovingEveryBolt) {
    ASSERT_EQ(
        Run("a = CreateLightning({x = 0, y = 0, z = 0}, {x = 20, y = 0, z = 0}, 'x', {}, 'y', {}, 0.01, 'red')\n"
            "b = CreateLightning({x = 0, y = 0, z = 0}, {x = 0, y = 10, z = 0}, 1, nil, 1, 1, 1, RGBA(1, 0, 0, 1))\n"),
        0)
        << ErrorLog();
    const LightningBolt* a = lightningBolts.Find(1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->pointCount, 256) << "2000 segments asked, 255 made";
    EXPECT_FLOAT_EQ(a->third, 1);
    EXPECT_FLOAT_EQ(a->fifth, 10);
    EXPECT_EQ(a->color, 0x7FFFFFFFu) << "a text is no colour: the default stays";
    EXPECT_EQ(a->textures, nullptr) << "a table names no texture";
    const LightningBolt* b = lightningBolts.Find(2);
    ASSERT_NE(b, nullptr);
    // RGBA takes red first, but the packed value has alpha in the top byte and red next, so opaque
    // red is FF, FF, 00, 00.
    EXPECT_EQ(b->color, 0xFFFF0000u);
    ASSERT_EQ(Run("c = CreateLightning({x = 0, y = 0, z = 0}, {x = 0, y = 10, z = 0}, 1, 5)\n"), 0) << ErrorLog();
    // Ids are not used again while the bolts exist, so the third one made is found under 3.
    const LightningBolt* c = lightningBolts.Find(3);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->textures, nullptr) << "a number names the texture as its text";
    ASSERT_EQ(Run("RemoveLightning(-1)\n"), 0) << ErrorLog();
    EXPECT_TRUE(lightningBolts.bolts.empty());
    // A new bolt is made first, or the empty list would prove nothing about the call without an
    // argument.
    ASSERT_EQ(Run("CreateLightning({x = 0, y = 0, z = 0}, {x = 1, y = 0, z = 0}) RemoveLightning()\n"), 0);
    EXPECT_TRUE(lightningBolts.bolts.empty());
    // Only a number or no argument at all is accepted; a word is not taken to mean every bolt.
    ExpectScriptError("RemoveLightning('all')", "bad argument #1 to \"RemoveLightning\"");
    // A nil id (a variable never set) is no number either: the bolts stay.
    ASSERT_EQ(Run("CreateLightning({x = 0, y = 0, z = 0}, {x = 1, y = 0, z = 0})\n"), 0) << ErrorLog();
    // A nil that is passed counts as an argument, unlike an empty pair of brackets.
    // RemoveLightning() clears the list, RemoveLightning(nil) is an error.
    ExpectScriptError("RemoveLightning(nil)", "bad argument #1 to \"RemoveLightning\"");
    EXPECT_EQ(lightningBolts.bolts.size(), 1u);
}

// The points of a bolt come from its length divided by the segment length, so neither may be zero.
// Equal ends are blamed on the second point, argument 2, and a segment of 0 on argument 7.
TEST_F(LightningBindingsTest, ABoltWithoutLengthOrSegmentIsAnArgumentError) {
    ExpectScriptError("CreateLightning({x = 1, y = 1, z = 1}, {x = 1, y = 1, z = 1})",
                      "bad argument #2 to \"CreateLightning\"");
    ExpectScriptError("CreateLightning({x = 0, y = 0, z = 0}, {x = 9, y = 0, z = 0}, 1, nil, 10, 3, 0)",
                      "bad argument #7 to \"CreateLightning\"");
    ExpectScriptError("CreateLightning(1)", "bad argument #1 to \"CreateLightning\"");
    // The arguments are refused before anything is added, so no half-made bolt stays in the list.
    EXPECT_TRUE(lightningBolts.bolts.empty());
}

}  // namespace

namespace {

// The particle systems CreatePartEffect registers, driven by their ids from a script.
class ParticleBindingsTest : public GameBindingsTest {
protected:
    void SetUp() override {
        // CreatePartEffect comes from the particle group and not from the game's, so both groups
        // must be in the hooks before the state is set up.
        scriptHostHooks.functionGroups[kScriptGroupParticle] = ParticleScriptFunctions();
        GameBindingsTest::SetUp();
        // A small generator description that the test's script names as g.txt when it creates its
        // system.
        ScratchDirectory::Write("g.txt",
                                "generator\nflow , 0 , 0 , 20\ninitvel , 0 , 0 , 10 , 10\nradius , 0 , 0 , 1\n");
    }
    void TearDown() override {
        // The systems are process-wide and would otherwise still be there, with their ids, when
        // the next test starts.
        ClearParticleSystems();
        GameBindingsTest::TearDown();
        scriptHostHooks.functionGroups[kScriptGroupParticle] = {};
    }
};

TEST_F(ParticleBindingsTest, AScriptStartsMovesScalesAndStopsASystemById) {
    // The script stops the system before starting it, so the two answers show both changes
    // whatever state a new system has. id stays a Lua global, and the later chunks go on using it.
    ASSERT_EQ(Run("id = CreatePartEffect('g.txt', {x = 1, y = 2, z = 3})\n"
                  "StopParticle(id) first = ParticleIsEnabled(id)\n"
                  "StartParticle(id) started = ParticleIsEnabled(id)\n"
                  "SetPartPos(id, {x = 5, y = -6, z = 7}) p = ParticlePos(id) px = p.x py = p.y pz = p.z\n"
                  "SetPartInitSpeedScale(id, 2.5)\n"),
              0)
        << ErrorLog();
    ExpectGlobals({{"id", "1"}, {"first", "nil"}, {"started", "1"}, {"px", "5"}, {"py", "-6"}, {"pz", "7"}});
    // The system is also read from the engine's side, to show that the script's calls reached the
    // object itself and not only the answers.
    ParticleSystem* system = ParticleSystemById(1);
    ASSERT_NE(system, nullptr);
    ASSERT_NE(system->generator, nullptr);
    EXPECT_FLOAT_EQ(system->generator->speedScale, 2.5f);
    // -1 marks a system without an end time.
    EXPECT_EQ(system->stopTime, -1) << "without seconds it emits until stopped";
    // A stop takes effect at once, even while a time limit is set.
    ASSERT_EQ(Run("StartParticle(id, 0.5) StopParticle(id) stopped = ParticleIsEnabled(id)"), 0) << ErrorLog();
    ExpectGlobals({{"stopped", "nil"}});
    ASSERT_EQ(Run("StartParticle(id, 0.5)"), 0);
    // The seconds given replace the earlier -1. 0.5 is exact in binary, so a plain comparison is
    // enough.
    EXPECT_EQ(system->stopTime, 0.5);

    // An id that names no system changes nothing: enabled, at the origin.
    ASSERT_EQ(Run("StopParticle(99) SetPartPos(99, {x = 1, y = 1, z = 1}) StartParticle(99)\n"
                  "unknown = ParticleIsEnabled(99) q = ParticlePos(99) qx = q.x\n"),
              0)
        << ErrorLog();
    // An unknown id is answered like a system that is enabled and stands at the origin, so a
    // script cannot use ParticleIsEnabled to learn whether an id exists.
    ExpectGlobals({{"unknown", "1"}, {"qx", "0"}});
    ExpectScriptError("StartParticle()", "bad argument #1 to \"StartParticle\"");
    ExpectScriptError("StopParticle('one')", "bad argument #1 to \"StopParticle\"");
    ExpectScriptError("SetPartPos(1, 5)", "bad argument #2 to \"SetPartPos\"");
    ExpectScriptError("SetPartInitSpeedScale(1, {})", "bad argument #2 to \"SetPartInitSpeedScale\"");
    ExpectScriptError("ParticlePos()", "bad argument #1 to \"ParticlePos\"");

    // Zero seconds: the system stops emitting at the next update of the particle systems.
    ASSERT_EQ(Run("StartParticle(id, 0) before = ParticleIsEnabled(id)"), 0) << ErrorLog();
    // The time limit is applied by the update and not by the script function, which is why the
    // answer changes only after this call.
    UpdateParticleSystems();
    ASSERT_EQ(Run("after = ParticleIsEnabled(id)"), 0) << ErrorLog();
    ExpectGlobals({{"before", "1"}, {"after", "nil"}});
}

}  // namespace
