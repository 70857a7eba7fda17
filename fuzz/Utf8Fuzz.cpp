// Feeds arbitrary bytes (as localised texts and scripts may hold) to the UTF-8 decoder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> text(data, data + size);
    text.push_back(0);
    // The first byte also picks a unit limit, so the limited path is covered too.
    int maxCount = size > 0 ? static_cast<int>(data[0] % 8) - 1 : -1;
    std::vector<uint16_t> out(size + 1);
    int written = Utf8ToUtf16(text.data(), out.data(), maxCount);
    if (written < 0 || static_cast<size_t>(written) > size || out[static_cast<size_t>(written)] != 0) std::abort();
    if (maxCount >= 0 && written > maxCount) std::abort();
    int length = Utf8SequenceLength(text.data());
    if (length < 0 || length > 5 || (size > 0 && text[0] != 0 && length == 0)) std::abort();
    return 0;
}
