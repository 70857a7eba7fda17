// DrawMdl2 on the real device, read back: the pass rules, the colour sources, fading, sway, texture
// coordinates (v flipped, none without a UV set), box culling and the dynamic-light hook.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "foundation/FileStream.h"
#include "graphics/Projection.h"
#include "graphics/TextureCache.h"
#include "models/Mdl2.h"
#include "models/ModelsHooks.h"
#include "support/DrawFixture.h"
#include "support/Mdl2Writer.h"
#include "support/RecordingDevice.h"

using namespace mdl2test;

namespace {

class Mdl2Draw : public drawtest::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        Begin2D(0, 0);
        staticModelHooks = StaticModelHooks{};
    }
    void TearDown() override {
        staticModelHooks = StaticModelHooks{};
        DrawTest::TearDown();
    }

    // Screen pixels: model x across, model z up the screen (y down = 64 - z), model y into it.
    static Matrix4x3 Upright() {
        Matrix4x3 m;
        m.m[0][0] = 1;
        m.m[1][2] = 1;
        m.m[2][1] = -1;
        return m;
    }
    void Load(const std::vector<MeshSpec>& meshes) {
        std::string bytes = WriteMdl2(meshes);
        FileStream stream;
        stream.OpenMemory(bytes.data(), static_cast<int>(bytes.size()));
        ASSERT_TRUE(model.Read(&stream));
    }
    void Draw(const Mdl2DrawArgs& args) { DrawMdl2(model, Upright(), args); }
    static uint32_t At(int x, int z) { return Pixel(x, kSize - z); }

    Mdl2Model model;
};

TEST_F(Mdl2Draw, PassesFollowBlendingAndFading) {
    Load({Rectangle("a", 10, 10, 50, 50)});
    BakedColours white{std::vector<uint32_t>(4, 0xFFFFFFFF)};
    struct Case {
        uint8_t alpha;
        int pass;
        uint32_t expected;
    } cases[] = {
        {255, 0, 0xFFFFFF}, {255, 1, 0x000000}, {255, 2, 0x000000}, {255, 5, 0xFFFFFF},
        {128, 0, 0x000000}, {128, 1, 0x808080}, {128, 2, 0x808080},
    };
    for (const Case& c : cases) {
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        Mdl2DrawArgs args;
        args.baked = &white;
        args.alpha = c.alpha;
        args.pass = c.pass;
        Draw(args);
        EXPECT_TRUE(devtest::SameRgb(At(30, 30), c.expected)) << "alpha " << int(c.alpha) << " pass " << c.pass;
        EXPECT_EQ(At(5, 5), 0u);
    }
}

TEST_F(Mdl2Draw, ColourSources) {
    Load({Rectangle("a", 0, 0, 32, 64), Rectangle("b", 32, 0, 64, 64)});  // chain: b, a
    BakedColours baked{std::vector<uint32_t>(4, 0xFFFF0000), {0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00}};
    Mdl2DrawArgs args;
    args.pass = 5;
    args.baked = &baked;
    Draw(args);
    EXPECT_TRUE(devtest::SameRgb(At(48, 30), 0xFF0000));
    EXPECT_TRUE(devtest::SameRgb(At(16, 30), 0x00FF00));

    // Per-mesh colours stand in for the baked ones; a constant colour wins over both.
    const uint32_t meshColours[2] = {0xFF0000FF, 0};
    args.meshColours = meshColours;
    Draw(args);
    EXPECT_TRUE(devtest::SameRgb(At(48, 30), 0x0000FF));
    EXPECT_TRUE(devtest::SameRgb(At(16, 30), 0x00FF00));
    args.colour = 0xFFFFFF00;
    Draw(args);
    EXPECT_TRUE(devtest::SameRgb(At(48, 30), 0xFFFF00));
    EXPECT_TRUE(devtest::SameRgb(At(16, 30), 0xFFFF00));
}

TEST_F(Mdl2Draw, AConstantColourIsNotFaded) {
    Load({Rectangle("a", 10, 10, 50, 50)});
    renderDevice->Clear(kClearTarget, 0xFFFFFFFF, 1.0f, 0);
    Mdl2DrawArgs args;
    args.pass = 1;
    args.colour = 0x4F000000;
    args.alpha = 0x4F;
    Draw(args);
    EXPECT_TRUE(devtest::SameRgb(At(30, 30), 0xB0B0B0));  // 255 x (1 - 0x4F / 255)
    EXPECT_TRUE(devtest::SameRgb(At(5, 5), 0xFFFFFF));
}

TEST_F(Mdl2Draw, SwayGrowsWithTheSquareOfTheHeight) {
    Load({Rectangle("a", 10, 10, 30, 40)});
    BakedColours white{std::vector<uint32_t>(4, 0xFFFFFFFF)};
    Vector3 sway{15, 0, 0};
    Mdl2DrawArgs args;
    args.baked = &white;
    Draw(args);
    EXPECT_EQ(At(40, 38), 0u);
    args.sway = &sway;
    Draw(args);
    EXPECT_TRUE(devtest::SameRgb(At(40, 38), 0xFFFFFF));  // near the top: moved almost fully
    EXPECT_EQ(At(33, 11), 0u);                            // the bottom stays

    renderDevice->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    args.swayFromTop = 1;
    Draw(args);
    EXPECT_TRUE(devtest::SameRgb(At(40, 12), 0xFFFFFF));
    EXPECT_EQ(At(33, 38), 0u);

    // A constant colour takes no sway.
    renderDevice->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    args.colour = 0xFFFFFFFF;
    Draw(args);
    EXPECT_EQ(At(40, 12), 0u);
}

TEST_F(Mdl2Draw, TextureCoordinatesAreFlippedAndZeroWithoutAUvSet) {
    // The top half red, the bottom half green.
    TextureEntry entry;
    std::vector<uint32_t> pixels(8, 0xFFFF0000);
    std::fill(pixels.begin() + 4, pixels.end(), 0xFF00FF00);
    entry.texture = MakeTexture(pixels, 1, 8);
    ASSERT_NE(entry.texture, 0u);
    TextureEntry* textures[2] = {&entry, &entry};
    Load({Rectangle("plain", 0, 0, 20, 60, 0.5f, false), Rectangle("uv", 30, 0, 60, 60)});  // chain: uv, plain
    Mdl2DrawArgs args;
    args.textures = textures;
    Draw(args);
    EXPECT_TRUE(devtest::SameRgb(At(45, 55), 0xFF0000, 8));  // v = 1 at the top reads the top row
    EXPECT_TRUE(devtest::SameRgb(At(45, 5), 0x00FF00, 8));
    EXPECT_TRUE(devtest::SameRgb(At(10, 55), At(10, 5), 0));  // (0, 0) everywhere: one colour
    renderDevice->ReleaseTexture(entry.texture);
}

TEST_F(Mdl2Draw, CullingAsksTheFrameBufferBoxThenTheMeshBox) {
    MeshSpec far = Rectangle("a", 10, 10, 50, 50);
    far.boxMin = {1000, 0, 1000};
    far.boxMax = {1100, 1, 1100};
    Load({far});
    renderDevice->UpdateFrustumPlanes();
    Mdl2DrawArgs args;
    args.cullTest = true;
    Draw(args);
    EXPECT_EQ(At(30, 30), 0u);

    Mdl2FrameBuffer buffer;
    buffer.CopyFrom(model.meshes);
    buffer.bboxMin = {10, 0, 10};
    buffer.bboxMax = {50, 1, 50};
    args.frameBuffers = &buffer;
    Draw(args);
    EXPECT_TRUE(devtest::SameRgb(At(30, 30), 0xFFFFFF));
}

TEST_F(Mdl2Draw, LightsTintTheBakedColoursAtWorldPositions) {
    Load({Rectangle("a", 0, 10, 64, 50)});
    BakedColours grey{std::vector<uint32_t>(4, 0xFF404040)};
    staticModelHooks.lightCount = [](const LightManager*) { return 1; };
    // Left of x = 32 red is raised fully; the colours blend across the rectangle.
    staticModelHooks.tintColor = [](const LightManager*, const Vector3& world, uint32_t c) {
        return world.x < 32 ? (c | 0x00FF0000) : c;
    };
    Mdl2DrawArgs args;
    args.baked = &grey;
    args.lights = reinterpret_cast<const LightManager*>(&grey);
    Draw(args);
    EXPECT_TRUE(devtest::SameRgb(At(1, 30), 0xFF4040, 8));
    EXPECT_TRUE(devtest::SameRgb(At(62, 30), 0x404040, 8));
    args.lights = nullptr;
    Draw(args);
    EXPECT_TRUE(devtest::SameRgb(At(1, 30), 0x404040, 8));
}

// Each mesh sets its blending before its vertices go out: a faded mesh turns blending on, the opaque mesh
// drawn next turns it off again.
TEST_F(Mdl2Draw, BlendingIsSetPerMeshBeforeItsDraw) {
    Load({Rectangle("a", 10, 10, 50, 50)});
    RenderDevice* real = renderDevice;
    auto recording = std::make_unique<devtest::RecordingDevice>(real);
    renderDevice = recording.get();
    Mdl2DrawArgs args;
    args.pass = 1;
    args.alpha = 128;
    Draw(args);
    args.pass = 0;
    args.alpha = 255;
    Draw(args);
    renderDevice = real;
    const std::string on = "rs " + std::to_string(kRsAlphaBlendEnable) + "=1";
    const std::string off = "rs " + std::to_string(kRsAlphaBlendEnable) + "=0";
    const auto& calls = recording->calls;
    auto first = std::find(calls.begin(), calls.end(), on);
    ASSERT_NE(first, calls.end());
    EXPECT_NE(std::find(first, calls.end(), off), calls.end());
}

}  // namespace
