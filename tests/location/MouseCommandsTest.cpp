// The player's mouse over a generated location seen through the real device: the traced hero walks to the
// clicked ground and keeps walking while the button is held, Shift turns it instead, an item under the mouse
// comes before the ray pick, and without a hero a clicked item is lifted onto the mouse.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "foundation/AppState.h"
#include "graphics/Projection.h"
#include "location/Location.h"
#include "location/LocationHooks.h"
#include "location/LocationLook.h"
#include "objects/GoList.h"
#include "objects/MovingObject.h"
#include "support/SceneDeviceFixture.h"
#include "support/SyntheticInput.h"
#include "support/WalkGrid.h"

namespace {

std::vector<GameObject*> lifted;
std::vector<std::string> cursors;

class MouseCommands : public devtest::SceneDeviceTest {
protected:
    void SetUp() override {
        SceneDeviceTest::SetUp();
        walkgrid::Make(location, 40, 40);
        location.WalkArea().Build(true);
        ASSERT_TRUE(location.WalkArea().linked);
        SetCurrentLocation(&location);
        location.Files().walkByMouse = 1;
        locationEditorEnabled = 0;
        locationUpdateEnabled = 1;
        location.Camera().inputEnabled = false;
        lifted.clear();
        cursors.clear();
        locationFrameHooks.liftItem = [](GameObject* item, int, int) { lifted.push_back(item); };
        locationFrameHooks.setCursor = [](const char* name) { cursors.emplace_back(name); };
        savedFrameTime = frameClock.actFrameTime;
        frameClock.actFrameTime = 0.05;
    }
    void TearDown() override {
        synthetic::Feed(synthetic::Key(false, SDL_SCANCODE_LSHIFT));
        synthetic::Feed(synthetic::Button(false, SDL_BUTTON_LEFT, 0, 0));
        keyboard.Update();
        mouse.Update();
        locationFrameHooks = LocationFrameHooks{};
        location.Objects()->Clear();
        SetCurrentLocation(nullptr);
        locationEditorEnabled = 1;
        frameClock.actFrameTime = savedFrameTime;
        SceneDeviceTest::TearDown();
    }

    // The least-form hero: a moving object with the actor's bit, standing in the middle, traced.
    MovingObject* AddHero() {
        auto* hero = new MovingObject();
        hero->kind |= kKindActor;
        hero->location = &location;
        location.Objects()->Add(hero, -1);
        hero->PlaceOnArea(walkgrid::Centre(location, 20, 20), false);
        location.Camera().tracedId = hero->id.Value();
        return hero;
    }
    // One frame with the mouse at (x, y) of the device (moved with the left button held when asked).
    void Frame(int x, int y, bool held = false) {
        synthetic::Feed(synthetic::Motion(x, y, held ? SDL_BUTTON_LMASK : 0));
        keyboard.Update();
        mouse.Update();
        location.Update();
    }
    int Width() const { return static_cast<int>(pDevice->width); }
    int Height() const { return static_cast<int>(pDevice->height); }

    walkgrid::SharedBuffers buffers;
    Location location;
    double savedFrameTime = 0;
};

float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST_F(MouseCommands, AClickWalksTheHeroAndAHeldButtonKeepsSteeringIt) {
    MovingObject* hero = AddHero();
    Frame(Width() / 2, Height() * 2 / 5);  // the camera settles on the hero
    synthetic::Feed(synthetic::Button(true, SDL_BUTTON_LEFT, Width() / 2, Height() * 2 / 5));
    Frame(Width() / 2, Height() * 2 / 5, true);
    ASSERT_TRUE(location.mouseOnGround);
    ASSERT_NE(location.pMouseTriangle, nullptr);
    EXPECT_EQ(hero->moveState, MovingObject::kWalk);
    EXPECT_LT(Flat(hero->target, location.mouseGroundPoint), 1.0f);
    EXPECT_EQ(location.mouseWalking, 1);
    EXPECT_EQ(cursors.back(), "go");

    // Held and moved: no new strike, the hero is sent on toward the new point.
    const Vector3 first = hero->target;
    Frame(Width() / 3, Height() * 2 / 5, true);
    EXPECT_GT(Flat(hero->target, first), 5.0f);
    EXPECT_LT(Flat(hero->target, location.mouseGroundPoint), 1.0f);
    EXPECT_EQ(hero->moveState, MovingObject::kWalk);

    synthetic::Feed(synthetic::Button(false, SDL_BUTTON_LEFT, Width() / 3, Height() * 2 / 5));
    Frame(Width() / 3, Height() * 2 / 5);
    EXPECT_EQ(location.mouseWalking, 0);
    const Vector3 released = hero->target;
    Frame(Width() * 2 / 3, Height() * 2 / 5);  // moving without the button sends it nowhere new
    EXPECT_LT(Flat(hero->target, released), 1e-3f);
}

TEST_F(MouseCommands, ShiftTurnsTheHeroAndStopsItsWalk) {
    MovingObject* hero = AddHero();
    Frame(Width() / 2, Height() * 2 / 5);
    synthetic::Feed(synthetic::Button(true, SDL_BUTTON_LEFT, Width() / 2, Height() * 2 / 5));
    Frame(Width() / 2, Height() * 2 / 5, true);
    ASSERT_EQ(hero->moveState, MovingObject::kWalk);

    synthetic::Feed(synthetic::Key(true, SDL_SCANCODE_LSHIFT));
    Frame(Width() / 2, Height() * 2 / 5, true);
    EXPECT_EQ(hero->moveState, MovingObject::kIdle) << "Shift stops a walking hero";
    EXPECT_EQ(location.mouseWalking, 0);
    EXPECT_EQ(cursors.back(), "stop");

    synthetic::Feed(synthetic::Button(false, SDL_BUTTON_LEFT, Width() / 2, Height() * 2 / 5));
    Frame(Width() / 4, Height() / 2);
    synthetic::Feed(synthetic::Button(true, SDL_BUTTON_LEFT, Width() / 4, Height() / 2));
    Frame(Width() / 4, Height() / 2, true);
    EXPECT_EQ(hero->moveState, MovingObject::kIdle) << "Shift and a click turn without walking";
    EXPECT_NE(hero->targetHeading, 90.0f) << "the hero turned toward the point on its left";
}

// An item lying on screen where its last drawing left it.
class LyingItem : public GameObject {
public:
    LyingItem() { kind |= kKindObject3D | kKindItem; }
    bool IsOnScreen() const override { return true; }
};

// Its rectangle is tested before any ray; without a hero a click lifts it onto the mouse.
TEST_F(MouseCommands, AnItemUnderTheMouseIsLiftedWithoutAHero) {
    auto* item = new LyingItem();
    location.Objects()->Add(item, -1);
    // Below the middle of the screen, so that rows counted from the top and from the bottom differ. The
    // item's rectangle is its box's on the screen, as drawing it makes it, round the ground under the mouse.
    const int x = Width() / 2, y = Height() * 3 / 4;
    Frame(x, y);
    Vector3 ground;
    PickPlanePoint(&ground, x, y, 0);
    const Vector3 min{ground.x - 4, ground.y, ground.z - 4}, max{ground.x + 4, ground.y + 8, ground.z + 4};
    const Matrix4x3 identity = Matrix4x3::Identity();
    pDevice->SetWorldMatrix(&identity);
    ::ScreenRect rect;
    BoxScreenRect(&min, &max, &rect);
    ASSERT_LT(rect.right - rect.left, 30);
    item->screenRect[0] = rect.left;
    item->screenRect[1] = rect.top;
    item->screenRect[2] = rect.right;
    item->screenRect[3] = rect.bottom;
    Frame(x, y);
    Frame(x, y);
    EXPECT_EQ(location.pHoverItem, item);
    Frame(x + 40, y);
    EXPECT_EQ(location.pHoverItem, nullptr);

    synthetic::Feed(synthetic::Button(true, SDL_BUTTON_LEFT, x, y));
    Frame(x, y, true);
    ASSERT_EQ(lifted.size(), 1u);
    EXPECT_EQ(lifted[0], item);
    EXPECT_EQ(item->location, nullptr) << "the item left the location";
    delete item;
}

// An item lying on screen at its position where its last drawing left it (its rectangle set by the test).
class ItemAt : public GameObject {
public:
    ItemAt(const Vector3& at, const char* name, int count) : at(at), count(count) {
        kind |= kKindObject3D | kKindItem;
        SetDisplayName(name);
    }
    bool IsOnScreen() const override { return true; }
    Vector3 GetPosition() const override { return at; }
    Vector3 at;
    int count;
};
std::vector<std::pair<std::string, uint32_t>> hints;

// Of two items one behind the other under the mouse, the one nearer the camera is hovered and its name is
// the hint, with its count when it holds more than one.
TEST_F(MouseCommands, OfTwoItemsUnderTheMouseTheNearerIsHoveredAndNamed) {
    hints.clear();
    locationFrameHooks.setHint = [](const char* text, uint32_t colour, bool) {
        hints.emplace_back(text ? text : "", colour);
    };
    locationFrameHooks.itemQuantity = [](GameObject* item) { return static_cast<ItemAt*>(item)->count; };
    const int x = Width() / 2, y = Height() / 2;
    Frame(x, y);
    // One behind the other along the view.
    const Vector3 eye = location.Camera().Position(), ahead = location.Camera().Direction();
    struct Case {
        const char* name;
        int nearCount;
        const char* hint;
    };
    for (const Case& c : {Case{"one", 1, "near"}, Case{"several", 3, "near (3)"}}) {
        SCOPED_TRACE(c.name);
        // The far one first in the manager, so that the order of the lists does not decide.
        auto* far = new ItemAt(eye + ahead * 200, "far", 1);
        auto* near = new ItemAt(eye + ahead * 100, "near", c.nearCount);
        for (ItemAt* item : {far, near}) {
            location.Objects()->Add(item, -1);
            item->screenRect[0] = x - 10;
            item->screenRect[1] = y - 10;
            item->screenRect[2] = x + 10;
            item->screenRect[3] = y + 10;
        }
        // The first frame lists them as drawn, the next one's mouse commands look at them.
        Frame(x, y);
        hints.clear();
        Frame(x, y);
        EXPECT_EQ(location.pHoverItem, near);
        ASSERT_FALSE(hints.empty());
        EXPECT_EQ(hints.back().first, c.hint);
        location.Objects()->Remove(far, true);
        location.Objects()->Remove(near, true);
    }
}

// Two game objects in view, one of them hovered, removed as a script removes them (flagged, deleted by the
// next update of the game objects, before the mouse commands run): neither that frame nor the ten after it
// reads them (the sanitizer build checks the reads), and nothing of this frame's lists names them.
TEST_F(MouseCommands, GameObjectsRemovedInViewAreNotReadByTheFramesAfter) {
    AddHero();
    auto* item = new LyingItem();
    auto* other = new LyingItem();
    location.Objects()->Add(item, -1);
    location.Objects()->Add(other, -1);
    const int x = Width() / 2, y = Height() * 3 / 4;
    for (GameObject* object : {static_cast<GameObject*>(item), static_cast<GameObject*>(other)}) {
        object->screenRect[0] = x - 10;
        object->screenRect[1] = y - 10;
        object->screenRect[2] = x + 10;
        object->screenRect[3] = y + 10;
    }
    Frame(x, y);
    Frame(x, y);
    auto visible = [&](const GameObject* object) {
        return std::find(location.visibleGameObjects.begin(), location.visibleGameObjects.end(), object) !=
               location.visibleGameObjects.end();
    };
    ASSERT_TRUE(visible(item) && visible(other));
    ASSERT_NE(location.pHoverItem, nullptr);
    const void* gone[] = {item, other};

    item->removeRequested = 1;
    other->removeRequested = 1;
    Frame(x, y);
    auto named = [&] {
        for (const void* object : gone)
            for (const auto* list : {&location.visibleGameObjects})
                if (std::find(list->begin(), list->end(), object) != list->end()) return true;
        for (const void* object : gone)
            if (std::find(location.renderList.begin(), location.renderList.end(), object) != location.renderList.end())
                return true;
        return false;
    };
    EXPECT_EQ(location.pHoverItem, nullptr);
    EXPECT_FALSE(named());
    for (int frame = 0; frame < 10; ++frame) {
        Frame(x + frame, y);
        location.Step();
    }
    EXPECT_EQ(location.pHoverItem, nullptr);
    EXPECT_FALSE(named());
}

// An object deleted or disabled between frames (a script's direct removal) leaves every list of the frame at
// once: the lists the next frame's ticks, steps and drawing go through, and the hover.
TEST_F(MouseCommands, AnObjectLeavingTheManagerLeavesTheFrameListsAtOnce) {
    auto* item = new LyingItem();
    auto* hidden = new LyingItem();
    location.Objects()->Add(item, -1);
    location.Objects()->Add(hidden, -1);
    const int x = Width() / 2, y = Height() * 3 / 4;
    item->screenRect[0] = x - 10;
    item->screenRect[1] = y - 10;
    item->screenRect[2] = x + 10;
    item->screenRect[3] = y + 10;
    Frame(x, y);
    Frame(x, y);
    ASSERT_EQ(location.pHoverItem, item);
    ASSERT_EQ(location.visibleGameObjects.size(), 2u);

    location.Objects()->Disable(hidden, "test");
    auto names = [&](const GameObject* object) {
        auto in = [object](const auto& list) { return std::find(list.begin(), list.end(), object) != list.end(); };
        return in(location.visibleGameObjects) || in(location.renderList);
    };
    EXPECT_FALSE(names(hidden)) << "a disabled object is no longer drawn or picked";
    location.Objects()->Remove(item, true);
    EXPECT_FALSE(names(item));
    EXPECT_EQ(location.pHoverItem, nullptr);
    EXPECT_EQ(location.pHoverGameObject, nullptr);
    location.Step();
    Frame(x, y);
    EXPECT_EQ(location.pHoverItem, nullptr);
}

}  // namespace
