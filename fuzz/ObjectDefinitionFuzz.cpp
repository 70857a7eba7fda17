// A game object's definition file over arbitrary bytes, with every key the object classes read ("name",
// "codeName", "persistent", "nameVis", "descr", "mapTexture", "mapColor", "renderLast",
// "transparentToZBuffer"). A key without its value is the engine exception; anything else (a crash, a
// sanitizer report) is a fault. The loaded object is copied and its script texts taken.

#include <cstddef>
#include <cstdint>
#include <string>

#include "ObjectFuzz.h"
#include "foundation/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzFiles["data\\objects\\def.fuzz"] = std::string(reinterpret_cast<const char*>(data), size);
    FuzzObject object(kKindObject3D);
    try {
        object.Load("data\\objects\\def.fuzz", false);
    } catch (const Exception&) {}
    FuzzObject copy(0);
    copy.CopyFrom(object);
    (void)copy.EscapedClassFile();
    (void)copy.GetLocalDescription();
    return 0;
}
