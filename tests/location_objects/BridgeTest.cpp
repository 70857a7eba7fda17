// Bridges on grids built here: definitions read from files, the squares a footprint covers in each quarter
// turn, placement validity and height, pillar segments, the location's counted definition cache, grid
// registration and adoption by another location; developer objects and the placed objects' shadow rectangle.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Angles.h"
#include "foundation/Exception.h"
#include "foundation/Keyboard.h"
#include "location/BridgeDefinition.h"
#include "location/Location.h"
#include "location/LocationHooks.h"
#include "location_objects/Bridge.h"
#include "location_objects/DevObject.h"
#include "location_objects/LocationModel.h"
#include "models/ModelCache.h"
#include "support/FuzzSeeds.h"
#include "support/Mdl2Writer.h"
#include "support/ScratchDirectory.h"
#include "support/SyntheticInput.h"

using namespace mdl2test;

namespace {

// Tests list the expected squares by hand, so both sides are sorted before they are compared and
// the order in which a footprint is walked doesn't matter. Row counts before column, and kind
// breaks the tie.
std::vector<CoveredCell> Sorted(std::vector<CoveredCell> cells) {
    std::sort(cells.begin(), cells.end(), [](const CoveredCell& a, const CoveredCell& b) {
        return std::tie(a.row, a.column, a.kind) < std::tie(b.row, b.column, b.kind);
    });
    return cells;
}

// Turns the squares into one string, so a failed comparison prints both whole footprints. The
// column is written first although Sorted orders by row: a record of column 2, row 3, kind 1 reads
// (2,3,1).
std::string Describe(const std::vector<CoveredCell>& cells) {
    std::string text;
    for (const CoveredCell& c : cells)
        text += "(" + std::to_string(c.column) + "," + std::to_string(c.row) + "," + std::to_string(c.kind) + ")";
    return text;
}

class BridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        bridgeHooks.newBridge = NewBridge;
        ScratchDirectory::Write("m/deck.mdl",
                                WriteMdl2({Rectangle("deck.tga", -1, 0, 1, 1), Rectangle("rail.tga", -1, 1, 1, 2)}));
        ScratchDirectory::Write("m/pillar.mdl", WriteMdl2({Rectangle("stone.tga", -0.2f, 0, 0.2f, 1)}));
        ScratchDirectory::Write("m/base.mdl", WriteMdl2({Rectangle("stone.tga", -0.4f, 0, 0.4f, 1)}));
        ScratchDirectory::Write("m/roof.mdl", WriteMdl2({Rectangle("roof.tga", -1, 0, 1, 1)}));
        // 8 x 8 squares of 10 centred on the origin; one height step is 5.
        location.CreateGrid(8, 8, 10, 10, 0.5f);
    }
    // The keyboard state is shared and outlives the fixture. Without this release, a test that
    // holds Alt would change how decks are placed in the tests after it.
    void TearDown() override { Release(SDL_SCANCODE_LALT); }

    static void Release(SDL_Scancode key) {
        synthetic::Feed(synthetic::Key(false, key));
        // Feeding puts the event in; the key state that the code under test reads follows with the
        // update, so the two go together.
        keyboard.Update();
    }

    // Writes a definition file and answers its game name.
    static std::string Def(const std::string& file, const std::string& text) {
        // The file is written with a forward slash, while the name handed back uses the backslash
        // of game paths. Tests compare a definition's path with that second form.
        ScratchDirectory::Write("bridges/" + file, text);
        return "bridges\\" + file;
    }
    // A bridge of this location from a definition text, its parts built.
    Bridge* Load(const std::string& text, Location& where) {
        // Each text gets a file name of its own. The cache finds definitions by name, so a reused
        // name could hand back the definition of an earlier text instead of reading the new one.
        // The counter is static and runs on across tests.
        static int serial = 0;
        std::string name = Def("b" + std::to_string(++serial) + ".txt", text);
        return AsBridge(where.Bridges().LoadBridge(name.c_str()));
    }
    Bridge* Load(const std::string& text) { return Load(text, location); }

    // Takes column and row as half-cells. The point gets x and z from the lattice, but its height
    // is replaced by y, so a test sets the picked height independently of the terrain. The
    // location is the fixture's own; a test that places into another one has to overwrite it.
    BridgePick Pick(int column, int row, float y = 0) {
        BridgePick pick;
        pick.column = column;
        pick.row = row;
        pick.point = location.Grid().CellAt(column, row)->centre;
        pick.point.y = y;
        pick.location = &location;
        return pick;
    }
    // Takes vertex numbers, not half-cells. Setting the steps alone isn't enough: UpdateHeight
    // carries them over into the vertex's height. Two steps make a height of 10.
    void Raise(int column, int row, int8_t steps) {
        TerrainVertex* v = location.Grid().VertexAt(column, row);
        v->heightSteps = steps;
        v->UpdateHeight();
    }
    // Half-cells are numbered row by row with 2 * 8 + 1 = 17 in each row, so half-cell (11, 5) is
    // 5 * 17 + 11 = 96.
    int CellIndex(int column, int row) const { return row * (2 * location.Grid().NumRectsX() + 1) + column; }
    // Compares addresses and doesn't read the object, so it can also be asked about a part that
    // has already been taken down.
    bool Holds(const SceneObject* object) const {
        return std::find(location.Placed().objects.begin(), location.Placed().objects.end(), object) !=
               location.Placed().objects.end();
    }

    // Declared before the location, and so destroyed after it: the files outlast the location that
    // loaded them.
    ScratchDirectory scratch;
    Location location;
};

// A 3 x 2 footprint with a different kind on every cell, listed z by z: z 0 holds 1 2 3, z 1 holds 4 5 0.
constexpr const char* kThreeByTwo = "(name span) (model m\\deck.mdl) (size 3 2 1 2 3 4 5 0)";

TEST_F(BridgeTest, DefinitionKeysAndFootprint) {
    BridgeDef def;
    def.Load(Def("full.txt",
                 "(name \"stone span\") (model m\\deck.mdl) (size 3 2 1 2 3 4 5 0) (pillar 2 m\\pillar.mdl)"
                 " (pillarBase 1 m\\base.mdl) (roof m\\roof.mdl) (mapTexture icons\\bridge)"
                 " (mapColor 1 0 0 1) (groundType rock) (colour 1) # unknown keys are skipped\n")
                 .c_str());
    EXPECT_EQ(def.name, "stone span");
    EXPECT_EQ(def.path, "bridges\\full.txt");
    EXPECT_EQ(def.model, "m\\deck.mdl");
    EXPECT_EQ(def.pillarCount, 2);
    EXPECT_EQ(def.pillarModel, "m\\pillar.mdl");
    EXPECT_EQ(def.pillarBaseCount, 1);
    EXPECT_EQ(def.pillarBaseModel, "m\\base.mdl");
    EXPECT_EQ(def.roofModel, "m\\roof.mdl");
    EXPECT_EQ(def.mapTexture, "icons\\bridge");
    // The four numbers are red, green, blue and alpha from 0 to 1 and are packed with alpha in the
    // top byte: 1 0 0 1 becomes FF FF 00 00.
    EXPECT_EQ(def.mapColor, 0xFFFF0000u);
    EXPECT_EQ(def.groundType, 2);
    EXPECT_EQ(def.refCount, 0);
    ASSERT_EQ(def.sizeX, 3);
    ASSERT_EQ(def.sizeZ, 2);
    EXPECT_EQ(def.xOdd, 1);
    EXPECT_EQ(def.zOdd, 0);
    const int kinds[2][3] = {{1, 2, 3}, {4, 5, 0}};
    for (int z = 0; z < 2; ++z)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(def.CellKind(x, z), kinds[z][x]) << x << "," << z;
    // The column needs a check of its own. Read as a plain index, 0 * 3 + 3 is still inside the
    // list and would give 4, the first kind of the next row.
    EXPECT_EQ(def.CellKind(3, 0), 0);
    EXPECT_EQ(def.CellKind(-1, 0), 0);
}

TEST_F(BridgeTest, DefinitionDefaultsAndRefusedSizes) {
    // A refused size leaves both sides at 0, not just the one that is out of range. A width of 0
    // isn't refused: (size 0 3) asks for no kinds at all, so the depth of 3 stays and zOdd is 1.
    // In the last row 2 x 2 is accepted first, then 9 x 9 is refused for its width and clears it.
    struct Case {
        const char* text;
        int sizeX, sizeZ;
    } cases[] = {
        {"(size 7 4 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1)", 0, 0},  // wider than 6
        {"(size 2 10)", 0, 0},                                                         // deeper than 9
        {"(size 2 2 1 1 1)", 0, 0},                                                    // a value short
        {"(size -1 2 1 1)", 0, 0},
        {"(size 1)", 0, 0},
        {"(size 0 3)", 0, 3},
        {"(size 2 2 1 1 1 1)", 2, 2},
        {"(size 2 2 1 1 1 1) (size 9 9)", 0, 0},  // the last entry decides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        BridgeDef def;
        def.Load(Def("size.txt", c.text).c_str());
        EXPECT_EQ(def.sizeX, c.sizeX);
        EXPECT_EQ(def.sizeZ, c.sizeZ);
        EXPECT_EQ(def.xOdd, c.sizeX & 1);
        EXPECT_EQ(def.zOdd, c.sizeZ & 1);
        if (c.sizeX == 0) {
            EXPECT_EQ(def.CellKind(0, 0), 0);
        }
    }
    BridgeDef plain;
    plain.Load(Def("plain.txt", "(pillar 0 m\\pillar.mdl) (groundType LAVA)").c_str());
    EXPECT_EQ(plain.pillarCount, 0);
    EXPECT_TRUE(plain.pillarModel.empty());  // no model is read for no pillar
    EXPECT_EQ(plain.pillarBaseCount, 0);
    EXPECT_EQ(plain.groundType, -1);
    EXPECT_EQ(plain.mapColor, 0u);
    // The count starts at 1 before anything is read, so the 0 found above came from the file's
    // entry and not from the default.
    BridgeDef fresh;
    EXPECT_EQ(fresh.pillarCount, 1);
}

TEST_F(BridgeTest, DefinitionSubMeshesAndFailures) {
    BridgeDef def;
    // The first entry comes before the model and is skipped; then the set takes the deck's two meshes.
    def.Load(Def("sub.txt",
                 "(subMesh 0 (color 0 1 0)) (model m\\deck.mdl) (subMesh rail.tga (color 1 0 0))"
                 " (subMesh 7 (color 0 0 1))")
                 .c_str());
    EXPECT_TRUE(def.hasSubmeshSettings);
    ASSERT_EQ(def.submeshSet.count, 2);
    // The mesh chain runs from the file's last mesh: the rail is entry 0.
    EXPECT_EQ(def.submeshSet.entries[0]->color, 0xFFFF0000u);
    // The deck's own mesh has no entry and stays at 0. Index 7 lies beyond the two meshes; it
    // neither changes one of them nor makes the load fail.
    EXPECT_EQ(def.submeshSet.entries[1]->color, 0u);

    BridgeDef missing;
    EXPECT_THROW(missing.Load("bridges\\none.txt"), Exception);
    // Two numbers where a colour needs more throw, unlike a size that is a value short, which just
    // leaves both sides at 0.
    BridgeDef cut;
    EXPECT_THROW(cut.Load(Def("cut.txt", "(mapColor 1 0)").c_str()), Exception);
}

TEST_F(BridgeTest, ADeckIsBuiltTurnedAndScaled) {
    Bridge* bridge = Load(
        "(name span) (model m\\deck.mdl) (size 3 2 1 1 1 1 1 1) (roof m\\roof.mdl)"
        " (pillarBase 1 m\\base.mdl) (pillar 1 m\\pillar.mdl) (mapColor 0 0 1 1)");
    ASSERT_NE(bridge, nullptr);
    ASSERT_NE(bridge->deck, nullptr);
    EXPECT_EQ(bridge->id.Value(), 1);
    EXPECT_EQ(bridge->deck->name, "span");
    // Masking and comparing with the same constant requires every bit of it to be set while
    // ignoring the part's other class bits.
    EXPECT_EQ(bridge->deck->classFlags & kLocationClassBridgePart, kLocationClassBridgePart);
    EXPECT_TRUE(bridge->deck->surface);
    EXPECT_EQ(bridge->deck->fadeAlpha, 255);
    EXPECT_EQ(bridge->deck->mapIcon.color, 0xFF0000FFu);
    // The scale equals the side of a grid square, which is 10 here.
    EXPECT_EQ(bridge->deck->part.scale.x, 10.0f);
    EXPECT_EQ(bridge->deck->pBridge, bridge);
    // Turned by 90 degrees from the model's own direction.
    Vector3 turned = RotateAroundY(Vector3{0, 0, 1}, 90, Vector3());
    EXPECT_NEAR(bridge->deck->part.direction.x, turned.x, 1e-5f);
    EXPECT_NEAR(bridge->deck->part.direction.z, turned.z, 1e-5f);
    ASSERT_NE(bridge->roof, nullptr);
    EXPECT_EQ(bridge->roof->fadeAlpha, kDefaultForceAlphaHi);
    ASSERT_NE(bridge->pillarBase, nullptr);
    EXPECT_NE(bridge->pillarModel, nullptr);
    EXPECT_TRUE(Holds(bridge->deck) && Holds(bridge->roof) && Holds(bridge->pillarBase));
    EXPECT_EQ(bridge->xOdd, 1);
    EXPECT_EQ(bridge->zOdd, 0);
    EXPECT_EQ(bridge->definition->refCount, 1);

    // Without a location nothing is loaded.
    Bridge loose;
    // The path alone is not enough: the definition cache, the grid and the list of placed objects
    // are all reached through the location, so the load answers false.
    EXPECT_FALSE(loose.Load("bridges\\b1.txt", true));
}

// With false as the second argument the bridge takes its definition and pillar model but builds no
// deck. The use count must follow the bridge and not the number of loads, or the single Free at
// the end would leave the definition in the cache.
TEST_F(BridgeTest, LoadingWithoutPartsTakesTheDefinitionOnly) {
    std::string name = Def("entry.txt", "(model m\\deck.mdl) (size 1 1 1) (pillar 1 m\\pillar.mdl)");
    Bridge bridge;
    bridge.location = &location;
    ASSERT_TRUE(bridge.Load(name.c_str(), false));
    ASSERT_TRUE(bridge.Load(name.c_str(), false));  // again: still one use
    EXPECT_EQ(bridge.deck, nullptr);
    EXPECT_NE(bridge.pillarModel, nullptr);
    ASSERT_EQ(location.Bridges().bridgeDefs.size(), 1u);
    EXPECT_EQ(location.Bridges().bridgeDefs[0]->refCount, 1);
    // Built again from the definition it holds.
    bridge.Create(location.Bridges().bridgeDefs[0].get());
    EXPECT_NE(bridge.deck, nullptr);
    EXPECT_EQ(location.Bridges().bridgeDefs[0]->refCount, 1);
    bridge.Free();
    EXPECT_TRUE(location.Bridges().bridgeDefs.empty());
}

TEST_F(BridgeTest, ABridgeWithoutLocationLeavesTheCachedDefinition) {
    Bridge* bridge = Load("(model m\\deck.mdl) (size 1 1 1)");
    ASSERT_NE(bridge, nullptr);
    BridgeDef* def = bridge->definition;
    bridge->Detach();
    // With no location the bridge can't reach the cache when it is freed. It may lower the
    // definition's count, but it must not delete the definition, since the cache still owns it and
    // would free it a second time.
    bridge->location = nullptr;
    bridge->Free();
    // Only its use ended: the cache still holds the definition, and frees it with the location.
    ASSERT_EQ(location.Bridges().bridgeDefs.size(), 1u);
    EXPECT_EQ(location.Bridges().bridgeDefs[0].get(), def);
    EXPECT_EQ(def->refCount, 0);
}

TEST_F(BridgeTest, RotationWrapsAndSwapsTheOddSides) {
    Bridge* bridge = Load(kThreeByTwo);
    ASSERT_NE(bridge, nullptr);
    // The rows build on each other, each starting from the rotation the one before left. Rotation
    // stays in 0..3: from 0, -1 gives 3, 1 gives 0, 2 gives 2, 3 gives 5 and so 1, 4 gives 1
    // again, and -6 gives -5 and so 3. The deck takes the shortest turn, so 3 steps forward are
    // -90 degrees and -6 steps are 180.
    struct Step {
        int steps;
        int rotation;
        float turned;  // degrees the deck turns
        uint8_t xOdd;
    } steps[] = {{-1, 3, -90, 0}, {1, 0, 90, 1}, {2, 2, 180, 1}, {3, 1, -90, 0}, {4, 1, 0, 0}, {-6, 3, 180, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.steps);
        Vector3 before = bridge->deck->part.direction;
        bridge->Rotate(s.steps);
        EXPECT_EQ(bridge->rotation, s.rotation);
        EXPECT_EQ(bridge->xOdd, s.xOdd);
        // A 3 x 2 footprint has exactly one odd side, so the two flags are always opposite and
        // swap at every odd number of quarter turns.
        EXPECT_EQ(bridge->zOdd, 1 - s.xOdd);
        Vector3 expected = RotateAroundY(before, s.turned, Vector3());
        EXPECT_NEAR(bridge->deck->part.direction.x, expected.x, 1e-5f);
        EXPECT_NEAR(bridge->deck->part.direction.z, expected.z, 1e-5f);
    }
    // SetRotation takes the rotation itself, not a step: from 3 it goes to 1, where Rotate(1)
    // would have gone to 0.
    bridge->SetRotation(1);
    EXPECT_EQ(bridge->rotation, 1);
    EXPECT_EQ(bridge->xOdd, 0);

    // The editor's step turns only through the deck: bit 2 a quarter, bit 4 a half, in the step's direction.
    bridge->SetRotation(0);
    EXPECT_EQ(bridge->deck->RotateStep(2), 90.0f);
    EXPECT_EQ(bridge->rotation, 1);
    // The size of the step, 6, has both bits set. The half turn wins instead of adding up to 270
    // degrees, and two quarters back from rotation 1 is -1, which wraps to 3.
    EXPECT_EQ(bridge->deck->RotateStep(-6), -180.0f);
    EXPECT_EQ(bridge->rotation, 3);
    EXPECT_EQ(bridge->deck->RotateStep(1), 0.0f);
    EXPECT_EQ(bridge->deck->RotateStep(0), 0.0f);
    EXPECT_EQ(bridge->rotation, 3);
}

TEST_F(BridgeTest, CoveredCellsInEveryQuarterTurn) {
    Bridge* bridge = Load(kThreeByTwo);
    ASSERT_NE(bridge, nullptr);
    // The footprint 1 2 3 / 4 5 0 read off the grid (columns x, rows z) after each quarter turn, from the
    // half-cell the odd sides need.
    struct Case {
        int rotation, column, row;
        std::vector<CoveredCell> cells;
    } cases[] = {
        {0, 7, 6, {{2, 2, 1}, {3, 2, 2}, {4, 2, 3}, {2, 3, 4}, {3, 3, 5}}},
        {1, 6, 7, {{2, 2, 4}, {3, 2, 1}, {2, 3, 5}, {3, 3, 2}, {3, 4, 3}}},
        {2, 7, 6, {{3, 2, 5}, {4, 2, 4}, {2, 3, 3}, {3, 3, 2}, {4, 3, 1}}},
        {3, 6, 7, {{2, 2, 3}, {2, 3, 2}, {3, 3, 5}, {2, 4, 1}, {3, 4, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        bridge->SetRotation(c.rotation);
        std::vector<CoveredCell> cells;
        // Each output is optional. A null pointer leaves that result out, so the callers ask just
        // for what they need.
        bridge->GetCoveredCells(c.column, c.row, &cells, nullptr, nullptr, nullptr);
        EXPECT_EQ(Describe(Sorted(cells)), Describe(Sorted(c.cells)));
    }
}

TEST_F(BridgeTest, CoveredCellsAtTheGridsEdgeAndBorders) {
    Bridge* bridge = Load("(model m\\deck.mdl) (size 3 1 2 6 1)");
    ASSERT_NE(bridge, nullptr);
    std::vector<CoveredCell> cells, border;
    // Centred on square (0, 3): columns -1..1, the first outside the grid; kind 6 is not a record.
    bridge->GetCoveredCells(1, 7, &cells, &border, nullptr, nullptr);
    EXPECT_EQ(Describe(cells), "(1,3,1)");
    // The squares beyond the footprint's edges, inside the grid, with the kind of the square they border.
    EXPECT_EQ(Describe(Sorted(border)), Describe(Sorted({{2, 3, 1}, {1, 2, 1}, {1, 4, 1}})));
    // Half-cells beyond the lattice give nothing.
    for (auto [c, r] : {std::pair{-1, 7}, {17, 7}, {7, -1}, {7, 17}}) {
        cells.clear();
        bridge->GetCoveredCells(c, r, &cells, nullptr, nullptr, nullptr);
        EXPECT_TRUE(cells.empty()) << c << "," << r;
    }
    cells.clear();
    // This is the last half-cell of the lattice. The first column works out as (16 - 3) / 2 = 6
    // and the row as (16 - 1) / 2 = 7. Kind 2 falls on column 6, kind 6 on column 7 gives no
    // record, and kind 1 would need column 8, which is off the grid.
    bridge->GetCoveredCells(16, 16, &cells, nullptr, nullptr, nullptr);
    // An odd side from an even half-cell falls short by one square on the left: columns 6..7 only.
    EXPECT_EQ(Describe(cells), "(6,7,2)");
}

TEST_F(BridgeTest, EndAndDeckHeights) {
    // Ends (kind 1) on both short sides, height-giving middle (3).
    Bridge* bridge = Load("(model m\\deck.mdl) (size 3 1 1 3 1)");
    ASSERT_NE(bridge, nullptr);
    // Columns 2..4 on row 3 from half-cell (7, 7); the outer edges run along vertex columns 2 and 5.
    Raise(2, 3, 2);
    Raise(2, 4, 1);
    Raise(5, 4, 3);
    Raise(1, 3, 8);  // beyond the footprint
    // Both start at kNoHeight, so a value still there after the call means that nothing supplied a
    // height. The deck stays so because no neighbouring square is covered yet.
    float end = kNoHeight, deck = kNoHeight;
    bridge->GetCoveredCells(7, 7, nullptr, nullptr, &end, &deck);
    EXPECT_FLOAT_EQ(end, 15.0f);
    EXPECT_EQ(deck, kNoHeight);

    // Another bridge's deck beside the middle square lifts the deck; only the middle kind asks for it.
    Bridge* other = Load("(model m\\deck.mdl) (size 1 1 1)");
    ASSERT_NE(other, nullptr);
    // Two steps are needed before a neighbour can lend its height: Place sets the deck at 40, and
    // the registration makes square (5, 2) name the bridge.
    other->Place(Pick(11, 5), 40);
    location.Bridges().PlaceBridgeInCells(other, CellIndex(11, 5));
    ASSERT_EQ(location.Grid().RectAt(5, 2)->Cover(), other);
    end = deck = kNoHeight;
    bridge->GetCoveredCells(7, 7, nullptr, nullptr, &end, &deck);
    EXPECT_EQ(deck, kNoHeight);  // square (5, 2) touches the end at column 4, not the middle at 3
    // Passing null for the end height changes the rule and doesn't just drop an output. The end
    // square at column 4 now asks its neighbours as well, and square (5, 2), which touches it at a
    // corner, answers 40.
    bridge->GetCoveredCells(7, 7, nullptr, nullptr, nullptr, &deck);
    EXPECT_FLOAT_EQ(deck, 40.0f);  // without the end output every kind asks
    // Moving the parts and moving the registration are separate. The old entry has to be taken off
    // the grid, or square (5, 2) would go on naming a bridge that now stands over square (3, 2).
    other->Place(Pick(7, 5), 30);
    location.Bridges().RemoveBridgeFromGrid(other);
    location.Bridges().PlaceBridgeInCells(other, CellIndex(7, 5));
    ASSERT_EQ(location.Grid().RectAt(3, 2)->Cover(), other);
    deck = kNoHeight;
    bridge->GetCoveredCells(7, 7, nullptr, nullptr, &end, &deck);
    EXPECT_FLOAT_EQ(deck, 30.0f);
}

TEST_F(BridgeTest, TryPlaceValidityAndHeight) {
    const int cellsPerRow = 2 * location.Grid().NumRectsX() + 1;
    // A covered neighbourhood: a 1 x 1 bridge on square (4, 3) with its deck at 25.
    Bridge* blocker = Load("(model m\\deck.mdl) (size 1 1 3)");
    ASSERT_NE(blocker, nullptr);
    blocker->Place(Pick(9, 7), 25);
    location.Bridges().PlaceBridgeInCells(blocker, 7 * cellsPerRow + 9);
    Raise(6, 6, 2);  // an end vertex of the last case

    // The picks are half-cells. A 3-wide side needs an odd column and a 2-wide side an even one.
    // At (7, 7) a 3 x 1 footprint takes columns 2..4 and runs into the blocker on square 4, while
    // a 1 x 1 one takes square (3, 3) right beside it: kind 2 refuses such a neighbour, kind 1
    // accepts it and kind 3 also takes its height of 25. At (11, 11) the footprint is column 5,
    // rows 4..6, and the raised vertex (6, 6), two steps or 10 high, is a corner of the end square
    // (5, 6).
    struct Case {
        const char* name;
        const char* definition;
        int column, row;
        bool valid;
        float height;
    } cases[] = {
        {"odd side on a square centre", "(model m\\deck.mdl) (size 3 1 3 3 3)", 3, 3, true, 0},
        {"odd side on a grid line", "(model m\\deck.mdl) (size 3 1 3 3 3)", 4, 3, false, 0},
        {"even side on a grid line", "(model m\\deck.mdl) (size 2 1 3 3)", 4, 3, true, 0},
        {"over a covered square", "(model m\\deck.mdl) (size 3 1 4 4 4)", 7, 7, false, 0},
        {"beside it, keep-clear kind", "(model m\\deck.mdl) (size 1 1 2)", 7, 7, false, 0},
        {"beside it, end kind", "(model m\\deck.mdl) (size 1 1 1)", 7, 7, true, 0},
        {"beside it, its deck gives the height", "(model m\\deck.mdl) (size 1 1 3)", 7, 7, true, 25},
        {"ends lift the deck", "(model m\\deck.mdl) (size 1 3 1 3 1)", 11, 11, true, 10},
        {"no footprint", "(model m\\deck.mdl)", 4, 4, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bridge* bridge = Load(c.definition);
        ASSERT_NE(bridge, nullptr);
        // The answer tells whether the bridge may stay here; it doesn't stop the move. The deck
        // follows the pick even when the place is refused, so the position is checked for both
        // outcomes.
        EXPECT_EQ(bridge->TryPlace(Pick(c.column, c.row, 0)), c.valid);
        // Placed in every case.
        Vector3 at = bridge->deck->GetPosition();
        EXPECT_FLOAT_EQ(at.x, location.Grid().CellAt(c.column, c.row)->centre.x);
        EXPECT_FLOAT_EQ(at.z, location.Grid().CellAt(c.column, c.row)->centre.z);
        EXPECT_FLOAT_EQ(at.y, c.height);
        location.Bridges().DeleteBridge(bridge);
    }
    Bridge bare;
    // A bridge that was never loaded has no deck to move, so it is refused whatever the pick says.
    EXPECT_FALSE(bare.TryPlace(Pick(3, 3)));
}

TEST_F(BridgeTest, AltKeepsTheEndsFromLiftingTheDeck) {
    Bridge* bridge = Load("(model m\\deck.mdl) (size 1 3 1 3 1)");
    ASSERT_NE(bridge, nullptr);
    Raise(6, 6, 2);
    // The picked height of 1 differs from both the flat ground and the raised vertex at 10, so
    // each result shows where it came from: 10 from the end, and 1 from the pick once Alt is held.
    EXPECT_TRUE(bridge->TryPlace(Pick(11, 11, 1)));
    EXPECT_FLOAT_EQ(bridge->deck->GetPosition().y, 10);
    synthetic::Feed(synthetic::Key(true, SDL_SCANCODE_LALT));
    keyboard.Update();
    EXPECT_TRUE(bridge->TryPlace(Pick(11, 11, 1)));
    EXPECT_FLOAT_EQ(bridge->deck->GetPosition().y, 1);
}

TEST_F(BridgeTest, PillarSegments) {
    // Levels lie one step apart below the deck, and those above the pick count. With the pick at 2
    // and a deck 2.5 steps higher, at 14.5, the levels are 9.5 and 4.5; a base of 1 takes the
    // lower and one segment remains. With 4 steps the deck is at 22 and the levels are 17, 12 and
    // 7; the one at 2 only meets the ground and is left out. At half a step there is no room for a
    // segment, but the base is still shown. Below the pick even the base is hidden.
    struct Case {
        const char* name;
        const char* parts;
        float deckSteps;  // deck height above the pick, in steps
        int segments;
        bool baseShown;
    } cases[] = {
        {"2.5 steps, a base of 1", "(pillar 1 m\\pillar.mdl) (pillarBase 1 m\\base.mdl)", 2.5f, 1, true},
        {"4 steps, no base", "(pillar 1 m\\pillar.mdl)", 4, 3, false},
        {"half a step", "(pillar 1 m\\pillar.mdl) (pillarBase 1 m\\base.mdl)", 0.5f, 0, true},
        {"below the pick", "(pillar 1 m\\pillar.mdl) (pillarBase 1 m\\base.mdl)", -1, 0, false},
        {"no pillar model", "(pillar 0) (pillarBase 1 m\\base.mdl)", 5, 0, true},
    };
    const float step = location.Grid().HeightStep();
    ASSERT_FLOAT_EQ(step, 5.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bridge* bridge = Load(std::string("(model m\\deck.mdl) (size 1 1 1) (roof m\\roof.mdl) ") + c.parts);
        ASSERT_NE(bridge, nullptr);
        const float pickY = 2, deckY = pickY + c.deckSteps * step;
        // Counted after loading, so the deck, roof and base are already in it and a placement may
        // add just its segments. A second round that left the old segments behind would show as a
        // higher total.
        size_t before = location.Placed().objects.size();
        for (int again = 0; again < 2; ++again) {
            bridge->Place(Pick(3, 3, pickY), deckY);  // a second placement replaces the segments
            ASSERT_EQ(bridge->segments.size(), static_cast<size_t>(c.segments));
            EXPECT_EQ(location.Placed().objects.size(), before + c.segments);
        }
        for (int k = 0; k < c.segments; ++k) {
            EXPECT_FLOAT_EQ(bridge->segments[k]->GetPosition().y, deckY - (k + 1) * step);
            EXPECT_EQ(bridge->segments[k]->pBridge, bridge);
            EXPECT_FALSE(bridge->segments[k]->buckets.empty());
        }
        EXPECT_FALSE(bridge->roof->hidden);
        EXPECT_FLOAT_EQ(bridge->roof->GetPosition().y, deckY);
        if (bridge->pillarBase) {
            EXPECT_EQ(!bridge->pillarBase->hidden, c.baseShown);
            if (c.baseShown) {
                // The base hangs one step below the last segment. In the first case that is 14.5 -
                // 2 * 5 = 4.5; without a pillar model it sits directly under the deck, at 27 - 5 =
                // 22.
                EXPECT_FLOAT_EQ(bridge->pillarBase->GetPosition().y, deckY - (c.segments + 1) * step);
            }
        }
        // Copied because RemovePillars empties the bridge's own list. Afterwards the pointers are
        // just looked up by address and must not be followed.
        std::vector<BridgeModel*> segments = bridge->segments;
        bridge->RemovePillars();
        EXPECT_TRUE(bridge->segments.empty());
        // Taking the pillars down also hides the roof, which stays among the placed objects; the
        // next Place has to show it again.
        EXPECT_TRUE(bridge->roof->hidden);
        EXPECT_EQ(location.Placed().objects.size(), before);
        for (BridgeModel* s : segments) EXPECT_FALSE(Holds(s));
    }
}

TEST_F(BridgeTest, AnAbsurdDeckHeightCutsThePillar) {
    Bridge* bridge = Load("(model m\\deck.mdl) (size 1 1 1) (pillar 1 m\\pillar.mdl)");
    ASSERT_NE(bridge, nullptr);
    // At 1e30 a float doesn't change when 5 is taken from it, so stepping down to the ground would
    // never arrive. The limit of 1024 segments bounds the work and the memory.
    bridge->Place(Pick(3, 3, 0), 1e30f);
    EXPECT_EQ(bridge->segments.size(), 1024u);
    // A height step of 0 has the same danger, since no number of levels leads down. The placement
    // must give no segments and also remove the 1024 from before.
    location.Grid().SetHeightStep(0);
    bridge->Place(Pick(3, 3, 0), 50);
    EXPECT_TRUE(bridge->segments.empty());
}

TEST_F(BridgeTest, DefinitionCacheCounts) {
    std::string name = Def("shared.txt", kThreeByTwo);
    BridgeDef* def = location.Bridges().GetBridgeDef(name.c_str());
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(location.Bridges().GetBridgeDef("BRIDGES\\Shared.TXT"), def);  // case ignored
    // Looking a definition up is not a use. Only bridges count, so the entry stays at 0 until they
    // are loaded and is not dropped for being unused.
    EXPECT_EQ(def->refCount, 0);
    Bridge* a = AsBridge(location.Bridges().LoadBridge(name.c_str()));
    Bridge* b = AsBridge(location.Bridges().LoadBridge(name.c_str()));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->definition, def);
    EXPECT_EQ(def->refCount, 2);
    EXPECT_EQ(b->id.Value(), 2);
    location.Bridges().DeleteBridge(a);
    ASSERT_EQ(location.Bridges().bridgeDefs.size(), 1u);
    EXPECT_EQ(def->refCount, 1);
    // This ends the last use and the cache frees the definition, so def must not be read from here
    // on.
    location.Bridges().DeleteBridge(b);
    EXPECT_TRUE(location.Bridges().bridgeDefs.empty());
    EXPECT_EQ(location.Bridges().bridges.size(), 0u);

    // Kept sorted by file name without regard to case; a definition that reads nothing stays cached.
    for (const char* file : {"b.txt", "C.txt", "a.txt"}) location.Bridges().GetBridgeDef(Def(file, "(junk").c_str());
    ASSERT_EQ(location.Bridges().bridgeDefs.size(), 3u);
    // Compared by character codes, C.txt would come first, because capitals sort before small
    // letters. Ignoring case puts it last, at index 2.
    EXPECT_EQ(location.Bridges().bridgeDefs[0]->path, "bridges\\a.txt");
    EXPECT_EQ(location.Bridges().bridgeDefs[2]->path, "bridges\\C.txt");
    // An unknown name is ignored. The size of 2 below comes from b.txt alone, which is found in
    // spite of its capitals.
    location.Bridges().ReleaseBridgeDef("bridges\\unknown.txt");
    location.Bridges().ReleaseBridgeDef("BRIDGES\\B.TXT");  // unused: released at once
    EXPECT_EQ(location.Bridges().bridgeDefs.size(), 2u);
}

TEST_F(BridgeTest, RegistrationOnTheGrid) {
    const int cellsPerRow = 2 * location.Grid().NumRectsX() + 1;
    Bridge* bridge = Load("(model m\\deck.mdl) (size 3 1 1 6 4)");
    ASSERT_NE(bridge, nullptr);
    // Half-cell 7 * 17 + 7 = 126 is the centre of square (3, 3), so the three kinds fall on
    // squares 2, 3 and 4 of row 3.
    const int cell = 7 * cellsPerRow + 7;
    EXPECT_TRUE(location.Bridges().PlaceBridgeInCells(bridge, cell));
    EXPECT_FALSE(location.Bridges().PlaceBridgeInCells(bridge, -1));
    EXPECT_FALSE(location.Bridges().PlaceBridgeInCells(nullptr, cell));
    EXPECT_EQ(location.Bridges().FindBridgeCell(bridge), location.Grid().CellAt(7, 7));
    EXPECT_EQ(location.Grid().RectAt(2, 3)->Cover(), bridge);
    EXPECT_EQ(location.Grid().RectAt(2, 3)->CoverKind(), 1);
    EXPECT_EQ(location.Grid().RectAt(3, 3)->Cover(), nullptr);  // kind 6 counts for the height only
    EXPECT_EQ(location.Grid().RectAt(4, 3)->CoverKind(), 4);
    EXPECT_EQ(bridge->GroundType(), -1);

    // Turned while registered, it is still taken off every square it was on.
    bridge->Rotate(1);
    location.Bridges().RemoveBridgeFromGrid(bridge);
    EXPECT_EQ(location.Bridges().FindBridgeCell(bridge), nullptr);
    for (const auto& square : location.Grid().Rects()) {
        EXPECT_EQ(square->Cover(), nullptr);
        EXPECT_EQ(square->CoverKind(), 0);
    }
    location.Bridges().PlaceBridgeInCells(bridge, cell);
    // Deleting must also clear this pointer and the squares' entries. The location owns the
    // bridge, so whatever still named it afterwards would point to freed memory.
    location.Bridges().heldBridge = bridge;
    location.Bridges().DeleteBridge(bridge);
    EXPECT_EQ(location.Bridges().heldBridge, nullptr);
    EXPECT_EQ(location.Grid().RectAt(2, 3)->Cover(), nullptr);
    EXPECT_TRUE(location.Placed().objects.empty());
    EXPECT_TRUE(location.Bridges().bridges.empty());
}

TEST_F(BridgeTest, AdoptionByAnotherLocation) {
    auto other = std::make_unique<Location>();
    other->CreateGrid(8, 8, 10, 10, 0.5f);
    Bridge* bridge = Load(std::string(kThreeByTwo) + " (roof m\\roof.mdl) (pillar 1 m\\pillar.mdl)", *other);
    ASSERT_NE(bridge, nullptr);
    other->Bridges().LoadBridge(
        other->Bridges().bridgeDefs[0]->path.c_str());  // a second bridge keeps the definition there
    BridgePick pick = Pick(7, 6, 0);
    // Both grids have the same measures, so the point taken from this location's grid also fits
    // the other one; only the location has to be replaced.
    pick.location = other.get();
    bridge->Place(pick, 12);
    other->Bridges().PlaceBridgeInCells(bridge, 6 * (2 * other->Grid().NumRectsX() + 1) + 7);
    ASSERT_EQ(other->Grid().RectAt(2, 2)->Cover(), bridge);
    BridgeModel* deck = bridge->deck;
    const size_t segments = bridge->segments.size();
    ASSERT_GT(segments, 0u);

    // A bridge loaded here first takes number 1, so the adopted one, also number 1 in its old
    // location, must be renumbered to 2.
    location.Bridges().LoadBridge(Def("first.txt", "(model m\\deck.mdl)").c_str());
    location.Bridges().AdoptBridge(bridge);
    EXPECT_EQ(bridge->location, &location);
    EXPECT_EQ(bridge->id.Value(), 2);
    ASSERT_EQ(location.Bridges().bridges.size(), 2u);
    EXPECT_EQ(location.Bridges().bridges[1].get(), bridge);
    ASSERT_EQ(other->Bridges().bridges.size(), 1u);
    EXPECT_NE(other->Bridges().bridges[0].get(), bridge);
    EXPECT_EQ(other->Bridges().FindBridgeCell(bridge), nullptr);
    EXPECT_EQ(other->Grid().RectAt(2, 2)->Cover(), nullptr);
    // Intact: the same parts, now held and filed by this location; the definition's use moved along.
    EXPECT_EQ(bridge->deck, deck);
    EXPECT_EQ(bridge->segments.size(), segments);
    EXPECT_TRUE(Holds(deck));
    EXPECT_EQ(deck->Owner(), &location);
    EXPECT_EQ(other->Placed().objects.size(), 2u);  // the other bridge's deck and roof
    EXPECT_FALSE(deck->buckets.empty());
    // Each location has its own cache and its own copy of the definition. The adopted bridge is
    // the one user of the copy here, and the count in the old cache drops from 2 to 1.
    EXPECT_EQ(bridge->definition->refCount, 1);
    EXPECT_EQ(bridge->definition->sizeX, 3);
    ASSERT_EQ(other->Bridges().bridgeDefs.size(), 1u);  // still used there
    EXPECT_EQ(other->Bridges().bridgeDefs[0]->refCount, 1);
    EXPECT_NE(other->Bridges().bridgeDefs[0].get(), bridge->definition);

    // The other location goes; the bridge lives on here.
    other.reset();
    EXPECT_EQ(bridge->TryPlace(Pick(7, 6, 0)), true);
    location.Bridges().DeleteBridge(bridge);
    // The adopted bridge's definition goes with its last use; the one left belongs to the bridge
    // from first.txt.
    EXPECT_EQ(location.Bridges().bridgeDefs.size(), 1u);
}

TEST_F(BridgeTest, SelectionStateOfTheWholeBridge) {
    Bridge* bridge = Load("(model m\\deck.mdl) (size 1 1 1) (roof m\\roof.mdl) (pillar 1 m\\pillar.mdl)");
    ASSERT_NE(bridge, nullptr);
    bridge->Place(Pick(3, 3, 0), 12);
    ASSERT_FALSE(bridge->segments.empty());
    EXPECT_EQ(bridge->deck->SelectionState(), 0);
    // Selecting any part selects the whole bridge: a segment is made current, and the roof and the
    // bridge report it too. The deck stands for the bridge as root object, and its collected parts
    // name the roof but not the segments.
    location.SetCurrentObject(bridge->segments[0]);
    EXPECT_EQ(bridge->GetSelectionState(), 1);
    EXPECT_EQ(bridge->roof->SelectionState(), 1);
    EXPECT_EQ(bridge->roof->GetRootObject(), bridge->deck);
    std::vector<LocationObject*> parts;
    bridge->deck->CollectParts(parts);
    EXPECT_EQ(parts, std::vector<LocationObject*>{bridge->roof});
    location.SetCurrentObject(nullptr);
    EXPECT_EQ(bridge->GetSelectionState(), 0);
}

TEST_F(BridgeTest, FreeingTheLocationFreesItsBridges) {
    Bridge* bridge = Load("(model m\\deck.mdl) (size 1 1 1) (roof m\\roof.mdl) (pillar 1 m\\pillar.mdl)");
    ASSERT_NE(bridge, nullptr);
    bridge->Place(Pick(3, 3, 0), 12);
    location.Bridges().PlaceBridgeInCells(bridge, 3 * (2 * location.Grid().NumRectsX() + 1) + 3);
    // The bridges, their definitions and their parts all go here, even though the bridge is still
    // registered on the grid. The local pointer is dead afterwards.
    location.Free();
    EXPECT_TRUE(location.Bridges().bridges.empty());
    EXPECT_TRUE(location.Bridges().bridgeDefs.empty());
    EXPECT_TRUE(location.Placed().objects.empty());
    // The counter has to return to 0 for the next bridge to get number 1 again.
    EXPECT_EQ(location.Bridges().nextBridgeId, 0);
    // Reusable: a new grid takes bridges again, counting from 1.
    location.CreateGrid(4, 4, 10, 10, 0.5f);
    Bridge* again = Load("(model m\\deck.mdl) (size 1 1 1)");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->id.Value(), 1);
}

TEST_F(BridgeTest, DeveloperObjectsByKind) {
    auto* model = new LocationModel;
    model->SetPosition({4, 1, -3});
    location.Placed().Add(model);
    auto* teleport = new DevObject(kDevTeleport);
    teleport->pModel = model;
    auto* light = new DevObject(kDevLightPoint);
    // Carries two kinds at once. Collecting by kDevTeleport must find it, so one shared bit is
    // enough and the flags need not be equal.
    auto* second = new DevObject(kDevTeleport | kDevPoint);
    for (DevObject* object : {teleport, light, second}) location.DevObjects().Add(object);
    EXPECT_EQ(second->id.Value(), 3);
    EXPECT_EQ(second->pLocation, &location);
    std::vector<DevObjectView*> found;
    EXPECT_EQ(location.DevObjects().Collect(kDevTeleport, found), 2);
    EXPECT_EQ(found, (std::vector<DevObjectView*>{teleport, second}));
    // A developer object takes its position from its model. The second one has none and therefore
    // reports 0 and a null name, which callers must be ready for.
    EXPECT_FLOAT_EQ(found[0]->GetPosition().x, 4);
    EXPECT_FLOAT_EQ(found[0]->GetPosition().z, -3);
    EXPECT_FLOAT_EQ(found[1]->GetPosition().x, 0);  // no model
    EXPECT_EQ(found[1]->GetName(), nullptr);
    location.DevObjects().Remove(light, true);
    found.clear();
    EXPECT_EQ(location.DevObjects().Collect(0xFF, found), 2);
    location.Free();
    EXPECT_TRUE(location.DevObjects().objects.empty());
    EXPECT_EQ(location.DevObjects().nextId, 0);
}

TEST(BoxShadowRect, ProjectsTheBoxAlongTheLight) {
    // The box is 1 x 2 x 1 with its bottom at height 0. A top corner moves by its height times the
    // sideways part of the light over the downward part: for (1, -1, 0) that is 2 * 1 / 1 = 2, so
    // the far edge goes from 1 to 3; for (0, -1, -0.5) it is -1, so the near z edge becomes -1.
    // The bottom corners stay, so the rectangle still holds the box's own base. A light with no
    // downward part would divide by zero and needs its own branch.
    struct Case {
        Vector3 direction;
        float minX, minZ, maxX, maxZ;
    } cases[] = {
        {{0, -1, 0}, 0, 0, 1, 1},
        {{1, -1, 0}, 0, 0, 3, 1},  // the top corners land 2 further along x
        {{0, -1, -0.5f}, 0, -1, 1, 1},
        {{1, 0, 0}, 0, 0, 1, 1},  // a light along the ground leaves the box's own rectangle
    };
    for (const Case& c : cases) {
        float x0, z0, x1, z1;
        BoxShadowRect({0, 0, 0}, {1, 2, 1}, &x0, &z0, &x1, &z1, 0, c.direction);
        EXPECT_FLOAT_EQ(x0, c.minX);
        EXPECT_FLOAT_EQ(z0, c.minZ);
        EXPECT_FLOAT_EQ(x1, c.maxX);
        EXPECT_FLOAT_EQ(z1, c.maxZ);
    }
}

}  // namespace

namespace {

using BridgeDefinitionFuzzSeeds = BridgeTest;

// The alias gives these seeds a suite name of their own while keeping the fixture, whose model
// files the subMesh entries need. Every seed must first read as a definition with a footprint, so
// that fuzzing starts from texts that get past the size checks.
TEST_F(BridgeDefinitionFuzzSeeds, DefinitionsTheReaderTakes) {
    std::vector<std::string> seeds = {
        kThreeByTwo,
        "(name span) (model m\\deck.mdl) (size 3 3 1 3 1 2 5 2 1 3 1) (pillar 1 m\\pillar.mdl)"
        " (pillarBase 1 m\\base.mdl) (roof m\\roof.mdl) (mapTexture icon) (mapColor 0 0 1 1) (groundType ROCK)",
        "(model m\\deck.mdl) (size 1 4 1 6 4 1) (subMesh rail.tga (color 1 0 0)) (subMesh 1 (moveU 0.5))",
    };
    for (const std::string& seed : seeds) {
        BridgeDef def;
        def.Load(Def("seed.txt", seed).c_str());
        EXPECT_GT(def.sizeX, 0);
    }
    WriteFuzzSeeds("BridgeDefinitionFuzz", seeds);
}

}  // namespace

// Checks that a terrain edit reaches a bridge standing on the edited vertex. The bridge has to be
// registered on the grid, since that is what ties it to the half-cell, and its deck keeps the
// height it was placed at while the pillar is rebuilt against the new ground.
TEST_F(BridgeTest, AHeightEditUnderTheBridgesHalfCellReachesItsPillarsToTheNewGround) {
    Bridge* bridge = Load("(model m\\deck.mdl) (size 1 1 1) (pillar 1 m\\pillar.mdl)");
    ASSERT_NE(bridge, nullptr);
    ASSERT_TRUE(location.Bridges().PlaceBridgeInCells(bridge, CellIndex(6, 6)));
    const float step = location.Grid().HeightStep(), deckY = 4 * step;
    bridge->Place(Pick(6, 6, 0), deckY);
    ASSERT_EQ(bridge->segments.size(), 3u);
    // The changes add up: the ground goes to 2, 1, 4 and 0 steps, or 10, 5, 20 and 0. With the
    // deck at 20 the levels are 15, 10 and 5, and those above the ground count: 15 alone, then 15
    // and 10, then none, then all three.
    struct Case {
        int delta;  // steps added to the vertex under the half-cell
        size_t segments;
    } cases[] = {{2, 1u}, {-1, 2u}, {3, 0u}, {-4, 3u}};
    // Vertices are numbered with 9 in each row, unlike the 17 half-cells. Half-cell (6, 6) lies on
    // vertex (3, 3), which is 3 * 9 + 3 = 30.
    const int vertex = 3 * (location.Grid().NumRectsX() + 1) + 3;  // under half-cell (6, 6)
    for (const Case& k : cases) {
        SCOPED_TRACE(k.delta);
        location.Ramps().ChangeVertexHeight(vertex, k.delta, 0, false);
        EXPECT_EQ(bridge->segments.size(), k.segments);
        EXPECT_FLOAT_EQ(bridge->deck->GetPosition().y, deckY);  // the deck keeps its height
        // Read again after each edit because the half-cell's centre moves with its vertex. A
        // segment below it would be buried; the small margin allows for rounding.
        const float ground = location.Grid().CellAt(6, 6)->centre.y;
        for (size_t s = 0; s < bridge->segments.size(); ++s)
            EXPECT_GT(bridge->segments[s]->GetPosition().y, ground - 0.01f);
    }
}
