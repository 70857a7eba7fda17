// One line of a "descript.ion" file, any bytes: the split refuses or gives a name no longer than the line
// (its letters A to Z folded, other bytes whole) and the description that ends the line.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bindings/DescriptLine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    std::string name = "keep", description = "keep";
    if (!SplitDescriptLine(line, &name, &description)) {
        if (name != "keep" || description != "keep") std::abort();
        return 0;
    }
    if (name.size() + description.size() + 1 > line.size()) std::abort();
    if (line.substr(line.size() - description.size()) != description) std::abort();
    for (char c : name)
        if (c >= 'A' && c <= 'Z') std::abort();
    return 0;
}
