#include "graphics/GraphicsHooks.h"
#include "graphics/StandardCamera.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <map>
#include <string>

#include "foundation/AppState.h"
#include "foundation/Exception.h"
#include "foundation/InputFrame.h"
#include "foundation/Keyboard.h"
#include "foundation/Mouse.h"
#include "foundation/WholeFile.h"
#include "graphics/Background.h"
#include "graphics/DrawHelpers.h"
#include "graphics/ScreenTiles.h"
#include "support/DecimalCommaLocale.h"
#include "support/DrawFixture.h"
#include "support/FuzzSeeds.h"
#include "support/ScratchDirectory.h"
#include "support/SyntheticInput.h"

// The least object the camera traces: its kind bits and where it stands.
class GameObject {
public:
    uint32_t kind = kCameraObject3D | kCameraActor;
    Vector3 position;
};

namespace {

constexpr float kPitch = -0.686425f;

// The least location: an object list by id, the camera area, the editor switches and a change counter.
class StandInLocation : public CameraLocation {
public:
    GameObject* FindObject(int32_t id) override {
        auto it = objects.find(id);
        return id > 0 && it != objects.end() ? &it->second : nullptr;
    }
    uint32_t ObjectKind(const GameObject* object) override { return object->kind; }
    Vector3 ObjectPosition(const GameObject* object) override { return object->position; }
    void SetCameraChanged() override { ++changes; }
    bool HasCurrentObject() override { return currentObject; }
    CameraArea GetCameraArea() override { return area; }
    bool EditorEnabled() override { return editor; }
    bool UpdatesEnabled() override { return updates; }

    std::map<int32_t, GameObject> objects;
    CameraArea area;
    int changes = 0;
    bool currentObject = false, editor = false, updates = true;
};

StandInLocation* currentStandIn = nullptr;

float Distance(Vector3 a, Vector3 b) { return (a - b).Length(); }
float DistanceXZ(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }
bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The camera over the real device, 20 frames per second (one 50 ms step per frame) at time scale 1.
class StandardCameraTest : public drawtest::DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        background.cs.sx = background.cs.sy = kSize;
        background.cs.zFar = 100000;
        screen.Resize();
        frameClock.timeScale = 1;
        frameClock.actFrameTime = 0.05;
        keyboard.Reset();
        mouse.Reset();
        currentStandIn = &location;
        standardCameraHooks.currentLocation = [] { return static_cast<CameraLocation*>(currentStandIn); };
        camera.Init();
        camera.location = &location;
    }
    void TearDown() override {
        standardCameraHooks = StandardCameraHooks{};
        currentStandIn = nullptr;
        keyboard.Reset();
        mouse.Reset();
        DrawTest::TearDown();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) camera.Update(&location, InputFrame::Devices());
    }
    GameObject& Hero(Vector3 position, int32_t id = 7) {
        GameObject& hero = location.objects[id];
        hero.position = position;
        camera.tracedId = id;
        return hero;
    }
    // Where a world point shows on the screen through the device's current view.
    static Vector3 OnScreen(Vector3 p) {
        Vector3 out;
        ProjectWorldToScreen(&out, &p);
        return out;
    }

    StandInLocation location;
    StandardCamera camera;
};

TEST_F(StandardCameraTest, TheFirstUpdateLooksDownAtTheStandardPitch) {
    EXPECT_FLOAT_EQ(camera.rx, kPitch);
    EXPECT_FLOAT_EQ(camera.rxTarget, kPitch);
    EXPECT_EQ(camera.ry, 0.0f);
    EXPECT_EQ(camera.direction.z, -1.0f);  // nothing derived before the first update
    Frames(1);
    EXPECT_NEAR(camera.direction.x, 0, 1e-6f);
    EXPECT_NEAR(camera.direction.y, std::sin(kPitch), 1e-6f);
    EXPECT_NEAR(camera.direction.z, -std::cos(kPitch), 1e-6f);
    EXPECT_EQ(camera.position.x, 0.0f);
    EXPECT_EQ(camera.position.y, 250.0f);
    EXPECT_EQ(camera.position.z, 400.0f);
    EXPECT_EQ(background.cs.pos.z, 400.0f);
    EXPECT_EQ(background.cs.dir.y, camera.direction.y);
    // The device shows it: the ground point along the view is in the middle of the screen.
    Vector3 centre = OnScreen(camera.FocusPoint());
    EXPECT_NEAR(centre.x, kSize / 2, 0.5f);
    EXPECT_NEAR(centre.y, kSize / 2, 0.5f);
    EXPECT_NEAR(camera.FocusPoint().z, 400 - 250 / std::tan(-kPitch), 0.1f);
}

TEST_F(StandardCameraTest, TheEyeSettlesAboveAndBehindTheTracedHero) {
    const Vector3 places[] = {{0, 0, 0}, {300, 20, -500}, {-40, -100, 2000}};
    for (Vector3 at : places) {
        SCOPED_TRACE(at.x);
        Hero(at);
        Frames(150);
        const Vector3 focus = at + Vector3{0, 55, 0};
        EXPECT_NEAR(camera.position.y, at.y + 250, 1e-3f);
        Vector3 offset = camera.position - focus;
        Vector3 across = Cross(offset, camera.direction);
        EXPECT_LT(across.Length(), 0.01f * offset.Length());
        EXPECT_LT(Dot(offset, camera.direction), 0);  // the eye is behind the focus
        EXPECT_EQ(camera.FocusPoint().y, focus.y);
        Vector3 shown = OnScreen(focus);
        EXPECT_NEAR(shown.x, kSize / 2, 0.5f);
        EXPECT_NEAR(shown.y, kSize / 2, 0.5f);
    }
    // A jump of the hero: the eye covers a tenth of the way per frame, then a unit at a time.
    GameObject& hero = location.objects[7];
    Vector3 before = camera.position;
    hero.position.x += 100;
    Frames(1);
    EXPECT_NEAR(camera.position.x - before.x, 10, 1e-3f);
    for (int i = 0; i < 40; ++i) Frames(1);
    before = camera.position;
    Frames(1);
    float step = Distance(camera.position, before);
    EXPECT_TRUE(step == 0 || std::fabs(step - 1) < 1e-3f || step < 1) << step;
}

TEST_F(StandardCameraTest, TracingForgetsAnObjectOfTheWrongKindOrGone) {
    GameObject& hero = Hero({0, 0, 0});
    EXPECT_EQ(camera.TracedActor(), &hero);
    hero.kind = kCameraObject3D;
    EXPECT_EQ(camera.TracedObject(), &hero);
    EXPECT_EQ(camera.TracedActor(), nullptr);
    EXPECT_EQ(camera.tracedId, -1);
    camera.tracedId = 8;  // no such object
    EXPECT_EQ(camera.TracedObject(), nullptr);
    EXPECT_EQ(camera.tracedId, -1);
    camera.tracedId = 7;
    location.updates = false;  // not followed while location updates are off
    Vector3 before = camera.position;
    Frames(5);
    EXPECT_EQ(camera.position.x, before.x);
    EXPECT_EQ(camera.position.z, before.z);
}

TEST_F(StandardCameraTest, AWheelNotchOrbitsTheHeroWithoutSmoothing) {
    const Vector3 focus{100, 55, 100};
    Hero({100, 0, 100});
    Frames(150);
    const float radius = DistanceXZ(camera.position, focus);
    mouse.struck = kMouseWheelUp;
    Frames(1);
    mouse.struck = 0;
    EXPECT_NEAR(camera.ryTarget, 0.15f * 3.14159265f, 1e-6f);
    int turning = 1;
    for (; turning < 100 && camera.ry != camera.ryTarget; ++turning) {
        // The eye stays on the followed place at every step of the turn: no smoothing lags it behind.
        EXPECT_NEAR(DistanceXZ(camera.position, focus), radius, 0.01f);
        Vector3 offset = camera.position - focus;
        EXPECT_LT(Cross(offset, camera.direction).Length(), 0.01f * offset.Length());
        Frames(1);
    }
    EXPECT_GT(turning, 3);
    EXPECT_NEAR(camera.ry, 0.15f * 3.14159265f, 1e-6f);
    EXPECT_NEAR(camera.direction.x, -std::sin(camera.ry) * std::cos(kPitch), 1e-5f);
}

TEST_F(StandardCameraTest, TurningWithoutAHeroKeepsTheGroundUnderTheScreenCentre) {
    Frames(1);
    const Vector3 ground = camera.FocusPoint();
    mouse.struck = kMouseWheelDown;
    Frames(1);
    mouse.struck = 0;
    Frames(60);
    EXPECT_NEAR(camera.ry, -0.15f * 3.14159265f, 1e-6f);
    Vector3 after = camera.FocusPoint();
    EXPECT_LT(DistanceXZ(after, ground), 2.0f) << after.x << " " << after.z;
    EXPECT_NEAR(DistanceXZ(camera.position, ground), DistanceXZ({0, 250, 400}, ground), 2.0f);
}

TEST_F(StandardCameraTest, TheYawTargetWrapsOnlyOnceTheTurnIsOver) {
    Frames(1);
    const float start = 2.1f * 3.14159265f;
    camera.ryTarget = start;
    int frames = 0;
    for (; frames < 200; ++frames) {
        Frames(1);
        if (camera.ry == camera.ryTarget) break;
        EXPECT_EQ(camera.ryTarget, start);
    }
    ASSERT_LT(frames, 200);
    Frames(1);  // the first frame with no yaw change wraps it
    EXPECT_NEAR(camera.ryTarget, 0.1f * 3.14159265f, 1e-4f);
    EXPECT_EQ(camera.ry, camera.ryTarget);
}

TEST_F(StandardCameraTest, AnUpwardPitchIsPulledBackToTheHorizon) {
    camera.SetDirection({0, 1, -1});
    EXPECT_NEAR(camera.rxTarget, 3.14159265f / 4, 1e-6f);
    EXPECT_EQ(location.changes, 1);  // the current location learns of it
    Frames(1);
    EXPECT_EQ(camera.rxTarget, 0.0f);
    EXPECT_NEAR(camera.rx, 3.14159265f / 4 * 0.4f, 1e-6f);
    Frames(20);
    EXPECT_EQ(camera.rx, 0.0f);
    camera.rxTarget = -3;
    Frames(1);
    EXPECT_EQ(camera.rxTarget, -1.57f);
}

TEST_F(StandardCameraTest, TheEyeKeepsToTheCameraAreaAimedAtTheHero) {
    location.area = {-500, -500, 500, 500};
    const Vector3 focus{1000, 55, 0};
    Hero({1000, 0, 0});
    Frames(300);
    EXPECT_NEAR(camera.position.x, 500, 1e-3f);
    EXPECT_NEAR(camera.position.y, 250, 1e-3f);
    Vector3 toHero = focus - camera.position;
    EXPECT_LT(Cross(toHero, camera.direction).Length(), 1e-3f * toHero.Length());
    EXPECT_GT(Dot(toHero, camera.direction), 0);
    EXPECT_NEAR(camera.rx, kPitch, 1e-6f);  // only the shown direction turns
    // The editor lifts the limit and stops the tracing.
    location.editor = true;
    camera.position = {2000, 250, 0};
    Frames(2);
    EXPECT_EQ(camera.position.x, 2000.0f);
}

TEST_F(StandardCameraTest, ArrowKeysWalkOnlyWithoutAHeroAndUnblocked) {
    struct Case {
        bool inputEnabled, ctrl, currentObject, hero;
        float expectedStep;
    } cases[] = {
        {true, false, false, false, 20}, {true, true, false, false, 20},  // ctrl alone does not block
        {true, true, true, false, 0},  // ctrl with an object selected in the editor does
        {false, false, false, false, 0}, {true, false, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedStep);
        camera.Init();
        location.objects.clear();
        location.currentObject = c.currentObject;
        location.editor = c.hero ? false : true;  // no follow smoothing in the way of the plain walk
        camera.inputEnabled = c.inputEnabled;
        if (c.hero) {
            location.editor = false;
            Hero({0, 0, 0});
            Frames(200);
        } else {
            Frames(1);
        }
        keyboard.Reset();
        synthetic::Feed(synthetic::Key(true, SDL_SCANCODE_UP));
        if (c.ctrl) synthetic::Feed(synthetic::Key(true, SDL_SCANCODE_LCTRL));
        keyboard.Update();
        Vector3 before = camera.position;
        Frames(1);
        EXPECT_NEAR(before.z - camera.position.z, c.expectedStep, 1e-3f);
        EXPECT_NEAR(camera.position.x, before.x, 1e-3f);
        keyboard.Reset();
    }
}

// The camera walks by the frame time before the time scale: at the player's pace in slow motion, and also
// while the game stands still (scale 0), when the scaled time says nothing of the frame.
TEST_F(StandardCameraTest, ArrowKeysWalkByTheFrameTimeWhateverTheTimeScale) {
    const double scales[] = {1, 0.5, 0};
    for (double scale : scales) {
        SCOPED_TRACE(scale);
        camera.Init();
        location.objects.clear();
        location.editor = true;
        Frames(1);
        frameClock.timeScale = scale;
        frameClock.smoothedFrameTime = 0.1;  // two 50 ms steps
        frameClock.actFrameTime = 0.1 * scale;
        frameClock.renderFrameTime = 0.03;  // the last frame alone, unsmoothed: not the camera's pace
        synthetic::Feed(synthetic::Key(true, SDL_SCANCODE_UP));
        keyboard.Update();
        Vector3 before = camera.position;
        Frames(1);
        EXPECT_NEAR(before.z - camera.position.z, 40, 1e-3f);
        keyboard.Reset();
    }
}

// The camera hears only the frame it is handed: a key held or the wheel turned on devices of the caller's
// own moves it; the same on the engine's devices, with the caller's frame handed, leaves it where it is.
TEST_F(StandardCameraTest, TheCameraHearsOnlyTheFrameItIsHanded) {
    Keyboard ownKeys;
    Mouse ownMouse;
    const InputFrame own(ownMouse, ownKeys);
    struct Case {
        bool onOwn;  // the input is made on the caller's devices, else on the engine's
        bool wheel;  // the wheel turned away from the user, else the up arrow held
    };
    const Case cases[] = {{true, false}, {true, true}, {false, false}, {false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.onOwn ? "own " : "engine's ") + (c.wheel ? "wheel" : "up arrow"));
        camera.Init();
        location.editor = true;  // no hero to follow: the keys walk the eye
        camera.Update(&location, own);
        Keyboard& keys = c.onOwn ? ownKeys : keyboard;
        Mouse& pointer = c.onOwn ? ownMouse : mouse;
        if (c.wheel) {
            pointer.struck = kMouseWheelUp;
        } else {
            synthetic::Feed(synthetic::Key(true, SDL_SCANCODE_UP), keys, pointer);
            keys.Update();
        }
        const Vector3 before = camera.position;
        const float yawBefore = camera.ryTarget;
        camera.Update(&location, own);
        // One notch turns the target by 0.15 pi, the arrow walks 20 units a 50 ms frame: only what the frame
        // hears.
        const float heard = c.wheel ? camera.ryTarget - yawBefore : before.z - camera.position.z;
        EXPECT_NEAR(heard, !c.onOwn ? 0.0f : c.wheel ? 0.15f * 3.14159265f : 20.0f, 1e-4f);
        keys.Reset();
        pointer.Reset();
    }
}

TEST_F(StandardCameraTest, TheLocationLearnsOfMovesAndOnlyOfMoves) {
    Frames(1);
    location.changes = 0;
    Frames(3);
    EXPECT_EQ(location.changes, 0);
    camera.ryTarget = 0.5f;
    Frames(1);
    EXPECT_GT(location.changes, 0);
}

TEST_F(StandardCameraTest, AHorizontalViewKeepsTheEyeWhereItIs) {
    // An upward view is pulled back to a pitch of exactly 0: the view line never meets the ground.
    camera.SetPositionDirection({10, 80, 20}, {0, 1, -1});
    Frames(20);
    ASSERT_EQ(camera.rx, 0.0f);
    ASSERT_EQ(camera.direction.y, 0.0f);
    Vector3 focus = camera.FocusPoint();
    EXPECT_TRUE(Finite(focus));
    EXPECT_EQ(focus.y, 80.0f);
    Hero({0, 0, 0});
    Frames(5);
    EXPECT_TRUE(Finite(camera.position));
    EXPECT_EQ(camera.position.y, 80.0f);
    EXPECT_EQ(camera.position.z, 20.0f);
    camera.Follow(nullptr);
    EXPECT_TRUE(Finite(camera.position));
    EXPECT_EQ(camera.position.z, 20.0f);
    EXPECT_TRUE(Finite(background.cs.pos));
}

TEST_F(StandardCameraTest, FollowPutsTheEyeOnTheViewLineAtTheStandardHeight) {
    Frames(1);
    location.changes = 0;
    const Vector3 point{50, 10, 60};
    camera.Follow(&point);
    EXPECT_NEAR(camera.position.y, 10 + 195, 1e-3f);
    Vector3 offset = camera.position - point;
    EXPECT_LT(Cross(offset, camera.direction).Length(), 1e-3f * offset.Length());
    EXPECT_EQ(location.changes, 1);
    EXPECT_EQ(background.cs.fov, 45.0f);
    EXPECT_EQ(background.cs.aspect, 1.0f);
    camera.standardHeight = 55;
    camera.Follow(&point);
    EXPECT_EQ(camera.position.x, point.x);
    EXPECT_EQ(camera.position.y, point.y);
}

class StandardCameraFileTest : public StandardCameraTest {
protected:
    ScratchDirectory scratch;
};

TEST_F(StandardCameraFileTest, SavingWritesTheCurrentPitchAndLoadingMakesItTheStandard) {
    for (bool comma : {false, true}) {
        SCOPED_TRACE(comma);
        if (comma && !UseDecimalCommaLocale()) GTEST_SKIP() << "no decimal-comma locale";
        camera.Init();
        camera.SetDirection({0, -1, -1});
        camera.position.y = 180.5f;
        ASSERT_TRUE(camera.SaveStandard("cam\\standard.txt"));
        std::string text;
        ASSERT_TRUE(LoadTextFile("cam\\standard.txt", &text, 1000));
        EXPECT_EQ(text, "(standardCamRxPoxY -0.785398 180.500)\n");

        StandardCamera loaded;
        loaded.Init();
        location.changes = 0;
        ASSERT_TRUE(loaded.LoadStandard("cam\\standard.txt"));
        EXPECT_NEAR(loaded.standardRx, -0.785398f, 1e-6f);
        EXPECT_EQ(loaded.rx, loaded.standardRx);
        EXPECT_EQ(loaded.rxTarget, loaded.standardRx);
        EXPECT_EQ(loaded.standardHeight, 180.5f);
        EXPECT_EQ(loaded.position.y, 180.5f);
        EXPECT_NEAR(loaded.direction.y, -std::sqrt(0.5f), 1e-5f);  // applied
        EXPECT_EQ(location.changes, 1);
        std::setlocale(LC_NUMERIC, "C");
    }
}

TEST_F(StandardCameraFileTest, EveryListOfTheFileAppliesInOrder) {
    ScratchDirectory::Write("two.txt",
                            "# two lists and other things\n(other 1 2)\nword\n(standardCamRxPoxY -0.5 100)\n"
                            "(standardCamRxPoxY -0.25 300 ignored)\n");
    ASSERT_TRUE(camera.LoadStandard("two.txt"));
    EXPECT_EQ(camera.standardRx, -0.25f);
    EXPECT_EQ(camera.standardHeight, 300.0f);

    ScratchDirectory::Write("other.txt", "(StandardCamRxPoxY -0.1 10)\n");  // the keyword is case-sensitive
    ASSERT_TRUE(camera.LoadStandard("other.txt"));
    EXPECT_EQ(camera.standardRx, -0.25f);

    ScratchDirectory::Write("short.txt", "(standardCamRxPoxY -0.1)\n");
    EXPECT_THROW(camera.LoadStandard("short.txt"), Exception);
    EXPECT_THROW(camera.LoadStandard("missing.txt"), Exception);
}

TEST_F(StandardCameraFileTest, SavingNeverLeavesTheGameFolderAndTheDataHome) {
    EXPECT_FALSE(camera.SaveStandard("..\\outside.txt"));
    EXPECT_FALSE(camera.SaveStandard("/tmp/outside.txt"));
    EXPECT_FALSE(std::filesystem::exists(scratch.Path().parent_path() / "outside.txt"));
}

TEST(StandardCameraFileFuzzSeeds, LoadAndAreWritten) {
    ScratchDirectory scratch;
    const std::vector<std::string> seeds = {
        "(standardCamRxPoxY -0.686425 250.000)\n",
        "(a b)\n(standardCamRxPoxY -0.5 100)(standardCamRxPoxY -0.25 300)\n",
        "[x (standardCamRxPoxY 1 2)] <<none.txt>>\n",
    };
    for (const std::string& seed : seeds) {
        ScratchDirectory::Write("seed.txt", seed);
        StandardCamera camera;
        camera.Init();
        EXPECT_TRUE(camera.LoadStandard("seed.txt"));
        EXPECT_TRUE(Finite(camera.position));
    }
    WriteFuzzSeeds("StandardCameraFileFuzz", seeds);
}

}  // namespace
