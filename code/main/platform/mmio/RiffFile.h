#pragma once
// RIFF files read the multimedia-file way: open, descend into a chunk (found by its id, or a RIFF or
// LIST chunk by its form type), read from it, ascend out of it. A file is read from the disk through
// a buffer, or from a block already in memory.

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace platform {

constexpr uint32_t MakeFourCC(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

// One chunk as Descend found it. dataOffset is the file offset of the first byte after the 8-byte
// header (for RIFF and LIST chunks that byte starts the form type).
struct ChunkInfo {
    uint32_t id = 0;
    uint32_t size = 0;
    uint32_t formType = 0;
    uint64_t dataOffset = 0;
};

class RiffFile {
public:
    enum class Find {
        kNext,   // the chunk at the current position, whatever its id
        kChunk,  // the first chunk with the id of *chunk
        kRiff,   // the first "RIFF" chunk with the form type of *chunk
        kList,   // the first "LIST" chunk with the form type of *chunk
    };

    RiffFile() = default;
    ~RiffFile() { Close(); }
    RiffFile(const RiffFile&) = delete;
    RiffFile& operator=(const RiffFile&) = delete;

    // A game path, through the case-insensitive resolver.
    bool Open(std::string_view gamePath);
    // A file already in memory; the block must outlive the reading and is not copied.
    bool OpenImage(const void* data, size_t size);
    void Close();
    bool IsOpen() const { return file || image; }

    // Searches from the current position, within parent when given (else within the file), and
    // leaves the position at the chunk's data (after the form type for RIFF and LIST chunks).
    bool Descend(ChunkInfo* chunk, const ChunkInfo* parent, Find find);
    // Moves to the first byte after the chunk (chunks are padded to an even size).
    bool Ascend(const ChunkInfo& chunk);
    // Reads up to length bytes from the current position: the count read, 0 at the end of the file.
    size_t Read(void* out, size_t length);
    bool Seek(uint64_t offset);
    uint64_t Tell() const { return position; }
    uint64_t Size() const { return size; }

private:
    bool ReadHeader(ChunkInfo* chunk, uint64_t end);

    std::FILE* file = nullptr;
    const uint8_t* image = nullptr;
    uint64_t size = 0;
    uint64_t position = 0;
};

}  // namespace platform
