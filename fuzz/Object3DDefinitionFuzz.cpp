// An Object3D / ToDestroy definition file and a list of saved properties over arbitrary bytes: every key of
// the two classes ("model", "shadow", "drawShadow", "transparent", "standardAnim", "attachedModel",
// "particle", "cylinderFromPathPos", "cylinderFromPathPosCol", "manipModel", "layer", "fxStatic",
// "boundingRadius", "dieSound", "hp", "onDie", "itemOnDie", "items", "timeRemoveAfterDie", "targetHeight",
// "visibleForMissiles", "canGetDamage"), every saved key ("angleUp", "angle", "scale", "pos", "dir", "vup")
// and each list read as a delayed-damage line. The input is the definition, then, after the first byte 0,
// the saved properties. A key without its value is the engine exception; anything else is a fault.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "DefinitionFromMemory.h"
#include "foundation/Exception.h"
#include "foundation/Parcon.h"
#include "objects/DelayedDamage.h"
#include "objects/ToDestroy.h"

namespace {

std::map<std::string, std::string> files;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    files["def.todestroy"] = input.substr(0, split);
    files["saved"] = split == std::string::npos ? std::string() : input.substr(split + 1);
    DefinitionFromMemory<ToDestroy> object(files);
    try {
        object.Load("def.todestroy", false);
    } catch (const Exception&) {}
    Parcon parcon(MemoryFileOpener(&files));
    try {
        if (parcon.Parse("saved", true) && parcon.root) {
            for (int i = 1; i < parcon.root->Count(); ++i) {
                if ((*parcon.root)[i].type != kParconList) continue;
                ParconCursor saved((*parcon.root)[i].list);
                object.LoadSavedProperty(saved);
                ParconCursor line((*parcon.root)[i].list);
                DelayedDamage damage;
                damage.Read(line);
                std::string text;
                damage.Write(text, 1, "delayDamage");
            }
        }
    } catch (const Exception&) {}
    std::string text;
    object.SaveProperties(text);
    object.ComputeBoxCorners();
    object.UpdateBoundsData();
    (void)object.GetAimPoint();
    (void)object.HealthBarFill(40);
    return 0;
}
