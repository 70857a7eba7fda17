// The location's passes on the real device: their order and states through the recording wrapper, the fog
// read back (its colour at the far edge, measured from the eye, none when its start is negative), stencil
// shadows darkened by the overlay, the wave rings, the switches and the map picture a save writes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "device_api/RenderDevice.h"
#include "foundation/WholeFile.h"
#include "graphics/Background.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/Projection.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureCache.h"
#include "location/Brushes.h"
#include "location/DevObjectView.h"
#include "location/Location.h"
#include "location/LocationHooks.h"
#include "objects/Object3D.h"
#include "support/ImageFixtures.h"
#include "support/RecordingDevice.h"
#include "support/SceneDeviceFixture.h"
#include "support/ScratchDirectory.h"

namespace {

// An object that writes down what it is asked to draw; its shadow volume is a closed box over the origin
// reaching below the ground.
class LoggedObject : public SceneObject {
public:
    LoggedObject(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}
    void Render(int pass, uint32_t) override { Note(" pass " + std::to_string(pass)); }
    void RenderShadow(uint32_t) override { Note(" shadow"); }
    void RenderOverlay() override { Note(" overlay"); }
    void RenderShadowVolume(bool backFaces, int) override {
        Note(backFaces ? " volume back" : " volume front");
        const Vector3 corners[8] = {{-10, -10, -10}, {10, -10, -10}, {10, -10, 10}, {-10, -10, 10},
                                    {-10, 10, -10},  {10, 10, -10},  {10, 10, 10},  {-10, 10, 10}};
        DrawBoxCorners(corners, 0xFFFFFFFF, nullptr);
    }

private:
    void Note(const std::string& what) {
        if (log) log->push_back(name + what);
    }
    std::vector<std::string>* log;
    std::string name;
};

// A shadow of its own: a flat quad over the ground from lo to hi (drawn wider by spill on every side), said to lie
// in the box from lo to hi, or anywhere.
class ShadowCaster : public SceneObject {
public:
    ShadowCaster(Vector3 lo, Vector3 hi, bool anywhere, float spill = 0)
        : lo(lo), hi(hi), anywhere(anywhere), spill(spill) {}
    void RenderShadow(uint32_t) override {
        const float x0 = lo.x - spill, x1 = hi.x + spill, z0 = lo.z - spill, z1 = hi.z + spill;
        DrawQuadPlain({x0, lo.y, z0}, {x1, lo.y, z0}, {x1, hi.y, z1}, {x0, hi.y, z1}, 0xFFFFFFFF);
    }
    ShadowReach ShadowBox(Vector3* boxLo, Vector3* boxHi) const override {
        if (anywhere) return ShadowReach::kAnywhere;
        *boxLo = lo;
        *boxHi = hi;
        return ShadowReach::kBox;
    }

private:
    Vector3 lo, hi;
    bool anywhere;
    float spill;
};

class LocationRenderTest : public devtest::EngineDrawingTest {
protected:
    void SetUp() override {
        EngineDrawingTest::SetUp();
        ScratchDirectory::Write("t/white.tga", fixtures::PlainTga(0xFFFFFFFF));
        ScratchDirectory::Write("t/green.tga", fixtures::PlainTga(0xFF00FF00));
        // 16 x 16 squares of 10 units: the ground fills the top-down view (100 units across at y = 0).
        location.CreateGrid(16, 16, 10, 10, 0.05f);
        Paint("t\\white");
        TopDownCamera();
        devtest::ModulateByVertexColour(pDevice);
        pDevice->SetRenderState(kRsLighting, 0);
        background.cs.zFar = 100;
        location.Look().fog.startRatio = -0.5f;  // no fog unless a test asks
        stencilShadows = 1;
        shadowVolumes = 0;
        locationRenderEnabled = 1;
        view3DShown = 1;
        locationEditorEnabled = 0;
    }
    void TearDown() override {
        for (TextureEntry* t : held) textureCache.Release(t);
        location.Free();
        location.Water().waveRings.Free();
        stencilShadows = shadowVolumes = 0;
        locationEditorEnabled = locationRenderEnabled = view3DShown = 1;
        fxDetailFlags = 31;
        locationHooks.renderFrame = nullptr;
        locationHooks.pictureWindowsOnly = nullptr;
        EngineDrawingTest::TearDown();
    }

    void Paint(const char* texture) {
        TextureEntry* t = textureCache.Get(0, texture);
        LoadPendingTextures();
        held.push_back(t);
        for (auto& v : location.Grid().Vertices()) v->color = 0xFFFFFFFF;
        for (auto& rect : location.Grid().Rects()) rect->SetLayerTexture(0, t);
        location.Grid().TerrainTree()->SetCulled(1);  // all in view, as the update's cull leaves it
    }

    void Frame() {
        pDevice->Clear(kClearTarget | kClearZBuffer | kClearStencil, 0xFF000000, 1.0f, 0);
        ASSERT_TRUE(pDevice->BeginScene());
        location.Render();
        pDevice->EndScene();
    }

    // Two opaque objects and two transparent ones, each list farthest first, writing into target.
    void AddLists(std::vector<std::string>* target) {
        for (const char* name : {"far", "near"}) objects.push_back(std::make_unique<LoggedObject>(target, name));
        for (const char* name : {"glass far", "glass near"})
            objects.push_back(std::make_unique<LoggedObject>(target, name));
        location.Lists().renderList = {objects[0].get(), objects[1].get()};
        location.Lists().transparentList = {objects[2].get(), objects[3].get()};
    }

    ScratchDirectory scratch;
    Location location;
    std::vector<TextureEntry*> held;
    std::vector<std::unique_ptr<LoggedObject>> objects;
};

// True when every item of wanted appears in calls in this order (others may come between).
::testing::AssertionResult InOrder(const std::vector<std::string>& calls, const std::vector<std::string>& wanted) {
    auto at = calls.begin();
    for (const std::string& item : wanted) {
        at = std::find(at, calls.end(), item);
        if (at == calls.end()) {
            std::string all;
            for (const std::string& c : calls) all += c + ", ";
            return ::testing::AssertionFailure() << "\"" << item << "\" missing or out of order in: " << all;
        }
        ++at;
    }
    return ::testing::AssertionSuccess();
}

bool Has(const std::vector<std::string>& calls, const std::string& item) {
    return std::find(calls.begin(), calls.end(), item) != calls.end();
}

// The walk mesh (Ctrl + Tab in the editor) lies over the ground, each square tinted by its ground type, while
// the editor is on, in the map's picture too, and drawn after the fog: a ground wholly fogged shows it unfogged.
TEST_F(LocationRenderTest, TheWalkMeshShowsItsGroundTypesOverTheGroundWhileTheEditorDrawsIt) {
    Paint("t\\green");
    // The squares left of x = 0 are sand (every corner carries the key of a sand entry), the others ground.
    location.Tiles().AddGroundType(5, "sand", 1);
    for (auto& v : location.Grid().Vertices()) v->groundKey = v->position.x < 0.5f ? 5 : 0;
    location.WalkArea().Build(true);
    ASSERT_GT(location.WalkArea().area.triangles.Count(), 0);
    const struct {
        int editor;
        uint8_t shown, mapPicture;
        bool fogged, mesh;
    } cases[] = {{1, 0, 0, false, false},
                 {1, 1, 0, false, true},
                 {0, 1, 0, false, false},
                 {1, 1, 1, false, true},
                 {1, 1, 0, true, true}};
    LocationFog& fog = location.Look().fog;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "editor " << c.editor << ", shown " << int{c.shown} << ", map picture "
                                        << int{c.mapPicture} << ", fogged " << c.fogged);
        locationEditorEnabled = c.editor;
        location.Editor().walkMeshShown = c.shown;
        location.Placed().mapImageMode = c.mapPicture;
        // A fog of the ground's own green, thick from the eye on: the ground looks the same under it, the mesh
        // drawn before the fog went off would come out green too.
        location.Look().bkgColor = 0xFF00FF00;
        fog.startRatio = c.fogged ? 0.001f : -0.5f;
        fog.endFactor = 0.002f;
        fog.distance = 100;
        Frame();
        int green = 0;
        for (int y = 0; y < devtest::kWindowSize; ++y)
            for (int x = 0; x < devtest::kWindowSize; ++x) green += devtest::SameRgb(Pixel(x, y), 0x00FF00, 4) ? 1 : 0;
        const int all = devtest::kWindowSize * devtest::kWindowSize;
        // Inside a square on either side of x = 0, away from the vertices' marks.
        const uint32_t one = Pixel(16, 35), other = Pixel(48, 35);
        if (!c.mesh) {
            EXPECT_GT(green, all * 3 / 4);
            EXPECT_TRUE(devtest::SameRgb(one, 0x00FF00, 4));
            EXPECT_TRUE(devtest::SameRgb(other, 0x00FF00, 4));
            continue;
        }
        EXPECT_EQ(green, 0) << "the mesh covers the ground";
        EXPECT_FALSE(devtest::SameRgb(one, other, 12))
            << "sand and ground in two colours: " << std::hex << one << " " << other;
        // Translucent: the green ground shows through both.
        EXPECT_GT(devtest::Channel(one, 8), 0x80);
        EXPECT_GT(devtest::Channel(other, 8), 0x80);
    }
    fog.startRatio = -0.5f;
    location.Placed().mapImageMode = 0;
}

// A developer object that notes when it is asked for its editor drawing (an area's outline, say).
class OutlinedDev : public DevObjectView {
public:
    explicit OutlinedDev(int* drawn) : drawn(drawn) {}
    Vector3 GetPosition() const override { return {}; }
    const char* GetName() const override { return "outlined"; }
    void DrawEditorOverlay() override { ++*drawn; }
    int* drawn;
};

// In the editor the developer objects draw their outlines, in the map's picture a save writes as well;
// outside the editor they draw none.
TEST_F(LocationRenderTest, DeveloperObjectsDrawTheirOutlinesInTheEditorAndInTheMapPicture) {
    int drawn = 0;
    location.DevObjects().Add(new OutlinedDev(&drawn));
    const struct {
        int editor;
        uint8_t mapPicture;
        int drawn;
    } cases[] = {{0, 0, 0}, {1, 0, 1}, {1, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "editor " << c.editor << ", map picture " << int{c.mapPicture});
        locationEditorEnabled = c.editor;
        location.Placed().mapImageMode = c.mapPicture;
        drawn = 0;
        Frame();
        EXPECT_EQ(drawn, c.drawn);
    }
    location.Placed().mapImageMode = 0;
}

// The debug layers over the ground: the grid lines (bit 2 of the debug flags) and, with a vertex picked, a
// cross at every vertex the brush reaches (yellow at the picked one, red at the others); in the map's picture
// as well.
TEST_F(LocationRenderTest, TheDebugLayersDrawTheGridAndTheBrushesReach) {
    Paint("t\\green");
    locationEditorEnabled = 1;
    const int middle = 8 + 8 * 17;  // the vertex at the origin
    const struct {
        const char* what;
        uint8_t flags;
        int picked, radius;
        uint8_t mapPicture;
        bool lines, yellow, red;
    } cases[] = {
        {"nothing", 0, -1, 0, 0, false, false, false},
        {"grid lines", 2, -1, 0, 0, true, false, false},
        {"the picked vertex alone", 0, middle, 0, 0, false, true, false},
        {"the brush's reach", 0, middle, 2, 0, false, true, true},
        {"grid lines in the map's picture", 2, -1, 0, 1, true, false, false},
        {"the brush's reach in the map's picture", 0, middle, 2, 1, false, true, true},
    };
    location.Brushes().falloff = kBrushFlat;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        location.Editor().debugDrawFlags = c.flags;
        location.Editor().pickedVertex = c.picked;
        location.Brushes().radius = c.radius;
        location.Placed().mapImageMode = c.mapPicture;
        Frame();
        int lines = 0, yellow = 0, red = 0;
        for (int y = 0; y < devtest::kWindowSize; ++y)
            for (int x = 0; x < devtest::kWindowSize; ++x) {
                const uint32_t p = Pixel(x, y);
                const int r = devtest::Channel(p, 16), g = devtest::Channel(p, 8), b = devtest::Channel(p, 0);
                lines += r > 0xC0 && g > 0xC0 && b > 0x60 ? 1 : 0;
                yellow += r > 0xC0 && g > 0xC0 && b < 0x20 ? 1 : 0;
                red += r > 0xC0 && g < 0x40 ? 1 : 0;
            }
        EXPECT_EQ(lines > 100, c.lines) << lines;
        EXPECT_EQ(yellow > 0, c.yellow) << yellow;
        EXPECT_EQ(red > 0, c.red) << red;
    }
    location.Editor().debugDrawFlags = 0;
    location.Editor().pickedVertex = -1;
    location.Placed().mapImageMode = 0;
}

}  // namespace

TEST_F(LocationRenderTest, PassesRunInOrderForEachShadowKind) {
    const struct Case {
        const char* name;
        uint8_t stencil, volumes;
        std::vector<std::string> order;
        std::vector<std::string> absent;
    } cases[] = {
        {"shadow volumes",
         1,
         1,
         // The opaque pass nearest first (before the ground), the second pass farthest first.
         {"rs 48=1",           "rs 28=1",          "rs 140=3",         "near pass 0",       "far pass 0", "rs 52=1",
          "rs 55=7",           "rs 22=3",          "far volume front", "near volume front", "rs 55=8",    "rs 22=2",
          "far volume back",   "near volume back", "rs 22=1",          "rs 52=0",           "far pass 1", "near pass 1",
          "glass near pass 2", "glass far pass 2", "rs 28=0"},
         {"far shadow"}},
        {"stencil shadows",
         1,
         0,
         {"near pass 0", "rs 52=1", "rs 55=7", "far shadow", "near shadow", "rs 52=0", "far pass 1",
          "glass near pass 2", "glass far pass 2"},
         {"far volume front"}},
        {"flat shadows",
         0,
         0,
         {"near pass 0", "far shadow", "near shadow", "far pass 1", "glass near pass 2", "glass far pass 2"},
         {"rs 52=1", "far volume front"}},
    };
    location.Look().fog.startRatio = 0.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stencilShadows = c.stencil;
        shadowVolumes = c.volumes;
        auto recorder = std::make_unique<devtest::RecordingDevice>(pDevice);
        objects.clear();
        AddLists(&recorder->calls);
        renderDevice = recorder.get();
        location.Render();
        renderDevice = pDevice;
        EXPECT_TRUE(InOrder(recorder->calls, c.order));
        for (const std::string& item : c.absent) EXPECT_FALSE(Has(recorder->calls, item)) << item;
    }
}

TEST_F(LocationRenderTest, SwitchedOffNothingIsDrawnExceptTheMapPictureAndTheOverlayNeedsAView) {
    auto recorder = std::make_unique<devtest::RecordingDevice>(pDevice);
    AddLists(&recorder->calls);
    renderDevice = recorder.get();
    const struct {
        const char* name;
        uint8_t render, view, mapImage;
        bool drawn;
    } cases[] = {
        {"on", 1, 1, 0, true},
        {"drawing off", 0, 1, 0, false},
        {"no view", 1, 0, 0, false},
        {"drawing off, map picture", 0, 0, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->calls.clear();
        locationRenderEnabled = c.render;
        view3DShown = c.view;
        location.Placed().mapImageMode = c.mapImage;
        location.Render();
        EXPECT_EQ(Has(recorder->calls, "far pass 0"), c.drawn);
        if (!c.drawn) {
            EXPECT_TRUE(recorder->calls.empty());
        }
    }
    location.Placed().mapImageMode = 0;

    // The overlay: the objects' own overlays in list order, none without a view.
    for (uint8_t view : {0, 1}) {
        recorder->calls.clear();
        view3DShown = view;
        location.DrawEditorOverlay();
        EXPECT_EQ(Has(recorder->calls, "far overlay"), view == 1);
        if (view) {
            EXPECT_TRUE(InOrder(recorder->calls, {"far overlay", "near overlay"}));
        }
    }
    renderDevice = pDevice;

    // Freed, the location keeps no object to draw.
    location.Free();
    EXPECT_TRUE(location.Lists().renderList.empty());
    EXPECT_TRUE(location.Lists().transparentList.empty());
}

// The eye is 50 above the ground: the view's centre is 50 away, the middle of its edge about 70 and its
// corner about 85. Fog from 55 to 80, measured from the eye, leaves the centre clear, reddens the edge
// partly and hides the corner; fog by the distance to the eye's plane would leave all three clear.
TEST_F(LocationRenderTest, FogIsMeasuredFromTheEyeInTheBackgroundColour) {
    location.Look().bkgColor = 0xFFFF0000;
    LocationFog& fog = location.Look().fog;
    fog.startRatio = 0.55f;
    fog.endFactor = 0.8f;
    fog.distance = 100;
    background.cs.zFar = 2000;
    Frame();
    EXPECT_FLOAT_EQ(background.cs.zFar, 100.0f) << "the scene's far distance is the fog's";
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0xFFFFFF, 4)) << "clear at the centre";
    EXPECT_TRUE(devtest::SameRgb(Pixel(1, 1), 0xFF0000, 12)) << "the fog colour at the far corner";
    const uint32_t edge = Pixel(32, 1);
    EXPECT_EQ(devtest::Channel(edge, 16), 255);
    EXPECT_GT(devtest::Channel(edge, 8), 70) << std::hex << edge;
    EXPECT_LT(devtest::Channel(edge, 8), 140) << std::hex << edge;

    // A negative start: no fog at all.
    fog.startRatio = -0.55f;
    Frame();
    EXPECT_TRUE(devtest::SameRgb(Pixel(1, 1), 0xFFFFFF, 4));
}

TEST_F(LocationRenderTest, StencilShadowsAreDarkenedByTheOverlay) {
    shadowVolumes = 1;
    LoggedObject caster(nullptr, "caster");
    location.Lists().renderList = {&caster};
    Frame();
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0xFFFFFF, 4)) << "the volumes leave the colours as they are";
    ASSERT_TRUE(pDevice->BeginScene());
    Begin2D(0, 0);
    location.DrawEditorOverlay();
    End2D();
    pDevice->EndScene();
    const int shade = 255 - 255 * 0x4F / 255;
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), static_cast<uint32_t>(shade * 0x010101), 4)) << "in the shadow";
    EXPECT_TRUE(devtest::SameRgb(Pixel(4, 32), 0xFFFFFF, 4)) << "outside it";
}

// The overlay darkens only the pixels the shadows' boxes reach on the screen, which must be every pixel their
// shadows mark: the frame is the same, pixel for pixel, as with the overlay over the whole screen.
TEST_F(LocationRenderTest, TheShadowOverlayCoversOnlyTheShadowsPixels) {
    // The camera sees the ground from x, z = -50 to 50 (x runs left, z up the screen).
    const struct Case {
        const char* name;
        std::vector<std::pair<Vector3, Vector3>> boxes;
        bool darkened;
    } cases[] = {
        {"none", {}, false},
        {"one, off the middle", {{{5, 0.5f, -15}, {20, 0.5f, -5}}}, true},
        {"two apart", {{{-40, 0.5f, -40}, {-30, 0.5f, -36}}, {{25, 0.5f, 30}, {31, 0.5f, 44}}}, true},
        {"over the screen's edges", {{{35, 0.5f, -70}, {70, 0.5f, -20}}, {{-70, 0.5f, 45}, {-45, 0.5f, 70}}}, true},
        {"a sliver a pixel wide", {{{10.3f, 0.5f, 3.1f}, {11.9f, 0.5f, 9.7f}}}, true},
        // Reaching above the eye: its corners there give no bounds, so the whole screen is darkened.
        {"above the eye", {{{-10, 0.5f, -10}, {10, 80, 10}}}, true},
    };
    const auto shot = [this](const std::vector<std::pair<Vector3, Vector3>>& boxes, bool anywhere) {
        std::vector<std::unique_ptr<ShadowCaster>> casters;
        location.Lists().renderList.clear();
        for (const auto& [lo, hi] : boxes) {
            casters.push_back(std::make_unique<ShadowCaster>(lo, hi, anywhere));
            location.Lists().renderList.push_back(casters.back().get());
        }
        TopDownCamera();  // the overlay's end leaves the background's camera
        Frame();
        EXPECT_TRUE(pDevice->BeginScene());
        Begin2D(0, 0);
        location.DrawEditorOverlay();
        End2D();
        pDevice->EndScene();
        location.Lists().renderList.clear();
        return devtest::ReadBackBufferRgb(pDevice);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> whole = shot(c.boxes, true);
        const std::vector<uint32_t> bounded = shot(c.boxes, false);
        ASSERT_EQ(whole.size(), bounded.size());
        size_t differing = 0, darkened = 0;
        for (size_t i = 0; i < whole.size(); ++i) {
            differing += whole[i] != bounded[i];
            darkened += whole[i] != 0xFFFFFF;
        }
        EXPECT_EQ(differing, 0u);
        EXPECT_EQ(darkened > 0, c.darkened) << darkened << " pixels darkened";
    }
    // A shadow that marks pixels beyond the box it names is darkened only within the box's pixels.
    ShadowCaster spilling({-5, 0.5f, -5}, {5, 0.5f, 5}, false, 20);
    location.Lists().renderList = {&spilling};
    TopDownCamera();
    Frame();
    ASSERT_TRUE(pDevice->BeginScene());
    Begin2D(0, 0);
    location.DrawEditorOverlay();
    End2D();
    pDevice->EndScene();
    location.Lists().renderList.clear();
    const uint32_t shade = static_cast<uint32_t>(255 - 255 * 0x4F / 255) * 0x010101u;
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), shade, 4)) << "inside the box";
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 12), 0xFFFFFF, 4)) << "marked, outside the box";
}

TEST_F(LocationRenderTest, WaveRingsDrawInTheWaterPassAndOnlyWithWavesOn) {
    Paint("t\\green");
    location.Water().SetWaterColor(0, 0, 0);
    WaveRings& rings = location.Water().waveRings;
    ScratchDirectory::Write("data/bitmap/fx/wave1.tga", fixtures::PlainTga(0xFFFFFFFF));
    // A third of the way from its start it is centred on the origin, in the middle of the view.
    rings.AddRing({-20.0f / 3, 1, 0}, {40.0f / 3, 1, 0}, 29, location.RectSizeX());
    ASSERT_TRUE(rings.rings[0].Update(1 / (0.9f * rings.rings[0].speed) / 3));
    Frame();
    // The highlight's alpha x 0.36 of white over the green ground.
    const int alpha = static_cast<int>(static_cast<float>(location.Water().waterOverlayColor >> 24) * 0.36f);
    const uint32_t highlight = location.Water().waterOverlayColor & 0xFFFFFF;
    const auto over = [alpha](int top, int under) { return (top * alpha + under * (255 - alpha)) / 255; };
    const uint32_t expected =
        static_cast<uint32_t>(over(devtest::Channel(highlight, 16), 0) << 16 |
                              over(devtest::Channel(highlight, 8), 255) << 8 | over(devtest::Channel(highlight, 0), 0));
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), expected, 4));

    fxDetailFlags = 1;  // detail level 2
    Frame();
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0x00FF00, 4));
}

TEST_F(LocationRenderTest, ASaveWritesThePictureOfTheLocation) {
    Paint("t\\green");
    locationRenderEnabled = 0;  // the picture is drawn all the same
    // The windows: only those kept for pictures are drawn while the picture's frame renders, all again after.
    static bool pictureWindows;
    static int framesWithPictureWindows;
    pictureWindows = false;
    framesWithPictureWindows = 0;
    locationHooks.pictureWindowsOnly = [](bool on) { pictureWindows = on; };
    locationHooks.renderFrame = [] {
        framesWithPictureWindows += pictureWindows ? 1 : 0;
        renderDevice->Clear(kClearTarget | kClearZBuffer | kClearStencil, 0xFF000000, 1.0f, 0);
        CurrentLocation()->Render();
    };
    SetCurrentLocation(&location);
    ASSERT_TRUE(location.SaveWithImage("maps\\field.trn", false, 267, 200));
    SetCurrentLocation(nullptr);
    EXPECT_EQ(location.Placed().mapImageMode, 0);
    EXPECT_EQ(framesWithPictureWindows, 1);
    EXPECT_FALSE(pictureWindows);
    EXPECT_FALSE(ScratchDirectory::Read("maps/field.trn").empty());
    const std::string tga = ScratchDirectory::Read("maps/field_image.tga");
    ASSERT_GE(tga.size(), 18u);
    auto word = [&tga](size_t at) { return static_cast<uint8_t>(tga[at]) | static_cast<uint8_t>(tga[at + 1]) << 8; };
    EXPECT_EQ(word(12), 267);
    EXPECT_EQ(word(14), 200);
    const int bytesPerPixel = static_cast<uint8_t>(tga[16]) / 8;
    ASSERT_GE(bytesPerPixel, 3);
    ASSERT_EQ(tga.size(), 18u + static_cast<size_t>(tga[0]) + 267u * 200u * bytesPerPixel);
    // The middle of the picture is the green ground (BGR order in the file).
    const size_t middle = 18 + static_cast<size_t>(tga[0]) + (100u * 267u + 133u) * bytesPerPixel;
    EXPECT_LT(static_cast<uint8_t>(tga[middle]), 8);
    EXPECT_GT(static_cast<uint8_t>(tga[middle + 1]), 247);
    EXPECT_LT(static_cast<uint8_t>(tga[middle + 2]), 8);

    // Saved again in another size: the folder keeps the picture the last save replaced as its backup.
    SetCurrentLocation(&location);
    ASSERT_TRUE(location.SaveWithImage("maps\\field.trn", false, 100, 80));
    SetCurrentLocation(nullptr);
    EXPECT_TRUE(ScratchDirectory::Read("maps/_old_image.tga") == tga);
    EXPECT_TRUE(ScratchDirectory::Read("maps/field_image.tga") != tga);
}
