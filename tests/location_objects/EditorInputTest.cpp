// The location editor's keys and mouse under synthetic SDL events, frame by frame, on the real device over a
// generated location seen from a fixed camera: one mode at a time (a held placed object, a held dev model,
// a held game object, nothing held), then the keys every mode shares, the autosave, the model chooser and F9.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "../models/ModelFixtures.h"
#include "foundation/Angles.h"
#include "foundation/AppState.h"
#include "foundation/Console.h"
#include "foundation/FrameClock.h"
#include "foundation/InputFrame.h"
#include "graphics/Background.h"
#include "graphics/DrawGlobals.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Font.h"
#include "graphics/Projection.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureCache.h"
#include "location/LocationHooks.h"
#include "location/LocationLook.h"
#include "location_objects/DevModel.h"
#include "location_objects/DiscardHeld.h"
#include "location_objects/EditorInput.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/ObjectGroup.h"
#include "location_objects/PlacedObjectTest.h"
#include "location_objects/terrain_effects/TeAnim.h"
#include "location_objects/terrain_effects/TeParticle.h"
#include "lua4/Lua4.h"
#include "objects/GoList.h"
#include "platform/files/FilePicker.h"
#include "script/ScriptHost.h"
#include "support/FontFixtures.h"
#include "support/SceneDeviceFixture.h"
#include "support/SyntheticInput.h"

namespace {

constexpr float kDt = 0.05f;
std::vector<std::string> mouseTexts;

// Answers the editor's requests from a queue: a path, or a cancel for an empty entry.
class QueuedPicker : public platform::FilePicker {
public:
    bool Pick(const platform::FilePickRequest& request, std::string* path) override {
        patterns.emplace_back(request.pattern);
        if (answers.empty()) return false;
        const std::string answer = answers.front();
        answers.pop_front();
        if (answer.empty()) return false;
        *path = answer;
        return true;
    }
    std::deque<std::string> answers;
    std::vector<std::string> patterns;
};

class EditorInputTest : public PlacedObjectTestOn<devtest::SceneDeviceTest> {
protected:
    void SetUp() override {
        PlacedObjectTestOn::SetUp();
        locationEditorEnabled = 1;
        locationUpdateEnabled = 1;
        savedAutosave = autosaveSetting;
        autosaveSetting = -1;
        savedFrameTime = frameClock.actFrameTime;
        frameClock.actFrameTime = kDt;
        mouseTexts.clear();
        locationHooks.mouseText = [](const char* text) { mouseTexts.emplace_back(text); };
        locationFrameHooks.editorInput = EditorUpdate;
        SetEditorFilePicker(&picker);
        // The fixture's fixed view straight down on the origin (screen up is +z, screen left +x); the
        // location's camera takes no keys.
        location.Camera().inputEnabled = false;
        Frame();
    }
    void TearDown() override {
        ReleaseAll();
        SetEditorFilePicker(nullptr);
        locationFrameHooks = LocationFrameHooks{};
        locationHooks.mouseText = nullptr;
        autosaveSetting = savedAutosave;
        frameClock.actFrameTime = savedFrameTime;
        location.Objects()->Clear();
        PlacedObjectTestOn::TearDown();
    }

    // Every key and button up again, so the next frame starts clean.
    void ReleaseAll() {
        for (SDL_Scancode key : held) synthetic::Feed(synthetic::Key(false, key, mod));
        held.clear();
        mod = 0;
        for (Uint8 button : {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE})
            synthetic::Feed(synthetic::Button(false, button, x, y));
        keyboard.Update();
        mouse.Update();
    }
    void Hold(SDL_Scancode key) {
        if (key == SDL_SCANCODE_LSHIFT) mod |= KMOD_LSHIFT;
        if (key == SDL_SCANCODE_LCTRL) mod |= KMOD_LCTRL;
        if (key == SDL_SCANCODE_LALT) mod |= KMOD_LALT;
        synthetic::Feed(synthetic::Key(true, key, mod));
        held.push_back(key);
    }
    void Strike(SDL_Scancode key) { synthetic::Press(key, keyboard, mod); }
    void Click(Uint8 button) {
        synthetic::Feed(synthetic::Button(true, button, x, y));
        synthetic::Feed(synthetic::Button(false, button, x, y));
    }
    // The mouse over the world point (as this frame's view shows it).
    void MouseAt(const Vector3& world, Uint32 buttons = 0) {
        Vector3 screen;
        WorldToScreen(&world, &screen);
        x = static_cast<int>(std::lround(screen.x));
        y = static_cast<int>(std::lround(screen.y));
        synthetic::Feed(synthetic::Motion(x, y, buttons));
    }
    void Frame() {
        keyboard.Update();
        mouse.Update();
        location.Update(InputFrame::Devices());
    }
    LocationObject* Held() { return location.Placed().heldObject; }
    LocationObject* Current() {
        return dynamic_cast<LocationObject*>(const_cast<SceneObject*>(location.CurrentObject()));
    }
    // The post held by the editor, over the centre of the grid.
    LocationModel* HoldPost() {
        LocationModel* post = Model({5, 0, 5}, "held");
        location.SetCurrentObject(post);
        MouseAt({5, 0, 5});
        Frame();
        EXPECT_EQ(Held(), post);
        return post;
    }
    Object3D* HoldGameObject() {
        auto* object = new Object3D;
        object->location = &location;
        location.Objects()->Add(object, -1);
        object->Place(0, 0, 0);
        location.SetCurrentObject(object);
        return object;
    }

    QueuedPicker picker;
    std::vector<SDL_Scancode> held;
    Uint16 mod = 0;
    int x = 0, y = 0;
    int savedAutosave = 0;
    double savedFrameTime = 0;
};

TEST_F(EditorInputTest, WithTheEditorOffThePicksAreResetAndNothingElseHappens) {
    LocationModel* post = HoldPost();
    location.Look().brushValue = 7;
    ASSERT_GE(location.Editor().pickedCell, 0);
    locationEditorEnabled = 0;
    Hold(SDL_SCANCODE_K);
    Click(SDL_BUTTON_RIGHT);
    const Vector3 direction = post->part.direction;
    Frame();
    EXPECT_EQ(location.Editor().pickedCell, -1);
    EXPECT_EQ(location.Editor().pickedSquare, -1);
    EXPECT_EQ(Held(), nullptr);
    EXPECT_EQ(location.CurrentObject(), post);  // not discarded by the right click
    EXPECT_EQ(location.Look().brushValue, 7);
    EXPECT_NEAR(HeadingDeg(post->part.direction), HeadingDeg(direction), 1e-4f);
    locationEditorEnabled = 1;
}

TEST_F(EditorInputTest, TheRotationKeysTurnByTheStepTheirModifiersMake) {
    struct Case {
        const char* name;
        std::vector<SDL_Scancode> modifiers;
        SDL_Scancode key;
        bool struck;
        float turn;  // degrees; NAN: to the next multiple of 90
    } cases[] = {
        {"k held", {}, SDL_SCANCODE_K, false, 3},
        {"j held", {}, SDL_SCANCODE_J, false, -3},
        {"k struck", {}, SDL_SCANCODE_K, true, 3},
        {"Ctrl + k held (4 alone turns nothing)", {SDL_SCANCODE_LCTRL}, SDL_SCANCODE_K, false, 0},
        {"Ctrl + k struck", {SDL_SCANCODE_LCTRL}, SDL_SCANCODE_K, true, 22.5f},
        {"Ctrl + j struck", {SDL_SCANCODE_LCTRL}, SDL_SCANCODE_J, true, -22.5f},
        {"Ctrl + Alt + k struck", {SDL_SCANCODE_LCTRL, SDL_SCANCODE_LALT}, SDL_SCANCODE_K, true, NAN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocationModel* post = HoldPost();
        post->SetModelAngle(10);
        const float before = HeadingDeg(post->part.direction);
        for (SDL_Scancode key : c.modifiers) Hold(key);
        Hold(c.key);
        if (!c.struck) Frame();  // the strike's frame, then the held frame measured
        const float from = HeadingDeg(post->part.direction);
        Frame();
        const float turned = std::remainder(HeadingDeg(post->part.direction) - from, 360.0f);
        if (std::isnan(c.turn)) {
            EXPECT_NEAR(std::remainder(HeadingDeg(post->part.direction), 90.0f), 0, 1e-3f);
            EXPECT_NE(HeadingDeg(post->part.direction), before);
        } else {
            EXPECT_NEAR(turned, c.turn, 1e-3f);
        }
        ReleaseAll();
        DiscardHeldObject(location);
    }
}

TEST_F(EditorInputTest, TheScaleKeysGrowAndShrinkTheAxesTheirLettersPick) {
    struct Case {
        std::vector<SDL_Scancode> keys;
        Vector3 scale;
    } cases[] = {
        {{SDL_SCANCODE_LEFTBRACKET}, {1.5f, 1.5f, 1.5f}},
        {{SDL_SCANCODE_SEMICOLON}, {0.5f, 0.5f, 0.5f}},
        {{SDL_SCANCODE_LEFTBRACKET, SDL_SCANCODE_F}, {1.5f, 1, 1}},
        {{SDL_SCANCODE_LEFTBRACKET, SDL_SCANCODE_H}, {1, 1.5f, 1}},
        {{SDL_SCANCODE_LEFTBRACKET, SDL_SCANCODE_G}, {1, 1, 1.5f}},
    };
    for (const Case& c : cases) {
        LocationModel* post = HoldPost();
        post->SetScale({1, 1, 1});
        for (SDL_Scancode key : c.keys) Hold(key);
        Frame();
        ExpectNear(post->GetScale(), c.scale);
        ReleaseAll();
        DiscardHeldObject(location);
    }
}

TEST_F(EditorInputTest, CtrlMovesTheHeldObjectAlongTheViewAndUpAndAltResetsTheMove) {
    LocationModel* post = HoldPost();
    // Screen up is +z: v = below - above points to -z, so Up moves along +z and Left along +x, as seen.
    struct Case {
        SDL_Scancode key;
        Vector3 move;
    } cases[] = {
        {SDL_SCANCODE_UP, {0, 0, 30 * kDt}},     {SDL_SCANCODE_DOWN, {0, 0, -30 * kDt}},
        {SDL_SCANCODE_RIGHT, {-30 * kDt, 0, 0}}, {SDL_SCANCODE_LEFT, {30 * kDt, 0, 0}},
        {SDL_SCANCODE_HOME, {0, 30 * kDt, 0}},   {SDL_SCANCODE_END, {0, -30 * kDt, 0}},
    };
    for (const Case& c : cases) {
        post->ResetMove();
        Hold(SDL_SCANCODE_LCTRL);
        Hold(c.key);
        Frame();
        ExpectNear({post->moveX, post->moveY, post->moveZ}, c.move);
        ReleaseAll();
    }
    Hold(SDL_SCANCODE_LCTRL);
    Hold(SDL_SCANCODE_PAGEUP);
    Frame();
    EXPECT_NEAR(post->angUp, 30 * kDt, 1e-4f);
    Hold(SDL_SCANCODE_LALT);
    Hold(SDL_SCANCODE_HOME);
    Frame();
    EXPECT_EQ(post->angUp, 0.0f);
    ExpectNear({post->moveX, post->moveY, post->moveZ}, {0, 0, 0});
}

TEST_F(EditorInputTest, AHeldModelPaintsWhileTheButtonIsHeldAndARightClickDiscardsIt) {
    HoldPost();
    const int before = PlacedCount();
    // Held down across two half-cells: a copy is placed in each and a fresh one is held.
    synthetic::Feed(synthetic::Button(true, SDL_BUTTON_LEFT, x, y));
    Frame();
    EXPECT_EQ(PlacedCount(), before + 1);
    MouseAt({25, 0, 25}, SDL_BUTTON_LMASK);
    Frame();
    EXPECT_EQ(PlacedCount(), before + 2);
    LocationObject* fresh = Held();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(std::string(fresh->GetClassName()), "MODEL");
    // The placed ones stand in their half-cells.
    int standing = 0;
    for (auto& cell : location.Grid().Cells())
        for (SceneObject* object : cell->vertexObjects) standing += object ? 1 : 0;
    EXPECT_EQ(standing, 2);
    ReleaseAll();

    Click(SDL_BUTTON_RIGHT);
    Frame();
    EXPECT_EQ(location.CurrentObject(), nullptr);
    EXPECT_EQ(PlacedCount(), before + 1);  // the fresh copy went, the two placed stay (one is the first)
}

TEST_F(EditorInputTest, ShiftFreezesTheCellPickWhileAnObjectIsHeld) {
    HoldPost();
    const int cell = location.Editor().pickedCell;
    ASSERT_GE(cell, 0);
    Hold(SDL_SCANCODE_LSHIFT);
    MouseAt({-35, 0, -25});
    Frame();
    EXPECT_EQ(location.Editor().pickedCell, cell);
    // Picks kept from a larger grid than the one there now are dropped, not read past the grid.
    EditorState& editor = location.Editor();
    editor.curPickVertex = editor.curPickCell = editor.curPickSquare = 1 << 20;
    Frame();
    EXPECT_EQ(editor.pickedVertex, -1);
    EXPECT_EQ(editor.pickedCell, -1);
    EXPECT_EQ(editor.pickedSquare, -1);
    ReleaseAll();
    Frame();
    EXPECT_NE(location.Editor().pickedCell, cell);
}

TEST_F(EditorInputTest, AHeldDevModelPlacesACopyOnAClickAndMovesUpWithCtrlHome) {
    auto* point = new DevObject;
    DevModel* model = Dev(point, {0, 0, 0});
    ASSERT_TRUE(model->placeWherever);
    location.SetCurrentObject(model);
    MouseAt({15, 0, -5});
    Frame();
    ASSERT_EQ(Held(), model);
    // A free dev model follows the cursor point on y = 0.
    EXPECT_NEAR(model->GetPosition().x, location.Editor().editCursorPoint.x, 1e-3f);
    EXPECT_NEAR(model->GetPosition().z, location.Editor().editCursorPoint.z, 1e-3f);
    Hold(SDL_SCANCODE_LCTRL);
    Hold(SDL_SCANCODE_HOME);
    Frame();
    EXPECT_NEAR(model->moveY, 50 * kDt, 1e-4f);
    ReleaseAll();

    const size_t devModels = location.Placed().devModels.size();
    Click(SDL_BUTTON_LEFT);
    Frame();
    EXPECT_EQ(location.Placed().devModels.size(), devModels + 1);
    EXPECT_NE(Current(), model);
    EXPECT_TRUE(Current() && Current()->IsDevModel());
}

TEST_F(EditorInputTest, HeldMovingEffectsFollowTheCursorPointFreely) {
    // A sprite and an emitter, off the half-cells' centres: they stay where the cursor is.
    for (LocationObject* effect : std::initializer_list<LocationObject*>{new TeAnim, new TeParticle}) {
        SCOPED_TRACE(effect->GetClassName());
        AddPlacedObject(&location, effect);
        location.SetCurrentObject(effect);
        MouseAt({13, 0, -7});
        Frame();
        ASSERT_EQ(Held(), effect);
        const Vector3 cursor = location.Editor().editCursorPoint;
        EXPECT_NEAR(cursor.x, 13, 0.5f);
        EXPECT_NEAR(effect->GetPosition().x, cursor.x, 1e-3f);
        EXPECT_NEAR(effect->GetPosition().z, cursor.z, 1e-3f);
        DiscardHeldObject(location);
    }
}

TEST_F(EditorInputTest, AHeldGameObjectScalesTurnsCopiesAndIsDiscarded) {
    Object3D* object = HoldGameObject();
    MouseAt({0, 0, 0});
    Hold(SDL_SCANCODE_LEFTBRACKET);
    Hold(SDL_SCANCODE_K);
    Frame();
    EXPECT_NEAR(object->Pose().Scale(), 1 + 0.6f * kDt, 1e-4f);
    ReleaseAll();
    for (int i = 0; i < 40; ++i) {  // ; never takes it below 0.1
        Hold(SDL_SCANCODE_SEMICOLON);
        Frame();
    }
    EXPECT_NEAR(object->Pose().Scale(), 0.1f, 1e-4f);
    ReleaseAll();

    const size_t count = location.Objects()->Count3D();
    Click(SDL_BUTTON_LEFT);
    Frame();
    EXPECT_EQ(location.Objects()->Count3D(), count + 1);
    EXPECT_NE(location.CurrentObject(), object);  // the copy is held next

    Click(SDL_BUTTON_RIGHT);
    Frame();
    Frame();
    EXPECT_EQ(location.CurrentObject(), nullptr);
    EXPECT_EQ(location.Objects()->Count3D(), count);
}

TEST_F(EditorInputTest, WithNothingHeldTheHoveredObjectIsPickedUpCopiedDeletedAndNamed) {
    // The ray toward a point on a post's face nearer the camera meets it (its faces are two upright quads).
    LocationModel* post = Model({-15, 0, -15}, "post");
    location.Look().viewChanged = 1;  // what is in view is worked out again
    Frame();
    MouseAt({-15, 10, -14});
    Frame();
    ASSERT_EQ(location.Editor().pickedObject, post);

    Hold(SDL_SCANCODE_LSHIFT);
    Frame();
    ASSERT_FALSE(mouseTexts.empty());
    EXPECT_EQ(mouseTexts.back(), post->GetCreateArgs());
    ReleaseAll();

    const int before = PlacedCount();
    Click(SDL_BUTTON_RIGHT);  // a copy, held
    Frame();
    EXPECT_EQ(PlacedCount(), before + 1);
    ASSERT_NE(Current(), nullptr);
    EXPECT_NE(Current(), post);
    EXPECT_EQ(Current()->GetCreateArgs(), post->GetCreateArgs());
    Frame();
    Click(SDL_BUTTON_RIGHT);  // held now: discarded
    Frame();
    EXPECT_EQ(PlacedCount(), before);

    MouseAt({-15, 10, -14});
    Frame();
    Click(SDL_BUTTON_LEFT);  // picked up
    Frame();
    EXPECT_EQ(location.CurrentObject(), post);
    location.SetCurrentObject(nullptr);

    Frame();
    ASSERT_EQ(location.Editor().pickedObject, post);
    Hold(SDL_SCANCODE_LALT);
    Click(SDL_BUTTON_RIGHT);  // deleted
    Frame();
    EXPECT_EQ(PlacedCount(), before - 1);
    EXPECT_EQ(location.CurrentObject(), nullptr);
}

// A developer model showing the post's model where a post stands meets the mouse ray at exactly the post's
// distance: the hover takes the developer model, whichever of the two the view lists first.
TEST_F(EditorInputTest, AtTheSameDistanceTheHoverTakesTheDevModelOverThePlacedObject) {
    for (const bool devFirst : {true, false}) {
        SCOPED_TRACE(devFirst ? "the dev model listed first" : "the post listed first");
        auto addDev = [this] {
            auto* object = new DevObject;
            auto* dev = new DevModel;
            dev->SetDevObject(object);
            placed::AddModel(location, "m\\post.mdl", {-15, 0, -15}, nullptr, static_cast<LocationModel*>(dev));
            location.DevObjects().Add(object);
            return dev;
        };
        LocationModel* post = Model({-15, 0, -15}, "post");
        DevModel* dev = addDev();
        location.Look().viewChanged = 1;
        Frame();
        // The view lists the two at one camera distance; the list stands until the view changes.
        auto& list = location.Placed().renderList;
        const auto devAt = std::find(list.begin(), list.end(), dev), postAt = std::find(list.begin(), list.end(), post);
        ASSERT_TRUE(devAt != list.end() && postAt != list.end());
        if ((devAt < postAt) != devFirst) std::iter_swap(devAt, postAt);
        MouseAt({-15, 10, -14});
        Frame();
        ASSERT_EQ(std::find(list.begin(), list.end(), dev) < std::find(list.begin(), list.end(), post), devFirst);
        EXPECT_EQ(location.Editor().pickedObject, dev);

        // A nearer post wins over it.
        LocationModel* nearer = Model({-15, 0, -13}, "nearer");
        location.Look().viewChanged = 1;
        Frame();
        MouseAt({-15, 10, -12});
        Frame();
        EXPECT_EQ(location.Editor().pickedObject, nearer);
        for (LocationObject* object : std::initializer_list<LocationObject*>{dev, post, nearer})
            RemoveObject(location, object, true);
        location.Look().viewChanged = 1;
        Frame();
    }
}

TEST_F(EditorInputTest, GTakesTheHoveredObjectOutOfItsGroupAndAltGDissolvesIt) {
    LocationModel* a = Model({-15, 0, -15});
    LocationModel* b = Model({15, 0, -15});
    LocationModel* c = Model({15, 0, 15});
    auto* group = new ObjectGroup;
    group->AddAll({a, b, c});
    location.Look().viewChanged = 1;
    Frame();
    MouseAt({-15, 10, -14});
    Frame();
    ASSERT_EQ(location.Editor().pickedObject, a);
    Strike(SDL_SCANCODE_G);
    Frame();
    EXPECT_EQ(a->group, nullptr);
    EXPECT_EQ(b->group, group);

    MouseAt({15, 10, -14});
    Frame();
    Hold(SDL_SCANCODE_LALT);
    Strike(SDL_SCANCODE_G);
    Frame();
    EXPECT_EQ(b->group, nullptr);
    EXPECT_EQ(c->group, nullptr);
    EXPECT_EQ(PlacedCount(), 3);  // the members stay as single objects
}

TEST_F(EditorInputTest, TheBrushAndDisplayKeysCycleUnderShift) {
    TerrainBrushes& brushes = location.Brushes();
    Hold(SDL_SCANCODE_LSHIFT);
    std::vector<int> radii, falloffs, shapes, flags;
    for (int i = 0; i < 6; ++i) {
        Strike(SDL_SCANCODE_R);
        Strike(SDL_SCANCODE_T);
        Strike(SDL_SCANCODE_Y);
        Strike(SDL_SCANCODE_F);
        Frame();
        radii.push_back(brushes.radius);
        falloffs.push_back(brushes.falloff);
        shapes.push_back(brushes.shape);
        flags.push_back(location.Editor().debugDrawFlags);
    }
    EXPECT_EQ(radii, (std::vector<int>{1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(falloffs, (std::vector<int>{1, 2, 1, 2, 1, 2}));
    EXPECT_EQ(shapes, (std::vector<int>{4, 8, 1, 2, 4, 8}));
    EXPECT_EQ(flags, (std::vector<int>{1, 2, 0, 1, 2, 0}));
    Hold(SDL_SCANCODE_LALT);
    Strike(SDL_SCANCODE_R);
    Frame();
    EXPECT_EQ(brushes.radius, 5);  // Alt: down, from 0 round to 5
    ReleaseAll();

    location.Editor().debugDrawFlags = 7;  // any other value goes to 0
    Hold(SDL_SCANCODE_LSHIFT);
    Strike(SDL_SCANCODE_F);
    Frame();
    EXPECT_EQ(location.Editor().debugDrawFlags, 0);
    Hold(SDL_SCANCODE_LCTRL);
    std::vector<int> bits;
    for (int i = 0; i < 3; ++i) {
        Strike(SDL_SCANCODE_F);
        Frame();
        bits.push_back(location.Editor().debugDrawFlags);
    }
    EXPECT_EQ(bits, (std::vector<int>{4, 8, 0}));
}

TEST_F(EditorInputTest, CtrlClearsTheBrushValueAndCyclesTheObjectDrawingAndWalkMesh) {
    location.Look().brushValue = 12;
    Hold(SDL_SCANCODE_LCTRL);
    Frame();
    EXPECT_EQ(location.Look().brushValue, -1);
    std::vector<int> modes;
    for (int i = 0; i < 3; ++i) {
        Strike(SDL_SCANCODE_S);
        Strike(SDL_SCANCODE_TAB);
        Frame();
        modes.push_back(location.Editor().modelViewFlags);
        EXPECT_EQ(location.Editor().walkMeshShown, i % 2 == 0 ? 1 : 0);
    }
    EXPECT_EQ(modes, (std::vector<int>{3, 2, 1}));
    ReleaseAll();

    // Ctrl + s is ignored while the held object is in a group.
    LocationModel* a = Model({-15, 0, -15});
    auto* group = new ObjectGroup;
    group->AddAll({a, Model({15, 0, -15})});
    location.SetCurrentObject(a);
    Frame();
    Hold(SDL_SCANCODE_LCTRL);
    Strike(SDL_SCANCODE_S);
    Frame();
    EXPECT_EQ(location.Editor().modelViewFlags, 1);
}

TEST_F(EditorInputTest, ShiftRaisesTheVertexByOneOrByTheHighScarpWithScrollLock) {
    location.Files().highScarp = 3;
    // A vertex of its own for each case: the fixture has no ground models for the key.
    struct Case {
        Vector3 at;
        SDL_Scancode key;
        Uint16 locks;
        int change;
    } cases[] = {
        {{20, 0, 20}, SDL_SCANCODE_H, 0, 1},
        {{-20, 0, 20}, SDL_SCANCODE_J, 0, -1},
        {{20, 0, -20}, SDL_SCANCODE_H, KMOD_SCROLL, 3},
        {{-20, 0, -20}, SDL_SCANCODE_G, KMOD_SCROLL, -3},
    };
    for (const Case& c : cases) {
        MouseAt(c.at);
        location.Look().brushValue = 1;
        mod = c.locks;
        Hold(SDL_SCANCODE_LSHIFT);
        Frame();
        const int vertex = location.Editor().pickedVertex;
        ASSERT_GE(vertex, 0);
        const int before = location.Grid().Vertices()[static_cast<size_t>(vertex)]->heightSteps;
        Strike(c.key);
        Frame();
        EXPECT_EQ(location.Grid().Vertices()[static_cast<size_t>(vertex)]->heightSteps, before + c.change);
        ReleaseAll();
    }
}

TEST_F(EditorInputTest, DigitsChooseTheBrushValueOnlyOnTheSameVertexWithALetterHeld) {
    location.Look().brushGroupBase = 20;
    MouseAt({10, 0, 10});
    Hold(SDL_SCANCODE_LSHIFT);
    Frame();
    Hold(SDL_SCANCODE_B);
    Strike(SDL_SCANCODE_3);
    Frame();
    EXPECT_EQ(location.Look().brushValue, 20 + 2 + 1);
}

// Alt + right click on a picked vertex takes its ground-model key as the brush value (not its texture code).
TEST_F(EditorInputTest, AltRightClickTakesTheVertexsModelKeyAsTheBrushValue) {
    MouseAt({10, 0, 10});
    Hold(SDL_SCANCODE_LSHIFT);
    Frame();
    const int vertex = location.Editor().pickedVertex;
    ASSERT_GE(vertex, 0);
    TerrainVertex& picked = *location.Grid().Vertices()[static_cast<size_t>(vertex)];
    picked.heightMode = 6;
    picked.groundKey = 15;
    ASSERT_EQ(location.Look().brushValue, -1);
    Hold(SDL_SCANCODE_LALT);
    Click(SDL_BUTTON_RIGHT);
    Frame();
    EXPECT_EQ(location.Look().brushValue, 6);
}

// Ctrl + right click copies a square's tile; Ctrl + left click pastes it onto a square without a tile or with
// one whose first corner code is the same, and leaves a square of another first corner code as it was.
TEST_F(EditorInputTest, CtrlPastesTheCopiedTileOverATileOfTheSameFirstCorner) {
    TileTables& tiles = location.Tiles();
    tiles.AddTextureRecord("t\\a", 11, 11, 11, 11, 100);
    tiles.AddTextureRecord("t\\b", 11, 12, 12, 12, 100);
    tiles.AddTextureRecord("t\\c", 21, 21, 21, 21, 100);
    const struct {
        const char* what;
        Vector3 at;
        int tile, after;
    } cases[] = {
        {"the copied square", {-35, 0, -35}, 0, 0},
        {"same first corner", {15, 0, -35}, 1, 0},
        {"no tile", {-35, 0, 15}, -1, 0},
        {"another first corner", {15, 0, 15}, 2, 2},
    };
    auto squareAt = [&](const Vector3& at) -> TerrainRect& { return *location.Grid().RectAt(at.x, at.z); };
    for (const auto& c : cases) {
        TerrainRect& rect = squareAt(c.at);
        if (c.tile >= 0)
            location.SetRectLayer(rect, 0, &tiles.textureRecords[c.tile], 0);
        else
            location.SetRectLayer(rect, 0, nullptr, 0);
    }
    Hold(SDL_SCANCODE_LSHIFT);
    Hold(SDL_SCANCODE_LCTRL);
    MouseAt(cases[0].at);
    Frame();
    Click(SDL_BUTTON_RIGHT);
    Frame();
    ASSERT_EQ(location.Editor().copiedTile, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MouseAt(c.at);
        Frame();
        ASSERT_EQ(&*location.Grid().Rects()[static_cast<size_t>(location.Editor().pickedSquare)], &squareAt(c.at));
        Click(SDL_BUTTON_LEFT);
        Frame();
        EXPECT_EQ(squareAt(c.at).LayerTiles()[0], c.after);
    }
}

TEST_F(EditorInputTest, AutosaveWritesEverySettingSecondsUnderASafeName) {
    autosaveSetting = 60;
    location.SetName("../../escape\\name");
    frameClock.actFrameTime = 25;
    ReleaseAll();
    location.Editor().autosaveStarted = false;
    const std::filesystem::path file = "data/locations/autosave/....escapename_autosave.trn";
    Frame();  // 35 left
    Frame();  // 10 left
    EXPECT_FALSE(std::filesystem::exists(file));
    Frame();  // saved, 60 again
    EXPECT_TRUE(std::filesystem::exists(file));
    EXPECT_NEAR(location.Editor().autosaveTimer, 60, 1e-3f);
    EXPECT_FALSE(std::filesystem::exists("../escape"));

    // A failed save (a name the location text cannot hold) keeps the last good file and says so; the
    // editing goes on.
    const std::string good = ScratchDirectory::Read(file.string());
    location.SetName("../../escape\\na\"me");
    location.Grid().Vertices()[0]->heightSteps = 9;  // a change the failed save would have written
    Console testConsole;
    testConsole.Init(64, 4096);
    Console* previous = console;
    console = &testConsole;
    Frame();
    Frame();
    Frame();
    console = previous;
    EXPECT_EQ(ScratchDirectory::Read(file.string()), good);
    ASSERT_NE(testConsole.Line(0), nullptr);
    EXPECT_NE(std::string(testConsole.Line(0)).find("Autosave failed"), std::string::npos);
    EXPECT_NEAR(location.Editor().autosaveTimer, 60, 1e-3f);  // the clock goes on

    // A location without a name of its own is saved under its file's name.
    location.SetName("");
    static_cast<LocationFileSite&>(location).SetShortName("hollow");
    location.Editor().autosaveTimer = 10;
    Frame();
    EXPECT_TRUE(std::filesystem::exists("data/locations/autosave/hollow_autosave.trn"));
    EXPECT_FALSE(std::filesystem::exists("data/locations/autosave/autosave.trn"));
}

TEST(AutosavePathTest, TheNameBecomesOneFileNameComponent) {
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"yard", "data\\locations\\autosave\\yard_autosave.trn"},
        {"", "data\\locations\\autosave\\autosave.trn"},
        {nullptr, "data\\locations\\autosave\\autosave.trn"},
        {"..", "data\\locations\\autosave\\autosave.trn"},
        {"a/../b", "data\\locations\\autosave\\a..b_autosave.trn"},
        {"c:\\x\ty", "data\\locations\\autosave\\cxy_autosave.trn"},
        {"a\"b*?<>|", "data\\locations\\autosave\\ab_autosave.trn"},
    };
    for (const auto& c : cases) EXPECT_EQ(AutosavePath(c.name), c.path) << (c.name ? c.name : "(null)");
}

TEST(DataRelativeModelPathTest, OnlyPathsInsideTheDataTreeAreKept) {
    EXPECT_EQ(DataRelativeModelPath("data/models/crate.mdl"), "data\\models\\crate.mdl");
    EXPECT_EQ(DataRelativeModelPath("DATA\\m\\post.mdl"), "DATA\\m\\post.mdl");
    for (const char* refused : {"", "/etc/passwd", "\\x.mdl", "c:\\data\\x.mdl", "data\\..\\x.mdl", "other\\x.mdl",
                                "data\\\\x.mdl", "data\\"})
        EXPECT_EQ(DataRelativeModelPath(refused), "") << refused;
}

TEST_F(EditorInputTest, NOpensTheChooserAndTheChosenModelIsHeldAtScale12) {
    ScratchDirectory::Write("data/m/post.mdl", ScratchDirectory::Read("m/post.mdl"));
    picker.answers = {"", "data\\m\\post.mdl", "data\\m\\missing.mdl", "/tmp/elsewhere.mdl"};
    const int before = PlacedCount();
    Strike(SDL_SCANCODE_N);  // cancelled: nothing
    Frame();
    EXPECT_EQ(PlacedCount(), before);
    EXPECT_EQ(location.CurrentObject(), nullptr);
    ASSERT_EQ(picker.patterns.size(), 1u);
    EXPECT_EQ(picker.patterns[0], "*.mdl");

    Strike(SDL_SCANCODE_N);
    Frame();
    ASSERT_EQ(PlacedCount(), before + 1);
    auto* model = dynamic_cast<LocationModel*>(Current());
    ASSERT_NE(model, nullptr);
    ExpectNear(model->GetScale(), {12, 12, 12});
    EXPECT_EQ(model->GetCreateArgs().find("data\\m\\post.mdl") != std::string::npos, true);
    Frame();
    EXPECT_EQ(Held(), model);

    const int32_t firstId = model->locationId.Value();
    Strike(SDL_SCANCODE_N);  // fails to load, still added; the one held before is dropped
    Frame();
    EXPECT_EQ(PlacedCount(), before + 1);
    ASSERT_NE(Current(), nullptr);
    EXPECT_NE(Current()->locationId.Value(), firstId);

    LocationObject* missing = Current();
    Strike(SDL_SCANCODE_N);  // outside the data tree: refused, what is held stays
    Frame();
    EXPECT_EQ(Current(), missing);
    EXPECT_EQ(PlacedCount(), before + 1);
}

TEST_F(EditorInputTest, F9BuildsTheWalkAreaLinkedUnlessCtrlIsHeld) {
    ASSERT_EQ(location.WalkArea().linked, 0);
    Hold(SDL_SCANCODE_LCTRL);
    Strike(SDL_SCANCODE_F9);
    Frame();
    EXPECT_EQ(location.WalkArea().linked, 0);
    EXPECT_GT(location.WalkArea().area.triangles.Count(), 0);
    ReleaseAll();
    Strike(SDL_SCANCODE_F9);
    Frame();
    EXPECT_EQ(location.WalkArea().linked, 1);
}

}  // namespace

namespace {

TEST_F(EditorInputTest, ABridgePartMadeCurrentIsHeldWithItsBridgeAndGoesWithIt) {
    Bridge* bridge = MakeBridge({-40, 0, -40});
    const int before = PlacedCount();
    location.SetCurrentObject(bridge->deck);
    Frame();
    EXPECT_EQ(location.Bridges().heldBridge, bridge);
    Click(SDL_BUTTON_RIGHT);
    Frame();
    EXPECT_TRUE(location.Bridges().bridges.empty());
    EXPECT_EQ(PlacedCount(), before - 2);  // deck and roof together
    EXPECT_EQ(location.CurrentObject(), nullptr);
}

TEST_F(EditorInputTest, AHeldBridgeFollowsThePickedSquareAndPlacingItHoldsANewOne) {
    // A bridge of one square: it stands on square centres only.
    auto* bridge = AsBridge(location.Bridges().LoadBridge("bridges\\stone.txt"));
    ASSERT_NE(bridge, nullptr);
    ASSERT_NE(bridge->deck, nullptr);
    location.SetCurrentObject(bridge->deck);
    for (const Vector3& at : {Vector3{-25, 0, -25}, Vector3{15, 0, 25}}) {
        MouseAt(at);
        Frame();
        EXPECT_EQ(location.Bridges().heldBridge, bridge);
        EXPECT_NEAR(bridge->DeckPosition().x, at.x, 1e-3f);
        EXPECT_NEAR(bridge->DeckPosition().z, at.z, 1e-3f);
        EXPECT_EQ(location.Placed().heldPlaceable, 1);
    }
    Click(SDL_BUTTON_LEFT);
    Frame();
    // It stays on its square, and a new bridge of its kind is held in its place.
    const TerrainCell* cell = location.Bridges().FindBridgeCell(bridge);
    ASSERT_NE(cell, nullptr);
    EXPECT_NEAR(cell->centre.x, 15, 1e-3f);
    EXPECT_NEAR(cell->centre.z, 25, 1e-3f);
    ASSERT_EQ(location.Bridges().bridges.size(), 2u);
    auto* next = AsBridge(location.Bridges().heldBridge);
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, bridge);
    EXPECT_EQ(next->definition, bridge->definition);
    EXPECT_EQ(location.CurrentObject(), next->deck);
    // Over the placed one it does not fit, and a click places nothing.
    Frame();
    EXPECT_EQ(location.Placed().heldPlaceable, 0);
    Click(SDL_BUTTON_LEFT);
    Frame();
    EXPECT_EQ(location.Bridges().bridges.size(), 2u);
    EXPECT_EQ(location.Bridges().FindBridgeCell(next), nullptr);
    // One square on it fits again; a right click lets the new one go and the placed one stays.
    MouseAt({5, 0, 25});
    Frame();
    EXPECT_EQ(location.Placed().heldPlaceable, 1);
    Click(SDL_BUTTON_RIGHT);
    Frame();
    ASSERT_EQ(location.Bridges().bridges.size(), 1u);
    EXPECT_EQ(location.Bridges().bridges[0].get(), bridge);
    EXPECT_EQ(location.Bridges().heldBridge, nullptr);
}

TEST_F(EditorInputTest, ARightClickOnABridgePartCopiesTheWholeBridgeWhichIsThenHeld) {
    Bridge* bridge = MakeBridge({-15, 0, -15}, 1);
    location.Look().viewChanged = 1;
    Frame();
    MouseAt({-15, 10, -14});
    Frame();
    ASSERT_NE(dynamic_cast<BridgeModel*>(location.Editor().pickedObject), nullptr);
    Click(SDL_BUTTON_RIGHT);
    Frame();
    ASSERT_EQ(location.Bridges().bridges.size(), 2u);
    auto* copy = AsBridge(location.Bridges().bridges[1].get());
    EXPECT_EQ(copy->definition, bridge->definition);
    EXPECT_EQ(copy->rotation, bridge->rotation);
    ExpectNear(copy->DeckPosition(), bridge->DeckPosition());
    EXPECT_EQ(location.CurrentObject(), copy->deck);
    Frame();
    EXPECT_EQ(location.Bridges().heldBridge, copy);
    EXPECT_NE(bridge->deck, nullptr);  // the original keeps its parts
}

TEST_F(EditorInputTest, CapsLockKeepsTheHeldObjectsHeightAsItMovesOntoTheCell) {
    struct Case {
        Uint16 locks;
        float height;
    } cases[] = {{0, 0}, {KMOD_CAPS, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locks);
        LocationModel* post = HoldPost();
        post->SetPosition(post->GetPosition() + Vector3{0, 7, 0});
        synthetic::Feed(synthetic::Key(false, SDL_SCANCODE_Z, c.locks));
        MouseAt({-25, 0, 15});
        Frame();
        EXPECT_NEAR(post->GetPosition().x, -25, 1e-3f);
        EXPECT_NEAR(post->GetPosition().y, c.height, 1e-3f);
        // The kept height is the editor's move offset, which Ctrl + Alt takes back.
        EXPECT_NEAR(post->moveY, c.height, 1e-3f);
        synthetic::Feed(synthetic::Key(false, SDL_SCANCODE_Z, 0));
        ReleaseAll();
        DiscardHeldObject(location);
    }
}

// The back-apostrophe over a game object makes the camera trace it (again: trace nothing) and tells the game
// of the switch of the hero (which has the quests look at what the new hero carries).
TEST_F(EditorInputTest, TheBackApostropheTracesTheHoveredObjectAndRechecksTheBringTasks) {
    CoreModelCache cache;
    cache.Init();
    coreModelCache = &cache;
    modeltest::WriteQuadObject();
    auto* figure = new Object3D;
    figure->location = &location;
    ASSERT_TRUE(figure->Load("data\\q.object3d", false));
    location.Objects()->Add(figure, -1);
    figure->SetModelBox({{-3, -3, -3}, {3, 3, 3}});
    static std::vector<std::pair<GameObject*, GameObject*>> switches;
    switches.clear();
    locationFrameHooks.heroChanged = [](const Location&, GameObject* previous, GameObject* now) {
        switches.emplace_back(previous, now);
    };
    MouseAt({-20, 0, 20});
    Frame();  // the object lists take it in, where the mouse points
    figure->Place(location.Pick().planePoint.x, 0, location.Pick().planePoint.z);
    figure->OnScreen().Update();
    Frame();
    ASSERT_EQ(location.Editor().pickedGameObject, figure);
    for (int traced : {figure->id.Value(), -1}) {
        Strike(SDL_SCANCODE_GRAVE);
        Frame();
        EXPECT_EQ(location.Camera().tracedId, traced);
    }
    using Switch = std::pair<GameObject*, GameObject*>;
    EXPECT_EQ(switches, (std::vector<Switch>{{nullptr, figure}, {figure, nullptr}}));
    // Not over an object: nothing traced, nothing asked.
    MouseAt({20, 0, -20});
    Strike(SDL_SCANCODE_GRAVE);
    Frame();
    EXPECT_EQ(switches.size(), 2u);
    location.Objects()->Clear();
    cache.Shutdown();
    coreModelCache = nullptr;
}

// A font of the digits, '.' and '-', each glyph an ink block of its own width and height: text drawn in it
// shows which digits it holds and where (the letters have no glyphs).
void WriteDigitFont(const char* name) {
    fontfix::FontImage image(8 * 12, 16);
    image.Ruler(1, 12);
    for (int k = 0; k < 12; ++k) {
        image.Separator(8 * k + 7, 1);
        image.Ink(8 * k + 2, 3, 8 * k + 3 + k % 3, 4 + k % 8);
    }
    image.Write(name);
}

// The editor's panels read back: the 64-pixel window looks at one part of the overlay at a time, and each part
// must show the same pixels as the text the panel should hold drawn there by itself.
TEST_F(EditorInputTest, ThePanelsShowThePickedVertexTheBrushValueAndTheObjectIds) {
    WriteDigitFont("digits.tga");
    textureCache.pDevice = pDevice;  // the font's pages are textures, its text drawn through the 3D buffer
    vertexBuffer3D = buffer3D;
    Font font;
    font.Load("digits.tga", "0123456789.-");
    Font* savedFont = cFont;
    Font* savedSmall = cFontSmall;
    cFont = cFontSmall = &font;
    const float w = static_cast<float>(pDevice->width), h = static_cast<float>(pDevice->height);
    // The overlay from (x0, y0) up and right, y up, in the window.
    using Pixels = std::vector<uint32_t>;
    auto shot = [&](float x0, float y0, const std::function<void()>& draw) {
        pDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        EXPECT_TRUE(pDevice->BeginScene());
        Begin2D(0, 0);
        Vector3 position{x0 + w / 2, y0 + h / 2, 0}, direction{0, 0, 1}, up{0, 1, 0};
        pDevice->SetView(&position, &direction, &up);
        SetBlendingString("sa 1-sa");
        draw();
        End2D();
        pDevice->EndScene();
        Pixels pixels;
        for (int y = 0; y < static_cast<int>(h); ++y)
            for (int x = 0; x < static_cast<int>(w); ++x) pixels.push_back(Pixel(x, y));
        return pixels;
    };
    auto inked = [](const Pixels& pixels) {
        return std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return (p & 0xFFFFFF) != 0; });
    };
    auto overlay = [&](float x0, float y0) { return shot(x0, y0, [&] { location.DrawEditorOverlay(); }); };
    auto text = [&](float x0, float y0, Vector3 at, float scale, float spacing, uint32_t colour,
                    const std::string& line) {
        return shot(x0, y0, [&] { DrawTextf(&font, at, scale, scale, spacing, colour, "%s", line.c_str()); });
    };
    auto expectLine = [&](float x, float y, float scale, float spacing, uint32_t colour, const std::string& line) {
        SCOPED_TRACE(line);
        // Letters have no glyph, yet a negative spacing still steps back over them: the window starts left of x.
        const Pixels expected = text(x - 40, y - 4, {x, y, 0}, scale, spacing, colour, line);
        const Pixels drawn = overlay(x - 40, y - 4);
        // The line's own band: the next line starts 20 above.
        const size_t band = static_cast<size_t>(16 * w);
        const Pixels mine(drawn.end() - band, drawn.end()), theirs(expected.end() - band, expected.end());
        EXPECT_GT(inked(theirs), 0);
        EXPECT_EQ(mine, theirs);
    };
    view3DShown = 1;

    // The vertex under the mouse, picked with Shift.
    MouseAt({10, 0, -20});
    Hold(SDL_SCANCODE_LSHIFT);
    Frame();
    const int vertex = location.Editor().pickedVertex;
    ASSERT_GE(vertex, 0);
    const Vector3 at = location.Grid().Vertices()[static_cast<size_t>(vertex)]->position;
    const int column = static_cast<int>(std::lround((at.x + 60) / 10)),
              row = static_cast<int>(std::lround((at.z + 60) / 10));
    char lines[6][64];
    std::snprintf(lines[0], 64, "VERTEX  %d", vertex);
    std::snprintf(lines[1], 64, "x: %d,  y: %d", column, row);
    std::snprintf(lines[2], 64, "x: %.1f,  z: %.1f", static_cast<double>(at.x), static_cast<double>(at.z));
    std::snprintf(lines[3], 64, "RECT  %d", location.Editor().pickedSquare);
    // No texture on the square: no TXR line; no walk area: no triangle line. The bridge line gives the upper
    // byte the location file keeps for the square, not whether the walk area found its deck walkable.
    TerrainRect& picked = *location.Grid().Rects()[static_cast<size_t>(location.Editor().pickedSquare)];
    picked.SetCover(picked.Cover(), 3);
    picked.SetWalkable(picked.GroundWalkable(), 0);
    std::snprintf(lines[4], 64, "bridge: %d", 3);
    std::snprintf(lines[5], 64, "REND. OBJ:  %d", static_cast<int>(location.Lists().renderList.size()));
    location.Editor().debugDrawFlags = 0;
    EXPECT_EQ(inked(overlay(w - 204, h - 24)), 0) << "no panel without the debug drawing";
    location.Editor().debugDrawFlags = 2;
    for (int k = 0; k < 6; ++k)
        expectLine(w - 200, h - 20.0f * static_cast<float>(k + 1), 1.0f, -3, 0xFFFFFFFF, lines[k]);
    picked.SetCover(picked.Cover(), 0);

    // With the square textured ("t\\42.tga" shows as its file title) and the walk area built, the texture and
    // the walk triangle under the mouse take lines of their own: opposite corners of the square lie on its
    // two triangles.
    TextureEntry* texture = textureCache.Get(0, "t\\42.tga");
    for (auto& rect : location.Grid().Rects()) rect->SetLayerTexture(0, texture);
    location.WalkArea().Build(true);
    std::vector<std::string> triangleLines;
    for (const Vector3& point : {Vector3{12, 0, -12}, Vector3{18, 0, -18}}) {
        TopDownCamera();  // the scene's view again after the overlay's
        MouseAt(point);
        Frame();
        ASSERT_NE(location.Pick().triangle, nullptr);
        std::snprintf(lines[0], 64, "VERTEX  %d", location.Editor().pickedVertex);
        const Vector3 v = location.Grid().Vertices()[static_cast<size_t>(location.Editor().pickedVertex)]->position;
        std::snprintf(lines[1], 64, "x: %d,  y: %d", static_cast<int>(std::lround((v.x + 60) / 10)),
                      static_cast<int>(std::lround((v.z + 60) / 10)));
        std::snprintf(lines[2], 64, "x: %.1f,  z: %.1f", static_cast<double>(v.x), static_cast<double>(v.z));
        std::snprintf(lines[3], 64, "RECT  %d", location.Editor().pickedSquare);
        const std::vector<std::string> before{lines[0], lines[1], lines[2], lines[3], "TXR:  (42)", "bridge: 0"};
        for (size_t k = 0; k < before.size(); ++k)
            expectLine(w - 200, h - 20.0f * static_cast<float>(k + 1), 1.0f, -3, 0xFFFFFFFF, before[k]);
        // The seventh line names one of the two triangles.
        const float y7 = h - 140;
        const Pixels drawn = overlay(w - 240, y7 - 4);
        const size_t band = static_cast<size_t>(16 * w);
        for (const char* line : {"tri: 0", "tri: 1"}) {
            const Pixels one = text(w - 240, y7 - 4, {w - 200, y7, 0}, 1.0f, -3, 0xFFFFFFFF, line);
            if (Pixels(drawn.end() - band, drawn.end()) == Pixels(one.end() - band, one.end()))
                triangleLines.push_back(line);
        }
        std::snprintf(lines[5], 64, "REND. OBJ:  %d", static_cast<int>(location.Lists().renderList.size()));
        expectLine(w - 200, h - 160, 1.0f, -3, 0xFFFFFFFF, lines[5]);
    }
    // A square's first walk triangle borders its up (-z) and right (+x) sides.
    EXPECT_EQ(triangleLines, (std::vector<std::string>{"tri: 1", "tri: 0"}));
    for (auto& rect : location.Grid().Rects()) rect->SetLayerTexture(0, nullptr);
    textureCache.Release(texture);
    ReleaseAll();
    location.Editor().debugDrawFlags = 0;

    // The brush value beside the mouse; none for -1.
    for (int brush : {0, 37, -1}) {
        location.Look().brushValue = brush;
        const float bx = static_cast<float>(mouse.x) + 8, by = h - static_cast<float>(mouse.y) - 2;
        if (brush < 0)
            EXPECT_EQ(inked(overlay(bx - 4, by - 4)), 0);
        else
            expectLine(bx, by, 0.65f, 0, 0xFFFFFFFF, std::to_string(brush));
    }
    location.Look().brushValue = -1;

    // A hovered post: its id and load id on the two lines at the top left, scaled to the screen.
    TopDownCamera();  // the scene's view again after the overlay's
    LocationModel* post = Model({-15, 0, -15});
    post->loadId = 42;
    location.Look().viewChanged = 1;
    Frame();
    MouseAt({-15, 10, -14});
    Frame();
    ASSERT_EQ(location.Editor().pickedObject, post);
    const float sx = w / 800, sy = h / 600;
    const Pixels expected = shot(0, 0, [&] {
        DrawTextf(&font, {20 * sx, h - 40 * sy, 0}, 0.58f, 0.58f, 0, 0xBBFFFFFF, "Object id: %d",
                  post->locationId.Value());
        DrawTextf(&font, {20 * sx, h - 60 * sy, 0}, 0.58f, 0.58f, 0, 0xBBFFFFFF, "Obj. load id: %d", 42);
    });
    EXPECT_GT(inked(expected), 0);
    EXPECT_EQ(overlay(0, 0), expected);

    cFont = savedFont;
    cFontSmall = savedSmall;
    font.Free();
    textureCache.pDevice = nullptr;
    vertexBuffer3D = 0;
}

TEST_F(EditorInputTest, AGameObjectDiscardedInTheFrameIsNotAskedForItsProperties) {
    // The right click lets go of (deletes) the held object; the middle click of the same frame then finds
    // nothing held.
    HoldGameObject();
    Frame();
    const size_t count = location.Objects()->Count3D();
    Click(SDL_BUTTON_RIGHT);
    Click(SDL_BUTTON_MIDDLE);
    Frame();
    EXPECT_EQ(location.CurrentObject(), nullptr);
    EXPECT_EQ(location.Objects()->Count3D(), count - 1);
    EXPECT_EQ(location.Editor().heldGameObject, nullptr);
}

TEST_F(EditorInputTest, SOverAGroupedObjectAndPOverAGameObjectCallTheScriptsHooks) {
    Console testConsole;
    testConsole.Init(16, 4096);
    Console* previous = console;
    console = &testConsole;
    RegisterScriptFunctions();
    ASSERT_EQ(lua4::DoString(luaState,
                             "function C_SaveGroup(name, id) saved = name .. \":\" .. id end\n"
                             "function ObjectProperties(class, id) shown = class .. \":\" .. id end\n"),
              lua4::kOk);
    auto global = [](const char* name) {
        lua4::GetGlobal(luaState, name);
        std::string text = lua4::IsNil(luaState, -1) ? "nil" : lua4::ToString(luaState, -1);
        lua4::SetTop(luaState, -2);
        return text;
    };
    LocationModel* a = Model({-15, 0, -15});
    (new ObjectGroup)->AddAll({a, Model({15, 0, -15})});
    location.Look().viewChanged = 1;
    Frame();
    MouseAt({-15, 10, -14});
    Frame();
    ASSERT_EQ(location.Editor().pickedObject, a);
    Strike(SDL_SCANCODE_S);
    Frame();
    EXPECT_EQ(global("saved"), "default:" + std::to_string(a->locationId.Value()));

    // A held game object: p asks for its properties by class name and id.
    Object3D* object = HoldGameObject();
    Frame();
    Strike(SDL_SCANCODE_P);
    Frame();
    EXPECT_EQ(global("shown"), std::string(object->ClassName()) + ":" + std::to_string(object->id.Value()));
    CloseScripting();
    testConsole.Free();
    console = previous;
}

int RemovePlaced(lua4::State* state) {
    RemoveObject(*CurrentLocation(),
                 dynamic_cast<LocationObject*>(
                     CurrentLocation()->Placed().Find(PlacedObjectId{static_cast<int32_t>(lua4::ToNumber(state, 1))})),
                 true);
    return 0;
}

// The properties' script hook may remove the object it is shown for: the clicks of the same frame then find
// it gone instead of picking up, copying or asking a freed object.
TEST_F(EditorInputTest, APropertiesHookThatRemovesTheObjectEndsItsClicks) {
    Console testConsole;
    testConsole.Init(16, 4096);
    Console* previous = console;
    console = &testConsole;
    RegisterScriptFunctions();
    lua4::Register(luaState, "RemovePlaced", RemovePlaced);
    ASSERT_EQ(lua4::DoString(luaState, "function C_ObjProperties(id, name) RemovePlaced(id) end\n"), lua4::kOk);
    for (Uint8 button : {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT}) {
        SCOPED_TRACE(button == SDL_BUTTON_LEFT ? "with a left click" : "with a right click");
        LocationModel* post = Model({-15, 0, -15}, "post");
        location.Look().viewChanged = 1;
        Frame();
        MouseAt({-15, 10, -14});
        Frame();
        ASSERT_EQ(location.Editor().pickedObject, post);
        const int before = PlacedCount();
        Click(SDL_BUTTON_MIDDLE);
        Click(button);
        Frame();
        EXPECT_EQ(PlacedCount(), before - 1) << "removed by the hook, and nothing copied";
        EXPECT_EQ(location.CurrentObject(), nullptr);
        EXPECT_EQ(location.Editor().pickedObject, nullptr);
        Frame();
    }
    CloseScripting();
    testConsole.Free();
    console = previous;
}

}  // namespace
