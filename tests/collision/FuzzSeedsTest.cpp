// The seed inputs of the collision fuzz targets, checked here and written where the fuzzers find them.

#include <gtest/gtest.h>

#include <array>

#include "collision/Area.h"
#include "collision/CDO.h"
#include "collision/CollisionTestUtil.h"
#include "support/FuzzSeeds.h"

// Fixtures named after the targets, so that fuzz/<target>.seed.sh finds them.
class AreaBlockFuzzSeeds : public CollisionTest {};
class CDOFileFuzzSeeds : public CollisionTest {};
class TriangulatorFuzzSeeds : public CollisionTest {};

TEST_F(AreaBlockFuzzSeeds, LoadAndAreWritten) {
    std::vector<std::string> seeds;
    for (int cells : {0, 1, 3}) {
        Area area(0, 0, 0);
        BuildStrip(area, cells, 10);
        if (cells == 3) {
            area.edges.Append(-1);
            area.edges.Append(2);
        }
        seeds.push_back(WrittenBytes([&](DataStream* s) { area.Save(s); }));
        Area loaded(0, 0, 0);
        ByteReader reader(seeds.back());
        EXPECT_TRUE(loaded.Load(&reader.stream));
        EXPECT_EQ(loaded.triangles.Count(), 2 * cells);
    }
    WriteFuzzSeeds("AreaBlockFuzz", seeds);
}

TEST_F(CDOFileFuzzSeeds, ReadAndAreWritten) {
    std::vector<std::string> seeds;
    for (int objects : {0, 1, 2}) {
        CDOList list;
        for (int i = 0; i < objects; ++i) {
            auto object = std::make_unique<CDO>();
            Area* outline = object->GetOutline();
            const Vector3 c[3] = {{i * 5.0f, 0, 0}, {i * 5.0f + 4, 0, 0}, {i * 5.0f, 0, -4}};
            for (int k = 0; k < 3; ++k) outline->AddEditEdge(c[k], c[(k + 1) % 3], false);
            outline->BuildPreview();
            object->MakePrism();
            object->bottomCap = static_cast<uint8_t>(i);
            object->SetName(i ? "second" : "first");
            list.objects.push_back(std::move(object));
        }
        seeds.push_back(WrittenBytes([&](DataStream* s) { list.Write(s); }));
        CDOList loaded;
        ByteReader reader(seeds.back());
        EXPECT_TRUE(loaded.Read(&reader.stream));
        EXPECT_EQ(loaded.objects.size(), static_cast<size_t>(objects));
    }
    WriteFuzzSeeds("CDOFileFuzz", seeds);
}

TEST_F(TriangulatorFuzzSeeds, FillAndAreWritten) {
    // Grid outlines: a leading 0, then x0, z0, x1, z1 and the two-sided flag per edge.
    auto grid = [](std::initializer_list<std::array<uint8_t, 5>> edges) {
        std::string s(1, '\0');
        for (const auto& e : edges) s.append(reinterpret_cast<const char*>(e.data()), 5);
        return s;
    };
    std::vector<std::string> seeds = {
        grid({{0, 0, 4, 0, 0}, {4, 0, 4, 4, 0}, {4, 4, 0, 4, 0}, {0, 4, 0, 0, 0}}),
        grid({{0, 4, 4, 4, 0}, {4, 4, 4, 0, 0}, {4, 0, 0, 0, 0}, {0, 0, 0, 4, 0}, {0, 4, 4, 0, 1}}),
        grid({{0, 8, 8, 8, 0},
              {8, 8, 8, 0, 0},
              {8, 0, 0, 0, 0},
              {0, 0, 0, 8, 0},
              {2, 6, 2, 2, 0},
              {2, 2, 6, 2, 0},
              {6, 2, 6, 6, 0},
              {6, 6, 2, 6, 0}}),
    };
    // Raw doubles: a leading 1, then 6 doubles and a flag per edge.
    std::string raw(1, '\1');
    const double square[4][6] = {{0, 0, 0, 1, 0, 0}, {1, 0, 0, 1, 0, -1}, {1, 0, -1, 0, 0, -1}, {0, 0, -1, 0, 0, 0}};
    for (const auto& e : square) {
        raw.append(reinterpret_cast<const char*>(e), sizeof e);
        raw.push_back('\0');
    }
    seeds.push_back(raw);
    for (const std::string& seed : seeds) EXPECT_EQ((seed.size() - 1) % (seed[0] ? 49 : 5), 0u);
    // The grid outlines: a square drawn the wrong way round (nothing inside), a square cut by a two-sided
    // edge, a ring.
    const int expected[] = {0, 2, 8};
    for (int s = 0; s < 3; ++s) {
        Area area(0, 0, 0);
        const std::string& seed = seeds[static_cast<size_t>(s)];
        for (size_t i = 1; i + 5 <= seed.size(); i += 5) {
            auto at = [&](size_t k) { return float(uint8_t(seed[k]) & 15); };
            area.AddEditEdge({at(i), 0, at(i + 1)}, {at(i + 2), 0, at(i + 3)}, seed[i + 4] & 1);
        }
        area.BuildPreview();
        EXPECT_EQ(area.triangles.Count(), expected[s]) << s;
    }
    WriteFuzzSeeds("TriangulatorFuzz", seeds);
}
