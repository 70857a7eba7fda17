#pragma once
// Reads the samples of a RIFF WAVE file while they play: the format, then the data chunk in pieces of
// any length, and back to the start of the data for looping.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/dsound/DirectSound.h"
#include "platform/mmio/RiffFile.h"

// The format chunk as it lies in the file: WAVEFORMATEX, 18 packed bytes, then the extra format bytes.
constexpr size_t kWaveFormatSize = 18;
constexpr int32_t kWaveFail = static_cast<int32_t>(0x80004005u);

class WaveReader {
public:
    // The longest path the reader opens (the full path, after the "data\sounds\" prefix).
    static constexpr size_t kMaxPath = 255;

    WaveReader() = default;
    ~WaveReader() { Close(); }
    WaveReader(const WaveReader&) = delete;
    WaveReader& operator=(const WaveReader&) = delete;

    // A name that does not begin with "data" is read from data\sounds\. 0, or kWaveFail.
    int32_t Open(const char* name);
    // The same steps on a file held in memory (the block must outlive the reader).
    int32_t OpenImage(const void* data, size_t size);
    // Back to the first sample; the whole data chunk is available again.
    int32_t Reset();
    // Up to length bytes of samples; *count says how many were read.
    int32_t Read(uint32_t length, uint8_t* buffer, uint32_t* count);
    void CloseFile() { file.Close(); }
    void Close();

    bool HasFormat() const { return !formatBytes.empty(); }
    // The format's fields (channels, rate, bits...); the extra bytes stay in FormatBytes.
    const platform::dsound::WaveFormat& Format() const { return format; }
    // The format as 18 + extra size bytes, as the file had them.
    const std::vector<uint8_t>& FormatBytes() const { return formatBytes; }
    // Bytes of the data chunk not read yet.
    uint32_t BytesLeft() const { return dataLeft; }
    // The size of the data chunk, as far as the file holds it.
    uint32_t DataSize() const { return dataSize; }
    // The RIFF chunk's size as the file states it (the file size less 8 in a well-made file).
    uint32_t RiffSize() const { return riffChunk.size; }

private:
    int32_t ReadFormat();

    platform::RiffFile file;
    platform::ChunkInfo riffChunk;
    platform::ChunkInfo dataChunk;
    platform::dsound::WaveFormat format;
    std::vector<uint8_t> formatBytes;
    uint32_t dataSize = 0;
    uint32_t dataLeft = 0;
};
