#include "base/Letterbox.h"

#include <gtest/gtest.h>

namespace {

TEST(LetterboxTest, TheFrameFillsOneSideOfTheAreaCentredWithItsAspectKept) {
    struct Case {
        int frameW, frameH, areaW, areaH;
        int x, y, w, h;
    } cases[] = {
        {1024, 768, 1024, 768, 0, 0, 1024, 768},    // the same size
        {1024, 768, 1280, 1024, 0, 32, 1280, 960},  // a taller area: bars above and below
        {1024, 768, 800, 480, 80, 0, 640, 480},     // smaller and wider: bars left and right
        {1024, 768, 1920, 1080, 240, 0, 1440, 1080},
        {640, 480, 1366, 768, 171, 0, 1024, 768},  // an odd bar: the extra pixel goes right
        {1000, 1, 10, 10, 0, 4, 10, 1},            // never thinner than a pixel; the odd row goes below
        {1024, 768, 0, 768, 0, 0, 0, 0},           // nothing to show in
        {0, 768, 1024, 768, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.frameW << "x" << c.frameH << " in " << c.areaW << "x" << c.areaH);
        const Letterbox box = FitLetterbox(c.frameW, c.frameH, c.areaW, c.areaH);
        EXPECT_EQ(box.x, c.x);
        EXPECT_EQ(box.y, c.y);
        EXPECT_EQ(box.width, c.w);
        EXPECT_EQ(box.height, c.h);
    }
}

// The mouse: area points map to the frame pixel under their centre; points on a bar go to the frame's nearest edge.
TEST(LetterboxTest, AreaPointsMapToTheFramePixelUnderThemAndBarsToTheEdge) {
    const Letterbox box = FitLetterbox(1024, 768, 1280, 1024);  // scale 1.25, 32 rows of bar on top
    struct Case {
        int areaX, areaY, frameX, frameY;
    } cases[] = {
        {0, 32, 0, 0},        {1279, 991, 1023, 767},  {500, 332, 400, 240}, {501, 333, 401, 241},
        {502, 334, 402, 242}, {503, 335, 402, 242},    {640, 5, 512, 0},     {640, 1020, 512, 767},
        {-40, -40, 0, 0},     {5000, 5000, 1023, 767},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.areaX << "," << c.areaY);
        int x = c.areaX, y = c.areaY;
        AreaToFrame(box, &x, &y);
        EXPECT_EQ(x, c.frameX);
        EXPECT_EQ(y, c.frameY);
    }
}

// Placing the cursor at a frame pixel puts it where the way back finds that pixel, scaled up or down.
TEST(LetterboxTest, FramePointsGoToTheAreaAndBackToThemselves) {
    for (const Letterbox& box :
         {FitLetterbox(1024, 768, 1280, 1024), FitLetterbox(640, 480, 1366, 768), FitLetterbox(1024, 768, 1024, 768)}) {
        for (int fx = 0; fx < box.frameWidth; fx += 7) {
            int x = fx, y = fx * box.frameHeight / box.frameWidth;
            const int fy = y;
            FrameToArea(box, &x, &y);
            EXPECT_GE(x, box.x);
            EXPECT_LT(x, box.x + box.width);
            AreaToFrame(box, &x, &y);
            ASSERT_EQ(x, fx);
            ASSERT_EQ(y, fy);
        }
    }
    // Scaled down, the centre of a frame pixel lands on the area pixel that covers it.
    const Letterbox down = FitLetterbox(1024, 768, 800, 480);  // scale 0.625, 80 columns of bar
    int x = 400, y = 240;
    FrameToArea(down, &x, &y);
    EXPECT_EQ(x, 80 + 250);
    EXPECT_EQ(y, 150);
    x = -3, y = 9999;  // off the frame: its nearest edge
    FrameToArea(down, &x, &y);
    EXPECT_EQ(x, 80);
    EXPECT_EQ(y, 479);
}

}  // namespace
