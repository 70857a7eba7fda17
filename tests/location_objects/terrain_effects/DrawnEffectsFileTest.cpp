// A location holding a plant, a light shaft and a waterfall saved and read again: the same entries, and the
// same files when saved once more.

#include <gtest/gtest.h>

#include <string>

#include "location/LocationFiles.h"
#include "location/PlacedObjectFactory.h"
#include "location_objects/PlacedObjectTest.h"
#include "location_objects/terrain_effects/Shaft.h"
#include "location_objects/terrain_effects/TePlant.h"
#include "location_objects/terrain_effects/Waterfall.h"
#include "support/LocationFileHooks.h"
#include "support/VectorMatch.h"

namespace {

// Places effects from small definition files written for each test, and resets the factory and
// load hooks that a load relies on.
class DrawnEffectsFileTest : public PlacedObjectTest {
protected:
    void SetUp() override {
        // The base goes first: it writes the post model that the waterfall's definition names
        // below.
        PlacedObjectTest::SetUp();
        InstallLocationFileHooks();
        ScratchDirectory::Write("te/plant.txt", "(width 4) (height 9) (divisions 3) (moveTop 1) (moveSpeed 2)\n");
        ScratchDirectory::Write("te/shaft.txt", "(height 3) (telight 1)\n");
        ScratchDirectory::Write("te/fall.txt", "(model \"m\\post.mdl\") (img \"water\") (speed 2) (color 0 0 1 1)\n");
    }
    void TearDown() override {
        // The factory and the load hooks are global, so they are reset before the base frees the
        // location.
        placedObjectFactory.Clear();
        locationLoadHooks = LocationLoadHooks{};
        PlacedObjectTest::TearDown();
    }
    // Builds an effect the way the tests need it: the location is set before the definition is
    // loaded, and the name is given so that Named can find the effect after a reload. Refresh
    // comes last, once the effect is placed.
    template <class T>
    T* Place(const char* name, const char* file, Vector3 at) {
        auto* effect = new T;
        effect->SetLocation(&location);
        effect->Load(file);
        effect->SetPosition(at);
        effect->SetName(name);
        AddPlacedObject(&location, effect);
        effect->Refresh(0);
        return effect;
    }
    LocationFiles::Texts Save() {
        LocationFiles::Texts texts;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be used in a
        // function that returns one.
        EXPECT_TRUE(location.Files().MakeTexts(false, &texts));
        return texts;
    }
    // Gives null both when no object has the name and when the object found is of another type, so
    // a test must check the result before using it.
    template <class T>
    T* Named(const char* name) {
        return dynamic_cast<T*>(location.Placed().FindByName(name));
    }
};

TEST_F(DrawnEffectsFileTest, APlantAShaftAndAWaterfallComeBackAsSaved) {
    // Down and forward in equal parts, a slope of 45 degrees; the shaft's angUp is checked against
    // it after the load.
    location.SetLightDir({0, -1, 1});
    auto* plant = Place<TePlant>("plant", "te\\plant.txt", {10, 2, 10});
    plant->SetScale({2, 3, 2});
    plant->SetAngle(30);
    auto* shaft = Place<Shaft>("shaft", "te\\shaft.txt", {-10, 0, 20});
    shaft->SetScale({25, 12, 20});
    auto* fall = Place<Waterfall>("fall", "te\\fall.txt", {20, 5, -20});
    fall->SetAngle(90);
    // Kept as values, since the file is loaded into this same location and the comparison must not
    // go through the objects placed before it.
    const Vector3 plantDirection = plant->GetDirection(), fallDirection = fall->GetDirection();

    const LocationFiles::Texts once = Save();
    // Each entry has to name its type and its definition file, as the definition's own values are
    // read from there again.
    for (const char* entry : {"(obj TE_PLANT (init \"te\\plant.txt\")", "(obj SHAFT (init \"te\\shaft.txt\")",
                              "(obj WATERFALL (init \"te\\fall.txt\")"})
        EXPECT_NE(once.trn.find(entry), std::string::npos) << entry;
    ScratchDirectory::Write("loc/test.trn", once.trn);
    ScratchDirectory::Write("loc/test.col", once.col);
    ScratchDirectory::Write("loc/test.area", once.area);
    location.Files().Load("loc\\test.trn", 0, 0, nullptr);

    auto* readPlant = Named<TePlant>("plant");
    auto* readShaft = Named<Shaft>("shaft");
    auto* readFall = Named<Waterfall>("fall");
    // Stops here if one is missing or of the wrong type, since the checks below dereference all
    // three.
    ASSERT_TRUE(readPlant && readShaft && readFall);
    EXPECT_EQ(readPlant->blades.size(), 3u);
    EXPECT_FLOAT_EQ(readPlant->height, 9);
    EXPECT_TRUE(NearVector(readPlant->GetPosition(), Vector3{10, 2, 10}));
    EXPECT_TRUE(NearVector(readPlant->GetScale(), Vector3{2, 3, 2}));
    EXPECT_TRUE(NearVector(readPlant->GetDirection(), plantDirection, 1e-3f));
    EXPECT_FLOAT_EQ(readShaft->height, 3);
    EXPECT_TRUE(readShaft->common.telight);
    EXPECT_TRUE(NearVector(readShaft->GetScale(), Vector3{25, 12, 20}));
    // The direction (0, -1, 1) drops as much as it advances, so its angle is atan(-1 / 1) = -45
    // degrees.
    EXPECT_NEAR(readShaft->angUp, -45, 1e-2) << "aimed at the sun again";
    EXPECT_EQ(readFall->speed, 2);
    // The definition's (color 0 0 1 1) is red, green, blue, alpha from 0 to 1: full blue and full
    // alpha pack to 0xFF0000FF.
    EXPECT_EQ(readFall->baseColour, 0xFF0000FFu);
    ASSERT_NE(readFall->model, nullptr);
    EXPECT_NE(readFall->model->meshes, nullptr);
    EXPECT_TRUE(NearVector(readFall->GetPosition(), Vector3{20, 5, -20}));
    EXPECT_TRUE(NearVector(readFall->GetDirection(), fallDirection, 1e-3f));

    const LocationFiles::Texts twice = Save();
    // Comparing the whole text also catches values the checks above don't name, such as one that
    // drifts a little with each save and load.
    EXPECT_EQ(twice.trn, once.trn);
}

}  // namespace
