// A model-layer list file and the layer files it names over arbitrary bytes: the input is split at the first
// zero byte into the list and one layer file that every name of the list reads. A missing list or a key
// without its value is the engine exception; anything else is a fault. The layers are then found by name.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>

#include "effects/ModelLayer.h"
#include "foundation/DataStream.h"
#include "foundation/Exception.h"

namespace {

std::map<std::string, std::string> files;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    const char* split = static_cast<const char*>(std::memchr(text, 0, size));
    const size_t listSize = split ? static_cast<size_t>(split - text) : size;
    files.clear();
    files["d\\list"] = std::string(text, listSize);
    const std::string layer = split ? std::string(split + 1, size - listSize - 1) : std::string();
    modelLayers.fileOpener = [&layer](const char* name) -> std::unique_ptr<DataStream> {
        if (std::strcmp(name, "d\\list") != 0) files[name] = layer;
        return MemoryFileOpener(&files)(name);
    };
    try {
        modelLayers.LoadList("d\\", "list");
    } catch (const Exception&) {}
    for (const auto& [name, unused] : files) {
        (void)unused;
        const size_t slash = name.rfind('\\');
        const size_t dot = name.rfind('.');
        const std::string base =
            name.substr(slash + 1, dot != std::string::npos && dot > slash ? dot - slash - 1 : std::string::npos);
        if (ModelLayer* found = modelLayers.Find(base.c_str())) (void)found->FadedColour(0.5f);
    }
    modelLayers.Clear();
    return 0;
}
