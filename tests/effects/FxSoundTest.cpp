// FxSound through the real sound system (OpenAL Soft's wave back end): its keys, the start, loop and end
// sounds, copies, the morph animations that play them, and when tubes and trails end theirs.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "audio/SoundSystem.h"
#include "effects/FxCross.h"
#include "effects/FxList.h"
#include "effects/FxSound.h"
#include "effects/FxTube.h"
#include "foundation/FrameClock.h"
#include "foundation/Parcon.h"
#include "models/ModelsHooks.h"
#include "models/MorphAnim.h"
#include "support/Mdl2Writer.h"
#include "support/ScratchDirectory.h"
#include "support/SoundFixtures.h"

namespace {

using namespace soundfix;

// Plays sounds through the real sound system and judges the outcome by ids: a non-zero id in a
// sound's start, loop or end part shows it was played, and HasSource tells whether that source
// still exists. The suite first points OpenAL Soft at a file-writing back end, so no audio
// hardware is needed. Each test then gets three tones on disk and an attached sound set. Sounds
// are driven directly, through a morph animation, or through tube and trail effects loaded from
// text.
class FxSoundTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The process id in the names keeps test processes running side by side in one directory
        // from overwriting each other's configuration and output.
        std::filesystem::path config =
            std::filesystem::current_path() / ("openal-fxsound-" + std::to_string(getpid()) + ".conf");
        std::ofstream(config)
            << "[general]\ndrivers=wave\nchannels=stereo\nsample-type=int16\nfrequency=44100\n"
            << "[wave]\nfile="
            << (std::filesystem::current_path() / ("openal-fxsound-" + std::to_string(getpid()) + ".wav")).string()
            << "\n";
        // Both variables must be set before the first Init, because OpenAL Soft reads its
        // configuration when it starts up.
        setenv("ALSOFT_CONF", config.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
    }
    void SetUp() override {
        ScratchDirectory::Write("s/start.wav", WavBytes(WavSpec{}, Tone(440, 22050, 0.5)));
        ScratchDirectory::Write("s/loop.wav", WavBytes(WavSpec{}, Tone(220, 22050, 0.5)));
        ScratchDirectory::Write("s/end.wav", WavBytes(WavSpec{}, Tone(880, 22050, 0.5)));
        ASSERT_TRUE(soundSystem.Init());
        soundSystem.AttachSoundSet(&set, Vector3{0, 0, 0}, Vector3{0, 0, -1});
    }
    // The order matters: sources go before buffers, since OpenAL refuses to delete a buffer still
    // attached to a source, and both go before the sound system shuts down. The hooks are reset
    // because the morph test installs one, and they would outlive it.
    void TearDown() override {
        staticModelHooks = StaticModelHooks{};
        soundSystem.DetachSoundSet(nullptr);
        set.FreeSources();
        set.FreeBuffers();
        soundSystem.loadingSet = nullptr;
        soundSystem.Shutdown();
    }

    // Offers every list of the text to the sound; answers how many it took.
    int LoadKeys(FxSound& sound, const std::string& text) {
        files["def.txt"] = text;
        Parcon parcon(MemoryFileOpener(&files));
        // A parse failure gives -1, so it can't be mistaken for a text whose keys were all
        // refused, which gives 0.
        if (!parcon.Parse("def.txt", true)) return -1;
        int taken = 0;
        // The first list of a text sits at index 1 of the root, so counting starts there; entries
        // that are not lists are passed over.
        for (int i = 1; i < parcon.root->Count(); ++i)
            if ((*parcon.root)[i].type == kParconList) taken += sound.LoadKey((*parcon.root)[i].list) ? 1 : 0;
        return taken;
    }

    ScratchDirectory scratch;
    SoundSet set;
    std::map<std::string, std::string> files;
};

TEST_F(FxSoundTest, KeysGiveNamesAndOptionalValues) {
    FxSound sound;
    // Five lists are offered and three taken: "other" is unknown, and "Sound" fails because key
    // names are matched by case.
    EXPECT_EQ(LoadKeys(sound,
                       "(sound s\\start.wav) (soundLoop s\\loop.wav 3 0.5) (soundEnd s\\end.wav 1 0.2 90)"
                       " (other x) (Sound y)"),
              3);
    EXPECT_EQ(sound.start.name, "s\\start.wav");
    EXPECT_EQ(sound.start.priority, 0);
    EXPECT_FLOAT_EQ(sound.start.volume, 1.0f);
    EXPECT_FLOAT_EQ(sound.start.range, 700.0f);
    EXPECT_EQ(sound.loop.priority, 3);
    EXPECT_FLOAT_EQ(sound.loop.volume, 0.5f);
    EXPECT_FLOAT_EQ(sound.loop.range, 700.0f);
    EXPECT_FLOAT_EQ(sound.end.range, 90.0f);

    FxSound copy;
    copy.CopyFrom(sound);
    EXPECT_EQ(copy.loop.name, "s\\loop.wav");
    EXPECT_EQ(copy.loop.priority, 3);
    // Names and values are copied, but the copy has no running loop of its own.
    EXPECT_EQ(copy.loop.id, 0);
}

TEST_F(FxSoundTest, StartLoopAndEnd) {
    FxSound sound;
    LoadKeys(sound, "(sound s\\start.wav) (soundLoop s\\loop.wav) (soundEnd s\\end.wav)");
    sound.Start({1, 0, 0});
    EXPECT_NE(sound.start.id, 0);
    // The id is kept aside because the field is overwritten by the next loop or zeroed at the end,
    // and the old source must still be looked up afterwards.
    int loop = sound.loop.id;
    ASSERT_NE(loop, 0);
    EXPECT_TRUE(soundSystem.HasSource(loop));
    sound.StartLoop({});
    EXPECT_FALSE(soundSystem.HasSource(loop));  // a running loop is stopped before the next
    loop = sound.loop.id;
    sound.Update({2, 0, 0});
    // An unchanged id shows that Update carries on with the running loop and does not start a new
    // one.
    EXPECT_EQ(sound.loop.id, loop);
    sound.PlayEnd({});
    EXPECT_EQ(sound.loop.id, 0);
    EXPECT_FALSE(soundSystem.HasSource(loop));
    EXPECT_NE(sound.end.id, 0);

    FxSound quiet;
    LoadKeys(quiet, "(soundLoop s\\loop.wav)");
    quiet.StartLoop({});
    ASSERT_NE(quiet.loop.id, 0);
    quiet.PlayEnd({});  // no end sound: the loop still stops
    EXPECT_EQ(quiet.loop.id, 0);
    EXPECT_EQ(quiet.end.id, 0);
}

TEST_F(FxSoundTest, MorphAnimationsEndWithTheEndSoundOnlyAtAPassEnd) {
    // The hook has to be in place before the animation loads, as that is how Load comes by an
    // FxSound for its sound keys.
    staticModelHooks.newModelSound = NewFxSound;
    using namespace mdl2test;
    ScratchDirectory::Write("m/a.mdl", WriteMdl2({Rectangle("t", 0, 0, 1, 1)}));
    ScratchDirectory::Write("m/b.mdl", WriteMdl2({Rectangle("t", 0, 0, 2, 1)}));
    files["anim.txt"] =
        "(anim (frame m\\a.mdl) (frame m\\b.mdl) (frameTime 0.5) (sound s\\start.wav)"
        " (soundLoop s\\loop.wav) (soundEnd s\\end.wav))";
    Parcon parcon(MemoryFileOpener(&files));
    ASSERT_TRUE(parcon.Parse("anim.txt", true));
    ParconCursor cursor((*parcon.root)[1].list);
    MorphAnim anim;
    ASSERT_TRUE(anim.Load(cursor));
    // The animation holds its sound by a general type, so the cast also proves that the hook made
    // it.
    auto* sound = dynamic_cast<FxSound*>(anim.sound.get());
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->end.name, "s\\end.wav");

    anim.Start({}, 1, 1.0f);
    EXPECT_NE(sound->loop.id, 0);
    while (anim.Update(0.25f)) {}
    EXPECT_FALSE(anim.playing);
    EXPECT_EQ(sound->loop.id, 0);
    EXPECT_NE(sound->end.id, 0);

    // Stopped inside a pass: the loop stops, no end sound.
    sound->end.id = 0;
    // The end id was zeroed by hand just before, because the first run left it set and the last
    // check would fail on that old value.
    anim.Start({}, 2, 1.0f);
    // 0.3 s is less than one frame's 0.5 s, so the reset falls inside the pass.
    anim.Update(0.3f);
    anim.Reset();
    EXPECT_EQ(sound->loop.id, 0);
    EXPECT_EQ(sound->end.id, 0);
}

TEST_F(FxSoundTest, TubesEndTheirLoopAtOnceOrWhenTheirLifeRunsOutAndTrailsWhenTheLastSpriteDies) {
    const std::string sounds = "(sound s/start.wav)(soundLoop s/loop.wav)(soundEnd s/end.wav)";
    ScratchDirectory::Write("a.fxtube", "(ringPoints 4)(lifeTime 1)" + sounds + "\n");
    // With steps of 0.05 s, a global life of 0.12 s outlasts two advances (0.10) and is used up by
    // the third (0.15). The first tube has no global life, so its loop ends on the first advance.
    ScratchDirectory::Write("b.fxtube", "(ringPoints 4)(lifeTime 1)(globalLifeTime 0.12)" + sounds + "\n");
    ScratchDirectory::Write("c.fxcross", "(distance 1)(lifeTime 0.05)" + sounds + "\n");
    frameClock.actFrameTime = 0.05;
    FxList maker;
    std::unique_ptr<FxTube> at(dynamic_cast<FxTube*>(maker.CreateFx("a.fxtube", false)));
    std::unique_ptr<FxTube> held(dynamic_cast<FxTube*>(maker.CreateFx("b.fxtube", false)));
    std::unique_ptr<FxCross> trail(dynamic_cast<FxCross*>(maker.CreateFx("c.fxcross", false)));
    ASSERT_TRUE(at && held && trail);
    at->Start({0, 0, 0}, {0, 0, 1}, nullptr);
    held->Start({0, 0, 0}, {0, 0, 1}, nullptr);
    trail->Start({0, 0, 0}, {0, 0, 1}, nullptr);
    // Kept so that the source can be looked up after the advance that ends the loop.
    const int loop = at->sound.loop.id;
    ASSERT_NE(loop, 0);
    EXPECT_TRUE(at->Advance());  // its ring stays; the loop ends and the end sound plays
    EXPECT_FALSE(soundSystem.HasSource(loop));
    EXPECT_NE(at->sound.end.id, 0);
    EXPECT_TRUE(held->Advance());
    EXPECT_NE(held->sound.loop.id, 0);
    EXPECT_TRUE(held->Advance());
    EXPECT_NE(held->sound.loop.id, 0);
    held->Advance();
    EXPECT_EQ(held->sound.loop.id, 0);
    EXPECT_NE(held->sound.end.id, 0);
    // With a spacing of 1, a way of 1.5 lays a single sprite, so the trail's loop hangs on that
    // sprite's life alone.
    trail->SetPosition({0, 0, 1.5f});
    EXPECT_TRUE(trail->Advance());
    EXPECT_NE(trail->sound.loop.id, 0);
    EXPECT_FALSE(trail->Advance());  // the sprite's life is over
    EXPECT_EQ(trail->sound.loop.id, 0);
    EXPECT_NE(trail->sound.end.id, 0);
}

}  // namespace
