// The collision-block editor driven by synthetic input events over the real device, and its drawing.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>

#include "collision/Area.h"
#include "collision/CDO.h"
#include "collision/EditorTestUtil.h"
#include "foundation/AppState.h"
#include "foundation/InputFrame.h"

namespace {

class CDOEditorTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        cdoList.Clear();
        mainWindow = devtest::SharedWindow();
    }
    void TearDown() override {
        cdoList.Clear();
        mainWindow = nullptr;
        EditorTest::TearDown();
    }
    void RunEditor() override { cdoList.EditorUpdate(&background, InputFrame::Devices()); }

    static std::string Title() { return SDL_GetWindowTitle(static_cast<SDL_Window*>(mainWindow)); }
    // The first object outlined as a square and made a prism with "e".
    void OutlineAPrism() {
        Frame();  // an empty list gets its first object
        DrawSquare();
        Tap(SDL_SCANCODE_E);
    }
    CDO& Current() { return *cdoList.objects[cdoList.current]; }
};

TEST_F(CDOEditorTest, AnOutlineBecomesAPrismThatStopsRays) {
    OutlineAPrism();
    ASSERT_EQ(cdoList.objects.size(), 1u);
    CDO& block = Current();
    EXPECT_EQ(block.pOutline, nullptr);
    ASSERT_EQ(block.bottom.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(block.bottom[i].y, 0);
        EXPECT_EQ(block.top[i].y, 10);
        EXPECT_EQ(block.top[i].x, block.bottom[i].x);
    }
    EXPECT_EQ(block.walls.Count(), 8);     // the four sides
    EXPECT_EQ(block.caps.Count(), 6);      // two cap triangles
    EXPECT_EQ(block.capEdges.Count(), 4);  // their shared edge, once from each side
    cdoList.BuildAll();
    Vector3 hit;
    ASSERT_TRUE(cdoList.RayCollision({0, 50, 0}, {0, -50, 0}, &hit, true));
    EXPECT_NEAR(hit.y, 10, 1e-4);
    ASSERT_TRUE(cdoList.RayCollision({-200, 5, 0}, {0, 5, 0}, &hit, true));
    EXPECT_NEAR(hit.x, -75, 0.5);
}

TEST_F(CDOEditorTest, ObjectsAreAddedChosenAndRemoved) {
    OutlineAPrism();
    Current().SetName("first");
    for (Vector3& v : Current().bottom) v.y = 3;
    Tap(SDL_SCANCODE_INSERT);
    ASSERT_EQ(cdoList.objects.size(), 2u);
    EXPECT_EQ(cdoList.current, 1);
    EXPECT_EQ(Title(), "");
    // The new outline starts at the height of the block worked on before.
    ASSERT_NE(Current().pOutline, nullptr);
    EXPECT_EQ(Current().pOutline->editHeight, 3);

    Tap(SDL_SCANCODE_TAB);
    EXPECT_EQ(cdoList.current, 0);
    EXPECT_EQ(Title(), "first");
    Hold(SDL_SCANCODE_LCTRL, true);
    Tap(SDL_SCANCODE_TAB);  // backwards, wrapping round
    EXPECT_EQ(cdoList.current, 1);
    // ctrl and a click on a vertex chooses its object.
    Move({44, 44});
    Button(true, SDL_BUTTON_LEFT, {44, 44});
    Frame();
    Button(false, SDL_BUTTON_LEFT, {44, 44});
    Frame();
    EXPECT_EQ(cdoList.current, 0);
    // ctrl+del sends the object back to outlining; del alone removes it.
    Tap(SDL_SCANCODE_DELETE);
    Hold(SDL_SCANCODE_LCTRL, false);
    ASSERT_EQ(cdoList.objects.size(), 2u);
    EXPECT_EQ(Current().bottom.Count(), 0);
    EXPECT_EQ(Current().walls.Count(), 0);
    Tap(SDL_SCANCODE_DELETE);
    EXPECT_EQ(cdoList.objects.size(), 1u);
    EXPECT_EQ(cdoList.current, 0);
}

TEST_F(CDOEditorTest, PrismVerticesAreRaisedAndMoved) {
    OutlineAPrism();
    CDO& block = Current();
    Tap(SDL_SCANCODE_1);
    Tap(SDL_SCANCODE_2);
    EXPECT_EQ(block.bottomCap, 1);
    EXPECT_EQ(block.topCap, 0);
    Hold(SDL_SCANCODE_A, true);
    Frame();
    Hold(SDL_SCANCODE_A, false);
    Frame();
    for (const Vector3& v : block.top) EXPECT_EQ(v.y, 11);

    // Left on a top vertex raises it by the pixels the mouse goes up; right cancels.
    const int corner = 2;
    const Pixel2 top = ScreenOf(block.top[corner]);
    Move(top);
    Button(true, SDL_BUTTON_LEFT, top);
    Frame();
    EXPECT_EQ(block.dragState, 3);
    Move({top.x, top.y - 5});
    Frame();
    EXPECT_EQ(block.top[corner].y, 16);
    Button(true, SDL_BUTTON_RIGHT, {top.x, top.y - 5});
    Frame();
    EXPECT_EQ(block.top[corner].y, 11);
    EXPECT_EQ(block.dragState, 0);
    Button(false, SDL_BUTTON_RIGHT, top);
    Button(false, SDL_BUTTON_LEFT, top);
    Frame();

    // Right on a bottom vertex moves it on its plane; the top vertex follows in x and z.
    const Pixel2 bottom = ScreenOf(block.bottom[corner]);
    Move(bottom);
    Button(true, SDL_BUTTON_RIGHT, bottom);
    Frame();
    EXPECT_EQ(block.dragState, 1);
    Move({32, 32});
    Frame();
    Button(false, SDL_BUTTON_RIGHT, {32, 32});
    Frame();
    EXPECT_EQ(block.dragState, 0);
    EXPECT_NEAR(block.bottom[corner].x, 0, 4);
    EXPECT_NEAR(block.bottom[corner].z, 0, 4);
    EXPECT_EQ(block.bottom[corner].y, 0);
    EXPECT_EQ(block.top[corner].x, block.bottom[corner].x);
    EXPECT_EQ(block.top[corner].z, block.bottom[corner].z);
    EXPECT_EQ(block.top[corner].y, 11);

    // A top vertex far from every bottom one moves at its own height; the bottom follows.
    block.top[0].y = 100;
    const float startX = block.top[0].x;
    const Pixel2 high = ScreenOf(block.top[0]);
    Move(high);
    Button(true, SDL_BUTTON_RIGHT, high);
    Frame();
    EXPECT_EQ(block.dragState, 2);
    Move({high.x + 3, high.y});
    Frame();
    Button(false, SDL_BUTTON_RIGHT, {high.x + 3, high.y});
    Frame();
    EXPECT_EQ(block.top[0].y, 100);
    EXPECT_NEAR(block.top[0].x, startX + 3 * 3.125f, 1.5f);  // 100 below the eye a pixel is 3.125
    EXPECT_EQ(block.bottom[0].x, block.top[0].x);
    EXPECT_EQ(block.bottom[0].y, 0);
}

TEST_F(CDOEditorTest, TheListDrawsCapsAndLinesCurrentApart) {
    OutlineAPrism();
    Current().bottomCap = 1;
    // A second, smaller block drawn by hand beside it, not current.
    auto other = std::make_unique<CDO>();
    Area* outline = other->GetOutline();
    const Vector3 c[4] = {{100, 0, 150}, {150, 0, 150}, {150, 0, 100}, {100, 0, 100}};
    for (int i = 0; i < 4; ++i) outline->AddEditEdge(c[i], c[(i + 1) % 4], false);
    outline->BuildPreview();
    ASSERT_TRUE(other->MakePrism());
    cdoList.objects.push_back(std::move(other));
    // And a third still being outlined: its outline editor draws it.
    cdoList.objects.push_back(std::make_unique<CDO>());
    Area* drawing = cdoList.objects.back()->GetOutline();
    const Vector3 d[3] = {{-150, 0, 100}, {-100, 0, 150}, {-100, 0, 100}};
    for (int i = 0; i < 3; ++i) drawing->AddEditEdge(d[i], d[(i + 1) % 3], false);
    drawing->BuildPreview();
    ASSERT_EQ(drawing->triangles.Count(), 1);

    Move({1, 1});
    mouse.Update();
    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    cdoList.Draw(InputFrame::Devices());
    // Both caps over black: 0x50 white twice.
    EXPECT_TRUE(devtest::SameRgb(Pixel(36, 24), 0x878787, 4));
    // Current lines blue, the other's 0x6464c8.
    EXPECT_GT(CountPixels(0x0000ff, 16, 16, 48, 48), 40);
    EXPECT_GT(CountPixels(0x6464c8), 10);
    EXPECT_EQ(CountPixels(0x6464c8, 16, 16, 48, 48), 0);
    // The outlined one: its preview triangle and its outline.
    const Pixel2 inside = ScreenOf({-110, 0, 110});
    EXPECT_TRUE(devtest::SameRgb(Pixel(inside.x, inside.y), 0x2f2f50, 4));
    EXPECT_GT(CountPixels(0x0000ff, 0, 40, 24, 64), 10);
}

}  // namespace
