// Standard-camera files under arbitrary bytes: parsed as the camera reads them, every standard list applied
// (a list without its two numbers is the engine exception), then one update of the camera.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "foundation/Exception.h"
#include "foundation/InputFrame.h"
#include "foundation/Parcon.h"
#include "graphics/StandardCamera.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::map<std::string, std::string> files = {
        {"standard.txt", std::string(reinterpret_cast<const char*>(data), size)}};
    StandardCamera camera;
    camera.Init();
    try {
        Parcon parcon(MemoryFileOpener(&files));
        parcon.Parse("standard.txt", true);
        camera.ApplyStandardLists(parcon.root);
    } catch (const Exception&) {}
    camera.Update(nullptr, InputFrame::Devices());
    (void)camera.FocusPoint();
    return 0;
}
