// Location text under arbitrary input: "obj" entries of dev models with devObj sections of every kind, read
// into a generated location as the location reader does (areas' corners resolved, dev objects registered),
// then a few location updates with walkers inside and outside the areas, the entries written back, a copy of
// every dev model, and the models deleted one by one. A missing value or action file is the parser's fatal
// error (the engine exception).

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LocationEntriesFuzz.h"
#include "foundation/Exception.h"
#include "foundation/InputFrame.h"
#include "foundation/Parcon.h"
#include "location/Location.h"
#include "location_objects/DevArea.h"
#include "location_objects/DevModel.h"
#include "location_objects/LocationEntries.h"
#include "objects/GoList.h"
#include "objects/Object3D.h"
#include "support/PlacedObjectHooks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool installed = [] {
        InstallPlacedObjectHooks();
        return true;
    }();
    (void)installed;
    Location location;
    location.CreateGrid(8, 8, 10, 10, 0.5f);
    SetCurrentLocation(&location);
    std::map<std::string, std::string> files{{"objs.txt", std::string(reinterpret_cast<const char*>(data), size)}};
    try {
        Parcon parcon(MemoryFileOpener(&files));
        if (parcon.Parse("objs.txt", false)) {
            ReadLocationEntries(location, parcon.root, 64);
            for (float x : {0.0f, 15.0f, -30.0f}) {
                auto* walker = new Object3D;
                walker->kind = 0xFFFF;
                walker->Pose().SetPositionAlone({x, 0, x / 2});
                location.Objects()->Add(walker);
            }
            for (int frame = 0; frame < 3; ++frame) location.Update(InputFrame::Devices());
            std::string text;
            for (PlacedObject* object : location.Placed().devModels) PlacedObjects::WriteObjectEntry(text, object);
            std::vector<PlacedObject*> models = location.Placed().devModels;
            for (PlacedObject* object : models)
                if (auto* model = dynamic_cast<DevModel*>(object);
                    model && location.Placed().Find(model->locationId) == model)
                    model->Duplicate();
            location.Update(InputFrame::Devices());
            // Deleting one model may take others with it (an area's corners, an area's last corner).
            while (!location.Placed().devModels.empty())
                if (!location.Placed().RemoveById(location.Placed().devModels.back()->locationId, true)) break;
        }
    } catch (const Exception&) {}
    SetCurrentLocation(nullptr);
    return 0;
}
