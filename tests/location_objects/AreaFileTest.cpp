// An area read from a location file: its corners are found among the objects of the file by the ids they
// carried there, the outline is fitted before the first frame, and a save writes the corners again.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "location/LocationFiles.h"
#include "location/PlacedObjectFactory.h"
#include "location_objects/AreaTrigger.h"
#include "location_objects/DevArea.h"
#include "location_objects/PlacedObjectTest.h"
#include "support/LocationFileHooks.h"

namespace {

class AreaFileTest : public PlacedObjectTest {
protected:
    void SetUp() override {
        PlacedObjectTest::SetUp();
        InstallLocationFileHooks();
        ScratchDirectory::Write("act/gate.txt", "(objects ACTOR) (dist 100 RECT) (funcIn \"In\")\n");
    }
    void TearDown() override {
        placedObjectFactory.Clear();
        locationLoadHooks = LocationLoadHooks{};
        PlacedObjectTest::TearDown();
    }
    void Read(const std::string& objects) {
        LocationFiles::Texts texts;
        texts.trn = "(size 12 12 10 0.5)\n" + objects;
        location.Files().LoadFromMemory("loc\\test.trn", texts, 0, 0);
    }
    DevArea* Area() {
        for (PlacedObject* object : location.Placed().devModels)
            if (auto* model = dynamic_cast<DevModel*>(object))
                if (auto* area = dynamic_cast<DevArea*>(model->pDevObject)) return area;
        return nullptr;
    }
    static std::string Corner(int fileId, int devId, int x, int z) {
        return "(obj DEV_MODEL (init \"m\\post.mdl\") (_id " + std::to_string(fileId) + ") (pos " + std::to_string(x) +
               " 0 " + std::to_string(z) + ") (devObj AREA_POINT (id " + std::to_string(devId) + ")))\n";
    }
};

TEST_F(AreaFileTest, TheCornersOfTheFileAreFoundAndTheOutlineIsFittedAtOnce) {
    // Ids far from the 1, 2, 3 ... the objects get when they join, and the area before one of its corners.
    Read(Corner(41, 11, -20, -20) + Corner(42, 12, 20, -20) +
         "(obj DEV_MODEL (init \"m\\post.mdl\") (_id 40) (pos 0 0 0) (devObj AREA (id 10)"
         " (pointFileName \"m\\post.mdl\") (actionFileName \"act\\gate.txt\") (points 41 42 44 43)))\n" +
         Corner(43, 13, -20, 20) + Corner(44, 14, 20, 20));
    DevArea* area = Area();
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->corners.size(), 4u);
    for (DevAreaPoint* corner : area->corners) ASSERT_NE(corner, nullptr);
    EXPECT_FLOAT_EQ(area->corners[2]->GetPosition().x, 20);
    EXPECT_FLOAT_EQ(area->corners[2]->GetPosition().z, 20);
    // The trigger has its outline before any update: the square of "dist" round the area is not what it
    // watches.
    ASSERT_NE(area->pTrigger, nullptr);
    EXPECT_EQ(area->pTrigger->polygon.size(), 4u);
    EXPECT_FALSE(area->polygonDirty);

    // Saved, the corners are written by their new ids, and read again they are the same four.
    LocationFiles::Texts texts;
    ASSERT_TRUE(location.Files().MakeTexts(false, &texts));
    std::string points;
    for (DevAreaPoint* corner : area->corners) points += " " + std::to_string(corner->pModel->locationId.Value());
    EXPECT_NE(texts.trn.find("(points" + points + ")"), std::string::npos) << texts.trn;
    location.Free();
    location.CreateGrid(12, 12, 10, 10, 0.5f);
    location.Files().LoadFromMemory("loc\\test.trn", texts, 0, 0);
    area = Area();
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->corners.size(), 4u);
    for (DevAreaPoint* corner : area->corners) EXPECT_NE(corner, nullptr);
}

// A corner added, put back in its place or set by its number changes what the location shows: the view is
// worked out again at the next frame, so the editor draws the corner's model without waiting for the camera.
TEST_F(AreaFileTest, ACornerJoiningTheOutlineHasTheViewWorkedOutAgain) {
    Read(Corner(41, 11, -20, -20) + Corner(42, 12, 20, -20) +
         "(obj DEV_MODEL (init \"m\\post.mdl\") (_id 40) (pos 0 0 0) (devObj AREA (id 10)"
         " (pointFileName \"m\\post.mdl\") (points 41 42)))\n");
    DevArea* area = Area();
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->corners.size(), 2u);
    DevAreaPoint* added = nullptr;
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"added", [&] { added = area->AddPoint(2); }},
        {"put back",
         [&] {
             area->RemoveCorner(added);
             area->InsertAt(added, 1);
         }},
        {"set by number", [&] { area->SetPoint(area->corners[0], 0); }},
    };
    for (const Case& c : cases) {
        location.Look().viewChanged = 0;
        c.change();
        EXPECT_TRUE(location.Look().viewChanged) << c.what;
    }
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(area->corners.size(), 3u);
    EXPECT_EQ(area->corners[1], added);
}

TEST_F(AreaFileTest, ATurnedAreaAwayFromTheOriginKeepsItsCornersWhereTheyWereRead) {
    // The load's refresh turns every model to its own direction again: the corners must not turn with it.
    for (const char* dir : {"0 0 1", "1 0 0", "0.6 0 -0.8) (_angUp 20"}) {
        SCOPED_TRACE(dir);
        location.Free();
        location.CreateGrid(12, 12, 10, 10, 0.5f);
        Read(Corner(41, 11, 10, 10) + Corner(42, 12, 40, 10) + Corner(43, 13, 40, 40) +
             "(obj DEV_MODEL (init \"m\\post.mdl\") (_id 40) (pos 25 0 25) (dir " + dir +
             ") (devObj AREA (id 10) (pointFileName \"m\\post.mdl\") (points 41 42 43)))\n");
        DevArea* area = Area();
        ASSERT_NE(area, nullptr);
        ASSERT_EQ(area->corners.size(), 3u);
        const float expected[3][2] = {{10, 10}, {40, 10}, {40, 40}};
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(area->corners[static_cast<size_t>(i)], nullptr);
            EXPECT_NEAR(area->corners[static_cast<size_t>(i)]->GetPosition().x, expected[i][0], 1e-3f) << i;
            EXPECT_NEAR(area->corners[static_cast<size_t>(i)]->GetPosition().z, expected[i][1], 1e-3f) << i;
            EXPECT_EQ(area->corners[static_cast<size_t>(i)]->pModel->moveY, 0) << i;
        }
    }
}

TEST_F(AreaFileTest, AnIdThatNamesNoCornerLeavesThatCornerUnset) {
    Read(Corner(41, 11, -20, -20) +
         "(obj DEV_MODEL (init \"m\\post.mdl\") (_id 40) (pos 0 0 0) (devObj AREA (id 10)"
         " (pointFileName \"m\\post.mdl\") (actionFileName \"act\\gate.txt\") (points 41 40 99)))\n");
    DevArea* area = Area();
    ASSERT_NE(area, nullptr);
    ASSERT_EQ(area->corners.size(), 3u);
    EXPECT_NE(area->corners[0], nullptr);
    EXPECT_EQ(area->corners[1], nullptr);  // the area's own model
    EXPECT_EQ(area->corners[2], nullptr);  // no object
}

TEST_F(AreaFileTest, ACornerNamedTwiceIsHeldOnceAndFreedOnce) {
    // A hand-edited file: one area names its corner twice, and a second area names it again. The corner is
    // the last area's, once; freeing the location frees it once (found by fuzzing).
    Read(Corner(41, 11, -20, -20) + Corner(42, 12, 20, -20) +
         "(obj DEV_MODEL (init \"m\\post.mdl\") (_id 40) (pos 0 0 0) (devObj AREA (id 10)"
         " (pointFileName \"m\\post.mdl\") (points 41 41 42)))\n"
         "(obj DEV_MODEL (init \"m\\post.mdl\") (_id 50) (pos 0 0 0) (devObj AREA (id 20)"
         " (pointFileName \"m\\post.mdl\") (points 42)))\n");
    std::vector<DevArea*> areas;
    for (PlacedObject* object : location.Placed().devModels)
        if (auto* model = dynamic_cast<DevModel*>(object))
            if (auto* area = dynamic_cast<DevArea*>(model->pDevObject)) areas.push_back(area);
    ASSERT_EQ(areas.size(), 2u);
    for (DevArea* area : areas) {
        std::vector<DevAreaPoint*> seen;
        for (DevAreaPoint* corner : area->corners) {
            if (!corner) continue;
            EXPECT_EQ(std::count(seen.begin(), seen.end(), corner), 0);
            EXPECT_EQ(corner->pArea, area);
            seen.push_back(corner);
        }
    }
    location.Free();  // under the sanitizers, a corner freed twice fails here
}

}  // namespace
