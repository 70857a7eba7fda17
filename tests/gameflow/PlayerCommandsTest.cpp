// The player's commands over a generated location seen through the real device: the traced hero walks to the
// clicked ground and keeps walking while the button is held, Shift turns it instead, an item under the mouse
// comes before the ray pick, and without a hero (and with no drag window yet) a clicked item stays where it
// lies.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "../models/ModelFixtures.h"
#include "actors/Actor.h"
#include "actors/ActorsHooks.h"
#include "actors/ItemView.h"
#include "foundation/AppState.h"
#include "foundation/InputFrame.h"
#include "gameflow/GuiCommands.h"
#include "gameflow/PlayerCommands.h"
#include "graphics/Projection.h"
#include "gui/GuiManager.h"
#include "gui_game/GuiGameKinds.h"
#include "gui_game/ItemPlaces.h"
#include "gui_kit/GuiInputFrame.h"
#include "items/Item.h"
#include "location/Location.h"
#include "location/LocationLook.h"
#include "models/CoreModel.h"
#include "objects/GoList.h"
#include "objects/MovingObject.h"
#include "objects/ToDestroy.h"
#include "support/SceneDeviceFixture.h"
#include "support/ScratchDirectory.h"
#include "support/SyntheticInput.h"
#include "support/WalkGrid.h"

namespace {

class PlayerCommandsTest : public devtest::SceneDeviceTest {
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
        savedFrameTime = frameClock.actFrameTime;
        frameClock.actFrameTime = 0.05;
    }
    void TearDown() override {
        synthetic::Feed(synthetic::Key(false, SDL_SCANCODE_LSHIFT));
        synthetic::Feed(synthetic::Button(false, SDL_BUTTON_LEFT, 0, 0));
        keyboard.Update();
        mouse.Update();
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
        location.Update(InputFrame::Devices(), &commands);
    }
    // The object's screen rectangle, as its last drawing would leave it: 20 pixels square round (x, y).
    static void ShowAround(GameObject* object, int x, int y) {
        object->screenRect[0] = x - 10;
        object->screenRect[1] = y - 10;
        object->screenRect[2] = x + 10;
        object->screenRect[3] = y + 10;
    }
    int Width() const { return static_cast<int>(pDevice->width); }
    int Height() const { return static_cast<int>(pDevice->height); }

    walkgrid::SharedBuffers buffers;
    Location location;
    PlayerCommands commands;
    double savedFrameTime = 0;
};

float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST_F(PlayerCommandsTest, AClickWalksTheHeroAndAHeldButtonKeepsSteeringIt) {
    MovingObject* hero = AddHero();
    Frame(Width() / 2, Height() * 2 / 5);  // the camera settles on the hero
    synthetic::Feed(synthetic::Button(true, SDL_BUTTON_LEFT, Width() / 2, Height() * 2 / 5));
    Frame(Width() / 2, Height() * 2 / 5, true);
    ASSERT_TRUE(location.Pick().onGround);
    ASSERT_NE(location.Pick().triangle, nullptr);
    EXPECT_EQ(hero->CurrentMoveState(), MovingObject::kWalk);
    EXPECT_LT(Flat(hero->MoveTarget(), location.Pick().groundPoint), 1.0f);
    EXPECT_EQ(commands.MouseWalking(), 1);
    EXPECT_STREQ(commands.Cursor(), "go");

    // Held and moved: no new strike, the hero is sent on toward the new point.
    const Vector3 first = hero->MoveTarget();
    Frame(Width() / 3, Height() * 2 / 5, true);
    EXPECT_GT(Flat(hero->MoveTarget(), first), 5.0f);
    EXPECT_LT(Flat(hero->MoveTarget(), location.Pick().groundPoint), 1.0f);
    EXPECT_EQ(hero->CurrentMoveState(), MovingObject::kWalk);

    synthetic::Feed(synthetic::Button(false, SDL_BUTTON_LEFT, Width() / 3, Height() * 2 / 5));
    Frame(Width() / 3, Height() * 2 / 5);
    EXPECT_EQ(commands.MouseWalking(), 0);
    const Vector3 released = hero->MoveTarget();
    Frame(Width() * 2 / 3, Height() * 2 / 5);  // moving without the button sends it nowhere new
    EXPECT_LT(Flat(hero->MoveTarget(), released), 1e-3f);
}

// A walk steered by the held button ends when the editor is switched on or off, even within one frame, and
// does not carry into another location.
TEST_F(PlayerCommandsTest, AHeldWalkEndsAtAnEditorSwitchAndInAnotherLocation) {
    MovingObject* hero = AddHero();
    const int x = Width() / 2, y = Height() * 2 / 5;
    struct Case {
        const char* name;
        bool editorSwitch;
    };
    for (const Case& c : {Case{"editor on and off", true}, Case{"another location", false}}) {
        SCOPED_TRACE(c.name);
        Frame(x, y);
        synthetic::Feed(synthetic::Button(true, SDL_BUTTON_LEFT, x, y));
        Frame(x, y, true);
        ASSERT_EQ(commands.MouseWalking(), 1);
        if (c.editorSwitch) {
            location.EnableEditor(true);
            location.EnableEditor(false);
        } else {
            Location other;
            commands.Update(
                other,
                InputFrame::Devices());  // nothing under the mouse there: the pass only takes the location's state
            EXPECT_EQ(commands.MouseWalking(), 0);
        }
        hero->SetMoveState(MovingObject::kIdle);
        const Vector3 before = hero->MoveTarget();
        Frame(x + 40, y, true);  // still held, not struck again
        EXPECT_EQ(commands.MouseWalking(), 0);
        EXPECT_EQ(hero->CurrentMoveState(), MovingObject::kIdle) << "the hero is not sent on";
        EXPECT_LT(Flat(hero->MoveTarget(), before), 1e-3f);
        synthetic::Feed(synthetic::Button(false, SDL_BUTTON_LEFT, x + 40, y));
        Frame(x + 40, y);
    }
}

TEST_F(PlayerCommandsTest, ShiftTurnsTheHeroAndStopsItsWalk) {
    MovingObject* hero = AddHero();
    Frame(Width() / 2, Height() * 2 / 5);
    synthetic::Feed(synthetic::Button(true, SDL_BUTTON_LEFT, Width() / 2, Height() * 2 / 5));
    Frame(Width() / 2, Height() * 2 / 5, true);
    ASSERT_EQ(hero->CurrentMoveState(), MovingObject::kWalk);

    synthetic::Feed(synthetic::Key(true, SDL_SCANCODE_LSHIFT));
    Frame(Width() / 2, Height() * 2 / 5, true);
    EXPECT_EQ(hero->CurrentMoveState(), MovingObject::kIdle) << "Shift stops a walking hero";
    EXPECT_EQ(commands.MouseWalking(), 0);
    EXPECT_STREQ(commands.Cursor(), "stop");

    synthetic::Feed(synthetic::Button(false, SDL_BUTTON_LEFT, Width() / 2, Height() * 2 / 5));
    Frame(Width() / 4, Height() / 2);
    synthetic::Feed(synthetic::Button(true, SDL_BUTTON_LEFT, Width() / 4, Height() / 2));
    Frame(Width() / 4, Height() / 2, true);
    EXPECT_EQ(hero->CurrentMoveState(), MovingObject::kIdle) << "Shift and a click turn without walking";
    EXPECT_NE(hero->TargetHeading(), 90.0f) << "the hero turned toward the point on its left";
}

// An item lying on screen where its last drawing left it.
class LyingItem : public GameObject {
public:
    LyingItem() { kind |= kKindObject3D | kKindItem; }
    bool IsOnScreen() const override { return true; }
};

// Its rectangle is tested before any ray; without a hero a click would lift it onto the mouse, but with no
// drag window in the GUI yet it stays where it lies rather than being lost.
TEST_F(PlayerCommandsTest, AnItemUnderTheMouseIsHoveredAndKeptWithoutAHero) {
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
    EXPECT_EQ(location.Pick().hoverItem, item);
    Frame(x + 40, y);
    EXPECT_EQ(location.Pick().hoverItem, nullptr);

    synthetic::Feed(synthetic::Button(true, SDL_BUTTON_LEFT, x, y));
    Frame(x, y, true);
    EXPECT_EQ(location.Pick().hoverItem, item);
    EXPECT_EQ(item->location, &location) << "nothing holds the item: it stays in the location";
}

// An item with its count, lying on screen at its position where its last drawing left it (its rectangle set
// by the test).
class ItemAt : public ItemView {
public:
    ItemAt(const Vector3& at, const char* name, int count) {
        kind |= kKindObject3D | kKindItem;
        SetDisplayName(name);
        StoreQuantity(count);
        position = at;
    }
    bool Drop(const Vector3&, float, int, const Vector3*) override { return false; }
    bool IsOnScreen() const override { return true; }
    // Without a model, an update would take it off the screen.
    void Update() override {}
    void UpdatePaused() override {}
};

// Of two items one behind the other under the mouse, the one nearer the camera is hovered and its name is
// the hint, with its count when it holds more than one.
TEST_F(PlayerCommandsTest, OfTwoItemsUnderTheMouseTheNearerIsHoveredAndNamed) {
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
            ShowAround(item, x, y);
        }
        // The first frame lists them as drawn, the next one's mouse commands look at them.
        Frame(x, y);
        Frame(x, y);
        EXPECT_EQ(location.Pick().hoverItem, near);
        EXPECT_EQ(commands.Hint(), c.hint);
        EXPECT_EQ(commands.HintColour(), 0u);
        location.Objects()->Remove(far, true);
        location.Objects()->Remove(near, true);
    }
}

// Two game objects in view, one of them hovered, removed as a script removes them (flagged, deleted by the
// next update of the game objects, before the mouse commands run): neither that frame nor the ten after it
// reads them (the sanitizer build checks the reads), and nothing of this frame's lists names them.
TEST_F(PlayerCommandsTest, GameObjectsRemovedInViewAreNotReadByTheFramesAfter) {
    AddHero();
    auto* item = new LyingItem();
    auto* other = new LyingItem();
    location.Objects()->Add(item, -1);
    location.Objects()->Add(other, -1);
    const int x = Width() / 2, y = Height() * 3 / 4;
    for (GameObject* object : {static_cast<GameObject*>(item), static_cast<GameObject*>(other)}) {
        ShowAround(object, x, y);
    }
    Frame(x, y);
    Frame(x, y);
    auto visible = [&](const GameObject* object) {
        return std::find(location.Lists().visibleGameObjects.begin(), location.Lists().visibleGameObjects.end(),
                         object) != location.Lists().visibleGameObjects.end();
    };
    ASSERT_TRUE(visible(item) && visible(other));
    ASSERT_NE(location.Pick().hoverItem, nullptr);
    const void* gone[] = {item, other};

    item->removeRequested = 1;
    other->removeRequested = 1;
    Frame(x, y);
    auto named = [&] {
        for (const void* object : gone)
            for (const auto* list : {&location.Lists().visibleGameObjects})
                if (std::find(list->begin(), list->end(), object) != list->end()) return true;
        for (const void* object : gone)
            if (std::find(location.Lists().renderList.begin(), location.Lists().renderList.end(), object) !=
                location.Lists().renderList.end())
                return true;
        return false;
    };
    EXPECT_EQ(location.Pick().hoverItem, nullptr);
    EXPECT_FALSE(named());
    for (int frame = 0; frame < 10; ++frame) {
        Frame(x + frame, y);
        location.Step();
    }
    EXPECT_EQ(location.Pick().hoverItem, nullptr);
    EXPECT_FALSE(named());
}

// An object deleted or disabled between frames (a script's direct removal) leaves every list of the frame at
// once: the lists the next frame's ticks, steps and drawing go through, and the hover.
TEST_F(PlayerCommandsTest, AnObjectLeavingTheManagerLeavesTheFrameListsAtOnce) {
    auto* item = new LyingItem();
    auto* hidden = new LyingItem();
    location.Objects()->Add(item, -1);
    location.Objects()->Add(hidden, -1);
    const int x = Width() / 2, y = Height() * 3 / 4;
    ShowAround(item, x, y);
    Frame(x, y);
    Frame(x, y);
    ASSERT_EQ(location.Pick().hoverItem, item);
    ASSERT_EQ(location.Lists().visibleGameObjects.size(), 2u);

    location.Objects()->Disable(hidden, "test");
    auto names = [&](const GameObject* object) {
        auto in = [object](const auto& list) { return std::find(list.begin(), list.end(), object) != list.end(); };
        return in(location.Lists().visibleGameObjects) || in(location.Lists().renderList);
    };
    EXPECT_FALSE(names(hidden)) << "a disabled object is no longer drawn or picked";
    location.Objects()->Remove(item, true);
    EXPECT_FALSE(names(item));
    EXPECT_EQ(location.Pick().hoverItem, nullptr);
    EXPECT_EQ(location.Pick().hoverGameObject, nullptr);
    location.Step();
    Frame(x, y);
    EXPECT_EQ(location.Pick().hoverItem, nullptr);
}

}  // namespace

namespace {

// A real item with its GUI picture, lying on screen where its last drawing left it (the test sets its rectangle).
class LyingRealItem : public Item {
public:
    bool IsOnScreen() const override { return true; }
    void Update() override {}
    void UpdatePaused() override {}
};

// The player's commands with the GUI's frame before them, as the game runs them: items lifted onto the mouse,
// dropped on the ground, and a hero held still while a cursor mode is on. The holders are actors with a
// skeleton model.
class PlayerItemCommandsTest : public PlayerCommandsTest {
protected:
    void SetUp() override {
        PlayerCommandsTest::SetUp();
        cache.Init();
        previousCache = coreModelCache;
        coreModelCache = &cache;
        modeltest::WriteChainModel();
        ScratchDirectory::Write("data/holder.mov", "(model \"m\\\\chain.mdl\")");
        ScratchDirectory::Write("data/items/cell.item", "(itemType BATTERY)\n(guiObject (name cell) (size 16 16))\n");
        // The game's places and the dragging of items, as the shell registers them.
        RegisterGuiGameKinds();
        guiViewHooks.newItemPicture = NewItemPicture;
        savedGuiHooks = guiHooks;
        guiHooks.playerCommand = RunGuiPlayerCommand;
        gui.Clear();
        gui.Init();
    }
    void TearDown() override {
        gui.Clear();
        guiHooks = savedGuiHooks;
        guiViewHooks = GuiViewHooks();
        PlayerCommandsTest::TearDown();
        cache.Shutdown();
        coreModelCache = previousCache;
    }
    // One game frame: the GUI's input, then the location with the player's commands; what the GUI used.
    GuiUse GameFrame(int x, int y, std::initializer_list<SDL_Event> events = {}) {
        synthetic::Feed(synthetic::Motion(x, y, 0));
        for (const SDL_Event& e : events) synthetic::Feed(e);
        keyboard.Update();
        mouse.Update();
        const GuiUse used = gui.Update(GuiInputFrame::Devices());
        location.Update(InputFrame::Devices(), &commands);
        return used;
    }
    void LeftClick(int x, int y) {
        GameFrame(x, y, {synthetic::Button(true, SDL_BUTTON_LEFT, x, y)});
        GameFrame(x, y, {synthetic::Button(false, SDL_BUTTON_LEFT, x, y)});
    }
    LyingRealItem* NewItem() {
        auto* item = new LyingRealItem();
        EXPECT_TRUE(item->Load("data\\items\\cell.item", false));
        return item;
    }
    static GuiDynamic* PictureOf(const Item* item) { return dynamic_cast<GuiDynamic*>(item->Picture()); }

    CoreModelCache cache;
    CoreModelCache* previousCache = nullptr;
    GuiHooks savedGuiHooks;
    ScratchDirectory scratch;
};

}  // namespace

// Clicked without a hero, an item leaves the ground for the mouse and follows it; a click on the ground drops
// it there again.
TEST_F(PlayerItemCommandsTest, AnItemLiftedWithoutAHeroFollowsTheMouseAndDropsWhereClicked) {
    LyingRealItem* item = NewItem();
    location.Objects()->Add(item, -1);
    const int x = Width() / 2, y = Height() * 3 / 4;
    ShowAround(item, x, y);
    GameFrame(x, y);
    GameFrame(x, y);
    ASSERT_EQ(location.Pick().hoverItem, item);
    LeftClick(x, y);
    GuiDynamic* picture = PictureOf(item);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->Window(), &gui.DragWindow()) << "lifted onto the mouse";
    EXPECT_NE(location.Objects()->Get(item->id), item) << "out of the location's objects, not deleted";

    const int dropX = Width() / 3, dropY = Height() / 2;
    GameFrame(dropX, dropY);
    EXPECT_FLOAT_EQ(picture->ScreenPos().x, dropX - picture->ScreenSize().x / 2);
    EXPECT_FLOAT_EQ(picture->ScreenPos().y, dropY + picture->ScreenSize().y / 2);
    ASSERT_TRUE(location.Pick().onGround);
    const Vector3 ground = location.Pick().groundPoint;
    LeftClick(dropX, dropY);
    EXPECT_EQ(picture->Window(), &gui.ItemWindow()) << "the picture waits in the item window";
    EXPECT_FALSE(gui.DraggingItem());
    EXPECT_EQ(location.Objects()->Get(item->id), item) << "back among the location's objects";
    EXPECT_LT(Flat(item->GetPosition(), ground), 40.0f) << "near the clicked ground";
}

// A dragged item taken from an actor is thrown from that actor toward the clicked ground, dead or alive; once
// the actor has left the location it is put down at the ground itself.
TEST_F(PlayerItemCommandsTest, ADraggedItemIsThrownFromItsLastHolderOrPutDownWhenTheHolderIsGone) {
    const int x = Width() / 3, y = Height() / 2;
    GameFrame(x, y);
    GameFrame(x, y);
    ASSERT_TRUE(location.Pick().onGround);
    const Vector3 ground = location.Pick().groundPoint;
    struct Case {
        const char* name;
        bool holderDead, holderRemoved;
    };
    for (const Case& c :
         {Case{"holder there", false, false}, Case{"holder dead", true, false}, Case{"holder gone", false, true}}) {
        SCOPED_TRACE(c.name);
        auto* holder = walkgrid::PlaceActor<Actor>(location, "data\\holder.mov", ground.x + 150, ground.z + 150);
        ASSERT_NE(holder->Model(), nullptr) << "the holder shows its skeleton model";
        const Vector3 held = holder->GetPosition();
        LyingRealItem* item = NewItem();
        ASSERT_TRUE(holder->Equipment().AddItem(item));
        ASSERT_TRUE(holder->Equipment().RemoveItem(item));  // as the inventory window lets it go
        if (c.holderDead) holder->Vitals().SetHp(0);
        if (c.holderRemoved) location.Objects()->Remove(holder, true);
        ASSERT_TRUE(gui.LiftItem(item, x, y));
        GameFrame(x, y);
        ASSERT_TRUE(gui.DraggingItem());
        LeftClick(x, y);
        EXPECT_FALSE(gui.DraggingItem());
        EXPECT_EQ(location.Objects()->Get(item->id), item);
        if (c.holderRemoved) {
            EXPECT_LT(Flat(item->GetPosition(), ground), 40.0f);
        } else {
            EXPECT_LT(Flat(item->GetPosition(), held), 40.0f) << "thrown from the holder";
            location.Objects()->Remove(holder, true);
        }
        location.Objects()->Remove(item, true);
    }
}

// While a cursor mode is on the GUI spends the left click that ends the mode: the hero does not walk on it;
// the next click walks.
TEST_F(PlayerItemCommandsTest, TheClickThatEndsACursorModeIsTheGuis) {
    MovingObject* hero = AddHero();
    const int x = Width() / 2, y = Height() * 2 / 5;
    GameFrame(x, y);
    gui.SetCursorMode(1, true, false);
    LeftClick(x, y);
    EXPECT_EQ(hero->CurrentMoveState(), MovingObject::kIdle);
    EXPECT_EQ(gui.CursorMode(), 0u) << "the left click ended the mode";
    LeftClick(x, y);
    EXPECT_EQ(hero->CurrentMoveState(), MovingObject::kWalk);
}

// A click on a window is the window's: the GUI answers that it took the point under the mouse, and the hero
// does not walk on it; the same click with the window hidden walks him.
TEST_F(PlayerItemCommandsTest, AClickAWindowUsedDoesNotWalkTheHero) {
    MovingObject* hero = AddHero();
    const int x = Width() / 2, y = Height() * 2 / 5;
    const std::string size = std::to_string(Width()) + " " + std::to_string(Height());
    ScratchDirectory::Write("data/gui/panel.gui", "(name panel) (screenSize " + size + ") (size " + size + ")");
    GuiWindow* panel = gui.CreateWindow("data\\gui\\panel.gui", nullptr, false);
    ASSERT_NE(panel, nullptr);
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "a window under the mouse" : "no window");
        gui.ShowWindow(panel, shown);
        GameFrame(x, y);
        const GuiUse used = GameFrame(x, y, {synthetic::Button(true, SDL_BUTTON_LEFT, x, y)});
        EXPECT_EQ(used.point, shown);
        EXPECT_EQ(hero->CurrentMoveState() == MovingObject::kWalk, !shown);
        GameFrame(x, y, {synthetic::Button(false, SDL_BUTTON_LEFT, x, y)});
    }
}

// A cursor mode only keeps the cursor from changing: a walk steered by the held button goes on when a mode
// begins (its key struck meanwhile), the hero sent on toward the mouse.
TEST_F(PlayerItemCommandsTest, AHeldWalkGoesOnWhenACursorModeBegins) {
    MovingObject* hero = AddHero();
    const int x = Width() / 2, y = Height() * 2 / 5;
    GameFrame(x, y);
    GameFrame(x, y, {synthetic::Button(true, SDL_BUTTON_LEFT, x, y)});
    ASSERT_EQ(commands.MouseWalking(), 1);
    gui.SetCursorMode(1, true, false);
    const Vector3 first = hero->MoveTarget();
    synthetic::Feed(synthetic::Motion(x - Width() / 6, y, SDL_BUTTON_LMASK));
    keyboard.Update();
    mouse.Update();
    gui.Update(GuiInputFrame::Devices());
    location.Update(InputFrame::Devices(), &commands);
    EXPECT_GT(Flat(hero->MoveTarget(), first), 5.0f) << "sent on toward the mouse";
    EXPECT_EQ(hero->CurrentMoveState(), MovingObject::kWalk);
    gui.SetCursorMode(1, false, false);
    GameFrame(x, y, {synthetic::Button(false, SDL_BUTTON_LEFT, x, y)});
}

// A thing to break, under the mouse wherever it stands (its ray test always hits, close to the eye).
class StruckThing : public ToDestroy {
public:
    bool IsOnScreen() const override { return true; }
    bool RayTest(const Vector3&, const Vector3&, Vector3* hit, float* distance) override {
        if (hit) *hit = position;
        if (distance) *distance = 1;
        return true;
    }
    void Update() override {}
    void UpdatePaused() override {}
    void Put(const Vector3& at) { position = at; }
};

// The target cursor says whether the hero reaches the thing: the gap between the two on the ground, less the
// hero's radius (2), against its weapon's range (none: 0); how high the thing stands does not count.
TEST_F(PlayerItemCommandsTest, TheTargetCursorMeasuresTheGapOnTheGround) {
    ScratchDirectory::Write("data/walker.mov", "(model \"m\\\\chain.mdl\") (walkSpeed 60)");
    const Vector3 centre = walkgrid::Centre(location, 20, 20);
    auto* hero = walkgrid::PlaceActor<Actor>(location, "data\\walker.mov", centre.x, centre.z);
    location.Camera().tracedId = hero->id.Value();
    const struct {
        const char* what;
        Vector3 offset;
        const char* cursor;
    } cases[] = {
        {"within the hero's radius", {1.5f, 0, 0}, "target"},
        {"within it, high above", {1.5f, 40, 0}, "target"},
        {"beyond it", {30, 0, 0}, "target_far"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* thing = new StruckThing;
        thing->location = &location;
        location.Objects()->Add(thing, -1);
        thing->Put(hero->GetPosition() + c.offset);
        GameFrame(Width() / 5, Height() * 2 / 5);
        ASSERT_EQ(location.Pick().hoverGameObject, thing);
        EXPECT_STREQ(commands.Cursor(), c.cursor);
        location.Objects()->Remove(thing, true);
        GameFrame(Width() / 5, Height() * 2 / 5);
    }
}

// Items met by the mouse's ray (their rectangles elsewhere): one with its picture is offered to the hand
// ("select", its name as the hint); one without a picture, which no pack could hold, is not.
template <class Base>
class RayHitItem : public Base {
public:
    bool RayTest(const Vector3&, const Vector3&, Vector3* hit, float* distance) override {
        if (hit) *hit = Base::GetPosition();
        if (distance) *distance = 1;
        return true;
    }
};

class BareItem : public ItemView {
public:
    BareItem() { kind |= kKindObject3D | kKindItem; }
    bool Drop(const Vector3&, float, int, const Vector3*) override { return false; }
    bool IsOnScreen() const override { return true; }
    void Update() override {}
    void UpdatePaused() override {}
};

TEST_F(PlayerItemCommandsTest, OnlyAnItemWithItsPictureIsOfferedToTheHand) {
    AddHero();
    const int x = Width() / 5, y = Height() * 2 / 5;
    // The one without a picture first: nothing has named an item yet.
    for (bool pictured : {false, true}) {
        SCOPED_TRACE(pictured ? "with its picture" : "without a picture");
        GameObject* item = nullptr;
        if (pictured) {
            auto* real = new RayHitItem<LyingRealItem>;
            ASSERT_TRUE(real->Load("data\\items\\cell.item", false));
            ASSERT_NE(real->Picture(), nullptr);
            real->SetDisplayName("cell");
            item = real;
        } else {
            auto* bare = new RayHitItem<BareItem>;
            bare->SetDisplayName("cell");
            item = bare;
        }
        location.Objects()->Add(item, -1);
        GameFrame(x, y);
        GameFrame(x, y);
        ASSERT_EQ(location.Pick().hoverGameObject, item);
        EXPECT_EQ(commands.Hint() == "cell", pictured) << commands.Hint();
        const std::string cursor = commands.Cursor() ? commands.Cursor() : "";
        EXPECT_EQ(cursor == "select", pictured) << cursor;
        location.Objects()->Remove(item, true);
        GameFrame(x, y);
    }
}

// Shift stops an actor hero that walks: it goes idle where it stands, its walk and its queued commands
// dropped, and stays there.
TEST_F(PlayerItemCommandsTest, ShiftStopsAWalkingActorHeroWhereItStands) {
    // A walk and a stand that go on as long as they are wanted.
    modeltest::WriteChainModel("(animation move.raw.anm walk)\n(animation move.raw.anm idle)\n");
    ScratchDirectory::Write("data/walker.mov", "(model \"m\\\\chain.mdl\") (walkSpeed 60)");
    const Vector3 centre = walkgrid::Centre(location, 20, 20);
    auto* hero = walkgrid::PlaceActor<Actor>(location, "data\\walker.mov", centre.x, centre.z);
    location.Camera().tracedId = hero->id.Value();
    // Off the hero, whom the camera keeps in the middle of the screen.
    const int x = Width() / 5, y = Height() * 2 / 5;
    GameFrame(x, y);
    GameFrame(x, y, {synthetic::Button(true, SDL_BUTTON_LEFT, x, y)});
    ASSERT_NE(hero->state & Actor::kStateWalking, 0u) << "the click sent the hero walking";
    // What a script queued for it after a pause: Shift drops it too.
    ASSERT_TRUE(hero->Commands().QueueDelay(5));
    ASSERT_TRUE(hero->Commands().QueueWalk(centre + Vector3{0, 0, 100}));
    GameFrame(x + 100, y, {synthetic::Key(true, SDL_SCANCODE_LSHIFT)});
    EXPECT_TRUE(hero->Commands().IsEmpty()) << "the queued commands dropped";
    EXPECT_EQ(hero->state, static_cast<uint32_t>(Actor::kStateIdle)) << "Shift made the hero idle";
    EXPECT_EQ(hero->CurrentMoveState(), MovingObject::kIdle);
    GameFrame(x + 100, y, {synthetic::Button(false, SDL_BUTTON_LEFT, x + 100, y)});
    GameFrame(x + 100, y, {synthetic::Key(false, SDL_SCANCODE_LSHIFT)});
    const Vector3 stopped = hero->GetPosition();
    for (int i = 0; i < 5; ++i) {
        location.Step();
        GameFrame(x + 100, y);
    }
    EXPECT_LT(Flat(hero->GetPosition(), stopped), 1e-3f) << "the walk is not taken up again";
    EXPECT_EQ(hero->state & Actor::kStateWalking, 0u);
}
