/*
 * Checks the binary form of a collision mesh, what survives a clear of it, and how its arrays
 * grow. One helper builds a linked mesh in memory for the save and load round trip; another writes
 * the same layout byte by byte, so that loading can also be tried on values a save of the linked
 * mesh would not give. The damage tests patch that block at fixed byte offsets, so those offsets
 * and the field order in the helper must change together.
 */
#include <gtest/gtest.h>

#include "collision/Area.h"
#include "collision/CollisionTestUtil.h"
#include "collision/PathPos.h"

namespace {

// Two linked triangles with an outline, types, flags and zones that all differ.
void BuildSample(Area& area) {
    AddVertex(area, 0, 0, 0);
    AddVertex(area, 0, 0, 1);
    AddVertex(area, 1, 0, 0);
    AddVertex(area, 1, 0.5f, 1);
    AddTriangle(area, 0, 1, 2, 5);
    AddTriangle(area, 2, 1, 3, 6);
    // Linking needs both triangles in place: edge 1 of triangle 0 runs 1->2 and edge 0 of triangle
    // 1 runs 2->1, and that pair becomes the one link.
    area.Link();
    for (int i = 0; i < 2; ++i) {
        area.triangles[i].type = 3 + i;
        area.triangles[i].flags = 0x10 << i;
    }
    // Edges are start and end pairs. A negative start marks a two-sided edge from the negated
    // index, so these are 1->2 two-sided and 3->0 one-sided.
    area.edges.Append(-1);
    area.edges.Append(2);
    area.edges.Append(3);
    area.edges.Append(0);
    // Differs from the triangle count of 2, so a block that mixed up the two counts would fail the
    // round trip.
    area.realTriangleCount = 1;
}

// The block of the sample, written by hand: n triangles over vertices, with the given neighbour of
// triangle 0's edge 0.
Bytes SampleBlock(int32_t neighbour) {
    Bytes b;
    // Committed count, triangle count, then three vertex indices per triangle: 32 bytes.
    b.I32(2).I32(2).I32(0).I32(1).I32(2).I32(2).I32(1).I32(3);
    // The vertex count sits at byte 32, followed by 12 bytes per vertex.
    b.I32(4).F32(0).F32(0).F32(0).F32(0).F32(0).F32(1).F32(1).F32(0).F32(0).F32(1).F32(0).F32(1);
    // The edge count, at byte 84, counts 16-bit entries rather than pairs; the entries start at
    // byte 88.
    b.I32(2).I16(-1).I16(2);
    // Each triangle has three pairs of cost and neighbour index, with -1 for an open edge.
    b.F32(1.5f).I32(neighbour).F32(2).I32(-1).F32(3).I32(-1);
    b.F32(4).I32(-1).F32(5).I32(0).F32(6).I32(-1);
    // Grouped by field, not by triangle: both types, both flags, both zones. The whole block is
    // 164 bytes.
    b.I32(7).I32(8).I32(9).I32(10).I32(11).I32(-1);
    return b;
}

}  // namespace

TEST_F(CollisionTest, EmptyAreaBlockIsFourZeros) {
    Area area(0, 0, 0);
    std::string bytes = WrittenBytes([&](DataStream* s) { area.Save(s); });
    EXPECT_EQ(bytes, std::string(16, '\0'));
    Area loaded(0, 0, 0);
    // The target starts with a vertex, so the load has to empty it and not merely add nothing.
    AddVertex(loaded, 1, 2, 3);
    ByteReader reader(bytes);
    ASSERT_TRUE(loaded.Load(&reader.stream));
    EXPECT_EQ(loaded.triangles.Count(), 0);
    EXPECT_EQ(loaded.vertices.Count(), 0);
    EXPECT_EQ(reader.stream.Tell(), 16);
}

TEST_F(CollisionTest, AreaBlockRoundTripKeepsEverything) {
    Area area(0, 0, 0);
    BuildSample(area);
    std::string bytes = WrittenBytes([&](DataStream* s) { area.Save(s); });
    for (const AreaTriangle& t : area.triangles) EXPECT_EQ(t.saveIndex, 0);

    Area loaded(0, 0, 0);
    const std::string embedded = bytes + "trailing data of the location file";
    ByteReader reader(embedded);
    ASSERT_TRUE(loaded.Load(&reader.stream));
    EXPECT_EQ(reader.stream.Tell(), static_cast<int>(bytes.size()));  // the counts alone end the block
    EXPECT_EQ(loaded.realTriangleCount, 1);
    ASSERT_EQ(loaded.vertices.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(loaded.vertices[i].x, area.vertices[i].x);
        EXPECT_EQ(loaded.vertices[i].y, area.vertices[i].y);
        EXPECT_EQ(loaded.vertices[i].z, area.vertices[i].z);
    }
    ASSERT_EQ(loaded.edges.Count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(loaded.edges[i], area.edges[i]);
    ASSERT_EQ(loaded.triangles.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const AreaTriangle &a = area.triangles[i], &b = loaded.triangles[i];
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(b.v[k], a.v[k]);
            EXPECT_EQ(b.cost[k], a.cost[k]);
            // Neighbours are pointers into each area's own array, so they are compared as indices,
            // with -1 for none.
            EXPECT_EQ(b.pNeighbour[k] ? b.pNeighbour[k] - loaded.triangles.Data() : -1,
                      a.pNeighbour[k] ? a.pNeighbour[k] - area.triangles.Data() : -1);
        }
        EXPECT_EQ(b.type, a.type);
        EXPECT_EQ(b.flags, a.flags);
        EXPECT_EQ(b.zone, a.zone);
        // The block carries neither this field nor the centroid: after a load they hold -1 and
        // zero, although linking had computed centroids for the source mesh.
        EXPECT_EQ(b.reserved, -1);
        EXPECT_EQ(b.centroid.x, 0);
        EXPECT_EQ(b.centroid.y, 0);
        EXPECT_EQ(b.centroid.z, 0);
    }
    EXPECT_NE(loaded.triangles[0].pNeighbour[1], nullptr);  // the shared edge survived
}

TEST_F(CollisionTest, AreaBlockNeighbourIndicesOutsideTheTrianglesAreOpenEdges) {
    // With two triangles only 1 names the other one; 2 is the first index past the end. A bad
    // neighbour opens that edge but does not fail the load.
    for (int32_t neighbour : {1, 2, 99, -1, -7}) {
        std::string bytes = SampleBlock(neighbour).data;
        Area area(0, 0, 0);
        ByteReader reader(bytes);
        ASSERT_TRUE(area.Load(&reader.stream)) << neighbour << ConsoleText();
        EXPECT_EQ(area.triangles[0].pNeighbour[0], neighbour == 1 ? &area.triangles[1] : nullptr) << neighbour;
        EXPECT_EQ(area.triangles[1].pNeighbour[1], &area.triangles[0]);
        EXPECT_EQ(area.triangles[0].cost[0], 1.5f);
        EXPECT_EQ(area.triangles[1].type, 8);
        EXPECT_EQ(area.triangles[0].flags, 9);
        EXPECT_EQ(area.triangles[1].zone, -1);
    }
}

TEST_F(CollisionTest, DamagedAreaBlocksLoadNothing) {
    const std::string good = SampleBlock(1).data;
    auto patched = [&](size_t offset, int32_t value) {
        std::string b = good;
        std::memcpy(b.data() + offset, &value, 4);
        return b;
    };
    auto patched16 = [&](size_t offset, int16_t value) {
        std::string b = good;
        std::memcpy(b.data() + offset, &value, 2);
        return b;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    // With m = 4 vertices the valid indices are 0 to 3, so a start of -4 fails because it marks
    // vertex 4. The huge counts give byte sizes beyond a signed 32-bit integer: 0x10000000
    // vertices of 12 bytes are 3 GiB. The cuts at multiples of 3 also fall inside fields, and the
    // last, at 162, is still short of 164.
    std::vector<Case> cases = {
        {"committed count above n", patched(0, 3)},
        {"negative committed count", patched(0, -1)},
        {"negative triangle count", patched(4, -2)},
        {"huge triangle count", patched(4, 0x7fffffff)},
        {"vertex index past m", patched(8 + 4 * 5, 4)},
        {"negative vertex index", patched(8, -1)},
        {"huge vertex count", patched(32, 0x10000000)},
        {"odd edge count", patched(32 + 4 + 48, 1)},
        {"outline vertex past m", patched16(32 + 4 + 48 + 4, 4)},
        {"outline start -m", patched16(32 + 4 + 48 + 4, -4)},
    };
    // Every block cut short.
    for (size_t length = 0; length < good.size(); length += 3) cases.push_back({"cut short", good.substr(0, length)});

    for (const Case& k : cases) {
        Area area(0, 0, 0);
        // Old content must be gone after a failed load too, so the area starts non-empty.
        AddVertex(area, 1, 1, 1);
        AddTriangle(area, 0, 0, 0);
        // A fresh console for each case keeps the message of an earlier one from satisfying the
        // check below.
        testConsole.Free();
        testConsole.Init(256, 16384);
        ByteReader reader(k.bytes);
        EXPECT_FALSE(area.Load(&reader.stream)) << k.what << " " << k.bytes.size();
        EXPECT_EQ(area.triangles.Count(), 0) << k.what;
        EXPECT_EQ(area.vertices.Count(), 0) << k.what;
        EXPECT_EQ(area.edges.Count(), 0) << k.what;
        EXPECT_EQ(area.realTriangleCount, 0) << k.what;
        EXPECT_TRUE(ConsoleHas("Area block not loaded")) << k.what << "\n" << ConsoleText();
    }
}

TEST_F(CollisionTest, ClearKeepsWalkersAndTheTypeTableButDropsTheDefaultWalker) {
    // The area keeps a pointer to this table, not a copy, so the table has to outlive its use
    // there.
    static const AreaTypeEntry kTypes[] = {{0, 'a', 0xff0000}, {1, 'b', 0x00ff00}};
    Area area(1, 2, 3);
    EXPECT_EQ(area.stopType, -1);
    EXPECT_EQ(area.pickRadius, 8.0f);
    EXPECT_EQ(area.heightStep, 1.0f);
    area.SetTypeTable(kTypes, 2);
    BuildSample(area);
    PathPos* walker = area.NewPathPos();
    PathPos* second = area.NewPathPos();
    // New walkers go to the front of the list.
    EXPECT_EQ(area.pWalkers, second);
    EXPECT_EQ(second->pNext, walker);
    PathPos* spare = area.GetDefaultWalker();
    EXPECT_EQ(area.GetDefaultWalker(), spare);
    area.Clear();
    EXPECT_EQ(area.triangles.Count(), 0);
    EXPECT_EQ(area.triangles.Capacity(), 0);
    EXPECT_EQ(area.realTriangleCount, 0);
    EXPECT_EQ(area.pDefaultWalker, nullptr);
    EXPECT_EQ(area.pTypeTable, kTypes);
    EXPECT_EQ(area.pWalkers, second);
    // The default walker is made on demand and stays out of the list, which is why the list ends
    // up empty below while this one exists.
    area.GetDefaultWalker();
    EXPECT_NE(area.pDefaultWalker, nullptr);
    area.DeletePathPos(second);
    EXPECT_EQ(area.pWalkers, walker);
    area.DeletePathPos(walker);
    EXPECT_EQ(area.pWalkers, nullptr);
}

TEST(GrowArray, GrowsByTheEngineRule) {
    GrowArray<int16_t> defaultStep;
    defaultStep.Append(1);
    EXPECT_EQ(defaultStep.Capacity(), 8);
    // The ninth element no longer fits; 8 / 8 would add only 1, so the minimum step of 8 applies.
    for (int i = 0; i < 8; ++i) defaultStep.Append(1);
    EXPECT_EQ(defaultStep.Capacity(), 16);
    defaultStep.SetSize(100);
    EXPECT_EQ(defaultStep.Capacity(), 100);  // at least what is needed
    defaultStep.Append(1);
    EXPECT_EQ(defaultStep.Capacity(), 112);  // count / 8
    defaultStep.SetSize(20000);
    // 20000 / 8 is 2500, which is cut to 1024.
    defaultStep.Append(1);
    EXPECT_EQ(defaultStep.Capacity(), 21024);  // at most 1024
    GrowArray<int> stepped;
    // A step set by hand replaces the computed one, even below its minimum of 8.
    stepped.growBy = 3;
    stepped.Append(1);
    EXPECT_EQ(stepped.Capacity(), 3);
    stepped.Free();
    EXPECT_EQ(stepped.Capacity(), 0);
}
