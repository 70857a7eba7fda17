// Object groups on a generated location: membership in id order, recentring, members that follow a moved or
// turned member with their cells and buckets, and group files written and read back (dev areas with their
// corners, hand-edited ids, unreadable files, a save that cannot be written).

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/Angles.h"
#include "foundation/Exception.h"
#include "foundation/Paths.h"
#include "location/Location.h"
#include "location_objects/Bridge.h"
#include "location_objects/DevArea.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/LocationModel.h"
#include "location_objects/ObjectGroup.h"
#include "location_objects/PlacedObjectTest.h"
#include "support/DecimalCommaLocale.h"
#include "support/FuzzSeeds.h"
#include "support/ScratchDirectory.h"

namespace {

class ObjectGroupTest : public PlacedObjectTest {};

TEST_F(ObjectGroupTest, MembersAreKeptInIdOrderAndFoundByBinarySearch) {
    LocationModel* a = Model({0, 0, 0});
    LocationModel* b = Model({10, 0, 0});
    LocationModel* c = Model({20, 0, 0});
    auto* group = new ObjectGroup;
    group->Add(c);
    group->Add(a);
    group->Add(b);
    group->Add(a);       // already a member
    LocationModel twin;  // another object of the same id
    twin.locationId = a->locationId;
    group->Add(&twin);
    EXPECT_EQ(twin.group, nullptr);
    group->Add(nullptr);
    ASSERT_EQ(group->Count(), 3);
    EXPECT_EQ(group->Members()[0].object, a);
    EXPECT_EQ(group->Members()[1].object, b);
    EXPECT_EQ(group->Members()[2].object, c);
    EXPECT_EQ(a->group, group);

    struct Case {
        PlacedObjectId id;
        LocationObject* found;
    } cases[] = {{a->locationId, a},
                 {b->locationId, b},
                 {c->locationId, c},
                 {PlacedObjectId{0}, nullptr},
                 {PlacedObjectId{99}, nullptr}};
    for (const Case& k : cases) EXPECT_EQ(group->FindMember(k.id), k.found) << k.id.Value();

    group->Remove(b);
    EXPECT_EQ(b->group, nullptr);
    EXPECT_EQ(group->FindMember(b->locationId), nullptr);
    group->Remove(b);  // not a member: nothing
    EXPECT_EQ(group->Count(), 2);
    // The members keep the group: the last to leave deletes it (checked by the sanitizers).
    a->LeaveGroup();
    EXPECT_EQ(c->group, group);
    c->LeaveGroup();
    EXPECT_EQ(c->group, nullptr);
}

TEST_F(ObjectGroupTest, AnObjectMovesFromOneGroupToAnother) {
    LocationModel* a = Model({0, 0, 0});
    LocationModel* b = Model({10, 0, 0});
    auto* first = new ObjectGroup;
    first->AddAll({a, b});
    auto* second = new ObjectGroup;
    second->Add(b);
    EXPECT_EQ(b->group, second);
    EXPECT_EQ(first->Count(), 1);
    EXPECT_EQ(first->FindMember(b->locationId), nullptr);
    // Moving the last member away deletes the old group (checked by the sanitizers).
    second->Add(a);
    EXPECT_EQ(a->group, second);
    EXPECT_EQ(second->Count(), 2);
}

TEST_F(ObjectGroupTest, RecentreGivesOffsetsFromTheMiddleOfThePositions) {
    struct Case {
        std::vector<Vector3> positions;
        std::vector<Vector3> offsets;
    } cases[] = {
        {{{7, 3, -5}}, {{0, 0, 0}}},
        {{{0, 0, 0}, {10, 4, -20}}, {{-5, -2, 10}, {5, 2, -10}}},
        {{{-10, 0, 0}, {0, 0, 10}, {30, 6, 0}}, {{-20, -3, -5}, {-10, -3, 5}, {20, 3, -5}}},
    };
    for (const Case& k : cases) {
        std::vector<LocationObject*> objects;
        for (const Vector3& p : k.positions) objects.push_back(Model(p));
        auto* group = new ObjectGroup;
        group->AddAll(objects);
        ASSERT_EQ(group->Count(), static_cast<int>(k.offsets.size()));
        for (size_t i = 0; i < k.offsets.size(); ++i) ExpectNear(group->Members()[i].offset, k.offsets[i]);
        group->DeleteMembers(&location);
        delete group;
    }
}

TEST_F(ObjectGroupTest, MovedMemberTakesTheOthersAlongWithTheirBuckets) {
    LocationModel* a = Model({-45, 0, -45});
    LocationModel* b = Model({-35, 0, -40});
    LocationModel* c = Model({-45, 5, -30});
    auto* group = new ObjectGroup;
    group->AddAll({a, b, c});
    ASSERT_TRUE(InBucket(b, BucketAt(-35, -40)));

    const Vector3 move{60, 2, 50};
    a->SetPosition(a->GetPosition() + move);
    group->MoveMembers(a);
    ExpectNear(b->GetPosition(), Vector3{-35, 0, -40} + move);
    ExpectNear(c->GetPosition(), Vector3{-45, 5, -30} + move);
    // Bounds and buckets follow: out of the old bucket, into the new one.
    EXPECT_NEAR(b->boundsMin.x, 24, 1e-3f);
    EXPECT_NEAR(b->boundsMax.x, 26, 1e-3f);
    EXPECT_FALSE(InBucket(b, BucketAt(-35, -40)));
    EXPECT_TRUE(InBucket(b, BucketAt(25, 10)));
    EXPECT_TRUE(InBucket(a, BucketAt(15, 5)));

    // An object outside the group moves nothing.
    LocationModel* outsider = Model({0, 0, 0});
    group->MoveMembers(outsider);
    ExpectNear(b->GetPosition(), Vector3{-35, 0, -40} + move);
}

TEST_F(ObjectGroupTest, TurnedMemberSwingsTheOthersRoundItAndTurnsThem) {
    LocationModel* pivot = Model({0, 0, 0});
    LocationModel* east = Model({20, 0, 0});
    LocationModel* north = Model({0, 3, 10});
    const Vector3 eastDirection = east->part.direction;
    auto* group = new ObjectGroup;
    group->AddAll({pivot, east, north});
    pivot->SetAngle(90);
    group->RotateMembers(pivot, 90);

    // Heading 90 runs along +z: what lay along +x now lies along +z, what lay along +z along -x.
    ExpectNear(east->GetPosition(), {0, 0, 20});
    ExpectNear(north->GetPosition(), {-10, 3, 0});
    ExpectNear(east->part.direction, RotateAroundY(eastDirection, 90, Vector3()));
    EXPECT_TRUE(InBucket(east, BucketAt(0, 20)));
    EXPECT_FALSE(InBucket(east, BucketAt(20, 0)) && !InBucket(east, BucketAt(0, 20)));
    // Recentred round the new positions.
    EXPECT_NEAR(group->Members()[1].offset.z, 10, 1e-3f);
}

TEST_F(ObjectGroupTest, PartsOfTwoBridgesKeepTheFirstBridges) {
    Bridge* first = MakeBridge({0, 0, 0});
    Bridge* second = MakeBridge({30, 0, 0});
    LocationModel* post = Model({10, 0, 10});
    auto* loose = new BridgeModel;  // a bridge part of no bridge
    loose->SetLocation(&location);
    AddPlacedObject(&location, loose);
    struct Case {
        const char* what;
        std::vector<LocationObject*> selection;
        std::vector<LocationObject*> members;
    } cases[] = {
        {"the roof stands for its deck", {first->roof, post}, {first->deck, post}},
        {"the second bridge is left out", {second->roof, first->deck, post, second->deck}, {second->deck, post}},
        {"the first met decides", {first->roof, second->deck}, {first->deck}},
        {"a part without a bridge never joins", {loose, post}, {post}},
    };
    for (const Case& k : cases) {
        auto* group = new ObjectGroup;
        EXPECT_TRUE(group->BuildFromSelection(k.selection));
        std::vector<LocationObject*> members;
        for (const ObjectGroup::Member& m : group->Members()) members.push_back(m.object);
        std::vector<LocationObject*> want = k.members;
        std::sort(want.begin(), want.end(), [](auto* a, auto* b) { return a->locationId < b->locationId; });
        EXPECT_EQ(members, want) << k.what;
        group->Clear();
        delete group;
    }
}

TEST_F(ObjectGroupTest, APlacedBridgeTakesItsGroupAlongAndAFreedOneDeletesIt) {
    Bridge* bridge = MakeBridge({0, 0, 0});
    LocationModel* post = Model({10, 0, 0});
    LocationModel* other = Model({-10, 0, 5});
    LocationModel* outsider = Model({30, 0, 30});
    auto* group = new ObjectGroup;
    group->BuildFromSelection({bridge->roof, post, other});
    ASSERT_EQ(bridge->deck->group, group);

    BridgePick pick;
    pick.point = {20, 0, 20};
    pick.location = &location;
    bridge->Place(pick, 5);
    ExpectNear(bridge->deck->GetPosition(), {20, 5, 20});
    ExpectNear(post->GetPosition(), {30, 5, 20});
    ExpectNear(other->GetPosition(), {10, 5, 25});
    EXPECT_TRUE(InBucket(post, BucketAt(30, 20)));

    const int before = PlacedCount();
    bridge->Free();
    // Deck, roof and the two other members are gone; the outsider stays.
    EXPECT_EQ(PlacedCount(), before - 4);
    EXPECT_EQ(bridge->deck, nullptr);
    EXPECT_EQ(outsider->group, nullptr);
    EXPECT_EQ(location.Placed().objects.back(), outsider);
}

TEST_F(ObjectGroupTest, ABridgeForgetsADeckItsGroupDeletes) {
    Bridge* bridge = MakeBridge({0, 0, 0});
    auto* group = new ObjectGroup;
    group->BuildFromSelection({bridge->deck, Model({10, 0, 0})});
    group->DeleteMembers(&location);
    delete group;
    EXPECT_EQ(bridge->deck, nullptr);
    ASSERT_NE(bridge->roof, nullptr);
    EXPECT_EQ(bridge->roof->pBridge, bridge);
}

TEST_F(ObjectGroupTest, AreaCornersAreSetByNumber) {
    DevArea* area = Area({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
    DevArea* other = Area({{30, 0, 0}});
    DevAreaPoint* loose = other->corners[0];
    DevAreaPoint* second = area->corners[1];
    struct Case {
        int index;
        bool taken;
    } cases[] = {{-1, false}, {3, false}, {1, true}};
    for (const Case& k : cases) {
        area->SetPoint(loose, k.index);
        EXPECT_EQ(area->corners.size(), 3u) << k.index;
        EXPECT_EQ(area->corners[1] == loose, k.taken) << k.index;
        EXPECT_EQ(loose->pArea == area, k.taken) << k.index;
    }
    // The corner left its other area, and the corner it replaced belongs to none.
    EXPECT_EQ(other->corners[0], nullptr);
    EXPECT_EQ(second->pArea, nullptr);
    // A corner's model stands for its area in selections and groups.
    EXPECT_EQ(loose->pModel->GetRootObject(), area->pModel);
    std::vector<LocationObject*> parts;
    area->pModel->CollectParts(parts);
    EXPECT_EQ(parts, (std::vector<LocationObject*>{area->corners[0]->pModel, loose->pModel, area->corners[2]->pModel}));
}

TEST_F(ObjectGroupTest, RemovedWithoutDeletingAnObjectMayBeAddedAgain) {
    LocationModel* post = Model({10, 0, 0});
    auto* group = new ObjectGroup;
    group->AddAll({post, Model({20, 0, 0})});
    location.SetCurrentObject(post);
    location.Placed().heldObject = post;
    const int32_t id = post->locationId.Value();
    ASSERT_TRUE(location.Filing().PlaceObjectInCells(post, 0, false));
    ASSERT_TRUE(location.Filing().PlaceObjectInCells(post, 1, true));
    RemoveObject(location, post, false);
    EXPECT_FALSE(location.Grid().Cells()[0]->HasVertexObject()) << "out of the half-cells too";
    EXPECT_EQ(location.Grid().Cells()[1]->overObjects[0], nullptr);
    EXPECT_EQ(post->group, nullptr);
    EXPECT_EQ(group->Count(), 1);
    std::unique_ptr<LocationModel> kept(post);
    EXPECT_EQ(location.CurrentObject(), nullptr);
    EXPECT_EQ(location.Placed().heldObject, nullptr);
    EXPECT_EQ(post->Owner(), nullptr);
    EXPECT_TRUE(post->buckets.empty());
    EXPECT_FALSE(InBucket(post, BucketAt(10, 0)));
    AddPlacedObject(&location, kept.release());
    EXPECT_GT(post->locationId.Value(), id);
}

TEST_F(ObjectGroupTest, DeleteMembersRemovesThemFromTheLocation) {
    LocationModel* a = Model({0, 0, 0});
    LocationModel* b = Model({10, 0, 0});
    Model({20, 0, 0});
    location.SetCurrentObject(b);
    ObjectBucket* bucket = BucketAt(10, 0);
    auto* group = new ObjectGroup;
    group->AddAll({a, b});
    group->DeleteMembers(&location);
    EXPECT_EQ(group->Count(), 0);
    delete group;
    EXPECT_EQ(PlacedCount(), 1);
    EXPECT_EQ(location.CurrentObject(), nullptr);
    EXPECT_TRUE(bucket->objects.size() == 1);
}

TEST_F(ObjectGroupTest, SelectionStateOfThePickedObjectAndItsGroup) {
    LocationModel* a = Model({0, 0, 0});
    LocationModel* b = Model({10, 0, 0});
    LocationModel* alone = Model({20, 0, 0});
    auto* group = new ObjectGroup;
    group->AddAll({a, b});
    EXPECT_EQ(a->SelectionState(), 0);
    location.SetCurrentObject(a);
    EXPECT_EQ(a->SelectionState(), 1);
    EXPECT_EQ(b->SelectionState(), 2);
    EXPECT_EQ(alone->SelectionState(), 0);
    location.SetCurrentObject(alone);
    EXPECT_EQ(b->SelectionState(), 0);
}

// A group of two posts and an area of three corners, saved with the held post first.
class GroupFileTest : public ObjectGroupTest {
protected:
    void MakeGroup() {
        post = Model({-20, 0, 10}, "gate");
        Model({5, 0, 10});  // not in the group
        area = Area({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}});
        LocationModel* far = Model({30, 0, 30});
        group = new ObjectGroup;
        // A corner stands for its area.
        group->BuildFromSelection({area->corners[1]->pModel, far, post});
    }

    LocationModel* post = nullptr;
    DevArea* area = nullptr;
    ObjectGroup* group = nullptr;
};

TEST_F(GroupFileTest, SaveAndLoadRoundTrip) {
    MakeGroup();
    ASSERT_EQ(group->Count(), 3);  // the area's model, the far post and the gate post
    EXPECT_EQ(group->FindMember(area->corners[1]->pModel->locationId), nullptr);
    ASSERT_TRUE(group->Save(post, "prefab\\gate.gr"));
    const std::string text = ScratchDirectory::Read("prefab/gate.gr");
    // The held object first; the area's corners follow their area.
    EXPECT_EQ(text.rfind("(obj MODEL (init \"m\\post.mdl\")\n (_name \"gate\")\n", 0), 0u) << text;
    EXPECT_NE(text.find(" (devObj AREA\n"), std::string::npos);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n') > 0, true);
    size_t objEntries = 0;
    for (size_t at = text.find("(obj "); at != std::string::npos; at = text.find("(obj ", at + 1)) ++objEntries;
    EXPECT_EQ(objEntries, 6u);  // two posts, the area and its three corners

    // Into a fresh location.
    Location other;
    other.CreateGrid(12, 12, 10, 10, 0.5f);
    SetCurrentLocation(&other);
    ObjectGroup* loaded = LoadGroup(other, "PREFAB\\Gate.GR");  // found whatever the case
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(other.Placed().objects.size() + other.Placed().devModels.size(), 6u);
    auto* first = dynamic_cast<LocationModel*>(other.Placed().heldObject);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name, "gate");
    EXPECT_EQ(other.CurrentObject(), first);
    EXPECT_EQ(first->group, loaded);
    EXPECT_EQ(loaded->Count(), 3);
    ExpectNear(first->GetPosition(), {-20, 0, 10});
    // Added (new ids from 1) and refreshed: bounds and buckets.
    EXPECT_EQ(first->locationId.Value(), 1);
    EXPECT_NEAR(first->boundsMax.y, 20, 1e-3f);
    EXPECT_FALSE(first->buckets.empty());

    // The area's corners are resolved to the corner points read with it, in order.
    ASSERT_EQ(other.DevObjects().objects.size(), 4u);
    DevArea* readArea = nullptr;
    for (auto& object : other.DevObjects().objects)
        if (auto* a = dynamic_cast<DevArea*>(object.get())) readArea = a;
    ASSERT_NE(readArea, nullptr);
    ASSERT_EQ(readArea->corners.size(), 3u);
    const Vector3 expected[] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}};
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_NE(readArea->corners[i], nullptr);
        EXPECT_EQ(readArea->corners[i]->pArea, readArea);
        ExpectNear(readArea->corners[i]->GetPosition(), expected[i]);
    }
    EXPECT_EQ(readArea->pModel->group, loaded);
    SetCurrentLocation(&location);
    other.Free();
}

TEST_F(GroupFileTest, ABridgeIsWrittenAfterEveryObjectAndReadBackWithItsParts) {
    MakeGroup();
    Bridge* bridge = MakeBridge({-40, 0, -40}, 2);
    group->Add(Model({40, 0, 40}));  // a later id than the bridge parts
    group->Add(bridge->roof->GetRootObject());
    ASSERT_EQ(bridge->deck->group, group);
    ASSERT_TRUE(group->Save(post, "bridge.gr"));
    const std::string text = ScratchDirectory::Read("bridge.gr");
    const size_t brid = text.find("(brid ");
    ASSERT_NE(brid, std::string::npos) << text;
    EXPECT_EQ(text.find("(obj ", brid), std::string::npos) << text;  // after every "obj" entry
    // Definition, bridge id, deck, roof, no pillar base, no segments, rotation 2, x odd, z even.
    EXPECT_EQ(text.substr(brid), FormatText("(brid \"bridges\\stone.txt\" %d %d %d 0 0 2 1 0)\n", bridge->id.Value(),
                                            bridge->deck->locationId.Value(), bridge->roof->locationId.Value()))
        << text;

    Location other;
    other.CreateGrid(12, 12, 10, 10, 0.5f);
    ASSERT_NE(LoadGroup(other, "bridge.gr"), nullptr);
    ASSERT_EQ(other.Bridges().bridges.size(), 1u);
    auto* read = dynamic_cast<Bridge*>(other.Bridges().bridges.front().get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->id.Value(), 1);
    EXPECT_EQ(read->location, &other);
    EXPECT_EQ(read->rotation, 2);
    EXPECT_EQ(read->xOdd, 1);
    ASSERT_NE(read->deck, nullptr);
    ASSERT_NE(read->roof, nullptr);
    EXPECT_EQ(read->deck->pBridge, read);
    EXPECT_EQ(read->roof->pBridge, read);
    EXPECT_EQ(read->roof->fadeAlpha, other.ForceAlphaLevel("FORCE_ALPHA_HI"));
    EXPECT_TRUE(read->segments.empty());
    // The deck is the group's member; the roof travels as its part.
    EXPECT_NE(read->deck->group, nullptr);
    EXPECT_EQ(read->roof->group, nullptr);
    other.Free();
}

TEST_F(GroupFileTest, ABridgeEntryNamingNoBridgePartIsDropped) {
    // The roof id names a plain model: the bridge is given up and the deck keeps no link to it.
    ScratchDirectory::Write("bad.gr",
                            "(obj BRIDGE_MODEL (init \"m\\post.mdl\") (_id 3))\n"
                            "(obj MODEL (init \"m\\post.mdl\") (_id 4))\n"
                            "(brid \"bridges\\stone.txt\" 1 3 4 0 0 0 0 0)\n"
                            "(brid \"bridges\\stone.txt\" 2 3 0 0 2 3 77 1 1 1)\n");
    ASSERT_NE(LoadGroup(location, "bad.gr"), nullptr);
    EXPECT_TRUE(location.Bridges().bridges.empty());
    BridgeModel* deck = nullptr;
    for (PlacedObject* object : location.Placed().objects)
        if (auto* part = dynamic_cast<BridgeModel*>(object)) deck = part;
    ASSERT_NE(deck, nullptr);
    EXPECT_EQ(deck->pBridge, nullptr);
    // Out of the group, the part is not what the editor holds.
    EXPECT_NE(location.Placed().heldObject, deck);
    EXPECT_EQ(location.Bridges().heldBridge, nullptr);
}

TEST_F(GroupFileTest, NumbersAreWrittenWithAPointInAnyLocale) {
    MakeGroup();
    post->SetPosition({-20.5f, 0.25f, 10});
    ASSERT_TRUE(UseDecimalCommaLocale());
    bool saved = group->Save(post, "g.gr");
    std::setlocale(LC_NUMERIC, "C");
    ASSERT_TRUE(saved);
    EXPECT_NE(ScratchDirectory::Read("g.gr").find(" (pos -20.500 0.250 10.000)\n"), std::string::npos);
}

TEST_F(GroupFileTest, AreaPointIdsThatNameNoCornerStayUnset) {
    // Point ids that name nothing, a plain model, and a corner: only the corner is taken.
    ScratchDirectory::Write("hand.gr",
                            "(obj DEV_MODEL (init \"\") (_id 5) (pos 1 0 1) (devObj AREA (points 7 9 6 5)))\n"
                            "(obj DEV_MODEL (init \"\") (_id 7) (pos 2 0 2) (devObj AREA_POINT))\n"
                            "(obj MODEL (init \"m\\post.mdl\") (_id 9) (pos 3 0 3))\n");
    ObjectGroup* loaded = LoadGroup(location, "hand.gr");
    ASSERT_NE(loaded, nullptr);
    DevArea* readArea = dynamic_cast<DevArea*>(location.DevObjects().objects.front().get());
    ASSERT_NE(readArea, nullptr);
    ASSERT_EQ(readArea->corners.size(), 4u);
    EXPECT_NE(readArea->corners[0], nullptr);
    EXPECT_EQ(readArea->corners[1], nullptr);  // a plain model
    EXPECT_EQ(readArea->corners[2], nullptr);  // no object of the file
    EXPECT_EQ(readArea->corners[3], nullptr);  // the area's own model, not a corner
    std::vector<LocationObject*> parts;
    readArea->pModel->CollectParts(parts);
    EXPECT_EQ(parts.size(), 1u);
    // Written back, the unset corners are left out.
    ASSERT_TRUE(loaded->Save(readArea->pModel, "back.gr"));
    EXPECT_NE(ScratchDirectory::Read("back.gr").find("  (points 2)\n"), std::string::npos);
}

TEST_F(GroupFileTest, UnreadableFilesGiveNullAndChangeNothing) {
    MakeGroup();
    location.Placed().heldObject = nullptr;
    location.SetCurrentObject(post);
    ScratchDirectory::Write("empty.gr", "");
    ScratchDirectory::Write(
        "unknown.gr", "(obj model (init \"m\\post.mdl\"))\n(gr 1 2)\n(brid \"bridges\\stone.txt\" 1 0 0 0 0 0 0 0)\n");
    ScratchDirectory::Write("failing.gr", "(obj TE_NOTHING (init 1))\n(obj DEV_MODEL_X)\n");
    const int before = PlacedCount();
    for (const char* name : {"missing.gr", "empty.gr", "unknown.gr", "failing.gr"}) {
        EXPECT_EQ(LoadGroup(location, name), nullptr) << name;
        EXPECT_EQ(PlacedCount(), before) << name;
        EXPECT_EQ(location.CurrentObject(), post) << name;
        EXPECT_TRUE(location.DevObjects().objects.size() == 4u) << name;
    }
}

TEST_F(GroupFileTest, AnEntryCutShortIsFatalAndAddsNothing) {
    MakeGroup();
    const int before = PlacedCount();
    // A value the file lacks is the reader's fatal error; what was read before it is not left behind.
    for (
        const char* text :
        {"(obj MODEL (init \"m\\post.mdl\") (_id 1))\n(obj BRIDGE_MODEL (_id 2))\n(brid \"bridges\\stone.txt\" 1 2)\n",
         "(obj DEV_MODEL (init \"\") (_id 1) (devObj AREA (points 1)))\n(obj MODEL (init \"m\\post.mdl\") (pos 1 2))\n"}) {
        ScratchDirectory::Write("cut.gr", text);
        EXPECT_THROW(LoadGroup(location, "cut.gr"), Exception) << text;
        EXPECT_EQ(PlacedCount(), before);
        EXPECT_EQ(location.DevObjects().objects.size(), 4u);
        EXPECT_TRUE(location.Bridges().bridges.empty());
    }
}

TEST_F(GroupFileTest, AFailedSaveKeepsTheOldFile) {
    MakeGroup();
    ScratchDirectory::Write("keep.gr", "OLD");
    // Neither the game folder (in a child whose files may not grow past a byte) nor the data home takes it.
    const char* home = std::getenv("XDG_DATA_HOME");
    const std::string saved = home ? home : "";
    setenv("XDG_DATA_HOME", "/dev/null/veltrane-home", 1);
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1, 1};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::_Exit(group->Save(post, "keep.gr") ? 1 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (home)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    const bool written = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    EXPECT_FALSE(written);
    EXPECT_EQ(ScratchDirectory::Read("keep.gr"), "OLD");
    // Outside the game folder nothing is written at all.
    EXPECT_FALSE(group->Save(post, "..\\escape.gr"));
    EXPECT_FALSE(std::filesystem::exists("../escape.gr"));
}

// Seeds of the group-file fuzzer: a saved group and a hand-edited one.
class GroupFileFuzzSeeds : public GroupFileTest {};

TEST_F(GroupFileFuzzSeeds, SavedAndHandEditedGroupsLoad) {
    MakeGroup();
    ASSERT_TRUE(group->Save(post, "seed.gr"));
    const std::string saved = ScratchDirectory::Read("seed.gr");
    const std::string edited =
        "(obj DEV_MODEL (init \"\") (_id 5) (devObj AREA (points 7 5 -1 99999)))\n"
        "(obj DEV_MODEL (init \"\") (_id 7) (devObj AREA_POINT))\n"
        "(obj DEV_MODEL (init \"\") (_id 8) (devObj AREA (points 7)))\n";
    Location other;
    other.CreateGrid(4, 4, 10, 10, 0.5f);
    for (const std::string& seed : {saved, edited}) {
        ScratchDirectory::Write("s.gr", seed);
        EXPECT_NE(LoadGroup(other, "s.gr"), nullptr);
    }
    WriteFuzzSeeds("GroupFileFuzz", {saved, edited});
}

}  // namespace
