// Object3D drawn on the real device: which pass draws an opaque, a translucent and a hidden object, its
// visibility and screen point, picking by ray, and a destroyable object's health bar.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../models/ModelFixtures.h"
#include "anim/AnimModel.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawGlobals.h"
#include "graphics/Projection.h"
#include "graphics/RenderStates.h"
#include "objects/Object3D.h"
#include "objects/Object3DTestUtil.h"
#include "objects/ObjectEffects.h"
#include "objects/ToDestroy.h"
#include "platform/window/Window.h"
#include "support/FigureDrawFixture.h"

namespace {

class Object3DDrawTest : public devtest::FigureDrawingTest {
protected:
    void SetUp() override {
        FigureDrawingTest::SetUp();
        PerspectiveCamera();
        modeltest::WriteQuadObject();
    }
    void TearDown() override {
        location.objects.Clear();
        FigureDrawingTest::TearDown();
    }
    // An object of the quad model, in the location at (0, 0, -10) before the camera.
    template <class T = Object3D>
    T* AddQuadObject() {
        auto* object = new T();
        object->location = &location;
        object->Load("data\\q.object3d", false);
        location.objects.Add(object);
        object->Place(0, 0, -10);
        return object;
    }
    void ClearFrame() { pDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0); }
    uint32_t Pixel(int x, int y) { return devtest::ReadSurfaceValue(pDevice, false, x, y) & 0xFFFFFF; }

    ScratchDirectory scratch;
    TestLocation location;
};

}  // namespace

TEST_F(Object3DDrawTest, PassesByAlpha) {
    auto* object = AddQuadObject();
    ASSERT_NE(object->Model(), nullptr);
    const struct {
        float alpha;
        int pass;
        uint32_t centre;
    } cases[] = {
        {1, 0, 0xFFFFFF}, {1, 1, 0x000000}, {0.5f, 0, 0x000000}, {0.5f, 1, 0x7F7F7F}, {0, 0, 0x000000}, {0, 1, 0},
    };
    for (const auto& c : cases) {
        ClearFrame();
        object->Alpha().Set(c.alpha);
        object->Render(c.pass, 0);
        EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), c.centre, 3)) << c.alpha << " pass " << c.pass;
        EXPECT_EQ(Pixel(5, 5), 0u);
    }
    EXPECT_EQ(location.lit.back(), object) << "the object selected its lights";
}

TEST_F(Object3DDrawTest, VisibilityAndScreenPoint) {
    auto* object = AddQuadObject();
    object->OnScreen().Update();
    EXPECT_TRUE(object->IsOnScreen());
    EXPECT_NEAR(object->OnScreen().Point().x, 32, 2);
    object->Place(0, 0, 50);  // behind the camera
    object->OnScreen().Update();
    EXPECT_FALSE(object->IsOnScreen());
    EXPECT_EQ(object->screenRect[0], 10000000);
    // Picking answers only objects on screen.
    Vector3 hit;
    float distance = 1e7f;
    EXPECT_EQ(location.objects.PickByRay({0, 0, 0}, {0, 0, 100}, &hit, &distance), nullptr);
    object->SetModelBox({{-1, -1, -0.1f}, {1, 1, 0.1f}});  // no box file: the box is given
    object->Place(0, 0, -10);
    object->OnScreen().Update();
    distance = 1e7f;
    EXPECT_EQ(location.objects.PickByRay({0, 0, 0}, {0, 0, -100}, &hit, &distance), object);
    EXPECT_NEAR(distance, 9.9f, 1e-3f) << "the near face of the box";
}

// An emitter in a particle slot follows its bone while the object is on screen, also after its slot was
// cleared and filled again.
TEST_F(Object3DDrawTest, ParticleSlotFollowsItsBone) {
    class StillEmitter : public ObjectEmitter {
    public:
        void Start(double) override {}
        void Stop() override {}
    };
    auto* object = AddQuadObject();
    ASSERT_NE(object->Model(), nullptr);
    const char* bone = object->Model()->calModel->BoneName(object->Model()->calModel->Bone(0));
    for (int round = 0; round < 2; ++round) {
        std::unique_ptr<ObjectEmitter> emitter = std::make_unique<StillEmitter>();
        ObjectEmitter* held = emitter.get();
        ASSERT_EQ(object->AttachParticleToBone(emitter, "s", bone), 0);
        const float x = round ? -2.0f : 2.0f;
        object->Place(x, 0, -10);
        held->position = {100, 100, 100};
        object->Update();
        ASSERT_TRUE(object->IsOnScreen());
        EXPECT_NEAR(held->position.x, x, 1e-4f) << round;
        EXPECT_NEAR(held->position.z, -10, 1e-4f) << round;
        object->Attachments().ClearSlot(0);
    }
}

TEST_F(Object3DDrawTest, ProjectedShadowOnTheGround) {
    auto* object = AddQuadObject();
    location.groundHeight = -5.5f;  // the shadow lies half a unit above the surface
    object->Place(0, 3, 0);
    object->Pose().SetFacing({0, 1, 0});  // facing up, the quad lies flat
    object->Visibility().SetLightDirection({0, -1, 0});
    // The camera 10 above the origin looks straight down at the ground 15 below the eye.
    const float zNear = 3;
    Vector3 eye{0, 0, zNear};
    pDevice->SetProjection(false, -zNear, -zNear, zNear, zNear, 0, zNear - 1000, &eye);
    Vector3 position{0, 10 - zNear, 0}, direction{0, 1, 0}, up{0, 0, -1};
    pDevice->SetView(&position, &direction, &up);
    pDevice->SetRenderState(kRsCullMode, kCullNone);
    pDevice->Clear(kClearTarget | kClearZBuffer, 0xFFFFFFFF, 1.0f, 0);

    const int savedType = shadowType;
    struct Case {
        int type;
        bool casts;
    };
    Vector3 lo, hi;
    for (const Case& c : {Case{3, false}, Case{4, true}}) {
        shadowType = c.type;
        object->UpdateShadow();
        EXPECT_EQ(object->ShadowThisFrame(), c.casts) << c.type;
        EXPECT_EQ(object->ShadowBox(&lo, &hi),
                  c.casts ? SceneObject::ShadowReach::kBox : SceneObject::ShadowReach::kNowhere)
            << c.type;
    }
    EXPECT_FLOAT_EQ(lo.y, -5.0f);
    EXPECT_FLOAT_EQ(hi.y, -5.0f);
    shadowType = savedType;
    const Matrix4x3 identity = Matrix4x3::Identity();
    pDevice->SetWorldMatrix(&identity);
    pDevice->SetTexture(0, 0);
    pDevice->SetRenderState(kRsAlphaBlendEnable, 1);
    pDevice->SetRenderState(kRsSrcBlend, 5);
    pDevice->SetRenderState(kRsDestBlend, 6);
    object->RenderShadow(shadowColor);
    // 0x4F of black over white: about 0xB0 left of each channel under the footprint, white beside it.
    const uint32_t under = Pixel(32, 32);
    EXPECT_TRUE(devtest::SameRgb(under, 0xB0B0B0, 4)) << std::hex << under;
    EXPECT_TRUE(devtest::SameRgb(Pixel(2, 2), 0xFFFFFF));
    // Every pixel the shadow darkened lies within the screen rectangle of the box it names.
    ::ScreenRect box;
    Vector3 corners[8];
    BoxToScreenRect(&lo, &hi, &box, corners, true);
    int darkened = 0, outside = 0;
    for (int y = 0; y < devtest::kWindowSize; ++y)
        for (int x = 0; x < devtest::kWindowSize; ++x)
            if (Pixel(x, y) != 0xFFFFFF) {
                ++darkened;
                outside += x < box.left - 1 || x > box.right + 1 || y < box.top - 1 || y > box.bottom + 1;
            }
    EXPECT_GT(darkened, 0);
    EXPECT_EQ(outside, 0) << "box from " << box.left << ", " << box.top << " to " << box.right << ", " << box.bottom;
}

TEST_F(Object3DDrawTest, HealthBarPixels) {
    // The bar is 44 x 9 pixels of a 1024 x 768 screen, scaled with the screen: the shared window would
    // make it under 3 pixels wide, so this test draws on a window of that size.
    constexpr int kWidth = 1024, kHeight = 768;
    static void* own = platform::CreateNativeWindow("health bar", false, 0, 0, kWidth, kHeight);
    ASSERT_NE(own, nullptr);
    ASSERT_EQ(pDevice->SetDisplayMode(own, pDevice->pAdapterList, -1, kModeStencil), 0);
    ASSERT_EQ(pDevice->width, kWidth);
    ASSERT_EQ(pDevice->height, kHeight);
    // A mode set drops the device's resources and states: the vertex buffer is made again.
    vertexBuffer3D = pDevice->CreateVertexBuffer(kFvfVertex3D, 1024, sizeof(Vertex3D));
    ASSERT_NE(vertexBuffer3D, 0u);
    pDevice->SetRenderState(kRsCullMode, kCullNone);
    pDevice->SetRenderState(kRsAlphaBlendEnable, 0);
    renderStateWord = kDefaultRenderStateWord;

    auto* object = AddQuadObject<ToDestroy>();
    PerspectiveCamera();
    object->OnScreen().Update();
    ASSERT_TRUE(object->IsOnScreen());
    // The bar stands centred on the object's screen point, its lowest row on that point (y up).
    const int centreX = static_cast<int>(object->OnScreen().Point().x);
    const int row = kHeight - 1 - static_cast<int>(object->OnScreen().Point().y) - 4;  // the bar's middle, y down
    EXPECT_NEAR(centreX, kWidth / 2, 2);

    // Pixels of the bar's middle row in red (the filled part) and in the dark grey of the empty part.
    std::vector<uint32_t> line(kWidth);
    auto readRow = [&] {
        Bitmap b;
        ASSERT_TRUE(pDevice->LockBackBuffer(&b, false));
        std::memcpy(line.data(), b.level[0].pPixels + static_cast<size_t>(row) * b.level[0].pitch, kWidth * 4);
        pDevice->UnlockBackBuffer();
    };
    auto count = [&](uint32_t rgb, int x0, int x1) {
        int n = 0;
        for (int x = x0; x < x1; ++x) n += devtest::SameRgb(line[x], rgb, 3) ? 1 : 0;
        return n;
    };
    // x0 = sx - 22 and x1 = x0 + 43: the outline in the colour, inside it one in grey, and inside that
    // the bar of 40 pixels from x0 + 2: the fill covers x0 + 2 to x0 + 2 + f, the grey the rest, where f is
    // the 39 pixels of the bar's span times hp / max hp.
    const int x0 = centreX - 22, x1 = x0 + 43, barLeft = x0 + 2, barRight = x1 - 2;
    struct Case {
        float hp, maxHp;
        int fill;
    };
    // A maximum of 0 or less (as clones start) draws a full bar while the object lives and an empty one
    // once it does not, never a ratio of infinity or no number.
    for (const Case& c :
         {Case{50, 50, 39}, Case{0, 50, 0}, Case{25, 50, 19}, Case{10, 0, 39}, Case{0, 0, 0}, Case{10, -5, 39}}) {
        pDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        object->Vitals().SetHp(c.hp);
        object->Vitals().SetMaxHp(c.maxHp);
        Begin2D(0, 0);
        object->DrawHealthBar(0xFF0000, 1);
        readRow();
        const std::string what = std::to_string(c.hp) + "/" + std::to_string(c.maxHp);
        EXPECT_EQ(count(0xFF0000, barLeft, barLeft + c.fill + 1), c.fill + 1) << what;
        EXPECT_EQ(count(0x333333, barLeft + c.fill + 1, barRight + 1), 39 - c.fill) << what;
        EXPECT_TRUE(devtest::SameRgb(line[x0], 0xFF0000)) << what;
        EXPECT_TRUE(devtest::SameRgb(line[x1], 0xFF0000)) << what;
        EXPECT_TRUE(devtest::SameRgb(line[x0 + 1], 0x333333)) << what;
        EXPECT_TRUE(devtest::SameRgb(line[x1 - 1], 0x333333)) << what;
        EXPECT_EQ(count(0xFF0000, 0, x0) + count(0xFF0000, x1 + 1, kWidth), 0) << what << ": nothing beside the bar";
    }
}
