/*
 * Builds text lines, little-endian numbers and stream copying on the byte operations that a
 * concrete stream supplies. Failures are kept in the shared error code; a number read from a
 * failed stream is zero, so callers test GetError to tell it from a stored zero. ReadLine reads
 * ahead and seeks back, so it needs a stream whose position can move backwards.
 */
#include "foundation/DataStream.h"

#include <algorithm>
#include <cstring>

void DataStream::SetError(int code, const char*) { error = code; }

void DataStream::ClearError() {
    if (error != kStreamClosed) error = kStreamOk;
}

char* DataStream::ReadLine(char* buf, int max) {
    int remaining = Size() - Tell();
    // A failed stream delivers no lines: its position does not move, so reading on would repeat forever.
    if (max < 2 || remaining <= 0 || error != kStreamOk) {
        if (max > 0 && buf) buf[0] = '\0';
        return nullptr;
    }
    constexpr int kPiece = 60;  // lines are read in small pieces through the stream's buffer
    buf[0] = '\0';
    bool copying = true;
    int written = 0;
    int room = max;
    while (remaining > 0) {
        char piece[kPiece];
        int chunk = std::min(kPiece, remaining);
        Read(piece, chunk);
        if (error != kStreamOk) {
            // An error midway still hands over the text gathered so far; the next call returns
            // null, because the error stays set.
            buf[std::min(written, max - 1)] = '\0';
            return written > 0 ? buf : nullptr;
        }
        const char* lineFeed = static_cast<const char*>(std::memchr(piece, '\n', static_cast<size_t>(chunk)));
        if (lineFeed) {
            int i = static_cast<int>(lineFeed - piece);
            if (copying) {
                // The copy is capped by the room left, and a full buffer then loses its last
                // character to the terminator. With max 5, "abcdef" and its line feed copy 5
                // characters and return "abcd".
                int m = std::min(i + 1, room);
                std::memcpy(buf + written, piece, static_cast<size_t>(m));
                written += m;
                // The character before the last one copied: a carriage return there becomes the line's end,
                // also in a line cut short (its last character is dropped either way).
                if (written > 1 && buf[written - 2] == '\r') {
                    buf[written - 2] = '\n';
                    buf[written - 1] = '\0';
                } else if (m < room) {
                    buf[written] = '\0';
                } else {
                    buf[written - 1] = '\0';
                }
            }
            // Gives back what was read beyond the line feed: with 60 bytes read and the feed at
            // index 9, the position drops by 50, to the start of the next line.
            Seek(Tell() - chunk + i + 1);
            return buf;
        }
        if (copying) {
            int m = chunk;
            if (room < chunk) m = room;
            std::memcpy(buf + written, piece, static_cast<size_t>(m));
            written += m;
            room -= m;
            if (room == 0) {
                // The buffer is full, but the loop runs on to consume the rest of the line, so
                // that the next call starts at a new one.
                buf[written - 1] = '\0';
                copying = false;
            } else if (remaining == chunk) {
                buf[written] = '\0';
            }
        }
        remaining -= chunk;
    }
    return buf;
}

bool DataStream::LineWasCut(int lineStart, size_t length, int max) {
    if (length == 0 || length + 1 < static_cast<size_t>(max)) return false;
    const int consumed = Tell() - lineStart;
    if (consumed <= static_cast<int>(length) + 1) return false;  // the end of the stream, or only the line feed
    if (consumed > static_cast<int>(length) + 2) return true;
    // Two bytes more: whole when they were a carriage return and the line feed.
    const int after = Tell();
    // With max 5 and the returned text "abcd", six consumed bytes are either "abcd" with CR LF,
    // which is whole, or "abcde" with a line feed, which lost its e. The byte after the text tells
    // them apart.
    char next = 0;
    Seek(lineStart + static_cast<int>(length));
    Read(&next, 1);
    Seek(after);
    return next != '\r';
}

void DataStream::WriteText(const char* text) {
    if (!text) return;
    const char* start = text;
    // Each run goes out without its line feed, then CR LF follows. A carriage return already in
    // the text is written too, so callers pass bare line feeds.
    while (const char* lineFeed = std::strchr(start, '\n')) {
        if (lineFeed > start) Write(start, static_cast<int>(lineFeed - start));
        Write("\r\n", 2);
        start = lineFeed + 1;
    }
    if (*start) Write(start, static_cast<int>(std::strlen(start)));
}

void DataStream::CopyFrom(DataStream* src, unsigned n) {
    constexpr unsigned kChunk = 16384;
    char chunk[kChunk];
    // For n = 40000 this copies two full chunks, leaving 7232 bytes for the last step.
    for (unsigned i = 0; i < n / kChunk; ++i) {
        src->Read(chunk, kChunk);
        Write(chunk, kChunk);
    }
    unsigned rest = n % kChunk;
    if (rest > 0) {
        src->Read(chunk, static_cast<int>(rest));
        Write(chunk, static_cast<int>(rest));
    }
}

uint8_t DataStream::ReadU8() {
    uint8_t byte = 0;
    Read(&byte, 1);
    return byte;
}

uint16_t DataStream::ReadU16() {
    uint8_t bytes[2] = {};
    Read(bytes, 2);
    // Built by shifts, so the bytes 0x34 0x12 give 0x1234 whatever the host's byte order.
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

uint32_t DataStream::ReadU32() {
    uint8_t bytes[4] = {};
    Read(bytes, 4);
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

float DataStream::ReadF32() {
    uint32_t bits = ReadU32();
    // memcpy moves the bit pattern without breaking the aliasing rules, as a pointer cast would.
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void DataStream::WriteU8(uint8_t value) { Write(&value, 1); }

void DataStream::WriteU16(uint16_t value) {
    uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    Write(bytes, 2);
}

void DataStream::WriteU32(uint32_t value) {
    uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    Write(bytes, 4);
}

void DataStream::WriteF32(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    WriteU32(bits);
}
