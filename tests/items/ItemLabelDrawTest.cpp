// The ground label of an item on the real device: the box over the item's screen point in its two
// colours (under the mouse or not), the name drawn in it, and nothing at all in the editor.

#include <gtest/gtest.h>

#include "graphics/Font.h"
#include "graphics/Projection.h"
#include "graphics/RenderStates.h"
#include "items/Item.h"
#include "location/Location.h"
#include "support/DeviceScriptFixture.h"
#include "support/FontFixtures.h"
#include "support/WalkGrid.h"

namespace {

class ItemLabelDrawTest : public DeviceScriptTest {
protected:
    void SetUp() override {
        DeviceScriptTest::SetUp();
        walkgrid::Make(location, 4, 4);
        fontfix::TwoCells().Write("two.tga");
        font.Load("two.tga", "ab");
        previousFont = cFont;
        cFont = &font;
        locationEditorEnabled = 0;
        item = new Item();
        item->SetDisplayName("abba");
        location.Objects()->Add(item, -1);
    }
    void TearDown() override {
        location.Objects()->Clear();
        locationEditorEnabled = 1;
        cFont = previousFont;
        font.Free();
        DeviceScriptTest::TearDown();
    }
    // Clears the screen, works the label out at the point (overlay pixels, y up) and draws it.
    void DrawLabelAt(float x, float y) {
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        item->OnScreen().SetPoint({x, y, 0});
        item->UpdateLabel(true);
        Begin2D(0, 0);
        SetBlendingString("sa 1-sa");
        item->RenderOverlay();
        End2D();
    }
    // A back-buffer pixel at overlay coordinates (y up).
    static uint32_t At(int x, int y) { return Pixel(x, kSize - 1 - y); }

    walkgrid::SharedBuffers buffers;
    Location location;
    Font font;
    Font* previousFont = nullptr;
    Item* item = nullptr;
};

}  // namespace

TEST_F(ItemLabelDrawTest, TheBoxAndNameOverTheItemInTheMouseOverColours) {
    struct Case {
        bool mouseOver;
        uint32_t box;  // the box's colour blended over black
    };
    for (const Case& c : {Case{false, 0x00071F}, Case{true, 0x00125A}}) {
        location.Pick().hoverGameObject = c.mouseOver ? item : nullptr;
        DrawLabelAt(32, 20);
        const ScreenRect& r = item->labelRect;
        ASSERT_NE(r.right, 0);
        ASSERT_LT(r.top, r.bottom);
        const int middle = (r.top + r.bottom) / 2;
        EXPECT_TRUE(devtest::SameRgb(At(r.left + 1, middle), c.box, 3)) << c.mouseOver;
        EXPECT_TRUE(devtest::SameRgb(At(r.right - 1, r.top), c.box, 3)) << c.mouseOver;
        // From (left, top - 1), width right - left + 1, height bottom - top + 1.
        EXPECT_TRUE(devtest::SameRgb(At(r.right, r.top - 1), c.box, 3)) << c.mouseOver;
        EXPECT_TRUE(devtest::SameRgb(At(r.left, r.bottom - 1), c.box, 3)) << c.mouseOver;
        EXPECT_EQ(At(r.right + 1, middle), 0u) << "nothing beside the box";
        EXPECT_EQ(At(r.left - 1, middle), 0u) << "nothing beside the box";
        EXPECT_EQ(At(32, r.bottom), 0u) << "nothing above the box";
        EXPECT_EQ(At(32, r.top - 2), 0u) << "nothing below the box";
        // The name's ink, brighter than the box, lies inside it.
        int ink = 0;
        for (int y = r.top; y <= r.bottom; ++y)
            for (int x = r.left; x <= r.right; ++x) ink += ((At(x, y) >> 8) & 0xFF) > 0x30 ? 1 : 0;
        EXPECT_GT(ink, 4) << c.mouseOver;
    }
    // In the editor there is no label to draw.
    locationEditorEnabled = 1;
    DrawLabelAt(32, 20);
    EXPECT_EQ(item->labelRect.right, 0);
    EXPECT_EQ(CountPixels(0), kSize * kSize);
}
