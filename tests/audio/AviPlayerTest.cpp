#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/AviPlayer.h"
#include "support/AviFixtures.h"
#include "support/DeviceFixture.h"
#include "support/ScratchDirectory.h"

namespace {

namespace dsound = platform::dsound;

// The real device on the shared hidden 64 x 64 window; videos are written under data/video/.
class AviPlayerTest : public devtest::DeviceTest {
protected:
    static std::string Make(const avifix::AviSpec& spec, const char* name = "clip.avi") {
        std::filesystem::create_directories("data/video");
        EXPECT_TRUE(avifix::WriteAvi(std::string("data/video/") + name, spec));
        return std::string("data\\video\\") + name;
    }

    // Calls DrawFrame until it answers false; after every frame drawn, the colour of the top half at
    // (px, py) tells which frame it was. Also checks one pixel of the bottom half and one outside.
    std::vector<int> PlayThrough(AviPlayer& player, int px, int py, int bottomY, int outsideX, int outsideY,
                                 int callEveryMs = 0) {
        std::vector<int> shown;
        int drawn = player.currentFrame;
        while (player.DrawFrame()) {
            if (callEveryMs) std::this_thread::sleep_for(std::chrono::milliseconds(callEveryMs));
            if (player.currentFrame != drawn) {
                drawn = player.currentFrame;
                const uint32_t top = Pixel(px, py);
                int index = -1;
                for (int i = 0; i < 64 && index < 0; ++i) {
                    if (devtest::SameRgb(top, avifix::FrameColour(i), 0)) index = i;
                }
                shown.push_back(index);
                EXPECT_TRUE(devtest::SameRgb(Pixel(px, bottomY), avifix::kBottomColour, 0));
                if (outsideX >= 0) {
                    EXPECT_TRUE(devtest::SameRgb(Pixel(outsideX, outsideY), 0, 0));
                }
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return shown;
    }

    static std::vector<int> Indices(int from, int to) {
        std::vector<int> out;
        for (int i = from; i < to; ++i) out.push_back(i);
        return out;
    }

    ScratchDirectory scratch;
};

struct PlaceCase {
    int x, y, width, height;
    int probeX, probeY, bottomY;
    int outsideX, outsideY;
};

class AviPlayerPlaceTest : public AviPlayerTest, public ::testing::WithParamInterface<PlaceCase> {};

// Every frame once, in order, at the video's rate, in the rectangle asked for; the back buffer black
// around it.
TEST_P(AviPlayerPlaceTest, DrawsEveryFrameInOrder) {
    const PlaceCase& c = GetParam();
    avifix::AviSpec spec;
    const std::string path = Make(spec);
    AviPlayer player;
    EXPECT_EQ(activeAviPlayer, &player);
    ASSERT_TRUE(player.Open(path.c_str()));
    EXPECT_EQ(player.width, 32);
    ASSERT_TRUE(player.Start(pDevice, nullptr, c.x, c.y, c.width, c.height, 0));
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(PlayThrough(player, c.probeX, c.probeY, c.bottomY, c.outsideX, c.outsideY), Indices(0, spec.frames));
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(spec.frames * 20))
        << "paced at 50 frames a second";
    EXPECT_FALSE(player.DrawFrame());
    player.Stop();
    EXPECT_EQ(activeAviPlayer, nullptr);
    EXPECT_FALSE(player.DrawFrame());
}

INSTANTIATE_TEST_SUITE_P(Places, AviPlayerPlaceTest,
                         ::testing::Values(
                             // The video's own size at the corner.
                             PlaceCase{0, 0, -1, -1, 16, 4, 28, 40, 40},
                             // Stretched to 48 x 56 at (8, 4): the top half ends at y 32.
                             PlaceCase{8, 4, 48, 56, 9, 5, 58, 7, 30}, PlaceCase{8, 4, 48, 56, 54, 30, 34, 56, 30}));

// A caller slower than the video still gets every frame, one per call.
TEST_F(AviPlayerTest, ASlowCallerStillDrawsEveryFrame) {
    avifix::AviSpec spec;
    spec.frames = 6;
    const std::string path = Make(spec);
    AviPlayer player;
    ASSERT_TRUE(player.Open(path.c_str()));
    ASSERT_TRUE(player.Start(pDevice, nullptr, 0, 0, -1, -1, 0));
    EXPECT_EQ(PlayThrough(player, 16, 4, 28, 40, 40, 60), Indices(0, spec.frames));
}

// A file cut in the middle: the frames before the cut, in order, then the end.
TEST_F(AviPlayerTest, AReadErrorEndsTheVideo) {
    avifix::AviSpec spec;
    spec.frames = 20;
    const std::string path = Make(spec);
    const std::string bytes = ScratchDirectory::Read("data/video/clip.avi");
    ScratchDirectory::Write("data/video/clip.avi", bytes.substr(0, bytes.size() / 2));
    AviPlayer player;
    ASSERT_TRUE(player.Open(path.c_str()));
    ASSERT_TRUE(player.Start(pDevice, nullptr, 0, 0, -1, -1, 0));
    std::vector<int> shown = PlayThrough(player, 16, 4, 28, 40, 40);
    ASSERT_GT(shown.size(), 3u);
    ASSERT_LT(shown.size(), 20u);
    EXPECT_EQ(shown, Indices(0, static_cast<int>(shown.size())));
    EXPECT_EQ(player.currentFrame, 20);
}

TEST_F(AviPlayerTest, RefusesWhatCannotPlay) {
    AviPlayer player;
    EXPECT_FALSE(player.Open("data\\video\\missing.avi"));
    EXPECT_FALSE(player.Start(pDevice, nullptr, 0, 0, -1, -1, 0)) << "nothing open";
    avifix::AviSpec spec;
    spec.audioBits = 16;
    const std::string path = Make(spec);
    ASSERT_TRUE(player.Open(path.c_str()));
    EXPECT_FALSE(player.Start(nullptr, nullptr, 0, 0, -1, -1, 0)) << "no device";

    // Without a sound device a video with sound plays silent.
    ASSERT_TRUE(player.Start(pDevice, nullptr, 0, 0, -1, -1, 0));
    EXPECT_EQ(player.soundBuffer, nullptr);
    player.Close();
    EXPECT_FALSE(player.IsStarted());
    EXPECT_FALSE(player.DrawFrame());

    // A player that never started leaves no active player behind it.
    { AviPlayer other; }
    EXPECT_EQ(activeAviPlayer, nullptr);
}

struct SoundCase {
    int bits;
    int channels;
};

class AviPlayerSoundTest : public AviPlayerTest, public ::testing::WithParamInterface<SoundCase> {};

// The sound through a device the test mixes itself. At 11025 Hz every fourth output frame is exactly
// one sample of the file, so what was played can be read back sample by sample: all of it, in order,
// once, then silence. Mixing one, three or two parts at a time checks that parts played within one
// period of the mixer are all refilled.
TEST_P(AviPlayerSoundTest, PlaysEveryPartOfTheSound) {
    const SoundCase& c = GetParam();
    avifix::AviSpec spec;
    spec.frames = 60;  // 60 parts of 221 samples: the 32-part ring is refilled
    spec.audioBits = c.bits;
    spec.audioChannels = c.channels;
    const std::string path = Make(spec);
    std::unique_ptr<dsound::SoundDevice> device;
    ASSERT_EQ(dsound::SoundDevice::Create(false, &device), dsound::kOk);

    AviPlayer player;
    ASSERT_TRUE(player.Open(path.c_str()));
    ASSERT_TRUE(player.Start(pDevice, device.get(), 0, 0, -1, -1, 0));
    ASSERT_NE(player.soundBuffer, nullptr);
    ASSERT_EQ(player.samplesPerPart, 221u);
    const uint32_t partFrames = 4 * player.samplesPerPart;
    const int totalSamples = spec.frames * 11025 / 50;
    const int parts = totalSamples / 221 + 4;

    std::vector<int16_t> out;
    int played = 0;
    const int partsPerMix[3] = {1, 3, 2};
    for (int step = 0; played < parts; ++step) {
        const int n = std::min(parts - played, partsPerMix[step % 3]);
        std::vector<int16_t> chunk(2 * partFrames * n);
        device->Mix(chunk.data(), partFrames * n);
        out.insert(out.end(), chunk.begin(), chunk.end());
        played += n;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (player.playedPart != played % AviPlayer::kNumParts && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(player.playedPart, played % AviPlayer::kNumParts) << "the sound thread saw every part played";
        player.FillAudio();
    }

    const double scale = c.bits == 8 ? 32767.0 / 128.0 : 32767.0 / 32768.0;
    for (int s = 0; s < parts * 221; ++s) {
        for (int ch = 0; ch < 2; ++ch) {
            const int source = c.channels == 1 ? 0 : ch;
            double want = 0;
            if (s < totalSamples) want = c.bits == 8 ? avifix::Sample8(s, source) - 128.0 : avifix::Sample16(s, source);
            ASSERT_NEAR(out[2 * (4 * static_cast<size_t>(s)) + ch], std::trunc(want * scale), 1)
                << "sample " << s << " of " << totalSamples << ", channel " << ch;
        }
    }
    player.Stop();
    EXPECT_EQ(player.soundBuffer, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Formats, AviPlayerSoundTest,
                         ::testing::Values(SoundCase{16, 1}, SoundCase{16, 2}, SoundCase{8, 1}));

}  // namespace
