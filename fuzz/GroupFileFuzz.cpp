// Group files under arbitrary text ("obj" entries of models and dev models with areas and their corner ids,
// "brid" entries naming parts by id) read into a generated location; the group made of them is moved, turned,
// written back, box-selected and deleted. A missing value is the parser's fatal error (the engine exception).

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "foundation/Exception.h"
#include "foundation/Parcon.h"
#include "location/Location.h"
#include "location_objects/BoxSelection.h"
#include "location_objects/LocationModel.h"
#include "location_objects/LocationObject.h"
#include "location_objects/ObjectGroup.h"
#include "models/ModelsHooks.h"
#include "objects/Object3D.h"
#include "support/PlacedObjectHooks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool installed = [] {
        InstallPlacedObjectHooks();
        return true;
    }();
    (void)installed;
    // A location of its own for each input, so that every run frees what it made.
    Location location;
    location.CreateGrid(8, 8, 10, 10, 0.5f);
    SetCurrentLocation(&location);
    std::map<std::string, std::string> files{{"group.gr", std::string(reinterpret_cast<const char*>(data), size)}};
    try {
        Parcon parcon(MemoryFileOpener(&files));
        if (parcon.Parse("group.gr", false)) {
            auto group = std::make_unique<ObjectGroup>();
            LocationObject* first = group->LoadFrom(&location, parcon.root);
            if (first && group->Count() > 0) {
                ObjectGroup* kept = group.release();  // the members keep it
                first->SetPosition(first->GetPosition() + Vector3{3, 0, -2});
                kept->MoveMembers(first);
                first->SetAngle(90);
                kept->RotateMembers(first, 90);
                (void)kept->Text(first);
                BoxSelection& box = EditorBoxSelection(location);
                box.Begin({-50, 0, -50});
                box.Update({50, 0, 50});
                box.MakeGroup();
                if (ObjectGroup* last = first->group) {
                    last->DeleteMembers(&location);
                    delete last;
                }
            }
        }
    } catch (const Exception&) {}
    SetCurrentLocation(nullptr);
    return 0;
}
