/*
 * Runs script snippets that call the sound functions and checks both ends: the values the script
 * got back, read from its globals, and the state left in the sound manager (its music and speech
 * streams, the sample volume and the sample channels). The fixture starts a manager for a test and
 * stops it afterwards, so sample ids count up from 1 and expectations can name them. Volumes reach
 * the manager in hundredths of a decibel, -10000 being -100 dB. Scripts get 1 for yes and nil for
 * no.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>

#include "audio/AudioHooks.h"
#include "audio/SoundManager.h"
#include "script/SoundFunctions.h"
#include "support/ScriptTestFixture.h"
#include "support/SoundManagerSetup.h"

namespace {

using namespace soundfix;

// Keeps the listener at the origin facing +x, so that samples given a position are heard from a
// known point.
bool ListenerAtOrigin(Vector3* point, Vector3* direction) {
    *point = Vector3{0, 0, 0};
    *direction = Vector3{1, 0, 0};
    return true;
}

// The script functions over a sound manager without output (the tests look at what it was told).
class SoundFunctionsTest : public ScriptTest {
protected:
    // The script base goes up before the manager and comes down after it. A failed ASSERT here
    // skips the test body, but TearDown still runs.
    void SetUp() override {
        ScriptTest::SetUp();
        ScratchDirectory::Write("data/music/a.ogg", OggBytes(1, 22050, Tone(440, 22050, 3.0)));
        ASSERT_TRUE(StartTestSoundManager());
    }
    void TearDown() override {
        StopTestSoundManager();
        ScriptTest::TearDown();
    }

    static WaveChannel* ChannelOf(int id) { return ChannelOfSample(id); }
    // std::stoi throws when the global's text is not a number, such as "nil", so the script must
    // have set it to a number.
    static int GlobalInt(const char* name) { return std::stoi(Global(name)); }
};

TEST_F(SoundFunctionsTest, MusicTakesRepeatsAndScriptVolumes) {
    ASSERT_EQ(Run("PlayMusic(\"data\\\\music\\\\a.ogg\")\nplaying = IsMusicPlaying()\n"), 0);
    // Without further arguments music gets repeat -1 and full volume.
    EXPECT_EQ(musicStream->repeat, -1);
    EXPECT_EQ(musicStream->volume, 0);
    ExpectGlobals({{"playing", "1"}});
    ASSERT_EQ(Run("StopMusic()\nstopped = IsMusicPlaying()\nPlayMusic(\"data\\\\music\\\\a.ogg\", 2, 50)\n"), 0);
    ExpectGlobals({{"stopped", "nil"}});
    EXPECT_EQ(musicStream->repeat, 2);
    // A script volume from 0 to 100 becomes (v - 100) * 30: 50 gives -1500, and the 100 set below
    // gives 0.
    EXPECT_EQ(musicStream->volume, -1500);
    ASSERT_EQ(Run("SetMusicVolume(100)\nFadeOutMusic()\n"), 0);
    EXPECT_EQ(musicStream->volume, 0);
    EXPECT_TRUE(musicStream->fading);
    EXPECT_EQ(musicStream->fadeStep, -300);
    ASSERT_EQ(Run("FadeOutMusic(-100)\nSetGlobalMusicFade(1)\n"), 0);
    EXPECT_EQ(musicStream->fadeStep, -300);  // a running fade goes on as it was
    // The global fade lowers the bias by 600 and leaves the stream's own volume alone; switching
    // it off below brings the bias back to 0.
    EXPECT_EQ(musicStream->volumeBias, -600);
    ASSERT_EQ(Run("SaveLastMusic()\nStopMusic()\nRestoreLastMusic()\nSetGlobalMusicFade(0)\n"), 0);
    EXPECT_TRUE(IsMusicStreamPlaying());
    EXPECT_EQ(musicStream->volumeBias, 0);
}

TEST_F(SoundFunctionsTest, FadeAndGlobalVolumesReadAndSet) {
    // Called without a number, these functions answer the current value. A positive one changes
    // nothing here: c is still the -500 that b set, and e is still 0.
    ASSERT_EQ(Run("a = OutFadeMusic()\nb = OutFadeMusic(-500)\nc = OutFadeMusic(10)\n"
                  "d = SetGlobalVolume()\ne = SetGlobalVolume(5)\nf = SetGlobalVolume(-2000)\ng = SetGlobalVolume()\n"
                  "h = SetGlobalMusicVolume(-700)\n"),
              0);
    ExpectGlobals({{"a", "0"},
                   {"b", "-500"},
                   {"c", "-500"},
                   {"d", "0"},
                   {"e", "0"},
                   {"f", "-2000"},
                   {"g", "-2000"},
                   {"h", "-700"}});
    EXPECT_EQ(sampleVolume, -2000);
    // The two music settings add up in the bias: -500 from OutFadeMusic and -700 from
    // SetGlobalMusicVolume. No music was started, so the stream must exist as soon as the manager
    // does.
    EXPECT_EQ(musicStream->volumeBias, -1200);
}

// Volumes beyond any use (-1/0 and the like) are held to the mixer's range before the manager adds its
// biases to them: the sums overflowed a signed int (caught under the undefined-behaviour sanitizer).
TEST_F(SoundFunctionsTest, VolumesBeyondTheMixersRangeAreHeldToIt) {
    ASSERT_EQ(Run("PlayMusic(\"data\\\\music\\\\a.ogg\")\nSetGlobalMusicFade(1)\nf = OutFadeMusic(-1/0)\n"
                  "m = SetGlobalMusicVolume(-1/0)\ns = SetGlobalVolume(-1e300)\nSetMusicVolume(-1/0)\n"),
              0);
    ExpectGlobals({{"f", "-10000"}, {"m", "-10000"}, {"s", "-10000"}});
    // Each of the two settings is clamped by itself before the sum, and the fade's 600 comes on
    // top, so the bias may go below -10000.
    EXPECT_EQ(musicStream->volumeBias, -10000 - 10000 - 600);
    EXPECT_EQ(musicStream->volume, -10000);
    ASSERT_EQ(Run("SetMusicVolume(1/0)\nFadeOutMusic(-1/0)\n"), 0);
    // Adding the bias of -20600 to this volume gives -10600, still below the mixer's floor of
    // -10000.
    EXPECT_EQ(musicStream->volume, 10000);  // with the biases: -100 dB, as far down as the mixer goes
    // No fade was running in this test, so the new step is taken, clamped like a volume.
    EXPECT_EQ(musicStream->fadeStep, -10000);

    // Undoes the -10000 left by SetGlobalVolume(-1e300) above before samples are played.
    ASSERT_EQ(Run("SetGlobalVolume(0)\na = PlaySound(\"beep.wav\", 0, 100)\nb = PlaySound(\"beep.wav\", 0, 1e300)\n"
                  "SetVolume(a, -1e300)\n"),
              0);
    EXPECT_EQ(ChannelOf(GlobalInt("a"))->volume, -10000);
    EXPECT_EQ(ChannelOf(GlobalInt("b"))->volume, 10000);
    ASSERT_EQ(Run("PlaySpeak(\"data\\\\music\\\\a.ogg\", -1/0)\n"), 0);
    // Fatal on failure, because the next line dereferences the stream.
    ASSERT_NE(speechStream, nullptr);
    EXPECT_EQ(speechStream->volume, -10000);
    EXPECT_EQ(ScriptVolume(-1e300), -10000);
    EXPECT_EQ(ScriptVolume(50), -1500);
    EXPECT_EQ(ScriptVolume(1e300), 10000);
}

TEST_F(SoundFunctionsTest, SamplesTakeClassesVolumesPansAndPositions) {
    soundHooks.listener = ListenerAtOrigin;
    ASSERT_EQ(
        Run("a = PlaySound(\"beep.wav\", 0, 100)\nb = PlaySound(\"beep.wav\", 0, 0)\nc = PlaySound(\"beep.wav\")\n"
            "d = PlaySound()\n"),
        0);
    // A call without a file name answers -1 and plays nothing.
    ExpectGlobals({{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "-1"}});
    EXPECT_EQ(ChannelOf(1)->volume, 0);
    // A third argument that is a number is a volume: 0 is (0 - 100) * 30 = -3000, not the default
    // full volume of sample 3.
    EXPECT_EQ(ChannelOf(2)->volume, -3000);
    EXPECT_EQ(ChannelOf(3)->volume, 0);
    ASSERT_EQ(Run("StopSound()\n"), 0);
    ServeSoundEvents();
    // Here the third argument is a table, and so a position instead of a volume.
    ASSERT_EQ(Run("l = PlaySoundLooped(\"loop.wav\", -60, {x = 0, y = 0, z = 425})\n"
                  "o = PlaySound(\"beep.wav\", 5, {x = 1, y = 2})\nSetPan(o, -100)\nSetVolume(o, 50)\n"),
              0);
    WaveChannel* placed = ChannelOf(GlobalInt("l"));
    ASSERT_NE(placed, nullptr);
    EXPECT_TRUE(placed->loop);
    EXPECT_EQ(placed->sampleClass, -60);
    EXPECT_EQ(placed->position.z, 425.0f);
    WaveChannel* origin = ChannelOf(GlobalInt("o"));
    ASSERT_NE(origin, nullptr);
    EXPECT_EQ(origin->position.x, 0.0f);  // a table without z is the origin
    // Script pans are scaled by 100: -100 becomes -10000.
    EXPECT_EQ(origin->pan, -10000);
    EXPECT_EQ(origin->volume, -1500);

    // Removes earlier errors, so that the text found below comes from this run.
    std::filesystem::remove("script_error.log");
    EXPECT_NE(Run("PlaySound(\"beep.wav\", 0, \"abc\")\n", "a.lua"), 0);
    EXPECT_NE(ErrorLog().find("bad argument #3 to \"PlaySound\"\nfile data\\lua_scripts\\a.lua, line 1"),
              std::string::npos)
        << ErrorLog();
}

TEST_F(SoundFunctionsTest, IsPlayingAnswersNothingForANonNumber) {
    // count tells no result from a nil result: "x" yields no values (n is 0), while the unknown id
    // 99 yields one value (m is 1).
    ASSERT_EQ(Run("function count(...) return arg.n end\nid = PlaySoundLooped(\"loop.wav\")\n"
                  "n = count(IsPlaying(\"x\"))\nm = count(IsPlaying(99))\np = IsPlaying(id)\n"),
              0);
    ExpectGlobals({{"n", "0"}, {"m", "1"}, {"p", "1"}});
}

TEST_F(SoundFunctionsTest, SoundOffSilencesSamplesAndMusicUntilSoundOn) {
    ASSERT_EQ(Run("PlayMusic(\"data\\\\music\\\\a.ogg\")\nid = PlaySoundLooped(\"loop.wav\")\nSoundOff()\n"
                  "a = PlaySound(\"beep.wav\")\nb = IsPlaying(id)\nSoundOn()\nc = IsMusicPlaying()\n"
                  "d = PlaySound(\"beep.wav\")\n"),
              0);
    // The looped sample had id 1 and the refused one used up no id, so d is 2. The music does not
    // come back with SoundOn.
    ExpectGlobals({{"a", "-1"}, {"b", "nil"}, {"c", "nil"}, {"d", "2"}});
}

TEST_F(SoundFunctionsTest, SwapSpeechCheckAndClear) {
    ScratchDirectory::Write("data/speech/hi.ogg", OggBytes(1, 22050, Tone(300, 22050, 0.3)));
    // CHECK fails on nil or a missing argument; 0 and "" count as true in Lua and pass.
    ASSERT_EQ(Run("a = SwapSoundChannels(1)\nb = SwapSoundChannels()\nc = SwapSoundChannels(0)\n"
                  "PlaySpeak(\"data\\\\speech\\\\hi.ogg\")\nd = IsSpeakPlaying()\nStopSpeak()\ne = IsSpeakPlaying()\n"
                  "CHECK(0)\nCHECK(\"\")\nEnableWater(1)\nWaterToZBuffer()\n"),
              0);
    ExpectGlobals({{"a", "1"}, {"b", "1"}, {"c", "0"}, {"d", "1"}, {"e", "nil"}});
    // Gives Clear something to remove.
    console->Print("some text");
    ASSERT_EQ(Run("Clear()\n"), 0);
    EXPECT_EQ(console->NumLines(), 0);
    for (const char* call : {"CHECK(nil)\n", "CHECK()\n"}) {
        std::filesystem::remove("script_error.log");
        FlushScriptErrorLog();  // the same error twice: logged again, not only counted
        EXPECT_NE(Run(call, "a.lua"), 0);
        EXPECT_NE(ErrorLog().find("bad argument #1 to \"CHECK\"\nfile data\\lua_scripts\\a.lua, line 1"),
                  std::string::npos)
            << ErrorLog();
    }
}

TEST_F(SoundFunctionsTest, WithoutASoundDeviceTheFunctionsAnswerQuietly) {
    // Ends the manager early; TearDown still calls StopTestSoundManager after this.
    SoundDone();
    ASSERT_EQ(Run("a = PlaySound(\"beep.wav\")\nb = SetGlobalVolume()\nc = IsMusicPlaying()\nd = OutFadeMusic()\n"
                  "PlayMusic(\"data\\\\music\\\\a.ogg\")\nStopSound(1)\nSetPan(1, 5)\nPlaySpeak(\"x\")\n"
                  "e = SetGlobalMusicVolume(-5)\n"),
              0);
    // With no device the two volume functions answer -10000, the bottom of the range, whereas
    // OutFadeMusic answers 0.
    ExpectGlobals({{"a", "-1"}, {"b", "-10000"}, {"c", "nil"}, {"d", "0"}, {"e", "-10000"}});
}

}  // namespace
