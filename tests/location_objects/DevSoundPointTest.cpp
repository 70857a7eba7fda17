// Sound points through the real sound system (OpenAL Soft's wave back end): the section's enabled key,
// fades in and out by the frame time, the saved state, the source standing where the point stands, and a
// point read from a location's file sounding once that location is the one heard.

#include <gtest/gtest.h>
#include <unistd.h>

#include <AL/al.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "audio/SoundSystem.h"
#include "foundation/FrameClock.h"
#include "foundation/Parcon.h"
#include "location/LocationFiles.h"
#include "location/PlacedObjectFactory.h"
#include "location_objects/DevModel.h"
#include "location_objects/DevSoundPoint.h"
#include "location_objects/PlacedObjectTest.h"
#include "support/LocationFileHooks.h"
#include "support/SoundFixtures.h"

namespace {

using namespace soundfix;

class DevSoundPointTest : public PlacedObjectTest {
protected:
    static void SetUpTestSuite() {
        const std::string base = "openal-devsound-" + std::to_string(getpid());
        std::filesystem::path config = std::filesystem::current_path() / (base + ".conf");
        std::ofstream(config) << "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\nfrequency=44100\n"
                              << "[wave]\nfile=" << (std::filesystem::current_path() / (base + ".wav")).string()
                              << "\n";
        setenv("ALSOFT_CONF", config.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
    }
    static void TearDownTestSuite() {
        const std::string base = "openal-devsound-" + std::to_string(getpid());
        std::filesystem::remove(std::filesystem::current_path() / (base + ".conf"));
        std::filesystem::remove(std::filesystem::current_path() / (base + ".wav"));
    }
    void SetUp() override {
        PlacedObjectTest::SetUp();
        ScratchDirectory::Write("s/water.wav", WavBytes(WavSpec{}, Tone(440, 22050, 0.5)));
        ASSERT_TRUE(soundSystem.Init());
        soundSystem.AttachSoundSet(&set, Vector3{0, 0, 0}, Vector3{0, 0, -1});
        savedFrameTime = frameClock.actFrameTime;
        frameClock.actFrameTime = 0.1;
    }
    void TearDown() override {
        location.Free();
        frameClock.actFrameTime = savedFrameTime;
        soundSystem.DetachSoundSet(nullptr);
        set.FreeSources();
        set.FreeBuffers();
        soundSystem.loadingSet = nullptr;
        soundSystem.Shutdown();
        PlacedObjectTest::TearDown();
    }

    // A sound point read from its devObj keys, shown by a dev model of the location at the point.
    DevSoundPoint* Read(const std::string& keys, Vector3 at = {}) {
        files["p.txt"] = "(devObj SOUND_POINT (soundFileName \"s\\\\water.wav\") " + keys + ")";
        Parcon parcon(MemoryFileOpener(&files));
        EXPECT_TRUE(parcon.Parse("p.txt", true));
        auto* point = new DevSoundPoint;
        Dev(point, at);
        ParconCursor cursor((*parcon.root)[1].list);
        cursor.Next();  // the type name
        point->ReadProperties(cursor);
        return point;
    }
    static SoundSource* Source(const DevSoundPoint* point) { return soundSystem.FindSource(point->sourceId); }

    SoundSet set;
    std::map<std::string, std::string> files;
    double savedFrameTime = 0;
};

TEST_F(DevSoundPointTest, TheEnabledKeyStartsOrStopsTheSound) {
    DevSoundPoint* quiet = Read("(loop 1) (enabled 0)");
    EXPECT_FALSE(quiet->IsPlaying());
    EXPECT_EQ(quiet->soundState, kSoundStopped);

    DevSoundPoint* looping = Read("(loop 1) (volume 0.5) (reach 300) (enabled 1)");
    ASSERT_TRUE(looping->IsPlaying());
    EXPECT_EQ(looping->soundState, kSoundPlaying);
    DevSoundPoint* once = Read("(loop 0) (enabled 1)");
    ASSERT_TRUE(once->IsPlaying()) << once->sourceId;
    // Both heard: OpenAL plays them, the first looping.
    soundSystem.Update();
    SoundSource* source = Source(looping);
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->hasSource);
    ALint alLooping = 0;
    alGetSourcei(source->alSource, AL_LOOPING, &alLooping);
    EXPECT_EQ(alLooping, AL_TRUE);
    EXPECT_FLOAT_EQ(source->gain, 0.5f);
    EXPECT_FLOAT_EQ(source->range, 300.0f);
    ASSERT_NE(Source(once), nullptr);
    ASSERT_TRUE(Source(once)->hasSource);
    alGetSourcei(Source(once)->alSource, AL_LOOPING, &alLooping);
    EXPECT_EQ(alLooping, AL_FALSE);
}

TEST_F(DevSoundPointTest, FadesRunByTheFrameTimeAndAFadeOutStops) {
    DevSoundPoint* point = Read("(volume 0.8) (enabled 1)");
    point->SetFade(-2.5f);  // 0.4 s to silence
    for (int frame = 0; frame < 3; ++frame) point->OnModelUpdate();
    ASSERT_TRUE(point->IsPlaying());
    EXPECT_NEAR(Source(point)->gain, 0.8f * 0.25f, 1e-4f);
    point->OnModelUpdate();
    EXPECT_FALSE(point->IsPlaying());
    EXPECT_EQ(point->soundState, kSoundStopped);
    EXPECT_FLOAT_EQ(point->fadeFactor, 0);  // kept

    // A later Play starts at the volume, the next volume change applies the factor 0.
    point->Play(true, nullptr);
    EXPECT_FLOAT_EQ(Source(point)->gain, 0.8f);
    point->SetVolume(0.8f);
    EXPECT_FLOAT_EQ(Source(point)->gain, 0);
    point->Stop();

    // Fading in at 1 per second starts the sound and reaches the volume after a second.
    point->SetFade(1);
    point->OnModelUpdate();
    ASSERT_TRUE(point->IsPlaying());
    EXPECT_NEAR(Source(point)->gain, 0.08f, 1e-4f);
    for (int frame = 1; frame < 12; ++frame) point->OnModelUpdate();
    EXPECT_FLOAT_EQ(Source(point)->gain, 0.8f);
    EXPECT_EQ(point->fadeSpeed, 0);
}

TEST_F(DevSoundPointTest, ASavedPauseComesBackPaused) {
    DevSoundPoint* point = Read("(enabled 1)");
    point->Pause();
    std::unique_ptr<S_OBJ> record = point->pModel->NewStateRecord();
    auto* sound = dynamic_cast<S_DEV_SOUND*>(record.get());
    ASSERT_NE(sound, nullptr);
    point->pModel->SaveState(*record);
    std::string text;
    sound->Write(text, 0);
    EXPECT_NE(text.find("(state PAUSED)"), std::string::npos);
    EXPECT_STREQ(SoundStateName(kSoundStopped), "STOPED");
    EXPECT_EQ(SoundStateFromName("stoped"), kSoundStopped);
    EXPECT_EQ(SoundStateFromName("UNKNOW"), kSoundUnknown);

    point->Stop();
    point->pModel->RestoreState(*record);
    EXPECT_EQ(point->soundState, kSoundPaused);
    EXPECT_NE(Source(point), nullptr);
}

TEST_F(DevSoundPointTest, TheSourceStandsWhereThePointStands) {
    DevSoundPoint* point = Read("(enabled 1)", {30, 2, -40});
    point->OnMoved();
    soundSystem.Update();
    ASSERT_NE(Source(point), nullptr);
    ASSERT_TRUE(Source(point)->hasSource);
    ALfloat p[3] = {};
    alGetSourcefv(Source(point)->alSource, AL_POSITION, p);
    EXPECT_FLOAT_EQ(p[0], 30);
    EXPECT_FLOAT_EQ(p[2], -40);
    point->pModel->SetPosition({-10, 0, 5});
    soundSystem.Update();
    alGetSourcefv(Source(point)->alSource, AL_POSITION, p);
    EXPECT_FLOAT_EQ(p[0], -10);
    EXPECT_FLOAT_EQ(p[2], 5);
}

// A location loads while another (or none) is heard: the points of its file make their sources in its own
// set, which sound once it is attached, and leave it when the location is freed.
TEST_F(DevSoundPointTest, APointOfALocationsFileSoundsOnceThatLocationIsHeard) {
    InstallLocationFileHooks();
    soundSystem.DetachSoundSet(nullptr);
    LocationFiles::Texts texts;
    texts.trn =
        "(size 12 12 10 0.5)\n"
        "(obj DEV_MODEL (init \"m\\post.mdl\") (_id 7) (pos 20 0 30)"
        " (devObj SOUND_POINT (id 1) (soundFileName \"s\\water.wav\") (loop 1) (reach 500.0) (enabled 1)))\n";
    location.Files().LoadFromMemory("loc\\test.trn", texts, 0, 0);
    EXPECT_EQ(soundSystem.loadingSet, nullptr) << "the loading set is put back";
    ASSERT_EQ(location.Sounds().sources.size(), 1u);

    soundSystem.AttachSoundSet(&location.Sounds(), Vector3{0, 0, 0}, Vector3{0, 0, -1});
    soundSystem.Update();
    SoundSource* source = location.Sounds().sources[0];
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_STREQ(source->name.get(), "s\\water.wav");

    soundSystem.DetachSoundSet(nullptr);
    location.Free();
    EXPECT_TRUE(location.Sounds().sources.empty());
    EXPECT_EQ(soundSystem.loadingSet, nullptr);
    placedObjectFactory.Clear();
    locationLoadHooks = LocationLoadHooks{};
}

}  // namespace
