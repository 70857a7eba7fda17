// The location text and its side files on a real location: the entries as the reader takes them, the
// entries it refuses, the walk-area file, and the writer's saves with their backups. Placed objects are a
// class of the test's own, entered in the factory table.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "foundation/Parcon.h"
#include "foundation/Paths.h"
#include "graphics/Lights.h"
#include "location/Location.h"
#include "location/LocationHooks.h"
#include "location/PlacedObject.h"
#include "location/PlacedObjectFactory.h"
#include "objects/ObjectsHooks.h"
#include "support/CapturedLog.h"
#include "support/ChildWait.h"
#include "support/DecimalCommaLocale.h"
#include "support/ScratchDirectory.h"
#include "support/TestMounts.h"

namespace {

// A marker post: its creation argument is a label; it knows its "_id" and "_name".
class TestPost : public PlacedObject {
public:
    bool CastsShadow() const override { return false; }
    bool RayTest(const Vector3&, const Vector3&, Vector3*, float*, const void*) override { return false; }
    const char* GetClassName() const override { return "TEST_POST"; }
    bool CreateFromArgs(ParconCursor& cursor) override {
        label = cursor.NextString(false, "");
        return true;
    }
    std::string GetCreateArgs() const override { return label.empty() ? "" : "\"" + label + "\""; }
    void WriteProperties(std::string& text) const override {
        if (!name.empty()) text += FormatText(" (_name \"%s\")\n", name.c_str());
        text += FormatText(" (_id %d)\n", locationId.Value());
    }
    bool ReadProperty(ParconCursor& cursor, std::vector<DevObjectView*>*) override {
        const std::string key = cursor.ListName();
        if (key == "_name") SetName(cursor.NextString(true, ""));
        if (key == "_id") locationId = PlacedObjectId{cursor.NextInt(true, 0)};
        return key == "_name" || key == "_id";
    }
    std::string label;
};

// A post that is a dev model.
class TestDevPost : public TestPost {
public:
    TestDevPost() { classFlags |= kLocationClassDevModel; }
    const char* GetClassName() const override { return "TEST_DEV_POST"; }
};

// A 2 x 2 grid of squares 10 across (9 vertices, 25 half-cells) and what the test adds.
const char* const kHeader = "(size 2 2 10 0.5)\n";

class LocationFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved = placedObjectFactory;
        placedObjectFactory.Clear();
        placedObjectFactory.Enter(
            "TEST_POST", []() -> PlacedObject* { return new TestPost; }, ColRecord::kNone);
        placedObjectFactory.Enter(
            "TEST_DEV_POST", []() -> PlacedObject* { return new TestDevPost; }, ColRecord::kNone);
        locationLoadHooks.makeGroup = [](const std::vector<PlacedObject*>& members) { groups.push_back(members); };
        groups.clear();
    }
    void TearDown() override {
        location.Free();
        placedObjectFactory = saved;
        locationLoadHooks = LocationLoadHooks{};
        objectHooks.drawProgressBar = nullptr;
    }

    void Load(const std::string& text, int width = 0, int height = 0) {
        ScratchDirectory::Write("loc/place.trn", text);
        location.Files().Load("loc\\place.trn", width, height, nullptr);
    }
    TestPost* Post(int id) {
        for (PlacedObject* object : location.Placed().objects)
            if (object->locationId.Value() == id) return dynamic_cast<TestPost*>(object);
        return nullptr;
    }
    std::string Saved() {
        LocationFiles::Texts texts;
        EXPECT_TRUE(location.Files().MakeTexts(false, &texts));
        return texts.trn;
    }

    static inline std::vector<std::vector<PlacedObject*>> groups;
    ScratchDirectory scratch;
    Location location;
    PlacedObjectFactory saved;
};

TEST_F(LocationFileTest, ReadsTheEntriesAsTheFormatSays) {
    struct Case {
        const char* what;
        std::string text;
        std::function<void(Location&)> check;
    };
    auto posts = std::string("(obj TEST_POST (init) (_id 7))\n(obj TEST_POST (init) (_id 3))\n") +
                 "(obj TEST_POST (init) (_id 5))\n";
    const Case cases[] = {
        {"a fog without an end changes nothing", "(fog 300 0)",
         [](Location& l) { EXPECT_EQ(l.Look().fog.start, LocationFiles::kDefaultFogStart); }},
        {"a file without fog keeps it off, seen as far as 1250", "(lightColor 255 255 255)",
         [](Location& l) {
             EXPECT_EQ(l.Look().fog.start, -900);
             EXPECT_EQ(l.Look().fog.end, -1250);
             EXPECT_FALSE(l.Look().fog.On());
             EXPECT_FLOAT_EQ(l.Look().fog.distance, 1250.0f);
         }},
        {"a fog with a negative end is set", "(fog 0 -1000)",
         [](Location& l) {
             EXPECT_EQ(l.Look().fog.start, 0);
             EXPECT_EQ(l.Look().fog.end, -1000);
         }},
        {"colour values are taken modulo 256", "(bkgColor 300 1 2 255)",
         [](Location& l) { EXPECT_EQ(l.Look().bkgColor, 0xFF2C0102u); }},
        {"tile weights: 200 is 0, none is 100", "(txr \"a\" 1 1 1 1 200)\n(txr \"b\" 1 1 1 1)",
         [](Location& l) {
             ASSERT_EQ(l.Tiles().textureRecords.Count(), 2);
             EXPECT_EQ(l.Tiles().textureRecords[0].weight, 0);
             EXPECT_EQ(l.Tiles().textureRecords[1].weight, 100);
         }},
        {"without a smoke colour the light colour is taken", "(lightColor 255 0 51)",
         [](Location& l) {
             EXPECT_FLOAT_EQ(l.Look().smokeColor[0], 1.0f);
             EXPECT_FLOAT_EQ(l.Look().smokeColor[1], 0.0f);
             EXPECT_FLOAT_EQ(l.Look().smokeColor[2], 0.2f);
         }},
        {"the light colour read is the one the lights are set up from again", "(lightColor 235 225 205)",
         [](Location& l) {
             EXPECT_EQ(l.Look().lightArgb, 0xFFEBE1CDu);
             static LightManager lights;
             locationHooks.lightManager = [] { return &lights; };
             l.SetupLights();
             locationHooks.lightManager = nullptr;
             EXPECT_FLOAT_EQ(l.LightColor().y, 225 / 255.0f);
             EXPECT_FLOAT_EQ(l.Look().sunLight.diffuse.b, 205 / 255.0f);
         }},
        {"random textures give every vertex the code and re-pick the squares",
         "(txr \"grass\" 11 11 11 11)\n(vert 4 3 0 0 1 0)\n(randomTextures 11)",
         [](Location& l) {
             for (auto& v : l.Grid().Vertices()) EXPECT_EQ(v->groundKey, 11);
             for (auto& r : l.Grid().Rects()) EXPECT_EQ(r->LayerTiles()[0], 0);
         }},
        {"objects are numbered 1, 2, 3 in file order and keep their file ids", posts,
         [&](Location&) {
             ASSERT_TRUE(Post(1) && Post(2) && Post(3));
             EXPECT_EQ(Post(1)->loadId, 7);
             EXPECT_EQ(Post(2)->loadId, 3);
             EXPECT_EQ(Post(3)->loadId, 5);
         }},
        {"a group of ids matching nothing makes no group", posts + "(gr 1 2)\n(gr 7 5)",
         [&](Location&) {
             ASSERT_EQ(groups.size(), 1u);
             EXPECT_EQ(groups[0].size(), 2u);
         }},
        {"surplus half-cell ids are read and passed over", posts + "(oVert 6 7 0 0 3 5 0 0 0 0 99 98)",
         [&](Location& l) {
             const TerrainCell& cell = *l.Grid().Cells()[6];
             EXPECT_EQ(cell.vertexObjects[0], Post(1));
             EXPECT_EQ(cell.overObjects[0], Post(2));
             EXPECT_EQ(cell.overObjects[1], Post(3));
         }},
        {"five ground ids per half-cell once the count says so",
         posts + "(MAX_OBJECT_VERTEX 5)\n(oVert 12 3 0 0 7 7 5 0 0 0 0)",
         [&](Location& l) {
             const TerrainCell& cell = *l.Grid().Cells()[12];
             EXPECT_EQ(cell.vertexObjects[0], Post(2));
             EXPECT_EQ(cell.vertexObjects[1], nullptr);
             EXPECT_EQ(cell.overObjects[0], Post(3));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        groups.clear();
        Load(kHeader + c.text);
        c.check(location);
    }
}

TEST_F(LocationFileTest, The2001stTileIsIgnoredAndTheBarIsRedrawnOnlyWhenItsPercentageChanges) {
    static std::vector<int> percents;
    percents.clear();
    objectHooks.drawProgressBar = [](int percent, int, int, int, int, const char*) { percents.push_back(percent); };
    std::string text = kHeader;
    for (int i = 0; i < 2001; ++i) text += FormatText("(txr \"t%d\" 1 1 1 1)\n", i);
    Load(text);
    EXPECT_EQ(location.Tiles().textureRecords.Count(), 2000);
    ASSERT_EQ(percents.size(), 101u);
    for (size_t i = 0; i < percents.size(); ++i) EXPECT_EQ(percents[i], static_cast<int>(i));
}

TEST_F(LocationFileTest, ANewLocationTakesTheHeaderWithItsOwnSizeAndSkipsTheTerrain) {
    Load(std::string("(size 2 3 10 0.5)\n(name \"vale\")\n(vert 4 3 0 1.5 2 0)\n") +
             "(obj TEST_POST (init) (_id 1))\n(FORCE_ALPHA_HI 80)\n",
         5, 0);
    EXPECT_EQ(location.Grid().NumRectsX(), 5);
    EXPECT_EQ(location.Grid().NumRectsZ(), 3);
    EXPECT_EQ(location.Name(), "vale");
    for (auto& v : location.Grid().Vertices()) EXPECT_EQ(v->heightSteps, 0);
    EXPECT_TRUE(location.Placed().objects.empty());
    EXPECT_EQ(static_cast<LocationFileSite&>(location).ForceAlpha(1), kDefaultForceAlphaHi);
}

TEST_F(LocationFileTest, EntriesOutsideTheGridOrBeyondTheirBoundsAreLeftOutWithALogLine) {
    const char* const cases[] = {
        "(vert 9 1 0 0 1 0)",
        "(vert -1 1 0 0 1 0)",
        "(rect 4 -1 0 -1 0 -1 0 -1 0 -1 0 0 0 0 0)",
        "(rect 0 -1 0 -1 0 -1 0 -1 0 3 0 0 0 0 0)",
        "(oVert 25 0 0 0 0 0 0 0 0)",
        "(MAX_OBJECT_VERTEX 65)",
        "(MAX_OBJECT_OVER -1)",
    };
    for (const char* entry : cases) {
        SCOPED_TRACE(entry);
        CapturedLog log;
        Load(kHeader + std::string(entry) + "\n(oVert 0 0 0 0 0 0 0 0 0)\n");
        EXPECT_NE(log.written.find("loc\\place.trn"), std::string::npos) << log.written;
        EXPECT_NE(log.written.find("entry 2"), std::string::npos) << log.written;
        for (auto& v : location.Grid().Vertices()) EXPECT_EQ(v->heightSteps, 0);
    }
    for (const char* size : {"(size 5000 2 10 1)", "(size 2 2 0 1)", "(size 2 2 -3 1)"}) {
        SCOPED_TRACE(size);
        CapturedLog log;
        Load(size);
        EXPECT_TRUE(location.Grid().Vertices().empty());
        EXPECT_NE(log.written.find("entry 1"), std::string::npos) << log.written;
    }
}

TEST_F(LocationFileTest, ACameraValueTooLargeForAFloatLeavesTheCameraAsItWas) {
    Load(kHeader);
    const Vector3 position = location.Files().camera.Position(), direction = location.Files().camera.Direction();
    // An exponent past a float's range, as a mangled file may hold, in the direction and in the position.
    for (const char* entry : {"(cam 0 373 -231 -6.76E03387e-08 -0.63 0.77)", "(cam 1e39 0 0 0 0 1)"}) {
        SCOPED_TRACE(entry);
        CapturedLog log;
        Load(kHeader + std::string(entry) + "\n");
        EXPECT_NE(log.written.find("entry 2"), std::string::npos) << log.written;
        const Vector3 at = location.Files().camera.Position(), towards = location.Files().camera.Direction();
        EXPECT_TRUE(at.x == position.x && at.y == position.y && at.z == position.z);
        EXPECT_TRUE(towards.x == direction.x && towards.y == direction.y && towards.z == direction.z);
        const std::string once = Saved();
        Load(once);
        EXPECT_EQ(Saved(), once);
    }
}

TEST_F(LocationFileTest, TheWalkAreaFileGivesLinksOnlyForItsOwnGrid) {
    Load(kHeader);
    location.WalkArea().Build(true);
    location.Files().walkByMouse = 1;
    const int triangles = location.WalkArea().area.triangles.Count();
    ASSERT_GT(triangles, 0);
    std::string bytes = location.Files().AreaFileBytes();
    // A stored index outside the mesh reads as none.
    const size_t firstLink = bytes.size() - 4 * 9 - 1;
    const int32_t outside = triangles + 5;
    bytes.replace(firstLink, 4, std::string(reinterpret_cast<const char*>(&outside), 4));
    ASSERT_TRUE(location.Files().ReadAreaFile(bytes));
    EXPECT_EQ(location.Grid().Rects()[0]->WalkLeaf().pTriangle1, nullptr);
    EXPECT_EQ(location.Grid().Rects()[0]->WalkTriangleIndex1(), -1);
    EXPECT_NE(location.Grid().Rects()[1]->WalkLeaf().pTriangle1, nullptr);
    EXPECT_EQ(location.Files().walkByMouse, 1);

    // The same file for a grid of another size is left out: the new location builds its own walk area.
    ScratchDirectory::Write("loc/place.area", bytes);
    Load(kHeader, 3, 2);
    EXPECT_NE(location.WalkArea().area.triangles.Count(), triangles);
    for (auto& rect : location.Grid().Rects()) EXPECT_NE(rect->WalkLeaf().pTriangle1, nullptr);
    EXPECT_EQ(location.Files().walkByMouse, 0);
    // A file that ends after the walk-area block: no links, no flag.
    ASSERT_TRUE(location.Files().ReadAreaFile(bytes.substr(0, firstLink)));
    EXPECT_EQ(location.Files().walkByMouse, 0);
}

TEST_F(LocationFileTest, SavesReadBackToTheSameTextAndKeepTheBackups) {
    std::string text =
        std::string("(size 3 2 12.5 0.333333343)\n(name \"vale\")\n(music forest)\n") +
        "(txr \"used\" 1 1 1 1)\n(txr \"unused\" 2 2 2 2 50)\n(txr \"also\" 1 1 1 1)\n" +
        "(FORCE_ALPHA_LO 60)\n(vert 5 1 0 2.25 3 2 1)\n(computeNormals)\n" +
        "(obj TEST_POST (init) (_id 4))\n(obj TEST_POST (init) (_id 9))\n(oVert 8 9 4 0 0 0 0 0 0)\n" +
        "(rect 0 0 0 -1 0 -1 0 -1 0 -1 0 0 0 0 0)\n(rect 1 2 1 -1 0 -1 0 -1 0 -1 0 0 0 0 0)\n(fog 300 900)\n";
    Load(text);
    const std::string first = Saved();
    EXPECT_NE(first.find("(FORCE_ALPHA_LO 60)"), std::string::npos);
    EXPECT_EQ(first.find("FORCE_ALPHA_HI"), std::string::npos);
    EXPECT_NE(first.find("(fog 300 900)"), std::string::npos);
    EXPECT_NE(first.find("(oVert 8 2 1 0"), std::string::npos) << "ids renumbered from 1 in file order";
    // Compact: the unused record goes and the square's slot follows the new numbering.
    LocationFiles::Texts compact;
    ASSERT_TRUE(location.Files().MakeTexts(true, &compact));
    EXPECT_EQ(compact.trn.find("unused"), std::string::npos);
    EXPECT_NE(compact.trn.find("(rect 1 1 1 -1"), std::string::npos);

    // Under a decimal-comma locale the numbers are written and read as before.
    const std::string previousLocale = std::setlocale(LC_NUMERIC, nullptr);
    const bool comma = UseDecimalCommaLocale();
    ASSERT_TRUE(location.Files().Save("loc\\place.trn", false));
    Load(ScratchDirectory::Read("loc/place.trn"));
    const std::string second = Saved();
    std::setlocale(LC_NUMERIC, previousLocale.c_str());
    EXPECT_TRUE(comma) << "no decimal-comma locale to test with";
    EXPECT_EQ(second, first);
    EXPECT_FLOAT_EQ(location.Grid().HeightStep(), 12.5f * 0.333333343f);

    // The first save replaced the text read: that one is the backup, beside the file.
    EXPECT_EQ(ScratchDirectory::Read("loc/_old.trn"), text);
    location.Look().SetFog(-5, 1000);  // a negative start: off, and so not saved
    ASSERT_TRUE(location.Files().Save("loc\\place.trn", false));
    EXPECT_EQ(ScratchDirectory::Read("loc/_old.trn"), first);
    EXPECT_EQ(ScratchDirectory::Read("loc/place.trn").find("(fog"), std::string::npos);
    // A path without a folder keeps its backups in its own folder.
    ASSERT_TRUE(location.Files().Save("place.trn", false));
    ASSERT_TRUE(location.Files().Save("place.trn", false));
    EXPECT_TRUE(std::filesystem::exists("_old.trn"));
}

// A load makes the normals, half-cells and boxes once, after the heights are read; a grid built and shaped in
// code makes them as it goes. Both must come out the same, the walk tree's boxes included (read from the
// walk-area file on load, built in code).
TEST_F(LocationFileTest, ALoadedHillyGridHasTheNormalsCellsAndBoxesOfOneShapedInCode) {
    Location shaped;
    shaped.CreateGrid(7, 5, 10, 10, 0.5f);
    unsigned seed = 3;
    for (auto& vertex : shaped.Grid().Vertices()) {
        seed = seed * 1103515245u + 12345u;
        vertex->heightSteps = static_cast<int8_t>(seed >> 16 & 1);
        vertex->UpdateHeight();
    }
    for (auto& vertex : shaped.Grid().Vertices()) vertex->UpdateNormal();
    shaped.Grid().SettleHeights();
    shaped.WalkArea().Build(true);
    ASSERT_GT(shaped.WalkArea().area.triangles.Count(), 0);
    ASSERT_NE(shaped.Grid().Rects()[0]->WalkLeaf().pTriangle1, nullptr);
    ASSERT_TRUE(shaped.Files().Save("loc\\hills.trn", false));
    location.Files().Load("loc\\hills.trn", 0, 0, nullptr);
    ASSERT_TRUE(location.WalkArea().linked) << "the walk area comes from its file";

    TerrainGrid& want = shaped.Grid();
    TerrainGrid& got = location.Grid();
    ASSERT_EQ(got.Vertices().size(), want.Vertices().size());
    auto same = [](const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    for (size_t i = 0; i < want.Vertices().size(); ++i)
        EXPECT_TRUE(same(got.Vertices()[i]->normal, want.Vertices()[i]->normal)) << "vertex " << i;
    for (size_t i = 0; i < want.Cells().size(); ++i)
        EXPECT_TRUE(same(got.Cells()[i]->centre, want.Cells()[i]->centre)) << "half-cell " << i;
    want.TerrainTree()->RefreshBounds();
    // A pick straight down meets the same ground on both, the loaded tree's boxes refreshed by the pick.
    const Vector3 from{3, 100, -2}, to{3, -100, -2};
    Vector3 wantHit, gotHit;
    int wantSquare = -1, gotSquare = -1;
    ASSERT_TRUE(want.Pick(from, to, &wantHit, &wantSquare, nullptr, nullptr, false));
    ASSERT_TRUE(got.Pick(from, to, &gotHit, &gotSquare, nullptr, nullptr, false));
    EXPECT_EQ(gotSquare, wantSquare);
    EXPECT_TRUE(same(gotHit, wantHit));
    for (size_t i = 0; i < want.Rects().size(); ++i) {
        EXPECT_TRUE(same(got.Rects()[i]->GroundCorners()[0], want.Rects()[i]->GroundCorners()[0])) << "square " << i;
        EXPECT_TRUE(same(got.Rects()[i]->boundsMin, want.Rects()[i]->boundsMin)) << "square " << i;
        EXPECT_TRUE(same(got.Rects()[i]->boundsMax, want.Rects()[i]->boundsMax)) << "square " << i;
    }
    EXPECT_TRUE(same(got.TerrainTree()->boundsMin, want.TerrainTree()->boundsMin));
    EXPECT_TRUE(same(got.TerrainTree()->boundsMax, want.TerrainTree()->boundsMax));
    EXPECT_TRUE(same(got.WalkTree()->boundsMin, want.WalkTree()->boundsMin));
    EXPECT_TRUE(same(got.WalkTree()->boundsMax, want.WalkTree()->boundsMax));
    EXPECT_GT(got.WalkTree()->boundsMax.y, 0.0f) << "the walk boxes stand on the hills";
}

// Objects are numbered in file order, dev models among the others; a save writes the dev models first, so
// the saved file read again numbers them first and keeps every half-cell's link to its object.
TEST_F(LocationFileTest, ObjectsAreNumberedInFileOrderAndASavedFileKeepsItsLinks) {
    Load(kHeader + std::string("(obj TEST_POST (init) (_id 1))\n(obj TEST_DEV_POST (init) (_id 2))\n") +
         "(oVert 0 1 2 0 0 0 0 0 0)\n");
    ASSERT_EQ(location.Placed().devModels.size(), 1u);
    ASSERT_EQ(location.Placed().objects.size(), 1u);
    EXPECT_EQ(location.Placed().objects[0]->locationId.Value(), 1);
    EXPECT_EQ(location.Placed().devModels[0]->locationId.Value(), 2);
    EXPECT_EQ(location.Placed().devModels[0]->loadId, 2);
    const std::string first = Saved();
    Load(first);
    EXPECT_EQ(location.Placed().devModels[0]->locationId.Value(), 1) << "written first, read first";
    EXPECT_EQ(location.Placed().objects[0]->locationId.Value(), 2);
    const std::string second = Saved();
    EXPECT_NE(second.find("(oVert 0 2 1 0 0 0 0 0 0)"), std::string::npos) << second;
    Load(second);
    EXPECT_EQ(Saved(), second);
}

// The sample's wet squares after a load: each water surface stands 0.3 of a height step above its level, over
// the whole square, and the square's box reaches up to it and no higher where the ground lies below it.
TEST_F(LocationFileTest, TheSamplesWaterStandsAtItsLevelAfterALoad) {
    std::filesystem::create_directory_symlink(std::filesystem::path(std::getenv("VELT_SOURCE_DIR")) / "data", "data");
    for (const char* name : {"forge_quarry", "forge_yard"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string("data\\locations\\") + name + ".trn";
        location.Files().Load(path.c_str(), 0, 0, nullptr);
        TerrainGrid& grid = location.Grid();
        ASSERT_GT(grid.HeightStep(), 0.0f);
        grid.TerrainTree()->RefreshBounds();
        int wet = 0, below = 0;
        for (size_t i = 0; i < grid.Rects().size(); ++i) {
            const TerrainRect* rect = grid.Rects()[i].get();
            if (!rect->HasWater()) continue;
            ++wet;
            const float surface = (rect->WaterLevel() + 0.3f) * grid.HeightStep();
            bool submerged = true;
            for (int k = 0; k < 4; ++k) {
                const TerrainVertex& corner = *grid.Vertices()[static_cast<size_t>(rect->Corners()[k])];
                const float ground = corner.basePosition.y;
                EXPECT_NEAR(rect->WaterCorners()[k].y, ground + surface, 1e-3f) << "square " << i;
                submerged = submerged && corner.position.y < ground + surface;
            }
            if (!submerged || rect->Mesh()) continue;
            ++below;
            EXPECT_NEAR(rect->boundsMax.y, surface, 1e-3f) << "square " << i;
        }
        EXPECT_GT(wet, 100) << "the sample's pools and races";
        EXPECT_GT(below, 10) << "squares whose ground lies under the water";
    }
}

TEST_F(LocationFileTest, ASaveThatCannotBeWrittenLeavesTheFilesAsTheyWere) {
    Load(kHeader);
    ASSERT_TRUE(location.Files().Save("loc\\place.trn", false));
    const std::string trn = ScratchDirectory::Read("loc/place.trn"), col = ScratchDirectory::Read("loc/place.col");
    const std::string backup = ScratchDirectory::Read("loc/_old.trn");
    // A name the reader would read otherwise: nothing is written.
    location.SetName("say \"cheese\"");
    CapturedLog log;
    EXPECT_FALSE(location.Files().Save("loc\\place.trn", false));
    EXPECT_NE(log.written.find("name"), std::string::npos);
    // A name longer than the reader takes in one line would end its entry early and lose what follows.
    location.SetName(std::string(1000, 'n').c_str());
    EXPECT_FALSE(location.Files().Save("loc\\place.trn", false));
    location.SetName("");
    static_cast<LocationFileSite&>(location).SetMusicName("two words");
    EXPECT_FALSE(location.Files().Save("loc\\place.trn", false));
    static_cast<LocationFileSite&>(location).SetMusicName(nullptr);
    EXPECT_EQ(ScratchDirectory::Read("loc/place.trn"), trn);
    EXPECT_EQ(ScratchDirectory::Read("loc/place.col"), col);
    EXPECT_EQ(ScratchDirectory::Read("loc/_old.trn"), backup);

    // A label read up to the end of its line keeps the line break: written back, it would end early.
    Load(kHeader + std::string("(obj TEST_POST (init \"broken\n) (_id 1))\n"));
    ASSERT_EQ(location.Placed().objects.size(), 1u);
    EXPECT_FALSE(location.Files().Save("loc\\place.trn", false));
    EXPECT_NE(log.written.find("would not read back"), std::string::npos);
}

// The saved files of the location in "loc", each as its bytes ("-" when missing), and the temporaries beside them.
std::vector<std::string> SavedSet() {
    std::vector<std::string> set;
    for (const char* name : {"place.trn", "place.col", "place.area", "place.dyn", "_old.trn", "_old.col"})
        set.push_back(std::filesystem::exists(std::string("loc/") + name)
                          ? ScratchDirectory::Read(std::string("loc/") + name)
                          : "-");
    return set;
}
int Temporaries() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("loc"))
        count += entry.path().extension() == ".tmp" ? 1 : 0;
    return count;
}

// A save where the location cannot be written fails with a line and leaves the old files, which load as
// before: it is not put in the data home, where nothing reads a location.
TEST_F(LocationFileTest, ASaveIntoAFolderThatMayNotBeWrittenFailsAndKeepsItsFiles) {
    const char* previousHome = std::getenv("XDG_DATA_HOME");
    const std::string savedHome = previousHome ? previousHome : "";
    ::setenv("XDG_DATA_HOME", std::filesystem::absolute("home").c_str(), 1);
    Load(kHeader);
    ASSERT_TRUE(location.Files().Save("loc\\place.trn", false));
    const std::vector<std::string> before = SavedSet();
    location.Files().highScarp = 7;
    // A read-only view of the folder where the user may mount one, else a folder without write rights.
    TestMount view;
    if (!view.Mount("loc", TestMount::kReadOnlyView)) ::chmod("loc", 0555);
    const bool writesAnyway = ::access("loc", W_OK) == 0;
    CapturedLog log;
    const bool saved = !writesAnyway && location.Files().Save("loc\\place.trn", false);
    view.Unmount();
    ::chmod("loc", 0755);
    ::setenv("XDG_DATA_HOME", savedHome.c_str(), 1);
    if (writesAnyway) GTEST_SKIP() << "this user writes into read-only folders and may not mount";
    EXPECT_FALSE(saved);
    EXPECT_NE(log.written.find("Location \"loc\\place.trn\" not saved: its folder cannot be written"),
              std::string::npos)
        << log.written;
    EXPECT_EQ(SavedSet(), before);
    EXPECT_FALSE(std::filesystem::exists("home"));
    location.Files().Load("loc\\place.trn", 0, 0, nullptr);
    EXPECT_EQ(location.Files().highScarp, 0);
}

// A disk that fills during a save: the old set stays whole, or the new one is installed whole; never a mix,
// and no temporary is left. The file-size limit of a child process stands in for a full disk; where the test
// may mount one, a small file system of its own is filled up too.
TEST_F(LocationFileTest, ASaveOntoAFullDiskLeavesTheOldSetOrTheNewOneWhole) {
    TestMount disk;
    const bool smallDisk = disk.Mount("loc", TestMount::kSmallDisk, 256 * 1024);
    RecordProperty("disk", smallDisk ? "RLIMIT_FSIZE and a tmpfs of 256 KB" : "RLIMIT_FSIZE only");
    Load(kHeader);
    ASSERT_TRUE(location.Files().Save("loc\\place.trn", false));
    ASSERT_TRUE(location.Files().Save("loc\\place.trn", false));
    const std::vector<std::string> before = SavedSet();
    location.Files().highScarp = 9;

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64, 64};  // every file of the set is longer
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const bool saved = location.Files().Save("loc\\place.trn", false);
        std::_Exit(saved ? 1 : SavedSet() != before ? 2 : Temporaries() != 0 ? 3 : 0);
    }
    const int status = WaitOrKill(child, std::chrono::seconds(60));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(SavedSet(), before);

    if (smallDisk) {
        // Fill what is left.
        const int filler = ::open("loc/filler", O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(filler, 0);
        const std::string block(4096, 'f');
        while (::write(filler, block.data(), block.size()) > 0) {}
        ::close(filler);
        CapturedLog log;
        EXPECT_FALSE(location.Files().Save("loc\\place.trn", false));
        EXPECT_NE(log.written.find("could not be written; the old files stay"), std::string::npos) << log.written;
        EXPECT_EQ(SavedSet(), before);
        EXPECT_EQ(Temporaries(), 0);
        std::filesystem::remove("loc/filler");
    }
    // With room again the new set goes in whole, the old one its backups.
    ASSERT_TRUE(location.Files().Save("loc\\place.trn", false));
    const std::vector<std::string> after = SavedSet();
    EXPECT_NE(after[0].find("(highScarp 9)"), std::string::npos);
    EXPECT_EQ(after[4], before[0]);
    EXPECT_EQ(after[5], before[1]);
    EXPECT_EQ(Temporaries(), 0);
}

// A backup that cannot be written (a link in its place) stops the save before anything is installed.
TEST_F(LocationFileTest, ABackupThatCannotBeWrittenInstallsNothing) {
    Load(kHeader);
    ASSERT_TRUE(location.Files().Save("loc\\place.trn", false));
    ASSERT_TRUE(location.Files().Save("loc\\place.trn", false));
    std::filesystem::remove("loc/_old.col");
    std::filesystem::create_symlink("elsewhere.col", "loc/_old.col");
    const std::vector<std::string> before = SavedSet();
    location.Files().highScarp = 5;
    CapturedLog log;
    EXPECT_FALSE(location.Files().Save("loc\\place.trn", false));
    EXPECT_NE(log.written.find("_old.col"), std::string::npos) << log.written;
    EXPECT_EQ(SavedSet(), before);
    EXPECT_TRUE(std::filesystem::is_symlink("loc/_old.col"));
    EXPECT_FALSE(std::filesystem::exists("loc/elsewhere.col"));
    EXPECT_EQ(Temporaries(), 0);
}

// A grid larger than the engine builds (a tiny file may ask for one that takes gigabytes) is refused with a
// line naming the file, from the file's size entry or from the sizes of a new location.
TEST_F(LocationFileTest, AGridTooLargeIsRefusedWithALine) {
    const struct {
        const char* text;
        int width, height;
    } cases[] = {
        {"(size 4096 4096 40 0.5)\n", 0, 0},
        {"(size 2048 2048 40 0.5)\n", 0, 0},
        {"(size 1025 2 40 0.5)\n", 0, 0},
        {kHeader, 4096, 4096},
        {kHeader, 600, 600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CapturedLog log;
        Load(std::string(c.text) + "(vert 0 1 0 0 0 0)\n(obj TEST_POST (init) (_id 1))\n", c.width, c.height);
        EXPECT_TRUE(location.Grid().Rects().empty());
        EXPECT_NE(log.written.find("loc\\place.trn: entry 1 (size) left out: grid of"), std::string::npos)
            << log.written;
        EXPECT_NE(log.written.find("squares refused"), std::string::npos);
    }
    Load(kHeader, 1024, 2);
    EXPECT_EQ(location.Grid().Rects().size(), 2048u);
}

// A walk-area file that is refused is told in the log, naming it; the location builds its own walk area.
TEST_F(LocationFileTest, ARefusedWalkAreaFileIsLoggedNamingIt) {
    ScratchDirectory::Write("loc/place.area", std::string("\xff\xff\xff\x7f garbage", 12));
    CapturedLog log;
    Load(kHeader);
    EXPECT_NE(log.written.find("Walk area file \"loc\\place.area\" left out"), std::string::npos) << log.written;
    EXPECT_GT(location.WalkArea().area.triangles.Count(), 0);
}

// A line far longer than the reader takes (a 4 MB label) is cut with a line naming the file and the line; the
// entries after it load.
TEST_F(LocationFileTest, AnOverlongLineIsCutWithALineAndTheOtherEntriesLoad) {
    std::string text = kHeader;
    for (int id = 1; id <= 5; ++id) {
        const std::string label = id == 3 ? std::string(4 << 20, 'x') : "post" + std::to_string(id);
        text += "(obj TEST_POST (init \"" + label + "\") (_id " + std::to_string(id) + "))\n";
    }
    CapturedLog log;
    Load(text);
    EXPECT_EQ(location.Placed().objects.size(), 5u);
    EXPECT_NE(log.written.find("line 4 of \"loc\\place.trn\" is longer than 1019 characters"), std::string::npos)
        << log.written;
}
}  // namespace

namespace {

// A location without ground (no size read, or a size of nothing) would read back as another: it is not saved.
TEST_F(LocationFileTest, ALocationWithoutGroundIsNotSaved) {
    Location empty;
    LocationFiles::Texts texts;
    EXPECT_FALSE(empty.Files().MakeTexts(false, &texts));
    EXPECT_TRUE(texts.trn.empty());
}

}  // namespace
