// The walking-path editor driven by synthetic SDL mouse and key events over a generated location on the
// real device: points laid, picked, copied and deleted through the location's editor frame,
// then drawn by the location's render and read back (the selected point tinted, the ordered path's lines).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "actors/Actor.h"
#include "actors/Ai.h"
#include "actors/WalkingPath.h"
#include "foundation/AppState.h"
#include "foundation/FrameClock.h"
#include "foundation/InputFrame.h"
#include "foundation/Local.h"
#include "graphics/Background.h"
#include "graphics/Font.h"
#include "graphics/Projection.h"
#include "graphics/TextureCache.h"
#include "location/Location.h"
#include "location/LocationHooks.h"
#include "location_objects/EditorInput.h"
#include "support/FontFixtures.h"
#include "support/Mdl2Writer.h"
#include "support/SceneDeviceFixture.h"
#include "support/ScratchDirectory.h"
#include "support/SyntheticInput.h"
#include "support/WalkGrid.h"

namespace {

// A flat square the point transform lays on the ground, 18 units across, seen from both sides.
std::string FlatMarker() {
    mdl2test::MeshSpec m;
    m.positions = {{-0.3f, -0.3f, 0}, {0.3f, -0.3f, 0}, {0.3f, 0.3f, 0}, {-0.3f, 0.3f, 0}};
    m.boxMin = {-0.3f, -0.3f, 0};
    m.boxMax = {0.3f, 0.3f, 0};
    m.indices = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
    return mdl2test::WriteMdl2({m});
}

// The selection tint 0x5555FFFF: red low, green and blue full.
bool Tinted(uint32_t rgb) { return (rgb & 0xFF) > 0xC0 && ((rgb >> 16) & 0xFF) < 0x90 && ((rgb >> 8) & 0xFF) > 0xC0; }
bool Whitish(uint32_t rgb) { return (rgb & 0xFF) > 0xC0 && ((rgb >> 16) & 0xFF) > 0xC0 && ((rgb >> 8) & 0xFF) > 0xC0; }
bool Orange(uint32_t rgb) { return ((rgb >> 16) & 0xFF) > 0xC0 && ((rgb >> 8) & 0xFF) > 0x90 && (rgb & 0xFF) < 0x40; }

class WalkingPathEditor : public devtest::EngineDrawingTest {
protected:
    void SetUp() override {
        EngineDrawingTest::SetUp();
        ScratchDirectory::Write("data/wp.mdl", FlatMarker());
        ASSERT_TRUE(LoadWalkPointMarker("data\\wp.mdl"));
        ASSERT_TRUE(LoadWalkPointDirModel("data\\wp.mdl"));
        walkgrid::Make(location, 40, 40);
        location.WalkArea().Build(true);
        SetCurrentLocation(&location);
        location.Camera().inputEnabled = false;
        savedCamera = background.cs;
        background.cs.sx = W();  // the reference screen the location's camera sets the view for
        background.cs.sy = H();
        // The middle of the screen looks at the middle of the grid (which runs from -200 to 200 each way), so
        // the mouse points at ground on both sides of it.
        location.Camera().SetPositionDirection({0, 260, 130}, {0, -1, -0.5f});
        locationEditorEnabled = 1;
        locationUpdateEnabled = 1;
        locationRenderEnabled = 1;
        view3DShown = 1;
        // As the shell fills them.
        editedPathHooks.update = [](WalkingPath& p, Location& l, const InputFrame& input) { p.UpdateEditor(l, input); };
        editedPathHooks.reset = [](WalkingPath& p) { p.ResetEdit(); };
        editedPathHooks.draw = [](WalkingPath& p, int pass) { p.Draw(pass); };
        path.BeginEdit();
        location.Editor().EditWalkingPath(&path, path.LifeToken());
        savedFrameTime = frameClock.actFrameTime;
        frameClock.actFrameTime = 0.05;
    }
    void TearDown() override {
        for (SDL_Scancode key : {SDL_SCANCODE_LCTRL, SDL_SCANCODE_LALT}) synthetic::Feed(synthetic::Key(false, key));
        synthetic::Feed(synthetic::Button(false, SDL_BUTTON_LEFT, 0, 0));
        synthetic::Feed(synthetic::Button(false, SDL_BUTTON_RIGHT, 0, 0));
        keyboard.Update();
        mouse.Update();
        editedPathHooks = EditedPathHooks{};
        FreeWalkPointMarkers();
        location.Free();
        SetCurrentLocation(nullptr);
        frameClock.actFrameTime = savedFrameTime;
        background.cs = savedCamera;
        EngineDrawingTest::TearDown();
    }

    void Frame(int x, int y, Uint32 held = 0) {
        synthetic::Feed(synthetic::Motion(x, y, held));
        keyboard.Update();
        mouse.Update();
        location.Update(InputFrame::Devices());
    }
    void Click(Uint8 button, int x, int y) {
        synthetic::Feed(synthetic::Button(true, button, x, y));
        Frame(x, y, SDL_BUTTON(button));
        synthetic::Feed(synthetic::Button(false, button, x, y));
        Frame(x, y);
    }
    void Draw() {
        pDevice->Clear(kClearTarget | kClearZBuffer | kClearStencil, 0xFF000000, 1.0f, 0);
        ASSERT_TRUE(pDevice->BeginScene());
        location.Render();
        pDevice->EndScene();
    }
    int W() const { return static_cast<int>(pDevice->width); }
    int H() const { return static_cast<int>(pDevice->height); }

    ScratchDirectory scratch;
    walkgrid::SharedBuffers buffers;
    Location location;
    WalkingPath path;
    double savedFrameTime = 0;
    Camera savedCamera;
};

float Flat(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST_F(WalkingPathEditor, TheMouseLaysPicksCopiesAndDeletesPoints) {
    const int ax = W() / 3, ay = H() / 2, bx = W() * 2 / 3, by = H() / 2;
    Frame(ax, ay);

    // A click on empty ground appends a point under the mouse, facing -z, and selects it.
    Click(SDL_BUTTON_LEFT, ax, ay);
    ASSERT_EQ(path.Count(), 1);
    EXPECT_EQ(path.current, 0);
    EXPECT_LT(Flat(path.points[0]->pos, location.Pick().planePoint), 1.0f);
    EXPECT_EQ(path.points[0]->dir.z, -1.0f);
    // A right click deletes the selected point wherever the mouse is.
    Click(SDL_BUTTON_RIGHT, bx, by);
    ASSERT_EQ(path.Count(), 0);
    EXPECT_EQ(path.current, -1);

    // Without a selection: a click on a point's model picks it rather than laying another.
    Click(SDL_BUTTON_LEFT, bx, by);
    ASSERT_EQ(path.Count(), 1);
    path.ResetEdit();
    Click(SDL_BUTTON_LEFT, bx, by);
    EXPECT_EQ(path.Count(), 1) << "the click picked the point, it laid none";
    EXPECT_EQ(path.current, 0);
    // A right click on a point copies it after itself and selects the copy; with Alt it deletes the point.
    path.ResetEdit();
    Click(SDL_BUTTON_RIGHT, bx, by);
    EXPECT_EQ(path.Count(), 2);
    EXPECT_EQ(path.current, 1);
    path.ResetEdit();
    synthetic::Feed(synthetic::Key(true, SDL_SCANCODE_LALT));
    Click(SDL_BUTTON_RIGHT, bx, by);
    synthetic::Feed(synthetic::Key(false, SDL_SCANCODE_LALT));
    EXPECT_EQ(path.Count(), 1) << "Alt and a right click delete the point under the mouse";
    Click(SDL_BUTTON_RIGHT, ax, ay);
    EXPECT_EQ(path.Count(), 1) << "a right click on no point does nothing";
    // Ctrl and a click on a point ask for its properties: nothing is selected or laid.
    synthetic::Feed(synthetic::Key(true, SDL_SCANCODE_LCTRL));
    Click(SDL_BUTTON_LEFT, bx, by);
    synthetic::Feed(synthetic::Key(false, SDL_SCANCODE_LCTRL));
    EXPECT_EQ(path.Count(), 1);
    EXPECT_EQ(path.current, -1);

    // Enter ends the editing: the location lets go of the path.
    synthetic::Press(SDL_SCANCODE_RETURN);
    Frame(ax, ay);
    EXPECT_EQ(location.Editor().EditedPath(), nullptr);
    EXPECT_EQ(path.current, -1);
}

TEST_F(WalkingPathEditor, ASelectedPointFollowsTheMouseIsPlacedTurnedByTheDragAndLaysTheNextPoint) {
    const int ax = W() / 3, ay = H() / 2, bx = W() * 2 / 3, by = H() / 2, cx = W() * 5 / 6;
    // The first frame's update bounds and culls the trees the ground picks search, after its own pick.
    Frame(ax, ay);
    Frame(ax, ay);
    ASSERT_TRUE(location.Pick().onGround || location.Pick().onTerrain) << "the mouse points at the ground";
    Click(SDL_BUTTON_LEFT, ax, ay);
    ASSERT_EQ(path.current, 0);

    // The selected point follows the mouse over the ground.
    Frame(bx, by);
    EXPECT_LT(Flat(path.points[0]->pos, location.Pick().groundPoint), 0.01f);
    const Vector3 placed = path.points[0]->pos;
    EXPECT_GT(placed.x, 0.0f) << "right of the middle of the screen is right of the grid's middle";

    // A press places it: from then on the mouse turns it, once it has gone far enough, and never moves it.
    synthetic::Feed(synthetic::Button(true, SDL_BUTTON_LEFT, bx, by));
    Frame(bx, by, SDL_BUTTON(SDL_BUTTON_LEFT));
    EXPECT_TRUE(path.placing);
    Frame(bx, by, SDL_BUTTON(SDL_BUTTON_LEFT));
    EXPECT_EQ(path.points[0]->dir.z, -1.0f) << "a press without a drag turns nothing";
    EXPECT_FALSE(path.dragging);
    Frame(cx, by, SDL_BUTTON(SDL_BUTTON_LEFT));
    EXPECT_TRUE(path.dragging);
    const WalkingPoint& turned = *path.points[0];
    EXPECT_LT(Flat(turned.pos, placed), 1e-4f);
    Vector3 toward = location.Pick().planePoint - placed;
    toward.y = 0;
    toward.Normalize();
    EXPECT_NEAR(turned.dir.x, toward.x, 1e-3f);
    EXPECT_NEAR(turned.dir.z, toward.z, 1e-3f);
    EXPECT_GT(turned.dir.x, 0.9f) << "the mouse went right";

    // The release lays a copy after it, selected and following the mouse; the placed point stays.
    synthetic::Feed(synthetic::Button(false, SDL_BUTTON_LEFT, cx, by));
    Frame(cx, by);
    ASSERT_EQ(path.Count(), 2);
    EXPECT_EQ(path.current, 1);
    EXPECT_FALSE(path.placing);
    EXPECT_NEAR(path.points[1]->dir.x, turned.dir.x, 1e-6f);
    Frame(ax, ay);
    EXPECT_LT(Flat(path.points[1]->pos, location.Pick().groundPoint), 0.01f);
    EXPECT_LT(Flat(path.points[0]->pos, placed), 1e-4f);
}

TEST_F(WalkingPathEditor, TheRenderDrawsTheMarkersTheSelectionTintAndTheOrderedLoop) {
    const int ax = W() / 3, ay = H() / 2, bx = W() * 2 / 3, by = H() / 2;
    Frame(ax, ay);
    Click(SDL_BUTTON_LEFT, ax, ay);
    ASSERT_EQ(path.Count(), 1);
    path.ResetEdit();
    Click(SDL_BUTTON_LEFT, bx, by);
    ASSERT_EQ(path.Count(), 2);
    ASSERT_EQ(path.current, 1);

    path.randomPoints = 0;
    Draw();
    EXPECT_TRUE(Tinted(Pixel(bx, by))) << std::hex << Pixel(bx, by) << ": the selected point is tinted";
    EXPECT_TRUE(Whitish(Pixel(ax, ay))) << std::hex << Pixel(ax, ay) << ": the other point is not";
    const int mx = (ax + bx) / 2;
    bool line = false;
    for (int dy = -12; dy <= 12 && !line; ++dy) line = Orange(Pixel(mx, ay + dy));
    EXPECT_TRUE(line) << "the ordered path joins its points";

    path.randomPoints = 1;
    Draw();
    for (int dy = -12; dy <= 12; ++dy) EXPECT_FALSE(Orange(Pixel(mx, ay + dy))) << "a random path has no lines";

    // A missing point model only skips the drawing.
    FreeWalkPointMarkers();
    Draw();
    EXPECT_FALSE(Tinted(Pixel(bx, by)));
    location.Editor().StopEditingPath();
}

// The hint "zor.pressEnterToEndEditPaths" in the console font's colour 0xFF99AAFF near the bottom left: shown
// only while a path is edited and the game's language has the text.
TEST_F(WalkingPathEditor, TheOverlayHintsAtEnterWhileAPathIsEdited) {
    fontfix::TwoCells().Write("data/hint.tga");
    Font font;
    font.Load("data\\hint.tga", "ab");
    Font* savedFont = cFont;
    cFont = &font;
    // Pixels of the hint's colour in the corner the hint starts at (y up from the bottom on the overlay).
    auto hintPixels = [&] {
        pDevice->Clear(kClearTarget | kClearZBuffer | kClearStencil, 0xFF000000, 1.0f, 0);
        EXPECT_TRUE(pDevice->BeginScene());
        Begin2D(0, 0);
        location.DrawEditorOverlay();
        End2D();
        pDevice->EndScene();
        int count = 0;
        for (int y = H() - 30; y < H(); ++y)
            for (int x = 0; x < 60; ++x) count += devtest::SameRgb(Pixel(x, y), 0x99AAFF, 24) ? 1 : 0;
        return count;
    };
    struct Case {
        const char* what;
        bool text, edited;
        bool shown;
    } cases[] = {
        {"edited, with the text", true, true, true},
        {"edited, no text in the language", false, true, false},
        {"editing ended", true, false, false},
    };
    for (const Case& c : cases) {
        localTable.Clear();
        if (c.text) localTable.Add("zor.pressEnterToEndEditPaths", "ab");
        location.Editor().EditWalkingPath(c.edited ? &path : nullptr, path.LifeToken());
        EXPECT_EQ(hintPixels() > 10, c.shown) << c.what;
    }
    // Enter in the editor's frame ends the editing, and the hint goes with it.
    localTable.Add("zor.pressEnterToEndEditPaths", "ab");
    location.Editor().EditWalkingPath(&path, path.LifeToken());
    EXPECT_GT(hintPixels(), 10);
    synthetic::Press(SDL_SCANCODE_RETURN);
    Frame(W() / 2, H() / 2);
    EXPECT_EQ(location.Editor().EditedPath(), nullptr);
    EXPECT_EQ(hintPixels(), 0);
    localTable.Clear();
    cFont = savedFont;
}

// With the editor's own frame installed, a path under edit is all the frame does, but the autosave still
// runs first: "-autosave 1" writes the location after a second of frame time while the mouse lays points.
TEST_F(WalkingPathEditor, TheAutosaveRunsWhileAPathIsEdited) {
    locationFrameHooks.editorInput = EditorUpdate;
    const int savedAutosave = autosaveSetting;
    autosaveSetting = 1;
    location.SetName("paths");
    location.Editor().autosaveStarted = false;
    const std::filesystem::path file = "data/locations/autosave/paths_autosave.trn";
    const int x = W() / 3, y = H() / 2;
    Click(SDL_BUTTON_LEFT, x, y);  // two frames
    EXPECT_EQ(path.Count(), 1) << "the path's editing has the mouse";
    EXPECT_EQ(location.Editor().pickedCell, -1) << "the editor's own picks do not run";
    for (int frame = 2; frame < 19; ++frame) Frame(x, y);
    EXPECT_FALSE(std::filesystem::exists(file));
    Frame(x, y);
    Frame(x, y);
    EXPECT_TRUE(std::filesystem::exists(file));
    synthetic::Press(SDL_SCANCODE_RETURN);
    Frame(x, y);
    EXPECT_EQ(location.Editor().EditedPath(), nullptr) << "Enter still ends the editing";
    autosaveSetting = savedAutosave;
    locationFrameHooks.editorInput = nullptr;
}

// The edited path belongs to an actor's AI: whatever deletes it (the actor removed, its AI replaced, the
// path cleared), the location stops editing and drawing it. Thirty frames of clicks and drawing after it
// went touch no freed memory (the sanitizer build checks that).
TEST_F(WalkingPathEditor, APathDeletedWithItsOwnerIsNoLongerEditedOrDrawn) {
    enum class Gone { ActorRemoved, AiReplaced, PathCleared };
    for (Gone gone : {Gone::ActorRemoved, Gone::AiReplaced, Gone::PathCleared}) {
        auto* actor = new Actor();
        const GameObjectId id = location.Objects()->Add(actor, -1);
        actor->SetAi(std::make_unique<Ai>(*actor));
        WalkingPath* owned = actor->GetAi()->EditWalkingPath();
        for (int i = 0; i < 3; ++i) owned->AddPoint({i * 20.0f, 0, 0}, {0, 0, -1}, -1);
        owned->randomPoints = 0;  // drawn with its lines
        location.Editor().EditWalkingPath(owned, owned->LifeToken());
        const int x = W() / 3, y = H() / 2;  // empty ground
        Click(SDL_BUTTON_LEFT, x, y);
        Draw();
        ASSERT_EQ(location.Editor().EditedPath(), owned);
        EXPECT_EQ(owned->Count(), 4) << "the click laid a point";
        switch (gone) {
        case Gone::ActorRemoved: actor->removeRequested = true; break;
        case Gone::AiReplaced: actor->SetAi(std::make_unique<Ai>(*actor)); break;
        case Gone::PathCleared: actor->GetAi()->ClearWalkingPath(); break;
        }
        for (int frame = 0; frame < 30; frame += 2) {
            Click(frame % 4 ? SDL_BUTTON_RIGHT : SDL_BUTTON_LEFT, x + frame, y);
            Draw();
        }
        EXPECT_EQ(location.Editor().EditedPath(), nullptr) << static_cast<int>(gone);
        if (gone == Gone::ActorRemoved) {
            EXPECT_EQ(location.Objects()->Get(id), nullptr);
        } else {
            EXPECT_EQ(actor->GetAi()->GetWalkingPath(), nullptr) << "the clicks made no new path";
            actor->removeRequested = true;
            Frame(x, y);
        }
    }
}

}  // namespace
