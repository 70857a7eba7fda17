// Height edits of single vertices and the ramps between two levels: which blocks take a ramp, the kinds
// its vertices get, ramps meeting ramps, removal over connected ramps, and heights that stop at the byte's
// ends.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/Console.h"
#include "location/Location.h"

namespace {

// A grid of 6 x 6 squares (7 x 7 vertices) of 10, a height step of 20.
class RampsTest : public ::testing::Test {
protected:
    static constexpr int kSide = 7;

    void SetUp() override { location.CreateGrid(6, 6, 10, 10, 2); }

    // Heights as seven rows of seven digits ('0'..'9'; '-' for -1).
    void SetHeights(const std::vector<std::string>& rows) {
        for (int r = 0; r < kSide; ++r)
            for (int c = 0; c < kSide; ++c) {
                const char ch = rows[static_cast<size_t>(r)][static_cast<size_t>(c)];
                Vertex(c, r).heightSteps = static_cast<int8_t>(ch == '-' ? -1 : ch - '0');
                Vertex(c, r).UpdateHeight();
            }
        for (auto& rect : location.Grid().Rects()) rect->UpdateCorners();
    }
    // Kinds as seven rows: '.' none, else the kind's digit.
    std::vector<std::string> Kinds() {
        std::vector<std::string> rows;
        for (int r = 0; r < kSide; ++r) {
            std::string row;
            for (int c = 0; c < kSide; ++c) {
                const int kind = Vertex(c, r).heightKind;
                row += kind < 0 ? '.' : static_cast<char>('0' + kind);
            }
            rows.push_back(row);
        }
        return rows;
    }
    TerrainVertex& Vertex(int c, int r) { return *location.Grid().VertexAt(c, r); }
    static int Index(int c, int r) { return r * kSide + c; }

    Location location;
};

TEST_F(RampsTest, RampsAreBuiltOnlyOnBlocksOneStepHighWithAdjacentHighSides) {
    struct Case {
        const char* what;
        std::vector<std::string> heights;
        int column, row;
        bool built;
        std::vector<std::string> kinds;  // afterwards
    };
    const std::vector<std::string> none(kSide, ".......");
    const Case cases[] = {
        {"straight, high on +x",
         {"0000000", "0000000", "0001000", "0001000", "0001000", "0000000", "0000000"},
         2,
         3,
         true,
         {".......", ".......", ".004...", ".124...", ".004...", ".......", "......."}},
        {"straight, high on -z",
         {"0000000", "0000000", "0011100", "0000000", "0000000", "0000000", "0000000"},
         3,
         3,
         true,
         {".......", ".......", "..444..", "..020..", "..010..", ".......", "......."}},
        {"the high line may stand partly low",
         {"0000000", "0000000", "0000000", "0001000", "0001000", "0000000", "0000000"},
         2,
         3,
         true,
         {".......", ".......", ".000...", ".124...", ".004...", ".......", "......."}},
        {"corner, high on -x and -z: dx = dz = 1, the far corner untouched",
         {"0000000", "0000000", "0111100", "0100000", "0100000", "0100000", "0000000"},
         2,
         3,
         true,
         {".......", ".......", ".4444..", ".4320..", ".4210..", ".400...", "......."}},
        {"corner, high on +x and +z: dx = dz = 2",
         {"0000000", "0000000", "0000100", "0000100", "0111100", "0000000", "0000000"},
         3,
         3,
         true,
         {".......", "..000..", ".0124..", ".0234..", ".4444..", ".......", "......."}},
        {"a vertex on the border",
         {"1000000", "0000000", "0000000", "0000000", "0000000", "0000000", "0000000"},
         0,
         3,
         false,
         none},
        {"two steps in the block",
         {"0000000", "0000000", "0002000", "0001000", "0001000", "0000000", "0000000"},
         2,
         3,
         false,
         none},
        {"a ridge: high on -x and +x",
         {"0000000", "0000000", "0101000", "0101000", "0101000", "0000000", "0000000"},
         2,
         3,
         false,
         none},
        {"three high sides",
         {"0000000", "0000000", "0111000", "0101000", "0111000", "0000000", "0000000"},
         2,
         3,
         false,
         none},
        {"no high side",
         {"0000000", "0000000", "0000000", "0000000", "0000000", "0000000", "0000000"},
         2,
         3,
         false,
         none},
        {"straight with a high vertex off the high line",
         {"0000000", "0000000", "0101000", "0001000", "0001000", "0000000", "0000000"},
         2,
         3,
         false,
         none},
        {"corner whose 4 x 4 block leaves the grid",
         {"0000000", "0000000", "0000111", "0000100", "0000100", "0000000", "0000000"},
         5,
         3,
         false,
         none},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        location.Free();
        location.CreateGrid(6, 6, 10, 10, 2);
        SetHeights(k.heights);
        EXPECT_EQ(location.Ramps().MakeRamp(Index(k.column, k.row), 7, false), k.built);
        EXPECT_EQ(Kinds(), k.kinds);
        if (k.built) {
            // The centre is drawn half a step higher (straight) or three quarters (corner); its key is set.
            const TerrainVertex& centre = Vertex(k.column, k.row);
            const float step = location.Grid().HeightStep();
            const float extra = centre.heightKind == 2 ? 0.5f : 0.75f;
            EXPECT_FLOAT_EQ(centre.position.y, (centre.heightSteps + extra) * step);
            EXPECT_EQ(centre.heightMode, 7);
        }
    }
}

TEST_F(RampsTest, ARampNextToAnotherIsBuiltOnlyWhereTheSharedKindsAgree) {
    // Straight ramps side by side down one long scarp share their top and foot rows.
    const std::vector<std::string> scarp = {"0000000", "0000000", "0000000", "0000000",
                                            "1111111", "0000000", "0000000"};
    SetHeights(scarp);
    ASSERT_TRUE(location.Ramps().MakeRamp(Index(2, 3), 1, false));
    ASSERT_TRUE(location.Ramps().MakeRamp(Index(4, 3), 1, false));
    EXPECT_EQ(Kinds(),
              (std::vector<std::string>{".......", ".......", ".01010.", ".02020.", ".44444.", ".......", "......."}));
    // One between them: its plain vertices keep the neighbours' kinds, its own kinds agree.
    ASSERT_TRUE(location.Ramps().MakeRamp(Index(3, 3), 1, false));
    EXPECT_EQ(Kinds(),
              (std::vector<std::string>{".......", ".......", ".01110.", ".02220.", ".44444.", ".......", "......."}));

    // Where another ramp's foot stands on the planned middle the ramp is refused and nothing changes.
    location.Free();
    location.CreateGrid(6, 6, 10, 10, 2);
    SetHeights(scarp);
    Vertex(4, 3).heightKind = 1;
    const std::vector<std::string> before = Kinds();
    EXPECT_FALSE(location.Ramps().MakeRamp(Index(4, 3), 1, false));
    EXPECT_EQ(Kinds(), before);
}

TEST_F(RampsTest, ClearingARampTakesTheKindsOfEveryConnectedRamp) {
    SetHeights({"0000000", "0000000", "0000000", "0000000", "1111111", "0000000", "0000000"});
    ASSERT_TRUE(location.Ramps().MakeRamp(Index(1, 3), 3, false));
    ASSERT_TRUE(location.Ramps().MakeRamp(Index(3, 3), 3, false));
    // A kind that no row or column of kinded vertices joins to them stays.
    Vertex(5, 1).heightKind = 2;
    EXPECT_FLOAT_EQ(Vertex(3, 3).position.y, 0.5f * location.Grid().HeightStep());

    // Clearing from a vertex without a kind does nothing.
    location.Ramps().ClearRamp(Index(0, 0), false);
    EXPECT_EQ(Vertex(3, 3).heightKind, 2);

    // A raised middle without a model key (as a file can give it) must still come down with its kind.
    Vertex(3, 3).heightMode = 0;
    location.Ramps().ClearRamp(Index(1, 3), false);
    EXPECT_EQ(Kinds(),
              (std::vector<std::string>{".......", ".....2.", ".......", ".......", ".......", ".......", "......."}));
    // The middle came down with its kind.
    EXPECT_FLOAT_EQ(Vertex(3, 3).position.y, 0.0f);
    // Out of the grid: nothing.
    location.Ramps().ClearRamp(-1, false);
    location.Ramps().ClearRamp(kSide * kSide, false);
}

TEST_F(RampsTest, HeightStepsStopAtTheEndsOfTheirByteWithAConsoleLine) {
    Console testConsole;
    Console* previous = console;
    console = &testConsole;
    console->Init(16, 4096);
    struct Case {
        int start, delta, expected;
        bool cut;
    } cases[] = {
        {127, 1, 127, true},      {-128, -1, -128, true},  {100, 50, 127, true},
        {-100, -200, -128, true}, {3, INT_MAX, 127, true}, {-3, INT_MIN, -128, true},
        {0, 5, 5, false},         {126, 1, 127, false},    {5, -5, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.start << " + " << k.delta);
        Vertex(3, 3).heightSteps = static_cast<int8_t>(k.start);
        const int lines = console->NumLines();
        location.Ramps().ChangeVertexHeight(Index(3, 3), k.delta, 9, false);
        EXPECT_EQ(Vertex(3, 3).heightSteps, k.expected);
        EXPECT_FLOAT_EQ(Vertex(3, 3).position.y, k.expected * location.Grid().HeightStep());
        EXPECT_EQ(Vertex(3, 3).heightMode, 9);
        EXPECT_EQ(console->NumLines(), lines + (k.cut ? 1 : 0));
        if (k.cut) {
            EXPECT_NE(std::strstr(console->Line(0), "height steps"), nullptr);
        }
        // The squares round it follow.
        EXPECT_EQ(location.Grid().RectAt(2, 2)->MaxStep(), std::max(k.expected, 0));
    }
    // Outside the vertices nothing happens.
    location.Ramps().ChangeVertexHeight(-1, 1, 0, false);
    location.Ramps().ChangeVertexHeight(kSide * kSide, 1, 0, false);
    testConsole.Free();
    console = previous;
}

}  // namespace
