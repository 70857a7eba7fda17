// Location files with real placed objects: the baked light of every model and ground-mesh square comes back
// to its own owner through a save and a load, whatever entries between them make no object; the ids, groups
// and bridges of the location text.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <string>
#include <vector>

#include "foundation/Angles.h"
#include "foundation/Exception.h"
#include "foundation/Paths.h"
#include "location/LocationFiles.h"
#include "location/PlacedObjectFactory.h"
#include "location/RectMesh.h"
#include "location_objects/Bridge.h"
#include "location_objects/CameraModel.h"
#include "location_objects/DevSoundPoint.h"
#include "location_objects/ObjectGroup.h"
#include "location_objects/PlacedObjectTest.h"
#include "objects/LocationState.h"
#include "support/CapturedLog.h"
#include "support/FuzzSeeds.h"
#include "support/LocationFileHooks.h"

namespace {

// A model class whose creation arguments always fail, though its entries keep a light block.
class FailingModel : public LocationModel {
public:
    const char* GetClassName() const override { return "FAILING_MODEL"; }
    bool CreateFromArgs(ParconCursor&) override { return false; }
};

void AppendU32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// Colours no lighting computes: the owner's number in red and green, the mesh and vertex in blue.
BakedColours OwnColours(const Mdl2Model& model, int owner, int meshLimit = 0) {
    BakedColours colours;
    int m = 0;
    for (const Mdl2Mesh* mesh = model.meshes; mesh && (meshLimit == 0 || m < meshLimit); mesh = mesh->next, ++m) {
        std::vector<uint32_t> meshColours;
        for (int v = 0; v < mesh->vertexCount; ++v)
            meshColours.push_back(0x01000000u * 0x7f | static_cast<uint32_t>(owner) * 0x010100u |
                                  static_cast<uint32_t>(m * 16 + v));
        colours.push_back(meshColours);
    }
    return colours;
}

class LocationFilesTest : public PlacedObjectTest {
protected:
    void SetUp() override {
        PlacedObjectTest::SetUp();
        InstallLocationFileHooks();
        placedObjectFactory.Enter(
            "FAILING_MODEL", []() -> PlacedObject* { return new FailingModel; }, ColRecord::kBakedLight);
    }
    void TearDown() override {
        placedObjectFactory.Clear();
        locationLoadHooks = LocationLoadHooks{};
        PlacedObjectTest::TearDown();
    }

    LocationModel* LitModel(Vector3 at, const char* name, int owner) {
        LocationModel* model = Model(at, name);
        model->part.GetWorldMatrix();
        model->part.bakedColours = std::make_unique<BakedColours>(OwnColours(*model->part.model, owner));
        return model;
    }
    // Squares (0, 0) lit with colours of its own and (1, 0) unlit, both with the post as their ground mesh.
    void GroundMeshes() {
        const ModelTile* tile = location.Tiles().AddModelTile("m\\post.mdl", 0, 0, 0, 0, 0, 0, 1, 0, "");
        for (int i : {0, 1}) location.Grid().Rects()[static_cast<size_t>(i)]->SetTile(tile, 0, false);
        TerrainRectMesh* lit = location.Grid().Rects()[0]->Mesh();
        lit->bakedColours = std::make_unique<BakedColours>(OwnColours(*lit->model, 50, TerrainRectMesh::kMeshes));
        location.Grid().Rects()[1]->Mesh()->FreeLighting();
    }

    LocationFiles::Texts Texts() {
        LocationFiles::Texts texts;
        EXPECT_TRUE(location.Files().MakeTexts(false, &texts));
        return texts;
    }
    void LoadTexts(const LocationFiles::Texts& texts) {
        ScratchDirectory::Write("loc/test.trn", texts.trn);
        ScratchDirectory::Write("loc/test.col", texts.col);
        ScratchDirectory::Write("loc/test.area", texts.area);
        location.Files().Load("loc\\test.trn", 0, 0, nullptr);
    }
    LocationModel* Named(const char* name) { return dynamic_cast<LocationModel*>(location.Placed().FindByName(name)); }
    const BakedColours* ColoursOf(const char* name) {
        LocationModel* model = Named(name);
        EXPECT_NE(model, nullptr) << name;
        return model ? model->BakedLight() : nullptr;
    }
    // The light file's offset after the vertex colours and the blocks of the objects before the named one.
    static size_t BlockBytes(const BakedColours& colours) {
        size_t bytes = 4;
        for (const auto& mesh : colours) bytes += 4 + 4 * mesh.size();
        return bytes;
    }
};

TEST_F(LocationFilesTest, EveryModelAndGroundMeshKeepsItsOwnSavedLightWhateverStandsBetween) {
    LitModel({-30, 0, -30}, "first", 1);
    Dev(new DevObject, {0, 0, 0});
    // A camera model a script placed, lit like any model: its block in the light file keeps the models after it
    // in their own colours.
    CameraModel* camera = LoadCameraModel(&location, "m\\post.mdl", 4);
    ASSERT_NE(camera, nullptr);
    camera->PlaceAt({0, 0, 20});
    camera->part.GetWorldMatrix();
    camera->part.bakedColours = std::make_unique<BakedColours>(OwnColours(*camera->part.model, 9));
    LitModel({10, 0, 10}, "second", 2);
    LitModel({20, 0, -20}, "third", 3);
    GroundMeshes();
    const BakedColours first = *ColoursOf("first"), second = *ColoursOf("second"), third = *ColoursOf("third");
    const BakedColours square = *location.Grid().Rects()[0]->Mesh()->bakedColours;
    LocationFiles::Texts texts = Texts();

    // Between "first" and "second": entries of known classes that make no object, two of them with a block of
    // their own in the light file (a camera model, a model whose creation fails) and one without.
    const size_t afterFirst = location.Grid().Vertices().size() * 4 + BlockBytes(first);
    std::string strangers;
    AppendU32(strangers, 1), AppendU32(strangers, 8), AppendU32(strangers, 0xDEADBEEF),
        AppendU32(strangers, 0xDEADBEEF);
    AppendU32(strangers, 2), AppendU32(strangers, 0), AppendU32(strangers, 4), AppendU32(strangers, 0xBADC0FFE);
    texts.col.insert(afterFirst, strangers);
    const size_t second_at = texts.trn.find("(obj MODEL", texts.trn.find("(_name \"first\")"));
    texts.trn.insert(second_at,
                     "(obj CAMERA_MODEL (init))\n(obj TE_MOVINGOBJECT (init))\n"
                     "(obj FAILING_MODEL (init \"m\\post.mdl\"))\n");
    LoadTexts(texts);

    EXPECT_EQ(*ColoursOf("first"), first);
    EXPECT_EQ(*ColoursOf("second"), second);
    EXPECT_EQ(*ColoursOf("third"), third);
    // The camera model is saved, block and all, but never made from a file: its script places it again.
    EXPECT_NE(texts.trn.find("(obj CAMERA_MODEL"), std::string::npos);
    for (PlacedObject* object : location.Placed().objects) EXPECT_EQ(dynamic_cast<CameraModel*>(object), nullptr);
    // The lit square has its own colours; the unlit one, read as "no light", lit itself.
    TerrainRectMesh* lit = location.Grid().Rects()[0]->Mesh();
    TerrainRectMesh* unlit = location.Grid().Rects()[1]->Mesh();
    ASSERT_TRUE(lit && unlit);
    EXPECT_EQ(*lit->bakedColours, square);
    ASSERT_TRUE(unlit->bakedColours);
    EXPECT_NE(*unlit->bakedColours, square);
}

TEST_F(LocationFilesTest, LoadedModelsKeepTheColoursReadAndOneWithoutLightsItselfWhereItStands) {
    // Tilted: the refresh that ends the load turns it again, which would bake over what was read.
    LocationModel* tilted = LitModel({10, 0, 10}, "tilted", 2);
    tilted->angUp = 30;
    tilted->Refresh(1);
    const BakedColours own = *ColoursOf("tilted");
    ASSERT_EQ(own, OwnColours(*tilted->part.model, 2));
    const LocationFiles::Texts texts = Texts();
    for (bool withLight : {true, false}) {
        SCOPED_TRACE(withLight ? "with its light file" : "without a light file");
        LocationFiles::Texts read = texts;
        if (!withLight) read.col.clear();
        location.Files().LoadFromMemory("loc\test.trn", read, 0, 0);
        LocationModel* model = Named("tilted");
        ASSERT_NE(model, nullptr);
        EXPECT_NEAR(model->part.direction.y, std::sin(30 * kPi / 180), 1e-4f);
        ASSERT_NE(model->BakedLight(), nullptr);
        const BakedColours loaded = *model->BakedLight();
        if (withLight) {
            EXPECT_EQ(loaded, own);
        } else {
            // Lit as it stands after the load.
            model->ComputeLighting();
            EXPECT_EQ(loaded, *model->BakedLight());
            EXPECT_NE(loaded, own);
        }
    }
}

TEST_F(LocationFilesTest, AnUnknownClassEndsTheLightFileOnlyForTheObjectsAfterIt) {
    LitModel({-30, 0, -30}, "before", 1);
    LitModel({10, 0, 10}, "after", 2);
    GroundMeshes();
    const BakedColours before = *ColoursOf("before"), after = *ColoursOf("after");
    const BakedColours square = *location.Grid().Rects()[0]->Mesh()->bakedColours;
    LocationFiles::Texts texts = Texts();
    texts.trn.insert(texts.trn.find("(obj MODEL", texts.trn.find("(_name \"before\")")),
                     "(obj NO_SUCH_CLASS (init))\n");
    CapturedLog log;
    LoadTexts(texts);

    EXPECT_EQ(*ColoursOf("before"), before);
    // Nothing more is read: the later model lights itself and the square keeps the light it computed.
    LocationModel* later = Named("after");
    ASSERT_NE(later, nullptr);
    later->part.GetWorldMatrix();
    ASSERT_NE(later->BakedLight(), nullptr);
    EXPECT_NE(*later->BakedLight(), after);
    EXPECT_NE(*later->BakedLight(), before);
    ASSERT_TRUE(location.Grid().Rects()[0]->Mesh()->bakedColours);
    EXPECT_NE(*location.Grid().Rects()[0]->Mesh()->bakedColours, square);
    EXPECT_NE(log.written.find("loc\\test.col"), std::string::npos) << log.written;
    EXPECT_NE(log.written.find("NO_SUCH_CLASS"), std::string::npos) << log.written;
}

TEST_F(LocationFilesTest, BrokenOrMisfittingBlocksNeverReachAnotherObject) {
    LitModel({-30, 0, -30}, "a", 1);
    LitModel({10, 0, 10}, "b", 2);
    const BakedColours b = *ColoursOf("b");
    const LocationFiles::Texts texts = Texts();
    const size_t first = location.Grid().Vertices().size() * 4;
    struct Case {
        const char* what;
        uint32_t count, size;  // the first block's mesh count and first size, replaced
        bool bKeepsItsOwn;
    };
    const Case cases[] = {
        {"a block for another model (3 meshes) is passed over by its counts", 3, 0, true},
        {"an impossible mesh count ends the reading", 0x40000000, 0, false},
        {"a size beyond the file ends the reading", 0, 0x7ffffff0, false},
        {"a size that is no colour count ends the reading", 0, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LocationFiles::Texts broken = texts;
        if (c.count == 3) {
            // The first model's block claims three meshes of no colours: well formed, fits nothing.
            std::string other;
            AppendU32(other, 3), AppendU32(other, 0), AppendU32(other, 0), AppendU32(other, 0);
            broken.col.replace(first, BlockBytes(*Named("a")->BakedLight()), other);
        } else if (c.count) {
            broken.col.replace(first, 4, std::string(reinterpret_cast<const char*>(&c.count), 4));
        } else {
            broken.col.replace(first + 4, 4, std::string(reinterpret_cast<const char*>(&c.size), 4));
        }
        LoadTexts(broken);
        LocationModel* modelB = Named("b");
        ASSERT_NE(modelB, nullptr);
        modelB->part.GetWorldMatrix();
        EXPECT_EQ(*modelB->BakedLight() == b, c.bKeepsItsOwn);
        LocationModel* modelA = Named("a");
        modelA->part.GetWorldMatrix();
        ASSERT_NE(modelA->BakedLight(), nullptr);
        EXPECT_NE(*modelA->BakedLight(), b);
        // Reload the original for the next case.
        LoadTexts(texts);
    }
}

TEST_F(LocationFilesTest, ObjectsAreNumberedInFileOrderKeepingTheirLoadIdsAndGroupsAndBridgesComeBack) {
    LocationModel* a = Model({-30, 0, -30}, "a");
    Dev(new DevObject, {0, 0, 0});
    LocationModel* b = Model({10, 0, 10}, "b");
    auto* group = new ObjectGroup;
    group->BuildFromSelection({a, b});
    MakeBridge({25, 0, 25});
    const LocationFiles::Texts texts = Texts();
    LoadTexts(texts);

    // The dev model is written first: 1; then the models and the bridge parts in their order.
    ASSERT_EQ(location.Placed().devModels.size(), 1u);
    EXPECT_EQ(location.Placed().devModels[0]->locationId.Value(), 1);
    LocationObject* loadedA = Named("a");
    LocationObject* loadedB = Named("b");
    ASSERT_TRUE(loadedA && loadedB);
    EXPECT_EQ(loadedA->locationId.Value(), 2);
    EXPECT_EQ(loadedA->loadId, 1);
    EXPECT_EQ(loadedB->locationId.Value(), 3);
    ASSERT_NE(loadedA->group, nullptr);
    EXPECT_EQ(loadedA->group, loadedB->group);
    ASSERT_EQ(location.Bridges().bridges.size(), 1u);
    // Saved again, read again, saved again: the same text.
    const LocationFiles::Texts once = Texts();
    LoadTexts(once);
    EXPECT_EQ(Texts().trn, once.trn);
}

// A bridge read from the location file takes its definition's look on its deck: the map colour (without an
// icon picture too) and the sub-mesh settings of the definition's own model.
TEST_F(LocationFilesTest, ABridgeReadBackTakesItsDefinitionsMapColourAndSubMeshes) {
    ScratchDirectory::Write("bridges/stone.txt",
                            "(name \"stone\") (model \"m\\post.mdl\") (size 1 1 3)"
                            " (mapColor 0 0 1 1) (subMesh 0 (color 1 0 0))\n");
    MakeBridge({25, 0, 25});
    LoadTexts(Texts());
    ASSERT_EQ(location.Bridges().bridges.size(), 1u);
    const Bridge* bridge = AsBridge(location.Bridges().bridges[0].get());
    ASSERT_TRUE(bridge && bridge->deck);
    EXPECT_EQ(bridge->deck->mapIcon.color, 0xFF0000FFu);
    ASSERT_NE(bridge->deck->submeshSet, nullptr);
    ASSERT_EQ(bridge->deck->submeshSet->count, 2);
    EXPECT_EQ(bridge->deck->submeshSet->entries[0]->color, 0xFFFF0000u);
}

// A dev model whose box lies off the location's ground is left out on reading, as any placed object is, and
// its dev object with it; one on the ground stays with its dev object.
TEST_F(LocationFilesTest, ADevModelOffTheGroundIsLeftOutWithItsDevObject) {
    Dev(new DevObject, {10, 0, 10});
    Dev(new DevObject, {500, 0, 500});
    LoadTexts(Texts());
    ASSERT_EQ(location.Placed().devModels.size(), 1u);
    const auto* kept = dynamic_cast<const LocationObject*>(location.Placed().devModels[0]);
    ASSERT_NE(kept, nullptr);
    EXPECT_NEAR(kept->GetPosition().x, 10.0f, 1e-3f);
    ASSERT_EQ(location.DevObjects().objects.size(), 1u);
    EXPECT_NEAR(location.DevObjects().objects[0]->GetPosition().x, 10.0f, 1e-3f);
}

TEST_F(LocationFilesTest, ASavedStateIsAppliedOnLoadAndOnEveryReentry) {
    Model({-30, 0, -30}, "gate");
    Model({10, 0, 10}, "wall");
    const LocationFiles::Texts texts = Texts();
    LocationState state;
    auto record = std::make_unique<S_OBJ>();
    record->savedId = 2;  // "wall", by the id it has in the file
    record->acceptOnPath = 5;
    record->mapVis = true;
    state.staticRecords.push_back(std::move(record));
    state.cameraPosition = {1, 2, 3};
    state.cameraDirection = {0, 0, 1};
    state.tracedSavedId = 44;  // no such object any more
    state.rectsOnMapVis = {3, 500};
    ScratchDirectory::Write("loc/test.trn", texts.trn);
    location.Files().Load("loc\\test.trn", 0, 0, &state);

    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(Named("wall")->acceptMask, 5u);
        EXPECT_EQ(Named("wall")->mapIcon.shown, 1);
        EXPECT_EQ(Named("gate")->acceptMask, 0xFFFFFFFFu);
        EXPECT_EQ(location.Files().camera.Position().z, 3.0f);
        EXPECT_EQ(location.Files().camera.tracedId, -1);
        EXPECT_EQ(state.staticRecords[0]->pLocationObject, nullptr);
    };
    check("loaded with the state");
    // Changed while the hero was there, then entered again after a game load: back to the state, twice alike.
    Named("wall")->acceptMask = 1;
    Named("gate")->acceptMask = 2;
    location.Files().pendingRestore = 1;
    location.Files().RestoreState(state);
    check("restored");
    EXPECT_EQ(location.Files().pendingRestore, 0);
    location.Files().RestoreState(state);
    check("restored again");
}

TEST_F(LocationFilesTest, ABridgeDroppedByItsHalfCellLeavesNoLinkBehind) {
    MakeBridge({25, 0, 25});
    LocationFiles::Texts texts = Texts();
    const int under = (2 * 8 + 1) * (2 * 12 + 1) + 2 * 8 + 1;  // the half-cell at (25, 25), under the deck
    const size_t at = texts.trn.find("(MAX_OBJECT_OVER 4)\n") + std::string("(MAX_OBJECT_OVER 4)\n").size();
    LocationFiles::Texts kept = texts;
    kept.trn.insert(at, FormatText("(oVert %d 0 0 0 0 0 0 0 1)\n", under));
    LoadTexts(kept);
    ASSERT_EQ(location.Bridges().bridges.size(), 1u);
    EXPECT_EQ(location.Grid().Cells()[static_cast<size_t>(under)]->bridge, location.Bridges().bridges[0].get());

    // The half-cell under the deck names the bridge first, then one far outside it: the bridge is dropped,
    // and with it the first half-cell's link and a square's read after.
    texts.trn.insert(at, FormatText("(oVert %d 1 0 0 0 0 0 0 1)\n(oVert 0 0 0 0 0 0 0 0 1)\n", under));
    texts.trn += "(rect 0 -1 0 -1 0 -1 0 -1 0 -1 0 0 0 0 1)\n";
    LoadTexts(texts);
    EXPECT_TRUE(location.Bridges().bridges.empty());
    for (auto& cell : location.Grid().Cells()) EXPECT_EQ(cell->bridge, nullptr);
    for (auto& rect : location.Grid().Rects()) EXPECT_EQ(rect->Cover(), nullptr);
    // Its parts, claimed by no bridge now, went with it, and no half-cell keeps them.
    for (PlacedObject* object : location.Placed().objects) EXPECT_EQ(dynamic_cast<BridgeModel*>(object), nullptr);
    EXPECT_EQ(location.Grid().Cells()[static_cast<size_t>(under)]->vertexObjects[0], nullptr);
}

TEST_F(LocationFilesTest, AnEntryWhoseTextsWouldReadBackOtherwiseIsNotSaved) {
    auto* sound = new DevSoundPoint;
    Dev(sound, {0, 0, 0});
    struct Case {
        const char* what;
        std::string file;
        bool saved;
    };
    // What a file name read up to the end of its line, or written by hand, may hold.
    const Case cases[] = {
        {"a plain name", "data\\sounds\\water.wav", true},
        {"a line break", "data\\sounds\\wa)\n", false},
        {"an escaped quote", "wa\\\"ter.wav", false},
        {"a quote", "wa\"ter.wav", false},
        {"two quotes that pair up", "wa\" \"ter.wav", false},
        {"a backslash before the closing quote", "data\\sounds\\", false},
        {"a line longer than the reader takes", "data\\" + std::string(1100, 's'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sound->soundFileName = c.file;
        CapturedLog log;
        LocationFiles::Texts texts;
        ASSERT_EQ(location.Files().MakeTexts(false, &texts), c.saved);
        if (!c.saved) {
            EXPECT_NE(log.written.find("would not read back"), std::string::npos) << log.written;
            continue;
        }
        location.Files().LoadFromMemory("loc\\test.trn", texts, 0, 0);
        ASSERT_EQ(location.Placed().devModels.size(), 1u);
        auto* read = dynamic_cast<DevSoundPoint*>(location.Placed().devModels[0]->devObject);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->soundFileName, c.file);
        sound = read;
    }
}

TEST_F(LocationFilesTest, DirectionsReadBackFromTheirThreeDecimalsSaveTheSameAgain) {
    struct Case {
        Vector3 direction;
        float angleUp;
    };
    // Directions that come out of the tilt and the file's rounding a hair off the unit length.
    const Case cases[] = {{{0.4f, 0, 1}, 0}, {{0.3f, 0, 0.954f}, 0}, {{1, 0, 1}, 30}, {{-0.2f, 0, 0.7f}, -12.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.direction.x << " " << c.direction.z << " up " << c.angleUp);
        location.Free();
        location.CreateGrid(12, 12, 10, 10, 0.5f);
        LocationModel* model = Model({10, 0, 10}, "turned");
        model->SetDirection(c.direction);
        model->angUp = c.angleUp;
        model->Refresh(0);
        const LocationFiles::Texts once = Texts();
        location.Files().LoadFromMemory("loc\\test.trn", once, 0, 0);
        const LocationFiles::Texts twice = Texts();
        auto dirLine = [](const std::string& text) {
            const size_t at = text.find(" (dir ");
            return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
        };
        EXPECT_FALSE(dirLine(once.trn).empty());
        EXPECT_EQ(dirLine(twice.trn), dirLine(once.trn));
        EXPECT_TRUE(twice.trn == once.trn);
        const Vector3 read = Named("turned")->GetDirection();
        EXPECT_NEAR(read.Length(), 1, 2e-3f);
        EXPECT_NEAR(read.y, std::sin(c.angleUp * kPi / 180), 1e-3f);
    }
}

class LocationFileFuzzSeeds : public LocationFilesTest {};

TEST_F(LocationFileFuzzSeeds, ASavedLocationReadsBackWholeAndAsANewLocation) {
    LitModel({-30, 0, -30}, "first", 1);
    LocationModel* b = LitModel({10, 0, 10}, "second", 2);
    Dev(new DevObject, {0, 0, 0});
    (new ObjectGroup)->BuildFromSelection({b, Model({12, 0, 10}, "third")});
    MakeBridge({25, 0, 25});
    GroundMeshes();
    location.WalkArea().Build(true);
    const LocationFiles::Texts texts = Texts();
    std::vector<std::string> seeds;
    // The mode byte (0 a load, 1 + 4 x (width + 8 x height) a new location, 0x80 a compact save), the two side
    // files' lengths (16 bits; 0xffff: 32 bits after them), the side files, the text.
    auto seed = [](uint8_t mode, const LocationFiles::Texts& files) {
        std::string out(1, static_cast<char>(mode)), wide;
        for (const std::string* side : {&files.col, &files.area}) {
            const size_t length = side->size();
            const size_t shown = length < 0xffff ? length : 0xffff;
            out += static_cast<char>(shown & 0xff);
            out += static_cast<char>(shown >> 8);
            if (shown == 0xffff)
                for (int k = 0; k < 4; ++k) wide += static_cast<char>(length >> (8 * k) & 0xff);
        }
        return out + wide + files.col + files.area + files.trn;
    };
    for (uint8_t mode : {uint8_t{0}, uint8_t{1 + 4 * (5 + 8 * 3)}, uint8_t{0x80}}) seeds.push_back(seed(mode, texts));
    // The sample game's locations as the engine baked them: the path beyond the forge yard whole, and the yard's
    // header and placed objects on a grid the fuzz target reads (a flat one of 24 x 24 squares: its own is 64
    // across, and its light and walk-area files belong to that grid).
    const std::string game = std::string(std::getenv("VELT_SOURCE_DIR")) + "/data/locations/";
    LocationFiles::Texts path, yard;
    path.trn = ScratchDirectory::Read(game + "forge_path.trn");
    path.col = ScratchDirectory::Read(game + "forge_path.col");
    path.area = ScratchDirectory::Read(game + "forge_path.area");
    ASSERT_FALSE(path.trn.empty() || path.col.empty() || path.area.empty());
    const std::string yardText = ScratchDirectory::Read(game + "forge_yard.trn");
    ASSERT_EQ(yardText.compare(0, 12, "(size 64 64 "), 0);
    for (size_t at = 0; at < yardText.size();) {
        const size_t end = std::min(yardText.find('\n', at), yardText.size() - 1) + 1;
        const std::string line = yardText.substr(at, end - at);
        at = end;
        if (line.rfind("(vert ", 0) != 0 && line.rfind("(rect ", 0) != 0) yard.trn += line;
    }
    yard.trn.replace(0, 12, "(size 24 24 ");
    for (uint8_t mode : {uint8_t{0}, uint8_t{0x80}}) seeds.push_back(seed(mode, path));
    seeds.push_back(seed(0, yard));
    // Run where the sample game's files are found (the target from the repository's root), both load whole: the
    // yard's objects come on the smaller grid, its dev models wherever they stand.
    for (const std::string* text : {&path.trn, &yard.trn}) {
        for (size_t at = text->find("\"data\\"); at != std::string::npos; at = text->find("\"data\\", at + 1)) {
            std::string file = text->substr(at + 1, text->find('"', at + 1) - at - 1);
            std::replace(file.begin(), file.end(), '\\', '/');
            const std::string bytes = ScratchDirectory::Read(std::string(std::getenv("VELT_SOURCE_DIR")) + "/" + file);
            if (!bytes.empty()) ScratchDirectory::Write(file, bytes);
        }
    }
    for (const LocationFiles::Texts* sample : {&path, &yard}) {
        try {
            location.Files().LoadFromMemory("loc\\sample.trn", *sample, 0, 0);
        } catch (const Exception& e) {
            ADD_FAILURE() << e.message;
        }
        EXPECT_FALSE(location.Placed().objects.empty() || location.Placed().devModels.empty());
    }
    // The yard's dev models that stand on the smaller grid come with it; those beyond it are left out.
    EXPECT_GT(location.Placed().devModels.size(), 0u);
    for (const PlacedObject* dev : location.Placed().devModels) {
        const Vector3 at = dynamic_cast<const LocationObject*>(dev)->GetPosition();
        EXPECT_TRUE(at.x >= -500 && at.x <= 500 && at.z >= -500 && at.z <= 500) << at.x << ", " << at.z;
    }
    // What the fuzzer checks: read, saved, read again, saved again, the two saves the same.
    location.Files().LoadFromMemory("loc\\seed.trn", texts, 0, 0);
    const LocationFiles::Texts once = Texts();
    location.Files().LoadFromMemory("loc\\seed.trn", once, 0, 0);
    const LocationFiles::Texts again = Texts();
    EXPECT_TRUE(again.trn == once.trn && again.col == once.col && again.area == once.area);
    WriteFuzzSeeds("LocationFileFuzz", seeds);
}

}  // namespace
