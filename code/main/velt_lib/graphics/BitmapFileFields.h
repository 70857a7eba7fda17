#pragma once
// Little helpers the image readers share: little-endian fields of a header read into bytes, and the
// check that a stream still holds a number of bytes (so a reader can decline without failing the
// stream for the next one).

#include <cstdint>

#include "foundation/DataStream.h"

inline uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

inline uint32_t Le32(const uint8_t* p) {
    return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

inline bool HasBytes(const DataStream* stream, uint64_t n) {
    int64_t left = int64_t{stream->Size()} - stream->Tell();
    return stream->GetError() == kStreamOk && stream->Tell() >= 0 && left >= 0 && static_cast<uint64_t>(left) >= n;
}

// Reads n bytes and puts the stream back where it was; false, with nothing read, when fewer remain.
inline bool PeekBytes(DataStream* stream, uint8_t* out, int n) {
    if (!HasBytes(stream, static_cast<uint64_t>(n))) return false;
    stream->Read(out, n);
    stream->Seek(stream->Tell() - n);
    return true;
}
