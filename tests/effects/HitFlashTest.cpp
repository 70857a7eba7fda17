// The flash the hound's "hit" animation starts (data/fx_class/hound/hit_flash.fxanim, written by
// tools/fight/make_fight_assets.py) on the real device: its generated frames load and draw, the picture
// changes as it plays, and the effect ends.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "effects/FxAnim.h"
#include "effects/FxList.h"
#include "foundation/FrameClock.h"
#include "graphics/GraphicsHooks.h"
#include "graphics/RenderStates.h"
#include "graphics/TextureCache.h"
#include "platform/files/PathResolver.h"
#include "support/DrawFixture.h"

namespace {

class HitFlashTest : public drawtest::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        previous = std::filesystem::current_path();
        std::filesystem::current_path(std::getenv("VELT_SOURCE_DIR"));
        pathResolver.ForgetAll();
        drawingHooks.gameCameraEye = [](Vector3* eye) {
            *eye = {0, 0, 0};
            return true;
        };
        LookDownZ();
        // Blended by the frames' alpha, as the effects' pass draws it after the blended objects.
        renderDevice->SetRenderState(kRsAlphaBlendEnable, 1);
        renderDevice->SetRenderState(kRsSrcBlend, 5);   // the source's alpha
        renderDevice->SetRenderState(kRsDestBlend, 6);  // one less it
    }
    void TearDown() override {
        flash.reset();
        drawingHooks = DrawingHooks{};
        textureCache.Clear();
        std::filesystem::current_path(previous);
        pathResolver.ForgetAll();
        DrawTest::TearDown();
    }
    // The pixels the flash lights: bright and warm.
    int Lit() {
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        flash->Render(1, 0);
        int count = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (((Pixel(x, y) >> 16) & 0xFF) > 0x60) ++count;
        return count;
    }

    std::filesystem::path previous;
    FxList maker;
    std::unique_ptr<FxAnim> flash;
};

TEST_F(HitFlashTest, TheFlashDrawsItsFramesAndEnds) {
    flash.reset(dynamic_cast<FxAnim*>(maker.CreateFx("data\\fx_class\\hound\\hit_flash.fxanim", false)));
    ASSERT_NE(flash, nullptr);
    ASSERT_EQ(flash->frames.Count(), 4);
    flash->Start({0, 0, -40}, {0, 0, 1}, nullptr);
    LoadPendingTextures();

    frameClock.actFrameTime = 0.01;
    ASSERT_TRUE(flash->Advance());
    const int first = Lit();
    EXPECT_GT(first, 20);
    // Two frames on, the burst has widened into a ring.
    frameClock.actFrameTime = 0.1;
    ASSERT_TRUE(flash->Advance());
    const int later = Lit();
    EXPECT_GT(later, first);
    // It plays out its life, then ends, so the list deletes it.
    frameClock.actFrameTime = 0.1;
    while (flash->elapsed < flash->lifeTime) ASSERT_TRUE(flash->Advance());
    EXPECT_FALSE(flash->Advance());
}

}  // namespace
