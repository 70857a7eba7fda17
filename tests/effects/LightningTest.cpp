// Lightning bolts kept by id, and the cylinder meshes game objects draw for their bounds, on the real device.

#include <gtest/gtest.h>

#include "../models/ModelFixtures.h"
#include "effects/EffectEntries.h"
#include "effects/Lightning.h"
#include "foundation/AppState.h"
#include "location/Location.h"
#include "objects/Object3D.h"
#include "objects/ObjectsHooks.h"
#include "support/DrawFixture.h"

namespace {

// Bolts live in the global lightningBolts, so each test has to leave it as a fresh start would.
class LightningTest : public ::testing::Test {
protected:
    void TearDown() override {
        // An id of -1 removes every bolt. That leaves lastId where it was, so it is set back
        // separately; otherwise the ids 1 to 4 expected below would depend on which tests ran
        // before.
        RemoveLightningBolts(-1);
        lightningBolts.lastId = 0;
    }
    // Varies only the ends and the segment length. Returns the new bolt's id, or 0 when none was
    // made.
    static int32_t Bolt(Vector3 start, Vector3 end, float segment) {
        return CreateLightningBolt(start, end, 1, nullptr, 250, 3, segment, 0xFFFFFFFF, 3, 0, false, 0);
    }
};

TEST_F(LightningTest, APointCountFollowsTheSegmentLengthUpTo256) {
    // The length over the segment length, rounded up, gives the segments, and there is one more
    // point than segments. 20 / 8 = 2.5 gives 3 segments and 4 points, each segment stretched to
    // 20 / 3. 3000 / 8 = 375 would need 376 points, so it stops at 256 points and 255 longer
    // segments.
    struct Case {
        float length, segment;
        int points;
        float segmentLength;
    } cases[] = {
        {20, 8, 4, 20.0f / 3},  // n = 3
        {16, 8, 3, 8},          // no fraction left: no extra segment
        {3000, 8, 256, 3000.0f / 255},
        {1, 8, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const int32_t id = Bolt({0, 0, 0}, {c.length, 0, 0}, c.segment);
        const LightningBolt* bolt = lightningBolts.Find(id);
        ASSERT_NE(bolt, nullptr);
        EXPECT_EQ(bolt->pointCount, c.points);
        EXPECT_FLOAT_EQ(bolt->segmentLength, c.segmentLength);
        EXPECT_FLOAT_EQ(bolt->direction.x, 1);
        EXPECT_TRUE(bolt->points[0].generated);
        EXPECT_FLOAT_EQ(bolt->points[static_cast<size_t>(c.points - 1)].position.x, c.length);
        EXPECT_TRUE(bolt->points[static_cast<size_t>(c.points - 1)].generated);
        // Both ends are settled at creation and the points between are not. With two points,
        // points[1] is the far end, so there is no middle one to check.
        if (c.points > 2) {
            EXPECT_FALSE(bolt->points[1].generated);
        }
        EXPECT_FLOAT_EQ(bolt->fifth, 100);  // capped
    }
}

TEST_F(LightningTest, NoBoltWithoutALengthOrASegmentLength) {
    EXPECT_EQ(Bolt({1, 1, 1}, {1, 1, 1}, 8), 0);
    EXPECT_EQ(Bolt({0, 0, 0}, {10, 0, 0}, 0), 0);
    EXPECT_EQ(Bolt({0, 0, 0}, {10, 0, 0}, -2), 0);
    EXPECT_TRUE(lightningBolts.bolts.empty());
}

TEST_F(LightningTest, IdsAreNeverReusedAndRemovalTakesOneOrAll) {
    const int32_t a = Bolt({0, 0, 0}, {10, 0, 0}, 8);
    const int32_t b = Bolt({0, 0, 0}, {10, 0, 0}, 8);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    RemoveLightningBolts(a);
    // No bolt has id 77: removing it must leave b alone.
    RemoveLightningBolts(77);
    EXPECT_EQ(lightningBolts.Find(a), nullptr);
    EXPECT_NE(lightningBolts.Find(b), nullptr);
    EXPECT_EQ(Bolt({0, 0, 0}, {10, 0, 0}, 8), 3);
    RemoveLightningBolts(-1);
    EXPECT_TRUE(lightningBolts.bolts.empty());
    // Even emptying the list doesn't restart the count, so an old id can't come to mean a newer
    // bolt.
    EXPECT_EQ(Bolt({0, 0, 0}, {10, 0, 0}, 8), 4);
}

class CylinderTest : public drawtest::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        cache.Init();
        coreModelCache = &cache;
    }
    void TearDown() override {
        objectEffectHooks = ObjectEffectHooks{};
        showCollisionCylinders = 0;
        // The location goes before the cache is shut down, as its object's model was loaded while
        // that cache was in use. The global pointer is cleared because the cache is a member and
        // dies with the fixture.
        location.reset();
        cache.Shutdown();
        coreModelCache = nullptr;
        DrawTest::TearDown();
    }
    ScratchDirectory scratch;
    CoreModelCache cache;
    std::unique_ptr<Location> location;
};

TEST_F(CylinderTest, ACylinderKeepsAtMost256SegmentsAndItsRingsRunBackwards) {
    auto mesh = CreateCylinderMesh({0, 0, 0}, 2, 1, 5, 300, 0x11223344, 0x55667788, nullptr, 0, 0);
    EXPECT_EQ(mesh->segmentCount, 256);
    auto four = CreateCylinderMesh({0, 0, 0}, 2, 1, 5, 4, 0, 0, nullptr, 0, 0);
    // Angle 0 is stored last, angle 90 next to last.
    EXPECT_NEAR(four->bottomRing[3].x, 2, 1e-5);
    EXPECT_NEAR(four->topRing[3].x, 1, 1e-5);
    EXPECT_FLOAT_EQ(four->topRing[3].y, 5);
    EXPECT_NEAR(four->bottomRing[2].z, 2, 1e-5);
    // The frame's first corner: the first ring point pushed out by the square root of 2.
    EXPECT_NEAR(four->framePoints[0].z, -2 * std::sqrt(2.0f), 1e-4);
}

TEST_F(CylinderTest, AnObjectDrawsItsThreeCylindersWhileTheyAreShown) {
    objectEffectHooks.drawCylinder = DrawCylinderOnce;
    LookDownZ();
    // Seen from the side, a cylinder is a band: the near and far halves cover the same pixels.
    DrawCylinderOnce({0, -4, -12}, 3, 8, 16, 0xFFFF0000);
    // Kept as the measure for the object's own cylinders below.
    const int red = CountPixels(0xFF0000);
    EXPECT_GT(red, 200);
    EXPECT_EQ(CountPixels(0xFF0000, 0, 0, kSize, 10), 0);

    // Wipes the first cylinder, so its red isn't counted again.
    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    // The model must be on disk before Load reads the object file that names it.
    modeltest::WriteChainModel();
    ScratchDirectory::Write("data/o.object3d", "(model \"m\\\\chain.mdl\")\n");
    location = std::make_unique<Location>();
    auto* object = new Object3D();
    object->location = location.get();
    ASSERT_TRUE(object->Load("data\\o.object3d", false));
    location->Objects()->Add(object);
    object->Box().SetCylinders(8, 4, 3);
    object->Place(0, 0, -12);
    showCollisionCylinders = 1;
    object->RenderObject(1, 0);
    showCollisionCylinders = 0;
    // Red (collision), then white over it (the wider cylinder); the walker's green one has no radius.
    EXPECT_GT(CountPixels(0xFFFFFF), 200);
    // White hides some of the red, so the two are added before comparing with the single cylinder.
    EXPECT_GT(CountPixels(0xFF0000) + CountPixels(0xFFFFFF), red);
}

}  // namespace
