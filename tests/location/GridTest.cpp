// The location's grid as CreateGrid makes it: counts, tree levels and node order, bucket rectangles, vertex
// positions, releasing and reusing; the vertices' heights, normals and colours; the half-cells' slots; the
// trees' picking and sun rays; the squares' walkability; the id-sorted object lists and grid filing.

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <random>

#include "audio/SoundSystem.h"
#include "foundation/Exception.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "location/Location.h"
#include "objects/GameObject.h"
#include "platform/window/Window.h"
#include "support/CapturedLog.h"
#include "support/DeviceFixture.h"
#include "support/SceneDeviceFixture.h"

namespace {

// One row of expected results for a grid of w by h squares. Vertices number (w + 1)(h + 1),
// half-cells (2w + 1)(2h + 1), and a bucket spans three squares a side, rounded up. For 10 x 10
// that gives 121 vertices, 441 half-cells and 4 x 4 buckets.
struct GridCase {
    int w, h;
    size_t vertices, cells, squares;
    int buckets[2];
    // Halvings, rounded up, until neither side of the square grid exceeds two: 10, 5, 3, 2 takes
    // three, and 5 x 1 goes through 3 x 1 to 2 x 1 in two. What remains is the top size, here and
    // for the buckets.
    int levels;
    int terrainTop[2];
    int bucketTop[2];
};

TEST(Grid, CreateGridCountsLevelsAndTops) {
    const GridCase cases[] = {
        {1, 1, 4, 9, 1, {1, 1}, 0, {1, 1}, {1, 1}},
        {4, 2, 15, 45, 8, {2, 1}, 1, {2, 1}, {2, 1}},
        {10, 10, 121, 441, 100, {4, 4}, 3, {2, 2}, {2, 2}},
        {5, 1, 12, 33, 5, {2, 1}, 2, {2, 1}, {2, 1}},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        Location location;
        location.CreateGrid(c.w, c.h, 10, 10, 0.5f);
        EXPECT_EQ(location.Grid().Vertices().size(), c.vertices);
        EXPECT_EQ(location.Grid().Cells().size(), c.cells);
        EXPECT_EQ(location.Grid().Rects().size(), c.squares);
        EXPECT_EQ(location.Grid().NumGameBucketsX(), c.buckets[0]);
        EXPECT_EQ(location.Grid().NumGameBucketsZ(), c.buckets[1]);
        EXPECT_EQ(location.Grid().NumObjectBucketsX(), c.buckets[0]);
        EXPECT_EQ(location.Grid().ObjectBuckets().size(), location.Grid().GameObjectBuckets().size());
        EXPECT_EQ(location.Grid().TreeLevels(), c.levels);
        EXPECT_EQ(location.Grid().TerrainTopX(), c.terrainTop[0]);
        EXPECT_EQ(location.Grid().TerrainTopZ(), c.terrainTop[1]);
        EXPECT_EQ(location.Grid().BucketTopX(), c.bucketTop[0]);
        EXPECT_EQ(location.Grid().BucketTopZ(), c.bucketTop[1]);
        // The last argument of CreateGrid is a share of the square's side, so 0.5 of 10 gives a
        // step of 5.
        EXPECT_EQ(location.Grid().HeightStep(), 5.0f);
        EXPECT_EQ(location.Grid().TerrainNodes().size(), location.Grid().WalkNodes().size());
        // Every square hangs in both terrain trees, under a parent that lists it in the slot of its place.
        for (const auto& rect : location.Grid().Rects()) {
            // The parent link has the base node type, so the cast is needed to reach the children.
            // The assertion after it stops the test before a null parent is read.
            auto* parent = static_cast<QuadInnerNode*>(rect->pParent);
            ASSERT_NE(parent, nullptr);
            // A slot is two times the row's parity plus the column's parity: the square at column
            // 3, row 1 sits in slot 3. Without levels the top node holds the squares directly and
            // takes row and column as they are.
            int slot = c.levels == 0 && parent == location.Grid().TerrainTree()
                           ? rect->Row() * 2 + rect->Column()
                           : (rect->Row() % 2) * 2 + rect->Column() % 2;
            EXPECT_EQ(parent->children[slot], rect.get());
            EXPECT_NE(rect->WalkLeaf().pParent, nullptr);
            EXPECT_EQ(rect->WalkLeaf().pParent->kind, QuadNode::kWalkInner);
            EXPECT_EQ(rect->pLocation, &location);
        }
        // The lists run from the top down: leaves last, in row order.
        size_t leaves = location.Grid().TerrainNodes().size() - c.squares;
        for (size_t i = 0; i < c.squares; ++i)
            EXPECT_EQ(location.Grid().TerrainNodes()[leaves + i], location.Grid().Rects()[i].get());
        for (size_t i = 0; i < leaves; ++i) EXPECT_EQ(location.Grid().TerrainNodes()[i]->kind, QuadNode::kInner);
    }
}

TEST(Grid, OneSquareHasNoNeighboursAndTheTreesOneTopNode) {
    Location location;
    location.CreateGrid(1, 1, 10, 10, 1);
    const TerrainRect& rect = *location.Grid().Rects()[0];
    for (TerrainRect* neighbour : rect.Neighbours()) EXPECT_EQ(neighbour, nullptr);
    EXPECT_EQ(location.Grid().TerrainTree()->children[0], &rect);
    EXPECT_EQ(location.Grid().WalkTree()->children[0], &rect.WalkLeaf());
    EXPECT_EQ(location.Grid().BucketTree()->children[0], location.Grid().ObjectBuckets()[0].get());
    // Slots with no square behind them hold null, so code that walks the tree has to test a child
    // before using it.
    for (int slot = 1; slot < 4; ++slot) EXPECT_EQ(location.Grid().TerrainTree()->children[slot], nullptr);
    // Corners run round the square, not in vertex order. With two vertices to a row the way round
    // is 0, 1, then 3 below 1, and back to 2 below 0.
    EXPECT_EQ(rect.Corners()[0], 0);
    EXPECT_EQ(rect.Corners()[1], 1);
    EXPECT_EQ(rect.Corners()[2], 3);
    EXPECT_EQ(rect.Corners()[3], 2);
}

TEST(Grid, NeighboursAndBucketsOfAWiderGrid) {
    Location location;
    location.CreateGrid(4, 2, 10, 10, 1);
    // RectAt takes the column first, then the row. Up is the row before and down the row after, so
    // a square in row 0 has no upper neighbour.
    TerrainRect* rect = location.Grid().RectAt(1, 0);
    EXPECT_EQ(rect->Neighbours()[TerrainRect::kLeft], location.Grid().RectAt(0, 0));
    EXPECT_EQ(rect->Neighbours()[TerrainRect::kRight], location.Grid().RectAt(2, 0));
    EXPECT_EQ(rect->Neighbours()[TerrainRect::kUp], nullptr);
    EXPECT_EQ(rect->Neighbours()[TerrainRect::kDown], location.Grid().RectAt(1, 1));
    // The two buckets are the bucket tree's top children.
    EXPECT_EQ(location.Grid().BucketTree()->children[0], location.Grid().ObjectBuckets()[0].get());
    EXPECT_EQ(location.Grid().BucketTree()->children[1], location.Grid().ObjectBuckets()[1].get());
    // With two buckets there is no level in between, and the count of two shows that the top node
    // is not in its own list.
    EXPECT_EQ(location.Grid().BucketNodes().size(), 2u);
}

TEST(Grid, BucketRectanglesReachBeyondTheLastSquares) {
    Location location;
    location.CreateGrid(10, 10, 2, 3, 1);
    // Ten squares need four buckets a side, which cover twelve. The last one therefore starts at
    // square 9 and keeps its full width instead of being cut at the grid's edge.
    const GameObjectBucket& last = *location.Grid().GameObjectBuckets().back();
    EXPECT_EQ(last.column, 3);
    EXPECT_EQ(last.row, 3);
    EXPECT_FLOAT_EQ(last.minX, -10 + 9 * 2);
    EXPECT_FLOAT_EQ(last.maxX, -10 + 12 * 2);  // two squares beyond the grid's edge at x = 10
    EXPECT_FLOAT_EQ(last.minZ, -15 + 9 * 3);
    EXPECT_FLOAT_EQ(last.maxZ, -15 + 12 * 3);
    const ObjectBucket& bucket = *location.Grid().ObjectBuckets().back();
    EXPECT_FLOAT_EQ(bucket.minX, last.minX);
    EXPECT_FLOAT_EQ(bucket.boundsMax.z, last.maxZ);
    // Buckets measure 6 by 9 here: (9.5 + 10) / 6 = 3.25 and (14.5 + 15) / 9 = 3.28, so the point
    // falls in column 3, row 3.
    EXPECT_EQ(location.Grid().GameObjectBucketAt(9.5f, 14.5f), &last);
    // The point lies 6.5 before the grid's edge at -10, which is more than the 6 of one bucket.
    EXPECT_EQ(location.Grid().GameObjectBucketAt(-16.5f, 0), nullptr) << "a whole bucket before the origin";
}

TEST(Grid, VerticesAreCentredOnTheOrigin) {
    Location location;
    location.CreateGrid(2, 2, 10, 10, 1);
    // Two squares of 10 make a side of 20, so a vertex stands at its column or row times 10, less
    // half the side.
    const float expected[] = {-10, 0, 10};
    for (int row = 0; row <= 2; ++row) {
        for (int column = 0; column <= 2; ++column) {
            const TerrainVertex* v = location.Grid().VertexAt(column, row);
            EXPECT_EQ(v->position.x, expected[column]);
            EXPECT_EQ(v->position.z, expected[row]);
            EXPECT_EQ(v->groundKey, 1);
        }
    }
    const TerrainVertex* middle = location.Grid().VertexAt(1, 1);
    // Vertices are numbered row by row, three to a row here. The middle one is 4, so its row
    // neighbours are one away and its column neighbours three away; -1 marks a side without a
    // neighbour.
    EXPECT_EQ(middle->leftIndex, 3);
    EXPECT_EQ(middle->upIndex, 1);
    EXPECT_EQ(middle->rightIndex, 5);
    EXPECT_EQ(middle->downIndex, 7);
    EXPECT_EQ(location.Grid().VertexAt(0, 0)->leftIndex, -1);
    EXPECT_EQ(location.Grid().VertexAt(2, 2)->downIndex, -1);
    EXPECT_EQ(location.Grid().BoundsMin().x, -10);
    EXPECT_EQ(location.Grid().BoundsMax().z, 10);
}

TEST(Grid, SizesOutsideTheLimitsLeaveTheGridAsItWas) {
    CapturedLog log;
    Location location;
    location.CreateGrid(3, 2, 10, 10, 1);
    // Sides far above any real location's, and a total the machine holds (a square costs some 1.8 KB).
    for (auto [w, h] : {std::pair{0, 5},
                        {5, -1},
                        {1025, 1},
                        {4096, 4096},
                        {2048, 2048},
                        {1024, 257},
                        {1, 1 << 20},
                        {1 << 30, 1 << 30}}) {
        // Two limits are at work. 1025 x 1 fails on its width alone, while 1024 x 257 fails on its
        // total of 263168 squares. The product of the last pair, 2 to the 60th, does not fit a
        // 32-bit int, so the check must not rely on such a product.
        location.CreateGrid(w, h, 1, 1, 1);
        EXPECT_EQ(location.Grid().NumRectsX(), 3);
        EXPECT_EQ(location.Grid().Rects().size(), 6u);
    }
    // A refusal is reported through the log and not by an exception, as the loop above catches
    // none. The log has to be captured before the first call.
    EXPECT_NE(log.written.find("Location grid of 4096 x 4096 squares refused"), std::string::npos) << log.written;
    // The largest total is 262144 squares, which 1024 x 256 and 512 x 512 both reach exactly; 513
    // x 512 is 512 more.
    EXPECT_TRUE(TerrainGrid::SizeAllowed(1024, 256));
    EXPECT_TRUE(TerrainGrid::SizeAllowed(512, 512));
    EXPECT_FALSE(TerrainGrid::SizeAllowed(513, 512));
    location.CreateGrid(1024, 1, 1, 1, 1);
    EXPECT_EQ(location.Grid().Rects().size(), 1024u);
}

// The quit signal stops a grid build of any size, and no half-built grid stays.
TEST(GridDeathTest, AQuitSignalStopsTheBuild) {
    // The statement runs in a child process, so the raised signal does not reach the test run
    // itself. The handlers must be installed before the raise, or SIGTERM's default action would
    // end the child at once.
    EXPECT_EXIT(
        {
            platform::InstallQuitSignals();
            std::raise(SIGTERM);
            Location location;
            int code = 1;
            try {
                location.CreateGrid(64, 64, 10, 10, 1);
            } catch (const Exception& e) {
                // Exit code 0 needs both the plain error and an empty grid. Code 1 means the build
                // ran through in spite of the signal, and 2 means another error or leftovers in
                // the grid.
                code = e.code == kErrorPlain && location.Grid().Rects().empty() && location.Grid().Vertices().empty()
                           ? 0
                           : 2;
            }
            std::_Exit(code);
        },
        testing::ExitedWithCode(0), "");
}

// Constructing the elements of a large grid takes seconds before any square is made: a quit signal stops
// that too, and what was made so far is destroyed with the block.
struct QuitCountedElement {
    QuitCountedElement() { ++made; }
    ~QuitCountedElement() { ++gone; }
    // Shared by all elements and only ever counted up, so the two are equal once everything that
    // was built has been destroyed again.
    static inline int made = 0, gone = 0;
};

TEST(GridDeathTest, AQuitSignalStopsTheConstructionOfTheElements) {
    using Counted = QuitCountedElement;
    EXPECT_EXIT(
        {
            platform::InstallQuitSignals();
            int code = 1;
            {
                GridBlock<Counted> block;
                block.Build(5000);
                std::raise(SIGTERM);
                try {
                    // The first block of 5000 is built before the signal and must complete; the
                    // signal is then pending when this larger build starts.
                    block.Build(1 << 20);
                } catch (const Exception& e) {
                    // Fewer than 4096 further elements may be made after the signal, so the build
                    // has to look for it at least that often. The exit code adds 10 on failure: 10
                    // for elements not destroyed, 11 for a build that ran through, 12 for another
                    // error or too many elements. The destroyed count is read after the inner
                    // scope has ended the block's life.
                    code = e.code == kErrorPlain && Counted::made < 5000 + 4096 ? 0 : 2;
                }
            }
            std::_Exit(code == 0 && Counted::gone == Counted::made ? 0 : code + 10);
        },
        testing::ExitedWithCode(0), "");
}

TEST(Grid, FreeLeavesAReusableLocation) {
    Location location;
    location.CreateGrid(5, 4, 10, 10, 1);
    auto* object = new GameObject();
    location.Objects()->Add(object);
    // A sound the location plays (its decoded file cached), the location's set being heard.
    SoundSet& sounds = location.Sounds();
    sounds.buffers.push_back(new SoundBuffer());
    sounds.sources.push_back(new SoundSource());
    sounds.sources.back()->id = sounds.nextId = 1;
    // From here the global sound system points into this location's set. Free has to undo that
    // link, or the pointer would outlive the sounds it leads to.
    soundSystem.AttachSoundSet(&sounds, Vector3{}, Vector3{0, 0, -1});
    location.Free();
    EXPECT_EQ(soundSystem.currentSet, nullptr) << "a freed location is not heard";
    EXPECT_TRUE(sounds.sources.empty());
    EXPECT_TRUE(sounds.buffers.empty());
    EXPECT_EQ(sounds.nextId, 0);
    EXPECT_TRUE(location.Grid().Vertices().empty());
    EXPECT_TRUE(location.Grid().Rects().empty());
    EXPECT_TRUE(location.Grid().TerrainNodes().empty());
    EXPECT_TRUE(location.Grid().ObjectBuckets().empty());
    EXPECT_EQ(location.Objects()->Get(GameObjectId(1)), nullptr);
    // The top node itself survives Free, as it is still read here. Its children must be null,
    // since the squares they pointed to are gone.
    for (QuadNode* child : location.Grid().TerrainTree()->children) EXPECT_EQ(child, nullptr);
    // With no terrain left, nothing can stand between a point and the light, so the ray reports no
    // hit.
    EXPECT_FALSE(static_cast<ModelLocation&>(location).RayToLight({0, 1, 0}));
    location.CreateGrid(2, 3, 5, 5, 1);
    EXPECT_EQ(location.Grid().Rects().size(), 6u);
    // Two squares of 5 span 10, centred on the origin, so column 2 stands at 5: the new sizes are
    // used and nothing of the earlier grid remains.
    EXPECT_EQ(location.Grid().VertexAt(2, 3)->position.x, 5);
}

TEST(Grid, EffectsDetailLevels) {
    // Each level maps to a set of bits: 23 is binary 10111 and 31 is 11111, so level 3 lacks only
    // the bit of value 8 that level 4 has.
    const std::pair<int, uint32_t> levels[] = {{1, 0u}, {2, 1u}, {3, 23u}, {4, 31u}};
    for (auto [level, flags] : levels) {
        SetFxDetail(level);
        EXPECT_EQ(fxDetailFlags, flags);
        EXPECT_EQ(GetFxDetail(), level);
    }
    SetFxDetail(2);
    SetFxDetail(7);
    EXPECT_EQ(fxDetailFlags, 1u) << "an unknown level changes nothing";
    fxDetailFlags = 5u;
    // Flags of 5 match none of the four levels. The getter then answers 4 and also writes that
    // level's flags, so reading the level can change the global.
    EXPECT_EQ(GetFxDetail(), 4);
    EXPECT_EQ(fxDetailFlags, 31u);
}

TEST(GridVertex, HeightAndShadowPoint) {
    Location location;
    location.CreateGrid(2, 2, 10, 10, 1);
    location.Grid().SetHeightStep(4);
    TerrainVertex& v = *location.Grid().VertexAt(1, 1);
    v.UpdateHeight();
    EXPECT_EQ(v.shadowX, v.position.x) << "a vertex at height 0 is its own shadow point";
    EXPECT_EQ(v.shadowZ, v.position.z);
    v.heightSteps = 2;
    v.heightKind = 3;
    v.UpdateHeight();
    // The height is the whole steps plus a part set by the kind: 2 steps of 4 make 8, kind 3 adds
    // 3 and kind 2 adds 2.
    EXPECT_FLOAT_EQ(v.position.y, 11);
    v.heightKind = 2;
    v.UpdateHeight();
    EXPECT_FLOAT_EQ(v.position.y, 10);
    // Along the light down to the ground: the light falls toward +x, +z.
    float t = -10 / location.LightDir().y;
    // The vertex stands at x = 0, z = 0, so its shadow point is just the light's direction times
    // t. The light points down, its y is negative, and t is the length at which a fall of 10
    // reaches the ground.
    EXPECT_NEAR(v.shadowX, t * location.LightDir().x, 1e-4);
    EXPECT_NEAR(v.shadowZ, t * location.LightDir().z, 1e-4);
}

TEST(GridVertex, NormalsOnLevelGroundAndAtARaisedCorner) {
    Location location;
    location.CreateGrid(3, 3, 10, 10, 1);
    for (const auto& v : location.Grid().Vertices()) {
        EXPECT_NEAR(v->normal.x, 0, 1e-6);
        EXPECT_NEAR(v->normal.y, 1, 1e-6);
        EXPECT_NEAR(v->normal.z, 0, 1e-6);
    }
    // The corner vertex takes its normal from its one quadrant: right raised by one square.
    TerrainVertex& corner = *location.Grid().VertexAt(0, 0);
    // The height is written straight into the position, because UpdateNormal works from positions.
    // A call of UpdateHeight would replace it with the height taken from the steps.
    location.Grid().VertexAt(1, 0)->position.y = 10;
    corner.UpdateNormal();
    // The quadrant splits into two triangles along the diagonal from this vertex. One tilts with
    // unit normal (-0.577, 0.577, 0.577), the other is level with (0, 1, 0). Their sum (-0.577,
    // 1.577, 0.577) has length 1.776, and dividing by that gives these values.
    EXPECT_NEAR(corner.normal.x, -0.3251f, 1e-3);
    EXPECT_NEAR(corner.normal.y, 0.8881f, 1e-3);
    EXPECT_NEAR(corner.normal.z, 0.3251f, 1e-3);
}

TEST(GridVertex, ColourTakesTheDarkerLightAboveTheFloor) {
    Location location;
    location.CreateGrid(1, 1, 10, 10, 1);
    TerrainVertex& v = *location.Grid().Vertices()[0];
    v.lightFactor = 0.9f;
    v.staticLight = 0.5f;
    v.UpdateColor();
    // The smaller of 0.9 and 0.5 counts, and the light's colour is still white here.
    EXPECT_EQ(v.color, PackColor(0.5f, 0.5f, 0.5f, 1));
    v.staticLight = 0.1f;
    v.UpdateColor();
    EXPECT_EQ(v.color, PackColor(0.25f, 0.25f, 0.25f, 1));
    location.SetLightColor({1, 0, 0.5f});
    v.UpdateColor();
    // The floor of 0.25 is applied before the light's colour, not after: a channel the light lacks
    // stays at 0, and blue at half strength gives 0.125.
    EXPECT_EQ(v.color, PackColor(0.25f, 0, 0.125f, 1));
}

TEST(GridCell, SlotsAndCentres) {
    Location location;
    location.CreateGrid(2, 2, 10, 10, 1);
    // Two squares a side have five half-cells a side, 5 apart. Odd columns and rows fall on square
    // centres, even ones on vertices or on the edges between them.
    TerrainCell& cell = *location.Grid().CellAt(1, 1);
    SceneObject objects[5];
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(cell.AddVertexObject(&objects[i]));
    EXPECT_FALSE(cell.AddVertexObject(&objects[3])) << "three stand on a half-cell";
    EXPECT_FALSE(cell.HasFreeVertexSlot());
    EXPECT_TRUE(cell.RemoveVertexObject(&objects[1]));
    EXPECT_FALSE(cell.RemoveVertexObject(&objects[1]));
    EXPECT_TRUE(cell.HasFreeVertexSlot());
    // Null asks whether any over-object is held at all: false while the slots are empty, true once
    // one is filled. Any other pointer asks for that very object.
    EXPECT_FALSE(cell.HoldsOverObject(nullptr));
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(cell.AddOverObject(&objects[i]));
    EXPECT_FALSE(cell.AddOverObject(&objects[4]));
    EXPECT_TRUE(cell.HoldsOverObject(nullptr));
    EXPECT_TRUE(cell.HoldsOverObject(&objects[2]));
    EXPECT_FALSE(cell.HoldsOverObject(&objects[4]));
    cell.ClearSlots();
    // Two vertex objects and four over-objects were still held, so ClearSlots has to empty both
    // kinds.
    EXPECT_FALSE(cell.HasVertexObject());
    EXPECT_FALSE(cell.HoldsOverObject(nullptr));

    // A square's centre averages its four corners; the last corner's half-cell sits on one vertex.
    location.Grid().VertexAt(0, 0)->position.y = 8;
    location.Grid().VertexAt(1, 0)->position.y = 4;
    cell.Update(false);
    EXPECT_FLOAT_EQ(cell.centre.x, -5);
    // Corner heights 8, 4, 0 and 0 average to 3. Heights written into vertices reach the centre
    // only through Update.
    EXPECT_FLOAT_EQ(cell.centre.y, 3);
    EXPECT_FLOAT_EQ(cell.centre.z, -5);
    TerrainCell& edge = *location.Grid().CellAt(1, 0);
    edge.Update(false);
    // This half-cell lies on the edge between the two raised vertices, so only those count: (8 +
    // 4) / 2.
    EXPECT_FLOAT_EQ(edge.centre.y, 6);
    TerrainCell& last = *location.Grid().CellAt(4, 4);
    EXPECT_FLOAT_EQ(last.centre.x, 10);
    EXPECT_FLOAT_EQ(last.centre.z, 10);
    EXPECT_EQ(location.Grid().CellAt(5, 0), nullptr);
}

// A valley of three squares: the outer vertex columns stand 100 high, so a level ray at height 70 meets
// square 0 at x = -12 and square 2 at x = 12.
void MakeValley(Location& location) {
    location.CreateGrid(3, 1, 10, 10, 1);
    for (int row = 0; row <= 1; ++row) {
        location.Grid().VertexAt(0, row)->position.y = 100;
        location.Grid().VertexAt(3, row)->position.y = 100;
    }
    // Writing vertex positions directly does not tell the tree. The squares must be flagged first
    // and the bounds then renewed from the top; otherwise rays would be tested against the boxes
    // of level ground.
    for (auto& rect : location.Grid().Rects()) rect->FlagBoundsDirty();
    location.Grid().TerrainTree()->UpdateBounds();
}

TEST(GridTree, PickAnswersTheNearerSquareInEitherDirection) {
    Location location;
    MakeValley(location);
    struct {
        Vector3 from, to;
        int square;
        float x;
    } cases[] = {{{-40, 70, 1}, {40, 70, 1}, 0, -12}, {{40, 70, 1}, {-40, 70, 1}, 2, 12}};
    // Each ray crosses both slopes, so finding a hit is not enough; the one nearer to the start
    // must win. That nearer crossing is met from below, as the ray enters the grid under the 100
    // high edge.
    for (const auto& c : cases) {
        Vector3 hit;
        int square = -1, vertex = -1, cell = -1;
        ASSERT_TRUE(location.Grid().Pick(c.from, c.to, &hit, &square, &vertex, &cell, false));
        EXPECT_EQ(square, c.square);
        EXPECT_NEAR(hit.x, c.x, 1e-3);
        // The hit at -12 is 3 from the vertex column at -15 and 7 from the one at -5, so column 0
        // is nearest; the other side mirrors this.
        EXPECT_EQ(location.Grid().Vertices()[static_cast<size_t>(vertex)]->column, c.square == 0 ? 0 : 3);
        // Half-cells are centred every 5 from -15 on: column 1 at -10 is 2 away from the hit,
        // column 0 is 3 away.
        EXPECT_EQ(location.Grid().Cells()[static_cast<size_t>(cell)]->column, c.square == 0 ? 1 : 5);
    }
    Vector3 hit;
    int square = -1;
    // The ray passes above the highest point at 100. A miss leaves the square's number as it was,
    // and the vertex and half-cell answers may be null when not wanted.
    EXPECT_FALSE(location.Grid().Pick({-40, 150, 0}, {40, 150, 0}, &hit, &square, nullptr, nullptr, false));
    EXPECT_EQ(square, -1);
    // Nothing is in view until culled: the visible-only pick finds nothing.
    location.Grid().TerrainTree()->SetCulled(0);
    // At height 50 this ray would cross both slopes, so the miss comes from the visibility of 0
    // set just before.
    EXPECT_FALSE(location.Grid().Pick({-40, 50, 1}, {40, 50, 1}, &hit, &square, nullptr, nullptr, true));
}

TEST(GridTree, SunRaysMatchATestOfEverySquare) {
    Location location;
    location.CreateGrid(12, 12, 10, 10, 1);
    // The fixed seed repeats the same terrain and points on each run of a build. The
    // distributions' results may differ between standard libraries, which is why the counts at the
    // end have wide limits.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> height(0, 60);
    // The factor is 1 in each fourth column and 0 elsewhere, which makes ridges with level ground
    // between them.
    for (auto& v : location.Grid().Vertices()) v->position.y = height(random) * (v->column % 4 == 0);
    for (auto& rect : location.Grid().Rects()) rect->FlagBoundsDirty();
    location.Grid().TerrainTree()->UpdateBounds();
    std::uniform_real_distribution<float> across(-60, 60);
    int shaded = 0;
    for (int i = 0; i < 300; ++i) {
        // The added 0.01 keeps the start off the level ground at height 0, where a hit at the very
        // start would be a matter of rounding.
        Vector3 point{across(random), height(random) * 0.5f + 0.01f, across(random)};
        // The ray runs against the light and, at 100000 long, ends far outside a grid of 120 a
        // side.
        Vector3 end = point - location.LightDir() * 100000.0f;
        bool brute = false;
        for (const auto& rect : location.Grid().Rects()) {
            // Reset for each square, so that a hit found in one cannot hide a farther hit in
            // another: only hit or no hit matters here.
            float nearest = 1e30f;
            Vector3 hit;
            brute |= rect->CollideSegment(point, end, {-1e9f, -1e9f, -1e9f}, {1e9f, 1e9f, 1e9f}, &hit, &nearest);
        }
        EXPECT_EQ(static_cast<ModelLocation&>(location).RayToLight(point), brute)
            << point.x << " " << point.y << " " << point.z;
        shaded += brute;
    }
    // Both answers must occur in fair numbers among the 300 rays; a tree that gave one answer
    // throughout could otherwise pass on one-sided samples.
    EXPECT_GT(shaded, 20);
    EXPECT_LT(shaded, 280);
}

TEST(GridTree, MapPassShowsNothingWithoutTileIcons) {
    Location location;
    location.CreateGrid(4, 4, 10, 10, 1);
    // The call returns 0 although 1 is passed in, and the nodes keep a map visibility of 0, since
    // no tile icons are loaded.
    EXPECT_EQ(location.Grid().TerrainTree()->SetMapCulled(1), 0);
    for (QuadNode* node : location.Grid().TerrainNodes()) EXPECT_EQ(node->mapVisibility, 0);
    location.Grid().TerrainTree()->SetCulled(1);
    for (QuadNode* node : location.Grid().TerrainNodes()) EXPECT_EQ(node->visibility, 1);
    EXPECT_TRUE(location.Grid().Rects()[5]->RevealIcon().shown) << "a square once in view shows on the map";
}

TEST(GridSquare, WalkableUpToNineTenthsOfASquare) {
    Location location;
    location.CreateGrid(2, 1, 10, 10, 1);
    TerrainRect& rect = *location.Grid().Rects()[0];
    location.Grid().VertexAt(0, 0)->position.y = 9;
    // The limit is 0.9 of the side of 10, and a difference of exactly 9 still counts as walkable.
    // The check follows the vertex heights without any update call in between.
    EXPECT_FALSE(rect.IsBlocked());
    location.Grid().VertexAt(0, 0)->position.y = 9.01f;
    EXPECT_TRUE(rect.IsBlocked());
    EXPECT_FALSE(location.Grid().Rects()[1]->IsBlocked());
}

TEST(GridSquare, CornersTakeTheLowestStep) {
    Location location;
    location.CreateGrid(1, 1, 10, 10, 0.2f);
    const int8_t steps[] = {3, 5, 2, 4};
    for (int i = 0; i < 4; ++i) location.Grid().Vertices()[static_cast<size_t>(i)]->heightSteps = steps[i];
    TerrainRect& rect = *location.Grid().Rects()[0];
    // Passing the square's own water flag back leaves it as it is, so only the second value
    // changes.
    rect.SetWater(rect.HasWater(), 4);
    rect.UpdateCorners();
    EXPECT_EQ(rect.MinStep(), 2);
    EXPECT_EQ(rect.MaxStep(), 5);
    // The step is 0.2 of 10, so the lowest corner at 2 steps gives 4. The corners come from the
    // steps, as the vertex positions were never updated; water lies 2.3 steps above that, at 8.6.
    for (const Vector3& corner : rect.GroundCorners()) EXPECT_FLOAT_EQ(corner.y, 4);
    for (const Vector3& corner : rect.WaterCorners()) EXPECT_FLOAT_EQ(corner.y, 4 + 2.3f * 2);
    EXPECT_FLOAT_EQ(rect.GroundCorners()[2].x, 5);
}

TEST(GridSquare, LayerRotationsAndGroundKeyVotes) {
    const float a = 1.0f / 32, b = 31.0f / 32;
    const float expected[5][8] = {{a, a, b, a, b, b, a, b},
                                  {b, a, b, b, a, b, a, a},
                                  {b, b, a, b, a, a, b, a},
                                  {a, b, a, a, b, a, b, b},
                                  {a, a, b, a, b, b, a, b}};
    const int rotations[5] = {0, 1, 2, 3, 9};
    for (int i = 0; i < 5; ++i) {
        float uv[8];
        // Each rotation starts the same round of four corners one corner later. The 9 is not taken
        // modulo four, which would give rotation 1; it falls back to rotation 0.
        TerrainRect::SetLayerRotation(uv, rotations[i]);
        // Exact comparison works here because 1/32 and 31/32 have exact float values.
        for (int k = 0; k < 8; ++k) EXPECT_EQ(uv[k], expected[i][k]) << "rotation " << rotations[i] << " value " << k;
    }

    Location location;
    location.CreateGrid(1, 1, 10, 10, 1);
    const TerrainRect& rect = *location.Grid().Rects()[0];
    struct {
        int keys[4];
        int tileKeys[4];
        int answer;
    } cases[] = {
        {{3, 3, 5, 5}, {0, 0, 0, 0}, 3},
        {{7, 2, 9, 4}, {0, 0, 0, 0}, 2},
        {{1, 1, 1, 6}, {6, 6, 0, 0}, 6},  // the tile's key stands in for the vertex's
    };
    for (const auto& c : cases) {
        for (int i = 0; i < 4; ++i) {
            TerrainVertex& v = *location.Grid().Vertices()[static_cast<size_t>(rect.Corners()[i])];
            v.groundKey = c.keys[i];
            v.tileGroundKey = c.tileKeys[i];
        }
        // The most frequent key wins, and the lowest one on a tie: 3 3 5 5 gives 3, and four
        // different keys give 2. A tile key of 0 means none; in the last case 6 6 1 6 is what gets
        // counted.
        EXPECT_EQ(rect.GroundKey(), c.answer);
    }
}

TEST(GridVertex, ShadowFromTheTerrainAndSurroundingsAfterAHeightChange) {
    Location location;
    location.CreateGrid(4, 4, 10, 10, 1);
    location.Grid().SetHeightStep(10);
    // A wall along the sun's side (the light falls toward +x, +z): column 0 rises 100.
    for (int row = 0; row <= 4; ++row) {
        TerrainVertex& v = *location.Grid().VertexAt(0, row);
        v.heightSteps = 10;
        v.UpdateHeight();
        // Passes the new height on to the squares and half-cells around the vertex. It has to run
        // before UpdateBounds below, and the shadow rays in turn need those renewed bounds.
        v.UpdateSurroundings(false);
    }
    EXPECT_EQ(location.Grid().RectAt(0, 2)->MaxStep(), 10);
    EXPECT_EQ(location.Grid().RectAt(0, 2)->MinStep(), 0);
    EXPECT_FLOAT_EQ(location.Grid().CellAt(0, 3)->centre.y, 100) << "the half-cells over the vertex follow it";
    // The centre of the square between columns 0 and 1: two corners at 100 and two at 0.
    EXPECT_FLOAT_EQ(location.Grid().CellAt(1, 3)->centre.y, 50);
    location.Grid().TerrainTree()->UpdateBounds();

    TerrainVertex& shaded = *location.Grid().VertexAt(2, 4);
    TerrainVertex& lit = *location.Grid().VertexAt(2, 0);  // the sun comes from beyond the grid's near edge
    shaded.ComputeShadow(location.LightDir(), 0.5f, nullptr);
    lit.ComputeShadow(location.LightDir(), 0.5f, nullptr);
    // The second argument is the light a shaded vertex is left with; one in the sun gets 1. This
    // vertex at x = 0, z = 20 looks back toward -x, -z and meets the wall, while the other leaves
    // the grid at once.
    EXPECT_EQ(shaded.staticLight, 0.5f);
    EXPECT_EQ(lit.staticLight, 1.0f);
    shaded.ComputeShadow(location.LightDir(), 0, nullptr);
    EXPECT_EQ(shaded.staticLight, 0.0f);
    // ComputeShadow renews the colour too, and there the floor of 0.25 applies although the stored
    // light is 0.
    EXPECT_EQ(shaded.color, PackColor(0.25f, 0.25f, 0.25f, 1)) << "never darker than the lowest light";
}

TEST(GridSquare, MapFramesLieOverTheBorderSquaresTurnedOutward) {
    Location location;
    location.CreateGrid(4, 3, 10, 10, 1);
    struct {
        int column, row;
        bool corner;
        // Edge frames turn by side: right 0, bottom 90, left 180, top -90. Corner frames use
        // another texture with angles of their own.
        float angle;
    } cases[] = {{0, 0, true, 180},  {3, 0, true, -90},  {0, 2, true, 90},  {3, 2, true, 0},
                 {0, 1, false, 180}, {1, 0, false, -90}, {2, 2, false, 90}, {3, 1, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << ", " << c.row);
        const TerrainRect& rect = *location.Grid().RectAt(c.column, c.row);
        ASSERT_NE(rect.Frame(), nullptr);
        EXPECT_EQ(rect.Frame()->cornerTexture, c.corner);
        EXPECT_EQ(rect.Frame()->angle, c.angle);
        // The quad covers the square: its corners are the square's, each once.
        int seen = 0;
        for (const Vector3& corner : rect.Frame()->corners) {
            for (int i = 0; i < 4; ++i) {
                const Vector3& v = location.Grid().Vertices()[static_cast<size_t>(rect.Corners()[i])]->position;
                if (std::fabs(corner.x - v.x) < 1e-3f && std::fabs(corner.z - v.z) < 1e-3f) seen |= 1 << i;
            }
        }
        // One bit for each corner of the square, 1 + 2 + 4 + 8. As the frame has just four
        // corners, all bits set means none of them is doubled.
        EXPECT_EQ(seen, 15);
    }
    EXPECT_EQ(location.Grid().RectAt(1, 1)->Frame(), nullptr);
    location.Grid().RectAt(0, 0)->SetRevealed(true);
    EXPECT_TRUE(location.Grid().RectAt(0, 0)->Frame()->shown);
}

// The vector owns the object and the caller gets a plain pointer. Growth of the vector moves only
// the owning pointers, so addresses handed out earlier stay valid as long as the vector lives.
GameObject* WithId(std::vector<std::unique_ptr<GameObject>>& keep, int32_t id) {
    keep.push_back(std::make_unique<GameObject>());
    keep.back()->id = GameObjectId(id);
    return keep.back().get();
}

TEST(GridLists, IdOrderNoDoublesNoNegativeIds) {
    std::vector<std::unique_ptr<GameObject>> keep;
    TerrainRect rect;
    GameObject* a = WithId(keep, 7);
    GameObject* b = WithId(keep, 2);
    GameObject* c = WithId(keep, 5);
    // Added as 7, 2, 5 and expected as 2, 5, 7: the list is kept sorted on insertion, with no
    // separate sorting call.
    for (GameObject* o : {a, b, c}) EXPECT_TRUE(rect.AddGameObject(o));
    EXPECT_FALSE(rect.AddGameObject(c));
    EXPECT_FALSE(rect.AddGameObject(WithId(keep, -1)));
    ASSERT_EQ(rect.GameObjects().size(), 3u);
    EXPECT_EQ(rect.GameObjects()[0], b);
    EXPECT_EQ(rect.GameObjects()[1], c);
    EXPECT_EQ(rect.GameObjects()[2], a);
    EXPECT_TRUE(rect.RemoveGameObject(c));
    EXPECT_FALSE(rect.RemoveGameObject(c));
    EXPECT_EQ(rect.GameObjects().size(), 2u);

    // Two buckets sharing an object merge into one sorted list without doubles, through the filter.
    GameObjectBucket one, two;
    one.Add(a);
    one.Add(b);
    two.Add(b);
    two.Add(c);
    std::vector<GameObject*> list;
    auto all = [](const GameObject*) { return true; };
    one.CollectGameObjects(list, all);
    // The second call merges into what the first one left, 2 and 7. Object 2 is in both buckets
    // and must stay single, while 5 goes between them.
    two.CollectGameObjects(list, all);
    EXPECT_EQ(list, (std::vector<GameObject*>{b, c, a}));
    std::vector<GameObject*> filtered;
    two.CollectGameObjects(filtered, [c](const GameObject* o) { return o != c; });
    EXPECT_EQ(filtered, (std::vector<GameObject*>{b}));

    // Placed objects go by their location number.
    ObjectBucket bucket;
    SceneObject first, second;
    first.number = 3;
    second.number = 1;
    EXPECT_TRUE(bucket.Add(&first));
    EXPECT_TRUE(bucket.Add(&second));
    EXPECT_FALSE(bucket.Add(&second));
    EXPECT_EQ(bucket.objects.front(), &second);
}

TEST(GridLists, GameObjectsAreFiledUnderTheSquaresAndBucketsOfTheirBox) {
    Location location;
    location.CreateGrid(6, 6, 10, 10, 1);
    std::vector<std::unique_ptr<GameObject>> keep;
    GameObject* object = WithId(keep, 4);
    // The grid starts at -30, so x from -15 to -5 gives columns 1.5 to 2.5, cut to 1 and 2.
    // Buckets are 30 wide: -15 falls in the first, 5 in the second.
    location.Filing().AddGameObjectToRects(object, -15, -25, -5, -25);   // squares 1 and 2 of row 0
    location.Filing().AddGameObjectToBuckets(object, -15, -25, 5, -25);  // buckets 0 and 1
    EXPECT_EQ(location.Grid().RectAt(0, 0)->GameObjects().size(), 0u);
    EXPECT_EQ(location.Grid().RectAt(1, 0)->GameObjects().size(), 1u);
    EXPECT_EQ(location.Grid().RectAt(2, 0)->GameObjects().size(), 1u);
    EXPECT_EQ(location.Grid().RectAt(3, 0)->GameObjects().size(), 0u);
    EXPECT_EQ(location.Grid().GameObjectBuckets()[0]->gameObjects.size(), 1u);
    EXPECT_EQ(location.Grid().GameObjectBuckets()[1]->gameObjects.size(), 1u);
    // Moving refiles it; removal empties every square it was in.
    location.Filing().AddGameObjectToRects(object, 25, 25, 100, 100);
    EXPECT_EQ(location.Grid().RectAt(1, 0)->GameObjects().size(), 0u);
    // The box reaches to 100, far past the edge at 30, and is cut to the last square; (25 + 30) /
    // 10 also gives column 5.
    EXPECT_EQ(location.Grid().RectAt(5, 5)->GameObjects().size(), 1u);
    // Removal gets no box, only the object, so the caller need not know where it was filed.
    location.Filing().RemoveGameObjectFromRects(object);
    location.Filing().RemoveGameObjectFromBuckets(object);
    for (const auto& rect : location.Grid().Rects()) EXPECT_TRUE(rect->GameObjects().empty());
    for (const auto& bucket : location.Grid().GameObjectBuckets()) EXPECT_TRUE(bucket->gameObjects.empty());
}

}  // namespace

namespace {

class GridCullTest : public devtest::SceneDeviceTest {};

TEST_F(GridCullTest, InsideBlocksSetTheirSquaresAndOutsideBlocksLeaveThemAlone) {
    Location location;
    location.CreateGrid(32, 32, 10, 10, 1);
    // A value that differs from 0, 1 and 2, the outcomes counted below. A node that still holds it
    // was not reached by Cull, which is why it is set on the whole tree first.
    const int untouched = 7;
    location.Grid().TerrainTree()->SetCulled(untouched);
    location.Grid().TerrainTree()->Cull();
    int inside = 0, outside = 0, partly = 0;
    for (QuadNode* node : location.Grid().TerrainNodes()) {
        // The parent is read without a check, so each listed node must have one. Under an outside
        // parent (0) Cull does not descend and the old value stays; under an inside one (1) the
        // value is handed down without a test of its own.
        int parent = node->pParent->visibility;
        if (parent == 0) {
            EXPECT_EQ(node->visibility, untouched);
        } else if (parent == 1) {
            EXPECT_EQ(node->visibility, 1);
        }
        inside += node->visibility == 1;
        outside += node->visibility == 0;
        partly += node->visibility == 2;
    }
    // Without these three counts the conditions in the loop could pass with hardly anything
    // checked.
    EXPECT_GT(inside, 0);
    EXPECT_GT(outside, 0);
    EXPECT_GT(partly, 0);
    EXPECT_NE(location.Grid().RectAtPoint(1, 1)->visibility, 0);
    // The point lies in the grid's first square, as the grid reaches from -160 to 160. It may hold
    // 0 or still the preset value, so only full view is ruled out.
    EXPECT_NE(location.Grid().RectAtPoint(-155, -155)->visibility, 1);

    // A fresh grid: squares show on the map from their first time in view.
    location.CreateGrid(32, 32, 10, 10, 1);
    // The grid was rebuilt because a square once shown stays shown, and the earlier passes could
    // already have revealed some. This time only Cull runs, without a preset.
    location.Grid().TerrainTree()->Cull();
    EXPECT_TRUE(location.Grid().RectAtPoint(1, 1)->RevealIcon().shown);
    EXPECT_FALSE(location.Grid().RectAtPoint(-155, -155)->RevealIcon().shown);
}

}  // namespace
