// Archive reader under arbitrary bytes: the directory walk, every entry's local header checks and
// decompression, read whole and in pieces.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/PakArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > INT_MAX) return 0;
    PakArchive archive;
    if (!archive.OpenMemory(data, static_cast<int>(size), "fuzz.pak")) return 0;
    std::vector<char> buffer;
    for (const auto& entry : archive.GetEntries()) {
        if (!archive.OpenEntry(entry->name.c_str())) continue;
        uint32_t n = archive.EntrySize();
        buffer.resize(n);
        // The first part in a small piece, the rest in one read: both paths through the reader.
        uint32_t first = n < 7 ? n : 7;
        int got = archive.Read(buffer.data(), static_cast<int>(first));
        if (got >= 0 && static_cast<uint32_t>(got) == first)
            archive.Read(buffer.data() + first, static_cast<int>(n - first));
        archive.CloseEntry();
    }
    return 0;
}
