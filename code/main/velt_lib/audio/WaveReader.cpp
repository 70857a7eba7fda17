/*
 * Reads the format and the sample data of a RIFF WAVE file, from disk or from memory. Open and
 * OpenImage drop whatever was open, then ReadFormat checks the headers and ends in Reset, which
 * finds the data chunk. Read hands out that chunk piece by piece, with dataLeft as the shared
 * count of what remains, and Reset goes back to its start. Results are 0 for success and kWaveFail
 * otherwise.
 */
#include "audio/WaveReader.h"

#include <cstring>
#include <string>

namespace {

constexpr uint32_t kWave = platform::MakeFourCC('W', 'A', 'V', 'E');
constexpr uint32_t kRiff = platform::MakeFourCC('R', 'I', 'F', 'F');
constexpr uint32_t kFmt = platform::MakeFourCC('f', 'm', 't', ' ');
constexpr uint32_t kData = platform::MakeFourCC('d', 'a', 't', 'a');

// Built byte by byte, low byte first, so neither alignment nor the machine's byte order matters:
// 0x44 0xAC gives 0xAC44, which is 44100.
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

int32_t WaveReader::Open(const char* name) {
    Close();
    if (!name) return kWaveFail;
    // A name starting with "data" is used as a path as it stands; "a.wav" becomes
    // "data\sounds\a.wav".
    std::string path = std::strncmp(name, "data", 4) == 0 ? std::string(name) : std::string("data\\sounds\\") + name;
    if (path.size() > kMaxPath) return kWaveFail;
    if (!file.Open(path)) return kWaveFail;
    return ReadFormat();
}

int32_t WaveReader::OpenImage(const void* data, size_t size) {
    Close();
    if (!file.OpenImage(data, size)) return kWaveFail;
    return ReadFormat();
}

int32_t WaveReader::ReadFormat() {
    riffChunk = {};
    if (!file.Descend(&riffChunk, nullptr, platform::RiffFile::Find::kNext) || riffChunk.id != kRiff ||
        riffChunk.formType != kWave) {
        file.Close();
        return kWaveFail;
    }
    platform::ChunkInfo fmt;
    fmt.id = kFmt;
    uint8_t head[16];
    if (!file.Descend(&fmt, &riffChunk, platform::RiffFile::Find::kChunk) || fmt.size < 16 ||
        file.Read(head, 16) != 16) {
        file.Close();
        return kWaveFail;
    }
    format.formatTag = Le16(head);
    format.channels = Le16(head + 2);
    format.samplesPerSec = Le32(head + 4);
    format.avgBytesPerSec = Le32(head + 8);
    format.blockAlign = Le16(head + 12);
    format.bitsPerSample = Le16(head + 14);
    format.extraSize = 0;
    // Tag 1 is plain PCM, which needs nothing beyond the 16 bytes. Other formats go on with a
    // two-byte count of extra bytes.
    if (format.formatTag != 1) {
        uint8_t extra[2];
        if (file.Read(extra, 2) != 2) {
            file.Close();
            return kWaveFail;
        }
        format.extraSize = Le16(extra);
    }
    formatBytes.assign(kWaveFormatSize + format.extraSize, 0);
    std::memcpy(formatBytes.data(), head, 16);
    // The count is stored low byte first right after the 16 header bytes, and is 0 for PCM, so
    // formatBytes has the same layout for both kinds.
    formatBytes[16] = static_cast<uint8_t>(format.extraSize);
    formatBytes[17] = static_cast<uint8_t>(format.extraSize >> 8);
    if (format.extraSize > 0 && file.Read(formatBytes.data() + kWaveFormatSize, format.extraSize) != format.extraSize) {
        formatBytes.clear();
        file.Close();
        return kWaveFail;
    }
    if (!file.Ascend(fmt)) {
        formatBytes.clear();
        file.Close();
        return kWaveFail;
    }
    return Reset();
}

int32_t WaveReader::Reset() {
    // Cleared first, so that after a failed Reset there is nothing left for Read to give out.
    dataSize = dataLeft = 0;
    // The 4 skips the form type "WAVE", so the search starts at the first chunk inside the RIFF
    // chunk, wherever reading had got to.
    if (!file.IsOpen() || !file.Seek(riffChunk.dataOffset + 4)) return kWaveFail;
    dataChunk = {};
    dataChunk.id = kData;
    if (!file.Descend(&dataChunk, &riffChunk, platform::RiffFile::Find::kChunk)) return kWaveFail;
    // A data chunk that claims more than the file holds ends with the file.
    uint64_t available = file.Size() - file.Tell();
    // A chunk claiming 1000 bytes with 600 left in the file counts as 600. The cast loses nothing,
    // as available is then no larger than the 32-bit chunk size.
    dataSize = dataChunk.size < available ? dataChunk.size : static_cast<uint32_t>(available);
    dataLeft = dataSize;
    return 0;
}

// Near the end fewer bytes come back: with 100 left, a request for 4096 sets count to 100. The
// next call succeeds with count 0, which marks the end. A short read from the file fails with
// count 0.
int32_t WaveReader::Read(uint32_t length, uint8_t* buffer, uint32_t* count) {
    if (count) *count = 0;
    if (!file.IsOpen() || !buffer) return kWaveFail;
    uint32_t wanted = length < dataLeft ? length : dataLeft;
    dataLeft -= wanted;
    size_t got = wanted > 0 ? file.Read(buffer, wanted) : 0;
    if (got != wanted) return kWaveFail;
    if (count) *count = wanted;
    return 0;
}

void WaveReader::Close() {
    file.Close();
    formatBytes.clear();
    format = {};
    riffChunk = {};
    dataChunk = {};
    dataSize = dataLeft = 0;
}
