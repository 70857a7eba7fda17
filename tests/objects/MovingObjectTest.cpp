// MovingObject on a location whose path finder is simple and known (path finding itself is tested with the
// location): turning, straight moves, walks along the paths found, the move events in the script state and
// the saved state.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "../models/ModelFixtures.h"
#include "foundation/Angles.h"
#include "foundation/AppState.h"
#include "foundation/Console.h"
#include "foundation/InputFrame.h"
#include "lua4/Lua4.h"
#include "models/ModelInstance.h"
#include "objects/MovingObject.h"
#include "objects/Object3DTestUtil.h"
#include "script/ScriptHost.h"
#include "support/ScratchDirectory.h"
#include "support/ScriptTestFixture.h"
#include "support/SyntheticInput.h"

namespace {

// Holds its points in a plain vector that PathLocation fills and reads directly. The capacity is
// only reported back, not enforced: nothing here stops points from growing past it.
class ListPath : public PathView {
public:
    explicit ListPath(int capacity) : capacity(capacity) {}
    void Clear() override { points.clear(); }
    int Length() const override { return static_cast<int>(points.size()); }
    int Capacity() const override { return capacity; }
    // The index is not checked, so a caller must stay below Length().
    Vector3 Point(int index) const override { return points[static_cast<size_t>(index)]; }
    std::vector<Vector3> points;
    int capacity;
};

// A walker that follows a ListPath a distance at a time.
class PathWalker : public TestWalker {
public:
    // Forgetting the path makes the next RequestPath answer false at once. The path itself is not
    // deleted, as the walker only points to it, and next may stay stale because FindPath sets it
    // again together with path.
    void Reset() override {
        TestWalker::Reset();
        path = nullptr;
    }
    ListPath* path = nullptr;
    // Index 0 is the walker's own position at the time of the search, so walking begins toward
    // index 1.
    size_t next = 1;  // the point walked toward
};

// Flat walk area everywhere; its path finder goes first along x, then along z, to the goal (an L, so that
// following the path shows), and its walkers step along their paths without meeting each other.
class PathLocation : public TestLocation {
public:
    // The objects give their paths back while this location can still take them.
    ~PathLocation() override { objects.Clear(); }
    bool WalkAreaLinked() const override { return linked; }
    // The count goes up here and down in DeletePath, so a test that reads livePaths as 0 knows
    // that each path handed out came back.
    PathView* NewPath(int capacity) override {
        ++livePaths;
        return new ListPath(capacity);
    }
    void DeletePath(PathView* path) override {
        --livePaths;
        delete path;
    }
    // The location keeps each walker on the heap, so the returned pointer stays good while the
    // list grows. New walkers start on a triangle, since a walk is refused to one that stands off
    // the walk area.
    WalkerView* NewWalker() override {
        walkers.push_back(std::make_unique<PathWalker>());
        walkers.back()->onTriangle = true;
        return walkers.back().get();
    }
    // Only the height changes: a goal of {6, 5, 4} becomes {6, groundHeight, 4}. Without ground
    // neither output is written, so the caller must look at the result first.
    bool DropPointOnArea(const Vector3& point, Vector3* out, AreaTriangle** triangle) override {
        if (!hasGround) return false;
        *out = {point.x, groundHeight, point.z};
        *triangle = Goal();
        return true;
    }
    // The casts rely on NewWalker and NewPath above being the only makers of walkers and paths.
    // The arguments are noted before the failure branch, so a failed search also shows what it was
    // asked for. A failure resets the walker, which leaves it without a path to follow.
    bool FindPath(WalkerView* view, const Vector3& point, AreaTriangle* triangle, PathView* path, int radius,
                  bool smooth) override {
        auto* walker = static_cast<PathWalker*>(view);
        lastRadius = radius;
        lastSmooth = smooth;
        lastTriangle = triangle;
        if (noPath) {
            walker->Reset();
            return false;
        }
        auto* list = static_cast<ListPath*>(path);
        const Vector3 from = walker->position;
        // From {0, 0, 0} to {6, 0, 4} this gives {0, 0, 0}, {6, 0, 0}, {6, 0, 4}. With a goal on
        // the same z the last two points coincide, and RequestPath passes over that segment of no
        // length.
        list->points = {from, {point.x, from.y, from.z}, point};
        walker->path = list;
        walker->next = 1;
        return true;
    }
    // Spends the distance segment by segment, so one step can go round a corner. Answers true
    // while some of the path is left, and false when there is no path or this step has reached the
    // last point, with the walker then exactly on it.
    bool RequestPath(WalkerView* view, float distance, int /*radius*/) override {
        auto* walker = static_cast<PathWalker*>(view);
        if (!walker->path) return false;
        const std::vector<Vector3>& points = walker->path->points;
        while (walker->next < points.size()) {
            const Vector3 offset = points[walker->next] - walker->position;
            const float length = offset.Length();
            // The comparison is strict on purpose of the corner case: with 2 to go and a distance
            // of 2 the walker lands on the corner, and the loop goes on with distance 0. It then
            // takes the direction of the next segment without moving, so the heading is already
            // right for the next frame.
            if (length > distance) {
                walker->direction = offset * (1.0f / length);
                walker->position = walker->position + walker->direction * distance;
                return true;
            }
            distance -= length;
            walker->position = points[walker->next++];
        }
        return false;
    }
    // The address of a static variable serves as a triangle that is not null and that tests can
    // recognize. It points to no real triangle, so it may be compared but must not be read
    // through.
    static AreaTriangle* Goal() {
        static int tag;
        return reinterpret_cast<AreaTriangle*>(&tag);
    }

    // Tests turn linked and noPath to make a walk fail at a chosen point. The last... fields tell
    // what the latest search was asked for, and the radius starts at -1 so that a search that
    // never ran shows.
    bool linked = true;
    bool noPath = false;
    int livePaths = 0;
    int lastRadius = -1;
    bool lastSmooth = false;
    AreaTriangle* lastTriangle = nullptr;
};

// Counts the movement animation starts the actor classes would make.
class Mover : public MovingObject {
public:
    // Plays nothing, so the animation's name stays whatever was set before, and the count alone
    // tells that a start was asked for.
    void StartMoveAnim() override { ++moveAnims; }
    int moveAnims = 0;
};

// A mover whose movement animation is a single play of "walk", as the actor classes start theirs.
class Walker : public MovingObject {
public:
    void StartMoveAnim() override {
        ++moveAnims;
        // A limit of 1 lets the animation run out while the walk goes on, which is what makes a
        // second start observable.
        PlayAnimByName("walk", 0, 1.0f, 1.0f);
    }
    int moveAnims = 0;
};

// The mover joins the location before it is placed, because placing it on the area needs the
// location's ground and walker. The object list takes it over, so tests must not delete it
// themselves.
Mover* AddMover(PathLocation& location, const Vector3& at) {
    auto* mover = new Mover();
    location.objects.Add(mover, -1);
    mover->PlaceOnArea(at, false);
    return mover;
}

}  // namespace

// The first half reads back the definition and the defaults. The second half changes nearly
// everything on the prototype and then clones it, so that each value on the copy shows whether it
// was carried over or started afresh.
TEST(MovingObject, DefinitionAndCopy) {
    ScratchDirectory scratch;
    ScratchDirectory::Write("data/walker.mov", "(rotateSpeed 120) (hp 5)");
    PathLocation location;
    auto* prototype = new MovingObject();
    prototype->location = &location;
    prototype->Load("data\\walker.mov", false);
    location.objects.Add(prototype, -1);
    EXPECT_STREQ(prototype->ClassName(), "MovingObject");
    // Only the low 16 bits are compared; whatever the upper bits hold does not matter here.
    EXPECT_EQ(prototype->kind & 0xFFFF, kKindObject3D | kKindToDestroy | kKindMovingObject);
    EXPECT_FLOAT_EQ(prototype->RotateSpeed(), 120);
    EXPECT_FLOAT_EQ(prototype->Vitals().Hp(), 5);
    // The path radius of 12 and the heading of 90 are defaults, as the definition names neither.
    EXPECT_EQ(prototype->PathRadius(), 12);
    EXPECT_FLOAT_EQ(prototype->Heading(), 90);

    // Puts the prototype in the middle of a move. The copy keeps the speed and the keep flag, but
    // not the state, target or direction, so it starts out idle.
    prototype->MoveTo({10, 0, 0}, 3, 0, true);
    prototype->StartHandler().Set("Started", false);
    prototype->SetStopOnEnd(0);
    prototype->SetPathRadius(5);
    // Has to come after MoveTo, which sets a target heading of its own toward the point it is
    // given.
    prototype->SetTargetHeading(30);
    auto* copy = static_cast<MovingObject*>(prototype->Clone());
    EXPECT_GT(copy->id.Value(), 0);
    EXPECT_FLOAT_EQ(copy->MovingSpeed(), 3);
    EXPECT_EQ(copy->KeepAnimation(), 1);
    EXPECT_EQ(copy->CurrentMoveState(), MovingObject::kIdle);
    EXPECT_FLOAT_EQ(copy->MoveTarget().x, 0);
    EXPECT_FLOAT_EQ(copy->MoveDirection().Length(), 0);
    EXPECT_FLOAT_EQ(copy->RotateSpeed(), 120);
    EXPECT_FLOAT_EQ(copy->TargetHeading(), 30);
    EXPECT_EQ(copy->PathRadius(), 5);
    EXPECT_FALSE(copy->StartHandler().name.has_value()) << "handlers are not copied";
    EXPECT_EQ(copy->StopOnEnd(), 1);
}

// At 90 degrees a second and 0.1 s a full step is 9 degrees. Nearer than 90 degrees the step
// shrinks in proportion: 45 away gives 9 x 45 / 90 = 4.5. At 10 away that would be 1, so the lower
// bound of 2.7 holds instead.
TEST(MovingObject, TurnStepSlowsNearTheTargetHeading) {
    FrameTime frame(0.1);
    struct Case {
        float rotateSpeed, animSpeed, heading, target;
        float expected;  // the heading after one step
    };
    const Case cases[] = {
        {90, 1, 90, 270, 81},      // half a turn away: the full 90 x frame time
        {90, 1, 0, 45, 4.5f},      // 45 degrees away: half speed
        {90, 1, 0, 10, 2.7f},      // near: 27 x frame time at the least
        {90, 1, 0, -10, -2.7f},    // the other way round
        {90, 1, 0, 2, 2},          // a step that passes the target ends on it
        {90, 0.5f, 0, 90, 4.5f},   // the animation speed scales the turn
        {0, 1, 0, 90, 0},          // no rotation speed: no turn
        {90, 1, 350, 10, 352.7f},  // the shortest way, across 0
        {90, 1, 10, 350, 7.3f},
    };
    for (const Case& c : cases) {
        // Each row gets a mover of its own, with no location or model: turning needs neither.
        MovingObject mover;
        mover.SetRotateSpeed(c.rotateSpeed);
        mover.Anim().SetSpeedFactor(c.animSpeed);
        mover.SetHeading(c.heading);
        mover.SetTargetHeading(c.target);
        mover.TurnStep();
        EXPECT_NEAR(mover.Heading(), c.expected, 1e-4f) << c.heading << " -> " << c.target;
        // Compared as a difference of angles, since the direction may come back as -7.3 where the
        // heading says 352.7.
        EXPECT_NEAR(AngleDifference(HeadingDeg(mover.Pose().Direction()), mover.Heading()), 0, 1e-3f)
            << "the model turns along";
    }

    // A whole half turn: steps shrink from 9 to 2.7 degrees and end exactly on the target.
    MovingObject mover;
    mover.SetRotateSpeed(90);
    mover.SetHeading(90);
    mover.SetTargetHeading(270);
    std::vector<float> steps;
    // The bound keeps a turn that never arrives from hanging the test. Even at the smallest step
    // of 2.7 degrees a half turn takes 67 steps, so 100 leaves room. Comparing for equality works
    // because the last step is set to the target itself.
    for (int i = 0; i < 100 && mover.Heading() != mover.TargetHeading(); ++i) {
        const float before = mover.Heading();
        mover.TurnStep();
        steps.push_back(std::fabs(AngleDifference(before, mover.Heading())));
    }
    ASSERT_EQ(mover.Heading(), mover.TargetHeading());
    EXPECT_NEAR(steps.front(), 9, 1e-4f);
    // The last step is left out, as it is cut short to end on the target and may be smaller than
    // 2.7 degrees.
    for (size_t i = 1; i + 1 < steps.size(); ++i) {
        EXPECT_LE(steps[i], steps[i - 1] + 1e-4f);
        EXPECT_GE(steps[i], 2.7f - 1e-4f);
    }
    EXPECT_LE(steps.back(), 2.7f + 1e-4f);
    // Turning by itself starts no move.
    EXPECT_EQ(mover.CurrentMoveState(), 0);

    // "rotate" with the turn at once still turns without any rotation speed.
    MovingObject still;
    // Counts from the default heading of 90 and is not wrapped into 0 to 360, so the target is 90
    // - 100 = -10. TurnStep then leaves the heading alone for want of a rotation speed, while
    // TurnNow ignores the speed and jumps.
    still.RotateBy(-100);
    EXPECT_FLOAT_EQ(still.TargetHeading(), -10);
    still.TurnStep();
    EXPECT_FLOAT_EQ(still.Heading(), 90);
    still.TurnNow();
    EXPECT_FLOAT_EQ(still.Heading(), -10);
    EXPECT_NEAR(HeadingDeg(still.Pose().Direction()), -10, 1e-4f);
}

// Speed 4 with frames of one second covers 4 units an update: 4, 8, then only the 2 that are left.
// The fourth update finds the mover idle and must not carry it past 10.
TEST(MovingObject, StraightMoveEndsExactlyOnItsTarget) {
    FrameTime frame(1.0);
    PathLocation location;
    Mover* mover = AddMover(location, {0, 0, 0});
    EXPECT_EQ(mover->MoveTo({10, 0, 0}, 4, 0.2f, false), 0);
    // The name comes from MoveTo itself, because Mover's StartMoveAnim only counts. That is also
    // why the count below is 3, one for each moving update, and not 4.
    EXPECT_STREQ(mover->Animation().Name(), "walk") << "a start while idle starts the walk";
    EXPECT_EQ(mover->CurrentMoveState(), MovingObject::kMove);
    EXPECT_TRUE(mover->IsMoving());
    // Heading 0 looks along +x and 90 along +z; the walks below use the same angles.
    EXPECT_NEAR(mover->TargetHeading(), 0, 1e-4f);
    EXPECT_FLOAT_EQ(mover->MoveDirection().x, 1);
    std::vector<float> xs;
    for (int i = 0; i < 4; ++i) {
        mover->Update();
        xs.push_back(mover->GetPosition().x);
    }
    EXPECT_EQ(xs, (std::vector<float>{4, 8, 10, 10}));
    EXPECT_EQ(mover->moveAnims, 3) << "without a model nothing animates: each moving frame starts it again";
    EXPECT_EQ(mover->CurrentMoveState(), MovingObject::kIdle);
    EXPECT_EQ(mover->GetPosition().x, 10) << "exactly on the target";
    EXPECT_FALSE(static_cast<TestWalker*>(mover->Footing().Walker())->onTriangle)
        << "a straight move leaves the walk area";

    // A start while moving does not restart the animation; a kept animation is left alone.
    mover->PlayAnimByName("other", 0, mover->Animation().Limit(), mover->Animation().Speed());
    mover->MoveTo({10, 0, 5}, 1, 0, true);
    EXPECT_STREQ(mover->Animation().Name(), "other");
    // Clearing the keep flag during a move plays nothing at once, but the next update starts the
    // movement animation again and the count goes from 3 to 4.
    mover->MoveTo({10, 0, 9}, 1, 0, false);
    EXPECT_STREQ(mover->Animation().Name(), "other") << "already moving";
    EXPECT_EQ(mover->KeepAnimation(), 0);
    mover->Update();
    EXPECT_EQ(mover->moveAnims, 4);

    // A move to where it stands names no direction: it keeps the one it had and ends in place.
    const Vector3 here = mover->Footing().Walker()->position;
    const float heading = mover->TargetHeading();
    mover->MoveTo(here, 1, 0, true);
    EXPECT_EQ(mover->TargetHeading(), heading);
    mover->Update();
    EXPECT_EQ(mover->CurrentMoveState(), MovingObject::kIdle);
    EXPECT_EQ(mover->GetPosition().x, here.x);
    EXPECT_EQ(mover->GetPosition().z, here.z);
}

// Speed 4 with half-second frames covers 2 units an update. The path is 6 along x and 4 along z,
// so the fifth update reaches the goal and ends the walk.
TEST(MovingObject, WalksFollowTheFoundPath) {
    FrameTime frame(0.5);
    PathLocation location;
    Mover* mover = AddMover(location, {0, 0, 0});
    // The goal lies 5 above the ground on purpose, to show that the walk aims at the dropped point
    // and not at the one given.
    ASSERT_TRUE(mover->WalkTo({6, 5, 4}, 4, 0, false));
    EXPECT_EQ(location.lastRadius, 12);
    EXPECT_EQ(location.lastTriangle, PathLocation::Goal());
    EXPECT_EQ(mover->CurrentMoveState(), MovingObject::kWalk);
    EXPECT_EQ(mover->moveAnims, 1);
    EXPECT_FLOAT_EQ(mover->MoveTarget().y, 0) << "the goal was dropped onto the walk area";
    ASSERT_NE(mover->Path(), nullptr);
    EXPECT_EQ(mover->Path()->Length(), 3);
    EXPECT_EQ(mover->Path()->Capacity(), MovingObject::kPathPoints);

    struct Step {
        float x, z, targetHeading;
    };
    // The step that ends on the corner already faces along the next segment.
    const Step steps[] = {{2, 0, 0}, {4, 0, 0}, {6, 0, 90}, {6, 2, 90}};
    for (const Step& s : steps) {
        mover->Update();
        EXPECT_NEAR(mover->GetPosition().x, s.x, 1e-5f);
        EXPECT_NEAR(mover->GetPosition().z, s.z, 1e-5f);
        EXPECT_NEAR(mover->TargetHeading(), s.targetHeading, 1e-4f);
    }
    EXPECT_EQ(mover->CurrentMoveState(), MovingObject::kWalk);
    mover->Update();
    EXPECT_EQ(mover->CurrentMoveState(), MovingObject::kIdle);
    EXPECT_NEAR(mover->GetPosition().x, 6, 1e-5f);
    EXPECT_NEAR(mover->GetPosition().z, 4, 1e-5f);

    // A walker off the walk area is told on the console in developer mode, and only then.
    Console testConsole;
    // The global pointer is swapped for a console of the test's own and set back below, before
    // testConsole goes out of scope.
    Console* previousConsole = console;
    console = &testConsole;
    console->Init(16, 4096);
    const uint8_t previousDevMode = devMode;
    std::snprintf(mover->name, sizeof mover->name, "%s", "crate");
    const std::string offArea = "crate (" + std::to_string(mover->id.Value()) + "): pPathPos->pTri == NULL";
    struct Failure {
        const char* name;
        bool linked, ground, onArea, path;
        uint8_t developer;
        bool told;
    };
    // The message needs three things at once: a linked walk area, a walker off it and developer
    // mode. The last row but one has an unlinked area as well as a walker off it, and stays
    // silent.
    const Failure failures[] = {
        {"walk area not linked", false, true, true, true, 1, false},
        {"no ground under the goal", true, false, true, true, 1, false},
        {"walker off the walk area", true, true, false, true, 1, true},
        {"walker off the walk area, no developer mode", true, true, false, true, 0, false},
        {"walker off the walk area, walk area not linked", false, true, false, true, 1, false},
        {"no path", true, true, true, false, 1, false},
    };
    // Each row sets all the switches anew and empties the console, so nothing carries over from
    // the row before.
    for (const Failure& f : failures) {
        location.linked = f.linked;
        location.hasGround = f.ground;
        location.noPath = !f.path;
        devMode = f.developer;
        console->Clear();
        static_cast<TestWalker*>(mover->Footing().Walker())->onTriangle = f.onArea;
        const Vector3 before = mover->GetPosition();
        EXPECT_FALSE(mover->WalkTo({-5, 0, -5}, 4, 0, false)) << f.name;
        ASSERT_EQ(console->NumLines(), f.told ? 1 : 0) << f.name;
        if (f.told) {
            EXPECT_STREQ(console->Line(0), offArea.c_str());
        }
        EXPECT_EQ(mover->CurrentMoveState(), MovingObject::kIdle) << f.name;
        // An update after the refused walk shows that no half-started movement was left behind to
        // shift the object.
        mover->Update();
        EXPECT_EQ(mover->GetPosition().x, before.x) << f.name;
        EXPECT_EQ(mover->GetPosition().z, before.z) << f.name;
    }
    devMode = previousDevMode;
    console->Free();
    console = previousConsole;
    location.objects.Remove(mover, true);
    EXPECT_EQ(location.livePaths, 0) << "the path goes with its object";
}

// Holding "shift" shows every path searched in that frame unsmoothed: the walk asks its location's search
// for smoothing by the frame its location hears, not by the keyboard.
TEST(MovingObject, AWalkAsksForASmoothPathUnlessTheFrameHoldsShift) {
    PathLocation location;
    Mover* mover = AddMover(location, {0, 0, 0});
    struct Case {
        const char* name;
        bool frameShift;
        bool deviceShift;
        bool smooth;
    };
    const Case cases[] = {
        {"nothing held", false, false, true},
        {"shift held in the frame", true, false, false},
        {"shift held on the keyboard the frame is not over", false, true, true},
    };
    for (const Case& c : cases) {
        // The frame gets a keyboard and mouse of its own, apart from the global keyboard, so that
        // shift can be held on one and not on the other.
        Keyboard keys;
        Mouse pointer;
        if (c.frameShift) synthetic::Feed(synthetic::Key(true, SDL_SCANCODE_LSHIFT), keys, pointer);
        keys.Update();
        // Lets go of a shift held by an earlier row before this row's state is fed in.
        keyboard.Reset();
        if (c.deviceShift) synthetic::Feed(synthetic::Key(true, SDL_SCANCODE_LSHIFT));
        keyboard.Update();
        const InputPass pass(InputFrame(pointer, keys));
        // Starts from the wrong answer, so the check below passes only if this walk's search
        // really wrote the value.
        location.lastSmooth = !c.smooth;
        ASSERT_TRUE(mover->WalkTo({6, 5, 4}, 4, 0, false)) << c.name;
        EXPECT_EQ(location.lastSmooth, c.smooth) << c.name;
    }
    // The keyboard is global, so a shift left down by the last row would reach later tests.
    keyboard.Reset();
}

// Two ways of giving the path back: leaving the location, which also drops the walker, and
// unloading while still on it.
TEST(MovingObject, PathIsGivenBackOnDetachAndUnload) {
    PathLocation location;
    Mover* mover = AddMover(location, {0, 0, 0});
    ASSERT_TRUE(mover->WalkTo({3, 0, 0}, 1, 0, true));
    EXPECT_EQ(location.livePaths, 1);
    mover->DetachFromLocation();
    EXPECT_EQ(location.livePaths, 0);
    EXPECT_EQ(mover->Path(), nullptr);
    EXPECT_EQ(mover->Footing().Walker(), nullptr);
    mover->Update();  // off its location it only turns
    // The location must be set before CreateWalker, since the new walker comes from that location.
    mover->location = &location;
    mover->Footing().CreateWalker();
    static_cast<TestWalker*>(mover->Footing().Walker())->onTriangle = true;
    ASSERT_TRUE(mover->WalkTo({3, 0, 0}, 1, 0, true));
    mover->Unload();
    EXPECT_EQ(location.livePaths, 0);
}

// One record is restored twice with its state overwritten in between, once as a walk and once as a
// straight move, to compare how each picks up again.
TEST(MovingObject, SavedWalkStartsAgainOnRestore) {
    FrameTime frame(0.5);
    PathLocation location;
    Mover* mover = AddMover(location, {0, 0, 0});
    // Turning at most 10 x 0.5 = 5 degrees a frame, the mover is still far from its target heading
    // when it is saved. The two angles therefore differ, and a mix-up between them would show.
    mover->SetRotateSpeed(10);
    ASSERT_TRUE(mover->WalkTo({8, 0, 0}, 2, 0, false));
    mover->SetStopOnEnd(0);
    mover->Update();
    std::unique_ptr<StateRecord> record(mover->NewStateRecord());
    // The cast to MovingObjectRecord below relies on this flag.
    ASSERT_TRUE(record->typeFlags & kRecordMoving);
    mover->SaveState(*record);

    struct Case {
        int savedState;
        int restoredState;
        uint8_t stopOnEnd;
    };
    // Restoring a walk starts a new one, which sets stop on end back to 1 and keeps the animation.
    // A straight move takes the saved 0 as it is.
    for (const Case& c :
         {Case{MovingObject::kWalk, MovingObject::kWalk, 1}, Case{MovingObject::kMove, MovingObject::kMove, 0}}) {
        static_cast<MovingObjectRecord*>(record.get())->moveState = c.savedState;
        Mover* restored = AddMover(location, {0, 0, 0});
        restored->PlayAnimByName("saved", 0, restored->Animation().Limit(), restored->Animation().Speed());
        restored->RestoreState(*record);
        EXPECT_EQ(restored->CurrentMoveState(), c.restoredState);
        EXPECT_FLOAT_EQ(restored->MoveTarget().x, 8);
        EXPECT_FLOAT_EQ(restored->MovingSpeed(), 2);
        EXPECT_FLOAT_EQ(restored->Heading(), mover->Heading());
        EXPECT_FLOAT_EQ(restored->TargetHeading(), mover->TargetHeading());
        EXPECT_EQ(restored->StopOnEnd(), c.stopOnEnd);
        EXPECT_EQ(restored->KeepAnimation(), c.savedState == MovingObject::kWalk ? 1 : 0);
        EXPECT_EQ(restored->moveAnims, 0) << "the walk starts again without changing the animation";
        EXPECT_STREQ(restored->Animation().Name(), "saved");
        if (c.savedState == MovingObject::kWalk) {
            // At 2 x 0.5 = 1 unit an update the 8 units take at most eight updates, so ten are
            // enough and still end a walk that never arrives.
            for (int i = 0; i < 10 && restored->IsMoving(); ++i) restored->Update();
            EXPECT_NEAR(restored->GetPosition().x, 8, 1e-5f) << "it walks on to the saved target";
            EXPECT_EQ(restored->moveAnims, 0);
        }
    }
}

using MovingObjectEvents = ScriptTest;

TEST_F(MovingObjectEvents, HandlersGetTheIdAndTheMoveStateByName) {
    ASSERT_EQ(Run("log = \"\"\n"
                  "function Note(id, state) log = log .. id .. \":\" .. state .. \" \" end\n"
                  "function Faulty(id, state) error(\"no\") end\n"),
              0);
    FrameTime frame(1.0);
    PathLocation location;
    Mover* mover = AddMover(location, {0, 0, 0});
    const std::string id = std::to_string(mover->id.Value());
    // The handlers are set before the move because the start handler fires inside MoveTo. The
    // second argument makes a handler one-shot, as the update handler shows.
    mover->StartHandler().Set("Note", false);
    mover->StopHandler().Set("Note", false);
    mover->UpdateHandler().Set("Note", true);
    mover->MoveTo({2, 0, 0}, 1, 0, true);
    mover->Update();
    mover->Update();
    mover->Update();
    // One entry each from the start, the one-shot update handler and the stop. The stop still says
    // MOVE, so its handler runs before the state goes back to idle; the third update adds nothing.
    ExpectGlobals({{"log", (id + ":MOVE " + id + ":MOVE " + id + ":MOVE ").c_str()}});
    EXPECT_FALSE(mover->UpdateHandler().name.has_value()) << "a one-shot handler fires once";
    EXPECT_EQ(mover->CurrentMoveState(), MovingObject::kIdle);

    Run("log = \"\"");
    // The straight move took the walker off the walk area, and WalkTo would refuse it there.
    static_cast<TestWalker*>(mover->Footing().Walker())->onTriangle = true;
    ASSERT_TRUE(mover->WalkTo({2, 0, 2}, 10, 0, true));
    EXPECT_TRUE(mover->OnStopMoving());
    mover->SetMoveState(MovingObject::kIdle);
    EXPECT_TRUE(mover->OnStopMoving());
    // A number without a state name still reaches the script, under the fixed word checked below.
    mover->SetMoveState(7);
    EXPECT_TRUE(mover->OnStopMoving());
    ExpectGlobals({{"log", (id + ":WALK " + id + ":WALK " + id + ":IDLE " + id + ":UNKNOW ").c_str()}});

    mover->SetStopOnEnd(0);
    EXPECT_FALSE(mover->OnStopMoving()) << "the answer is stop on end";
    // Stop on end is still 0 here, so the true comes from the missing function and not from the
    // flag. The one-shot handler is used up although nothing could be called.
    mover->StopHandler().Set("Missing", true);
    EXPECT_TRUE(mover->OnStopMoving()) << "a missing function answers true";
    EXPECT_FALSE(mover->StopHandler().name.has_value());

    mover->StopHandler().Set("Faulty", false);
    mover->SetStopOnEnd(1);
    EXPECT_TRUE(mover->OnStopMoving());
    EXPECT_EQ(console->GetState(), Console::kScriptError) << "the error was reported through the host";
    // A failed call must leave nothing on the Lua stack, or repeated errors would pile up there.
    EXPECT_EQ(lua4::GetTop(luaState), 0);
}

namespace {

class MovingObjectModelTest : public modeltest::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // Both names play the same animation file, so "walk" and "idle" differ in name only and
        // take equally long.
        modeltest::WriteChainModel("(animation move.raw.anm walk)\n(animation move.raw.anm idle)\n");
        Write("data/walker.mov", "(model \"m\\\\chain.mdl\") (rotateSpeed 90)");
    }
    void TearDown() override {
        // The location is a member and outlives TearDown, so without this its objects and their
        // models would still exist when the base fixture takes its setup down.
        location.objects.Clear();
        ModelTest::TearDown();
    }
    template <class T>
    T* Add(const Vector3& at) {
        // Unlike AddMover this loads a definition with a model, so animations really play. The
        // location is set before Load, as in the definition test.
        auto* mover = new T();
        mover->location = &location;
        mover->Load("data\\walker.mov", false);
        location.objects.Add(mover, -1);
        mover->PlaceOnArea(at, false);
        return mover;
    }
    // One frame as the location runs it: the visible pass advances the animation, then the update.
    static void Frame(MovingObject* mover) {
        mover->TickVisible();
        mover->Update();
    }
    // A mover without a model counts as not animating.
    static bool Animating(const MovingObject* mover) { return mover->Model() && mover->Model()->IsAnimating(0); }

    PathLocation location;
};

}  // namespace

// Every goal is 100 units off at speed 1, and no mover runs longer than two seconds, so none
// arrives and each change seen comes from the animation alone.
TEST_F(MovingObjectModelTest, MovementAnimationsOnTheModel) {
    FrameTime frame(0.25);
    auto* mover = Add<MovingObject>({0, 0, 0});
    ASSERT_NE(mover->Model(), nullptr);
    mover->MoveTo({100, 0, 0}, 1, 0, false);
    EXPECT_STREQ(mover->Animation().Name(), "walk");
    EXPECT_TRUE(Animating(mover));
    for (int i = 0; i < 8; ++i) Frame(mover);
    EXPECT_TRUE(Animating(mover)) << "the straight move's walk runs without end";

    auto* walker = Add<Walker>({0, 0, 20});
    ASSERT_TRUE(walker->WalkTo({100, 0, 20}, 1, 0, false));
    EXPECT_EQ(walker->moveAnims, 1);
    EXPECT_STREQ(walker->Animation().Name(), "walk");
    for (int i = 0; i < 3; ++i) Frame(walker);
    EXPECT_EQ(walker->moveAnims, 1) << "no restart while it plays";
    // The single play is still running after 0.75 s and has ended by 1.5 s, so exactly one restart
    // falls into these three frames.
    for (int i = 0; i < 3; ++i) Frame(walker);
    EXPECT_EQ(walker->moveAnims, 2) << "started again once the single play ended";

    auto* kept = Add<Walker>({0, 0, 40});
    // Half the limit of Walker's own play, and watched for longer, so "idle" runs out during the
    // walk; the keep flag still holds back a new start.
    kept->PlayAnimByName("idle", 0, 0.5f, 1.0f);
    ASSERT_TRUE(kept->WalkTo({100, 0, 40}, 1, 0, true));
    for (int i = 0; i < 8; ++i) Frame(kept);
    EXPECT_EQ(kept->moveAnims, 0) << "a kept animation is never touched";
    EXPECT_STREQ(kept->Animation().Name(), "idle");
}

TEST_F(MovingObjectModelTest, RestoredWalkKeepsTheSavedAnimation) {
    FrameTime frame(0.25);
    auto* walker = Add<Walker>({0, 0, 0});
    ASSERT_TRUE(walker->WalkTo({30, 0, 0}, 4, 0, false));
    // Replaces the "walk" that WalkTo has just started, so that the saved animation differs from
    // the one a fresh walk would choose.
    walker->PlayAnimByName("idle", 0, -1.0f, 1.0f);
    Frame(walker);
    std::unique_ptr<StateRecord> record(walker->NewStateRecord());
    walker->SaveState(*record);

    auto* restored = Add<Walker>({0, 0, 0});
    restored->RestoreState(*record);
    EXPECT_EQ(restored->CurrentMoveState(), MovingObject::kWalk);
    // Reads the name from the model's channel and not from the object's own animation data, so it
    // tells what really plays. A channel without a name gives an empty string.
    auto playing = [&] {
        return std::string(restored->Model()->channels[0].animName ? restored->Model()->channels[0].animName : "");
    };
    EXPECT_EQ(playing(), "idle") << "the saved animation plays";
    EXPECT_TRUE(Animating(restored));
    // 4 x 0.25 = 1 unit a frame, so the 30 units fit well into 40 frames.
    for (int i = 0; i < 40 && restored->IsMoving(); ++i) Frame(restored);
    EXPECT_NEAR(restored->GetPosition().x, 30, 1e-4f);
    EXPECT_EQ(restored->moveAnims, 0);
    EXPECT_EQ(playing(), "idle");
}
