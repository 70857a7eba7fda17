// Tile meshes fitted to their squares: bilinear heights, normals turned to the corners, border normals
// flattened once per model load, the facing of a rotation, ray tests on the bent copies, baked light with
// and without the shadows of placed objects, and a tile model of three meshes of which only two are used.

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/Angles.h"
#include "location/Location.h"
#include "location/PlacedObject.h"
#include "location/RectMesh.h"
#include "models/BakedLight.h"
#include "models/ModelCache.h"
#include "models/ModelsHooks.h"
#include "objects/Object3D.h"
#include "support/Mdl2Writer.h"
#include "support/ScratchDirectory.h"

using namespace mdl2test;

namespace {

// A 3 x 3 lattice of vertices over the unit square around the origin of model space (z up), at height z,
// eight triangles, normals given, one UV set.
MeshSpec Lattice(const std::string& name, float z, Vector3 normal = {0, 0, 1}) {
    MeshSpec m;
    m.name = name;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m.positions.push_back({-0.5f + 0.5f * c, -0.5f + 0.5f * r, z});
    m.normals = std::vector<Vector3>(9, normal);
    std::vector<float> uv;
    for (const Vector3& p : m.positions) {
        uv.push_back(p.x + 0.5f);
        uv.push_back(p.y + 0.5f);
    }
    m.uvSets = {uv};
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
            int a = r * 3 + c;
            m.indices.insert(m.indices.end(), {a, a + 1, a + 4, a, a + 4, a + 3});
        }
    }
    m.boxMin = {-0.5f, -0.5f, z};
    m.boxMax = {0.5f, 0.5f, z};
    return m;
}

// A placed object whose shadow covers the ground rectangle it is given and which blocks every sun ray.
class Blocker : public PlacedObject {
public:
    bool CastsShadow() const override { return true; }
    bool RayTest(const Vector3&, const Vector3&, Vector3*, float*, const void*) override { return true; }
    bool ShadowRect(float min[2], float max[2]) const override {
        min[0] = rect[0];
        min[1] = rect[1];
        max[0] = rect[2];
        max[1] = rect[3];
        return true;
    }
    float rect[4] = {};
};

class RectMeshTest : public ::testing::Test {
protected:
    void SetUp() override {
        staticModelHooks.currentLocation = CurrentLocationForModels;
        staticModelHooks.fxDetailFlags = [] { return fxDetailFlags; };
        SetCurrentLocation(&location);
        location.CreateGrid(1, 1, 10, 10, 1);
        ScratchDirectory::Write("m/flat.mdl", WriteMdl2({Lattice("upper", 0.1f), Lattice("ground", 0)}));
        ScratchDirectory::Write("m/three.mdl",
                                WriteMdl2({Lattice("far", 3), Lattice("upper", 0.1f), Lattice("ground", 0)}));
        tile.meshName = "m\\flat.mdl";
    }
    void TearDown() override {
        SetCurrentLocation(nullptr);
        staticModelHooks = StaticModelHooks{};
        modelCache.Clear();
    }

    // The square's ground corners at the given heights.
    void Corners(const float heights[4], Vector3 out[4]) const {
        const TerrainRect& rect = *location.Grid().Rects()[0];
        for (int i = 0; i < 4; ++i) out[i] = rect.GroundCorners()[i] + Vector3{0, heights[i], 0};
    }
    // The mesh of the tile fitted to the square with its corners at the heights and upright normals.
    void Fit(TerrainRectMesh& mesh, const float heights[4], int rotation = 0, const ModelTile* with = nullptr) {
        Vector3 corners[4];
        Corners(heights, corners);
        mesh.location = &location;
        mesh.Init(with ? with : &tile, rotation, corners, up);
    }
    static constexpr float kFlat[4] = {0, 0, 0, 0};

    ScratchDirectory scratch;
    Location location;
    ModelTile tile;
    const Vector3 up[4] = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
};

// The bent copy of mesh 0's vertex at model (x, y).
Vector3 Bent(const TerrainRectMesh& mesh, int column, int row) { return mesh.Positions(0)[row * 3 + column]; }

TEST_F(RectMeshTest, HeightsAreInterpolatedBilinearlyBetweenTheCorners) {
    struct Case {
        float heights[4];
        float centre, atCorner3;
    };
    const Case cases[] = {
        {{2, 2, 2, 2}, 2, 2},      // level corners raise every vertex by their height
        {{0, 0, 0, 1}, 0.25f, 1},  // one raised corner: a quarter at the centre, all of it at the corner
        {{1, 3, 5, 7}, 4, 7},
    };
    for (const Case& c : cases) {
        TerrainRectMesh mesh;
        Fit(mesh, c.heights);
        Vector3 corners[4];
        Corners(c.heights, corners);
        ASSERT_NE(mesh.deformed[0], nullptr);
        EXPECT_NEAR(Bent(mesh, 1, 1).y, c.centre, 1e-5);
        // Model (-0.5, -0.5) stands upright at world (-5, 5): corner 3 (column 0, row 1).
        Vector3 p3 = Bent(mesh, 0, 0);
        EXPECT_NEAR(p3.x, corners[3].x, 1e-4);
        EXPECT_NEAR(p3.z, corners[3].z, 1e-4);
        EXPECT_NEAR(p3.y, c.atCorner3, 1e-5);
        // The box takes in every bent vertex; the upper mesh lies 0.1 x the square's size higher.
        EXPECT_NEAR(mesh.boxMax.y, std::max({c.heights[0], c.heights[1], c.heights[2], c.heights[3]}) + 1, 1e-4);
        EXPECT_NEAR(mesh.Positions(1)[4].y - Bent(mesh, 1, 1).y, 1.0f, 1e-4);
    }
}

TEST_F(RectMeshTest, NormalsTurnTowardTheCornerNormals) {
    TerrainRectMesh mesh;
    Fit(mesh, kFlat);
    // Model z up becomes world y up, left as it is by upright corners.
    Vector3 n = mesh.Normals(0)[4];
    EXPECT_NEAR(n.x, 0, 1e-5);
    EXPECT_NEAR(n.y, 1, 1e-5);

    // Every corner leaning toward +x: the normal leans with them.
    Vector3 lean{1, 1, 0};
    lean.Normalize();
    const Vector3 leaning[4] = {lean, lean, lean, lean};
    Vector3 corners[4];
    Corners(kFlat, corners);
    mesh.Build(corners, leaning);
    n = mesh.Normals(0)[4];
    EXPECT_NEAR(n.x, lean.x, 1e-4);
    EXPECT_NEAR(n.y, lean.y, 1e-4);
    EXPECT_NEAR(n.Length(), 1, 1e-5);

    // Only corner 1 (column 1, row 0) leaning: the vertex on it takes its normal, the opposite corner
    // stays upright.
    const Vector3 one[4] = {{0, 1, 0}, lean, {0, 1, 0}, {0, 1, 0}};
    mesh.Build(corners, one);
    Vector3 atCorner1 = mesh.Normals(0)[2 * 3 + 2];  // model (0.5, 0.5) -> world (5, -5)
    Vector3 atCorner3 = mesh.Normals(0)[0];
    EXPECT_NEAR(atCorner1.x, lean.x, 1e-4);
    EXPECT_NEAR(atCorner3.x, 0, 1e-4);
}

TEST_F(RectMeshTest, RotationTurnsTheFacingAQuarterClockwise) {
    TerrainRectMesh mesh;
    Fit(mesh, kFlat, 1);
    // The model's +y edge (its back, facing (0, 0, -1) when upright) turns by -90 degrees about y.
    Vector3 back = Bent(mesh, 1, 2);  // model (0, 0.5)
    Vector3 direction = back - Bent(mesh, 1, 1);
    Vector3 expected = RotateAroundY({0, 0, -5}, -90, Vector3());
    EXPECT_NEAR(direction.x, expected.x, 1e-4);
    EXPECT_NEAR(direction.z, expected.z, 1e-4);
    // The generated coordinates of mesh 1 still span the square from corner 0 at (0, 0).
    ASSERT_EQ(mesh.uvMesh, 1);
    ASSERT_EQ(mesh.uvs.size(), 9u);
    for (int k = 0; k < 9; ++k) {
        Vector3 p = mesh.Positions(1)[k];
        EXPECT_NEAR(mesh.uvs[k].u, (p.x + 5) / 10, 1e-4);
        EXPECT_NEAR(mesh.uvs[k].v, (p.z + 5) / 10, 1e-4);
    }
}

TEST_F(RectMeshTest, BorderNormalsAreFlattenedOncePerModelLoad) {
    // Normals leaning out along model x: the border columns lose their x.
    Vector3 out{1, 0, 1};
    out.Normalize();
    ScratchDirectory::Write("m/lean.mdl", WriteMdl2({Lattice("ground", 0, out)}));
    tile.meshName = "m\\lean.mdl";
    TerrainRectMesh first;
    Fit(first, kFlat);
    const Mdl2Mesh* shared = first.model->Mesh(0);
    EXPECT_NEAR(shared->normals[0].x, 0, 1e-6);  // model x -0.5: the smallest x
    EXPECT_NEAR(shared->normals[0].z, 1, 1e-6);
    EXPECT_NEAR(shared->normals[1].x, out.x, 1e-6) << "the middle column keeps its normal";

    // A second holder finds the model in use and leaves it alone.
    const_cast<Mdl2Mesh*>(shared)->normals[0] = out;
    TerrainRectMesh second;
    Fit(second, kFlat);
    EXPECT_EQ(second.model, first.model);
    EXPECT_NEAR(shared->normals[0].x, out.x, 1e-6);

    // Tiles that draw the ground layers with the mesh never flatten.
    first.Free();
    second.Free();
    ModelTile layered = tile;
    layered.drawMode = 1;
    TerrainRectMesh third;
    Fit(third, kFlat, 0, &layered);
    EXPECT_NEAR(third.model->Mesh(0)->normals[0].x, out.x, 1e-6);
}

TEST_F(RectMeshTest, RaysMeetTheBentCopies) {
    const float heights[4] = {0, 0, 0, 4};
    TerrainRectMesh mesh;
    Fit(mesh, heights);

    // Down through the centre: the upper mesh (one unit above the ground mesh) is met first.
    float nearest = 1e9f;
    Vector3 hit;
    ASSERT_TRUE(mesh.IntersectRay({0, 100, 0}, {0, -100, 0}, &hit, &nearest));
    EXPECT_NEAR(hit.y, 1 + 1, 1e-4);
    EXPECT_NEAR(nearest, 100 - 2, 1e-3);
    // Without a hit output the first hit answers; a miss leaves nearest alone.
    float unchanged = 7;
    EXPECT_TRUE(mesh.IntersectRay({0, 100, 0}, {0, -100, 0}, nullptr, &unchanged));
    EXPECT_FALSE(mesh.IntersectRay({20, 100, 0}, {20, -100, 0}, &hit, &unchanged));
    EXPECT_EQ(unchanged, 7);
    // A farther hit than nearest does not count.
    float close = 50;
    EXPECT_FALSE(mesh.IntersectRay({0, 100, 0}, {0, -100, 0}, &hit, &close));
}

TEST_F(RectMeshTest, BakedLightWithAndWithoutTheShadowsOfPlacedObjects) {
    location.SetLightDir({0, -1, 0});
    TerrainRectMesh mesh;
    Fit(mesh, kFlat);
    ASSERT_NE(mesh.bakedColours, nullptr);
    ASSERT_EQ(mesh.bakedColours->size(), 2u);
    EXPECT_EQ(mesh.bakedSizes, (std::vector<int32_t>{36, 36}));
    EXPECT_EQ((*mesh.bakedColours)[0][4], 0xFFFFFFFFu) << "facing the sun";

    auto* blocker = new Blocker;
    location.Placed().Add(blocker);
    // Away from the footprint: no shadow.
    blocker->rect[0] = blocker->rect[1] = 100;
    blocker->rect[2] = blocker->rect[3] = 200;
    mesh.ComputeLighting(true);
    EXPECT_EQ((*mesh.bakedColours)[0][4], 0xFFFFFFFFu);
    // Over the square: the shadow factor.
    blocker->rect[0] = blocker->rect[1] = -1;
    blocker->rect[2] = blocker->rect[3] = 1;
    mesh.ComputeLighting(true);
    EXPECT_EQ((*mesh.bakedColours)[0][4], 0xFF7F7F7Fu);
    // Not the editor's current object, nor without shadows asked for.
    location.SetCurrentObject(blocker);
    mesh.ComputeLighting(true);
    EXPECT_EQ((*mesh.bakedColours)[0][4], 0xFFFFFFFFu);
    location.SetCurrentObject(nullptr);
    mesh.ComputeLighting(false);
    EXPECT_EQ((*mesh.bakedColours)[0][4], 0xFFFFFFFFu);

    // A point light raises the baked colours it reaches.
    mesh.ComputeLighting(true);
    PointLight light;
    light.colour = 0xFFFFFFFF;
    light.range = 100;
    light.a0 = 1;
    light.position = {0, 5, 0};
    mesh.AddLight(light);
    EXPECT_EQ((*mesh.bakedColours)[0][4], 0xFFFFFFFFu);
}

TEST_F(RectMeshTest, AModelOfThreeMeshesUsesOnlyTheFirstTwo) {
    tile.meshName = "m\\three.mdl";
    TerrainRectMesh mesh;
    Fit(mesh, kFlat);
    ASSERT_EQ(mesh.model->MeshCountInChain(), 3);
    EXPECT_NE(mesh.deformed[0], nullptr);
    EXPECT_NE(mesh.deformed[1], nullptr);
    EXPECT_EQ(mesh.Mesh(2), nullptr);
    EXPECT_EQ(mesh.bakedColours->size(), 2u);
    EXPECT_EQ(mesh.bakedSizes.size(), 2u);
    // The third mesh (30 units up) is neither in the box nor met by a ray.
    EXPECT_LT(mesh.boxMax.y, 2);
    float nearest = 1e9f;
    Vector3 hit;
    ASSERT_TRUE(mesh.IntersectRay({0, 100, 0}, {0, -100, 0}, &hit, &nearest));
    EXPECT_NEAR(hit.y, 1, 1e-4);
}

TEST_F(RectMeshTest, FreeGivesTheModelBack) {
    TerrainRectMesh mesh;
    Fit(mesh, kFlat);
    EXPECT_EQ(modelCache.Count(), 1);
    mesh.Free();
    EXPECT_EQ(modelCache.Count(), 0);
    EXPECT_EQ(mesh.model, nullptr);
    EXPECT_EQ(mesh.deformed[0], nullptr);
    EXPECT_EQ(mesh.bakedColours, nullptr);
    EXPECT_EQ(mesh.uvMesh, TerrainRectMesh::kNoUvMesh);
}

}  // namespace
