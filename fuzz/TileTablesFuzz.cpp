// The location's tables and registries as the location files fill them: model tiles, texture records and
// ground types of fuzzed integers (any int, as a file may hold), lookups of squares of any corner values, and
// placed objects added, renamed, removed and sorted by fuzzed camera distances (NaN and infinities too).
// Each input is a list of operations: one byte picks the operation, the bytes after it its arguments.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzReader.h"
#include "location/Location.h"
#include "location/PlacedObject.h"

namespace {

using Reader = FuzzReader;

class FuzzObject : public PlacedObject {
public:
    bool CastsShadow() const override { return false; }
    bool RayTest(const Vector3&, const Vector3&, Vector3*, float*, const void*) override { return false; }
    void UpdateCameraDistance(const Vector3& /*eye*/) override { cameraDistance = distance; }
    float distance = 0;
};

class FuzzLocation : public Location {
public:
    FuzzLocation() { editorSwitch = &editor; }
    uint8_t editor = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    // One location for the whole run: making one costs more than most inputs.
    static FuzzLocation& location = *new FuzzLocation;
    location.editor = false;
    std::vector<FuzzObject*> made;  // every object added once, held or handed back
    while (in.More()) {
        switch (in.Byte() % 10) {
        case 0: {
            std::string mesh = in.Text(), map = in.Text();
            int set = in.Int(), c[4] = {in.Int(), in.Int(), in.Int(), in.Int()};
            location.Tiles().AddModelTile(mesh.c_str(), set, c[0], c[1], c[2], c[3], in.Int(), in.Int(), in.Int(),
                                          map.c_str());
            break;
        }
        case 1: {
            std::string name = in.Text();
            int c[4] = {in.Int(), in.Int(), in.Int(), in.Int()};
            location.Tiles().AddTextureRecord(name.c_str(), c[0], c[1], c[2], c[3], in.Int());
            break;
        }
        case 2: {
            std::string name = in.Text();
            location.Tiles().AddGroundType(in.Int(), in.Byte() & 1 ? name.c_str() : nullptr, in.Int());
            break;
        }
        case 3: {
            int set = in.Int(), c[4] = {in.Int(), in.Int(), in.Int(), in.Int()}, rotation = -1;
            const ModelTile* tile =
                location.Tiles().FindModelTile(set, c[0], c[1], c[2], c[3], in.Byte() & 1, &rotation);
            if (tile && (rotation < 0 || rotation > 3)) __builtin_trap();
            break;
        }
        case 4: {
            int c[4] = {in.Int(), in.Int(), in.Int(), in.Int()}, rotation = -1;
            float uv[8];
            const TextureEntry* current = nullptr;
            if (int count = location.Tiles().textureRecords.Count(); count > 0 && (in.Byte() & 1))
                current = location.Tiles().textureRecords[in.Byte() % count].texture;
            const TextureRecord* record =
                location.Tiles().ChooseRectTexture(c[0], c[1], c[2], c[3], uv, &rotation, current, in.Byte() & 1);
            if (record && (rotation < 0 || rotation > 3)) __builtin_trap();
            break;
        }
        case 5: {
            int key = in.Int();
            location.Tiles().FindGroundType(key);
            location.Tiles().GroundTypeFor(key);
            break;
        }
        case 6: {
            std::string name = in.Text();
            location.Tiles().AddTextureGroup(name.c_str(), in.Int(), in.Byte() & 1);
            break;
        }
        case 7: {
            // A new object, or one made before (held, removed or deleted objects are not reused).
            auto* object = new FuzzObject;
            object->distance = in.Float();
            object->hidden = in.Byte() & 1;
            if (in.Byte() & 1) object->classFlags |= kLocationClassDevModel;
            std::string name = in.Text();
            object->SetName(name.c_str());
            if (!location.Placed().Add(object)) {
                delete object;
                break;
            }
            made.push_back(object);
            // A second add of a held object is refused; one handed back comes in again.
            if (in.Byte() & 1) location.Placed().Add(made[in.Byte() % made.size()]);
            break;
        }
        case 8: {
            int id = in.Int();
            bool remove = in.Byte() & 1;
            std::string name = in.Text();
            if (PlacedObject* object = location.Placed().Find(PlacedObjectId{id}))
                location.Placed().Rename(object, name.c_str());
            location.Placed().FindByName(name.c_str());
            // Objects handed back stay owned by the list of made ones and are deleted with it.
            if (remove) location.Placed().RemoveById(PlacedObjectId{id}, false);
            break;
        }
        default: {
            location.Placed().renderListDirty = 1;
            location.editor = in.Byte() & 1;
            location.Placed().RebuildRenderList();
            for (size_t i = 1; i < location.Placed().renderList.size(); ++i)
                if (location.Placed().renderList[i - 1]->cameraDistance <
                    location.Placed().renderList[i]->cameraDistance)
                    __builtin_trap();
            break;
        }
        }
    }
    // The location deletes what it holds; the objects handed back are the caller's.
    std::vector<FuzzObject*> handedBack;
    for (FuzzObject* object : made)
        if (location.Placed().Find(object->locationId) != object) handedBack.push_back(object);
    // What Free does to the registries and tables (the whole of it costs more than most inputs).
    location.Placed().ClearCells();
    location.Placed().Free();
    location.FreeTileTables();
    location.Tiles().textureGroups.Free();
    location.Placed().nextObjectId = 0;
    location.Placed().renderListDirty = 1;
    for (FuzzObject* object : handedBack) delete object;
    return 0;
}
