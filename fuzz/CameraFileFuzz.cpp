// Camera files under arbitrary bytes: every line through the camera file reader (an error is the engine
// exception), then the derived distances and the camera's own defaulting.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/Exception.h"
#include "foundation/FileStream.h"
#include "graphics/Camera.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > INT_MAX) return 0;
    FileStream stream;
    stream.OpenMemory(data, static_cast<int>(size));
    Camera camera;
    try {
        camera.LoadFrom(&stream, "cam\\fuzz.cam", nullptr);
    } catch (const Exception&) {}
    Camera copy = camera;
    copy.Free();
    float value = 0;
    std::string token(reinterpret_cast<const char*>(data), size);
    (void)ParseFloat(token.c_str(), &value);
    return 0;
}
