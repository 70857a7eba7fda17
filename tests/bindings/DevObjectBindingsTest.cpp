// Developer objects and camera models from Lua 4.0 scripts: CreateDevObj of every kind, the point settings,
// the property hooks, area handlers, mouse actions and camera models' click functions.

#include <gtest/gtest.h>

#include <utility>

#include "bindings/DevObjectBindings.h"
#include "bindings/GameBindings.h"
#include "foundation/InputFrame.h"
#include "gameflow/GameManager.h"
#include "location/Location.h"
#include "location_objects/AreaTrigger.h"
#include "location_objects/CameraModel.h"
#include "location_objects/DevArea.h"
#include "location_objects/DevLightPoint.h"
#include "location_objects/DevModel.h"
#include "location_objects/DevMouseAction.h"
#include "location_objects/DevSoundPoint.h"
#include "location_objects/DevTeleport.h"
#include "location_objects/ObjectGroup.h"
#include "objects/GoList.h"
#include "objects/Object3D.h"
#include "script/ScriptHooks.h"
#include "support/Mdl2Writer.h"
#include "support/PlacedObjectHooks.h"
#include "support/ScriptTestFixture.h"

namespace {

// Runs Lua scripts against a live Location and then checks the C++ objects those scripts created
// or changed. Set-up registers the game bindings, makes an empty location current and writes the
// model and action files that the scripts name. Handlers called back from the engine append to the
// Lua global log, which the tests read and empty between steps, so each expectation depends on
// what was taken before it. Many scripts use literal ids such as 1 and 2, which hold because a new
// location is built for each test.
class DevObjectBindingsTest : public ScriptTest {
protected:
    // The function group is filled in before the base set-up runs, so the bindings are in place
    // when the script host is prepared. The location must be current before a script creates
    // anything, since the bindings work on the current location.
    void SetUp() override {
        scriptHostHooks.functionGroups[kScriptGroupGame] = GameBindingFunctions();
        ScriptTest::SetUp();
        InstallPlacedObjectHooks();
        location = std::make_unique<Location>();
        location->CreateGrid(8, 8, 10, 10, 0.5f);
        SetCurrentLocation(location.get());
        ScratchDirectory::Write("m/dev.mdl", mdl2test::WriteMdl2({mdl2test::Rectangle("dev.tga", -1, 0, 1, 1)}));
        ScratchDirectory::Write("act/gate.txt", "(objects HERO) (funcIn \"In\") (funcOut \"Out\")\n");
        ScratchDirectory::Write("tel/gate.tel", "(onIn \"In\") (onEnd \"Out\") (active 1) (quick 1)\n");
        ScratchDirectory::Write("act/door.txt", "(onClick \"Click\") (onOver \"Over\") (other 1)\n");
        // Each handler writes one entry ending in a semicolon, so one string shows which handlers
        // ran, in what order and how often. Over tests its second argument because joining nil to
        // a string is an error in Lua; with no actor it logs nil as text instead.
        ASSERT_EQ(Run("log = ''\n"
                      "function Note(text) log = log .. text .. ';' end\n"
                      "function In(a, b) Note('in:' .. a .. ',' .. b) end\n"
                      "function Out(a, b) Note('out:' .. a .. ',' .. b) end\n"
                      "function Click(a, b) Note('click:' .. a .. ',' .. b) end\n"
                      "function Over(a, b) if b then Note('over:' .. a .. ',' .. b) else Note('over:' .. a .. ',nil') "
                      "end end\n",
                      "setup.lua"),
                  0)
            << ErrorLog();
    }
    // The current location is a plain pointer to the object owned here, so it is cleared before
    // the reset; otherwise it would dangle. The hook tables are global and go back to their
    // defaults so that later tests do not inherit them.
    void TearDown() override {
        SetCurrentLocation(nullptr);
        location.reset();
        staticModelHooks = StaticModelHooks{};
        placedModelHooks = PlacedModelHooks{};
        scriptHostHooks.functionGroups[kScriptGroupGame] = {};
        ScriptTest::TearDown();
    }
    // Reading also empties the log, so the next call returns just the entries made since this one.
    std::string TakeLog() {
        std::string text = Global("log");
        Run("log = ''\n", "clear.lua");
        return text;
    }
    // Takes the newest entry of the developer object list and casts it, giving null when it is of
    // another kind. The list must not be empty, as back() has no result then. For an area this
    // finds the area itself, because its corner registers first.
    template <class Kind>
    Kind* Last() {
        return dynamic_cast<Kind*>(location->DevObjects().objects.back().get());
    }

    std::unique_ptr<Location> location;
};

// The type names are matched without regard to case: 'Sound_Point' here and 'LIGHT_POINT' in the
// next test both work.
TEST_F(DevObjectBindingsTest, CreateDevObjMakesEveryKindWithItsModelAndName) {
    ASSERT_EQ(Run("a = CreateDevObj('point3D', 'm\\\\dev.mdl')\n"
                  "b = CreateDevObj('Sound_Point', 'm\\\\dev.mdl', 6, 'sounds\\\\none.wav', 'PLAYING')\n"
                  "c = CreateDevObj('light_point', 'm\\\\dev.mdl')\n"
                  "d = CreateDevObj('area', 'm\\\\dev.mdl', 12, 'm\\\\dev.mdl', 'act\\\\gate.txt')\n"
                  "e = CreateDevObj('mouse_action', 'm\\\\dev.mdl', 12, 'act\\\\door.txt')\n"
                  "f = CreateDevObj('path_cleaner', 'm\\\\dev.mdl')\n"
                  "g = CreateDevObj('teleport', 'm\\\\dev.mdl', 12, 'tel\\\\gate.tel')\n"
                  "h = CreateDevObj('nothing', 'm\\\\dev.mdl')\n"),
              0)
        << ErrorLog();
    // An unknown type is no script error: the call answers nil, and the script runs on.
    ExpectGlobals({{"a", "1"}, {"b", "1"}, {"c", "1"}, {"d", "1"}, {"e", "1"}, {"f", "1"}, {"g", "1"}, {"h", "nil"}});
    // The id must exist, since the result of Find is used unchecked. A null name becomes an empty
    // string, because a std::string may not be built from a null pointer.
    auto name = [&](int id) {
        const char* text = location->DevObjects().Find(DevObjectId{id})->GetName();
        return std::string(text ? text : "");
    };
    // Ids in registration order: the area's corner registers before its area.
    EXPECT_EQ(name(1), "point_1");
    EXPECT_EQ(name(2), "sound_1");
    EXPECT_EQ(name(3), "light_1");
    // The name comes from the action file: act\gate.txt gives gate_1 for the area and gate_1_0 for
    // its corner. The number is not the id, as the area called gate_1 has id 5.
    EXPECT_EQ(name(4), "gate_1_0");
    EXPECT_EQ(name(5), "gate_1");
    EXPECT_EQ(name(6), "box_door_1");
    EXPECT_EQ(name(7), "c_1");
    EXPECT_EQ(name(8), "tel_gate_1");
    auto* point = dynamic_cast<DevObject*>(location->DevObjects().Find(DevObjectId{1}));
    // The script gave no size for the point, so this is the default; the sound point below was
    // given 6.
    EXPECT_FLOAT_EQ(point->pModel->GetScale().x, 12);
    auto* sound = dynamic_cast<DevSoundPoint*>(location->DevObjects().Find(DevObjectId{2}));
    ASSERT_NE(sound, nullptr);
    EXPECT_FLOAT_EQ(sound->pModel->GetScale().y, 6);
    EXPECT_EQ(sound->soundState, kSoundPlaying);
    // The newest object's model becomes the location's current object, and the failed 'nothing'
    // call after it leaves that choice alone.
    EXPECT_EQ(location->CurrentObject(), Last<DevObject>()->pModel);

    // An area needs both its files.
    EXPECT_NE(Run("CreateDevObj('area', 'm\\\\dev.mdl')\n", "bad.lua"), 0);
    // The size in third place may be left out, so the first argument missed is the model in fourth
    // place.
    EXPECT_NE(ErrorLog().find("argument #4"), std::string::npos) << ErrorLog();
}

// A new developer object changes what is in view: the location works its view out again; a type that makes
// nothing changes nothing.
TEST_F(DevObjectBindingsTest, CreateDevObjMarksTheLocationChanged) {
    const std::pair<const char*, bool> cases[] = {
        {"CreateDevObj('point3D', 'm\\\\dev.mdl')", true},
        {"CreateDevObj('LIGHT_POINT', 'm\\\\dev.mdl', 3)", true},
        {"CreateDevObj('path_cleaner', 'm\\\\dev.mdl')", true},
        {"CreateDevObj('nothing', 'm\\\\dev.mdl')", false},
    };
    for (const auto& [call, changed] : cases) {
        // Cleared before each call, or the mark left by an earlier case would make the 'nothing'
        // case look like a change.
        location->Look().viewChanged = 0;
        ASSERT_EQ(Run(call), 0) << ErrorLog();
        EXPECT_EQ(location->Look().viewChanged != 0, changed) << call;
    }
}

TEST_F(DevObjectBindingsTest, PointSettingsReadAndChange) {
    // Settings given are stored and the resulting values returned; settings left out keep their
    // value. DevLightPointColor(1, 300) changes red alone, holding it to 255, while green and blue
    // stay 238 and 153. A function for another kind of point, such as DevSoundPointVolume on this
    // light, answers nil without an error.
    ASSERT_EQ(Run("CreateDevObj('light_point', 'm\\\\dev.mdl')\n"
                  "r, g, b = DevLightPointColor(1, 300)\n"
                  "r2, g2, b2 = DevLightPointColor(1)\n"
                  "range = DevLightPointRange(1, 80)\n"
                  "dyn = DevLightPointDynamic(1)\n"
                  "off = DevLightPointDynamic(1, 0)\n"
                  "none = DevSoundPointVolume(1, 0.5)\n"
                  "SetDevObjName(1, 'lamp')\n"
                  "SetDevObjName(1, '" +
                  std::string(40, 'x') + "')\n"),
              0)
        << ErrorLog();
    // DevLightPointDynamic answers 0 before the light is switched and nil once it is off. The
    // difference matters to scripts, because Lua 4.0 counts 0 as true and nil as false.
    ExpectGlobals({{"r", "255"},
                   {"g", "238"},
                   {"b", "153"},
                   {"r2", "255"},
                   {"range", "80"},
                   {"dyn", "0"},
                   {"off", "nil"},
                   {"none", "nil"}});
    auto* lamp = Last<DevLightPoint>();
    EXPECT_EQ(lamp->light.colour, 0xFFFFEE99u);  // alpha 255 once set
    EXPECT_TRUE(lamp->dynamicDisable);
    EXPECT_STREQ(lamp->GetName(), "lamp");  // the overlong rename was refused

    // Components held to 0..255; one that is no number at all is 0.
    ASSERT_EQ(Run("r, g, b = DevLightPointColor(1, 0/0, -5, 1e300)\n"), 0) << ErrorLog();
    ExpectGlobals({{"r", "0"}, {"g", "0"}, {"b", "255"}});
    EXPECT_EQ(lamp->light.colour, 0xFF0000FFu);
}

TEST_F(DevObjectBindingsTest, PropertyHooksAreCalledOnlyWhenDefined) {
    ASSERT_EQ(Run("CreateDevObj('point3D', 'm\\\\dev.mdl')\nCreateDevObj('path_cleaner', 'm\\\\dev.mdl')\n"), 0);
    // Find returns a general view of the object, so two casts are needed: to DevObject to reach
    // its model, then to DevModel for the call.
    auto* point =
        dynamic_cast<DevModel*>(dynamic_cast<DevObject*>(location->DevObjects().Find(DevObjectId{1}))->pModel);
    ASSERT_NE(point, nullptr);
    point->ShowProperties();  // no hook defined: nothing, no error
    EXPECT_EQ(ErrorLog(), "");
    ASSERT_EQ(Run("function C_DevPointProperties(id, name) Note('props:' .. id .. ',' .. name) end\n"
                  "function C_DevObjProperties(id, name) Note('base') end\n",
                  "hooks.lua"),
              0);
    // The same call that did nothing before now reaches the script, so the hook is looked up by
    // name at the time of the call.
    point->ShowProperties();
    dynamic_cast<DevObject*>(location->DevObjects().Find(DevObjectId{2}))->ShowProperties();  // a cleaner has none
    // C_DevObjProperties is defined too and would log 'base;', so its absence shows that the
    // cleaner did not call it.
    EXPECT_EQ(TakeLog(), "props:1,point_1;");
}

TEST_F(DevObjectBindingsTest, AnAreaCallsEachHandlerOnceAfterItsActionFileChanges) {
    ASSERT_EQ(Run("CreateDevObj('area', 'm\\\\dev.mdl', 12, 'm\\\\dev.mdl', 'act\\\\gate.txt')\n"), 0) << ErrorLog();
    auto* area = Last<DevArea>();
    ASSERT_NE(area, nullptr);
    area->AddCorners(3, 30);  // a triangle round the area's position
    // The same file is read again. Its handlers must replace those from creation, not join them,
    // or one entry into the area would log two 'in:' entries.
    area->SetActionFile("act\\gate.txt");
    auto* hero = new Object3D;
    // The action file limits the area to HERO objects, so without this kind the area would ignore
    // the object.
    hero->kind = kKindHero;
    hero->Pose().SetPositionAlone({0, 0, 0});
    const int32_t heroId = location->Objects()->Add(hero).Value();
    // Moving an object calls no handler by itself; the area compares who is inside during the
    // location's update.
    location->Update(InputFrame::Devices());
    const std::string modelId = std::to_string(area->pModel->locationId.Value());
    EXPECT_EQ(TakeLog(), "in:" + modelId + "," + std::to_string(heroId) + ";");
    // Two different ids are in play: ObjectsInArea takes the area's own developer object id, while
    // the handlers receive the id of its model in the location.
    ASSERT_EQ(
        Run("t = ObjectsInArea(" + std::to_string(area->id.Value()) + ")\nn = getn(t)\nfirst = t[1]\n", "inside.lua"),
        0)
        << ErrorLog();
    ExpectGlobals({{"n", "1"}, {"first", std::to_string(heroId).c_str()}});
    // Far outside corners laid out with 30, so the next update finds the hero gone and calls the
    // leaving handler once.
    hero->Pose().SetPositionAlone({500, 0, 500});
    location->Update(InputFrame::Devices());
    EXPECT_EQ(TakeLog(), "out:" + modelId + "," + std::to_string(heroId) + ";");
}

TEST_F(DevObjectBindingsTest, MouseActionsCallTheirHandlers) {
    ASSERT_EQ(Run("CreateDevObj('mouse_action', 'm\\\\dev.mdl', 12, 'act\\\\door.txt')\n"
                  "CreateDevObj('mouse_action', 'm\\\\dev.mdl', 12, 'act\\\\missing.txt')\n"),
              0)
        << ErrorLog();
    auto* door = dynamic_cast<DevMouseAction*>(location->DevObjects().Find(DevObjectId{1}));
    auto* missing = dynamic_cast<DevMouseAction*>(location->DevObjects().Find(DevObjectId{2}));
    ASSERT_NE(door, nullptr);
    ASSERT_NE(missing, nullptr);
    // A missing action file does not stop creation. The object still gets its name from the file
    // name but has no handlers, so the click on it further down does nothing and reports no error.
    EXPECT_STREQ(missing->GetName(), "box_missing_1");
    EXPECT_FALSE(missing->onClick.name);
    const std::string id = std::to_string(door->pModel->locationId.Value());
    // As the location's mouse commands reach them, through what the location sees of its dev objects.
    DevObjectView* view = location->Placed().mouseActionObjects.front();
    ASSERT_EQ(view, door);
    view->OnMouseClick(0);  // no actor: no click
    view->OnMouseOver(0);
    view->OnMouseClick(7);
    missing->OnMouseClick(7);
    // Actor 0 is treated differently by the two events: the click is dropped, while the mouse-over
    // handler still runs with nil as its actor.
    EXPECT_EQ(TakeLog(), "over:" + id + ",nil;click:" + id + ",7;");
    EXPECT_EQ(ErrorLog(), "");
    // The location picks among its mouse actions.
    EXPECT_EQ(location->Placed().mouseActionObjects.size(), 2u);
}

TEST_F(DevObjectBindingsTest, EdgePointsLimitTheCamera) {
    ASSERT_EQ(Run("CreateDevObj('point3D', 'm\\\\dev.mdl')\nCreateDevObj('point3D', 'm\\\\dev.mdl')\n"
                  "SetDevObjName(1, '_edge_0')\nSetDevObjName(2, '_edge_1')\n"),
              0)
        << ErrorLog();
    // Neither point is itself the lower corner, so each limit has to be found separately for x and
    // z: (30, -10) and (-20, 40) give a minimum of (-20, -10) and a maximum of (30, 40).
    dynamic_cast<DevObject*>(location->DevObjects().Find(DevObjectId{1}))->pModel->SetPosition({30, 0, -10});
    dynamic_cast<DevObject*>(location->DevObjects().Find(DevObjectId{2}))->pModel->SetPosition({-20, 0, 40});
    location->EnableEditor(false);  // the editor's camera goes anywhere
    const CameraArea& area = location->Look().cameraArea;
    EXPECT_FLOAT_EQ(area.minX, -20);
    EXPECT_FLOAT_EQ(area.minZ, -10);
    EXPECT_FLOAT_EQ(area.maxX, 30);
    EXPECT_FLOAT_EQ(area.maxZ, 40);
    location->EnableEditor(true);
}

TEST_F(DevObjectBindingsTest, CameraModelsAreHighlightedAndCallTheirClickFunction) {
    // The second SetCameraClickEvent replaces the first. Both functions are defined after they are
    // named, which works because the event keeps a name and not the function.
    ASSERT_EQ(Run("a = LoadCameraModel('m\\\\dev.mdl', 4, {x = 10, y = 0, z = 5})\n"
                  "SetCameraClickEvent(a, 'First')\n"
                  "SetCameraClickEvent(a, 'Second')\n"
                  "SetCameraActive(a, 1)\n"
                  "function Second(id) Note('second:' .. id) end\n"
                  "function First(id) Note('first:' .. id) end\n"),
              0)
        << ErrorLog();
    auto* camera = dynamic_cast<CameraModel*>(location->Placed().Find(PlacedObjectId{1}));
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->active);
    EXPECT_FLOAT_EQ(camera->GetScale().z, 4);
    EXPECT_FLOAT_EQ(camera->GetPosition().x, 10);
    // The scale given at loading is expected to survive this edit unchanged.
    camera->EditScale(1 | 4 | 8 | 0x10);
    EXPECT_FLOAT_EQ(camera->GetScale().x, 4);
    EXPECT_TRUE(camera->FireClickEvent());
    EXPECT_EQ(TakeLog(), "second:1;");
    // A plain model is no camera: neither call reaches it nor any other model.
    ASSERT_EQ(Run("p = LoadModel('m\\\\dev.mdl', 4, 0)\nSetCameraClickEvent(p, 'First')\nSetCameraActive(p, 0)\n",
                  "plain.lua"),
              0)
        << ErrorLog();
    // The camera still has the active state and the 'Second' event from before, so the calls made
    // with the plain model's id did not fall through to it.
    EXPECT_TRUE(camera->active);
    EXPECT_TRUE(camera->FireClickEvent());
    EXPECT_EQ(TakeLog(), "second:1;");
    // Naming a function that does not exist yet is accepted. The click then reports false, meaning
    // that no handler answered it.
    ASSERT_EQ(Run("SetCameraClickEvent(1, 'Later')\nSetCameraActive(1, 0)\n", "b.lua"), 0);
    EXPECT_FALSE(camera->FireClickEvent());
    EXPECT_FALSE(camera->active);
    // Defined afterwards, the function still answers the next click.
    ASSERT_EQ(Run("function Later(id) Note('later:' .. id) end\n", "c.lua"), 0);
    EXPECT_TRUE(camera->FireClickEvent());
    EXPECT_EQ(TakeLog(), "later:1;");
}

TEST_F(DevObjectBindingsTest, TeleportFunctionsDriveATeleport) {
    auto* hero = new Object3D;
    // The traveller needs the actor kind. The stone below is left without it, to be refused at the
    // end.
    hero->kind |= kKindActor | kKindHero;
    location->Objects()->Add(hero, -1);
    auto* stone = new Object3D;
    location->Objects()->Add(stone, -1);
    ASSERT_EQ(Run("CreateDevObj('teleport', 'm\\\\dev.mdl', 12, 'tel\\\\gate.tel')\n"), 0) << ErrorLog();
    auto* teleport = Last<DevTeleport>();
    ASSERT_NE(teleport, nullptr);
    const std::string id = std::to_string(teleport->id.Value());
    const std::string model = std::to_string(teleport->pModel->locationId.Value());
    const std::string heroId = std::to_string(hero->id.Value());
    // The group form finds the teleport among the members of a group.
    auto* group = new ObjectGroup;  // kept by its members
    group->Add(teleport->pModel);
    // Drops earlier entries, so the log checked after the cases holds just what they caused.
    TakeLog();
    struct Case {
        std::string script;  // sets r (and s)
        const char* r;
        const char* s;
        int state;  // afterwards
    };
    // The cases share one teleport and run in order, each starting from the state the previous one
    // left. State 0 is switched off, 1 is active and 3 is a teleport under way, which is why the
    // second TeleportStart in a row answers nil. The teleport can be named by its id, by its name,
    // or by the id of a group member's model in the second argument. The text pointers stay valid
    // because id and model outlive the array.
    const Case cases[] = {
        {"r = TeleportActive(" + id + ")", "1", "nil", 1},
        {"r = TeleportActive('tel_gate_1', nil, 0)", "nil", "nil", 0},
        {"r = TeleportActive(nil, " + model + ", 1)", "1", "nil", 1},
        {"r = TeleportDest(" + id + ")", "nil", "nil", 1},
        {"r = TeleportDest(" + id + ", nil, 'loc\\\\b.trn')", "loc\\b.trn", "nil", 1},
        {"r = TeleportQuick(" + id + ")", "1", "nil", 1},
        {"r = TeleportQuick(" + id + ", nil, 0)", "nil", "nil", 1},
        {"r, s = TeleportID('tel_gate_1')", id.c_str(), model.c_str(), 1},
        {"r, s = TeleportID('nobody')", "nil", "nil", 1},
        {"r = TeleportStart(" + id + ", nil, " + heroId + ")", "1", "nil", 3},
        {"r = TeleportStart(" + id + ", nil, " + heroId + ")", "nil", "nil", 3},
        {"r = TeleportEnd(" + id + ")", "nil", "nil", 1},
        {"r = TeleportStart(" + id + ", nil, " + heroId + ") _TeleportEnd(" + id + ")", "1", "nil", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // Both globals are cleared first, so a case that sets r alone cannot pass or fail on an s
        // left by an earlier one.
        ASSERT_EQ(Run("r = nil s = nil\n" + c.script + "\n", "case.lua"), 0) << ErrorLog();
        EXPECT_EQ(Global("r"), c.r);
        EXPECT_EQ(Global("s"), c.s);
        EXPECT_EQ(teleport->state, c.state);
    }
    // onIn had the model and the hero; TeleportEnd called onEnd, _TeleportEnd did not.
    EXPECT_EQ(TakeLog(), "in:" + model + "," + heroId + ";out:" + id + ",1;in:" + model + "," + heroId + ";");
    // The traveller must be an actor.
    EXPECT_NE(Run("TeleportStart(" + id + ", nil, " + std::to_string(stone->id.Value()) + ")\n", "bad.lua"), 0);
    EXPECT_NE(ErrorLog().find("argument #3"), std::string::npos) << ErrorLog();
    // Without a location there is no traveller to name: no value, no error.
    SetCurrentLocation(nullptr);
    // A call giving nothing and a call giving nil look alike once assigned. Collecting the results
    // in pack tells them apart, since n counts the values: 0 for none, 1 for a single nil.
    ASSERT_EQ(Run("function pack(...) return arg end\nn = pack(TeleportStart(" + id + ", nil, " + heroId + ")).n\n",
                  "none.lua"),
              0)
        << ErrorLog();
    EXPECT_EQ(Global("n"), "0");
}

// A reference of the wrong type (a table) is the argument error only while a location is loaded: without
// one every placed-object function answers nothing first. A number given as a group member's name counts
// as its text.
TEST_F(DevObjectBindingsTest, PlacedReferencesNeedALocationBeforeTheirTypeAndTakeNumbersAsNames) {
    ASSERT_EQ(Run("CreateDevObj('teleport', 'm\\\\dev.mdl', 12, 'tel\\\\gate.tel')\n"), 0) << ErrorLog();
    auto* teleport = Last<DevTeleport>();
    ASSERT_NE(teleport, nullptr);
    auto* group = new ObjectGroup;  // kept by its members
    group->Add(teleport->pModel);
    const std::string model = std::to_string(teleport->pModel->locationId.Value());
    ASSERT_EQ(Run("function pack(...) return arg end\n", "pack.lua"), 0) << ErrorLog();
    // Each call passes a table as its first argument, which is neither an id nor a name.
    const char* const calls[] = {
        "TeleportActive({})", "TeleportQuick({}, nil, 1)", "SoundPlay({})",
        "SoundStop({})",      "PlayMDLAnim({}, nil, 'a')", "EnableTEObj({})",
    };
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        // The previous pass ended without a location, so it is made current again before the
        // argument error can be expected.
        SetCurrentLocation(location.get());
        EXPECT_NE(Run(std::string(call) + "\n", "loaded.lua"), 0);
        EXPECT_NE(ErrorLog().find("argument #1"), std::string::npos) << ErrorLog();
        SetCurrentLocation(nullptr);
        ASSERT_EQ(Run(std::string("n = pack(") + call + ").n\n", "none.lua"), 0) << ErrorLog();
        EXPECT_EQ(Global("n"), "0");
    }
    // The loop leaves no location current, and the name lookups below need one.
    SetCurrentLocation(location.get());
    // The member named "12345" (no dev object has that id) is found by the number as its name.
    ASSERT_EQ(Run("SetObjName(" + model + ", '12345')\nTeleportActive(12345, " + model + ", 0)\n", "member.lua"), 0)
        << ErrorLog();
    // SetObjName renamed the model, not the teleport. The number 12345 therefore matched as the
    // text '12345' among the members of the model's group.
    EXPECT_EQ(teleport->state, 0);
    ASSERT_EQ(Run("r = TeleportActive(12345, " + model + ", 1)\n", "member.lua"), 0) << ErrorLog();
    EXPECT_EQ(teleport->state, 1);
    EXPECT_EQ(Global("r"), "1");
    // A text that converts to a number serves as the flag.
    ASSERT_EQ(Run("TeleportActive(12345, " + model + ", '0')\n", "flag.lua"), 0) << ErrorLog();
    // The flag is judged by its numeric value, so the text '0' switches the teleport off although
    // Lua itself counts any string as true.
    EXPECT_EQ(teleport->state, 0);
}

TEST_F(DevObjectBindingsTest, UnderscoreTeleportRequestsTheSwitch) {
    ASSERT_EQ(Run("_Teleport('loc\\\\c.trn', 'p')\n"), 0) << ErrorLog();
    // The call just records the journey; the switch of locations is still to come when the script
    // returns.
    EXPECT_TRUE(game.Travel().JourneyPending());
    // Freeing the locations also drops the pending journey. The game object is global, so a
    // request left standing would carry over into later tests.
    game.FreeLocations();
    EXPECT_FALSE(game.Travel().JourneyPending());
    EXPECT_NE(Run("_Teleport('loc\\\\c.trn')\n", "bad.lua"), 0);
    EXPECT_NE(ErrorLog().find("argument #2"), std::string::npos) << ErrorLog();
}

}  // namespace
