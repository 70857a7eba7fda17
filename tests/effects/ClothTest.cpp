// The cloth: the pinned top row, free fall, the pointer's push and where it lands, shading from the light,
// springs of no length, and the sheet drawn shaded through its own camera on the real device.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "effects/Cloth.h"
#include "foundation/Random.h"
#include "support/DrawFixture.h"
#include "support/RecordingDevice.h"

namespace {

void Settings(float gravity, float damping, float stiffness) {
    cloth.gravity = gravity;
    cloth.damping = damping;
    cloth.stiffness = stiffness;
}

bool SameSheet(const ClothSheet& a, const ClothSheet& b) {
    return std::memcmp(a.points, b.points, sizeof a.points) == 0;
}

TEST(ClothTest, TheTopRowIsPinnedAndFreePointsFallByTheirSpeed) {
    InitCloth();
    Settings(0.1f, 1.0f, 0);
    const float y0 = cloth.points[7][12].y;
    float speed = 0, y = y0;
    for (int step = 0; step < 5; ++step) {
        StepCloth(0, 0, 3);
        speed += 0.1f;
        y -= speed;
        EXPECT_NEAR(cloth.points[7][12].y, y, 1e-4f) << step;
        for (int i = 0; i < ClothSheet::kColumns; ++i) {
            EXPECT_EQ(cloth.points[i][0].x, static_cast<float>(16 - i));
            EXPECT_EQ(cloth.points[i][0].y, 11);
            EXPECT_EQ(cloth.points[i][0].z, 0);
        }
    }
    // The bottom row ripples, odd columns forward.
    EXPECT_NEAR(cloth.points[1][19].z, 5 * 0.05f, 1e-5f);
    EXPECT_NEAR(cloth.points[2][19].z, -5 * 0.05f, 1e-5f);
}

TEST(ClothTest, PushesLandUnderThePointerAndOnlyKindsZeroToTwoPush) {
    auto stepFrom = [](int x, int y, int kind) {
        InitCloth();
        // A bent sheet, so the cells have a normal to push along.
        for (int i = 0; i < ClothSheet::kColumns; ++i)
            for (int j = 0; j < ClothSheet::kRows; ++j) cloth.points[i][j].z = 0.3f * static_cast<float>((i * j) % 3);
        Settings(0, 0.9f, 0.5f);
        SeedRand(9);
        StepCloth(x, y, kind);
        return cloth;
    };
    const ClothSheet atEdge = stepFrom(800, 600, 2);
    EXPECT_TRUE(SameSheet(stepFrom(5000, 9000, 2), atEdge));  // beyond the screen pushes at its edge
    EXPECT_FALSE(SameSheet(stepFrom(800, 600, 3), atEdge));
    // Kind 3 takes no random numbers and steps as a push of 0 would.
    stepFrom(400, 300, 3);
    const int next = Rand();
    SeedRand(9);
    EXPECT_EQ(Rand(), next);
    const ClothSheet noPush = stepFrom(400, 300, 3);
    const ClothSheet push = stepFrom(400, 300, 1);
    EXPECT_FALSE(SameSheet(noPush, push));
    // The push at x = 800 reaches column strip 0 only; the far columns move as without a push.
    const ClothSheet unpushedEdge = stepFrom(800, 600, 3);
    EXPECT_EQ(std::memcmp(atEdge.points[20], unpushedEdge.points[20], sizeof atEdge.points[20]), 0);
    EXPECT_NE(std::memcmp(atEdge.points[0], unpushedEdge.points[0], sizeof atEdge.points[0]), 0);
}

TEST(ClothTest, StepsBeforeInitStayFinite) {
    std::memset(&cloth.points, 0, sizeof cloth.points);  // every point at the origin: springs of length 0
    std::memset(&cloth.speeds, 0, sizeof cloth.speeds);
    Settings(-0.01f, 0.9f, 0.5f);
    SeedRand(1);
    for (int i = 0; i < 3; ++i) StepCloth(400, 300, 2);
    for (int i = 0; i < ClothSheet::kColumns; ++i)
        for (int j = 0; j < ClothSheet::kRows; ++j) ASSERT_TRUE(std::isfinite(cloth.points[i][j].y)) << i << " " << j;
}

TEST(ClothTest, AFlatSheetFacingTheLightIsShaded253) {
    InitCloth();
    cloth.light = {0, 0.1f, 1.0f};
    CalcClothNormals();
    EXPECT_EQ(cloth.faceShade[0][0], 255);
    for (int c : {0, 1, 30, 63, 64})
        for (int j : {1, 10, 19}) EXPECT_EQ(cloth.faceShade[c][j], 253) << c << " " << j;
    EXPECT_EQ(cloth.vertexShade[33][5], 253);
    for (int i = 0; i < ClothSheet::kColumns; ++i)
        for (int j = 0; j < ClothSheet::kRows; ++j) cloth.points[i][j].x = -cloth.points[i][j].x;  // facing away
    CalcClothNormals();
    EXPECT_EQ(cloth.faceShade[10][10], 0);
}

class ClothDrawTest : public drawtest::DrawTest {};

TEST_F(ClothDrawTest, TheSheetCoversTheScreenShadedGrey) {
    InitCloth();
    cloth.light = {0, 0.1f, 1.0f};
    CalcClothNormals();
    renderDevice->SetTexture(0, 0);
    renderDevice->SetRenderState(kRsAlphaBlendEnable, 0);
    renderDevice->SetRenderState(kRsLighting, 0);
    RenderDevice* real = renderDevice;
    auto* recorder = new devtest::RecordingDevice(real);
    renderDevice = recorder;
    RenderCloth();
    const std::vector<std::string> draws = recorder->draws;
    renderDevice = real;
    delete recorder;                                              // the wrapper alone
    EXPECT_EQ(draws, std::vector<std::string>(32, "draw 5 40"));  // one strip of 40 a column
    EXPECT_TRUE(devtest::SameRgb(Pixel(32, 32), 0xFDFDFD));
    EXPECT_GT(CountPixels(0xFDFDFD), 64 * 64 / 2);
}

}  // namespace
