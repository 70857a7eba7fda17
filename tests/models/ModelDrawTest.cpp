// Model drawing on the real device: the pass rules, one refresh per pose, a quad moved by its bone and a
// shadow straight down, read back from the frame.
#include <cmath>

#include "ModelFixtures.h"
#include "anim/AnimModel.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawGlobals.h"
#include "graphics/RenderStates.h"
#include "support/FigureDrawFixture.h"

namespace {

using modeltest::QuadInfluences;
using modeltest::QuadSubmesh;
using modeltest::RawBoneText;
using modeltest::SkeletonList;

class ModelDrawTest : public devtest::FigureDrawingTest {
protected:
    void SetUp() override {
        FigureDrawingTest::SetUp();
        pDevice->SetRenderState(kRsCullMode, kCullClockwise);
        PerspectiveCamera();
    }
    void TearDown() override {
        for (ModelInstance* instance : instances) delete instance;
        instances.clear();
        FigureDrawingTest::TearDown();
    }

    ModelInstance* Create(const char* description, Vector3 position) {
        ModelInstance* instance = cache.CreateModelInstance(description);
        if (!instance) return nullptr;
        instances.push_back(instance);
        instance->position = position;
        return instance;
    }
    void Draw(ModelInstance* instance, int pass) { instance->Render(instance->GetWorldMatrix(), pass); }
    void ClearFrame() { pDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0); }

    ScratchDirectory scratch;
    std::vector<ModelInstance*> instances;
};

// Ten units in front of the camera one unit is 3.2 pixels: the quads at x = -2 and 2 cover pixels 25 and 38.
constexpr int kLeft = 25, kRight = 38, kMiddle = 32;

TEST_F(ModelDrawTest, PassesDrawByVertexAlphaAndOwnBlending) {
    ScratchDirectory::Write("m/two.raw.skl", SkeletonList("B", {RawBoneText{}}, QuadInfluences(0)));
    ScratchDirectory::Write("m/two.raw.msh", "SubMeshCount 2\n" + QuadSubmesh(-2, 0, "plain.tga [twosided]") +
                                                 QuadSubmesh(2, 0, "glow.tga [blendFunc one one twosided]"));
    ScratchDirectory::Write("m/two.mdl", "(skeleton two.raw.skl)\n(mesh two.raw.msh)\n");
    ModelInstance* instance = Create("m\\two.mdl", {0, 0, -10});
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(instance->HasAlphaSortedSubmesh());
    const struct {
        uint32_t color;
        int pass;
        uint32_t left, right;
    } cases[] = {
        {0xFFFFFFFF, 0, 0xFFFFFF, 0x000000}, {0xFFFFFFFF, 1, 0x000000, 0xFFFFFF}, {0xFFFFFFFF, 2, 0xFFFFFF, 0xFFFFFF},
        {0x00FFFFFF, 0, 0xFFFFFF, 0x000000}, {0x80FFFFFF, 0, 0x000000, 0x000000}, {0x80FFFFFF, 1, 0x808080, 0x808080},
        {0x80FFFFFF, 2, 0x808080, 0x808080},
    };
    for (const auto& c : cases) {
        vertexColor = c.color;
        instance->FillVertexBuffers();  // the colour goes into the vertices at a refresh
        ClearFrame();
        Draw(instance, c.pass);
        EXPECT_TRUE(devtest::SameRgb(Pixel(kLeft, kMiddle), c.left, 3)) << std::hex << c.color << " pass " << c.pass;
        EXPECT_TRUE(devtest::SameRgb(Pixel(kRight, kMiddle), c.right, 3)) << std::hex << c.color << " pass " << c.pass;
    }
}

TEST_F(ModelDrawTest, APoseIsSkinnedOnceAndItsBoneMovesTheQuad) {
    modeltest::WriteChainModel("", "skin.tga [twosided]");
    ModelInstance* instance = Create("m\\chain.mdl", {-1, 0, -10});
    ASSERT_NE(instance, nullptr);
    const int afterCreate = instance->refreshCount;
    ClearFrame();
    Draw(instance, 0);
    EXPECT_TRUE(devtest::SameRgb(Pixel(kMiddle, kMiddle), 0xFFFFFF));
    EXPECT_EQ(instance->refreshCount, afterCreate);  // filled at creation, nothing changed since

    // The same pose again only copies: a colour written into the buffers shows.
    instance->submeshBuffers[0][0].SetColour(0xFF00FF00);
    ClearFrame();
    Draw(instance, 0);
    EXPECT_TRUE(devtest::SameRgb(Pixel(kMiddle, kMiddle), 0x00FF00));

    ASSERT_TRUE(instance->PlayAnimByName(0, "move", 0, 0, 1));
    EXPECT_TRUE(instance->Update(0.5f));  // the chain moves 2 to the right
    ClearFrame();
    Draw(instance, 0);
    Draw(instance, 0);
    EXPECT_EQ(instance->refreshCount, afterCreate + 1);
    EXPECT_TRUE(devtest::SameRgb(Pixel(kMiddle, kMiddle), 0x000000));
    EXPECT_TRUE(devtest::SameRgb(Pixel(kMiddle + 6, kMiddle), 0xFFFFFF));  // refreshed: vertexColor again
    EXPECT_FALSE(instance->Update(0.0f));
}

// A model of an opaque and a blended quad on one moving bone, drawn as the frame draws it: the opaque pass,
// then the blended one. Each quad shows where the pose of that frame puts it, also after an update that
// changed nothing, and after a change followed by such an update before any draw.
TEST_F(ModelDrawTest, OpaqueAndBlendedSubmeshesBothFollowThePose) {
    ScratchDirectory::Write("m/mixed.raw.skl", SkeletonList("Body", {RawBoneText{}, RawBoneText{}}, QuadInfluences(1)));
    ScratchDirectory::Write("m/mixed.raw.msh", "SubMeshCount 2\n" + QuadSubmesh(-2, 0, "plain.tga [twosided]") +
                                                   QuadSubmesh(4, 0, "glow.tga [blendFunc one one twosided]"));
    RawBoneText start, end;
    end.origin[0] = 4;
    ScratchDirectory::Write(
        "m/move.raw.anm", modeltest::AnimationList(1.0f, {{start, RawBoneText{}}, {end, RawBoneText{}}}, {0.0f, 1.0f}));
    ScratchDirectory::Write("m/mixed.mdl",
                            "(skeleton mixed.raw.skl)\n(mesh mixed.raw.msh)\n(animation move.raw.anm move)\n");
    ModelInstance* instance = Create("m\\mixed.mdl", {0, 0, -10});
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(instance->PlayAnimByName(0, "move", 0, 0, 1));
    // Each step advances the animation (a unit of x is 3.2 pixels); shift is where the chain then stands,
    // skins how many sub-meshes the frame skins (each once per pose, none for an unchanged one).
    const struct {
        std::vector<float> updates;
        float shift;
        int skins;
    } frames[] = {{{}, 0, 0}, {{0.5f}, 2, 2}, {{0.0f}, 2, 0}, {{0.25f, 0.0f}, 3, 2}};
    for (const auto& frame : frames) {
        SCOPED_TRACE(frame.shift);
        for (float seconds : frame.updates) instance->Update(seconds);
        const int before = instance->refreshCount;
        ClearFrame();
        Draw(instance, 0);
        Draw(instance, 1);
        EXPECT_EQ(instance->refreshCount - before, frame.skins);
        // Two pixels right of each quad's centre (-2 + shift opaque, 4 + shift blended): inside the quad where
        // the pose of the frame puts it, outside where the pose a unit before would.
        const int opaque = kMiddle + 2 + static_cast<int>(std::lround((-2 + frame.shift) * 3.2f));
        const int blended = kMiddle + 2 + static_cast<int>(std::lround((4 + frame.shift) * 3.2f));
        EXPECT_TRUE(devtest::SameRgb(Pixel(opaque, kMiddle), 0xFFFFFF));
        EXPECT_TRUE(devtest::SameRgb(Pixel(blended, kMiddle), 0xFFFFFF));
        // Where the blended quad stood before the chain moved is empty once it moved on.
        if (frame.shift == 2) {
            EXPECT_TRUE(devtest::SameRgb(Pixel(kMiddle + 13, kMiddle), 0x000000));
        }
    }
}

TEST_F(ModelDrawTest, AShadowStraightDownIsTheFootprint) {
    modeltest::WriteChainModel();
    // Facing up, the quad lies flat: its local x and y turn into the ground's diagonals. Centred over 0.
    const float s = std::sqrt(0.5f);
    ModelInstance* instance = Create("m\\chain.mdl", {s, 3, -s});
    ASSERT_NE(instance, nullptr);
    instance->direction.Set(0, 1, 0);
    // The camera 10 above the origin looks straight down; the ground at -5 is 15 below the eye.
    const float zNear = 3;
    Vector3 eye{0, 0, zNear};
    pDevice->SetProjection(false, -zNear, -zNear, zNear, zNear, 0, zNear - 1000, &eye);
    Vector3 position{0, 10 - zNear, 0}, direction{0, 1, 0}, up{0, 0, -1};
    pDevice->SetView(&position, &direction, &up);
    pDevice->SetRenderState(kRsCullMode, kCullNone);
    ClearFrame();
    instance->BuildProjectedShadow(instance->GetWorldMatrix(), {0, -1, 0}, -5, 0xFF00FF00);
    const Vertex3D& v = instance->submeshBuffers[0][0].work[2];
    EXPECT_FLOAT_EQ(v.y, -5.0f);
    EXPECT_EQ(v.color, 0xFF00FF00u);
    const Matrix4x3 identity = Matrix4x3::Identity();
    pDevice->SetWorldMatrix(&identity);
    pDevice->SetTexture(0, 0);
    instance->DrawProjectedShadow();
    EXPECT_TRUE(devtest::SameRgb(Pixel(kMiddle, kMiddle), 0x00FF00));
    EXPECT_TRUE(devtest::SameRgb(Pixel(kMiddle + 1, kMiddle), 0x00FF00));
    EXPECT_TRUE(devtest::SameRgb(Pixel(kMiddle, kMiddle + 1), 0x00FF00));
    // The footprint is the quad turned a quarter: a diamond whose corners lie on the axes.
    EXPECT_TRUE(devtest::SameRgb(Pixel(kMiddle + 3, kMiddle + 3), 0x000000));
    EXPECT_TRUE(devtest::SameRgb(Pixel(kMiddle + 8, kMiddle), 0x000000));
    EXPECT_TRUE(devtest::SameRgb(Pixel(kMiddle, kMiddle - 8), 0x000000));
}

}  // namespace
