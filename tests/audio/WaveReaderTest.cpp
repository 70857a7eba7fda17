/*
 * Checks the reader of RIFF wave files, both from disk by name and from an image in memory.
 * Opening finds the format and the data chunk and skips others; Read then counts BytesLeft down,
 * and Reset returns to the first data byte. Most tests build their bytes with WavBytes and bend
 * one field of the header, so that a failure points at that field. The last test writes such
 * images out as fuzzing seeds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/WaveReader.h"
#include "support/FuzzSeeds.h"
#include "support/ScratchDirectory.h"
#include "support/SoundFixtures.h"

namespace {

using soundfix::Chunk;
using soundfix::WavBytes;
using soundfix::WavSpec;

// Sample i has the value 7 * i, so a sample read back tells its position. Each takes two bytes, so
// Ramp(10) is 20 bytes of data.
std::vector<int16_t> Ramp(int n) {
    std::vector<int16_t> out(n);
    for (int i = 0; i < n; ++i) out[i] = static_cast<int16_t>(i * 7);
    return out;
}

TEST(WaveReaderTest, BareNamesAreReadFromTheSoundsFolder) {
    ScratchDirectory scratch;
    ScratchDirectory::Write("data/sounds/alarm.wav", WavBytes(WavSpec{}, Ramp(10)));
    // The three files differ in length, so DataSize alone tells which one was opened.
    ScratchDirectory::Write("data/sounds/Data/alarm.wav", WavBytes(WavSpec{}, Ramp(20)));
    ScratchDirectory::Write("data/other/alarm.wav", WavBytes(WavSpec{}, Ramp(30)));
    struct Case {
        const char* name;
        uint32_t dataSize;  // 0: not found
    };
    // "data" is compared with its case: "Data\..." gets the prefix.
    const Case cases[] = {{"alarm.wav", 20},       {"ALARM.WAV", 20},      {"data\\other\\alarm.wav", 60},
                          {"Data\\alarm.wav", 40}, {"data\\alarm.wav", 0}, {"missing.wav", 0}};
    for (const Case& c : cases) {
        WaveReader reader;
        int32_t result = reader.Open(c.name);
        EXPECT_EQ(result == 0, c.dataSize != 0) << c.name;
        EXPECT_EQ(reader.DataSize(), c.dataSize) << c.name;
    }
}

TEST(WaveReaderTest, NamesLongerThanThePathBufferAreRefused) {
    ScratchDirectory scratch;
    // 255 characters of path in all: the longest the reader takes.
    std::string folder(255 - std::string("data\\sounds\\").size() - std::string("\\a.wav").size(), 'f');
    ScratchDirectory::Write("data/sounds/" + folder + "/a.wav", WavBytes(WavSpec{}, Ramp(4)));
    WaveReader reader;
    EXPECT_EQ(reader.Open((folder + "\\a.wav").c_str()), 0);
    // The file with the 256 character path is really written, so the refusal can only come from
    // the length.
    ScratchDirectory::Write("data/sounds/" + folder + "x/a.wav", WavBytes(WavSpec{}, Ramp(4)));
    EXPECT_EQ(reader.Open((folder + "x\\a.wav").c_str()), kWaveFail);
}

TEST(WaveReaderTest, ReadsCountDownTheDataAndResetStartsAgainPastOtherChunks) {
    WavSpec spec;
    spec.channels = 2;
    spec.rate = 11025;
    spec.beforeData = Chunk("LIST", "INFO" + Chunk("ICMT", "made by the test"));
    spec.afterData = Chunk("cue ", std::string(24, '\0'));
    std::vector<int16_t> samples = Ramp(650);  // 1300 bytes of data
    std::string bytes = WavBytes(spec, samples);
    WaveReader reader;
    ASSERT_EQ(reader.OpenImage(bytes.data(), bytes.size()), 0);
    EXPECT_EQ(reader.Format().channels, 2);
    EXPECT_EQ(reader.Format().samplesPerSec, 11025u);
    EXPECT_EQ(reader.FormatBytes().size(), kWaveFormatSize);
    // The RIFF size leaves out the chunk's own name and size field, 8 bytes together.
    EXPECT_EQ(reader.RiffSize(), bytes.size() - 8);
    ASSERT_EQ(reader.DataSize(), 1300u);

    std::vector<uint8_t> buffer(1000);
    uint32_t count = 0;
    ASSERT_EQ(reader.Read(1000, buffer.data(), &count), 0);
    EXPECT_EQ(count, 1000u);
    EXPECT_EQ(reader.BytesLeft(), 300u);
    // Asking for more than is left is no error: the read succeeds and count tells how much of the
    // buffer is new.
    ASSERT_EQ(reader.Read(1000, buffer.data(), &count), 0);
    EXPECT_EQ(count, 300u);
    EXPECT_EQ(reader.BytesLeft(), 0u);
    // The second read holds bytes 1000 to 1299, so offsets 298 and 299 are sample 649, low byte
    // first. 649 x 7 is 4543 or 0x11BF, so 0xBF is expected.
    EXPECT_EQ(buffer[298], static_cast<uint8_t>(samples[649] & 0xFF));

    ASSERT_EQ(reader.Reset(), 0);
    EXPECT_EQ(reader.BytesLeft(), 1300u);
    ASSERT_EQ(reader.Read(4, buffer.data(), &count), 0);
    EXPECT_EQ(buffer[2], 7);  // the second sample
}

TEST(WaveReaderTest, NonPcmFormatsKeepTheirExtraBytes) {
    WavSpec spec;
    spec.formatTag = 2;
    spec.bits = 4;
    // The length is given because the second byte is zero and would otherwise end the string.
    spec.fmtExtra = std::string("\x20\x00\xF4\x01", 4);
    std::string bytes = WavBytes(spec, {});
    WaveReader reader;
    ASSERT_EQ(reader.OpenImage(bytes.data(), bytes.size()), 0);
    ASSERT_EQ(reader.FormatBytes().size(), kWaveFormatSize + 4);
    EXPECT_EQ(reader.Format().extraSize, 4);
    // Byte 16 is the low byte of the extra size and the extra bytes begin at 18, so byte 20 is the
    // third of them, 0xF4.
    EXPECT_EQ(reader.FormatBytes()[16], 4);
    EXPECT_EQ(reader.FormatBytes()[20], 0xF4);
}

TEST(WaveReaderTest, ADataChunkLongerThanTheFileEndsWithTheFile) {
    WavSpec spec;
    spec.dataSize = 0x7FFFFFFF;
    spec.riffSize = 0x7FFFFFFF;
    std::string bytes = WavBytes(spec, Ramp(50));
    WaveReader reader;
    ASSERT_EQ(reader.OpenImage(bytes.data(), bytes.size()), 0);
    // The size in the header is cut to what is really there: 50 samples of two bytes. A caller
    // that allocates by DataSize thus never asks for the 2 GB claimed.
    EXPECT_EQ(reader.DataSize(), 100u);
    std::vector<uint8_t> buffer(4096);
    uint32_t count = 0;
    ASSERT_EQ(reader.Read(4096, buffer.data(), &count), 0);
    EXPECT_EQ(count, 100u);
}

TEST(WaveReaderTest, RefusesFilesThatAreNotWaveFiles) {
    std::string good = WavBytes(WavSpec{}, Ramp(8));
    // A PCM format needs 16 bytes, and this chunk has 14.
    std::string shortFmt = Chunk("RIFF", "WAVE" + Chunk("fmt ", std::string(14, '\1')) + Chunk("data", "ab"));
    WavSpec nonPcm;
    nonPcm.formatTag = 3;
    nonPcm.fmtExtra = "toolong";
    std::string cutExtra = WavBytes(nonPcm, {});
    // Keeps three of the seven extra bytes, so the file ends inside its format chunk.
    cutExtra = cutExtra.substr(0, cutExtra.find("toolong") + 3);
    const std::string cases[] = {
        "",
        "RIFX" + good.substr(4),
        good.substr(0, 8) + "AVI " + good.substr(12),
        shortFmt,
        Chunk("RIFF", "WAVE" + Chunk("data", "abcd")),  // no format
        good.substr(0, good.find("data")),              // no data
        cutExtra,
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        WaveReader reader;
        // The index is printed on failure, since the cases themselves are binary.
        EXPECT_EQ(reader.OpenImage(cases[i].data(), cases[i].size()), kWaveFail) << i;
    }
}

// Seeds of fuzz_WavFuzz (fuzz/WavFuzz.seed.sh): files the reader takes, and the ways they go wrong.
TEST(WavFuzzSeeds, ReadAsTheTestsRead) {
    WavSpec stereo8;
    stereo8.channels = 2;
    stereo8.bits = 8;
    stereo8.beforeData = Chunk("LIST", "INFO" + Chunk("INAM", "seed"));
    WavSpec adpcm;
    adpcm.formatTag = 2;
    adpcm.fmtExtra = std::string(32, '\2');
    WavSpec longData;
    // Claims 256 MB of data but carries 16 bytes, so the seed leads the fuzzer to the code that
    // cuts the size.
    longData.dataSize = 0x10000000;
    std::vector<std::string> seeds = {WavBytes(WavSpec{}, Ramp(64)), WavBytes(stereo8, Ramp(64)),
                                      WavBytes(adpcm, Ramp(16)), WavBytes(longData, Ramp(8))};
    for (const std::string& seed : seeds) {
        WaveReader reader;
        // Fatal on purpose: seeds are written only when the reader opens every one of them.
        ASSERT_EQ(reader.OpenImage(seed.data(), seed.size()), 0);
    }
    WriteFuzzSeeds("WavFuzz", seeds);
}

}  // namespace
