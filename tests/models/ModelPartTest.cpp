// ModelPart: the world matrix (models stand upright), relative headings, one rebake per move, the box and
// triangle ray tests, the projected shadow and its pass.

#include <gtest/gtest.h>

#include "foundation/FileStream.h"
#include "graphics/Projection.h"
#include "models/BakedLight.h"
#include "models/ModelCache.h"
#include "models/ModelPart.h"
#include "support/DrawFixture.h"
#include "support/Mdl2Writer.h"
#include "support/ScratchDirectory.h"

using namespace mdl2test;

namespace {

// Counts the bakes the world matrix asks for.
class CountingPart : public ModelPart {
public:
    void BakeLighting(const Matrix4x3& matrix) override {
        ++bakes;
        ModelPart::BakeLighting(matrix);
    }
    int bakes = 0;
};

Vector3 Apply(const Matrix4x3& m, Vector3 p) {
    Matrix4x3::TransformPoint(m, p);
    return p;
}

void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-5);
    EXPECT_NEAR(a.y, b.y, 1e-5);
    EXPECT_NEAR(a.z, b.z, 1e-5);
}

class ModelPartTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A 2 x 2 square standing in the model's x-z plane (z up), 1 unit tall above y = 0.
        ScratchDirectory::Write("m/wall.mdl", WriteMdl2({Rectangle("wall.tga", -1, 0, 1, 2, 0)}));
    }
    ScratchDirectory scratch;
};

TEST_F(ModelPartTest, WorldMatrixStandsTheModelUpright) {
    CountingPart part;
    part.SetModelByName("m\\wall.mdl");
    part.direction = {1, 0, 0};
    part.position = {5, 0, 0};
    part.Invalidate();
    const Matrix4x3& m = part.GetWorldMatrix();
    ExpectNear(Apply(m, {0, 0, 1}), {5, 1, 0});
    ExpectNear(Apply(m, {1, 0, 0}), {5, 0, -1});

    part.scale = {2, 3, 4};
    part.direction = {0, 0, 1};
    part.position = {};
    part.Invalidate();
    // Row by row: the scale's y stretches the world's height.
    ExpectNear(Apply(part.GetWorldMatrix(), {1, 1, 1}), {2, 3, -4});
}

TEST_F(ModelPartTest, HeadingsTurnRelativeAndAttachingResetsThePlacement) {
    ModelPart part;
    part.SetModelByName("m\\wall.mdl");
    part.SetHeading(90);
    part.SetHeading(90);
    ExpectNear(part.direction, {0, 0, -1});
    EXPECT_FALSE(part.matrixValid);
    part.position = {3, 3, 3};
    part.SetModelByName("m\\wall.mdl");
    ExpectNear(part.position, {});
    ExpectNear(part.direction, {0, 0, 1});
    EXPECT_FLOAT_EQ(part.modelBoxMax.z, 2);
    EXPECT_EQ(part.model->refCount, 1);

    ModelPart copy;
    copy.CopyFrom(part);
    EXPECT_EQ(copy.model, part.model);
    EXPECT_EQ(part.model->refCount, 2);
    copy.Release();
    EXPECT_EQ(part.model->refCount, 1);
}

TEST_F(ModelPartTest, EveryRebuildOfTheMatrixRebakesOnce) {
    CountingPart part;
    part.SetModelByName("m\\wall.mdl");
    part.GetWorldMatrix();
    part.GetWorldMatrix();
    EXPECT_EQ(part.bakes, 1);
    ASSERT_NE(part.bakedColours, nullptr);
    EXPECT_EQ((*part.bakedColours)[0].size(), 4u);
    part.position = {1, 0, 0};
    part.Invalidate();
    EXPECT_EQ(part.bakes, 1);
    part.UpdateBounds();
    part.IntersectRay({1, 1, -5}, {1, 1, 5}, nullptr, false, nullptr);
    EXPECT_EQ(part.bakes, 2);
}

TEST_F(ModelPartTest, RaysTestTheBoxThenTheTriangles) {
    ModelPart part;
    part.SetModelByName("m\\wall.mdl");
    part.UpdateBounds();  // the wall spans x -1..1, y 0..2 at z = 0
    Vector3 hit;
    float distance = 100;
    ASSERT_TRUE(part.IntersectRay({0.5f, 1, -5}, {0.5f, 1, 5}, &hit, false, &distance));
    EXPECT_NEAR(hit.z, 0, 1e-5);
    EXPECT_NEAR(distance, 5, 1e-4);
    EXPECT_FALSE(part.IntersectRay({3, 1, -5}, {3, 1, 5}, &hit, false, nullptr));

    // A box deeper than the wall: a ray beside the wall crosses the box and misses every triangle.
    part.modelBoxMin = {-1, -1, 0};
    part.modelBoxMax = {1, 1, 2};
    part.UpdateBounds();
    distance = 100;
    EXPECT_TRUE(part.IntersectRay({-5, 1, 0.5f}, {5, 1, 0.5f}, &hit, true, &distance));
    EXPECT_FLOAT_EQ(distance, 100);
    EXPECT_FALSE(part.IntersectRay({-5, 1, 0.5f}, {5, 1, 0.5f}, &hit, false, nullptr));
    // A segment starting inside the box goes straight to the triangles.
    EXPECT_TRUE(part.IntersectRay({0, 1, -0.5f}, {0, 1, 0.5f}, &hit, false, nullptr));
    EXPECT_FALSE(part.IntersectRay({0, 1, 0.2f}, {0, 1, 0.5f}, &hit, false, nullptr));
}

TEST_F(ModelPartTest, ProjectedShadowFallsAlongTheDirectionOntoTheLevel) {
    ModelPart part;
    part.SetModelByName("m\\wall.mdl");
    const Matrix4x3& m = part.GetWorldMatrix();
    part.BuildProjectedShadow(m, {1, -1, 0}, 0.5f);
    ASSERT_NE(part.shadowBuffer, nullptr);
    // The top corner (x 1, height 2) drops 1.5 to the level and moves 1.5 along x.
    ExpectNear(part.shadowBuffer->positions[2], {2.5f, 0.5f, 0});
    // A corner already on the level stays.
    part.BuildProjectedShadow(m, {1, -1, 0}, 0);
    ExpectNear(part.shadowBuffer->positions[0], {-1, 0, 0});
    // Light along the ground casts nothing: each vertex keeps its world place.
    part.BuildProjectedShadow(m, {1, 0, 0}, 0.5f);
    ExpectNear(part.shadowBuffer->positions[2], Apply(m, part.model->meshes->positions[2]));
}

class ModelPartDraw : public drawtest::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        Begin2D(0, 0);
        // A square 20..40 across, 20..40 up the screen, standing in the screen plane after the part's turn.
        ScratchDirectory::Write("m/sq.mdl", WriteMdl2({Rectangle("sq.tga", 20, 20, 40, 40, 0.5f)}));
    }
    ScratchDirectory scratch;
};

TEST_F(ModelPartDraw, TheShadowIsDrawnInPassOneOnly) {
    ModelPart part;
    part.SetModelByName("m\\sq.mdl");
    part.direction = {0, 0, -1};  // model -> world (x, z, -y) turned about y: x stays on screen
    part.up = {0, 1, 0};
    part.Invalidate();
    Matrix4x3 m = part.GetWorldMatrix();
    Vector3 corner = Apply(m, {20, 0.5f, 20});
    ASSERT_NEAR(corner.y, 20, 1e-4);
    // The shadow goes down-left onto the level 5 (far below the square).
    part.BuildProjectedShadow(m, {0, -1, 0}, 5);
    Mdl2DrawArgs args;
    auto count = [](int y0, int y1) { return CountPixels(0, 0, y0, kSize, y1); };

    renderDevice->Clear(kClearTarget, 0xFFFFFFFF, 1.0f, 0);
    args.pass = 2;
    part.Draw(args);
    EXPECT_EQ(count(kSize - 6, kSize - 4), 0);
    args.pass = 1;
    part.Draw(args);
    int shadowPixels = 0;
    for (int x = 0; x < kSize; ++x) shadowPixels += devtest::SameRgb(Pixel(x, kSize - 5), 0xB0B0B0, 3) ? 1 : 0;
    EXPECT_EQ(CountPixels(0xFFFFFF, 0, kSize - 5, kSize, kSize - 4) + shadowPixels, kSize);
    args.pass = 0;
    part.Draw(args);
    EXPECT_TRUE(devtest::SameRgb(Pixel(30, kSize - 30), 0xFFFFFF));
}

}  // namespace
