// Material files under arbitrary bytes: every line through LoadMat's reader (a bad option is the engine
// exception), and through the render-state and blend string parsers, which without a device only keep the
// state word.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/Exception.h"
#include "foundation/FileStream.h"
#include "graphics/BlendMode.h"
#include "graphics/Material.h"
#include "graphics/RenderStates.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > INT_MAX) return 0;
    FileStream stream;
    stream.OpenMemory(data, static_cast<int>(size));
    PtrArray materials;
    try {
        LoadMatFrom(&materials, &stream, "models\\fuzz.mat");
    } catch (const Exception&) {}
    FreeMaterialList(&materials);

    std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        (void)ApplyRenderStateString(line.c_str());
        (void)ApplyBlendingString(line.c_str());
        (void)BlendModeFromName(line.c_str());
        start = end + 1;
    }
    return 0;
}
