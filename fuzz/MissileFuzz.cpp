// Missile definition files and the "killSpeak" setting over arbitrary bytes, then a missile state record
// (D_MIS) filled from the same bytes: the definition keys ("speed", "raduis", "skew", "targetType", the six
// effect lists), copies, launches toward arbitrary points with frames of flight outside a location, the
// record restored and saved again (and the bytes read as a missile record's text, written and read back
// alike), and kill comments formatted from whatever format was accepted. Effect
// class names that hold ".fx" are known to the effect class cache; every reference a missile takes must
// be given back. A key without its value is the engine exception; anything else is a fault.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "FuzzReader.h"
#include "RecordTextFuzz.h"
#include "actors/ActorState.h"
#include "actors/GameSettings.h"
#include "actors/KillSpeak.h"
#include "actors/Missile.h"
#include "foundation/AppState.h"
#include "foundation/Exception.h"
#include "foundation/FrameClock.h"
#include "foundation/Parcon.h"
#include "models/ModelsHooks.h"
#include "objects/LocationState.h"

namespace {

std::map<std::string, std::string> files;
long references = 0;

class FromMemory : public Missile {
public:
    void LoadProperties(const char* file) override {
        Parcon parcon(MemoryFileOpener(&files));
        parcon.Parse(file, true);
        LoadPropertiesFrom(parcon.root);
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
    static const bool registered = [] {
        RegisterObjectRecords();
        RegisterActorRecords();
        return true;
    }();
    (void)registered;
    modelHooks.getFxClass = GetFxClass;
    modelHooks.releaseFxClass = ReleaseFxClass;
    files["def"] = std::string(reinterpret_cast<const char*>(data), size);
    frameClock.actFrameTime = 0.05;
    {
        FromMemory missile;
        try {
            missile.Load("def", false);
        } catch (const Exception&) {}
        try {
            Parcon parcon(MemoryFileOpener(&files));
            if (parcon.Parse("def", true)) ReadGameSettings(parcon.root);
        } catch (const Exception&) {}
        std::string sample;
        for (int i = 0; i < 4; ++i) killSpeak.NextComment(static_cast<float>(i * 10), 10, &sample);
        killSpeak.Clear();

        FuzzReader in{data, size};
        auto* copy = static_cast<Missile*>(missile.Clone());
        copy->Launch({in.Signed(500), in.Signed(500), in.Signed(500)}, {in.Signed(500), in.Signed(500), in.Signed(500)},
                     nullptr);
        for (int i = 0; i < 8; ++i) copy->Update();
        MissileRecord record;
        copy->SaveState(record);
        record.targetTypes = in.Word();
        record.damage = in.Float();
        record.damageCount = in.Int();
        record.fightSkill = in.Float();
        record.energyType = in.Word();
        record.lifeTime = in.Float();
        record.targetSavedId = in.Int();
        record.ownerSavedId = in.Int();
        for (int n = in.Byte() % 4; n > 0; --n) record.hitSavedIds.push_back(in.Int());
        missile.RestoreState(record);
        LocationState none;
        missile.RestoreLinks(record, none);
        MissileRecord again;
        missile.SaveState(again);
        // The bytes as the lines of a missile's record: read, written and read again, restored and linked.
        if (auto read = fuzzrecord::ReadTwice("D_MIS", data, size)) {
            missile.RestoreState(*read);
            missile.RestoreLinks(*read, none);
        }
        delete copy;
    }
    if (references != 0) std::abort();  // a missile kept or gave back more effect class references than it took
    return 0;
}
