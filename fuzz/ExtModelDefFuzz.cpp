// Extended-model definitions under arbitrary text: the variants with their sub-mesh lists, named sets and
// morph lists, read with and without a location, then one variant applied to a bare placed model. A missing
// value is the parser's fatal error (the engine exception).

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "foundation/Exception.h"
#include "foundation/Parcon.h"
#include "location/Location.h"
#include "location_objects/LocationModel.h"
#include "models/ExtendedModel.h"
#include "models/ModelsHooks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool installed = [] {
        placedModelHooks.newTrigger = NewAreaTrigger;
        placedModelHooks.newExtendedModel = NewExtendedModel;
        return true;
    }();
    (void)installed;
    static Location location;
    std::map<std::string, std::string> files{{"def.txt", std::string(reinterpret_cast<const char*>(data), size)}};
    try {
        Parcon parcon(MemoryFileOpener(&files));
        if (!parcon.Parse("def.txt", false)) return 0;
        for (const ModelLocation* where :
             {static_cast<const ModelLocation*>(nullptr), static_cast<const ModelLocation*>(&location)}) {
            ExtModelDef def;
            def.LoadFrom(parcon.root, where);
            if (def.variants.empty()) continue;
            ExtendedModel model;
            model.SetLocation(&location);
            def.ApplyVariant(model, *def.variants[size % def.variants.size()]);
            model.Advance(0.05f, true);
            model.definition = nullptr;  // not from the registry
        }
    } catch (const Exception&) {}
    return 0;
}
