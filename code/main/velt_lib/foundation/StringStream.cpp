/*
 * Reads and writes share one position over a string in memory; once an error is set writes do
 * nothing, while reads still deliver.
 */
#include "foundation/StringStream.h"

#include <cstring>

void StringStream::Read(void* dst, int n) {
    if (n <= 0) return;
    const size_t at = static_cast<size_t>(position);
    const size_t left = at < bytes.size() ? bytes.size() - at : 0;
    const size_t take = static_cast<size_t>(n) < left ? static_cast<size_t>(n) : left;
    if (take > 0) std::memcpy(dst, bytes.data() + at, take);
    if (take < static_cast<size_t>(n)) {
        std::memset(static_cast<char*>(dst) + take, 0, static_cast<size_t>(n) - take);
        SetError(kStreamReadError, nullptr);
    }
    // Asking for 8 bytes with 3 left moves the position by 3.
    position += static_cast<int>(take);
}

void StringStream::Write(const void* src, int n) {
    if (n <= 0 || error != kStreamOk) return;
    const size_t at = static_cast<size_t>(position);
    // After a seek past the end, the gap is filled with zero bytes.
    if (bytes.size() < at + static_cast<size_t>(n)) bytes.resize(at + static_cast<size_t>(n));
    std::memcpy(bytes.data() + at, src, static_cast<size_t>(n));
    position += n;
}
