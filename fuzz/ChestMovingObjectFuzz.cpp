// Chest and MovingObject definition files over arbitrary bytes: the keys of the two classes ("fxDieEmpty",
// "fxDieFull", "rotateSpeed") with those of the destroyable objects below them, then what the game does with
// such objects: copies, hits, breaking, frames of turning and moving. Effect class names that hold ".fx" are
// known to the effect class cache; every reference a chest takes must be given back. A key without its
// value is the engine exception; anything else is a fault.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "foundation/AppState.h"
#include "foundation/Exception.h"
#include "foundation/Parcon.h"
#include "models/AnimEvent.h"
#include "models/ModelsHooks.h"
#include "objects/Chest.h"
#include "objects/MovingObject.h"

namespace {

std::map<std::string, std::string> files;
long references = 0;

template <class Base>
class FromMemory : public Base {
public:
    void LoadProperties(const char* file) override {
        Parcon parcon(MemoryFileOpener(&files));
        parcon.Parse(file, true);
        this->LoadPropertiesFrom(parcon.root);
    }
};

bool GetFxClass(const char* file, bool addReference) {
    if (std::string(file).find(".fx") == std::string::npos) return false;
    if (addReference) ++references;
    return true;
}
void ReleaseFxClass(const char*) { --references; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    modelHooks.getFxClass = GetFxClass;
    modelHooks.releaseFxClass = ReleaseFxClass;
    files["def"] = std::string(reinterpret_cast<const char*>(data), size);
    frameClock.actFrameTime = 0.05;
    {
        FromMemory<Chest> chest;
        FromMemory<MovingObject> mover;
        try {
            chest.Load("def", false);
        } catch (const Exception&) {}
        try {
            mover.Load("def", false);
        } catch (const Exception&) {}
        Chest copy;
        // The copy makes its own drop item from the file the definition names, which may be as broken as the
        // definition itself: the engine's data error, as a load gives it.
        try {
            copy.CopyFrom(chest);
        } catch (const Exception&) {}
        chest.OnHit(0);
        chest.Die();
        copy.Die();
        mover.SetTargetHeading(270);
        mover.MoveTo({5, 0, 5}, 3, 0, false);
        for (int i = 0; i < 8; ++i) {
            chest.Update();
            mover.Update();
        }
    }
    if (references != 0) std::abort();  // a chest kept or gave back more effect class references than it took
    return 0;
}
