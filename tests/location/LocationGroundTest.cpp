// A location's texture layers, water areas with their shore emitters, and ground models.

#include <gtest/gtest.h>

#include <set>

#include "location/Location.h"

namespace {

// A w x h grid whose vertices have the heights given row by row.
void SetHeights(Location& location, const std::vector<int>& heights) {
    auto& grid = location.Grid();
    for (size_t i = 0; i < heights.size(); ++i) grid.Vertices()[i]->heightSteps = static_cast<int8_t>(heights[i]);
    for (auto& rect : grid.Rects()) rect->UpdateCorners();
}

std::vector<int> Depths(const Location& location) {
    std::vector<int> depths;
    for (const auto& rect : location.Grid().Rects()) depths.push_back(rect->HasWater());
    return depths;
}

std::vector<int> Levels(const Location& location) {
    std::vector<int> levels;
    for (const auto& rect : location.Grid().Rects()) levels.push_back(rect->HasWater() ? rect->WaterLevel() : -1);
    return levels;
}

}  // namespace

TEST(LocationGround, SquaresDrawALayerForEachLargerCode) {
    Location location;
    location.CreateGrid(1, 1, 10, 10, 1);
    location.Tiles().AddTextureRecord("t\\ten", 10, 10, 10, 10, 1);
    location.Tiles().AddTextureRecord("t\\twenty", 20, 0, 0, 0, 1);
    location.Tiles().AddTextureRecord("t\\thirty", 30, 0, 0, 0, 1);
    const TextureEntry* ten = location.Tiles().textureRecords[0].texture;
    const TextureEntry* twenty = location.Tiles().textureRecords[1].texture;
    const TextureEntry* thirty = location.Tiles().textureRecords[2].texture;
    TerrainRect& square = *location.Grid().RectAt(0, 0);

    // One code everywhere: one layer.
    location.Ground().FillTexture(10, false);
    EXPECT_EQ(square.Layers()[0], ten);
    EXPECT_EQ(square.Layers()[1], nullptr);

    // Codes 10, 10, 20, 30 at corners 0..3: the base and an overlay for each corner of its own, turned to
    // the corner (a record's first corner).
    const int codes[4] = {10, 10, 20, 30};
    for (int i = 0; i < 4; ++i)
        location.Grid().Vertices()[static_cast<size_t>(square.Corners()[i])]->groundKey = codes[i];
    location.Ground().FillTexture(-1, false);
    EXPECT_EQ(square.Layers()[0], ten);
    EXPECT_EQ(square.Layers()[1], twenty);
    EXPECT_EQ(square.Layers()[2], thirty);
    EXPECT_EQ(square.Layers()[3], nullptr);
    float uv[8];
    TerrainRect::SetLayerRotation(uv, 2);
    EXPECT_TRUE(std::equal(uv, uv + 8, square.LayerUvs(1)));
    TerrainRect::SetLayerRotation(uv, 1);
    EXPECT_TRUE(std::equal(uv, uv + 8, square.LayerUvs(2)));

    // An overlay code without a record leaves its place to the next code.
    location.Grid().Vertices()[static_cast<size_t>(square.Corners()[2])]->groundKey = 25;
    location.Ground().FillTexture(-1, false);
    EXPECT_EQ(square.Layers()[0], ten);
    EXPECT_EQ(square.Layers()[1], thirty);
    EXPECT_EQ(square.Layers()[2], nullptr);
    // A vertex's tile code wins over its own.
    location.Grid().Vertices()[static_cast<size_t>(square.Corners()[2])]->tileGroundKey = 20;
    location.Ground().FillTexture(-1, false);
    EXPECT_EQ(square.Layers()[1], twenty);
    EXPECT_EQ(square.Layers()[2], thirty);
}

// A strip of five squares with a wall of height 3 across vertex column 2.
TEST(LocationGround, WaterStopsAtEdgesItDoesNotRiseAboveAndDrainsByLevel) {
    Location location;
    location.CreateGrid(5, 1, 10, 10, 1);
    SetHeights(location, {0, 0, 3, 0, 0, 0, 0, 0, 3, 0, 0, 0});

    location.Ground().FloodWater(0, 2, false);
    EXPECT_EQ(Depths(location), (std::vector<int>{2, 0, 0, 0, 0})) << "without spread only the square";
    location.Ground().FloodWater(0, 2, true);
    EXPECT_EQ(Depths(location), (std::vector<int>{2, 2, 0, 0, 0})) << "held back by the wall's edge";
    // The level is kept as the flood level minus 1.
    EXPECT_EQ(Levels(location), (std::vector<int>{1, 1, -1, -1, -1}));
    // Water 1 step deep on the other side runs over the wall's foot into the wall's square.
    location.Ground().FloodWater(4, 1, true);
    EXPECT_EQ(Depths(location), (std::vector<int>{2, 2, 1, 1, 1}));
    EXPECT_EQ(Levels(location), (std::vector<int>{1, 1, 0, 0, 0}));

    location.Ground().DrainWater(4, true);
    EXPECT_EQ(Depths(location), (std::vector<int>{2, 2, 0, 0, 0})) << "another level stays wet";
    location.Ground().DrainWater(0, false);
    EXPECT_EQ(Depths(location), (std::vector<int>{0, 2, 0, 0, 0}));
    location.Ground().DrainWater(2, true);  // dry: nothing
    EXPECT_EQ(Depths(location), (std::vector<int>{0, 2, 0, 0, 0}));
    // Outside the grid nothing happens.
    location.Ground().FloodWater(-1, 2, true);
    location.Ground().FloodWater(5, 2, true);
    location.Ground().DrainWater(99, true);
    EXPECT_EQ(Depths(location), (std::vector<int>{0, 2, 0, 0, 0}));
}

TEST(LocationGround, WaterLevelsStayWithinTheirBytes) {
    Location location;
    location.CreateGrid(2, 1, 10, 10, 1);
    SetHeights(location, {120, 120, 120, 120, 120, 120});
    location.Ground().FloodWater(0, 400, true);
    for (const auto& rect : location.Grid().Rects()) {
        EXPECT_EQ(rect->HasWater(), 255);
        EXPECT_EQ(rect->WaterLevel(), 127);
    }
    SetHeights(location, {-128, -128, -128, -128, -128, -128});
    location.Ground().DrainWater(0, true);
    location.Ground().FloodWater(0, 1, true);
    for (const auto& rect : location.Grid().Rects()) {
        EXPECT_EQ(rect->HasWater(), 1);
        EXPECT_EQ(rect->WaterLevel(), -128) << "L - 1 below the lowest height stays at it";
    }
}

// A 4 x 4 basin: the outer vertices at 5, the inner 3 x 3 at 0.
TEST(LocationGround, ShoreEmittersFormOneLineRoundTheBasinAndGeneratorsKeepTheirs) {
    Location location;
    location.CreateGrid(4, 4, 10, 10, 1);
    std::vector<int> heights(25, 5);
    for (int row = 1; row <= 3; ++row)
        for (int column = 1; column <= 3; ++column) heights[static_cast<size_t>(row * 5 + column)] = 0;
    SetHeights(location, heights);
    WaveEmitter* generator = location.Water().AddWaveEmitter(Vector3{1, 2, 3}, Vector3{1, 0, 0});

    location.Ground().FloodWater(5, 2, true);
    EXPECT_EQ(Depths(location), std::vector<int>(16, 2));
    std::vector<WaveEmitter*> shore;
    for (const auto& e : location.Water().waveEmitters)
        if (e->pVertex) shore.push_back(e.get());
    ASSERT_EQ(shore.size(), 12u);
    for (WaveEmitter* e : shore) {
        // Interior vertices only, each emitter on its vertex's side slot, facing the higher ground.
        EXPECT_TRUE(e->pVertex->column >= 1 && e->pVertex->column <= 3 && e->pVertex->row >= 1 && e->pVertex->row <= 3);
        EXPECT_EQ(e->pVertex->waveEmitters[e->side], e);
    }
    // Following the links from any emitter goes once round the whole shore.
    std::set<WaveEmitter*> seen;
    WaveEmitter* e = shore[0];
    for (int i = 0; i < 12 && e; ++i, e = e->pNext) seen.insert(e);
    EXPECT_EQ(e, shore[0]);
    EXPECT_EQ(seen.size(), 12u);

    // Written and read again, the location lays the same shore line (its text asks for it).
    LocationFiles::Texts texts;
    ASSERT_TRUE(location.Files().MakeTexts(true, &texts));
    Location read;
    SetCurrentLocation(&read);
    read.Files().LoadFromMemory("loc\\basin.trn", texts, 0, 0);
    SetCurrentLocation(nullptr);
    size_t readShore = 0;
    for (const auto& emitter : read.Water().waveEmitters) readShore += emitter->pVertex ? 1 : 0;
    EXPECT_EQ(readShore, 12u);
    read.Free();

    // Draining takes the shore away; the generator keeps its emitter, which keeps its place.
    location.Ground().DrainWater(5, true);
    ASSERT_EQ(location.Water().waveEmitters.size(), 1u);
    EXPECT_EQ(location.Water().waveEmitters[0].get(), generator);
    for (const auto& vertex : location.Grid().Vertices())
        for (WaveEmitter* slot : vertex->waveEmitters) EXPECT_EQ(slot, nullptr);

    // Flooding one corner square alone: only its vertex (1, 1) faces the shore, on two sides.
    location.Ground().FloodWater(5, 2, false);
    std::vector<WaveEmitter*> corner;
    for (const auto& emitter : location.Water().waveEmitters)
        if (emitter->pVertex) corner.push_back(emitter.get());
    ASSERT_EQ(corner.size(), 2u);
    EXPECT_EQ(corner[0]->pVertex, location.Grid().VertexAt(1, 1));
    EXPECT_EQ(corner[0]->pNext, corner[1]);  // the inner corner turns from side 0 to side 1
    EXPECT_EQ(location.Water().waveEmitters.size(), 3u);
}

TEST(LocationGround, SquaresTakeTheGroundModelTheirCornersFit) {
    Location location;
    location.CreateGrid(2, 1, 10, 10, 1);
    location.Tiles().AddModelTile("m\\ramp.mdl", 0, 0, 0, 1, 1, 0, 0, 0, nullptr);
    location.Tiles().AddModelTile("m\\kind.mdl", 1, 0, 0, 0, 3, 0, 0, 1, nullptr);
    SetHeights(location, {4, 4, 4, 5, 5, 5});
    struct Case {
        int key;
        bool useKinds;
        bool mesh;
    };
    // Heights 4, 4, 5, 5: the ramp of set 0; set 1 asks for kinds, which are all -1.
    for (const Case& c : {Case{0, false, true}, Case{1, false, false}, Case{1, true, false}}) {
        location.Ground().UpdateRectGroundModelAt(0, 0, c.key, c.useKinds);
        EXPECT_EQ(location.Grid().RectAt(0, 0)->Mesh() != nullptr, c.mesh) << c.key << " " << c.useKinds;
    }
    // Kinds above 3 count as 3: 7 at one corner fits the set-1 tile's (0, 0, 0, 3) turned.
    for (auto& vertex : location.Grid().Vertices()) vertex->heightKind = 0;
    location.Grid().VertexAt(1, 1)->heightKind = 7;
    location.Ground().UpdateRectGroundModelAt(0, 0, 1, true);
    ASSERT_NE(location.Grid().RectAt(0, 0)->Mesh(), nullptr);
    location.Ground().UpdateRectGroundModelAt(5, 0, 1, true);  // outside: nothing
}
