// Moving objects on a generated location: the walk area built from its grid, the objects' walkers standing
// on it, paths found through a gap in a wall, and walkers that meet on the way stepping round each other
// until every one has arrived.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../models/ModelFixtures.h"
#include "collision/PathPos.h"
#include "foundation/AppState.h"
#include "foundation/InputFrame.h"
#include "location/Location.h"
#include "objects/MovingObject.h"
#include "support/WalkGrid.h"

namespace {

using walkgrid::kWall;

class WalkingScene : public modeltest::ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        modeltest::WriteChainModel("(animation move.raw.anm walk)\n");
        Write("data/walker.mov", "(model \"m\\\\chain.mdl\") (rotateSpeed 180)");
        savedFrameTime = frameClock.actFrameTime;
        frameClock.actFrameTime = 0.05;
        // 14 x 9 squares; a wall across columns 6 and 7 with a gap of three squares in rows 3 to 5.
        walkgrid::Make(location, 14, 9,
                       [](int column, int row) { return column == 7 && (row <= 2 || row >= 7) ? kWall : 0.0f; });
        location.WalkArea().Build(true);
        ASSERT_TRUE(location.WalkArea().linked);
    }
    void TearDown() override {
        location.Objects()->Clear();
        frameClock.actFrameTime = savedFrameTime;
        ModelTest::TearDown();
    }

    MovingObject* AddMover(int column, int row, float radius) {
        auto* mover = new MovingObject();
        mover->location = &location;
        mover->Load("data\\walker.mov", false);
        mover->Footing().SetWalkerRadius(radius);
        location.Objects()->Add(mover, -1);
        mover->PlaceOnArea(walkgrid::Centre(location, column, row), false);
        return mover;
    }

    walkgrid::SharedBuffers buffers;
    Location location;
    double savedFrameTime = 0;
};

}  // namespace

TEST_F(WalkingScene, ObjectsWalkToTheirTargetsSteppingRoundEachOther) {
    struct Walk {
        int fromColumn, fromRow, toColumn, toRow;
    };
    const Walk walks[] = {
        {1, 4, 12, 4},  // these two meet head on in the gap
        {12, 4, 1, 4},
        {1, 0, 12, 8},  // these two cross through the gap diagonally
        {12, 0, 1, 8},
    };
    constexpr float kRadius = 6;
    std::vector<MovingObject*> movers;
    std::vector<Vector3> targets;
    for (const Walk& w : walks) {
        MovingObject* mover = AddMover(w.fromColumn, w.fromRow, kRadius);
        const Vector3 target = walkgrid::Centre(location, w.toColumn, w.toRow);
        ASSERT_NE(mover->Model(), nullptr);
        ASSERT_TRUE(mover->WalkTo(target, 20, 0, true)) << w.fromColumn << "," << w.fromRow;
        EXPECT_EQ(mover->CurrentMoveState(), MovingObject::kWalk);
        movers.push_back(mover);
        targets.push_back(mover->MoveTarget());
    }

    const float lineZ = movers[0]->GetPosition().z;
    float sidestep = 0;    // how far the first walker left its straight line
    float closest = 1e9f;  // the nearest the two meeting head on came
    int frames = 0;
    auto moving = [&] {
        for (MovingObject* mover : movers)
            if (mover->IsMoving()) return true;
        return false;
    };
    while (moving() && frames < 2000) {
        location.Update(InputFrame::Devices());
        ++frames;
        sidestep = std::max(sidestep, std::fabs(movers[0]->GetPosition().z - lineZ));
        closest = std::min(closest, std::hypot(movers[0]->GetPosition().x - movers[1]->GetPosition().x,
                                               movers[0]->GetPosition().z - movers[1]->GetPosition().z));
        for (MovingObject* mover : movers) {
            // Nobody walks through the wall.
            const float x = mover->GetPosition().x, z = mover->GetPosition().z;
            const TerrainRect* rect = location.Grid().RectAtPoint(x, z);
            ASSERT_NE(rect, nullptr);
            EXPECT_TRUE((rect->Row() >= 3 && rect->Row() <= 5) || rect->Column() < 6 || rect->Column() > 7)
                << "frame " << frames << " at " << x << ", " << z;
        }
    }
    EXPECT_LT(frames, 2000) << "every walk ends";
    EXPECT_GT(sidestep, 1.0f) << "the walkers meeting head on stepped aside";
    EXPECT_GT(closest, kRadius * 0.5f) << "and did not walk through each other";
    for (size_t i = 0; i < movers.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(movers[i]->CurrentMoveState(), MovingObject::kIdle);
        EXPECT_LT(std::hypot(movers[i]->GetPosition().x - targets[i].x, movers[i]->GetPosition().z - targets[i].z),
                  1.0f)
            << "arrived at " << targets[i].x << ", " << targets[i].z;
        EXPECT_NEAR(movers[i]->Model()->position.x, movers[i]->GetPosition().x, 1e-4f) << "the model went along";
    }
}

// Walkers are brought up to date only as a walk step meets them: one placed in the way since it last took
// part in a walk operation is stepped round where it stands now, not where it stood.
TEST_F(WalkingScene, AWalkerStepsRoundAnObjectPlacedInItsWaySinceItsLastStep) {
    constexpr float kRadius = 6;
    MovingObject* walker = AddMover(1, 4, kRadius);
    MovingObject* placed = AddMover(12, 8, kRadius);
    location.Update(InputFrame::Devices());  // both walkers take part in a frame where they first stood
    // Moved by hand onto the line the walker will take, outside any walk operation of its own.
    placed->PlaceOnArea(walkgrid::Centre(location, 10, 4), false);
    const Vector3 at = placed->GetPosition();
    location.Filing().AddGameObjectToBuckets(placed, at.x - kRadius, at.z - kRadius, at.x + kRadius, at.z + kRadius);
    const Vector3 target = walkgrid::Centre(location, 12, 4);
    ASSERT_TRUE(walker->WalkTo(target, 20, 0, true));
    float closest = 1e9f;
    int frames = 0;
    for (; walker->IsMoving() && frames < 2000; ++frames) {
        location.Update(InputFrame::Devices());
        closest = std::min(closest, std::hypot(walker->GetPosition().x - at.x, walker->GetPosition().z - at.z));
    }
    EXPECT_LT(frames, 2000) << "the walk ends";
    EXPECT_GT(closest, kRadius * 0.5f) << "the walker did not walk through where the object stands now";
    EXPECT_LT(std::hypot(walker->GetPosition().x - target.x, walker->GetPosition().z - target.z), 1.0f);
    EXPECT_FLOAT_EQ(placed->GetPosition().x, at.x) << "the placed object stayed where it was put";
}
