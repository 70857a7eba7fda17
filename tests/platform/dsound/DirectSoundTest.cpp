/*
 * Checks the software sound device through its DirectSound-like calls: buffers are created, filled
 * under a lock, played and mixed. Playback advances as Mix is asked for frames, so the tests
 * decide how much time passes and no sound hardware or waiting is involved. Cursors, notifications
 * and output samples can therefore be checked to the exact frame. Output is 16-bit stereo at 44100
 * frames a second.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/dsound/DirectSound.h"
#include "platform/sync/Event.h"
#include "support/SoundFixtures.h"

namespace {

using namespace platform::dsound;

WaveFormat Pcm(uint16_t channels, uint32_t rate, uint16_t bits) { return PcmFormat(channels, rate, bits); }

class DirectSoundTest : public ::testing::Test {
protected:
    // The fixture is built anew for each test, so a lost device or a playing buffer does not carry
    // over.
    void SetUp() override { ASSERT_EQ(SoundDevice::Create(false, &device), kOk); }

    // Makes a buffer of exactly the given bytes. The default flags enable the controls the tests
    // use; a test of missing controls passes fewer.
    std::unique_ptr<SoundBuffer> MakeBuffer(const WaveFormat& format, const std::vector<uint8_t>& bytes,
                                            uint32_t flags = kCtrlVolume | kCtrlPan | kCtrlFrequency |
                                                             kCtrlPositionNotify) {
        BufferDesc desc;
        desc.flags = flags;
        desc.bufferBytes = static_cast<uint32_t>(bytes.size());
        desc.format = format;
        std::unique_ptr<SoundBuffer> buffer;
        EXPECT_EQ(device->CreateSoundBuffer(desc, &buffer), kOk);
        // A failed creation has already been reported, and returning here avoids locking through a
        // null pointer.
        if (!buffer) return buffer;
        void *p1 = nullptr, *p2 = nullptr;
        uint32_t n1 = 0, n2 = 0;
        // With this flag the byte count of 0 is ignored and the whole buffer is locked. Starting
        // at offset 0 it does not wrap, so the first region holds everything and the second needs
        // no copy.
        EXPECT_EQ(buffer->Lock(0, 0, &p1, &n1, &p2, &n2, kLockEntireBuffer), kOk);
        std::memcpy(p1, bytes.data(), n1);
        EXPECT_EQ(buffer->Unlock(p1, n1, p2, n2), kOk);
        return buffer;
    }

    // Frames are interleaved: frame i has its left sample at 2 * i and its right one at 2 * i + 1.
    std::vector<int16_t> Mix(uint32_t frames) {
        std::vector<int16_t> out(2 * frames);
        device->Mix(out.data(), frames);
        return out;
    }

    // Buffers are locals of the test bodies, so they are destroyed before the device that made
    // them.
    std::unique_ptr<SoundDevice> device;
};

// Puts the low byte first, the order of 16-bit PCM.
std::vector<uint8_t> Bytes16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    for (int16_t s : samples) {
        out.push_back(static_cast<uint8_t>(s & 0xFF));
        out.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
    }
    return out;
}

TEST_F(DirectSoundTest, VolumeAndPanAttenuateInHundredthsOfADecibel) {
    struct Case {
        int32_t volume, pan;
        int left, right;
    };
    // -600 is -6 dB, a factor of about 0.501, so 16383 becomes 8211. Pan turns down the far side
    // alone: 2000 takes 20 dB, a factor of 0.1, off the left. The last case applies both to the
    // right side: 8211 * 0.1 is 821.
    const Case cases[] = {
        {0, 0, 16383, 16383},  {-600, 0, 8211, 8211},  {-10000, 0, 0, 0},
        {0, -10000, 16383, 0}, {0, 2000, 1638, 16383}, {-600, -2000, 8211, 821},
    };
    // A constant signal makes the checked frame's position unimportant: looping and the moving
    // cursor do not change the value.
    auto buffer = MakeBuffer(Pcm(1, 44100, 16), Bytes16(std::vector<int16_t>(4410, 16384)));
    ASSERT_EQ(buffer->Play(kPlayLooping), kOk);
    for (const Case& c : cases) {
        ASSERT_EQ(buffer->SetVolume(c.volume), kOk);
        ASSERT_EQ(buffer->SetPan(c.pan), kOk);
        std::vector<int16_t> out = Mix(64);
        EXPECT_NEAR(out[100], c.left, 2) << c.volume << " " << c.pan;
        EXPECT_NEAR(out[101], c.right, 2) << c.volume << " " << c.pan;
    }
}

TEST_F(DirectSoundTest, EightBitStereoKeepsItsChannelsApart) {
    std::vector<uint8_t> frames;
    // 8-bit samples are unsigned around 0x80, so 0xC0 and 0x40 are half scale up and half scale
    // down. Mixed-up channels would show as a wrong sign.
    for (int i = 0; i < 100; ++i) frames.insert(frames.end(), {0xC0, 0x40});
    auto buffer = MakeBuffer(Pcm(2, 11025, 8), frames);
    ASSERT_EQ(buffer->Play(kPlayLooping), kOk);
    std::vector<int16_t> out = Mix(32);
    EXPECT_NEAR(out[20], 16383, 2);
    EXPECT_NEAR(out[21], -16383, 2);
}

TEST_F(DirectSoundTest, FrequencySetsThePitchAndHowFastTheCursorMoves) {
    auto buffer = MakeBuffer(Pcm(1, 44100, 16), Bytes16(soundfix::Tone(441, 44100, 1.0)));
    // Half the recorded rate plays the 441 Hz tone at 220.5 Hz.
    ASSERT_EQ(buffer->SetFrequency(22050), kOk);
    ASSERT_EQ(buffer->Play(kPlayLooping), kOk);
    // Half a second of output uses up 11025 source frames, or 22050 bytes.
    std::vector<int16_t> out = Mix(22050);
    EXPECT_NEAR(soundfix::ToneFrequency(out, 0, 0, 22050, 44100), 220.5, 3);
    uint32_t play = 0, write = 0;
    ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), kOk);
    EXPECT_EQ(play, 22050u);  // a quarter second of a 16-bit mono buffer
    EXPECT_GT(write, play);

    // The whole buffer wraps around while looping.
    Mix(88200);
    ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), kOk);
    // 88200 output frames are 2 s, in which 44100 source frames pass. That is one full round of
    // the buffer, so the cursor is back where it was.
    EXPECT_EQ(play, 22050u);
}

TEST_F(DirectSoundTest, NotificationsComeWhenThePlayCursorPassesThemAndWhenTheBufferStops) {
    platform::Event partEvent, stopEvent;
    platform::Event* events[] = {&partEvent, &stopEvent};
    // 300 frames of 16-bit mono: parts end at bytes 199, 399, 599.
    auto buffer = MakeBuffer(Pcm(1, 44100, 16), Bytes16(std::vector<int16_t>(300, 100)));
    // The three parts share one event, so a waiter learns that a part has ended but not which.
    // Stopping has its own event.
    PositionNotify notify[] = {{199, &partEvent}, {399, &partEvent}, {599, &partEvent}, {kOffsetStop, &stopEvent}};
    ASSERT_EQ(buffer->SetNotificationPositions(4, notify), kOk);
    ASSERT_EQ(buffer->Play(kPlayLooping), kOk);
    EXPECT_EQ(buffer->SetNotificationPositions(4, notify), kErrInvalidCall);  // not while playing

    // 99 frames put the cursor at byte 198, just short of 199. The next frame takes it to 200, and
    // the 150 after that to 500, past 399.
    Mix(99);
    // A timeout of 0 polls: -1 means nothing is signalled, otherwise the answer is an index into
    // events. Waiting also uses the signal up, which the later checks rely on.
    EXPECT_EQ(platform::WaitForAny(events, 0), -1);
    Mix(1);
    EXPECT_EQ(platform::WaitForAny(events, 0), 0);
    Mix(150);
    EXPECT_EQ(platform::WaitForAny(events, 0), 0);
    ASSERT_EQ(buffer->Stop(), kOk);
    EXPECT_EQ(platform::WaitForAny(events, 0), 1);

    // Played once, the buffer stops itself at its end.
    ASSERT_EQ(buffer->SetCurrentPosition(0), kOk);
    ASSERT_EQ(buffer->Play(0), kOk);
    // Asks for 100 frames more than the buffer has: frame 299 is the last with sound and the rest
    // is silence.
    std::vector<int16_t> out = Mix(400);
    uint32_t status = 0;
    ASSERT_EQ(buffer->GetStatus(&status), kOk);
    EXPECT_EQ(status & kStatusPlaying, 0u);
    EXPECT_NE(out[2 * 299], 0);
    EXPECT_EQ(out[2 * 300], 0);
    // Three parts ended within one Mix, yet they leave a single signal, so the next wait already
    // finds the stop event.
    EXPECT_EQ(platform::WaitForAny(events, 0), 0);
    EXPECT_EQ(platform::WaitForAny(events, 0), 1);
}

TEST_F(DirectSoundTest, ALostDeviceLosesItsBuffersUntilItIsBack) {
    auto buffer = MakeBuffer(Pcm(2, 44100, 16), std::vector<uint8_t>(400, 1));
    ASSERT_EQ(buffer->Play(kPlayLooping), kOk);
    device->SetLost(true);
    uint32_t status = 0;
    ASSERT_EQ(buffer->GetStatus(&status), kOk);
    // The whole status is compared, so the playing flag must be gone as well.
    EXPECT_EQ(status, kStatusBufferLost);
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    EXPECT_EQ(buffer->Lock(0, 4, &p1, &n1, &p2, &n2, 0), kErrBufferLost);
    EXPECT_EQ(buffer->Play(0), kErrBufferLost);
    // Restoring fails while the device itself is lost. The order that works is device back,
    // Restore, then Play.
    EXPECT_EQ(buffer->Restore(), kErrBufferLost);
    device->SetLost(false);
    EXPECT_EQ(buffer->Restore(), kOk);
    EXPECT_EQ(buffer->Play(0), kOk);
}

TEST_F(DirectSoundTest, RefusesWhatDirectSoundRefused) {
    BufferDesc desc;
    desc.bufferBytes = 1200;
    std::unique_ptr<SoundBuffer> buffer;
    // Bad in turn are the sample size, the channel count, the rate and the block size.
    for (WaveFormat bad : {Pcm(1, 44100, 24), Pcm(3, 44100, 16), Pcm(2, 50, 16), Pcm(2, 44100, 16)}) {
        // Spoils the last format alone: two 16-bit channels need 4 bytes a frame, not 2.
        if (bad.channels == 2 && bad.samplesPerSec == 44100) bad.blockAlign = 2;  // does not match
        desc.format = bad;
        EXPECT_EQ(device->CreateSoundBuffer(desc, &buffer), kErrInvalidParam);
        EXPECT_FALSE(buffer);
    }
    desc.format = Pcm(2, 44100, 16);
    // At 4 bytes a frame, 1200 bytes would be 300 frames, while 1202 leaves half a frame over.
    desc.bufferBytes = 1202;  // not whole frames
    EXPECT_EQ(device->CreateSoundBuffer(desc, &buffer), kErrInvalidParam);

    // Created with volume control alone, so the other controls are refused even for harmless
    // values such as a centred pan. Volume itself runs from -10000 to 0 and cannot amplify.
    auto plain = MakeBuffer(Pcm(1, 22050, 16), std::vector<uint8_t>(400, 0), kCtrlVolume);
    EXPECT_EQ(plain->SetVolume(1), kErrInvalidParam);
    EXPECT_EQ(plain->SetVolume(-10001), kErrInvalidParam);
    EXPECT_EQ(plain->SetPan(0), kErrControlUnavailable);
    EXPECT_EQ(plain->SetFrequency(22050), kErrControlUnavailable);
    platform::Event e;
    PositionNotify n = {0, &e};
    EXPECT_EQ(plain->SetNotificationPositions(1, &n), kErrControlUnavailable);
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    // Offset 400 is one past the last byte and is refused, whereas a range that starts inside may
    // run over the end.
    EXPECT_EQ(plain->Lock(400, 4, &p1, &n1, &p2, &n2, 0), kErrInvalidParam);
    ASSERT_EQ(plain->Lock(396, 8, &p1, &n1, &p2, &n2, 0), kOk);  // wraps to the start
    EXPECT_EQ(n1, 4u);
    EXPECT_EQ(n2, 4u);
}

}  // namespace
