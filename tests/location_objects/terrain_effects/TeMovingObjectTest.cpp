// Moving terrain effects: the path from the location's named points (a group's own POINT first), the three
// motion rules, random speeds, the enabled flag through the definition and the saved S_TE_MOV record, and
// the factory entry that a location file cannot use alone, where alone it stays at the origin.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "foundation/FrameClock.h"
#include "foundation/Random.h"
#include "location/Location.h"
#include "location/ObjectBuckets.h"
#include "location/TerrainGrid.h"
#include "location_objects/DevModel.h"
#include "location_objects/DevObject.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/ObjectGroup.h"
#include "location_objects/terrain_effects/TeMovingObject.h"
#include "support/ScratchDirectory.h"

namespace {

// A moving effect that keeps its position, as the sprites and emitters built on it do.
class Walker : public TeMovingObject {
public:
    void SetPosition(const Vector3& point) override { TerrainEffect::SetPosition(point); }
};

class TeMovingObjectTest : public ::testing::Test {
protected:
    void TearDown() override { frameClock = FrameClock{}; }
    // A named POINT of the location.
    DevModel* Point(const char* name, Vector3 at) {
        auto* model = new DevModel;
        auto* point = new DevPoint;
        model->SetDevObject(point);
        model->SetName(name);
        model->SetPosition(at);
        AddPlacedObject(&location, model);
        location.DevObjects().Add(point);
        return model;
    }
    // An effect of the location loaded from a definition of that text, keeping its position.
    std::unique_ptr<TeMovingObject> Make(const std::string& text) {
        ScratchDirectory::Write("te/mov.txt", text);
        auto effect = std::make_unique<Walker>();
        effect->SetLocation(&location);
        effect->Load("te/mov.txt");
        return effect;
    }
    ScratchDirectory scratch;
    Location location;
};

TEST_F(TeMovingObjectTest, ThePathComesFromTheNamedPointsInOrder) {
    Point("p_1", {10, 0, 0});
    Point("P_2", {20, 0, 0});
    Point("p_3", {30, 0, 0});
    struct Case {
        const char* points;
        std::vector<float> xs;
    } cases[] = {
        {"(points \"p\" 1 3)", {10, 20, 30}},
        {"(points \"p\" 3 1)", {}},
        {"(points \"p\" 0 3)", {}},           // a first or last of 0 builds nothing
        {"(points \"p\" 2 4)", {20, 30, 0}},  // an unknown name stands at the origin
    };
    for (const Case& c : cases) {
        auto effect = Make(c.points);
        ASSERT_EQ(effect->points.size(), c.xs.size()) << c.points;
        for (size_t i = 0; i < c.xs.size(); ++i) EXPECT_FLOAT_EQ(effect->points[i].x, c.xs[i]) << c.points;
    }
    // A POINT of the effect's own group wins over the location's point of the same name.
    auto effect = Make("(points \"p\" 1 2)");
    auto* own = new DevModel;
    own->SetDevObject(new DevPoint);
    own->SetName("P_1");
    own->SetPosition({-5, 0, 0});
    AddPlacedObject(&location, own);  // the location frees it
    effect->locationId = PlacedObjectId{901};
    auto* group = new ObjectGroup;
    group->Add(own);
    group->Add(effect.get());
    effect->OnMoved();
    ASSERT_EQ(effect->points.size(), 2u);
    EXPECT_FLOAT_EQ(effect->points[0].x, -5);
    EXPECT_FLOAT_EQ(effect->points[1].x, 20);
    // Placed, it takes its group along first: the path runs through where its point went.
    const float before = own->GetPosition().x;
    effect->PlaceAt(effect->GetPosition() + Vector3{10, 0, 0});
    ASSERT_NE(own->GetPosition().x, before);
    EXPECT_FLOAT_EQ(effect->points[0].x, own->GetPosition().x);
    effect->LeaveGroup();
    // Names longer than 31 characters are names all the same; a huge range is cut.
    Point("a_very_long_point_name_beyond_thirty_one_1", {7, 0, 0});
    EXPECT_FLOAT_EQ(Make("(points \"a_very_long_point_name_beyond_thirty_one\" 1 1)")->points.at(0).x, 7);
    EXPECT_EQ(Make("(points \"p\" 1 2000000000)")->points.size(), static_cast<size_t>(TeMovingObject::kMaxPathPoints));
}

TEST_F(TeMovingObjectTest, PathMotionLoopsOrTurnsBackAndAnEmptyPathStays) {
    struct Case {
        int count;                 // points at x = 10, 20, 30 ...
        std::vector<float> xs;     // x after each Move from x = 10 with speed 5
        std::vector<int> targets;  // target after each Move
    } cases[] = {
        // Two points: arriving at the second sets it back onto the first, heading for the second again.
        {2, {10, 15, 10, 15, 10, 15}, {1, 1, 1, 1, 1, 1}},
        // Three points: from the third it travels on toward the first without a jump.
        {3, {10, 15, 15, 20, 25, 25, 20, 15}, {1, 1, 2, 2, 2, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        for (int i = 1; i <= c.count; ++i)
            Point(("m" + std::to_string(c.count) + "_" + std::to_string(i)).c_str(),
                  {10.0f * static_cast<float>(i), 0, 0});
        auto effect = Make("(moving 1)(movingSpeed 5)(points \"m" + std::to_string(c.count) + "\" 1 " +
                           std::to_string(c.count) + ")");
        effect->SetPosition({10, 0, 0});
        for (size_t step = 0; step < c.xs.size(); ++step) {
            effect->Move();
            SCOPED_TRACE(testing::Message() << c.count << " points, step " << step);
            EXPECT_FLOAT_EQ(effect->GetPosition().x, c.xs[step]);
            EXPECT_EQ(effect->target, c.targets[step]);
        }
    }
    auto empty = Make("(moving 1)(movingToRandomPoints 1)");
    empty->SetPosition({3, 4, 5});
    for (int i = 0; i < 3; ++i) empty->Move();
    EXPECT_FLOAT_EQ(empty->GetPosition().y, 4);
    EXPECT_TRUE(empty->points.empty());
}

TEST_F(TeMovingObjectTest, RandomJumpsEveryPeriodAndFlightsOutFromTheFirstPoint) {
    for (int i = 1; i <= 4; ++i) Point(("r_" + std::to_string(i)).c_str(), {100.0f * static_cast<float>(i), 0, 0});
    SeedRand(11);
    // Jumps every 2 s of frame time, never walking in between.
    auto jumper = Make("(moving 1)(randomPoints 1)(movingSpeed 2)(points \"r\" 1 4)");
    jumper->SetPosition({1, 0, 0});
    frameClock.actFrameTime = 0.5;
    std::set<float> visited;
    for (int frame = 1; frame <= 40; ++frame) {
        const Vector3 before = jumper->GetPosition();
        jumper->Move();
        if (frame % 4 != 0) {
            EXPECT_FLOAT_EQ(jumper->GetPosition().x, before.x) << frame;
        } else {
            EXPECT_EQ(std::fmod(jumper->GetPosition().x, 100.0f), 0) << frame;
            visited.insert(jumper->GetPosition().x);
        }
    }
    EXPECT_GT(visited.size(), 1u);
    // Flying out: first to the first point, then set back onto it and off toward one of the others.
    auto flyer = Make("(movingToRandomPoints 1)(movingSpeed 50)(points \"r\" 1 4)");
    flyer->SetPosition({0, 0, 0});
    std::set<int> targets;
    flyer->Move();
    EXPECT_EQ(flyer->target, 0);  // the start heads for the first point
    EXPECT_FLOAT_EQ(flyer->GetPosition().x, 50);
    for (int i = 0; i < 200; ++i) {
        flyer->Move();
        if (flyer->GetPosition().x == 100) targets.insert(flyer->target);
    }
    EXPECT_EQ(targets, (std::set<int>{1, 2, 3}));
}

TEST_F(TeMovingObjectTest, RandomSpeedsComeInTenthsBetweenTheBounds) {
    std::set<int> tenths;
    SeedRand(5);
    for (int i = 0; i < 300; ++i) {
        auto effect = Make("(randomSpeed 1)(minSpeed 0.5)(maxSpeed 1.5)");
        const float tenth = effect->speed * 10;
        EXPECT_NEAR(tenth, std::round(tenth), 1e-4f);
        tenths.insert(static_cast<int>(std::lround(tenth)));
    }
    EXPECT_EQ(*tenths.begin(), 5);
    EXPECT_EQ(*tenths.rbegin(), 15);
    EXPECT_EQ(tenths.size(), 11u);
    // Bounds beyond any integer keep the plain speed instead of overflowing.
    EXPECT_FLOAT_EQ(Make("(randomSpeed 1)(minSpeed -1e30)(maxSpeed 1e30)(movingSpeed 3)")->speed, 3);
}

TEST_F(TeMovingObjectTest, TheEnabledFlagComesFromTheFileAndTheSavedRecord) {
    auto effect = Make("(disable 1)");
    EXPECT_FALSE(effect->IsEnabled());
    EXPECT_TRUE(effect->HasState());
    std::unique_ptr<S_OBJ> record = effect->NewStateRecord();
    ASSERT_NE(dynamic_cast<S_TE_MOV*>(record.get()), nullptr);
    EXPECT_EQ(record->typeFlags, 0x9u);
    effect->acceptMask = 0x30;
    effect->SaveState(*record);
    EXPECT_FALSE(static_cast<S_TE_MOV&>(*record).enabled);
    EXPECT_EQ(record->acceptOnPath, 0x30);

    auto restored = Make("");
    EXPECT_TRUE(restored->IsEnabled());
    restored->RestoreState(*record);
    EXPECT_FALSE(restored->IsEnabled());
    EXPECT_EQ(restored->acceptMask, 0x30u);
    static_cast<S_TE_MOV&>(*record).enabled = true;
    restored->RestoreState(*record);
    EXPECT_TRUE(restored->IsEnabled());
}

TEST_F(TeMovingObjectTest, AloneItIsMadeButNeverReadFromALocationFile) {
    std::unique_ptr<LocationObject> object(CreateLocationObject("TE_MOVINGOBJECT"));
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->GetClassName(), "TE_MOVINGOBJECT");
    EXPECT_EQ(object->classFlags & (kTeClassMovingObject | kTeClassAnim), kTeClassMovingObject);
    EXPECT_EQ(object->GetCreateArgs(), "");
    ParconCursor none(nullptr);
    EXPECT_FALSE(object->CreateFromArgs(none));
    EXPECT_FALSE(object->HasBox());
}

TEST_F(TeMovingObjectTest, AloneItStaysAtTheOriginAndIsFiledThere) {
    // 12 x 12 squares of 10: x and z from -60 to 60, object buckets 30 across.
    location.CreateGrid(12, 12, 10, 10, 0.5f);
    Point("b_1", {40, 0, 40});
    Point("b_2", {50, 0, 40});
    ScratchDirectory::Write("te/bare.txt", "(moving 1)(movingSpeed 5)(points \"b\" 1 2)");
    auto* bare = static_cast<TeMovingObject*>(CreateLocationObject("TE_MOVINGOBJECT"));
    ASSERT_NE(bare, nullptr);
    bare->SetLocation(&location);
    bare->Load("te/bare.txt");
    AddPlacedObject(&location, bare);  // the location frees it
    ASSERT_GE(bare->GetNumber(), 0);
    const Vector3 origin{0, 0, 0}, away{40, 0, 40};
    // Every way of putting or moving it leaves it at the origin, where it is filed.
    bare->SetPosition(away);
    bare->PlaceAt(away);
    bare->MoveX(5);
    bare->MoveZ(5);
    bare->Refresh(0);
    for (int i = 0; i < 3; ++i) bare->Move();
    const auto atOrigin = [](const Vector3& v) { return v.x == 0 && v.y == 0 && v.z == 0; };
    EXPECT_TRUE(atOrigin(bare->GetPosition()));
    EXPECT_TRUE(atOrigin(bare->boundsMin) && atOrigin(bare->boundsMax)) << "no box: its bounds are its position";
    EXPECT_EQ(bare->points.size(), 2u) << "it still builds its path";
    const auto filedIn = [&](const Vector3& at) {
        const ObjectBucket* bucket = location.Grid().ObjectBucketAt(at.x, at.z);
        return bucket && std::find(bucket->objects.begin(), bucket->objects.end(), bare) != bucket->objects.end();
    };
    EXPECT_TRUE(filedIn(origin));
    EXPECT_FALSE(filedIn(away));
}

TEST_F(TeMovingObjectTest, ACopyKeepsThePathButNotItsNames) {
    Point("c_1", {1, 0, 0});
    Point("c_2", {2, 0, 0});
    auto effect = Make("(moving 1)(movingSpeed 4)(points \"c\" 1 2)(disable 1)");
    std::unique_ptr<TeMovingObject> copy(static_cast<TeMovingObject*>(effect->Duplicate()));
    EXPECT_EQ(copy->points.size(), 2u);
    EXPECT_TRUE(copy->pointsName.empty());
    EXPECT_FLOAT_EQ(copy->speed, 4);
    EXPECT_FALSE(copy->IsEnabled());
    copy->OnMoved();  // nothing to build from: the copied path stays
    EXPECT_EQ(copy->points.size(), 2u);
}

}  // namespace
