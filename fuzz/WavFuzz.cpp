// The WAV reader under arbitrary bytes: open, read the data in pieces, go back to the start, read again.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/WaveReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WaveReader reader;
    if (reader.OpenImage(data, size) != 0) return 0;
    std::vector<uint8_t> buffer(4099);
    for (int pass = 0; pass < 2; ++pass) {
        uint32_t count = 0;
        uint32_t piece = 1;
        while (reader.BytesLeft() > 0 && reader.Read(piece, buffer.data(), &count) == 0 && count > 0)
            piece = piece * 3 % static_cast<uint32_t>(buffer.size()) + 1;
        if (reader.Reset() != 0) break;
    }
    return 0;
}
