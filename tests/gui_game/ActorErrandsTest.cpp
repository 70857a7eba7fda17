// Actor errands on a flat walk grid: picking up items (at once within reach, else walking to them), an
// item taken meanwhile ending the errand, re-planning when the target moves, teleport devices reached
// and used, and walking to a point to call a script function there. (Here beside the GUI because an item
// is picked up only when it has the picture the GUI makes for it.)

#include <gtest/gtest.h>

#include <cmath>

#include <memory>
#include <string>
#include <vector>

#include "actors/ActorScript.h"
#include "actors/Actors.h"
#include "actors/ActorsHooks.h"
#include "foundation/FrameClock.h"
#include "gui_game/ItemPlaces.h"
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
    using Actor::Think;
    // Stands in for the real pack: the item is noted for the test to count, and marking it owned
    // matters because an item that already has an owner is refused by GoPickUp.
    bool TakeItem(ItemView* item) override {
        taken.push_back(item);
        item->SetOwnerId(id);
        return true;
    }
    // Bare pointers in the order taken. Tests clear the list before an errand when they want its
    // size to count that errand alone; otherwise earlier items still count.
    std::vector<ItemView*> taken;
};

// Gives each test a fresh location with a built 12 by 12 walk grid, one Taker standing at cell (2,
// 2) with walker radius 2, and a coin file from which ItemAt loads items.
class ActorErrandsTest : public ScriptTest {
protected:
    // The order matters: the picture hook is set before any item is loaded, since an item without
    // a picture cannot be picked up, and the walk area is built before the actor is placed on it.
    void SetUp() override {
        ScriptTest::SetUp();
        guiViewHooks.newItemPicture = NewItemPicture;
        walkgrid::Make(location, 12, 12);
        location.WalkArea().Build(true);
        SetCurrentLocation(&location);
        actor = new Taker();
        goList->Add(actor, -1);
        actor->Footing().SetWalkerRadius(2);
        actor->PlaceOnArea(walkgrid::Centre(location, 2, 2), false);
        ScratchDirectory::Write("data/items/coin.item", "(guiObject (name coin_pic))\n(itemType MONEY)\n");
    }
    // Undoes SetUp before the base class shuts down. The location is a member of this fixture, so
    // the global pointer to it must be dropped before the fixture is destroyed.
    void TearDown() override {
        location.Objects()->Clear();
        SetCurrentLocation(nullptr);
        guiViewHooks = GuiViewHooks();
        ScriptTest::TearDown();
    }
    // An item lying at the offset from the actor (placed exactly, so height differences stay).
    Item* ItemAt(const Vector3& offset) {
        auto* item = new Item();
        // The path has backslashes although SetUp wrote the file with forward slashes; the tests
        // rely on both naming the same file.
        item->Load("data\\items\\coin.item", false);
        goList->Add(item, -1);
        const Vector3 at = actor->GetPosition() + offset;
        item->Place(at.x, at.y, at.z);
        return item;
    }
    // Sets up a device as the errands need it: the model carries the position and is placed in the
    // location, while the device is added to the location's device list and given a destination.
    // Tests then read the position back through the device.
    DevTeleport* TeleportAt(const Vector3& at) {
        auto* model = new DevModel;
        auto* teleport = new DevTeleport;
        model->SetDevObject(teleport);
        model->SetName("portal");
        model->SetPosition(at);
        AddPlacedObject(&location, model);
        location.DevObjects().Add(teleport);
        teleport->SetDestination("town");
        return teleport;
    }
    // Tests one bit of the actor's state, so other state bits that may be set beside it do not
    // disturb the answer.
    bool Going() const { return (actor->state & Actor::kStateGoing) != 0; }

    // Declared ahead of the location, so it is constructed first and destroyed last, and outlives
    // the location.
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
    // Reach is measured as the gap between the edges, not between the centres. Adding the radii to
    // an offset makes the remaining gap the number in the case: with 20 + radii along x, the gap
    // is exactly 20.
    const float radii = actor->GetRadius();  // the item has no walker: radius 0
    ASSERT_GT(radii, 0);
    // The rows bracket both limits. Along the ground a gap of 20 is still within reach and 25 is
    // not; in height a difference of 30 is accepted and 40 is not, even with a ground gap of just
    // 5.
    const Case cases[] = {
        {"gap 18", {18 + radii, 0, 0}, true},           {"gap 20", {20 + radii, 0, 0}, true},
        {"gap 25", {25 + radii, 0, 0}, false},          {"40 higher, gap 5", {5 + radii, 40, 0}, false},
        {"30 higher, gap 5", {5 + radii, 30, 0}, true},
    };
    for (const Case& c : cases) {
        // A case out of reach leaves the actor walking, so each one starts by putting him back to
        // idle; otherwise Going() could report the errand of the case before.
        actor->GoIdle(0.2f, true, false, true);
        actor->taken.clear();
        Item* item = ItemAt(c.offset);
        // Checked first because a missing picture also stops the pick-up, and a failure below
        // would then look like a wrong reach.
        ASSERT_NE(item->Picture(), nullptr);
        actor->Errand().GoPickUp(item, false);
        EXPECT_EQ(actor->taken.size(), c.takenAtOnce ? 1u : 0u) << c.what;
        EXPECT_EQ(Going(), !c.takenAtOnce) << c.what;
        if (!c.takenAtOnce) {
            EXPECT_EQ(actor->Errand().Target().type, GoTarget::kPickUp) << c.what;
            EXPECT_EQ(actor->Errand().Target().objId, item->id) << c.what;
            EXPECT_EQ(actor->CurrentMoveState(), MovingObject::kWalk) << c.what;
        }
        // noWalk: nothing happens out of reach.
        actor->GoIdle(0.2f, true, false, true);
        // A second item is needed, since the first may by now belong to the actor and would be
        // refused for that reason whatever the distance.
        Item* other = ItemAt(c.offset);
        actor->taken.clear();
        actor->Errand().GoPickUp(other, true);
        EXPECT_EQ(actor->taken.size(), c.takenAtOnce ? 1u : 0u) << c.what;
        EXPECT_FALSE(Going()) << c.what;
    }

    // An item someone holds, or one without a picture, is no errand.
    actor->GoIdle(0.2f, true, false, true);
    actor->taken.clear();
    // Both items lie 5 away, well within reach, so a refusal can come from the owner or the
    // missing picture but not from the distance.
    Item* held = ItemAt({5, 0, 0});
    held->SetOwnerId(GameObjectId(77));
    actor->Errand().GoPickUp(held, false);
    Item* bare = ItemAt({5, 0, 0});
    // Relies on the item no longer reporting a picture once it has been deleted.
    delete bare->Picture();
    actor->Errand().GoPickUp(bare, false);
    EXPECT_TRUE(actor->taken.empty());
}

// An item the actor held and then dropped lies on the ground for anyone: taken at once beside it, walked to
// from afar, as if it had never been carried.
TEST_F(ActorErrandsTest, AnItemDroppedByItsHolderCanBeTakenAgain) {
    struct Case {
        const char* what;
        Vector3 dropOffset;  // from the actor
        bool takenAtOnce;
    };
    // Measured from the actor, 5 is within reach and 60 is far beyond it, so the two rows cover
    // the immediate take and the walk.
    const Case cases[] = {{"dropped beside him", {5, 0, 0}, true}, {"dropped a way off", {60, 0, 0}, false}};
    for (const Case& c : cases) {
        actor->GoIdle(0.2f, true, false, true);
        actor->taken.clear();
        Item* item = ItemAt({5, 0, 0});
        actor->Errand().GoPickUp(item, false);
        // A precondition for the drop: unless the item was really taken and owned, the second half
        // would prove nothing about dropped items.
        ASSERT_EQ(actor->taken, std::vector<ItemView*>{item}) << c.what;
        ASSERT_EQ(item->OwnerId(), actor->id) << c.what;
        // Out of the pack onto the ground (no throw height: it lands where it is put).
        ASSERT_TRUE(item->Drop(actor->GetPosition() + c.dropOffset, 0, 1, nullptr)) << c.what;
        // The drop has to clear the owner, or the next GoPickUp would refuse the item as held by
        // someone.
        ASSERT_EQ(item->Owner(), nullptr) << c.what;

        actor->taken.clear();
        actor->Errand().GoPickUp(item, false);
        EXPECT_EQ(actor->taken.size(), c.takenAtOnce ? 1u : 0u) << c.what;
        EXPECT_EQ(Going(), !c.takenAtOnce) << c.what;
        if (c.takenAtOnce) continue;
        // Walked onto it: taken on arrival.
        actor->PlaceOnArea(item->GetPosition(), false);
        // Think is called alone, without a walking step, so the take comes from the errand's own
        // check of the distance.
        actor->Think();
        EXPECT_EQ(actor->taken, std::vector<ItemView*>{item}) << c.what;
    }
}

TEST_F(ActorErrandsTest, ArrivalTakesTheItemAndATakenItemEndsTheErrand) {
    Item* item = ItemAt({40, 0, 0});
    actor->Errand().GoPickUp(item, false);
    ASSERT_TRUE(Going());
    // Walked onto it: taken on the next think.
    actor->PlaceOnArea(item->GetPosition(), false);
    actor->Think();
    ASSERT_EQ(actor->taken.size(), 1u);
    EXPECT_FALSE(Going());

    Item* other = ItemAt({40, 0, 0});
    actor->Errand().GoPickUp(other, false);
    ASSERT_TRUE(Going());
    // The item stays where it is; the changed owner alone must make the next think give up the
    // errand.
    other->SetOwnerId(GameObjectId(99));  // another actor took it
    actor->Think();
    EXPECT_FALSE(Going());
    EXPECT_EQ(actor->CurrentMoveState(), MovingObject::kIdle);
    // The one entry is the first item, as the list was not cleared in between; the second item
    // never joined it.
    EXPECT_EQ(actor->taken.size(), 1u);
}

// The real walk, in steps longer than the actor's reach: the think step runs before each walking step, so it
// never sees the step that ends the walk on the item; the walk's end takes the item all the same.
TEST_F(ActorErrandsTest, AWalkThatEndsOnTheItemTakesIt) {
    // The frame clock is global, so its value is kept here and put back once the walk is over.
    const double savedFrameTime = frameClock.actFrameTime;
    frameClock.actFrameTime = 0.1;
    Item* item = ItemAt({63, 0, 0});
    actor->Errand().GoPickUp(item, false);
    ASSERT_TRUE(Going());
    // Update is used instead of Think because it also takes the walking steps. The loop stops at
    // the first item taken, and the cap of 200 frames, 20 seconds at 0.1 each, keeps a walk that
    // never arrives from hanging the test.
    for (int frame = 0; frame < 200 && actor->taken.empty(); ++frame) actor->Update();
    frameClock.actFrameTime = savedFrameTime;
    // Measured in the ground plane, leaving height out. Less than one unit shows that the walk
    // went right up to the item and did not stop at the edge of reach.
    EXPECT_LT(
        std::hypot(actor->GetPosition().x - item->GetPosition().x, actor->GetPosition().z - item->GetPosition().z),
        1.0f)
        << "walked onto it";
    EXPECT_EQ(actor->taken, std::vector<ItemView*>{item});
    EXPECT_FALSE(Going());
}

TEST_F(ActorErrandsTest, ATargetThatMovesFarEnoughIsWalkedToAnew) {
    struct Case {
        float moved;
        bool replanned;
    };
    // A shift of 4 keeps the old plan and one of 6 makes a new one, so the limit lies between
    // them.
    const Case cases[] = {{4, false}, {6, true}};
    for (const Case& c : cases) {
        actor->GoIdle(0.2f, true, false, true);
        Item* item = ItemAt({50, 0, 0});
        actor->Errand().GoPickUp(item, false);
        ASSERT_TRUE(Going());
        // The position the errand planned with. The item is moved from here along z alone, so
        // comparing z is enough: after a shift of 6 both the errand's target and the walk's goal
        // must be at first.z + 6, after 4 still at first.z.
        const Vector3 first = actor->Errand().Target().pos;
        item->Place(first.x, first.y, first.z + c.moved);
        actor->Think();
        EXPECT_TRUE(Going()) << c.moved;
        EXPECT_FLOAT_EQ(actor->Errand().Target().pos.z, c.replanned ? first.z + c.moved : first.z) << c.moved;
        EXPECT_NEAR(actor->MoveTarget().z, c.replanned ? first.z + c.moved : first.z, 0.5f) << c.moved;
    }
}

TEST_F(ActorErrandsTest, TeleportDevicesAreWalkedToThenUsed) {
    DevTeleport* near = TeleportAt(actor->GetPosition() + Vector3{10, 0, 0});
    actor->Errand().GoToTeleport(near);
    EXPECT_EQ(near->TravellerId(), actor->id) << "within 15: used at once";
    EXPECT_FALSE(Going());

    DevTeleport* far = TeleportAt(actor->GetPosition() + Vector3{60, 0, 0});
    actor->Errand().GoToTeleport(far);
    ASSERT_TRUE(Going());
    EXPECT_EQ(actor->Errand().Target().type, GoTarget::kTeleport);
    // A device is remembered by stId, whereas an item's errand uses objId.
    EXPECT_EQ(actor->Errand().Target().stId, far->id);
    actor->Think();
    EXPECT_NE(far->TravellerId(), actor->id) << "still on the way";
    // Stopping 12 short is enough, because a device is used from within 15; the actor need not
    // stand on it.
    actor->PlaceOnArea(far->GetPosition() - Vector3{12, 0, 0}, false);
    actor->Think();
    EXPECT_FALSE(Going());
    EXPECT_EQ(far->TravellerId(), actor->id);
}

TEST_F(ActorErrandsTest, TheTeleportMethodUsesOnlyTeleportDevices) {
    // Must come before the lookup below, which finds the method by name among the registered ones.
    RegisterActorMethods();
    DevTeleport* far = TeleportAt(actor->GetPosition() + Vector3{60, 0, 0});
    auto* model = new DevModel;
    // A device of another kind at the same spot as the teleport, so the kind is the one thing that
    // can make the method refuse it.
    auto* point = new DevPoint;
    model->SetDevObject(point);
    model->SetName("spot");
    model->SetPosition(actor->GetPosition() + Vector3{60, 0, 0});
    AddPlacedObject(&location, model);
    location.DevObjects().Add(point);
    ScriptMethod* teleport = static_cast<Object*>(actor)->FindScriptMethod("teleport");
    ASSERT_NE(teleport, nullptr);
    struct Case {
        int32_t id;
        bool going;
    };
    // The accepted id comes last on purpose of order: the actor is not set idle between cases, so
    // a walk started earlier would make the refusing rows fail.
    const Case cases[] = {{point->id.Value(), false}, {12345, false}, {far->id.Value(), true}};
    for (const Case& c : cases) {
        ScriptValues params(teleport->params), results;
        params[0].SetInt(c.id);
        teleport->callback(static_cast<Object*>(actor), params, results);
        EXPECT_EQ(Going(), c.going) << c.id;
        EXPECT_EQ(actor->Errand().Target().type, c.going ? GoTarget::kTeleport : GoTarget::kNone) << c.id;
    }
}

TEST_F(ActorErrandsTest, WalkAndCallCallsTheFunctionOnArrival) {
    ASSERT_EQ(Run("function Arrived(id) arrived = id end"), 0) << ErrorLog();
    // Kept in a variable because ExpectGlobals is handed its c_str(), and compares the script's
    // number as text.
    const std::string self = std::to_string(actor->id.Value());
    actor->Errand().WalkToAndCall(actor->GetPosition() + Vector3{10, 0, 0}, "Arrived");
    ExpectGlobals({{"arrived", self.c_str()}});
    EXPECT_FALSE(Going());

    // Cleared so that the value left by the first call cannot pass for the second.
    ASSERT_EQ(Run("arrived = nil"), 0);
    const Vector3 point = actor->GetPosition() + Vector3{60, 0, 0};
    actor->Errand().WalkToAndCall(point, "Arrived");
    ASSERT_TRUE(Going());
    // The function's name travels in the target until arrival, when it is called.
    EXPECT_EQ(actor->Errand().Target().str, "Arrived");
    actor->Think();
    ExpectGlobals({{"arrived", "nil"}});
    actor->PlaceOnArea(point - Vector3{10, 0, 0}, false);
    actor->Think();
    ExpectGlobals({{"arrived", self.c_str()}});
    EXPECT_FALSE(Going());
    // With the target cleared, a later think has no function left to call.
    EXPECT_EQ(actor->Errand().Target().type, GoTarget::kNone);

    // No function: no errand.
    actor->Errand().WalkToAndCall(point, "");
    EXPECT_FALSE(Going());
}

// ---- talk ----

namespace {

// What the conversation showed, one line a window: "quest 7 won", "dialog 3", "list actor_list".
std::vector<std::string> shown;
// 0 is a running quest, 1 a won one and 2 a failed one, matching the suffixes that showQuestText
// records.
int questOutcome = 0;  // what questState answers

// Offers quest 7 to "quester" alone, both among all quests and among those to talk of now; the
// unnamed list is left untouched.
void RecordQuests(const char* speaker, std::vector<int32_t>* all, std::vector<int32_t>*, std::vector<int32_t>* now) {
    if (std::string(speaker) == "quester") all->push_back(7), now->push_back(7);
}
// The two lists differ so that a test can tell which was read: "chatter" has 3 and 4 to say now
// but 9 among all, and "greeter" has just the 9. An ordinary talk shows 3, while autoTalk shows 9.
void RecordDialogs(const char* speaker, const char*, std::vector<int32_t>* all, std::vector<int32_t>* now) {
    const std::string who = speaker;
    if (who == "chatter") now->push_back(3), now->push_back(4);
    if (who == "chatter" || who == "greeter") all->push_back(9);
}

class ActorTalkTest : public ActorErrandsTest {
protected:
    // The recorders go in after the base set-up. Both globals are reset here because they outlive
    // a single test; being globals, they can be used by lambdas that capture nothing.
    void SetUp() override {
        ActorErrandsTest::SetUp();
        shown.clear();
        questOutcome = 0;
        actorGameHooks.collectQuests = RecordQuests;
        actorGameHooks.collectDialogs = RecordDialogs;
        actorGameHooks.questState = [](int32_t) { return questOutcome; };
        // Removes every "key", not just the first, and reports whether there was one.
        actorGameHooks.takeQuestItems = [](int32_t, Actor* from) {
            bool any = false;
            while (from->Equipment().RemoveItemByName("key")) any = true;
            return any;
        };
        actorGameHooks.showQuestText = [](int32_t quest, Actor*, Actor*, int how) {
            shown.push_back("quest " + std::to_string(quest) + (how == 1 ? " won" : how == 2 ? " failed" : ""));
        };
        actorGameHooks.markTasksWindow = [](int32_t quest, int, int) {
            shown.push_back("mark " + std::to_string(quest));
        };
        actorGameHooks.showDialogText = [](int32_t dialog, Actor*, Actor*) {
            shown.push_back("dialog " + std::to_string(dialog));
        };
        actorGameHooks.showActorList = [](const char* list, Actor*, Actor*) {
            shown.push_back(std::string("list ") + list);
        };
        guiPanelHooks.hideDockedAtEdges = [](int edges) { shown.push_back("hide " + std::to_string(edges)); };
    }
    void TearDown() override {
        actorGameHooks = ActorGameHooks();
        guiPanelHooks = GuiPanelHooks();
        ActorErrandsTest::TearDown();
    }
    // The type can be chosen because repair is a member of Npc; plain speakers are Actors. The
    // offset is taken from where the actor stands at the time of the call.
    template <class T = Actor>
    T* SpeakerAt(const char* speakerName, const Vector3& offset) {
        auto* speaker = new T();
        speaker->SetName(speakerName);
        goList->Add(speaker, -1);
        speaker->Footing().SetWalkerRadius(2);
        speaker->PlaceOnArea(actor->GetPosition() + offset, false);
        return speaker;
    }
};

}  // namespace

TEST_F(ActorTalkTest, WhatASpeakerSaysByItsTopics) {
    struct Case {
        const char* what;
        const char* speaker;
        bool npcWithRepair;
        bool autoTalk;
        bool flag;
        int outcome;
        std::vector<std::string> shown;
        bool keyTaken;
    };
    // The expected lines also fix the order: panels hidden, then the text, then the quest marked.
    // Both greeter rows offer repair, yet no service list appears, so autoTalk does not fall back
    // to it, and without the flag it stays silent.
    const Case cases[] = {
        {"a won quest takes its items", "quester", false, false, true, 1, {"hide 5", "quest 7 won", "mark 7"}, true},
        {"a failed quest too", "quester", false, false, true, 2, {"hide 5", "quest 7 failed", "mark 7"}, true},
        {"a running quest keeps them", "quester", false, false, true, 0, {"hide 5", "quest 7"}, false},
        {"no quest: the first dialog with something to say",
         "chatter",
         false,
         false,
         true,
         0,
         {"hide 5", "dialog 3"},
         false},
        {"nothing to say: a merchant's service list", "idle", true, false, true, 0, {"list actor_list"}, false},
        {"nothing to say, no services", "idle", false, false, true, 0, {}, false},
        {"autoTalk: the first dialog", "greeter", true, true, true, 0, {"dialog 9"}, false},
        {"autoTalk without the flag: nothing", "greeter", true, true, false, 0, {}, false},
    };
    for (const Case& c : cases) {
        shown.clear();
        questOutcome = c.outcome;
        auto* key = new Item();
        key->SetName("key");
        actor->Equipment().AddItem(key);
        Actor* speaker = c.npcWithRepair ? SpeakerAt<Npc>(c.speaker, {10, 0, 0}) : SpeakerAt(c.speaker, {10, 0, 0});
        if (c.npcWithRepair) static_cast<Npc*>(speaker)->repair = true;
        speaker->TalkState().SetAutoTalk(c.autoTalk);
        // True in every row, even those where nothing is shown, so the result does not tell
        // whether the speaker had anything to say.
        EXPECT_TRUE(speaker->TalkState().Talk(actor, c.flag)) << c.what;
        EXPECT_EQ(shown, c.shown) << c.what;
        EXPECT_EQ(actor->Equipment().FindBackpackItem("key") == nullptr, c.keyTaken) << c.what;
        // Takes away a key the case left behind, so the next one starts with exactly one.
        actor->Equipment().RemoveItemByName("key");
    }
}

TEST_F(ActorTalkTest, TalkAtOnceWithinFifteenElseWalkThereFirst) {
    // Both have the same radius, so adding it twice leaves a gap of 12 between them, inside the
    // limit of 15.
    Actor* near = SpeakerAt("chatter", {12 + 2 * actor->GetRadius(), 0, 0});
    actor->Errand().ApproachAndTalk(near, false);
    EXPECT_EQ(shown, (std::vector<std::string>{"hide 5", "dialog 3"}));
    EXPECT_FALSE(Going());
    EXPECT_TRUE(near->TalkState().SomethingToSay());

    shown.clear();
    Actor* far = SpeakerAt("chatter", {60, 0, 0});
    actor->Errand().ApproachAndTalk(far, true);
    EXPECT_TRUE(shown.empty()) << "noWalk: nothing out of reach";
    EXPECT_FALSE(Going());
    actor->Errand().ApproachAndTalk(far, false);
    ASSERT_TRUE(Going());
    EXPECT_EQ(actor->Errand().Target().type, GoTarget::kTalk);
    EXPECT_TRUE(shown.empty());
    actor->Think();
    EXPECT_TRUE(shown.empty()) << "still on the way";
    actor->PlaceOnArea(far->GetPosition() - Vector3{10, 0, 0}, false);
    actor->Think();
    EXPECT_EQ(shown, (std::vector<std::string>{"hide 5", "dialog 3"})) << "arrived";
    EXPECT_FALSE(Going());

    // A speaker that died on the way ends the errand; nobody talks to the dead.
    shown.clear();
    // After the talk the actor stands beside the speaker and would talk at once; back at the start
    // he has to walk again.
    actor->PlaceOnArea(walkgrid::Centre(location, 2, 2), false);
    actor->Errand().ApproachAndTalk(far, false);
    ASSERT_TRUE(Going());
    far->state |= Actor::kStateDead;
    actor->Think();
    EXPECT_FALSE(Going());
    // Asked anew from out of reach, the errand must be refused at the start and not merely dropped
    // by a later think.
    actor->Errand().ApproachAndTalk(far, false);
    EXPECT_FALSE(Going());
    EXPECT_TRUE(shown.empty());
}

TEST_F(ActorTalkTest, AClosingWindowHasTheSpeakerTalkOn) {
    Actor* speaker = SpeakerAt("chatter", {10, 0, 0});
    ActorTalk::ContinueConversation(speaker, actor);
    EXPECT_EQ(shown, (std::vector<std::string>{"hide 5", "dialog 3"})) << "the speaker talks on";
    shown.clear();
    ActorTalk::ContinueConversation(nullptr, actor);
    EXPECT_TRUE(shown.empty()) << "no speaker, nothing said";
}
