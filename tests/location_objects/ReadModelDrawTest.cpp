// Placed models of a location read from its files, drawn on the real device by the location's own frame and
// render and read back: each stands at its place in its baked colour, as the game shows a location it loads.

#include <gtest/gtest.h>

#include <vector>

#include "foundation/AppState.h"
#include "graphics/Background.h"
#include "location/Location.h"
#include "location/LocationHooks.h"
#include "location_objects/EditorGroups.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/LocationModel.h"
#include "location_objects/ObjectGroup.h"
#include "models/ModelsHooks.h"
#include "support/LocationFileHooks.h"
#include "support/Mdl2Writer.h"
#include "support/SceneDeviceFixture.h"
#include "support/ScratchDirectory.h"

namespace {

// A wall 30 across and 30 high standing on the model's origin, seen from both sides.
std::string Wall() {
    mdl2test::MeshSpec wall = mdl2test::Rectangle("wall", -15, 0, 15, 30, 0, false);
    wall.indices = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
    return mdl2test::WriteMdl2({wall});
}

struct Placed {
    float x, z;
    uint32_t colour;  // its baked light, kept by the light file
};
// A red wall before the middle of the view and a blue one to its right.
constexpr Placed kWalls[] = {{0, 0, 0xFFE02020}, {80, 0, 0xFF2020E0}};

class ReadModelDraw : public devtest::EngineDrawingTest {
protected:
    void SetUp() override {
        EngineDrawingTest::SetUp();
        InstallLocationFileHooks();
        ScratchDirectory::Write("m/wall.mdl", Wall());
        savedCamera = background.cs;
        background.cs.sx = static_cast<int>(pDevice->width);
        background.cs.sy = static_cast<int>(pDevice->height);
        locationUpdateEnabled = locationRenderEnabled = view3DShown = 1;
        locationEditorEnabled = 0;
    }
    void TearDown() override {
        read.Free();
        SetCurrentLocation(nullptr);
        locationEditorEnabled = 1;
        locationLoadHooks = LocationLoadHooks{};
        staticModelHooks = StaticModelHooks{};
        placedModelHooks = PlacedModelHooks{};
        background.cs = savedCamera;
        EngineDrawingTest::TearDown();
    }

    // A wall facing +z at its place, in its baked colour.
    static LocationModel* AddWall(Location& location, const Placed& placed) {
        auto* model = new LocationModel;
        model->part.SetModelByName("m\\wall.mdl");
        model->SetLocation(&location);
        model->SetPosition({placed.x, 0, placed.z});
        model->SetDirection({0, 0, 1});
        AddPlacedObject(&location, model);
        model->Refresh(0);
        model->part.bakedColours = std::make_unique<BakedColours>(1, std::vector<uint32_t>(4, placed.colour));
        return model;
    }

    // The walls placed on a flat location of 32 x 32 squares of 10 and saved by the engine's writer.
    static void WriteLocation(const char* path) {
        Location location;
        SetCurrentLocation(&location);
        location.CreateGrid(32, 32, 10, 10, 0.5f);
        for (const Placed& placed : kWalls) AddWall(location, placed);
        ASSERT_TRUE(location.Files().Save(path, false));
        location.Free();
        SetCurrentLocation(nullptr);
    }

    // The location's frame and render as the game runs them, from above and before the walls.
    void Frame() {
        read.Camera().inputEnabled = false;
        read.Camera().SetPositionDirection({0, 120, 160}, {0, -0.6f, -1});
        read.Look().fog.startRatio = -0.5f;  // no fog over the colours
        read.Update(InputFrame::Devices());
        pDevice->Clear(kClearTarget | kClearZBuffer | kClearStencil, 0xFF000000, 1.0f, 0);
        ASSERT_TRUE(pDevice->BeginScene());
        read.Render();
        pDevice->EndScene();
    }

    // The pixels whose colour is the wall's own (within a few steps of every channel).
    int Count(uint32_t colour) {
        int count = 0;
        for (int y = 0; y < static_cast<int>(pDevice->height); ++y)
            for (int x = 0; x < static_cast<int>(pDevice->width); ++x)
                count += devtest::SameRgb(Pixel(x, y), colour & 0xFFFFFF, 6) ? 1 : 0;
        return count;
    }

    ScratchDirectory scratch;
    Location read;
    Camera savedCamera;
};

TEST_F(ReadModelDraw, ModelsReadFromTheFilesAreDrawnAtTheirPlaces) {
    WriteLocation("loc\\walls.trn");
    SetCurrentLocation(&read);
    read.Files().Load("loc\\walls.trn", 0, 0, nullptr);
    ASSERT_EQ(read.Placed().objects.size(), std::size(kWalls));
    Frame();

    // Both walls are in view, each in its own colour; the red one before the middle of the view, the blue one
    // on the right half only.
    const int w = static_cast<int>(pDevice->width), h = static_cast<int>(pDevice->height);
    EXPECT_GT(Count(kWalls[0].colour), w * h / 50);
    EXPECT_GT(Count(kWalls[1].colour), w * h / 100);
    EXPECT_TRUE(devtest::SameRgb(Pixel(w / 2, h / 2), kWalls[0].colour & 0xFFFFFF, 6))
        << std::hex << Pixel(w / 2, h / 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x)
            ASSERT_FALSE(devtest::SameRgb(Pixel(x, y), kWalls[1].colour & 0xFFFFFF, 6)) << x << " " << y;
}

// The picture a group's save writes shows the group's members in their own colours on the picture's ground
// colour, and nothing else of the location.
TEST_F(ReadModelDraw, TheGroupsPictureShowsItsMembersAlone) {
    SetCurrentLocation(&read);
    read.CreateGrid(32, 32, 10, 10, 0.5f);
    const Placed walls[] = {kWalls[0], kWalls[1], {-80, 0, 0xFF20E020}};  // the green one is no member
    std::vector<LocationModel*> models;
    for (const Placed& placed : walls) models.push_back(AddWall(read, placed));
    (new ObjectGroup)->AddAll({models[0], models[1]});
    locationEditorEnabled = 1;
    read.Look().viewChanged = 1;
    Frame();
    ASSERT_GT(Count(walls[2].colour), 0) << "the green wall is in view";

    // The picture's frame is drawn with only the windows kept for pictures and the saved object selected.
    static bool pictureWindows;
    static std::vector<const SceneObject*> selectedInFrames;
    pictureWindows = false;
    selectedInFrames.clear();
    locationHooks.pictureWindowsOnly = [](bool on) { pictureWindows = on; };
    locationHooks.renderFrame = [] {
        selectedInFrames.push_back(pictureWindows ? CurrentLocation()->CurrentObject() : nullptr);
        renderDevice->Clear(kClearTarget | kClearZBuffer | kClearStencil, 0xFF000000, 1.0f, 0);
        renderDevice->BeginScene();
        CurrentLocation()->Render();
        renderDevice->EndScene();
    };
    read.SetCurrentObject(models[2]);  // the editor had the green wall selected
    ASSERT_TRUE(EditorGroups(read).Save("groups\\pair.gr", models[1]->locationId));
    locationHooks.renderFrame = nullptr;
    locationHooks.pictureWindowsOnly = nullptr;
    EXPECT_EQ(selectedInFrames, std::vector<const SceneObject*>{models[1]});
    EXPECT_FALSE(pictureWindows);
    EXPECT_EQ(read.CurrentObject(), models[1]);
    const std::string tga = ScratchDirectory::Read("groups/pair_image.tga");
    ASSERT_GE(tga.size(), 18u);
    const int bytes = static_cast<uint8_t>(tga[16]) / 8;
    ASSERT_GE(bytes, 3);
    const size_t first = 18 + static_cast<uint8_t>(tga[0]);
    ASSERT_EQ(tga.size(), first + 267u * 200u * static_cast<size_t>(bytes));
    auto count = [&](uint32_t colour) {
        int n = 0;
        for (size_t at = first; at + 2 < tga.size(); at += static_cast<size_t>(bytes)) {
            const uint32_t rgb = static_cast<uint32_t>(static_cast<uint8_t>(tga[at + 2])) << 16 |
                                 static_cast<uint32_t>(static_cast<uint8_t>(tga[at + 1])) << 8 |
                                 static_cast<uint8_t>(tga[at]);
            n += devtest::SameRgb(rgb, colour & 0xFFFFFF, 8) ? 1 : 0;
        }
        return n;
    };
    EXPECT_GT(count(walls[0].colour), 267 * 200 / 50);
    EXPECT_GT(count(walls[1].colour), 267 * 200 / 100);
    EXPECT_EQ(count(walls[2].colour), 0);
    EXPECT_GT(count(0x548472), 267 * 200 / 2) << "the picture's ground";
    EXPECT_EQ(read.Placed().groupImageMode, 0);
}

}  // namespace
