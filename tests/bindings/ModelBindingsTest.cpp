#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "bindings/GameBindings.h"
#include "bindings/ModelBindings.h"
#include "bindings/ObjectBindings.h"
#include "foundation/FoundationHooks.h"
#include "location/Location.h"
#include "location/LocationHooks.h"
#include "location_objects/Bridge.h"
#include "location_objects/LocationModel.h"
#include "location_objects/ObjectGroup.h"
#include "models/ExtendedModel.h"
#include "models/ModelsHooks.h"
#include "objects/Object3D.h"
#include "script/ScriptHooks.h"
#include "support/Mdl2Writer.h"
#include "support/ScriptTestFixture.h"

namespace {

class ModelBindingsTest : public ScriptTest {
protected:
    void SetUp() override {
        scriptHostHooks.functionGroups[kScriptGroupGame] = GameBindingFunctions();
        ScriptTest::SetUp();
        staticModelHooks.currentLocation = CurrentLocationForModels;
        staticModelHooks.fxDetailFlags = [] { return fxDetailFlags; };
        placedModelHooks.newTrigger = NewAreaTrigger;
        placedModelHooks.newExtendedModel = NewExtendedModel;
        location = std::make_unique<Location>();
        SetCurrentLocation(location.get());
        ScratchDirectory::Write("m/tree.mdl", mdl2test::WriteMdl2({mdl2test::Rectangle("bark.tga", 0, 0, 1, 1)}));
        ScratchDirectory::Write("defs/tree.txt", "(mdl (fileName m\\tree.mdl))");
        ScratchDirectory::Write("defs/empty.txt", "(mdl (size 2))");
        ScratchDirectory::Write("m/tree1.mdl", mdl2test::WriteMdl2({mdl2test::Rectangle("bark.tga", 0, 0, 2, 1)}));
        ScratchDirectory::Write("defs/anim.txt",
                                "(mdl (fileName m\\tree.mdl) (txr winter (subMesh 0 (color 0 0 1)))"
                                "  (anim (name Fall) (frame m\\tree.mdl) (frame m\\tree1.mdl)))");
    }
    void TearDown() override {
        SetCurrentLocation(nullptr);
        location.reset();
        FreeExtModelDefs();
        staticModelHooks = StaticModelHooks{};
        placedModelHooks = PlacedModelHooks{};
        bridgeHooks = BridgeHooks{};
        scriptHostHooks.functionGroups[kScriptGroupGame] = {};
        ScriptTest::TearDown();
    }
    std::unique_ptr<Location> location;
};

}  // namespace

TEST_F(ModelBindingsTest, LoadModelExtPlacesAModelOfTheDefinition) {
    ASSERT_EQ(Run("a = LoadModelExt(\"defs\\\\tree.txt\")\n"
                  "b = LoadModelExt(\"DEFS\\\\TREE.txt\")\n"
                  "c = LoadModelExt(\"defs\\\\empty.txt\")\n"),
              0)
        << ErrorLog();
    ExpectGlobals({{"a", "1"}, {"b", "2"}, {"c", "nil"}});
    ASSERT_EQ(location->Placed().objects.size(), 2u);
    auto* model = dynamic_cast<ExtendedModel*>(location->Placed().objects[1]);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->locationId.Value(), 2);
    EXPECT_EQ(model->definition->useCount, 2);
    EXPECT_NE(Run("LoadModelExt()"), 0);
}

// The new model discards what the editor held, becomes its current object, and the frame timer starts over so
// the loading time is not made up for in the next frame.
TEST_F(ModelBindingsTest, LoadModelExtDropsTheHeldObjectAndBecomesCurrent) {
    static int resets = 0;
    resets = 0;
    foundationHooks.resetFrameTimer = [] { ++resets; };
    auto* held = new LocationModel;
    held->SetLocation(location.get());
    location->Placed().Add(held);
    location->Placed().heldObject = held;
    ASSERT_EQ(Run("a = LoadModelExt(\"defs\\\\tree.txt\")\n"), 0) << ErrorLog();
    foundationHooks.resetFrameTimer = nullptr;
    // The held model is discarded: only the new one is left.
    EXPECT_EQ(location->Placed().heldObject, nullptr);
    ASSERT_EQ(location->Placed().objects.size(), 1u);
    EXPECT_EQ(location->CurrentObject(), location->Placed().objects[0]);
    EXPECT_NE(dynamic_cast<const ExtendedModel*>(location->CurrentObject()), nullptr);
    EXPECT_EQ(resets, 1);
}

// Every function that loads a model into the location starts the frame timer over, once, so that the next frame
// does not make up for the loading time; a definition that gives no model answers nothing, not nil.
TEST_F(ModelBindingsTest, EveryModelLoadRestartsTheFrameTimer) {
    static int resets = 0;
    foundationHooks.resetFrameTimer = [] { ++resets; };
    const std::pair<const char*, int> cases[] = {
        {"n = pack(LoadModel('m\\\\tree.mdl')).n", 1},
        {"n = pack(LoadModelExt('defs\\\\tree.txt')).n", 1},
        {"n = pack(LoadModelExt('defs\\\\empty.txt')).n", 0},
        {"n = pack(LoadCameraModel('m\\\\tree.mdl', 4)).n", 1},
    };
    for (const auto& [call, answers] : cases) {
        resets = 0;
        ASSERT_EQ(Run(std::string("function pack(...) return arg end\n") + call + "\n"), 0) << ErrorLog();
        EXPECT_EQ(resets, 1) << call;
        EXPECT_EQ(Global("n"), std::to_string(answers)) << call;
    }
    foundationHooks.resetFrameTimer = nullptr;
}

TEST_F(ModelBindingsTest, LoadModelPlacesAPlainModelAndHoldsItWhenAsked) {
    location->CreateGrid(4, 4, 10, 10, 1);
    ASSERT_EQ(Run("a = LoadModel(\"m\\\\tree.mdl\")\n"
                  "b = LoadModel(\"m\\\\tree.mdl\", 2, 0, {x = 1, y = 2, z = 3}, {x = 1, y = 0, z = 0})\n"),
              0)
        << ErrorLog();
    ExpectGlobals({{"a", "1"}, {"b", "2"}});
    auto* b = dynamic_cast<LocationModel*>(location->Placed().Find(PlacedObjectId{2}));
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->part.scale.z, 2);
    EXPECT_FLOAT_EQ(b->size, 2);
    EXPECT_FLOAT_EQ(b->GetPosition().y, 2);
    EXPECT_FLOAT_EQ(b->GetDirection().x, 1);
    // a was held and never placed: b's load let it go. b was not to be held: the editor holds nothing.
    EXPECT_EQ(location->Placed().Find(PlacedObjectId{1}), nullptr);
    EXPECT_EQ(location->Placed().objects.size(), 1u);
    EXPECT_EQ(location->Placed().heldObject, nullptr);
    EXPECT_EQ(location->CurrentObject(), nullptr);
    // Held, it is the current object, at the default size; the frame timer starts over after each load.
    static int resets = 0;
    resets = 0;
    foundationHooks.resetFrameTimer = [] { ++resets; };
    ASSERT_EQ(Run("h = LoadModel(\"m\\\\tree.mdl\")"), 0) << ErrorLog();
    foundationHooks.resetFrameTimer = nullptr;
    auto* held = dynamic_cast<LocationModel*>(location->Placed().Find(PlacedObjectId{3}));
    ASSERT_NE(held, nullptr);
    ASSERT_NE(held->part.model, nullptr);
    EXPECT_FLOAT_EQ(held->part.scale.y, 12);
    EXPECT_FLOAT_EQ(held->size, 12);
    EXPECT_EQ(location->Placed().heldObject, held);
    EXPECT_EQ(location->CurrentObject(), held);
    EXPECT_EQ(resets, 1);
    ExpectScriptError("LoadModel({})", "bad argument #1 to \"LoadModel\"");

    SetCurrentLocation(nullptr);
    ASSERT_EQ(Run("c = LoadModel(\"m\\\\tree.mdl\")"), 0) << ErrorLog();
    ExpectGlobals({{"c", "nil"}});
}

// Without a location the functions that need one answer nothing and raise nothing, whatever their
// arguments; with one the same calls are argument errors.
TEST_F(ModelBindingsTest, WithoutALocationBadArgumentsAreNoError) {
    ASSERT_EQ(Run("function pack(...) return arg end\n"), 0) << ErrorLog();
    const char* const calls[] = {
        "LoadModel({})",     "LoadModelExt({})", "LoadCameraModel({})", "LoadBridge({})",
        "ObjectPos('x', 1)", "RemoveModel({})",  "SetObjName('x')",     "TrnObjName({})",
        "LoadGroup({})",     "TerrainSave({})",  "SetOnLowLife({})",    "SetOnLowEnergy({})",
    };
    for (const char* call : calls) {
        SCOPED_TRACE(call);
        SetCurrentLocation(location.get());
        ExpectScriptError(call, "bad argument #");
        SetCurrentLocation(nullptr);
        ASSERT_EQ(Run(std::string("n = pack(") + call + ").n\n"), 0) << ErrorLog();
        ExpectGlobals({{"n", "0"}});
    }
}

TEST_F(ModelBindingsTest, AnimationsTexturesAndPathKindsOfModelsByIdNameOrGroupMember) {
    // 1 and 2 animated models, 2 named "Door" and grouped with 3; 4 named "lone", 5 no model at all.
    ASSERT_EQ(Run("for i = 1, 4 do LoadModelExt(\"defs\\\\anim.txt\") end"), 0) << ErrorLog();
    auto model = [&](int id) { return dynamic_cast<LocationModel*>(location->Placed().Find(PlacedObjectId{id})); };
    for (int id = 1; id <= 4; ++id) {
        ASSERT_NE(model(id), nullptr);
        model(id)->StopAnim();
    }
    location->Placed().Rename(model(2), "Door");
    location->Placed().Rename(model(4), "lone");
    auto* group = new ObjectGroup;
    group->Add(model(2));
    group->Add(model(3));
    auto* plain = new LocationObject;
    location->Placed().Add(plain);
    location->Placed().Rename(plain, "Door");  // not a model: never the group's Door

    struct Case {
        const char* snippet;
        int id;           // the model expected to play, 0 none
        float runLength;  // passes x its length
        float speed;
    };
    const Case cases[] = {
        {"PlayMDLAnim(1, nil, \"FALL\")", 1, 1, 1},      {"PlayMDLAnim(1, nil, \"fall\", 3, 2)", 1, 3, 2},
        {"PlayMDLAnim(\"door\", 3, \"fall\")", 2, 1, 1}, {"PlayMDLAnim(\"LONE\", nil, \"fall\", 2)", 4, 2, 1},
        {"PlayMDLAnim(\"lone\", 1, \"fall\")", 4, 1, 1},  // 1 has no group: argument 1 alone
        {"PlayMDLAnim(1, nil, \"sway\")", 0, 0, 0},      {"PlayMDLAnim(99, nil, \"fall\")", 0, 0, 0},
        {"PlayMDLAnim(5, nil, \"fall\")", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.snippet);
        for (int id = 1; id <= 4; ++id) model(id)->StopAnim();
        ASSERT_EQ(Run(c.snippet), 0) << ErrorLog();
        for (int id = 1; id <= 4; ++id) {
            MorphAnim* anim = model(id)->currentAnim;
            EXPECT_EQ(anim != nullptr, id == c.id) << id;
            if (!anim || id != c.id) continue;
            EXPECT_EQ(anim->name, "Fall");
            EXPECT_FLOAT_EQ(anim->runLength, c.runLength * anim->duration);
            EXPECT_FLOAT_EQ(anim->speed, c.speed);
        }
    }
    ExpectScriptError("PlayMDLAnim({}, nil, \"fall\")", "bad argument #1 to \"PlayMDLAnim\"");
    ExpectScriptError("PlayMDLAnim(1)", "bad argument #3 to \"PlayMDLAnim\"");

    ASSERT_EQ(Run("t = MDLTexture(1, nil, \"WINTER\")\n"
                  "u = MDLTexture(1)\n"
                  "v = MDLTexture(\"door\", 3)\n"
                  "w = MDLTexture(1, nil, \"summer\")\n"),
              0)
        << ErrorLog();
    ExpectGlobals({{"t", "WINTER"}, {"u", "WINTER"}, {"v", "nil"}, {"w", "WINTER"}});

    // Models controlling a path, letting no kind through; the plain object controls none.
    for (int id : {1, 2}) {
        model(id)->LocationObject::controlPath = true;
        model(id)->acceptMask = 0;
    }
    ASSERT_EQ(Run("AddToAcceptPath(1, nil, \"HERO\", \"ENEMY\", \"NOKIND\", 7)\n"
                  "AddToAcceptPath(\"door\", 3, \"NPC\")\n"
                  "SubFromAcceptPath(1, nil, \"enemy\")\n"),
              0)
        << ErrorLog();
    EXPECT_EQ(model(1)->acceptMask, uint32_t{kKindHero});
    EXPECT_EQ(model(2)->acceptMask, uint32_t{kKindNpc});
    EXPECT_EQ(plain->acceptMask, 0xFFFFFFFFu);
    // The scripts' toggle: taking away a kind that is not let through lets it through.
    ASSERT_EQ(Run("SubFromAcceptPath(\"door\", 3, \"HERO\")\n"), 0) << ErrorLog();
    EXPECT_EQ(model(2)->acceptMask, uint32_t{kKindNpc | kKindHero});
}

// Placed objects by id: moved, named, read back and removed; an unknown id gives nothing.
TEST_F(ModelBindingsTest, PlacedObjectsAreMovedNamedAndRemovedById) {
    location->CreateGrid(4, 4, 10, 10, 1);
    RunCases(
        "a = LoadModel('m\\\\tree.mdl', 1, 0) b = LoadModel('m\\\\tree.mdl', 1, 0)\n"
        "local p = ObjectPos(a, {x = 5, y = 1, z = 7})\n"
        "SetObjName(b, 'Gate') SetObjName(99, 'Nobody')\n"
        "run({{'x', p.x, 5}, {'y', p.y, 1}, {'z', p.z, 7},\n"
        "     {'unknown moved', pack(ObjectPos(99, {x = 1, y = 1, z = 1})).n, 0},\n"
        "     {'named', TrnObjName(b), 'Gate'}, {'unnamed', TrnObjName(a), nil},\n"
        "     {'unnamed gives nil', pack(TrnObjName(a)).n, 1}, {'unknown gives nothing', pack(TrnObjName(99)).n, 0}})\n");
    auto* a = dynamic_cast<LocationModel*>(location->Placed().Find(PlacedObjectId{1}));
    ASSERT_NE(a, nullptr);
    EXPECT_FLOAT_EQ(a->GetPosition().x, 5);
    EXPECT_FLOAT_EQ(a->part.position.z, 7);  // the model shows where the object stands
    EXPECT_EQ(location->Placed().FindByName("GATE"), location->Placed().Find(PlacedObjectId{2}));

    location->SetCurrentObject(a);
    RunCases(
        "RemoveModel(a) RemoveModel(99)\n"
        "run({{'removed', pack(TrnObjName(a)).n, 0}, {'other stays', TrnObjName(b), 'Gate'}})\n");
    EXPECT_EQ(location->Placed().Find(PlacedObjectId{1}), nullptr);
    EXPECT_EQ(location->Placed().objects.size(), 1u);
    EXPECT_EQ(location->CurrentObject(), nullptr);

    ExpectScriptError("ObjectPos(2)", "bad argument #2 to \"ObjectPos\"");
    ExpectScriptError("ObjectPos(2, 1, 2, 3)", "bad argument #2 to \"ObjectPos\"");
    ExpectScriptError("ObjectPos('Gate', {x = 1, y = 2, z = 3})", "bad argument #1 to \"ObjectPos\"");
    ExpectScriptError("RemoveModel()", "bad argument #1 to \"RemoveModel\"");
    ExpectScriptError("SetObjName(2)", "bad argument #2 to \"SetObjName\"");
    ExpectScriptError("TrnObjName({})", "bad argument #1 to \"TrnObjName\"");

    // Without a location: nothing, whatever the id.
    SetCurrentLocation(nullptr);
    RunCases(
        "run({{'no location', pack(ObjectPos(2, {x = 1, y = 1, z = 1})).n, 0},\n"
        "     {'no name', pack(TrnObjName(2)).n, 0}})\n");
}

// A bridge replaces what the editor held and is held itself, its deck current. Removing any part of a bridge removes the whole bridge, which owns its parts.
TEST_F(ModelBindingsTest, LoadBridgeHoldsANewBridgeAndRemoveModelTakesAWholeBridge) {
    location->CreateGrid(4, 4, 10, 10, 1);
    bridgeHooks.newBridge = NewBridge;
    ScratchDirectory::Write("bridges/plank.txt", "(model m\\tree.mdl)");
    RunCases(
        "held = LoadModel('m\\\\tree.mdl')\n"
        "run({{'made', LoadBridge('bridges\\\\plank.txt'), 'bridges\\\\plank.txt'},\n"
        "     {'held model dropped', pack(TrnObjName(held)).n, 0}})\n");
    LocationBridges& bridges = location->Bridges();
    ASSERT_EQ(bridges.bridges.size(), 1u);
    Bridge* bridge = AsBridge(bridges.heldBridge);
    ASSERT_NE(bridge, nullptr);
    ASSERT_NE(bridge->deck, nullptr);
    EXPECT_EQ(location->CurrentObject(), bridge->deck);
    EXPECT_EQ(location->Placed().heldObject, nullptr);

    // A second bridge drops the first, held one.
    RunCases("run({{'again', LoadBridge('bridges\\\\plank.txt'), 'bridges\\\\plank.txt'}})\n");
    ASSERT_EQ(bridges.bridges.size(), 1u);
    EXPECT_EQ(bridges.heldBridge->id.Value(), 2);  // a new one
    ExpectScriptError("LoadBridge()", "bad argument #1 to \"LoadBridge\"");

    const int deck = AsBridge(bridges.heldBridge)->deck->locationId.Value();
    RunCases("RemoveModel(" + std::to_string(deck) + ")\n");
    EXPECT_TRUE(bridges.bridges.empty());
    EXPECT_EQ(bridges.heldBridge, nullptr);
    EXPECT_EQ(location->Placed().Find(PlacedObjectId{deck}), nullptr);
    EXPECT_EQ(location->CurrentObject(), nullptr);
}
