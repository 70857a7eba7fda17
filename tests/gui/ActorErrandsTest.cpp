// Actor errands on a flat walk grid: picking up items (at once within reach, else walking to them), an
// item taken meanwhile ending the errand, re-planning when the target moves, teleport devices reached
// and used, and walking to a point to call a script function there. (Here beside the GUI because an item
// is picked up only when it has the picture the GUI makes for it.)

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actors/ActorScript.h"
#include "actors/Actors.h"
#include "actors/ActorsHooks.h"
#include "gui/ItemPlaces.h"
#include "items/Items.h"
#include "location/Location.h"
#include "location_objects/DevModel.h"
#include "location_objects/DevObject.h"
#include "location_objects/DevTeleport.h"
#include "location_objects/LocationEntries.h"
#include "support/ScriptTestFixture.h"
#include "support/WalkGrid.h"

namespace {

// An actor whose pack takes every item offered (the hero's rule comes with the hero).
class Taker : public Actor {
public:
    // Marks the item as owned by this actor, so a pickup shows both in the list and on the item,
    // which is then no longer free.
    bool TakeItem(ItemView* item) override {
        taken.push_back(item);
        item->ownerId = id.Value();
        return true;
    }
    // Items in the order they were taken; the tests clear it between cases to count afresh.
    std::vector<ItemView*> taken;
};

class ActorErrandsTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // Must be set before the first item is loaded, since an item without a picture is not
        // picked up.
        guiViewHooks.newItemPicture = NewItemPicture;
        walkgrid::Make(location, 12, 12);
        // The walk area is built from the grid made just before, and has to be ready before the
        // actor is placed on it.
        location.WalkArea().Build(true);
        SetCurrentLocation(&location);
        actor = new Taker();
        goList->Add(actor, -1);
        actor->walkerRadius = 2;
        // Starts near one corner, leaving most of the grid on the positive x side, where the tests
        // put their targets.
        actor->PlaceOnArea(walkgrid::Centre(location, 2, 2), false);
        ScratchDirectory::Write("data/items/coin.item", "(guiObject (name coin_pic))\n(itemType MONEY)\n");
    }
    void TearDown() override {
        location.Objects()->Clear();
        SetCurrentLocation(nullptr);
        // Resets the whole hook structure, so the picture maker set above does not reach later
        // tests.
        guiViewHooks = GuiViewHooks();
        ScriptTest::TearDown();
    }
    // An item lying at the offset from the actor (placed exactly, so height differences stay).
    Item* ItemAt(const Vector3& offset) {
        auto* item = new Item();
        item->Load("data\\items\\coin.item", false);
        goList->Add(item, -1);
        // Measured from where the actor stands now, so the distance holds even after an earlier
        // case has moved it.
        const Vector3 at = actor->position + offset;
        item->Place(at.x, at.y, at.z);
        return item;
    }
    // Builds a device together with the model that gives it its name and position. The two are
    // joined first, then each is registered with the location by its own call.
    DevTeleport* TeleportAt(const Vector3& at) {
        auto* model = new DevModel;
        auto* teleport = new DevTeleport;
        model->SetDevObject(teleport);
        model->SetName("portal");
        model->SetPosition(at);
        AddPlacedObject(&location, model);
        location.AddDevObject(teleport);
        teleport->SetDestination("town");
        return teleport;
    }
    // Tests one bit of the state, so other flags set beside it do not matter.
    bool Going() const { return (actor->state & Actor::kStateGoing) != 0; }

    // Declared before the location, so the buffers are constructed first and outlive it.
    walkgrid::SharedBuffers buffers;
    Location location;
    Taker* actor = nullptr;
};

}  // namespace

TEST_F(ActorErrandsTest, ItemsWithinReachAreTakenOthersWalkedTo) {
    struct Case {
        const char* what;
        Vector3 offset;  // from the actor, beyond both radii for x
        bool takenAtOnce;
    };
    const float radii = actor->GetRadius();  // the item has no walker: radius 0
    ASSERT_GT(radii, 0);
    // Reach is the distance less the radii: with radii of 2, a gap of 18 puts the item 20 away. A
    // gap of 20 is still within reach and 25 is not; a height difference of 30 is allowed and 40
    // is not, however small the gap.
    const Case cases[] = {
        {"gap 18", {18 + radii, 0, 0}, true},           {"gap 20", {20 + radii, 0, 0}, true},
        {"gap 25", {25 + radii, 0, 0}, false},          {"40 higher, gap 5", {5 + radii, 40, 0}, false},
        {"30 higher, gap 5", {5 + radii, 30, 0}, true},
    };
    for (const Case& c : cases) {
        // Ends the errand left by the case before; nothing here calls Think, so the actor stays
        // where it was placed.
        actor->GoIdle(0.2f, true, false, true);
        actor->taken.clear();
        Item* item = ItemAt(c.offset);
        ASSERT_NE(item->pGuiObject, nullptr);
        actor->GoPickUp(item, false);
        EXPECT_EQ(actor->taken.size(), c.takenAtOnce ? 1u : 0u) << c.what;
        EXPECT_EQ(Going(), !c.takenAtOnce) << c.what;
        if (!c.takenAtOnce) {
            EXPECT_EQ(actor->goTarget.type, GoTarget::kPickUp) << c.what;
            // The errand remembers the item by id, not by pointer.
            EXPECT_EQ(actor->goTarget.objId, item->id.Value()) << c.what;
            EXPECT_EQ(actor->moveState, MovingObject::kWalk) << c.what;
        }
        // noWalk: nothing happens out of reach.
        actor->GoIdle(0.2f, true, false, true);
        // A second item is needed because the first may already belong to the actor, and an owned
        // item is no errand.
        Item* other = ItemAt(c.offset);
        actor->taken.clear();
        actor->GoPickUp(other, true);
        EXPECT_EQ(actor->taken.size(), c.takenAtOnce ? 1u : 0u) << c.what;
        EXPECT_FALSE(Going()) << c.what;
    }

    // An item someone holds, or one without a picture, is no errand.
    actor->GoIdle(0.2f, true, false, true);
    actor->taken.clear();
    // Both items lie 5 away, well within reach, so distance cannot be why they are refused.
    Item* held = ItemAt({5, 0, 0});
    held->ownerId = 77;
    actor->GoPickUp(held, false);
    Item* bare = ItemAt({5, 0, 0});
    delete bare->pGuiObject;
    actor->GoPickUp(bare, false);
    EXPECT_TRUE(actor->taken.empty());
}

TEST_F(ActorErrandsTest, ArrivalTakesTheItemAndATakenItemEndsTheErrand) {
    Item* item = ItemAt({40, 0, 0});
    actor->GoPickUp(item, false);
    ASSERT_TRUE(Going());
    // Walked onto it: taken on the next think.
    actor->PlaceOnArea(item->position, false);
    actor->Think();
    ASSERT_EQ(actor->taken.size(), 1u);
    EXPECT_FALSE(Going());

    Item* other = ItemAt({40, 0, 0});
    actor->GoPickUp(other, false);
    ASSERT_TRUE(Going());
    // The actor is not told of the change: its next Think sees the owner and gives up, leaving it
    // idle with the count still at 1.
    other->ownerId = 99;  // another actor took it
    actor->Think();
    EXPECT_FALSE(Going());
    EXPECT_EQ(actor->moveState, MovingObject::kIdle);
    EXPECT_EQ(actor->taken.size(), 1u);
}

TEST_F(ActorErrandsTest, ATargetThatMovesFarEnoughIsWalkedToAnew) {
    struct Case {
        float moved;
        bool replanned;
    };
    // The limit lies between the two: a shift of 4 keeps the old plan, a shift of 6 makes a new
    // one.
    const Case cases[] = {{4, false}, {6, true}};
    for (const Case& c : cases) {
        actor->GoIdle(0.2f, true, false, true);
        Item* item = ItemAt({50, 0, 0});
        actor->GoPickUp(item, false);
        ASSERT_TRUE(Going());
        // Copied before the item moves, because the errand's own position is overwritten when the
        // walk is planned anew.
        const Vector3 first = actor->goTarget.pos;
        item->Place(first.x, first.y, first.z + c.moved);
        actor->Think();
        EXPECT_TRUE(Going()) << c.moved;
        EXPECT_FLOAT_EQ(actor->goTarget.pos.z, c.replanned ? first.z + c.moved : first.z) << c.moved;
        // The errand's position matches the item exactly, while the point actually walked to may
        // be up to 0.5 off.
        EXPECT_NEAR(actor->target.z, c.replanned ? first.z + c.moved : first.z, 0.5f) << c.moved;
    }
}

TEST_F(ActorErrandsTest, TeleportDevicesAreWalkedToThenUsed) {
    // Closer than the limit of 15, so the device gets its traveller inside the call and no errand
    // is left behind.
    DevTeleport* near = TeleportAt(actor->position + Vector3{10, 0, 0});
    actor->GoToTeleport(near);
    EXPECT_EQ(near->TravellerId(), actor->id) << "within 15: used at once";
    EXPECT_FALSE(Going());

    DevTeleport* far = TeleportAt(actor->position + Vector3{60, 0, 0});
    actor->GoToTeleport(far);
    ASSERT_TRUE(Going());
    EXPECT_EQ(actor->goTarget.type, GoTarget::kTeleport);
    // A teleport errand keeps the device's id in stId, where an item errand uses objId.
    EXPECT_EQ(actor->goTarget.stId, far->id.Value());
    actor->Think();
    EXPECT_NE(far->TravellerId(), actor->id) << "still on the way";
    // Stops 12 short, inside the 15, so the next Think counts as arrival although the actor is not
    // on the device itself.
    actor->PlaceOnArea(far->GetPosition() - Vector3{12, 0, 0}, false);
    actor->Think();
    EXPECT_FALSE(Going());
    EXPECT_EQ(far->TravellerId(), actor->id);
}

TEST_F(ActorErrandsTest, TheTeleportMethodUsesOnlyTeleportDevices) {
    RegisterActorMethods();
    DevTeleport* far = TeleportAt(actor->position + Vector3{60, 0, 0});
    // A device of another type at the very place of the teleport, so only its type can explain the
    // refusal.
    auto* model = new DevModel;
    auto* point = new DevPoint;
    model->SetDevObject(point);
    model->SetName("spot");
    model->SetPosition(actor->position + Vector3{60, 0, 0});
    AddPlacedObject(&location, model);
    location.AddDevObject(point);
    ScriptMethod* teleport = actor->FindScriptMethod("teleport");
    ASSERT_NE(teleport, nullptr);
    struct Case {
        int32_t id;
        bool going;
    };
    // The accepted id comes last: an errand started earlier would still be running when the
    // refused ids are checked.
    const Case cases[] = {{point->id.Value(), false}, {12345, false}, {far->id.Value(), true}};
    for (const Case& c : cases) {
        // Sized by the method's own parameter count, so the id has a slot to go into.
        ScriptValues params(teleport->params), results;
        params[0].SetInt(c.id);
        teleport->callback(static_cast<Object*>(actor), params, results);
        EXPECT_EQ(Going(), c.going) << c.id;
        EXPECT_EQ(actor->goTarget.type, c.going ? GoTarget::kTeleport : GoTarget::kNone) << c.id;
    }
}

TEST_F(ActorErrandsTest, WalkAndCallCallsTheFunctionOnArrival) {
    ASSERT_EQ(Run("function Arrived(id) arrived = id end"), 0) << ErrorLog();
    // Script globals are compared as text, so the id is turned into a string once and kept for the
    // whole test.
    const std::string self = std::to_string(actor->id.Value());
    // A point 10 away already counts as reached: the function runs within the call, without a
    // Think.
    actor->WalkToAndCall(actor->position + Vector3{10, 0, 0}, "Arrived");
    ExpectGlobals({{"arrived", self.c_str()}});
    EXPECT_FALSE(Going());

    // Clears the first result; otherwise the old id would hide a second call that came too early
    // or not at all.
    ASSERT_EQ(Run("arrived = nil"), 0);
    const Vector3 point = actor->position + Vector3{60, 0, 0};
    actor->WalkToAndCall(point, "Arrived");
    ASSERT_TRUE(Going());
    EXPECT_EQ(actor->goTarget.str, "Arrived");
    actor->Think();
    ExpectGlobals({{"arrived", "nil"}});
    // Again 10 short of the point, the distance that counted as reached above, but this time Think
    // makes the call.
    actor->PlaceOnArea(point - Vector3{10, 0, 0}, false);
    actor->Think();
    ExpectGlobals({{"arrived", self.c_str()}});
    EXPECT_FALSE(Going());
    // The errand is wiped once the function has been called, so later Thinks have nothing to
    // repeat.
    EXPECT_EQ(actor->goTarget.type, GoTarget::kNone);

    // No function: no errand.
    actor->WalkToAndCall(point, "");
    EXPECT_FALSE(Going());
}
