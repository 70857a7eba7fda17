// The mesh editor driven by synthetic input events over the real device, and its drawing read back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "collision/Area.h"
#include "collision/EditorTestUtil.h"
#include "foundation/InputFrame.h"
#include "graphics/DebugDraw.h"

namespace {

class AreaEditorTest : public EditorTest {
protected:
    void RunEditor() override { area.UpdateEditor(&background, InputFrame::Devices()); }
    float LongestCommittedEdge() const {
        float longest = 0;
        for (int i = 0; i < area.realTriangleCount; ++i)
            for (int k = 0; k < 3; ++k) {
                const AreaTriangle& t = area.triangles[i];
                longest = std::max(longest, (area.vertices[t.v[k]] - area.vertices[t.v[(k + 1) % 3]]).Length());
            }
        return longest;
    }

    Area area{0xff00ff00, 0xff0000ff, 0xffffff00};
};

TEST_F(AreaEditorTest, DrawnSquareSnapsShowsItsPreviewAndCommits) {
    DrawSquare();
    ASSERT_EQ(area.vertices.Count(), 4);  // every start and the closing end snapped onto a corner
    EXPECT_EQ(area.edges.Count(), 8);
    EXPECT_EQ(area.triangles.Count(), 2);
    EXPECT_EQ(area.realTriangleCount, 0);
    for (const Vector3& v : area.vertices) EXPECT_EQ(v.y, 0);
    EXPECT_NEAR((area.vertices[1] - area.vertices[0]).Length(), 150, 0.5);

    // A click without a drag adds nothing; a right click while drawing cancels the edge.
    DrawEdge({50, 50}, {50, 50});
    Move({50, 50});
    Button(true, SDL_BUTTON_LEFT, {50, 50});
    Frame();
    Move({60, 60});
    Button(true, SDL_BUTTON_RIGHT, {60, 60});
    Frame();
    EXPECT_EQ(area.editMode, 0);
    Button(false, SDL_BUTTON_LEFT, {60, 60});
    Button(false, SDL_BUTTON_RIGHT, {60, 60});
    Frame();
    EXPECT_EQ(area.edges.Count(), 8);
    EXPECT_EQ(area.vertices.Count(), 4);

    Tap(SDL_SCANCODE_RETURN);
    EXPECT_EQ(area.realTriangleCount, 2);
    EXPECT_EQ(area.triangles.Count(), 2);
    EXPECT_EQ(area.edges.Count(), 0);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(area.triangles[i].zone, -1);
}

TEST_F(AreaEditorTest, BackspaceSubdividesAndCommits) {
    struct Case {
        bool ctrl;
        float limit;
    };
    for (Case c : {Case{false, 100}, Case{true, 50}}) {
        SCOPED_TRACE(c.limit);
        area.Clear();
        DrawSquare();
        if (c.ctrl) Hold(SDL_SCANCODE_LCTRL, true);
        Tap(SDL_SCANCODE_BACKSPACE);
        if (c.ctrl) Hold(SDL_SCANCODE_LCTRL, false);
        Frame();
        EXPECT_EQ(area.edges.Count(), 0);
        EXPECT_EQ(area.realTriangleCount, area.triangles.Count());
        EXPECT_GT(area.realTriangleCount, 2);
        // Every edge of the limit or longer was halved, and none more than needed.
        EXPECT_LT(LongestCommittedEdge(), c.limit);
        EXPECT_GE(LongestCommittedEdge(), c.limit / 2);
    }
}

TEST_F(AreaEditorTest, VerticesSnapAtTheirHeightWhileAnOutlineIsDrawn) {
    // Straight down, both vertices show at the centre of the screen.
    area.vertices.Append({0, 0, 0});
    area.vertices.Append({0, 5, 0});
    area.vertices.Append({0, 300, 0});  // above the eye: never picked
    renderDevice->SetWorldMatrix(&identityMatrix);
    renderDevice->UpdateFrustumPlanes();
    EXPECT_FALSE(IsPointInFrustum(area.vertices[2]));
    EXPECT_TRUE(IsPointInFrustum(area.vertices[1]));
    struct Case {
        bool withEdges;
        int mode;
        Vector3 point;
        int skip;
        int expected;
    };
    const Case cases[] = {
        {false, 0, {0, 3, 0}, -1, 0},        // idle, no outline: any height
        {false, 0, {0, 3, 0}, 0, 1},         // skipping the first
        {false, 1, {0, 3, 0}, -1, -1},       // drawing an edge: only the same height
        {false, 1, {0, 5, 0}, -1, 1},        //
        {true, 0, {0, 5.00005f, 0}, -1, 1},  // with an outline, within 0.0001
        {true, 0, {0, 5.001f, 0}, -1, -1},   //
        {false, 0, {10, 3, 0}, -1, 0},       // 1.6 pixels off
        {false, 0, {60, 3, 0}, -1, -1},      // 9.6 pixels off, beyond 8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << " " << c.point.y << " mode " << c.mode);
        area.edges.Free();
        if (c.withEdges) {
            area.edges.Append(0);
            area.edges.Append(1);
        }
        area.editMode = c.mode;
        EXPECT_EQ(area.PickVertex(c.point, c.skip), c.expected);
    }

    // '=' widens the pick radius by 8 pixels, minus narrows it but not below 8.
    area.edges.Free();
    area.editMode = 0;
    Tap(SDL_SCANCODE_EQUALS);
    EXPECT_EQ(area.pickRadius, 16);
    EXPECT_EQ(area.PickVertex({60, 3, 0}, -1), 0);
    Tap(SDL_SCANCODE_MINUS);
    Tap(SDL_SCANCODE_MINUS);
    EXPECT_EQ(area.pickRadius, 8);
}

TEST_F(AreaEditorTest, DeleteKeysRemoveEdgesTrianglesAndOutlines) {
    // 'd' over a vertex drops the edges at it, then the vertex; later indices move down, two-sided kept.
    const Vector3 a{-50, 0, -50}, b{50, 0, -50}, c{50, 0, 50}, d{-50, 0, 50};
    area.AddEditEdge(a, b, false);
    area.AddEditEdge(a, c, false);
    area.AddEditEdge(c, d, true);
    ASSERT_EQ(area.edges[4], -2);
    Move(ScreenOf(b));
    Tap(SDL_SCANCODE_D);
    ASSERT_EQ(area.edges.Count(), 4);
    EXPECT_EQ(area.edges[0], 0);
    EXPECT_EQ(area.edges[1], 1);
    EXPECT_EQ(area.edges[2], -1);
    EXPECT_EQ(area.edges[3], 2);
    ASSERT_EQ(area.vertices.Count(), 3);
    EXPECT_EQ(area.vertices[1].x, c.x);

    // 'd' over nothing does nothing; plain del empties the outline only, ctrl+del everything.
    Move({1, 62});
    Tap(SDL_SCANCODE_D);
    EXPECT_EQ(area.edges.Count(), 4);
    area.triangles.SetSize(1);
    area.triangles[0].v[0] = 0, area.triangles[0].v[1] = 1, area.triangles[0].v[2] = 2;
    area.realTriangleCount = 1;
    Tap(SDL_SCANCODE_DELETE);
    EXPECT_EQ(area.edges.Count(), 0);
    EXPECT_EQ(area.realTriangleCount, 1);
    EXPECT_EQ(area.vertices.Count(), 3);
    Hold(SDL_SCANCODE_LCTRL, true);
    Tap(SDL_SCANCODE_DELETE);
    Hold(SDL_SCANCODE_LCTRL, false);
    EXPECT_EQ(area.triangles.Count(), 0);
    EXPECT_EQ(area.vertices.Count(), 0);

    // Without an outline, 'd' removes the committed triangle under the mouse and its loose corner.
    DrawSquare();
    Tap(SDL_SCANCODE_RETURN);
    ASSERT_EQ(area.realTriangleCount, 2);
    const AreaTriangle kept = area.triangles[1];
    const Vector3 keptCorner = area.vertices[kept.v[0]];
    const AreaTriangle& gone = area.triangles[0];
    Vector3 inside = (area.vertices[gone.v[0]] + area.vertices[gone.v[1]] + area.vertices[gone.v[2]]) * (1.0f / 3);
    EXPECT_EQ(area.PickTriangle(ScreenOf(inside).x, ScreenOf(inside).y, nullptr, nullptr, 0), 0);
    area.triangles[0].flags = 4;  // excluded triangles are not picked
    EXPECT_EQ(area.PickTriangle(ScreenOf(inside).x, ScreenOf(inside).y, nullptr, nullptr, 4), -1);
    Move(ScreenOf(inside));
    Tap(SDL_SCANCODE_D);
    EXPECT_EQ(area.realTriangleCount, 1);
    EXPECT_EQ(area.vertices.Count(), 3);
    const AreaTriangle& left = area.triangles[0];
    EXPECT_EQ(area.vertices[left.v[0]].x, keptCorner.x);
    EXPECT_EQ(area.vertices[left.v[0]].z, keptCorner.z);
}

TEST_F(AreaEditorTest, RightButtonDragsAVertexOntoAnother) {
    DrawSquare();
    Tap(SDL_SCANCODE_RETURN);
    const Vector3 target = area.vertices[2];
    Move({20, 20});
    Button(true, SDL_BUTTON_RIGHT, {20, 20});
    Frame();
    ASSERT_EQ(area.editMode, 2);
    EXPECT_EQ(area.dragVertex, 0);
    Move({32, 32});
    Frame();
    EXPECT_NEAR(area.vertices[0].x, 0, 4);
    EXPECT_NEAR(area.vertices[0].z, 0, 4);
    Move({42, 43});  // within the pick radius of the opposite corner: snaps onto it
    Frame();
    EXPECT_EQ(area.vertices[0].x, target.x);
    EXPECT_EQ(area.vertices[0].z, target.z);
    Button(false, SDL_BUTTON_RIGHT, {42, 43});
    Frame();
    EXPECT_EQ(area.editMode, 0);

    // 'a' and 'z' held move the working plane while there is no outline.
    Hold(SDL_SCANCODE_A, true);
    Frame();
    Frame();
    Hold(SDL_SCANCODE_A, false);
    Frame();
    EXPECT_EQ(area.editHeight, 2 * area.heightStep);
}

TEST_F(AreaEditorTest, ArrowKeysPanTheView) {
    Hold(SDL_SCANCODE_RIGHT, true);
    Frame();
    EXPECT_EQ(background.cs.viewLeft, 16);
    Hold(SDL_SCANCODE_LSHIFT, true);
    Frame();
    EXPECT_EQ(background.cs.viewLeft, 216);
    EXPECT_EQ(background.cs.viewRight, 216 + kSize);
    Hold(SDL_SCANCODE_RIGHT, false);
    Hold(SDL_SCANCODE_LSHIFT, false);
    Frame();
}

// The editor's picture: committed triangles by zone, type and hover, the preview, the outline and the
// open edges, read back from the screen.
TEST_F(AreaEditorTest, RenderEditorDrawsEachKindInItsColour) {
    const AreaTypeEntry types[] = {{3, 'x', 0x0000ff00}};
    area.SetTypeTable(types, 1);
    // Four triangles side by side in screen columns, and a preview triangle in the bottom row.
    auto column = [this](float x0, int32_t zone, int32_t type) {
        int base = area.vertices.Count();
        area.vertices.Append({x0, 0, -150});
        area.vertices.Append({x0 + 40, 0, -150});
        area.vertices.Append({x0, 0, 0});
        AreaTriangle t;
        t.v[0] = base, t.v[1] = base + 1, t.v[2] = base + 2;
        t.zone = zone;
        t.type = type;
        area.triangles.Append(t);
    };
    column(-190, 7, 3);  // a zone wins over the type
    column(-95, -1, 3);  // the type's colour, the triangle colour's alpha
    column(0, -1, -1);   // the triangle colour
    column(95, -1, 9);   // no entry for the type
    area.realTriangleCount = area.triangles.Count();
    column(-50, -1, -1);  // preview
    for (int k = 0; k < 3; ++k) area.vertices[area.vertices.Count() - 1 - k].z += 190;
    auto centre = [this](int i) {
        const AreaTriangle& t = area.triangles[i];
        return ScreenOf((area.vertices[t.v[0]] * 2 + area.vertices[t.v[1]] + area.vertices[t.v[2]]) * 0.25f);
    };
    Move({63, 63});
    mouse.Update();
    area.RenderEditor(InputFrame::Devices());
    struct Case {
        int triangle;
        uint32_t rgb;
    };
    for (Case c : {Case{0, 0x880000}, Case{1, 0x00ff00}, Case{2, 0x0000ff}, Case{3, 0x0000ff}, Case{4, 0x00ff00}}) {
        SCOPED_TRACE(c.triangle);
        Pixel2 p = centre(c.triangle);
        EXPECT_TRUE(devtest::SameRgb(Pixel(p.x, p.y), c.rgb, 3));
    }
    // Open edges in the hover colour; the white cursor cross at the mouse.
    EXPECT_GT(CountPixels(0xffff00), 20);
    EXPECT_GT(CountPixels(0xffffff, 56, 56, 64, 64), 0);

    // The hovered triangle, and the outline in blue once there is one (which ends the hovering).
    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    Pixel2 hover = centre(2);
    Move(hover);
    mouse.Update();
    area.RenderEditor(InputFrame::Devices());
    EXPECT_TRUE(devtest::SameRgb(Pixel(hover.x + 1, hover.y + 1), 0xffff00, 3));
    renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
    area.AddEditEdge({-200, 0, 60}, {200, 0, 60}, false);
    area.RenderEditor(InputFrame::Devices());
    EXPECT_TRUE(devtest::SameRgb(Pixel(hover.x + 1, hover.y + 1), 0x0000ff, 3));
    EXPECT_GE(CountPixels(0x0000ff, 0, ScreenOf({0, 0, 60}).y - 1, kSize, ScreenOf({0, 0, 60}).y + 2), kSize - 2);
}

TEST_F(AreaEditorTest, AltShowsTheMeshThroughWhatIsInFront) {
    area.vertices.Append({-100, 0, -100});
    area.vertices.Append({100, 0, -100});
    area.vertices.Append({0, 0, 100});
    AreaTriangle t;
    t.v[0] = 0, t.v[1] = 1, t.v[2] = 2;
    t.zone = -1;
    area.triangles.Append(t);
    area.realTriangleCount = 1;
    for (bool alt : {false, true}) {
        SCOPED_TRACE(alt);
        renderDevice->Clear(kClearTarget | kClearZBuffer, 0xFF000000, 1.0f, 0);
        // Terrain 20 above the mesh.
        Vector3 p0{-300, 20, -300}, p1{300, 20, -300}, p2{0, 20, 300};
        renderDevice->SetWorldMatrix(&identityMatrix);
        DrawTriangle3D(&p0, &p1, &p2, 0xff808080, nullptr);
        Hold(SDL_SCANCODE_LALT, alt);
        Move({1, 1});
        keyboard.Update();
        mouse.Update();
        area.RenderEditor(InputFrame::Devices());
        EXPECT_TRUE(devtest::SameRgb(Pixel(32, 36), alt ? 0x0000ff : 0x808080, 3));
        Hold(SDL_SCANCODE_LALT, false);
        keyboard.Update();
    }
}

}  // namespace
