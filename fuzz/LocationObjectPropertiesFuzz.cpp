// Common property lists of "obj" entries under arbitrary text, read into the placed objects of a generated
// location (a model with a box, a model without one, a dev model with its point, a bridge's deck and a plain
// base object); then the editor's moves and turns, tilt, hiding, names, accept-path bits, saved state,
// grouping and registration in buckets and path squares, with the values the first bytes give. What the
// objects write is read back. A missing value is the parser's fatal error (the engine exception).
//
// Input: 24 bytes of actions (FuzzReader), then the Parcon text of the property lists.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "FuzzFolder.h"
#include "FuzzReader.h"
#include "foundation/Exception.h"
#include "foundation/Parcon.h"
#include "location/Location.h"
#include "location_objects/Bridge.h"
#include "location_objects/DevModel.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/LocationModel.h"
#include "location_objects/ObjectGroup.h"
#include "objects/Object3D.h"
#include "platform/files/PathResolver.h"
#include "support/Mdl2Writer.h"
#include "support/PlacedObjectHooks.h"

namespace {

constexpr size_t kActionBytes = 24;

template <class T>
T* Place(Location& location, T* object, const Vector3& at) {
    object->SetLocation(&location);
    object->SetPosition(at);
    AddPlacedObject(&location, object);
    object->Refresh(0);
    return object;
}

// The properties of every list of the root read by each object. The location keeps its objects by id: an
// "_id" read into an object it holds is given back.
void ReadAll(const ParconList* root, const std::vector<LocationObject*>& objects) {
    std::vector<PlacedObjectId> ids;
    for (LocationObject* object : objects) ids.push_back(object->locationId);
    struct GiveIdsBack {
        const std::vector<LocationObject*>& objects;
        const std::vector<PlacedObjectId>& ids;
        ~GiveIdsBack() {
            for (size_t i = 0; i < objects.size(); ++i) objects[i]->locationId = ids[i];
        }
    } giveBack{objects, ids};
    ParconCursor lists(root);
    while (lists.Next()) {
        if (!lists.IsList()) continue;
        for (LocationObject* object : objects) {
            ParconCursor property(lists.GetList());
            std::vector<DevObjectView*> devObjects;
            // Only dev models make dev objects, and they refuse a second one here: a test of the common keys.
            if (property.ListName() && std::string(property.ListName()) == "devObj") continue;
            object->ReadProperty(property, &devObjects);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool installed = [] {
        MakeFuzzGameFolder({});
        InstallPlacedObjectHooks();
        return true;
    }();
    (void)installed;
    FuzzReader in{data, size < kActionBytes ? size : kActionBytes};
    const std::string text(reinterpret_cast<const char*>(data) + in.size, size - in.size);

    Location location;
    location.CreateGrid(8, 8, 10, 10, 0.5f);
    SetCurrentLocation(&location);
    auto* post = new LocationModel;
    post->part.SetModelByName("m\\post.mdl");
    Place(location, post, {5, 0, 5});
    auto* bare = Place(location, new LocationModel, {-15, 0, 5});
    auto* dev = new DevModel;
    dev->SetDevObject(new DevPoint);
    location.DevObjects().Add(dev->pDevObject);
    Place(location, dev, {-5, 0, -15});
    auto* plain = Place(location, new LocationObject, {25, 0, -25});
    auto* bridge = new Bridge;
    bridge->location = &location;
    bridge->deck = new BridgeModel;
    bridge->deck->part.SetModelByName("m\\post.mdl");
    bridge->deck->pBridge = bridge;
    Place(location, bridge->deck, {-25, 0, 25});
    bridge->id = BridgeId{++location.Bridges().nextBridgeId};
    location.Bridges().bridges.emplace_back(bridge);
    const std::vector<LocationObject*> objects{post, bare, dev, plain, bridge->deck};

    std::map<std::string, std::string> files{{"props.txt", text}};
    try {
        Parcon parcon(MemoryFileOpener(&files));
        if (parcon.Parse("props.txt", false)) ReadAll(parcon.root, objects);
        // Some objects in a group, the bridge's deck with them or not.
        auto* group = new ObjectGroup;
        group->AddAll({post, bare, in.Byte() & 1 ? static_cast<LocationObject*>(bridge->deck) : plain});
        for (LocationObject* object : objects) {
            object->LocationObject::controlPath = in.Byte() & 1;
            object->Refresh(0);
            object->MoveX(in.Signed(40));
            object->MoveZ(in.Signed(40));
            object->SetAngleUp(in.Signed(180));
            object->SetAngle(in.Signed(360));
            object->RotateStep(in.Int());
            object->AddToAcceptPath(in.Word());
            object->SubFromAcceptPath(in.Word());
            (void)object->UpdateCells();
            object->SetHidden(in.Byte() & 1);
            object->PlaceAt({in.Signed(80), in.Signed(10), in.Signed(80)});
            (void)object->CanGroupWith();
            object->SetName(in.Text().c_str());
            object->SetHidden(false);
            if (std::unique_ptr<S_OBJ> record = object->NewStateRecord()) {
                object->SaveState(*record);
                object->ResetState();
                object->RestoreState(*record);
            }
            object->ResetMove();
            object->Refresh(0);
        }
        // Written back and read again.
        std::string written;
        for (LocationObject* object : objects) object->WriteProperties(written);
        std::map<std::string, std::string> back{{"back.txt", written}};
        Parcon again(MemoryFileOpener(&back));
        if (again.Parse("back.txt", false)) ReadAll(again.root, {plain});
        (void)group->FindObjectByKindName(kLocationClassModel, in.Byte() & 1 ? nullptr : "a");
        RemoveObject(location, post, true);
    } catch (const Exception&) {}
    location.Free();
    SetCurrentLocation(nullptr);
    return 0;
}
