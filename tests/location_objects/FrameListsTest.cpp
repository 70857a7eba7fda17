// The game's frame over placed objects on the real device and a generated location seen from above: a
// placed model that hides the hero fades and comes back, a bridge's roof away from the hero stays opaque,
// and placed objects removed between a frame's update and its step and drawing: whichever way an object
// leaves (the editor's removal, a held group let go for another, a held bridge let go, an area's last
// corner deleted), no list the next step or drawing walks names it any more. The sanitizer build checks that
// nothing freed is read.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "foundation/AppState.h"
#include "foundation/InputFrame.h"
#include "graphics/DisplayMode.h"
#include "location/LocationLook.h"
#include "location_objects/BoxSelection.h"
#include "location_objects/DiscardHeld.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/ObjectGroup.h"
#include "location_objects/PlacedObjectTest.h"
#include "objects/Object3D.h"
#include "support/SceneDeviceFixture.h"

namespace {

class FrameListsTest : public PlacedObjectTestOn<devtest::SceneDeviceTest> {
protected:
    void SetUp() override {
        PlacedObjectTestOn::SetUp();
        locationEditorEnabled = 0;
        locationUpdateEnabled = 1;
        location.Camera().inputEnabled = false;
    }
    void TearDown() override {
        locationEditorEnabled = 1;
        PlacedObjectTestOn::TearDown();
    }
    // A whole frame as the program runs it: the steps owed, the update, the drawing.
    void RunFrame() {
        location.Step();
        location.Update(InputFrame::Devices());
        location.Render();
        location.DrawEditorOverlay();
    }
    // The frame lists, the placed objects' render list and the box selection name the object.
    bool Named(const void* object) {
        auto in = [object](const auto& list) {
            return std::any_of(list.begin(), list.end(), [object](const auto* o) { return o == object; });
        };
        bool selected = location.Placed().boxSelection && in(location.Placed().boxSelection->selected);
        return in(location.Lists().renderList) || in(location.Lists().transparentList) ||
               in(location.Lists().fadingObjects) || in(location.Placed().renderList) || selected;
    }
};

// The hero: a game object the camera traces, its screen rectangle that of its box as its drawing leaves it.
class Walker : public Object3D {
public:
    Walker() { kind |= kKindActor; }
    // Where it stands: the screen rectangle of a box 2 across and 10 high there, or off screen.
    void StandAt(const Vector3& at) {
        position = at;
        const Matrix4x3 identity = Matrix4x3::Identity();
        renderDevice->SetWorldMatrix(&identity);
        const Vector3 min{at.x - 1, at.y, at.z - 1}, max{at.x + 1, at.y + 10, at.z + 1};
        OnScreen().TestBox(min, max);
    }
};

TEST_F(FrameListsTest, APlacedModelHidingTheHeroFadesToItsFadeAlphaAndBack) {
    LocationModel* house = Model({0, 0, 0}, "house");
    Bridge* bridge = MakeBridge({30, 0, 30});
    ASSERT_EQ(house->fadeAlpha, 34) << "a placed model fades unless told otherwise";
    auto* hero = new Walker;
    location.Objects()->Add(hero, -1);
    // The camera follows the hero from above at its standard pitch.
    StandardCamera& camera = location.Camera();
    camera.tracedId = hero->id.Value();
    camera.rx = camera.rxTarget = camera.standardRx;
    location.Look().viewChanged = 1;
    // The house's alpha after each of a number of frames with the hero standing at the point; the hero's
    // rectangle is that of the view the last frame left.
    auto frames = [&](const Vector3& at, int count) {
        std::vector<int> alphas;
        for (int n = 0; n < count; ++n) {
            hero->StandAt(at);
            location.Update(InputFrame::Devices());
            location.Render();
            alphas.push_back(house->alpha);
        }
        return alphas;
    };
    // Each frame moves the alpha by twenty at most, toward the end value.
    auto fadesTo = [](const std::vector<int>& alphas, int from, int to) {
        int last = from;
        for (int a : alphas) {
            if (std::abs(a - last) > 20 || std::abs(to - a) > std::abs(to - last)) return false;
            last = a;
        }
        return last == to;
    };
    std::vector<int> alphas = frames({-45, 0, 45}, 3);
    EXPECT_EQ(alphas.back(), 255) << "away from the hero";
    // Behind the house: down to 34 within twelve frames, and the house drawn with the transparent objects.
    alphas = frames({0, 0, 0}, 13);
    EXPECT_TRUE(fadesTo(alphas, 255, 34)) << ::testing::PrintToString(alphas);
    EXPECT_TRUE(house->transparent);
    EXPECT_NE(std::find(location.Lists().transparentList.begin(), location.Lists().transparentList.end(), house),
              location.Lists().transparentList.end());
    EXPECT_EQ(bridge->roof->alpha, 255) << "the roof does not hide the hero: drawn opaque";
    EXPECT_FALSE(bridge->roof->transparent);
    // Out again: back to 255.
    alphas = frames({-45, 0, 45}, 13);
    EXPECT_TRUE(fadesTo(alphas, 34, 255)) << ::testing::PrintToString(alphas);
    EXPECT_FALSE(house->transparent);
}

// In the editor the areas' outlines are drawn in the location's pass, red; outside it they are not.
TEST_F(FrameListsTest, TheEditorDrawsTheAreasOutlines) {
    Area({{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}});
    // The lines go through the engine's immediate 3D buffer.
    vertexBuffer3D = buffer3D;
    auto redPixels = [&](bool editor) {
        locationEditorEnabled = editor ? 1 : 0;
        TopDownCamera();
        pDevice->Clear(kClearTarget | kClearZBuffer | kClearStencil, 0xFF000000, 1.0f, 0);
        location.Render();
        int count = 0;
        for (int y = 0; y < devtest::kWindowSize; ++y)
            for (int x = 0; x < devtest::kWindowSize; ++x)
                count += static_cast<bool>(devtest::SameRgb(Pixel(x, y), 0xFF0000, 8));
        return count;
    };
    EXPECT_EQ(redPixels(false), 0);
    // The square's four sides, seen from above: lines across most of the view.
    EXPECT_GT(redPixels(true), 4 * 20);
    vertexBuffer3D = 0;
}

TEST_F(FrameListsTest, ARemovedPlacedObjectIsNeitherSteppedNorDrawnAgain) {
    // Three posts in a group file, loaded and held like the editor's group keys do.
    {
        LocationModel* a = Model({-10, 0, 0}, "a");
        LocationModel* b = Model({0, 0, 0}, "b");
        auto* group = new ObjectGroup;
        group->AddAll({a, b});
        ASSERT_TRUE(group->Save(a, "groups\\two.gr"));
        group->DeleteMembers(&location);
        delete group;
    }
    auto members = [](ObjectGroup* group) {
        std::vector<const void*> out;
        for (const auto& member : group->Members()) out.push_back(member.object);
        return out;
    };
    struct Removal {
        const char* name;
        // Places the objects; returns those the removal takes.
        std::function<std::vector<const void*>()> place;
        std::function<void()> remove;
    };
    auto lastObject = [this] { return dynamic_cast<LocationObject*>(location.Placed().objects.back()); };
    const Removal removals[] = {
        {"the editor removes a model",
         [this] {
             return std::vector<const void*>{Model({0, 0, 0})};
         },
         [this, lastObject] { RemoveObject(location, lastObject(), true); }},
        {"a held model let go",
         [this] {
             LocationModel* model = Model({5, 0, 5});
             location.Placed().heldObject = model;
             location.SetCurrentObject(model);
             return std::vector<const void*>{model};
         },
         [this] { DiscardHeldObject(location); }},
        {"a held group let go for another",
         [this, &members] {
             ObjectGroup* group = LoadGroup(location, "groups\\two.gr");
             return group ? members(group) : std::vector<const void*>{};
         },
         [this] { LoadGroup(location, "groups\\two.gr"); }},
        {"a held bridge let go",
         [this] {
             Bridge* bridge = MakeBridge({0, 0, 10});
             location.Bridges().heldBridge = bridge;
             return std::vector<const void*>{bridge->deck, bridge->roof};
         },
         [this] { DiscardHeldObject(location); }},
        {"an area's last corner deleted",
         [this] {
             DevArea* area = Area({{0, 0, -10}});
             return std::vector<const void*>{area->pModel, area->corners[0]->pModel};
         },
         [this] {
             PlacedObject* corner = location.Placed().devModels.back();
             location.Placed().RemoveById(corner->locationId, true);
         }},
    };
    // The editor is on while the objects are selected, off while the game's frame lists them.
    for (const Removal& removal : removals) {
        SCOPED_TRACE(removal.name);
        const std::vector<const void*> going = removal.place();
        ASSERT_FALSE(going.empty());
        for (auto* list : {&location.Placed().objects, &location.Placed().devModels})
            for (PlacedObject* object : *list) object->blended = true;
        locationEditorEnabled = 1;
        BoxSelection& box = EditorBoxSelection(location);
        box.Begin({-60, 0, -60});
        box.Update({60, 0, 60});
        ASSERT_FALSE(box.selected.empty());
        locationEditorEnabled = 0;
        location.Look().viewChanged = 1;
        RunFrame();
        ASSERT_TRUE(std::any_of(going.begin(), going.end(), [&](const void* o) { return Named(o); }))
            << "the objects are in this frame's lists before they go";
        // The models drawn blended are among the transparent objects (dev models are drawn in the editor only).
        if (!location.Placed().objects.empty()) {
            ASSERT_FALSE(location.Lists().transparentList.empty());
        }

        removal.remove();
        for (const void* object : going) EXPECT_FALSE(Named(object));
        RunFrame();
        RunFrame();
        box.Reset();
        location.Placed().heldObject = nullptr;
        location.SetCurrentObject(nullptr);
        location.Bridges().heldBridge = nullptr;
        // What the case left goes before the next one.
        while (!location.Placed().objects.empty()) RemoveObject(location, lastObject(), true);
        while (!location.Placed().devModels.empty())
            location.Placed().RemoveById(location.Placed().devModels.back()->locationId, true);
    }
}

}  // namespace
