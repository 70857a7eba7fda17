/*
 * Checks the reading of AVI files, pictures by frame index and sound by sample position. The
 * fixtures write small files whose colours and samples can be computed from their index, so what
 * is decoded is compared with a formula and not with stored pictures. A test opens its file
 * through the fixture's one VideoFile and then reads from it; the parameterised tests repeat this
 * for several codecs and sound formats. The last test keeps a few such files as fuzzing seeds.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/video/VideoFile.h"
#include "support/AviFixtures.h"
#include "support/FuzzSeeds.h"
#include "support/ScratchDirectory.h"

namespace {

using platform::video::VideoFile;

struct Rgb {
    int r, g, b, a;
};

Rgb PixelAt(const std::vector<uint8_t>& pixels, int width, int x, int y) {
    // Rows are taken as packed, 4 bytes a pixel in the order blue, green, red, alpha, the first
    // row at the top. The callers' pitch has to be exactly width * 4 for this to hold.
    const uint8_t* p = pixels.data() + (static_cast<size_t>(y) * width + x) * 4;
    return {p[2], p[1], p[0], p[3]};
}

::testing::AssertionResult Near(Rgb actual, uint32_t expected, int tolerance) {
    // The expected colour is 0xRRGGBB: 0x102030 splits into 16, 32 and 48.
    const int e[3] = {static_cast<int>(expected >> 16 & 0xFF), static_cast<int>(expected >> 8 & 0xFF),
                      static_cast<int>(expected & 0xFF)};
    const int a[3] = {actual.r, actual.g, actual.b};
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - e[i]) > tolerance)
            return ::testing::AssertionFailure() << "got " << a[0] << "," << a[1] << "," << a[2] << " expected " << e[0]
                                                 << "," << e[1] << "," << e[2];
    // Alpha gets no tolerance, since a lossy codec is no reason for a pixel that is not opaque.
    if (actual.a != 0xFF) return ::testing::AssertionFailure() << "alpha " << actual.a;
    return ::testing::AssertionSuccess();
}

class VideoFileTest : public ::testing::Test {
protected:
    // Writes the file under data/video/ and opens it by a game path in other letter cases.
    bool Make(const avifix::AviSpec& spec, const char* name = "clip.avi") {
        std::filesystem::create_directories("data/video");
        if (!avifix::WriteAvi(std::string("data/video/") + name, spec)) return false;
        return file.Open(std::string("DATA\\Video\\") + name);
    }

    // The top and bottom colour of frame index, checked.
    void ExpectFrame(int index, int tolerance) {
        // An ASSERT that fails here returns from this helper only; the calling test goes on with
        // its next frame.
        const auto& v = file.Video();
        std::vector<uint8_t> pixels(static_cast<size_t>(v.width) * v.height * 4);
        ASSERT_TRUE(file.ReadFrame(index, pixels.data(), v.width * 4)) << "frame " << index;
        const int w = static_cast<int>(v.width), h = static_cast<int>(v.height);
        // The points lie in the middle of the two halves, rows 8 and 24 of 32, away from the edge
        // where a lossy codec mixes the colours. The top colour tells which frame this is, and the
        // fixed bottom one shows that the picture is not upside down.
        EXPECT_TRUE(Near(PixelAt(pixels, w, w / 2, h / 4), avifix::FrameColour(index), tolerance)) << "frame " << index;
        EXPECT_TRUE(Near(PixelAt(pixels, w, w / 2, 3 * h / 4), avifix::kBottomColour, tolerance)) << "frame " << index;
    }

    // Declared before the file, so it is destroyed after it: the file is closed before its
    // directory goes.
    ScratchDirectory scratch;
    VideoFile file;
};

struct CodecCase {
    AVCodecID codec;
    // The largest difference allowed in a colour channel: 0 where the codec keeps pixels exactly,
    // a few levels where it is lossy.
    int tolerance;
    int width = 32, height = 32;
};

class VideoFileCodecTest : public VideoFileTest, public ::testing::WithParamInterface<CodecCase> {};

TEST_P(VideoFileCodecTest, ReadsEveryFrameInOrderTheRightWayUp) {
    avifix::AviSpec spec;
    spec.videoCodec = GetParam().codec;
    spec.width = GetParam().width;
    spec.height = GetParam().height;
    ASSERT_TRUE(Make(spec));
    const auto& v = file.Video();
    EXPECT_EQ(v.width, static_cast<uint32_t>(spec.width));
    EXPECT_EQ(v.height, static_cast<uint32_t>(spec.height));
    EXPECT_EQ(static_cast<double>(v.rate) / v.scale, 50.0);
    EXPECT_EQ(v.start, 0);
    EXPECT_EQ(v.length, spec.frames);
    EXPECT_FALSE(file.HasAudio());
    for (int i = 0; i < spec.frames; ++i) ExpectFrame(i, GetParam().tolerance);
    std::vector<uint8_t> pixels(v.width * v.height * 4);
    // The frame count is one past the last index, so this and -1 are the nearest indices outside
    // the range.
    EXPECT_FALSE(file.ReadFrame(spec.frames, pixels.data(), v.width * 4));
    EXPECT_FALSE(file.ReadFrame(-1, pixels.data(), v.width * 4));
    EXPECT_FALSE(file.ReadFrame(0, pixels.data(), v.width * 4 - 4)) << "a pitch shorter than a row";
}

INSTANTIATE_TEST_SUITE_P(Codecs, VideoFileCodecTest,
                         ::testing::Values(CodecCase{AV_CODEC_ID_RAWVIDEO, 0}, CodecCase{AV_CODEC_ID_MJPEG, 6},
                                           CodecCase{AV_CODEC_ID_MPEG4, 8},
                                           // Rows of an odd width: the scaler writes past a row's end.
                                           CodecCase{AV_CODEC_ID_MJPEG, 8, 13, 22},
                                           CodecCase{AV_CODEC_ID_RAWVIDEO, 0, 13, 10}));

// Key frames every fifth frame and frames stored out of order: any index still gives its own picture.
TEST_F(VideoFileTest, ReadsFramesInAnyOrder) {
    avifix::AviSpec spec;
    spec.videoCodec = AV_CODEC_ID_MPEG4;
    spec.frames = 90;
    ASSERT_TRUE(Make(spec));
    // The order mixes steps back, jumps ahead, a repeat (5, 5), a plain next frame (5, 6) and both
    // ends, 0 and 89. A decoder that only ran forward, or kept its state after a jump, would give
    // a wrong colour.
    for (int i : {7, 2, 11, 0, 5, 5, 6, 3, 89, 80, 12}) ExpectFrame(i, 8);
}

struct SoundCase {
    int bits;
    int channels;
};

class VideoFileSoundTest : public VideoFileTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(VideoFileSoundTest, ReadsTheSoundInPartsAsItsPcm) {
    avifix::AviSpec spec;
    spec.audioBits = GetParam().bits;
    spec.audioChannels = GetParam().channels;
    ASSERT_TRUE(Make(spec));
    ASSERT_TRUE(file.HasAudio());
    const auto& a = file.Audio();
    const int bytes = spec.audioBits / 8;
    EXPECT_EQ(a.channels, spec.audioChannels);
    EXPECT_EQ(a.samplesPerSec, 11025u);
    EXPECT_EQ(a.bitsPerSample, spec.audioBits);
    EXPECT_EQ(a.blockAlign, spec.audioChannels * bytes);
    // A frame lasts 220.5 samples, so the product is taken first and the division rounds down once
    // for the whole stream, not once for each frame.
    const int total = spec.frames * 11025 / 50;
    EXPECT_EQ(a.length, total);
    // The 220.5 samples of a frame are rounded up to 221; in 16-bit stereo, 4 bytes a block, that
    // makes 884 bytes.
    EXPECT_EQ(a.suggestedBufferSize, 221u * a.blockAlign) << "the sound of one frame at 50 frames a second";

    // In parts of 100 samples: every sample as written, the last part short, then nothing.
    std::vector<uint8_t> all;
    for (int at = 0;; at += 100) {
        // The fill makes a read count that is too high show up: bytes not written stay 0xEE and
        // fail the comparison below.
        std::vector<uint8_t> part(100 * a.blockAlign, 0xEE);
        int32_t read = 0;
        if (!file.ReadAudio(at, 100, part.data(), &read)) break;
        ASSERT_GT(read, 0);
        all.insert(all.end(), part.begin(), part.begin() + read * a.blockAlign);
    }
    // Has to stop the test on a mismatch, because the loops below index the bytes of total
    // samples.
    ASSERT_EQ(all.size(), static_cast<size_t>(total) * a.blockAlign);
    for (int s = 0; s < total; ++s)
        for (int c = 0; c < spec.audioChannels; ++c) {
            const uint8_t* p = all.data() + (s * spec.audioChannels + c) * bytes;
            // 8-bit samples are unsigned, 16-bit ones signed with the low byte first: FF FF joins
            // to 65535, and the cast makes it -1.
            const int got = bytes == 1 ? p[0] : static_cast<int16_t>(p[0] | p[1] << 8);
            const int want = bytes == 1 ? avifix::Sample8(s, c) : avifix::Sample16(s, c);
            ASSERT_EQ(got, want) << "sample " << s << " channel " << c;
        }

    // Going back starts the stream over; a jump ahead skips.
    std::vector<uint8_t> part(10 * a.blockAlign);
    int32_t read = 0;
    // The loop above ran to the end of the sound, so 5 is a step back, 2000 a jump ahead and 17 a
    // step back again.
    for (int at : {5, 2000, 17}) {
        ASSERT_TRUE(file.ReadAudio(at, 10, part.data(), &read));
        EXPECT_EQ(read, 10);
        const int first = bytes == 1 ? part[0] : static_cast<int16_t>(part[0] | part[1] << 8);
        EXPECT_EQ(first, bytes == 1 ? avifix::Sample8(at, 0) : avifix::Sample16(at, 0)) << "at " << at;
    }
    EXPECT_FALSE(file.ReadAudio(total, 10, part.data(), &read));
    // The reads before left 10 here, so a failed read has to set the count to 0 itself.
    EXPECT_EQ(read, 0);
    EXPECT_FALSE(file.ReadAudio(-1, 10, part.data(), &read));
}

INSTANTIATE_TEST_SUITE_P(Formats, VideoFileSoundTest,
                         ::testing::Values(SoundCase{16, 1}, SoundCase{16, 2}, SoundCase{8, 1}, SoundCase{8, 2}));

TEST_F(VideoFileTest, RefusesWhatIsNoReadableAvi) {
    EXPECT_FALSE(file.Open("data\\video\\missing.avi"));
    EXPECT_FALSE(file.OpenImage("", 0));
    const std::string junk(5000, 'x');
    EXPECT_FALSE(file.OpenImage(junk.data(), junk.size()));
    // A folder with a film's name: the path exists, yet there is no file to read.
    std::filesystem::create_directories("data/video/folder.avi");
    EXPECT_FALSE(file.Open("data\\video\\folder.avi"));

    // An AVI file with sound but no pictures.
    avifix::AviSpec spec;
    spec.audioBits = 16;
    std::string bytes = avifix::AviBytes("full.avi", spec);
    ASSERT_FALSE(bytes.empty());
    // The first "vids" is the type in the picture stream's header. The new type has the same
    // length, so the chunk sizes round it stay right and only the kind of stream changes.
    size_t vids = bytes.find("vids");
    ASSERT_NE(vids, std::string::npos);
    bytes.replace(vids, 4, "txts");
    EXPECT_FALSE(file.OpenImage(bytes.data(), bytes.size()));
    // A failed open must not leave the file half open.
    EXPECT_FALSE(file.IsOpen());
}

// A file cut short: the frames before the cut are read, the first one lost fails, and so do the rest.
TEST_F(VideoFileTest, ACutFileFailsAtTheCut) {
    avifix::AviSpec spec;
    spec.frames = 20;
    spec.audioBits = 16;
    const std::string bytes = avifix::AviBytes("full.avi", spec);
    ASSERT_FALSE(bytes.empty());
    // Pictures and sound are stored in turns, so half the bytes lose the end of both.
    const std::string cut = bytes.substr(0, bytes.size() / 2);
    ASSERT_TRUE(file.OpenImage(cut.data(), cut.size()));
    EXPECT_EQ(file.Video().length, 20) << "the header still tells the whole length";
    std::vector<uint8_t> pixels(32 * 32 * 4);
    int readable = 0;
    while (readable < 20 && file.ReadFrame(readable, pixels.data(), 32 * 4)) ++readable;
    EXPECT_GT(readable, 3);
    EXPECT_LT(readable, 20);
    // Trying the later frames after a failure shows that none is answered with an older picture.
    for (int i = readable; i < 20; ++i) EXPECT_FALSE(file.ReadFrame(i, pixels.data(), 32 * 4)) << i;
    // The failed reads must not spoil the file: a frame before the cut still comes back exactly.
    ExpectFrame(1, 0);

    std::vector<uint8_t> sound(1000 * 2);
    int32_t read = 0, total = 0;
    while (file.ReadAudio(total, 1000, sound.data(), &read)) total += read;
    EXPECT_GT(total, 0);
    // The length comes from the header and still counts the lost samples.
    EXPECT_LT(total, file.Audio().length);
}

// The seeds of fuzz_VideoFileFuzz (fuzz/VideoFileFuzz.seed.sh): small files of each kind the player meets.
class VideoFileFuzzSeeds : public VideoFileTest {};

TEST_F(VideoFileFuzzSeeds, OpenAndAreWritten) {
    std::vector<std::string> seeds;
    // One spec is changed step by step, so a seed keeps the settings before it: pictures alone,
    // then 8-bit sound added, then MPEG-4 with 16-bit stereo.
    avifix::AviSpec spec;
    spec.width = spec.height = 16;
    spec.frames = 4;
    seeds.push_back(avifix::AviBytes("seed.avi", spec));
    spec.audioBits = 8;
    seeds.push_back(avifix::AviBytes("seed.avi", spec));
    spec.audioBits = 16;
    spec.audioChannels = 2;
    spec.videoCodec = AV_CODEC_ID_MPEG4;
    seeds.push_back(avifix::AviBytes("seed.avi", spec));
    for (const std::string& seed : seeds) {
        ASSERT_FALSE(seed.empty());
        // The same VideoFile is opened again for each seed, without a close between them.
        ASSERT_TRUE(file.OpenImage(seed.data(), seed.size()));
    }
    // Reached only when every seed has opened, since a failed ASSERT above ends the test before
    // anything is written.
    WriteFuzzSeeds("VideoFileFuzz", seeds);
}

}  // namespace
