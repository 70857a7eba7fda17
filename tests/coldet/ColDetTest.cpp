#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "coldet/ColDet.h"

namespace {

struct Tri {
    Vector3 a, b, c;
};

// What a loop over every triangle answers: the nearest hit (the first added among equals), or none.
struct BruteHit {
    int index = -1;
    double t = 0;
};
BruteHit BruteForce(const std::vector<Tri>& tris, const Vector3& o, const Vector3& d, float segmin, float segmax) {
    BruteHit best;
    if (d.x == 0 && d.y == 0 && d.z == 0) return best;
    for (int i = 0; i < static_cast<int>(tris.size()); ++i) {
        double t;
        if (RayHitsTriangle(o, d, tris[i].a, tris[i].b, tris[i].c, segmin, segmax, &t) &&
            (best.index < 0 || t < best.t)) {
            best.index = i;
            best.t = t;
        }
    }
    return best;
}

std::unique_ptr<CollisionModel3D> Build(const std::vector<Tri>& tris) {
    std::unique_ptr<CollisionModel3D> model(newCollisionModel3D(true));
    model->setTriangleNumber(static_cast<int>(tris.size()));
    for (const Tri& t : tris) model->addTriangle(t.a, t.b, t.c);
    model->finalize();
    return model;
}

// A height-field grid (shared edges and corners, where rays through vertices matter) plus a cloud of
// loose triangles of all sizes, some degenerate, some repeated.
std::vector<Tri> GeneratedModel(std::mt19937& rng, int grid, int loose) {
    std::uniform_real_distribution<float> unit(-1, 1);
    std::vector<Tri> tris;
    auto height = [](int x, int z) { return std::sin(x * 0.7f) * 3 + std::cos(z * 0.4f) * 2; };
    for (int z = 0; z < grid; ++z) {
        for (int x = 0; x < grid; ++x) {
            Vector3 p00{float(x), height(x, z), float(z)}, p10{float(x + 1), height(x + 1, z), float(z)};
            Vector3 p01{float(x), height(x, z + 1), float(z + 1)},
                p11{float(x + 1), height(x + 1, z + 1), float(z + 1)};
            tris.push_back({p00, p01, p11});
            tris.push_back({p00, p11, p10});
        }
    }
    for (int i = 0; i < loose; ++i) {
        Vector3 centre{unit(rng) * grid, unit(rng) * 10, unit(rng) * grid};
        float size = std::pow(10.0f, unit(rng) * 1.5f);
        Tri t{centre + Vector3{unit(rng), unit(rng), unit(rng)} * size,
              centre + Vector3{unit(rng), unit(rng), unit(rng)} * size,
              centre + Vector3{unit(rng), unit(rng), unit(rng)} * size};
        if (i % 17 == 0) t.c = t.b;  // degenerate
        tris.push_back(t);
        if (i % 29 == 0) tris.push_back(t);  // the same triangle twice: the first added answers
    }
    return tris;
}

}  // namespace

TEST(RayHitsTriangle, TwoSidedWithEdgesAndSegmentLimits) {
    const Vector3 a{0, 0, 0}, b{1, 0, 0}, c{0, 0, 1};
    struct Case {
        Vector3 o, d;
        float segmin, segmax;
        bool hits;
        double t;
    };
    const Case cases[] = {
        {{0.2f, 5, 0.2f}, {0, -1, 0}, 0, 10, true, 5},     // from above
        {{0.2f, -5, 0.2f}, {0, 1, 0}, 0, 10, true, 5},     // from below: two-sided
        {{0.2f, 5, 0.2f}, {0, -1, 0}, 0, 4.9f, false, 0},  // ends before the plane
        {{0.2f, 5, 0.2f}, {0, -1, 0}, 5, 5, true, 5},      // exactly at both limits
        {{0.2f, 5, 0.2f}, {0, 1, 0}, 0, 10, false, 0},     // behind the origin
        {{0.5f, 5, 0.5f}, {0, -1, 0}, 0, 10, true, 5},     // on the long edge
        {{0, 5, 0}, {0, -1, 0}, 0, 10, true, 5},           // on a corner
        {{0.6f, 5, 0.6f}, {0, -1, 0}, 0, 10, false, 0},    // outside
        {{0.2f, 0, 0.2f}, {1, 0, 0}, -10, 10, false, 0},   // in the plane
        {{0.2f, 5, 0.2f}, {0, 0, 0}, 0, 10, false, 0},     // no direction
        {{0.2f, 5, 0.2f}, {0, NAN, 0}, 0, 10, false, 0},   // not a number
    };
    for (const Case& k : cases) {
        double t = -1;
        EXPECT_EQ(RayHitsTriangle(k.o, k.d, a, b, c, k.segmin, k.segmax, &t), k.hits) << k.o.x << " " << k.d.y;
        if (k.hits) {
            EXPECT_DOUBLE_EQ(t, k.t);
        }
    }
    double t;
    EXPECT_FALSE(RayHitsTriangle({0.2f, 5, 0.2f}, {0, -1, 0}, a, b, b, 0, 10, &t));  // degenerate
}

TEST(CollisionModel3D, NearestHitsEqualALoopOverEveryTriangle) {
    std::mt19937 rng(12345);
    const std::vector<Tri> tris = GeneratedModel(rng, 30, 1500);
    auto model = Build(tris);
    std::uniform_real_distribution<float> unit(-1, 1);
    int hits = 0;
    for (int i = 0; i < 20000; ++i) {
        Vector3 o{unit(rng) * 40, unit(rng) * 20, unit(rng) * 40};
        Vector3 d;
        if (i % 4 == 0) {
            // Aimed at a vertex of the model, so rays meet shared edges and corners exactly.
            const Tri& t = tris[static_cast<size_t>(rng() % tris.size())];
            d = (i % 8 == 0 ? t.a : (t.a + t.b) * 0.5f) - o;
        } else {
            d = {unit(rng), unit(rng), unit(rng)};
        }
        if (i % 97 == 0) d = {0, unit(rng) < 0 ? -1.0f : 1.0f, 0};  // axis-parallel
        if (d.Length() == 0) continue;
        d.Normalize();
        float segmin = i % 5 == 0 ? unit(rng) * 5 : 0;
        float segmax = i % 3 == 0 ? 1e6f : std::fabs(unit(rng)) * 80;
        BruteHit expected = BruteForce(tris, o, d, segmin, segmax);
        bool hit = model->rayCollision(o, d, true, segmin, segmax);
        ASSERT_EQ(hit, expected.index >= 0) << "ray " << i;
        if (!hit) {
            EXPECT_EQ(model->getCollisionTriangle(), -1);
            EXPECT_FALSE(model->rayCollision(o, d, false, segmin, segmax)) << "ray " << i;
            continue;
        }
        ++hits;
        ASSERT_EQ(model->getCollisionTriangle(), expected.index) << "ray " << i;
        Vector3 point, want = RayPoint(o, d, expected.t);
        model->getCollisionPoint(point, false);
        EXPECT_EQ(point.x, want.x);
        EXPECT_EQ(point.y, want.y);
        EXPECT_EQ(point.z, want.z);
        // Any hit will do without closest, but it must be a real one.
        ASSERT_TRUE(model->rayCollision(o, d, false, segmin, segmax));
        int any = model->getCollisionTriangle();
        double t;
        EXPECT_TRUE(RayHitsTriangle(o, d, tris[any].a, tris[any].b, tris[any].c, segmin, segmax, &t));
    }
    EXPECT_GT(hits, 2000);  // the rays do reach the model
}

TEST(CollisionModel3D, EmptyModelsZeroDirectionsAndRebuilds) {
    std::unique_ptr<CollisionModel3D> empty(newCollisionModel3D(true));
    empty->finalize();
    EXPECT_FALSE(empty->rayCollision({0, 5, 0}, {0, -1, 0}, true, 0, 10));

    std::vector<Tri> tris = {{{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}}};
    auto model = Build(tris);
    EXPECT_FALSE(model->rayCollision({0, 5, 0}, {0, 0, 0}, true, 0, 10));
    EXPECT_FALSE(model->rayCollision({0, 5, 0}, {0, -1, 0}, true, 10, 0));  // empty segment
    ASSERT_TRUE(model->rayCollision({0, 5, 0}, {0, -1, 0}, true, 0, 10));
    Vector3 p;
    model->getCollisionPoint(p, false);
    EXPECT_EQ(p.y, 0);

    // Triangles added after finalize count once it runs again.
    model->addTriangle({-1, 3, -1}, {1, 3, -1}, {0, 3, 1});
    ASSERT_TRUE(model->rayCollision({0, 5, 0}, {0, -1, 0}, true, 0, 10));
    EXPECT_EQ(model->getCollisionTriangle(), 0);
    model->finalize();
    ASSERT_TRUE(model->rayCollision({0, 5, 0}, {0, -1, 0}, true, 0, 10));
    EXPECT_EQ(model->getCollisionTriangle(), 1);
}
