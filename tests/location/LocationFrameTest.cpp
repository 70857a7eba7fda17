/*
 * Runs a Location frame by frame on a small 4 by 4 grid and checks what each frame leaves behind:
 * fades, tick and step counts, the visible set, the water frame, the sound listener and the draw
 * order of transparent objects. The fixture makes its location the current one, and tests put
 * counting objects straight into the visible set, then clear the pending view flags before Update
 * so that the set is used as it stands. Update and Step are driven separately. The switches,
 * keyboard and developer mode are globals shared between tests, so what a test changes is put back
 * afterwards.
 */
#include <AL/al.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "audio/SoundSystem.h"
#include "foundation/AppState.h"
#include "foundation/InputFrame.h"
#include "foundation/Keyboard.h"
#include "location/Location.h"
#include "location/LocationLook.h"
#include "location/PlacedObject.h"
#include "objects/GoList.h"
#include "objects/MovingObject.h"
#include "objects/Object3D.h"
#include "support/SyntheticInput.h"

namespace {

// A placed object that counts its ticks and steps; its screen rectangle is set by the test.
class Counted : public PlacedObject {
public:
    explicit Counted(uint8_t fade) : fade(fade) {}
    bool CastsShadow() const override { return false; }
    bool RayTest(const Vector3&, const Vector3&, Vector3*, float*, const void*) override { return false; }
    // The floor of the fade: 34 lets the alpha sink to 34, while 255 leaves no room to fade at
    // all.
    uint8_t FadeAlpha() const override { return fade; }
    void Tick() override { ++ticks; }
    void Step() override { ++steps; }
    void OnAlphaChanged() override { ++alphaChanges; }
    uint8_t fade;
    int ticks = 0, steps = 0, alphaChanges = 0;
};

class LocationFrame : public ::testing::Test {
protected:
    void SetUp() override {
        location = std::make_unique<Location>();
        location->CreateGrid(4, 4, 100, 100, 1);
        SetCurrentLocation(location.get());
        locationUpdateEnabled = 1;
        locationEditorEnabled = 0;
    }
    void TearDown() override {
        location.reset();
        locationEditorEnabled = 1;
        locationUpdateEnabled = 1;
    }

    // The object stands in view: the visible set is taken as it is (no view change).
    Counted* AddVisible(uint8_t fade, int left, int top, int right, int bottom) {
        auto* object = new Counted(fade);
        location->Placed().Add(object);
        object->screenRect[0] = left;
        object->screenRect[1] = top;
        object->screenRect[2] = right;
        object->screenRect[3] = bottom;
        location->Placed().renderList.push_back(object);
        return object;
    }
    // Needed before each Update that relies on a hand-filled set: a pending view change would have
    // the set rebuilt and the objects put in by hand dropped.
    void KeepTheView() {
        location->Look().viewChanged = 0;
        location->Placed().renderListDirty = 0;
    }
    // The least-form hero: a moving object with the actor's kind bit, traced by the camera.
    MovingObject* AddHero() {
        auto* hero = new MovingObject();
        hero->kind |= kKindActor;
        goList->Add(hero);
        // The fade test needs this link, as it is the traced object that walls must not hide.
        location->Camera().tracedId = hero->id.Value();
        return hero;
    }
    // The hero's screen rectangle as the last render left it.
    static void Drawn(MovingObject* hero, int left, int right) {
        // The order is left, top, right, bottom. The vertical span stays at 100 to 200, so tests
        // move the hero sideways only.
        hero->screenRect[0] = left;
        hero->screenRect[1] = 100;
        hero->screenRect[2] = right;
        hero->screenRect[3] = 200;
    }

    std::unique_ptr<Location> location;
};

TEST_F(LocationFrame, AnObjectCoveringTheHeroFadesByTwentyAFrameAndBack) {
    MovingObject* hero = AddHero();
    // Overlaps the hero's 100 to 140 by 100 to 200 in the patch 120 to 140 by 100 to 150, so
    // partial cover is enough to start the fade.
    Counted* wall = AddVisible(34, 120, 50, 300, 150);
    // Covers the hero completely, so only its fade alpha can be what keeps it solid.
    Counted* opaque = AddVisible(255, 0, 0, 1024, 768);
    // Twenty a frame: 55 after ten frames, 35 after eleven, 34 after twelve.
    for (int frame = 1; frame <= 12; ++frame) {
        KeepTheView();
        Drawn(hero, 100, 140);
        location->Update(InputFrame::Devices());
        EXPECT_EQ(wall->alpha, std::max(255 - 20 * frame, 34)) << "frame " << frame;
    }
    EXPECT_EQ(opaque->alpha, 255) << "a fade alpha of 255 never fades";
    EXPECT_TRUE(wall->transparent);
    EXPECT_FALSE(opaque->transparent);
    ASSERT_EQ(location->Lists().fadingObjects.size(), 1u);
    EXPECT_EQ(location->Lists().transparentList.front(), wall);

    // The hero walks out from behind it.
    for (int frame = 1; frame <= 12; ++frame) {
        KeepTheView();
        // Left edge 400 is past the wall's right edge at 300, so the overlap is gone.
        Drawn(hero, 400, 440);
        location->Update(InputFrame::Devices());
        // Frame eleven gives 34 + 220 = 254, and frame twelve would give 274 but stops at 255.
        EXPECT_EQ(wall->alpha, std::min(34 + 20 * frame, 255)) << "frame " << frame;
    }
    // Twelve changes down and twelve up: the short last steps, 35 to 34 and 254 to 255, count as
    // changes too.
    EXPECT_EQ(wall->alphaChanges, 24);
    EXPECT_TRUE(location->Lists().fadingObjects.empty());
}

TEST_F(LocationFrame, FreezeKeyAndUpdateSwitchStopTheTicks) {
    Counted* object = AddVisible(255, 0, 0, 10, 10);
    KeepTheView();
    location->Update(InputFrame::Devices());
    location->Step();
    EXPECT_EQ(object->ticks, 1);
    EXPECT_EQ(object->steps, 1);
    EXPECT_EQ(location->Water().waterTextureIndex, -1) << "no water frames: no frame advances";

    // The fed event reaches the key state only through keyboard.Update().
    synthetic::Feed(synthetic::Key(true, SDL_SCANCODE_SPACE));  // the freeze key
    keyboard.Update();
    // Without the key seen as down, an unchanged tick count would prove nothing.
    ASSERT_TRUE(keyboard.IsDown(32));
    KeepTheView();
    location->Update(InputFrame::Devices());
    // Released before the next part, so that the update switch alone has to stop the ticks and
    // steps there.
    synthetic::Feed(synthetic::Key(false, SDL_SCANCODE_SPACE));
    keyboard.Update();
    EXPECT_EQ(object->ticks, 1);

    locationUpdateEnabled = 0;
    KeepTheView();
    location->Update(InputFrame::Devices());
    location->Step();
    EXPECT_EQ(object->ticks, 1);
    EXPECT_EQ(object->steps, 1);
}

// A changed view rebuilds the visible set, except while a developer holds Scroll Lock: then the set stays as
// it stood (here the object put in it by hand, which no rebuild would keep), and the change is spent.
TEST_F(LocationFrame, ScrollLockHoldsTheVisibleSetForADeveloper) {
    // Kept because the cases overwrite this global; the last line of the test puts it back.
    const uint8_t developer = devMode;
    struct Case {
        bool developer, held, kept;
    };
    for (const Case& c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        devMode = c.developer ? 1 : 0;
        Counted* object = AddVisible(255, 0, 0, 10, 10);
        KeepTheView();
        // Set after KeepTheView, which clears it, so the view change is the only reason for a
        // rebuild.
        location->Look().viewChanged = 1;
        if (c.held) {
            synthetic::Feed(synthetic::Key(true, SDL_SCANCODE_SCROLLLOCK));
            keyboard.Update();
            ASSERT_TRUE(keyboard.IsDown(34));
        }
        location->Update(InputFrame::Devices());
        const auto& list = location->Placed().renderList;
        EXPECT_EQ(std::find(list.begin(), list.end(), object) != list.end(), c.kept) << c.developer << " " << c.held;
        // Holds in all three cases, so letting go of the key later does not bring on the held-back
        // rebuild.
        EXPECT_FALSE(location->Look().viewChanged) << c.developer << " " << c.held;
        if (c.held) {
            synthetic::Feed(synthetic::Key(false, SDL_SCANCODE_SCROLLLOCK));
            keyboard.Update();
        }
        // In the kept case the object is still listed; clearing lets the next case start with its
        // own object only.
        location->Placed().renderList.clear();
    }
    devMode = developer;
}

// The index starts at -1, so the first step lands on 0, and the step after 2 wraps to 0. The count
// alone is set; no textures are loaded.
TEST_F(LocationFrame, WaterFramesWrapAtTheirCount) {
    location->Water().numWaterTextures = 3;
    for (int expected : {0, 1, 2, 0}) {
        location->Step();
        EXPECT_EQ(location->Water().waterTextureIndex, expected);
    }
}

// The listener as OpenAL Soft holds it, rendering into a file.
TEST_F(LocationFrame, TheUpdatePlacesTheListenerFiftyUnitsFromTheFocusTowardTheCamera) {
    // The process id keeps test runs going on at the same time from sharing files.
    const std::filesystem::path config =
        std::filesystem::temp_directory_path() / ("location-listener-" + std::to_string(getpid()) + ".conf");
    const std::filesystem::path output = config.parent_path() / (config.stem().string() + ".wav");
    std::ofstream(config) << "[general]\ndrivers=wave\n[wave]\nfile=" << output.string() << "\n";
    // Both variables must be set before Init, since OpenAL Soft reads them while starting up. The
    // wave driver needs no sound hardware.
    setenv("ALSOFT_CONF", config.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    ASSERT_TRUE(soundSystem.Init());

    StandardCamera& camera = location->Camera();
    // Keeps input from moving the camera away from the pose each case gives it.
    camera.inputEnabled = false;
    struct Case {
        Vector3 eye, view;
    };
    // The first view has no x part and the second no z part, so the offset is tried along each
    // horizontal axis.
    for (const Case& c : {Case{{0, 300, 300}, {0, -1, -1}}, Case{{-200, 400, 0}, {1, -2, 0}}}) {
        Vector3 view = c.view;
        view.Normalize();
        camera.SetPositionDirection(c.eye, view);
        location->Update(InputFrame::Devices());
        const Vector3 focus = camera.FocusPoint();
        Vector3 d = camera.Position() - focus;
        // Flattened before normalizing, so the full 50 units are horizontal and the listener stays
        // at the height of the focus.
        d.y = 0;
        d.Normalize();
        ALfloat p[3] = {}, o[6] = {};
        alGetListenerfv(AL_POSITION, p);
        // OpenAL returns six floats, the facing vector and then the up vector; only the facing is
        // compared.
        alGetListenerfv(AL_ORIENTATION, o);
        EXPECT_NEAR(p[0], focus.x + 50 * d.x, 1e-2);
        EXPECT_NEAR(p[1], focus.y, 1e-2);
        EXPECT_NEAR(p[2], focus.z + 50 * d.z, 1e-2);
        EXPECT_NEAR(o[0], camera.Direction().x, 1e-5);
        EXPECT_NEAR(o[1], camera.Direction().y, 1e-5);
        EXPECT_NEAR(o[2], camera.Direction().z, 1e-5);
    }
    // Comes before the removals, as the wave driver writes to the output file until the device is
    // closed.
    soundSystem.Shutdown();
    std::filesystem::remove(config);
    std::filesystem::remove(output);
}

TEST_F(LocationFrame, TransparentGameObjectsAreInsertedFarthestFirst) {
    location->Camera().SetPositionDirection({0, 500, 0}, {0, -1, 0});
    // Added neither nearest nor farthest first, so plain insertion order would fail; the expected
    // order is 400, 250, 100.
    for (float z : {100.0f, 400.0f, 250.0f}) {
        auto* object = new Object3D();
        goList->Add(object);
        object->Pose().SetPositionAlone({0, 80, z});  // the height does not count
        object->OnScreen().SetShown(true);
        // An alpha below 1 is what sends a shown object to the transparent list.
        object->Alpha().Set(100 / 255.0f);
    }
    location->BuildRenderLists();
    // Must hold before the loop below, which indexes up to element 2.
    ASSERT_EQ(location->Lists().transparentList.size(), 3u);
    EXPECT_EQ(location->Lists().visibleGameObjects.size(), 3u);
    for (size_t i = 1; i < 3; ++i)
        EXPECT_GT(location->Lists().transparentList[i - 1]->cameraDistance,
                  location->Lists().transparentList[i]->cameraDistance);
}

}  // namespace
