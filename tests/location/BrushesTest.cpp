// The editor's area brushes: the weights of each shape and falloff, which vertices a fixed random table
// lets change, the step brushes over ramps, and the smooth brushes with the normals round them.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "foundation/Random.h"
#include "location/Location.h"

namespace {

constexpr float kPi = 3.14159265f;

// 10 x 10 squares of 10 (11 x 11 vertices), the brush on vertex (5, 5).
class BrushesTest : public ::testing::Test {
protected:
    static constexpr int kSide = 11;
    static constexpr int kCentre = 5 * kSide + 5;

    void SetUp() override {
        location.CreateGrid(10, 10, 10, 10, 2);
        brush().pickedVertex = kCentre;
    }
    void TearDown() override { randomTable.SetValues({}); }

    TerrainBrushes& brush() { return location.Brushes(); }
    TerrainVertex& Vertex(int index) { return *location.Grid().Vertices()[static_cast<size_t>(index)]; }
    // The indices of the vertices whose value differs from before.
    template <class Value>
    std::vector<int> Changed(const std::vector<Value>& before, std::function<Value(const TerrainVertex&)> value) {
        std::vector<int> changed;
        for (int i = 0; i < kSide * kSide; ++i)
            if (value(Vertex(i)) != before[static_cast<size_t>(i)]) changed.push_back(i);
        return changed;
    }
    // Every normal is what the heights around it give.
    void ExpectNormalsUpToDate() {
        for (int i = 0; i < kSide * kSide; ++i) {
            const Vector3 kept = Vertex(i).normal;
            Vertex(i).UpdateNormal();
            EXPECT_NEAR(kept.x, Vertex(i).normal.x, 1e-6f) << i;
            EXPECT_NEAR(kept.y, Vertex(i).normal.y, 1e-6f) << i;
            EXPECT_NEAR(kept.z, Vertex(i).normal.z, 1e-6f) << i;
        }
    }
    std::vector<float> Bases() {
        std::vector<float> out;
        for (int i = 0; i < kSide * kSide; ++i) out.push_back(Vertex(i).basePosition.y);
        return out;
    }

    Location location;
};

TEST_F(BrushesTest, WeightsFollowTheShapeAndTheFalloff) {
    struct Case {
        int shape, falloff, radius;
        int dx, dz;
        BrushHit hit;
        float weight;
    };
    const float c1 = std::cos(0.35f * kPi / 2), c2 = std::cos(0.7f * kPi / 2);
    const Case cases[] = {
        {kBrushCircle, kBrushCosine, 2, 0, 0, kBrushCentre, 1},
        {kBrushCircle, kBrushCosine, 2, 1, 0, kBrushInside, c1},
        {kBrushCircle, kBrushCosine, 2, 0, -2, kBrushInside, c2},
        {kBrushCircle, kBrushCosine, 2, 1, 1, kBrushInside, std::cos(std::sqrt(2.0f) / 2 * 0.7f * kPi / 2)},
        {kBrushCircle, kBrushCosine, 2, 2, 1, kBrushOutside, 0},  // 2.24 from the centre, beyond 2.2
        {kBrushCircle, kBrushFlat, 2, 1, 1, kBrushInside, 1},
        {kBrushCircle, kBrushCosine, 0, 1, 0, kBrushOutside, 0},
        {kBrushSquare, kBrushCosine, 2, 2, -2, kBrushInside, c2 * c2},
        {kBrushSquare, kBrushCosine, 2, 2, 3, kBrushOutside, 0},
        {kBrushSquare, kBrushFlat, 1, -1, 1, kBrushInside, 1},
        {kBrushRow, kBrushCosine, 2, -2, 0, kBrushInside, c2},
        {kBrushRow, kBrushCosine, 2, 0, 1, kBrushOutside, 0},
        {kBrushColumn, kBrushCosine, 2, 0, 1, kBrushInside, c1},
        {kBrushColumn, kBrushCosine, 2, 1, 0, kBrushOutside, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "shape " << k.shape << " falloff " << k.falloff << " radius " << k.radius
                                        << " at " << k.dx << ", " << k.dz);
        brush().shape = k.shape;
        brush().falloff = k.falloff;
        brush().radius = k.radius;
        float weight = -1;
        EXPECT_EQ(brush().Weight(5 + k.dx, 5 + k.dz, 5, 5, &weight), k.hit);
        EXPECT_NEAR(weight, k.weight, 1e-6f);
    }
}

TEST_F(BrushesTest, WithRadiusZeroEveryBrushChangesOnlyThePickedVertex) {
    randomTable.SetValues({0.0f});  // the least draw: only a weight of 1 passes
    brush().radius = 0;
    brush().flattenHeight = 7;
    struct Case {
        const char* what;
        std::function<void(Location&)> apply;
    } cases[] = {
        {"texture", [](Location& l) { l.Brushes().TextureBrush(31, false); }},
        {"raise", [](Location& l) { l.Brushes().RaiseBrush(2, 5, false); }},
        {"level", [](Location& l) { l.Brushes().LevelBrush(-3, 5, false); }},
        {"base height", [](Location& l) { l.Brushes().BaseHeightBrush(4, false); }},
        {"flatten", [](Location& l) { l.Brushes().FlattenBrush(100, false); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<float> heights;
        std::vector<int> codes;
        for (int i = 0; i < kSide * kSide; ++i) {
            heights.push_back(Vertex(i).position.y);
            codes.push_back(Vertex(i).groundKey);
        }
        k.apply(location);
        const std::vector<int> moved = Changed<float>(heights, [](const TerrainVertex& v) { return v.position.y; });
        const std::vector<int> painted = Changed<int>(codes, [](const TerrainVertex& v) { return v.groundKey; });
        std::vector<int> changed = moved.empty() ? painted : moved;
        EXPECT_EQ(changed, std::vector<int>{kCentre});
    }
    // Without a picked vertex nothing changes.
    brush().pickedVertex = -1;
    const std::vector<float> before = Bases();
    brush().BaseHeightBrush(4, false);
    brush().RaiseBrush(1, 0, false);
    EXPECT_EQ(Bases(), before);
    EXPECT_EQ(Vertex(kCentre).heightSteps, -3);
}

TEST_F(BrushesTest, TheRandomTableDecidesWhichEdgeVerticesChange) {
    brush().shape = kBrushCircle;
    brush().falloff = kBrushCosine;
    brush().radius = 2;
    struct Case {
        float draw;  // every value of the table
        std::vector<int> changed;
    } cases[] = {
        // A draw of 1 passes only the centre; 500.5 every weight above 0.4995 (the 3 x 3 block, distance 2
        // weighs 0.454); 1000 every vertex inside the circle.
        {0.0f, {kCentre}},
        {0.5f,
         {4 * kSide + 4, 4 * kSide + 5, 4 * kSide + 6, 5 * kSide + 4, kCentre, 5 * kSide + 6, 6 * kSide + 4,
          6 * kSide + 5, 6 * kSide + 6}},
        {1.0f,
         {3 * kSide + 5, 4 * kSide + 4, 4 * kSide + 5, 4 * kSide + 6, 5 * kSide + 3, 5 * kSide + 4, kCentre,
          5 * kSide + 6, 5 * kSide + 7, 6 * kSide + 4, 6 * kSide + 5, 6 * kSide + 6, 7 * kSide + 5}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.draw);
        location.Free();
        location.CreateGrid(10, 10, 10, 10, 2);
        randomTable.SetValues({k.draw});
        std::vector<int> codes(kSide * kSide, Vertex(0).groundKey);
        brush().TextureBrush(42, true);
        EXPECT_EQ(Changed<int>(codes, [](const TerrainVertex& v) { return v.groundKey; }), k.changed);
    }
}

TEST_F(BrushesTest, StepBrushesClearRampsAndKeepTheShoreInStep) {
    randomTable.SetValues({1.0f});
    brush().shape = kBrushSquare;
    brush().radius = 1;
    // A ramp's kinds on the vertex row above the brush, joined to a kinded vertex inside it.
    for (int c = 3; c <= 7; ++c) location.Grid().VertexAt(c, 3)->heightKind = 0;
    location.Grid().VertexAt(5, 4)->heightKind = 2;
    brush().RaiseBrush(3, 6, false);
    for (int c = 3; c <= 7; ++c) EXPECT_EQ(location.Grid().VertexAt(c, 3)->heightKind, -1) << c;
    for (int r = 4; r <= 6; ++r)
        for (int c = 4; c <= 6; ++c) {
            const TerrainVertex& v = *location.Grid().VertexAt(c, r);
            EXPECT_EQ(v.heightSteps, 3);
            EXPECT_EQ(v.heightMode, 6);
            EXPECT_FLOAT_EQ(v.position.y, 3 * location.Grid().HeightStep());
        }
    EXPECT_EQ(location.Grid().VertexAt(3, 5)->heightSteps, 0);
    ExpectNormalsUpToDate();

    // Level brings every vertex inside to the level, whatever it stood at.
    location.Grid().VertexAt(4, 4)->heightSteps = -5;
    brush().LevelBrush(1, 6, false);
    for (int r = 4; r <= 6; ++r)
        for (int c = 4; c <= 6; ++c) EXPECT_EQ(location.Grid().VertexAt(c, r)->heightSteps, 1);

    // A pond beside the block: its edge with the block is not above the water until the brush raises the
    // block, and then the shore gets its emitters.
    location.Ground().FloodWater(4 * 10 + 3, 2, false);
    EXPECT_TRUE(location.Water().waveEmitters.empty());
    brush().RaiseBrush(1, 6, false);
    EXPECT_FALSE(location.Water().waveEmitters.empty());
}

TEST_F(BrushesTest, SmoothBrushesScaleByWeightAndRenewTheNormalsAVertexBeyond) {
    brush().shape = kBrushCircle;
    brush().falloff = kBrushCosine;
    brush().radius = 3;
    brush().BaseHeightBrush(10, false);
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c) {
            float weight = 0;
            const bool inside = brush().Weight(c, r, 5, 5, &weight) != kBrushOutside;
            const TerrainVertex& v = *location.Grid().VertexAt(c, r);
            EXPECT_FLOAT_EQ(v.basePosition.y, inside ? 10 * weight : 0) << c << ", " << r;
            EXPECT_FLOAT_EQ(v.position.y, v.basePosition.y);
        }
    // Every normal is what the heights give: the ones a vertex beyond the brush were renewed as well.
    ExpectNormalsUpToDate();
    EXPECT_LT(location.Grid().VertexAt(5, 1)->normal.y, 0.999f);  // just beyond the circle, on the slope
    EXPECT_EQ(brush().shape, kBrushCircle);
    EXPECT_EQ(brush().radius, 3);

    // Flatten: toward the height by speed x weight, landing on it when nearer.
    brush().flattenHeight = 4;
    const std::vector<float> before = Bases();
    brush().FlattenBrush(-3, false);  // the speed's sign does not matter
    for (int r = 0; r < kSide; ++r)
        for (int c = 0; c < kSide; ++c) {
            float weight = 0;
            if (brush().Weight(c, r, 5, 5, &weight) == kBrushOutside) continue;
            const float was = before[static_cast<size_t>(r * kSide + c)];
            const float step = 3 * weight;
            const float expected = std::fabs(4 - was) < step ? 4 : (was < 4 ? was + step : was - step);
            EXPECT_FLOAT_EQ(location.Grid().VertexAt(c, r)->basePosition.y, expected) << c << ", " << r;
        }
}

}  // namespace
