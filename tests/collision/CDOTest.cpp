/*
 * Builds small prisms from drawn outlines, then checks their geometry, ray hits, file format, save
 * paths and script functions. An object goes from outline edges to triangles with BuildPreview, to
 * walls and caps with MakePrism, and to something a ray can hit with BuildCollisionModel, in that
 * order. File tests either save such objects and load them back or assemble records byte by byte
 * and damage single fields. Loading, saving and the script functions work on the global cdoList,
 * so these tests clear it around their work, while pure ray tests use a CDOList of their own.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <utility>

#include "coldet/ColDet.h"
#include "collision/Area.h"
#include "collision/CDO.h"
#include "collision/CollisionTestUtil.h"
#include "script/ScriptErrorLog.h"
#include "script/ScriptHooks.h"
#include "support/CapturedLog.h"
#include "support/ScriptTestFixture.h"

namespace {

// A prism drawn as the block editor does: a square outline, triangulated, turned into the object.
std::unique_ptr<CDO> SquarePrism(float x0, float z0, float size, const char* name) {
    auto object = std::make_unique<CDO>();
    Area* outline = object->GetOutline();
    // The corners run along +x and then towards -z, which keeps the interior on the left of each
    // edge. The fill depends on this direction: the same square drawn the other way round yields
    // no triangles, and MakePrism would have nothing to extrude.
    const Vector3 c[4] = {{x0, 0, z0}, {x0 + size, 0, z0}, {x0 + size, 0, z0 - size}, {x0, 0, z0 - size}};
    for (int i = 0; i < 4; ++i) outline->AddEditEdge(c[i], c[(i + 1) % 4], false);
    // MakePrism works from the outline's triangles, so the edges must be triangulated first.
    outline->BuildPreview();
    EXPECT_TRUE(object->MakePrism());
    object->SetName(name);
    // Rays test the built model and not the walls and caps themselves, so an object without this
    // step is never hit.
    object->BuildCollisionModel();
    return object;
}

// Compares what a file record carries; the disabled flag and the collision model are left out.
// Coordinates are compared exactly, because floats stored as raw bytes must come back bit for bit.
// A count mismatch ends only the lambda it occurs in, so the remaining lists are still compared.
void ExpectSameObject(const CDO& a, const CDO& b) {
    auto same16 = [](const GrowArray<int16_t>& x, const GrowArray<int16_t>& y) {
        ASSERT_EQ(x.Count(), y.Count());
        for (int i = 0; i < x.Count(); ++i) EXPECT_EQ(x[i], y[i]);
    };
    auto samePoints = [](const GrowArray<Vector3>& x, const GrowArray<Vector3>& y) {
        ASSERT_EQ(x.Count(), y.Count());
        for (int i = 0; i < x.Count(); ++i) {
            EXPECT_EQ(x[i].x, y[i].x);
            EXPECT_EQ(x[i].y, y[i].y);
            EXPECT_EQ(x[i].z, y[i].z);
        }
    };
    same16(a.walls, b.walls);
    same16(a.capEdges, b.capEdges);
    same16(a.caps, b.caps);
    samePoints(a.bottom, b.bottom);
    samePoints(a.top, b.top);
    EXPECT_EQ(a.bottomCap, b.bottomCap);
    EXPECT_EQ(a.topCap, b.topCap);
    EXPECT_STREQ(a.name, b.name);
}

// One record by hand: a single wall between two vertices.
Bytes WallRecord(bool withName, const std::string& name, int16_t j = 1) {
    Bytes b;
    // The first field holds the number of wall indices, here 2 for one pair, with bit 0x40000000
    // added when a name follows the record. The pair is 0 and j, so j = 1 is valid with the two
    // vertices below, while 2 or -1 is out of range.
    b.I32(2 | (withName ? 0x40000000 : 0)).I16(0).I16(j);
    // Two zero counts: no cap edges and no cap triangles.
    b.I32(0).I32(0);
    // Two bottom points at y = 0, then the two top points at y = 5, each list with its own count
    // in front. A reader has to find both counts equal.
    b.I32(2).F32(0).F32(0).F32(0).F32(1).F32(0).F32(0);
    b.I32(2).F32(0).F32(5).F32(0).F32(1).F32(5).F32(0);
    // The bottom cap is off and the top cap on.
    b.U8(0).U8(1);
    // The stored length includes the terminating zero, so "ok" is written as 3 followed by three
    // bytes.
    if (withName) b.I32(static_cast<int32_t>(name.size() + 1)).Text(name.c_str(), name.size() + 1);
    return b;
}

}  // namespace

TEST_F(CollisionTest, OutlineBecomesAPrism) {
    auto object = SquarePrism(0, 0, 4, "box");
    // A successful MakePrism gives up the outline, so a pointer from an earlier GetOutline must
    // not be used afterwards.
    EXPECT_EQ(object->pOutline, nullptr);
    ASSERT_EQ(object->bottom.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(object->top[i].x, object->bottom[i].x);
        EXPECT_EQ(object->top[i].y, object->bottom[i].y + 10);
    }
    // Walls are index pairs: 4 sides times 2 indices. Caps are index triples: 2 triangles times 3
    // indices make the 6 below.
    EXPECT_EQ(object->walls.Count(), 8);     // the four sides
    EXPECT_EQ(object->capEdges.Count(), 4);  // the diagonal, from both triangles
    EXPECT_EQ(object->caps.Count(), 6);
    ASSERT_NE(object->pColModel, nullptr);

    CDOList list;
    list.objects.push_back(std::move(object));
    Vector3 hit;
    ASSERT_TRUE(list.RayCollision({-5, 3, -2}, {10, 3, -2}, &hit, true));  // a wall, from outside
    EXPECT_FLOAT_EQ(hit.x, 0);
    ASSERT_TRUE(list.RayCollision({2, 30, -2}, {2, -30, -2}, &hit, true));  // the top cap
    EXPECT_FLOAT_EQ(hit.y, 10);
    // The model is rebuilt after the cap flags change. With the top open, the same downward ray
    // passes y = 10 and stops at the bottom cap at y = 0.
    list.objects[0]->topCap = 0;
    list.objects[0]->bottomCap = 1;
    list.objects[0]->BuildCollisionModel();
    ASSERT_TRUE(list.RayCollision({2, 30, -2}, {2, -30, -2}, &hit, true));
    EXPECT_FLOAT_EQ(hit.y, 0);

    CDO empty;
    EXPECT_FALSE(empty.MakePrism());  // nothing outlined
    // GetOutline creates an outline with no edges or triangles, which is refused just like having
    // no outline.
    empty.GetOutline();
    EXPECT_FALSE(empty.MakePrism());
}

TEST_F(CollisionTest, CDORayCollisionNearestEnabledAndWithinTheSegment) {
    CDOList list;
    // The farther prism is put first, so a search that stops at the first object hit gives a
    // different answer from one that looks for the nearest. Along the ray at z = -1, "far" spans x
    // 10 to 12 and "near" x 4 to 6.
    list.objects.push_back(SquarePrism(10, 0, 2, "far"));
    list.objects.push_back(SquarePrism(4, 0, 2, "near"));
    list.objects.push_back(std::make_unique<CDO>());  // no walls: no model, whatever its caps
    list.objects.back()->bottom.Append({0, 0, 0});
    list.objects.back()->BuildCollisionModel();
    EXPECT_EQ(list.objects.back()->pColModel, nullptr);
    Vector3 hit;
    const Vector3 origin{0, 1, -1}, target{20, 1, -1};
    ASSERT_TRUE(list.RayCollision(origin, target, &hit, true));
    EXPECT_FLOAT_EQ(hit.x, 4);
    // The flag takes effect at the next query without rebuilding the model.
    list.Find("near")->disabled = 1;
    ASSERT_TRUE(list.RayCollision(origin, target, &hit, true));
    EXPECT_FLOAT_EQ(hit.x, 10);
    list.Find("near")->disabled = 0;
    ASSERT_TRUE(list.RayCollision(origin, target, &hit, false));  // a hit of the first object in the list
    // Without the nearest search, either wall of "far" that the ray crosses is a valid answer, but
    // "near" at 4 is not, as it comes later in the list.
    EXPECT_TRUE(hit.x == 10 || hit.x == 12) << hit.x;
    EXPECT_FALSE(list.RayCollision(origin, {3.9f, 1, -1}, &hit, true));  // ends before the first
    // A segment of zero length has no direction and hits nothing.
    EXPECT_FALSE(list.RayCollision(origin, origin, &hit, true));
    EXPECT_EQ(list.Find("NEAR"), nullptr);  // exact names
}

TEST_F(CollisionTest, CDOListFileRoundTripAndNames) {
    cdoList.Clear();
    cdoList.objects.push_back(SquarePrism(0, 0, 4, "first"));
    cdoList.objects.push_back(SquarePrism(8, 0, 2, ""));
    // Differs from the first object, so a reader that dropped the flag or mixed up the two caps
    // would be noticed. The empty name covers the other special case.
    cdoList.objects.back()->bottomCap = 1;
    std::string written;
    ASSERT_TRUE(SaveCDOFile("data\\cdo.dat", &written));
    EXPECT_TRUE(std::filesystem::exists("data/cdo.dat"));
    EXPECT_FALSE(std::filesystem::exists("data/cdo.dat.tmp"));
    // The originals are moved out before loading, which replaces the contents of cdoList; they
    // stay alive here for the comparison.
    std::vector<std::unique_ptr<CDO>> saved = std::move(cdoList.objects);

    LoadCDOFile("data\\cdo.dat");
    ASSERT_EQ(cdoList.objects.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        ExpectSameObject(*saved[i], *cdoList.objects[i]);
        EXPECT_NE(cdoList.objects[i]->pColModel, nullptr);
    }
    // What was read writes the same bytes again.
    std::string first = ScratchDirectory::Read("data/cdo.dat");
    // The path result is optional; null means the caller does not want it.
    ASSERT_TRUE(SaveCDOFile("data\\cdo.dat", nullptr));
    EXPECT_EQ(ScratchDirectory::Read("data/cdo.dat"), first);

    // Without the name bit the name is empty; a long name is cut to 31 characters.
    std::string longName(40, 'n');
    Bytes file;
    file.I32(2);
    // WallRecord runs twice in the statement, once for the pointer and once for the size. Both
    // temporaries live until the statement ends and hold equal bytes, so the pair matches.
    file.Raw(WallRecord(false, "").data.data(), WallRecord(false, "").data.size());
    file.Raw(WallRecord(true, longName).data.data(), WallRecord(true, longName).data.size());
    ScratchDirectory::Write("data/hand.dat", file.data);
    LoadCDOFile("data\\hand.dat");
    ASSERT_EQ(cdoList.objects.size(), 2u);
    EXPECT_STREQ(cdoList.objects[0]->name, "");
    // The record stores length 41 for 40 letters and the zero. The reader must still consume the
    // full text while keeping only 31 letters.
    EXPECT_EQ(std::string(cdoList.objects[1]->name), longName.substr(0, 31));
    EXPECT_EQ(cdoList.objects[1]->topCap, 1);
    LoadCDOFile("data\\missing.dat");
    EXPECT_TRUE(cdoList.objects.empty());
    cdoList.Clear();
}

// Damage anywhere in a file must leave no objects at all, not even those already in the list. Each
// bad file starts from a record that loads correctly, which the end of the test confirms, so the
// damage alone explains the refusal.
TEST_F(CollisionTest, DamagedCDOFilesGiveAnEmptyList) {
    auto record = [](Bytes b) { return Bytes().I32(1).Raw(b.data.data(), b.data.size()).data; };
    std::string good = record(WallRecord(true, "ok"));
    // Overwrites four bytes in a copy. Offset 0 is the record count and offset 4 the first
    // record's wall count together with its name bit. Writing 3 there therefore clears the name
    // bit as well.
    auto patched = [&](size_t offset, int32_t value) {
        std::string b = good;
        std::memcpy(b.data() + offset, &value, 4);
        return b;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The top count lies at offset 48: six 4-byte fields up to the bottom points, then 24 bytes
    // for those two points. The name length lies 7 bytes before the end, as "ok" with its zero
    // takes 3 and the length itself 4.
    std::vector<Case> cases = {
        {"wall index past the vertices", record(WallRecord(true, "x", 2))},
        {"negative wall index", record(WallRecord(true, "x", -1))},
        {"odd wall count", patched(4, 3)},
        {"negative wall count", patched(4, -2)},
        {"huge record count", patched(0, 0x7fffffff)},
        {"negative record count", patched(0, -1)},
        {"bottom and top counts differ", patched(4 + 4 + 4 + 4 + 4 + 4 + 24, 1)},
        {"negative name length", patched(static_cast<size_t>(good.size()) - 3 - 4, -5)},
        {"huge name length", patched(static_cast<size_t>(good.size()) - 3 - 4, 1000)},
    };
    // The good file has 85 bytes, so this cuts at 0, 5 and so on up to 80, covering an empty file
    // and breaks inside counts, points and the name.
    for (size_t length = 0; length < good.size(); length += 5) cases.push_back({"cut short", good.substr(0, length)});
    ASSERT_NE(good.size(), 0u);
    for (const Case& k : cases) {
        // The console is emptied for each case; otherwise the message of the previous case would
        // satisfy the check below.
        testConsole.Free();
        testConsole.Init(256, 16384);
        // An object is present before the load, so an empty list afterwards shows that the failed
        // load cleared it.
        cdoList.objects.push_back(std::make_unique<CDO>());
        ScratchDirectory::Write("data/bad.dat", k.bytes);
        LoadCDOFile("data\\bad.dat");
        EXPECT_TRUE(cdoList.objects.empty()) << k.what;
        EXPECT_TRUE(ConsoleHas("Collision objects not loaded")) << k.what;
    }
    ScratchDirectory::Write("data/good.dat", good);
    LoadCDOFile("data\\good.dat");
    EXPECT_EQ(cdoList.objects.size(), 1u);
    cdoList.Clear();
}

// A point past float range (or not a number) made every ray hit at its own origin: such files are refused,
// in the log with the file's name.
TEST_F(CollisionTest, PointsThatAreNoUsableCoordinatesAreRefusedWithAMessage) {
    const std::string good =
        Bytes().I32(1).Raw(WallRecord(true, "ok").data.data(), WallRecord(true, "ok").data.size()).data;
    // Six 4-byte units come before the first bottom point, which gives 24. From there, the first
    // bottom x and the five floats after it take 24 bytes, the top count 4 and five top floats 20,
    // which gives 72 for the z of the second top point.
    constexpr size_t kFirstBottomX = 4 + 4 + 4 + 4 + 4 + 4, kSecondTopZ = kFirstBottomX + 4 + 2 * 12 + 5 * 4;
    auto patched = [&](size_t offset, float value) {
        std::string b = good;
        std::memcpy(b.data() + offset, &value, 4);
        return b;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Two of the values are finite but too large. NaN needs its own case because ordered
    // comparisons with it are false, so a check that only asks whether a value exceeds the limit
    // would let it pass.
    for (auto [offset, value] :
         {std::pair{kFirstBottomX, 3.0e38f}, std::pair{kFirstBottomX, -inf},
          std::pair{kSecondTopZ, std::numeric_limits<float>::quiet_NaN()}, std::pair{kSecondTopZ, -2.0e9f}}) {
        SCOPED_TRACE(value);
        CapturedLog log;
        ScratchDirectory::Write("data/far.dat", patched(offset, value));
        LoadCDOFile("data\\far.dat");
        EXPECT_TRUE(cdoList.objects.empty());
        // The whole log is compared, so a second message or a missing line end would fail too.
        EXPECT_EQ(
            log.written,
            "Collision objects \"data\\far.dat\" not loaded: a point is no number or lies beyond 1e9 on an axis\n");
        Vector3 hit;
        EXPECT_FALSE(cdoList.RayCollision({-100, 1, -1}, {100, 1, -1}, &hit, true));
    }
    // The limit itself is a coordinate like any other.
    ScratchDirectory::Write("data/far.dat", patched(kFirstBottomX, -kMaxCDOCoordinate));
    LoadCDOFile("data\\far.dat");
    EXPECT_EQ(cdoList.objects.size(), 1u);

    CapturedLog log;
    LoadCDOFile("data\\missing.dat");
    EXPECT_EQ(log.written, "Collision objects \"data\\missing.dat\" not loaded: the file is missing or unreadable\n");
    cdoList.Clear();
}

// A save path must stay below the game folder: parent steps, also after a valid first folder,
// absolute paths and the empty name are refused. When the game folder cannot take the file, the
// save goes to the data home and still reports success, with the path really used in written.
TEST_F(CollisionTest, CDOSavesStayInsideTheGameRoots) {
    cdoList.Clear();
    cdoList.objects.push_back(SquarePrism(0, 0, 4, "only"));
    for (const char* outside : {"..\\escape.dat", "/tmp/escape.dat", "data\\..\\..\\escape.dat", ""})
        EXPECT_FALSE(SaveCDOFile(outside, nullptr)) << outside;

    // A game folder that cannot take the file: the data home does.
    ScratchDirectory::Write("blocked", "a file where the folder should be");
    std::string written;
    ASSERT_TRUE(SaveCDOFile("blocked\\cdo.dat", &written));
    // XDG_DATA_HOME has to be set at this point, since a std::string cannot be built from a null
    // pointer.
    const std::string home = std::string(std::getenv("XDG_DATA_HOME")) + "/veltrane/";
    // rfind with start position 0 can match only at the beginning, which makes this a prefix test.
    EXPECT_EQ(written.rfind(home, 0), 0u) << written;
    EXPECT_TRUE(std::filesystem::exists(written));
    EXPECT_FALSE(std::filesystem::exists(written + ".tmp"));
    std::filesystem::remove(written);
    cdoList.Clear();
}

// Puts the collision functions into the script host and leaves a file with two prisms, but an
// empty list, so a script sees objects only after it calls CDOLoad. "far" starts at x = 10 and
// "Door" at x = 4, so a ray along +x meets "Door" first.
class CDOScriptTest : public CollisionTest {
protected:
    void SetUp() override {
        CollisionTest::SetUp();
        // The group has to be in place before RegisterScriptFunctions runs, which makes its
        // functions known to the script.
        scriptHostHooks.functionGroups[kScriptGroupCollision] = CDOScriptFunctions();
        RegisterScriptFunctions();
        cdoList.Clear();
        cdoList.objects.push_back(SquarePrism(10, 0, 2, "far"));
        cdoList.objects.push_back(SquarePrism(4, 0, 2, "Door"));
        EXPECT_TRUE(SaveCDOFile("data\\cdo.dat", nullptr));
        cdoList.Clear();
    }
    void TearDown() override {
        // The hooks, the list and the file name are globals that outlive the fixture, so they are
        // reset here for the tests that follow.
        scriptHostHooks.functionGroups[kScriptGroupCollision] = {};
        cdoList.Clear();
        cdoFileName.clear();
        CollisionTest::TearDown();
    }
};

// Runs one script through the whole life of a loaded list. The ray's end may be a table or three
// numbers, and a miss gives nil. Disabling "Door" moves the hit from 4 to 10. State 0.5 counts as
// enabled, so the value is not cut to an integer first. Setting the state of an unknown name
// passes without an error, even with the second argument absent.
TEST_F(CDOScriptTest, LoadQueryToggleAndFree) {
    ASSERT_EQ(Run("CDOLoad(\"data\\\\cdo.dat\")\n"
                  "hit = CDORayCol({x = 0, y = 1, z = -1}, {x = 20, y = 1, z = -1})\n"
                  "hx = hit.x  hy = hit.y  hz = hit.z\n"
                  "hit2 = CDORayCol({x = 0, y = 1, z = -1}, 20, 1, -1)\n"
                  "h2x = hit2.x\n"
                  "short = CDORayCol({x = 0, y = 1, z = -1}, {x = 3, y = 1, z = -1})\n"
                  "s1 = CDOGetState(\"Door\")\n"
                  "CDOSetState(\"Door\", 0)\n"
                  "s2 = CDOGetState(\"Door\")\n"
                  "hit3 = CDORayCol({x = 0, y = 1, z = -1}, {x = 20, y = 1, z = -1})\n"
                  "h3x = hit3.x\n"
                  "CDOSetState(\"Door\", 0.5)\n"
                  "s3 = CDOGetState(\"Door\")\n"
                  "s4 = CDOGetState(\"door\")\n"
                  "CDOSetState(\"nobody\")\n"
                  "CDOFree()\n"
                  "gone = CDORayCol({x = 0, y = 1, z = -1}, {x = 20, y = 1, z = -1})\n"),
              0)
        << ErrorLog();
    ExpectGlobals({{"hx", "4"},
                   {"hy", "1"},
                   {"hz", "-1"},
                   {"h2x", "4"},
                   {"short", "nil"},
                   {"s1", "1"},
                   {"s2", "nil"},
                   {"h3x", "10"},
                   {"s3", "1"},
                   {"s4", "nil"},
                   {"gone", "nil"}});
    // CDOFree forgets the file name along with the objects.
    EXPECT_TRUE(cdoFileName.empty());
}

TEST_F(CDOScriptTest, BadArgumentsAndLongFileNames) {
    struct Case {
        const char* script;
        const char* message;
    };
    // Arguments are checked from left to right: a table without z is reported as argument 1 even
    // though argument 2 is absent as well. The CDOSetState case loads the file first, because an
    // absent state is an error only for a name that exists.
    const Case cases[] = {
        {"CDOLoad()\n", "bad argument #1 to \"CDOLoad\""},
        {"CDOLoad({})\n", "bad argument #1 to \"CDOLoad\""},
        {"CDORayCol(1, 2, 3, {x = 1, y = 2, z = 3})\n", "bad argument #1 to \"CDORayCol\""},
        {"CDORayCol({x = 1, y = 2, z = 3})\n", "bad argument #2 to \"CDORayCol\""},
        {"CDORayCol({x = 1, y = 2})\n", "bad argument #1 to \"CDORayCol\""},
        {"CDOLoad(\"data\\\\cdo.dat\")\nCDOSetState(\"Door\")\n", "bad argument #2 to \"CDOSetState\""},
        {"CDOGetState()\n", "bad argument #1 to \"CDOGetState\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // The old log is removed before each run, so the message found belongs to this script.
        std::filesystem::remove("script_error.log");
        FlushScriptErrorLog();
        Run(c.script, "a.lua");
        EXPECT_NE(ErrorLog().find(c.message), std::string::npos) << ErrorLog();
    }
    console->Free();
    console->Init(256, 16384);
    // A name of 260 characters is refused without a script error, since Run still returns 0. The
    // objects loaded before are gone all the same, as n2 shows, and the file name is empty.
    ASSERT_EQ(Run("CDOLoad(\"data\\\\cdo.dat\")\nn1 = CDOGetState(\"far\")\nCDOLoad(strrep(\"x\", 260))\n"
                  "n2 = CDOGetState(\"far\")\n"),
              0);
    ExpectGlobals({{"n1", "1"}, {"n2", "nil"}});
    EXPECT_TRUE(cdoFileName.empty());
    EXPECT_NE(ConsoleText().find("CDOLoad: the file name is too long"), std::string::npos);
}

TEST_F(CollisionTest, PrismsNeedSixteenBitIndices) {
    // Subdividing can leave an outline with more vertices than the prism's indices can number.
    CDO object;
    Area* outline = object.GetOutline();
    // Indices are stored as int16_t, whose largest value is 32767. With 32769 vertices the
    // triangle below uses index 32768, one too many.
    outline->vertices.SetSize(32769);
    outline->vertices[32767] = {1, 0, 0};
    outline->vertices[32768] = {0, 0, -1};
    AreaTriangle t;
    t.v[0] = 0, t.v[1] = 32767, t.v[2] = 32768;
    outline->triangles.Append(t);
    EXPECT_FALSE(object.MakePrism());
    // A refused prism leaves the object without geometry and keeps its outline, which is why the
    // outline pointer can still be used below.
    EXPECT_EQ(object.bottom.Count(), 0);
    EXPECT_EQ(object.walls.Count(), 0);
    outline->vertices.SetSize(32768);
    // The last corner moves to index 1 because vertex 32768 no longer exists. Index 32767 remains
    // in use and must reach the walls without turning negative.
    outline->triangles[0].v[2] = 1;
    outline->vertices[1] = {0, 0, -1};
    EXPECT_TRUE(object.MakePrism());
    EXPECT_EQ(object.walls[1], 32767);
}
