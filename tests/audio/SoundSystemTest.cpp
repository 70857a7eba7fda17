/*
 * Runs the OpenAL sound system against a back end that writes a file, so no sound hardware is
 * needed. PlayAt only enters a source into the attached set; Update then rates the sources by
 * audibility and gives the voices to the best seven. The global soundSystem outlives the tests,
 * while each fixture brings its own set, which has to be detached and freed before the shutdown.
 * The last test shuts the system down early and measures the tone in the written file.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <AL/al.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/SoundSystem.h"
#include "audio/WaveReader.h"
#include "support/ScratchDirectory.h"
#include "support/SoundFixtures.h"

namespace {

using namespace soundfix;

// OpenAL Soft renders through its "wave" back end into a file the tests read back.
// Fixed at the first call, in the build tree (the tests then work in scratch folders).
const std::filesystem::path& WaveOutput() {
    // The process id keeps test processes running at the same time from writing to one file.
    static const std::filesystem::path path =
        std::filesystem::current_path() / ("openal-wave-output-" + std::to_string(getpid()) + ".wav");
    return path;
}

class SoundSystemTest : public ::testing::Test {
protected:
    // Runs before the first fixture object, so the current folder is not yet a scratch folder, and
    // before the first Init. OpenAL Soft reads its configuration once, when it is first used, so
    // setting these variables later would have no effect.
    static void SetUpTestSuite() {
        std::filesystem::path config =
            std::filesystem::current_path() / ("openal-wave-output-" + std::to_string(getpid()) + ".conf");
        // The temporary stream is closed at the end of this statement, so the configuration is
        // complete on disk before OpenAL looks at it.
        std::ofstream(config) << "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\nfrequency=44100\n"
                              << "[wave]\nfile=" << WaveOutput().string() << "\n";
        setenv("ALSOFT_CONF", config.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
    }

    void SetUp() override {
        ScratchDirectory::Write("data/sounds/hum.wav", WavBytes(WavSpec{}, Tone(440, 22050, 0.5)));
        ScratchDirectory::Write("data/sounds/tick.wav", WavBytes(WavSpec{}, Tone(880, 22050, 0.05)));
        ASSERT_TRUE(soundSystem.Init());
        soundSystem.AttachSoundSet(&set, Vector3{0, 0, 0}, Vector3{0, 0, -1});
    }
    // Sources go before buffers because OpenAL refuses to delete a buffer that a source still
    // uses, and both go before Shutdown. loadingSet is cleared because soundSystem lives on and
    // must not keep pointing at a set of a finished test.
    void TearDown() override {
        soundSystem.DetachSoundSet(nullptr);
        set.FreeSources();
        set.FreeBuffers();
        soundSystem.loadingSet = nullptr;
        soundSystem.Shutdown();
    }

    // Counts the sources that hold an OpenAL source at the moment; the others exist only as
    // entries in the set.
    int Voices() const {
        int n = 0;
        for (SoundSource* s : set.sources) n += s->hasSource ? 1 : 0;
        return n;
    }

    ScratchDirectory scratch;
    SoundSet set;
};

TEST_F(SoundSystemTest, OnlyTheSevenMostAudibleSourcesHoldAVoice) {
    Vector3 at{0, 0, -10};
    std::vector<int> ids;
    for (int i = 0; i < 9; ++i) ids.push_back(soundSystem.PlayAt("data\\sounds\\hum.wav", 1, &at, 500, 1, 1, 0));
    // Ids rise but are not consecutive, so nothing may derive one id from another.
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], 3);
    EXPECT_EQ(set.buffers.size(), 1u);  // loaded once, for every cached source
    EXPECT_EQ(Voices(), 0);             // nothing starts before the update

    soundSystem.Update();
    EXPECT_EQ(Voices(), 7);
    int playing = 0;
    for (int id : ids) playing += soundSystem.IsPlaying(id) ? 1 : 0;
    EXPECT_EQ(playing, 7);

    int silent = -1, voiced = -1;
    // The conditional picks the variable that is assigned, so each ends up with the id of the last
    // source of its kind.
    for (SoundSource* s : set.sources) (s->hasSource ? voiced : silent) = s->id;
    ASSERT_TRUE(soundSystem.RemoveSource(voiced));
    // Removing a voiced source leaves eight sources and six voices. The update gives the free
    // voice to one of the two that waited, so waiting loops are not lost.
    soundSystem.Update();
    EXPECT_EQ(Voices(), 7);
    EXPECT_EQ(set.sources.size(), 8u);
    EXPECT_FALSE(soundSystem.RemoveSource(voiced));
    (void)silent;
}

TEST_F(SoundSystemTest, AOneShotBelowTheSevenIsDropped) {
    // With a range of 500 the near sources rate 1 - (10/500)^2 = 0.9996 and the far one 1 -
    // (400/500)^2 = 0.36, so the far one comes eighth.
    Vector3 near{0, 0, -10}, far{0, 0, -400};
    for (int i = 0; i < 7; ++i) soundSystem.PlayAt("data\\sounds\\hum.wav", 1, &near, 500, 1, 1, 0);
    // The file was written as tick.wav: names are found whatever their case.
    int faint = soundSystem.PlayAt("data\\sounds\\Tick.wav", 0, &far, 500, 1, 1, 0);
    ASSERT_NE(faint, 0);
    soundSystem.Update();
    ASSERT_NE(soundSystem.FindSource(faint), nullptr);
    // Dropping takes two updates. The first takes the buffer away but leaves the source in the
    // set, and the second removes the source, so an id can still be found for one update after its
    // sound was given up.
    EXPECT_FALSE(soundSystem.FindSource(faint)->hasBuffer);
    soundSystem.Update();
    EXPECT_EQ(soundSystem.FindSource(faint), nullptr);
    EXPECT_EQ(Voices(), 7);
}

TEST_F(SoundSystemTest, AudibilityFallsWithDistanceAndGainAndRisesWithPriority) {
    struct Case {
        float z, gain;
        int priority;
        float expected;
    };
    // The rating is gain x (1 - (distance / range)^2) plus a tenth of the priority. At 499 that is
    // 0.003996 + 2.0. The last case gives 0.5 x 0.19 - 0.1 = -0.005, so a rating can be negative.
    // With a gain of 0 the priority adds nothing: 50 still gives 0.
    const Case cases[] = {
        {0, 1, 0, 1.0f},          {-250, 1, 0, 0.75f}, {-500, 1, 0, 0.0f},  // at the range: silent
        {-499, 1, 20, 2.003996f}, {-100, 0, 50, 0.0f}, {-450, 0.5f, -1, 0.095f - 0.1f},
    };
    for (const Case& c : cases) {
        SoundSource source;
        source.SetPosition(Vector3{0, 0, c.z});
        source.SetRange(500, 1.5f);
        source.SetGain(c.gain);
        source.SetPriority(c.priority);
        EXPECT_NEAR(soundSystem.Audibility(&source), c.expected, 1e-5) << c.z << " " << c.gain << " " << c.priority;
    }
}

TEST_F(SoundSystemTest, AnUnreadableSoundCreatesNothing) {
    Vector3 at{0, 0, -10};
    EXPECT_EQ(soundSystem.PlayAt("none.wav", 0, &at, 500, 1, 1, 0), 0);
    EXPECT_EQ(soundSystem.PlayAt("none.wav", 0, &at, 500, 1, 0, 0), 0);
    EXPECT_TRUE(set.sources.empty());
    EXPECT_TRUE(set.buffers.empty());
    // A failed start uses up no id, so the next sound still gets 1.
    EXPECT_EQ(set.nextId, 0);

    SoundSet loading;
    // While a loading set is given, new sounds go there and not into the attached set. It has its
    // own count of ids, which is why the sound below gets 1.
    soundSystem.loadingSet = &loading;
    EXPECT_EQ(soundSystem.PlayAt("none.wav", 0, &at, 500, 1, 1, 0), 0);
    EXPECT_EQ(soundSystem.currentSet, &set);
    int id = soundSystem.PlayAt("data\\sounds\\hum.wav", 0, &at, 500, 1, 1, 0);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(loading.sources.size(), 1u);
    EXPECT_TRUE(set.sources.empty());
    EXPECT_TRUE(soundSystem.RemoveSource(id));  // works on the loading set
    // loading is a local variable, so the pointer must be cleared before it goes out of scope.
    soundSystem.loadingSet = nullptr;
}

// A voice starts only when every one of its settings took, its range included: OpenAL refuses a negative
// reference and far distance, although the audibility (by the squared range) rates such a sound as near.
TEST_F(SoundSystemTest, AVoiceWhoseRangeIsRefusedDoesNotStart) {
    struct Case {
        float range;
        bool plays;
    };
    // At a distance of 0.1 the ratings are about 0.999999 for 100 and for -100, because the sign
    // is lost in the square, and 0.96 for 0.5. All three would earn a voice, so only the refusal
    // by OpenAL can keep the last one silent.
    const Case cases[] = {{100, true}, {0.5f, true}, {-100, false}};
    Vector3 at{0, 0, -0.1f};
    std::vector<int> ids;
    for (const Case& c : cases) ids.push_back(soundSystem.PlayAt("data\\sounds\\hum.wav", 1, &at, c.range, 1, 1, 0));
    soundSystem.Update();
    for (size_t i = 0; i < ids.size(); ++i) {
        ASSERT_NE(ids[i], 0);
        EXPECT_GT(soundSystem.FindSource(ids[i])->audibility, 0) << cases[i].range;
        EXPECT_EQ(soundSystem.IsPlaying(ids[i]), cases[i].plays) << cases[i].range;
    }
}

TEST_F(SoundSystemTest, ListenerAndSetOperationsKeepToTheirLimits) {
    // Negative gains are raised to 0, and the call returns the value that was really set.
    EXPECT_EQ(soundSystem.SetListenerGain(-2), 0.0f);
    EXPECT_EQ(soundSystem.ListenerGain(), 0.0f);
    SoundSet other;
    // Detaching a set that is not the current one changes nothing, so a late detach of an old set
    // cannot silence the new one.
    soundSystem.DetachSoundSet(&other);
    EXPECT_EQ(soundSystem.currentSet, &set);
    soundSystem.DetachSoundSet(&set);
    EXPECT_EQ(soundSystem.currentSet, nullptr);
    // With no set attached, Update has nothing to do and RemoveSource finds nothing; both must
    // cope with the null currentSet.
    soundSystem.Update();
    EXPECT_FALSE(soundSystem.RemoveSource(1));
}

TEST_F(SoundSystemTest, TheHeardSourcesReachTheOutput) {
    Vector3 at{0, 0, -5};
    int id = soundSystem.PlayAt("data\\sounds\\hum.wav", 1, &at, 500, 1, 0, 0);
    ASSERT_NE(id, 0);
    soundSystem.Update();
    ASSERT_TRUE(soundSystem.IsPlaying(id));
    // The back end writes in real time on its own thread, so the test has to wait for sound to
    // pile up.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    soundSystem.DetachSoundSet(nullptr);
    set.FreeSources();
    // The file is read only after the shutdown, because the wave back end fills in the sizes in
    // the header when it is closed. TearDown later repeats the detach, the freeing and the
    // shutdown.
    soundSystem.Shutdown();

    std::ifstream in(WaveOutput(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WaveReader reader;
    ASSERT_EQ(reader.OpenImage(bytes.data(), bytes.size()), 0);
    ASSERT_EQ(reader.Format().channels, 2);
    ASSERT_EQ(reader.Format().bitsPerSample, 16);
    std::vector<uint8_t> data(reader.DataSize());
    uint32_t count = 0;
    ASSERT_EQ(reader.Read(reader.DataSize(), data.data(), &count), 0);
    std::vector<int16_t> out(count / 2);
    // Samples are stored low byte first: the bytes 0x34 0x12 give 0x1234. The cast brings back the
    // sign.
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>(data[2 * i] | data[2 * i + 1] << 8);
    size_t frames = out.size() / 2;
    ASSERT_GT(frames, 4410u);
    // Find where the sound starts, then measure a tenth of a second of it.
    size_t start = 0;
    while (start < frames && std::abs(out[2 * start]) < 500) ++start;
    ASSERT_LT(start + 4410, frames);
    EXPECT_GT(Rms(out, 0, start, 4410), 1000);
    EXPECT_NEAR(ToneFrequency(out, 0, start, 4410, static_cast<int>(reader.Format().samplesPerSec)), 440, 20);
}

}  // namespace
