/*
 * Walks the chunks of a RIFF file with one cursor, position, over either a buffered file or the
 * caller's memory block. Descend reads headers forward from the cursor until one matches and
 * leaves it at the chunk's contents; Read takes bytes from there, and Ascend goes on to the next
 * sibling. Searches never go back, so reaching an earlier chunk needs a Seek first.
 */
#include "platform/mmio/RiffFile.h"

#include <cstring>

#include "platform/files/PathResolver.h"

namespace platform {

namespace {

constexpr uint32_t kRiff = MakeFourCC('R', 'I', 'F', 'F');
constexpr uint32_t kList = MakeFourCC('L', 'I', 'S', 'T');
constexpr size_t kIoBufferSize = 8192;

uint32_t LittleEndian32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

bool RiffFile::Open(std::string_view gamePath) {
    Close();
    file = OpenGameFile(gamePath, "rb");
    if (!file) return false;
    // The buffer has to be set before any other operation on the stream, so this comes ahead of
    // the seek that measures the file.
    std::setvbuf(file, nullptr, _IOFBF, kIoBufferSize);
    if (std::fseek(file, 0, SEEK_END) != 0) {
        Close();
        return false;
    }
    long end = std::ftell(file);
    if (end < 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        Close();
        return false;
    }
    size = static_cast<uint64_t>(end);
    position = 0;
    return true;
}

bool RiffFile::OpenImage(const void* data, size_t length) {
    Close();
    if (!data && length > 0) return false;
    // An empty block may come with a null pointer; pointing image at a static byte keeps IsOpen
    // true, and size 0 keeps that byte from being read.
    static const uint8_t kEmpty = 0;
    image = data ? static_cast<const uint8_t*>(data) : &kEmpty;
    size = length;
    position = 0;
    return true;
}

void RiffFile::Close() {
    if (file) std::fclose(file);
    file = nullptr;
    image = nullptr;
    size = 0;
    position = 0;
}

bool RiffFile::Seek(uint64_t offset) {
    if (!IsOpen() || offset > size) return false;
    if (file && std::fseek(file, static_cast<long>(offset), SEEK_SET) != 0) return false;
    position = offset;
    return true;
}

size_t RiffFile::Read(void* out, size_t length) {
    if (!IsOpen() || position >= size) return 0;
    if (length > size - position) length = static_cast<size_t>(size - position);
    size_t got = 0;
    if (image) {
        std::memcpy(out, image + position, length);
        got = length;
    } else {
        got = std::fread(out, 1, length, file);
    }
    position += got;
    return got;
}

bool RiffFile::ReadHeader(ChunkInfo* chunk, uint64_t end) {
    uint8_t header[8];
    if (position + 8 > end || Read(header, 8) != 8) return false;
    chunk->id = LittleEndian32(header);
    chunk->size = LittleEndian32(header + 4);
    chunk->dataOffset = position;
    chunk->formType = 0;
    return true;
}

bool RiffFile::Descend(ChunkInfo* chunk, const ChunkInfo* parent, Find find) {
    if (!IsOpen() || !chunk) return false;
    // For RIFF and LIST parents dataOffset and size both count the form type: a RIFF chunk at
    // offset 0 with size 36 ends at 8 + 36 = 44.
    uint64_t end = parent ? parent->dataOffset + parent->size : size;
    if (end > size) end = size;
    // The chunk is both question and answer: it is written only on a match, so a failed search
    // leaves it unchanged, though the cursor may have moved.
    const uint32_t wantedId = chunk->id;
    const uint32_t wantedForm = chunk->formType;
    for (;;) {
        ChunkInfo found;
        if (!ReadHeader(&found, end)) return false;
        bool match = false;
        switch (find) {
        case Find::kNext: match = true; break;
        case Find::kChunk: match = found.id == wantedId; break;
        case Find::kRiff:
        case Find::kList: {
            if (found.id != (find == Find::kRiff ? kRiff : kList)) break;
            uint8_t form[4];
            if (Read(form, 4) != 4) return false;
            found.formType = LittleEndian32(form);
            match = found.formType == wantedForm;
            break;
        }
        }
        if (match) {
            if (find == Find::kNext && (found.id == kRiff || found.id == kList)) {
                uint8_t form[4];
                if (Read(form, 4) != 4) return false;
                found.formType = LittleEndian32(form);
            }
            *chunk = found;
            return true;
        }
        // dataOffset lies before the form type even when that has been read, so one sum skips
        // every kind of chunk: data at 20 with size 5 leads to 20 + 5 + 1 = 26.
        uint64_t next = found.dataOffset + found.size + (found.size & 1);
        if (next >= end || !Seek(next)) return false;
    }
}

bool RiffFile::Ascend(const ChunkInfo& chunk) {
    uint64_t next = chunk.dataOffset + chunk.size + (chunk.size & 1);
    // A chunk that claims more than the file holds ends with the file.
    return Seek(next < size ? next : size);
}

}  // namespace platform
