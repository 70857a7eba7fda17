// The .box files of models and animations over arbitrary bytes, read back after writing what was read.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "models/ModelBoxFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ModelBox box;
    if (ParseModelBox(data, size, &box)) {
        std::string again = FormatModelBox(box);
        ParseModelBox(reinterpret_cast<const uint8_t*>(again.data()), again.size(), &box);
    }
    std::vector<ModelBox> boxes;
    uint32_t word = 0;
    ParseAnimBoxes(data, size, &boxes, &word);
    if (boxes.size() > (size >= 8 ? (size - 8) / 24 : 0)) __builtin_trap();
    std::string again = FormatAnimBoxes(boxes, word);
    std::vector<ModelBox> reread;
    ParseAnimBoxes(reinterpret_cast<const uint8_t*>(again.data()), again.size(), &reread, &word);
    if (reread.size() != boxes.size()) __builtin_trap();
    return 0;
}
