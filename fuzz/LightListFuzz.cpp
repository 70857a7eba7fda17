// An owner's "light" list under arbitrary text: every list read into an attached light, which is then
// attached, moved, switched and detached in a location with a light manager.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "effects/FxLight.h"
#include "foundation/Exception.h"
#include "foundation/Parcon.h"
#include "graphics/Lights.h"
#include "location/Location.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static LightManager lights;
    static Location location;
    location.ObjectLighting().SetManager(&lights);
    std::map<std::string, std::string> files{{"def.txt", std::string(reinterpret_cast<const char*>(data), size)}};
    try {
        Parcon parcon(MemoryFileOpener(&files));
        if (!parcon.Parse("def.txt", false)) return 0;
        for (int i = 1; i < parcon.root->Count(); ++i) {
            AttachedLight light;
            light.Load((*parcon.root)[i].list);
            light.Attach(&location, {1, 2, 3});
            light.SwitchOff();
            light.SetPosition({light.settings.range, 0, 0});
            light.SwitchOn();
            lights.SelectNear({0, 0, 0}, 10, 8);
            AttachedLight copy;
            copy.CopyFrom(light);
            copy.Attach(&location, {0, 0, 0});
        }
    } catch (const Exception&) {}
    // Every light gone with its owner.
    if (lights.NumLights() != 0) __builtin_trap();
    return 0;
}
