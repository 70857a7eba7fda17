/*
 * Drives the sound manager without an audible device: the fixture starts it, and the tests pull
 * the output themselves through directSound->Mix and serve the refill events by hand. Time is
 * therefore counted in mixed frames, not by the clock, and a test can inspect the globals
 * waveChannels, musicStream and soundManager between two steps. Changes to playing samples are
 * followed by Serve, UpdateSounds or both before the result is read, because queued samples and
 * loops out of reach get their channel there. The worker test near the end starts the real thread
 * instead and leaves the serving to it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioHooks.h"
#include "audio/SoundManager.h"
#include "foundation/Console.h"
#include "support/ScratchDirectory.h"
#include "support/SoundManagerSetup.h"

namespace {

using namespace soundfix;
namespace dsound = platform::dsound;

constexpr int kRate = 44100;

// The listener of the placing tests: at the origin, looking along +x.
bool ListenerAtOrigin(Vector3* point, Vector3* direction) {
    *point = Vector3{0, 0, 0};
    *direction = Vector3{1, 0, 0};
    return true;
}

// The manager of support/SoundManagerSetup.h: the test mixes and serves the events itself.
class SoundManagerTest : public ::testing::Test {
protected:
    // The console is swapped before the manager starts, so messages from the start land in
    // testConsole too. The assertion comes last because googletest calls TearDown even after a
    // fatal failure here, and by then previousConsole is already set.
    void SetUp() override {
        previousConsole = console;
        console = &testConsole;
        console->Init(256, 16384);
        ASSERT_TRUE(StartTestSoundManager());
    }
    // Undoes SetUp in reverse: the manager stops while the global console still points at a live
    // object. The pointer must be put back because testConsole dies with the fixture.
    void TearDown() override {
        StopTestSoundManager();
        testConsole.Free();
        console = previousConsole;
    }

    static void Serve() { ServeSoundEvents(); }

    // Mixes seconds of output in small pieces, serving the events after each.
    static std::vector<int16_t> Render(double seconds, bool serve = true) {
        // The output is interleaved stereo, so the vector holds two samples for each frame and
        // frame n of the right channel is at 2 * n + 1.
        size_t frames = static_cast<size_t>(seconds * kRate);
        std::vector<int16_t> out(2 * frames);
        // 512 frames are about 11.6 ms at 44100, so events are served soon after the play position
        // passes them. Render(0.5) mixes 22050 frames: 43 pieces of 512 and a last one of 34.
        for (size_t at = 0; at < frames; at += 512) {
            uint32_t n = static_cast<uint32_t>(std::min<size_t>(512, frames - at));
            directSound->Mix(out.data() + 2 * at, n);
            if (serve) Serve();
        }
        return out;
    }

    static size_t Frames(double seconds) { return static_cast<size_t>(seconds * kRate); }

    static WaveChannel* ChannelOf(int id) { return ChannelOfSample(id); }

    static int32_t BufferVolume(WaveChannel* channel) {
        // DirectSound volumes run from -10000 to 0, so a 1 that comes back shows that GetVolume
        // wrote nothing.
        int32_t v = 1;
        channel->buffer->GetVolume(&v);
        return v;
    }

    static std::string ConsoleText() {
        std::string text;
        for (int i = console->NumLines() - 1; i >= 0; --i) text += std::string(console->Line(i)) + "\n";
        return text;
    }

    // The file is mono at 22050, half the output rate. Durations stay the same, so tests can use
    // the seconds given here when they place their windows in the output.
    static void WriteOgg(const std::string& file, double frequency, double seconds) {
        ScratchDirectory::Write(file, OggBytes(1, 22050, Tone(frequency, 22050, seconds)));
    }

    // Declared first, so it exists before SetUp writes or loads a file and is destroyed after the
    // other members.
    ScratchDirectory scratch;
    Console testConsole;
    Console* previousConsole = nullptr;
};

TEST_F(SoundManagerTest, AOneShotPlaysOnceAtItsPitchAndItsChannelStopsAfterItsData) {
    // Chunks after the data make the RIFF chunk far longer than the samples; the end is the data's.
    WavSpec spec;
    spec.afterData = Chunk("LIST", "INFO" + std::string(200000, ' '));
    ScratchDirectory::Write("data/sounds/tagged.wav", WavBytes(spec, Tone(440, 22050, 0.1)));
    int id = PlaySample("tagged.wav", false, 0, 0, 0, 0, 0);
    // Ids count up from 1 in a fresh manager. They belong to the start, not to the channel: the
    // second sample below gets 2 although it reuses channel 0.
    ASSERT_EQ(id, 1);
    EXPECT_TRUE(IsSamplePlaying(id));
    std::vector<int16_t> out = Render(0.5);
    // Rms takes the output, the channel, the first frame and the number of frames. The windows end
    // at 0.09 s and begin at 0.11 s, leaving 10 ms on either side of the end of the 0.1 s tone for
    // the edge of the resampled sound.
    EXPECT_GT(Rms(out, 0, 0, Frames(0.09)), 5000);
    EXPECT_NEAR(ToneFrequency(out, 0, 0, Frames(0.09), kRate), 440, 15);
    EXPECT_LT(Rms(out, 0, Frames(0.11), Frames(0.38)), 1);
    // Stopped at the first refill after the data was heard, and free again.
    EXPECT_FALSE(IsSamplePlaying(id));
    EXPECT_EQ(waveChannels[0]->id, -1);
    EXPECT_TRUE(waveChannels[0]->available);
    EXPECT_EQ(PlaySample("beep.wav", false, 0, 0, 0, 0, 0), 2);
    EXPECT_EQ(ChannelOf(2), waveChannels[0]);
}

TEST_F(SoundManagerTest, SamplesOfTheSameKindKeepTheChannelBufferOthersGetANewOne) {
    ScratchDirectory::Write("data/sounds/fast.wav", WavBytes(WavSpec{1, 44100}, Tone(440, 44100, 0.1)));
    ScratchDirectory::Write("data/sounds/stereo.wav", WavBytes(WavSpec{2, 22050}, Tone(440, 22050, 0.1, 2)));
    // Starts a sample, checks that it took channel 0 and frees the channel again. Serve has to
    // follow StopSample before the next start, so that the next sample finds channel 0 free. The
    // returned pointer is for comparing only, since a later start may replace the buffer.
    auto startAndFree = [](const char* name) {
        int id = PlaySample(name, false, 0, 0, 0, 0, 0);
        EXPECT_EQ(ChannelOf(id), waveChannels[0]) << name;
        const dsound::SoundBuffer* buffer = waveChannels[0]->buffer.get();
        StopSample(id);
        Serve();
        return buffer;
    };
    const dsound::SoundBuffer* first = startAndFree("beep.wav");
    // The sample rate is not part of the kind: the 44100 file keeps the buffer made for beep.wav,
    // and only the buffer's frequency is changed.
    EXPECT_EQ(startAndFree("fast.wav"), first);
    uint32_t frequency = 0;
    waveChannels[0]->buffer->GetFrequency(&frequency);
    EXPECT_EQ(frequency, 44100u);
    const dsound::SoundBuffer* stereo = startAndFree("stereo.wav");
    // The channel count is checked rather than the pointer, because a new buffer may be allocated
    // at the address of the old one and then compare equal.
    EXPECT_EQ(waveChannels[0]->buffer->Format().channels, 2);
    (void)stereo;
}

TEST_F(SoundManagerTest, ALoopShorterThanAPartRepeatsWithoutGaps) {
    int id = PlaySample("loop.wav", true, 0, 0, 0, 0, 0);
    ASSERT_NE(id, -1);
    std::vector<int16_t> out = Render(1.5);
    // The windows of 50 ms lie end to end, so a gap at a seam of the loop lowers the level of at
    // least one of them. The last window ends by 1.45 s, inside the 1.5 s rendered.
    for (double t = 0; t < 1.4; t += 0.05) EXPECT_GT(Rms(out, 0, Frames(t), Frames(0.05)), 5000) << t;
    EXPECT_NEAR(ToneFrequency(out, 1, 0, Frames(1.4), kRate), 330, 10);
    EXPECT_TRUE(IsSamplePlaying(id));
}

TEST_F(SoundManagerTest, ASampleWhoseFileCanNoLongerBeReadStops) {
    ScratchDirectory::Write("data/sounds/long.wav", WavBytes(WavSpec{}, Tone(330, 22050, 2.0)));
    // Started as a loop, so it would never end by itself; only the failed read can make
    // IsSamplePlaying false below.
    int id = PlaySample("long.wav", true, 0, 0, 0, 0, 0);
    ASSERT_NE(id, -1);
    Render(0.5);
    std::filesystem::resize_file("data/sounds/long.wav", 60);  // cut inside the data
    // What was buffered before the cut can still be heard. Three seconds are longer than the whole
    // file, so the refills must come back to the missing data.
    Render(3.0);
    EXPECT_FALSE(IsSamplePlaying(id));
}

TEST_F(SoundManagerTest, BusyChannelsRefuseOneShotsAndQueueLoopsUntilAChannelIsFree) {
    int loops[3];
    for (int i = 0; i < 3; ++i) {
        // The loop on the channel freed below has a volume offset of its own, which the queued one must not take.
        loops[i] = PlaySample("loop.wav", true, 0, 0, 0, i == 1 ? -700 : 0, 0);
        ASSERT_NE(loops[i], -1);
    }
    // The three loops hold all the channels. A one-shot is refused outright, while a loop gets an
    // id and waits; IsSamplePlaying counts the waiting loop as playing although it has no channel.
    EXPECT_EQ(PlaySample("beep.wav", false, 0, 0, 0, 0, 0), -1);
    int queued = PlaySample("beep.wav", true, 0, -100, 0, -50, 0);
    ASSERT_NE(queued, -1);
    EXPECT_EQ(ChannelOf(queued), nullptr);
    EXPECT_TRUE(IsSamplePlaying(queued));

    UpdateSounds();
    EXPECT_EQ(ChannelOf(queued), nullptr);
    StopSample(loops[1]);
    // The stop is served before the update, so UpdateSounds finds channel 1 free and can hand it
    // to the waiting loop.
    Serve();
    UpdateSounds();
    WaveChannel* channel = ChannelOf(queued);
    ASSERT_EQ(channel, waveChannels[1]);
    EXPECT_TRUE(channel->IsPlaying());
    // -100 of volume and -50 of offset make -150. With the -700 left over from the loop that held
    // this channel before, it would be -800.
    EXPECT_EQ(BufferVolume(channel), -150) << "its volume with its own offset from its first buffer level on";
    EXPECT_TRUE(channel->loop);
}

TEST_F(SoundManagerTest, AtMostHalfTheChannelsPlayBackgroundSamples) {
    // Half of three channels is one, rounded down. Priority -60 counts as background and -50 does
    // not, so the last start still gets a channel. A background loop over the limit is refused
    // with -1, not queued.
    EXPECT_NE(PlaySample("loop.wav", true, -60, 0, 0, 0, 0), -1);
    EXPECT_EQ(PlaySample("beep.wav", false, -60, 0, 0, 0, 0), -1);
    EXPECT_EQ(PlaySample("loop.wav", true, -60, 0, 0, 0, 0), -1);
    EXPECT_NE(PlaySample("beep.wav", false, -50, 0, 0, 0, 0), -1);
}

TEST_F(SoundManagerTest, AnExclusiveSampleDucksTheOthersAndTheMusicUntilItEnds) {
    int loop = PlaySample("loop.wav", true, 0, 0, 0, 0, 0);
    int exclusive = PlaySample("beep.wav", false, 10, 0, 0, 0, 0);
    ASSERT_NE(exclusive, -1);
    // Priority 10 makes the sample exclusive: the other samples drop by 400 and the music by 600,
    // in hundredths of a decibel, while the sample itself stays at 0.
    EXPECT_EQ(BufferVolume(ChannelOf(loop)), -400);
    EXPECT_EQ(BufferVolume(ChannelOf(exclusive)), 0);
    EXPECT_EQ(musicStream->volumeBias, -600);

    int second = PlaySample("beep.wav", false, 12, 0, 0, 0, 0);
    ASSERT_NE(second, -1);
    // There is one exclusive sample at a time. A second one asking for 12 is lowered to 9, just
    // below the exclusive range, and plays as an ordinary sample.
    EXPECT_EQ(ChannelOf(second)->sampleClass, 9);
    EXPECT_EQ(BufferVolume(ChannelOf(loop)), -400);  // ducked once, by the first

    Render(0.5);
    // The update comes after both beeps have ended, and the checks follow it: the exclusive
    // channel is given up and both volume reductions are taken back.
    UpdateSounds();
    EXPECT_EQ(soundManager->exclusiveChannel, -1);
    EXPECT_EQ(BufferVolume(ChannelOf(loop)), 0);
    EXPECT_EQ(musicStream->volumeBias, 0);
}

TEST_F(SoundManagerTest, PlacedSamplesFollowTheirDistanceAndSide) {
    soundHooks.listener = ListenerAtOrigin;
    // The reach is 850, twice the 425 used below, so 1000 is outside it. A one-shot there is
    // refused, since it would be over before anyone could come near; a loop is accepted and waits.
    EXPECT_EQ(PlaySampleAt("beep.wav", false, 0, Vector3{1000, 0, 0}, 0, 0, 0), -1);
    int id = PlaySampleAt("loop.wav", true, 0, Vector3{1000, 0, 0}, 0, 0, 0);
    ASSERT_NE(id, -1);
    UpdateSounds();
    EXPECT_EQ(ChannelOf(id), nullptr);  // out of reach: waiting

    // Half the reach away along +z: 40 dB x (1 - cos 45 degrees) down, to the right.
    ASSERT_TRUE(SetSamplePosition(id, Vector3{0, 0, 425}, 0));
    UpdateSounds();
    WaveChannel* channel = ChannelOf(id);
    ASSERT_NE(channel, nullptr);
    // cos 45 degrees is 0.7071, so the loss is 40 x 0.2929 = 11.7157 dB, cut to -1171 hundredths.
    // The pan of 2343 is twice the uncut loss, 2343.1; doubling the cut value would give 2342.
    EXPECT_EQ(BufferVolume(channel), -1171);
    int32_t pan = 0;
    channel->buffer->GetPan(&pan);
    EXPECT_EQ(pan, 2343);
    std::vector<int16_t> out = Render(0.2);
    // A pan of 2343 lowers the left channel by 23.4 dB, a factor of nearly 15, so the factor of 4
    // leaves ample room.
    EXPECT_GT(Rms(out, 1, 0, Frames(0.2)), 4 * Rms(out, 0, 0, Frames(0.2)));

    // The same distance along -z is as loud, to the left.
    ASSERT_TRUE(SetSamplePosition(id, Vector3{0, 0, -425}, 0));
    UpdateSounds();
    channel->buffer->GetPan(&pan);
    EXPECT_EQ(pan, -2343);
}

TEST_F(SoundManagerTest, ALoopTurnedDownFarEnoughWaitsForItsVolumeToComeBack) {
    int id = PlaySample("loop.wav", true, 0, 0, 0, 0, 0);
    SetSampleVolume(id, -4200);
    EXPECT_EQ(BufferVolume(ChannelOf(id)), -4200);  // between -4400 and -4000 it keeps playing
    // Below -4400 the loop loses its channel but keeps its id, and it comes back only above -4000.
    // The gap between the limits keeps a volume that hovers there from stopping and restarting the
    // loop again and again.
    SetSampleVolume(id, -4500);
    EXPECT_EQ(ChannelOf(id), nullptr);
    EXPECT_TRUE(IsSamplePlaying(id));
    UpdateSounds();
    EXPECT_EQ(ChannelOf(id), nullptr);
    SetSampleVolume(id, -3900);
    UpdateSounds();
    ASSERT_NE(ChannelOf(id), nullptr);
    EXPECT_EQ(BufferVolume(ChannelOf(id)), -3900);
}

TEST_F(SoundManagerTest, MusicPlaysItsRepeatsThenStops) {
    WriteOgg("data/music/tone.ogg", 440, 0.5);
    // Two rounds of 0.5 s make 1.0 s of tone. The loud window from 0.1 to 0.9 s spans the seam
    // between the rounds, and the quiet one begins at 1.1 s.
    PlayMusicFile("data\\music\\tone.ogg", 2, 0);
    ASSERT_TRUE(IsMusicStreamPlaying());
    std::vector<int16_t> out = Render(2.5);
    EXPECT_GT(Rms(out, 0, Frames(0.1), Frames(0.8)), 5000);
    EXPECT_NEAR(ToneFrequency(out, 0, Frames(0.1), Frames(0.8), kRate), 440, 10);
    EXPECT_LT(Rms(out, 0, Frames(1.1), Frames(1.0)), 50);
    EXPECT_FALSE(IsMusicStreamPlaying());
}

TEST_F(SoundManagerTest, EndlessMusicShorterThanAPartFillsEveryPart) {
    WriteOgg("data/music/short.ogg", 550, 0.2);
    // -1 repeats without end: 3.0 s are 15 rounds of this 0.2 s file, and the stream must still be
    // playing after them.
    PlayMusicFile("data\\music\\short.ogg", -1, 0);
    std::vector<int16_t> out = Render(3.0);
    for (double t = 0.1; t < 2.9; t += 0.25) EXPECT_GT(Rms(out, 0, Frames(t), Frames(0.1)), 2000) << t;
    EXPECT_TRUE(IsMusicStreamPlaying());
}

TEST_F(SoundManagerTest, NewMusicWaitsForTheOldToFadeOut) {
    WriteOgg("data/music/a.ogg", 440, 1.0);
    WriteOgg("data/music/b.ogg", 880, 1.0);
    WriteOgg("data/music/c.ogg", 660, 1.0);
    PlayMusicFile("data\\music\\a.ogg", -1, 0);
    // Lets the first music be heard before it is replaced, so the requests below meet a stream
    // that is playing.
    Render(0.1);
    PlayMusicFile("data\\music\\b.ogg", 1, 0);
    PlayMusicFile("data\\music\\c.ogg", -1, 5);  // replaces b; a positive volume is the global music volume
    // The fade begins with the request itself, before anything more is mixed. There is one pending
    // name, and the latest request holds it.
    EXPECT_TRUE(musicStream->fading);
    EXPECT_STREQ(musicStream->pendingName, "data\\music\\c.ogg");

    // One step of -300 per part played: -3000 after ten parts, stopped at the eleventh.
    std::vector<int16_t> out = Render(9.0);
    EXPECT_GT(Rms(out, 0, Frames(0.1), Frames(0.5)), 3 * Rms(out, 0, Frames(5.5), Frames(0.5)));
    EXPECT_STREQ(musicStream->currentName, "data\\music\\c.ogg");
    EXPECT_TRUE(IsMusicStreamPlaying());
    EXPECT_FALSE(musicStream->fading);
    // The third file repeats endlessly, so a late window finds its tone at whatever point the file
    // is. 880 here would mean that the replaced request had been played after all.
    EXPECT_NEAR(ToneFrequency(out, 0, Frames(8.2), Frames(0.6), kRate), 660, 10);
}

TEST_F(SoundManagerTest, NamesTooLongForASlotAreRefusedBeforeTheyAreQueued) {
    std::string longName(120, 'n');
    longName += "loop.wav";  // 128 characters
    // With the channels taken, a loop with a valid name would now go into a pending slot, which is
    // the path the long name must not reach.
    for (int i = 0; i < 3; ++i) ASSERT_NE(PlaySample("loop.wav", true, 0, 0, 0, 0, 0), -1);
    EXPECT_EQ(PlaySample(longName.c_str(), true, 0, 0, 0, 0, 0), -1);
    for (const PendingSample& slot : soundManager->pending) EXPECT_EQ(slot.id, -1);
    EXPECT_NE(ConsoleText().find("Too long sample name: " + longName), std::string::npos);

    WriteOgg("data/music/a.ogg", 440, 1.0);
    // Music is playing here, so an accepted name would set pendingStart and begin a fade. The
    // refusal must leave the current music untouched.
    PlayMusicFile("data\\music\\a.ogg", -1, 0);
    PlayMusicFile(longName.c_str(), 1, 0);
    EXPECT_FALSE(musicStream->pendingStart);
    EXPECT_FALSE(musicStream->fading);
    EXPECT_NE(ConsoleText().find("Too long music name: " + longName), std::string::npos);
}

TEST_F(SoundManagerTest, ABufferThatStaysLostFailsTheStartInsteadOfWaitingForever) {
    directSound->SetLost(true);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(PlaySample("beep.wav", false, 0, 0, 0, 0, 0), -1);
    // A lost buffer is restored and tried again, but not without limit; the bound fails the test
    // if the start keeps on trying for long.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // 88780096 is DSERR_BUFFERLOST in hexadecimal.
    EXPECT_NE(ConsoleText().find("Cant play wave beep.wav! Error=88780096"), std::string::npos) << ConsoleText();
    directSound->SetLost(false);
    // The failed start must not keep its channel or leave it unusable: once the buffers are back,
    // the same sample starts.
    EXPECT_NE(PlaySample("beep.wav", false, 0, 0, 0, 0, 0), -1);
}

TEST_F(SoundManagerTest, SwappedChannelsMirrorThePanOfDirectStarts) {
    swapSoundChannels = 1;
    int id = PlaySample("loop.wav", true, 0, 0, 1000, 0, 0);
    int32_t pan = 0;
    ChannelOf(id)->buffer->GetPan(&pan);
    // Only the sign changes: 1000 to the right becomes 1000 to the left.
    EXPECT_EQ(pan, -1000);
}

TEST_F(SoundManagerTest, WithSoundOffOrNoManagerEveryCallIsQuiet) {
    soundEnabled = 0;
    EXPECT_EQ(PlaySample("beep.wav", false, 0, 0, 0, 0, 0), -1);
    // -10000 is DirectSound's silence, and it is also the answer when there is no sound to set a
    // volume for.
    EXPECT_EQ(SetGlobalSampleVolume(-100), -10000);
    EXPECT_FALSE(SoundAvailable());
    soundEnabled = 1;
    EXPECT_EQ(SetGlobalSampleVolume(5), 0);  // a positive value only reads
    EXPECT_EQ(SetGlobalSampleVolume(-2000), -2000);

    // From here on the global manager is gone, so each call has to check for it before it looks at
    // a channel or a stream.
    SoundDone();
    EXPECT_EQ(PlaySample("beep.wav", false, 0, 0, 0, 0, 0), -1);
    EXPECT_FALSE(IsSamplePlaying(1));
    EXPECT_EQ(SetGlobalMusicStreamVolume(0), -10000);
    // Without a manager the result is 0, the same as for a speech that started, so callers cannot
    // tell the two apart by it.
    EXPECT_EQ(PlaySpeech("x.ogg", 0), 0);
    StopSample(-1);
    UpdateSounds();

    EXPECT_FALSE(SoundInit(nullptr, kNoOutputDevice, true, 0));  // no channels asked for
    // A failed SoundInit leaves a manager object behind, so the pointer alone does not mean that
    // sound works; initialised decides.
    ASSERT_NE(soundManager, nullptr);
    EXPECT_FALSE(soundManager->initialised);
    EXPECT_EQ(PlaySample("beep.wav", false, 0, 0, 0, 0, 0), -1);
}

TEST_F(SoundManagerTest, SpeechPlaysOnceBesideTheMusic) {
    WriteOgg("data/speech/hello.ogg", 300, 0.3);
    EXPECT_EQ(PlaySpeech("data\\speech\\hello.ogg", 0), 0);
    EXPECT_TRUE(IsSpeechPlaying());
    // Failure is a negative result. The start after it shows that a missing file does not block
    // the speech stream.
    EXPECT_LT(PlaySpeech("data\\speech\\none.ogg", 0), 0);
    EXPECT_EQ(PlaySpeech("data\\speech\\hello.ogg", 0), 0);
    std::vector<int16_t> out = Render(1.5);
    EXPECT_NEAR(ToneFrequency(out, 0, Frames(0.05), Frames(0.2), kRate), 300, 10);
    EXPECT_FALSE(IsSpeechPlaying());
}

// The worker thread itself: music longer than the stream's ring plays on through its refills.
TEST_F(SoundManagerTest, TheWorkerRefillsStreamsAsTheyPlay) {
    // The pitch changes at 1.5 s, so the tone in a window tells which part of the file was decoded
    // there, and old ring contents played again would give 440 instead of 660.
    std::vector<int16_t> steps = Tone(440, 22050, 1.5);
    std::vector<int16_t> second = Tone(660, 22050, 1.5);
    steps.insert(steps.end(), second.begin(), second.end());
    ScratchDirectory::Write("data/music/steps.ogg", OggBytes(1, 22050, steps));
    // Render is not used from here on: its Serve would do the worker's job and hide a thread that
    // does nothing.
    StartSoundThread();
    PlayMusicFile("data\\music\\steps.ogg", 1, 0);
    size_t frames = Frames(3.6);
    std::vector<int16_t> out(2 * frames);
    for (size_t at = 0; at < frames; at += 512) {
        uint32_t n = static_cast<uint32_t>(std::min<size_t>(512, frames - at));
        directSound->Mix(out.data() + 2 * at, n);
        // Gives the worker a chance to run. Each piece is 11.6 ms of sound for about 1 ms of
        // waiting, so the worker has to keep up with roughly ten times the normal speed.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_NEAR(ToneFrequency(out, 0, Frames(0.2), Frames(1.0), kRate), 440, 10);
    // Past the two seconds the ring holds: what the worker decoded into it.
    EXPECT_NEAR(ToneFrequency(out, 0, Frames(2.1), Frames(0.8), kRate), 660, 10);
    // The file lasts 3.0 s and 3.6 s were mixed, which leaves 0.6 s for the stream to notice its
    // end.
    EXPECT_FALSE(IsMusicStreamPlaying());
}

}  // namespace
