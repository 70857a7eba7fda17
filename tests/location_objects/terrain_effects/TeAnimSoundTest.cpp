// A sprite's sound through the real sound system (OpenAL Soft's wave back end): it plays at the sprite with
// its reach scaled by the sprite's x scale and its priority truncated, stops while the sprite is dark or the
// editor is on, starts again once its finished source is gone, and ends with the sprite.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "audio/SoundSystem.h"
#include "foundation/FrameClock.h"
#include "location/Location.h"
#include "location/LocationLook.h"
#include "location_objects/terrain_effects/TeAnim.h"
#include "support/ScratchDirectory.h"
#include "support/SoundFixtures.h"

namespace {

using namespace soundfix;

class TeAnimSound : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string stem = "openal-teanim-" + std::to_string(getpid());
        const std::filesystem::path config = std::filesystem::current_path() / (stem + ".conf");
        std::ofstream(config) << "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\nfrequency=44100\n"
                              << "[wave]\nfile=" << (std::filesystem::current_path() / (stem + ".wav")).string()
                              << "\n";
        setenv("ALSOFT_CONF", config.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
    }
    void SetUp() override {
        ScratchDirectory::Write("s/hum.wav", WavBytes(WavSpec{}, Tone(220, 22050, 0.2)));
        savedEditor = locationEditorEnabled;
        locationEditorEnabled = 0;
        ASSERT_TRUE(soundSystem.Init());
        soundSystem.AttachSoundSet(&set, Vector3{0, 0, 0}, Vector3{0, 0, -1});
        frameClock.actFrameTime = 0.05;
    }
    void TearDown() override {
        locationEditorEnabled = savedEditor;
        frameClock = FrameClock{};
        soundSystem.DetachSoundSet(nullptr);
        set.FreeSources();
        set.FreeBuffers();
        soundSystem.Shutdown();
    }
    std::unique_ptr<TeAnim> Make(const std::string& text) {
        ScratchDirectory::Write("te/hum.txt", text);
        auto anim = std::make_unique<TeAnim>();
        anim->SetLocation(&location);
        anim->Load("te/hum.txt");
        return anim;
    }
    ScratchDirectory scratch;
    uint8_t savedEditor = 0;
    SoundSet set;
    Location location;
};

TEST_F(TeAnimSound, TheSoundPlaysAtTheSpriteWithItsReachAndPriority) {
    auto anim = Make("(width 4)(height 4)(sound \"s\\hum.wav\")(Loop 1)(Reach 100)(Priority -3.7)(Volume 0.5)");
    anim->SetScale({2, 1, 1});
    anim->SetPosition({3, 0, 4});
    anim->UpdateCells();
    anim->TickVisible();
    ASSERT_GT(anim->soundId, 0);
    SoundSource* source = soundSystem.FindSource(anim->soundId);
    ASSERT_NE(source, nullptr);
    EXPECT_FLOAT_EQ(source->range, 200);
    EXPECT_EQ(source->priority, -3);
    EXPECT_FLOAT_EQ(source->gain, 0.5f);
    EXPECT_TRUE(source->loop);
    EXPECT_FLOAT_EQ(source->Position().x, anim->centre.x);
    soundSystem.Update();  // the system gives the most audible sources their voices
    EXPECT_TRUE(soundSystem.IsPlaying(anim->soundId));
    // The same source plays on from frame to frame.
    const int id = anim->soundId;
    anim->TickVisible();
    EXPECT_EQ(anim->soundId, id);
    // The editor stops it; the sprite's end takes its source with it.
    locationEditorEnabled = 1;
    anim->TickVisible();
    EXPECT_EQ(anim->soundId, 0);
    EXPECT_EQ(soundSystem.FindSource(id), nullptr);
    locationEditorEnabled = 0;
    anim->TickVisible();
    const int again = anim->soundId;
    ASSERT_GT(again, 0);
    anim.reset();
    EXPECT_EQ(soundSystem.FindSource(again), nullptr);
}

TEST_F(TeAnimSound, ASoundThatEndedIsStartedAgainWhileTheSpriteIsLit) {
    auto anim = Make("(width 4)(height 4)(sound \"s\\hum.wav\")");
    anim->TickVisible();
    const int first = anim->soundId;
    ASSERT_GT(first, 0);
    soundSystem.Update();
    soundSystem.FindSource(first)->Stop();
    anim->TickVisible();
    EXPECT_EQ(anim->soundId, first);  // still held until the system lets the finished source go
    soundSystem.Update();
    anim->TickVisible();
    EXPECT_GT(anim->soundId, 0);
    EXPECT_NE(anim->soundId, first);
    EXPECT_EQ(soundSystem.FindSource(first), nullptr);
    // Dark in a blink, it is silent.
    anim->lit = false;
    anim->blink = anim->sequenced = false;
    anim->TickVisible();
    EXPECT_EQ(anim->soundId, 0);
}

}  // namespace
