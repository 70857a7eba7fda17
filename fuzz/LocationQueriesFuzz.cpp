// Common property lists of arbitrary text applied to placed objects of a generated location, which are then
// moved, filed and placed in half-cells, followed by the location's point and box queries, the nearest walk
// surface, the snap onto the walk area, half-cell placement with fuzzed covered cells, and picks along
// fuzzed segments. The first two bytes give the length of the property text that follows; the rest drives
// the heights, the objects and the queries. A missing value is the parser's fatal error (the engine
// exception).

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FuzzReader.h"
#include "foundation/Exception.h"
#include "foundation/Parcon.h"
#include "location/Location.h"
#include "location/PlacedObject.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/LocationObject.h"
#include "objects/GameObject.h"

namespace {

// A placed object covering the half-cells the input lists, some outside the grid.
class Covering : public LocationObject {
public:
    bool GetCoveredCells(int column, int row, std::vector<CoveredCell>& list, bool, bool) override {
        if (refuse) return false;
        // Kept to 16 bits as the records are: a far offset wraps round to some half-cell number.
        for (const auto& [dc, dr] : offsets)
            list.push_back({static_cast<int16_t>(column + dc), static_cast<int16_t>(row + dr), 0});
        return true;
    }
    std::vector<std::pair<int16_t, int16_t>> offsets;
    bool refuse = false;
};

bool Any(GameObject* /*object*/, void* /*data*/) { return true; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReader in{data, size};
    const size_t textLength = std::min<size_t>(in.Byte() | (in.Byte() << 8), size - std::min(size, size_t{2}));
    std::map<std::string, std::string> files{
        {"props.txt", std::string(reinterpret_cast<const char*>(data) + in.at, textLength)}};
    in.at += textLength;

    // One location for every run, its grid made again (which frees what the run before left): a new one per
    // run would spend most of the run making and clearing the object manager's tables.
    static Location& location = *new Location;
    location.CreateGrid(6, 6, 10, 10, 0.5f);
    for (auto& v : location.Grid().Vertices()) v->position.y = v->basePosition.y = in.Signed(40);
    for (auto& rect : location.Grid().Rects()) {
        rect->UpdateCorners();
        rect->FlagBoundsDirty();
    }
    for (auto* nodes : {&location.Grid().TerrainNodes(), &location.Grid().WalkNodes()})
        for (QuadNode* node : *nodes) node->boundsDirty = 1;
    location.WalkArea().Build(true);
    location.Grid().TerrainTree()->UpdateBounds();
    location.Grid().WalkTree()->UpdateBounds();

    // Two placed objects with the fuzzed common properties, moved and filed.
    std::vector<Covering*> placed;
    try {
        Parcon parcon(MemoryFileOpener(&files));
        const bool parsed = parcon.Parse("props.txt", false);
        for (int i = 0; i < 2; ++i) {
            // As the location reader does: the properties first, then the location's id.
            auto object = std::make_unique<Covering>();
            object->SetLocation(&location);
            ParconCursor at(parcon.root);
            while (parsed && at.Next()) {
                if (!at.IsList()) continue;
                ParconCursor property(at.GetList());
                object->ReadProperty(property, nullptr);
            }
            location.Placed().Add(object.get());
            object->number = object->locationId.Value();
            placed.push_back(object.release());
        }
    } catch (const Exception&) {}
    if (placed.empty()) return 0;
    for (Covering* object : placed) {
        object->PlaceAt({in.Signed(40), in.Signed(20), in.Signed(40)});
        object->SetAngle(in.Signed(360));
        object->Refresh(0);
        object->RegisterInLocation();
        for (int n = in.Byte() % 6; n > 0; --n)
            object->offsets.push_back({static_cast<int16_t>(in.Int()), static_cast<int16_t>(in.Int())});
        object->refuse = in.Byte() == 7;
    }

    std::vector<std::unique_ptr<GameObject>> objects;
    for (int i = 0; i < 3; ++i) {
        objects.push_back(std::make_unique<GameObject>());
        objects.back()->id = GameObjectId(i + 1);
        objects.back()->kind = in.Word();
    }
    const TerrainGrid& grid = location.Grid();
    std::vector<GameObject*> list;
    while (in.More()) {
        const Vector3 a{in.Float(), in.Float(), in.Float()}, b{in.Float(), in.Float(), in.Float()};
        GameObject& object = *objects[in.Byte() % objects.size()];
        location.Filing().AddGameObjectToBuckets(&object, a.x, a.z, b.x, b.z);
        location.Filing().AddGameObjectToRects(&object, a.x, a.z, b.x, b.z);
        int column = 0, row = 0;
        const int index = grid.RectIndexAt(a.x, a.z, &column, &row);
        if (index >= static_cast<int>(grid.Rects().size())) __builtin_trap();
        grid.CellAtPoint(a.x, a.z);
        grid.ObjectBucketAt(b.x, b.z);
        TerrainRect *first = nullptr, *last = nullptr;
        grid.GetRectRange(&first, &last, a.x, a.z, b.x, b.z);
        grid.NearestUpperRect(a);
        location.Queries().HeightAt(a.x, a.z);
        location.Queries().GroundHeightUnderRect(grid.RectAtPoint(b.x, b.z), b.x, b.z);
        list.clear();
        location.Queries().CollectGameObjectsInBox(a, b, list, in.Byte() & 1 ? Any : nullptr, nullptr);
        location.Queries().AlertActorsAround(a, b.x, in.Word(), 0.3f, b.y);
        Vector3 ground;
        TerrainRect* square = nullptr;
        location.Picks().SnapToWalkArea(a, &ground, &square);
        Covering* held = placed[in.Byte() % placed.size()];
        const int cell = static_cast<int>(in.Byte()) - 8;
        if (in.Byte() & 1) location.Picks().RemoveObjectFromCells(held);
        location.Picks().PlaceObjectInCells(held, cell, in.Byte() & 1, nullptr);
        if (in.Byte() == 3) {
            held->classFlags ^= kLocationClassExtended;
            location.Picks().ReplaceExtendedModels();
        }
        held->PlaceAt(b);
        held->UpdateCells();
        Vector3 hit;
        int pickedSquare = -1, vertex = -1, pickedCell = -1;
        if (grid.Pick(a, b, &hit, &pickedSquare, &vertex, &pickedCell, false) &&
            (pickedSquare < 0 || static_cast<size_t>(pickedSquare) >= grid.Rects().size()))
            __builtin_trap();
        float nearest = 1e30f;
        grid.WalkTree()->RayTest(a, b, &hit, &nearest, nullptr, false);
    }
    for (auto& object : objects) {
        location.Filing().RemoveGameObjectFromBuckets(object.get());
        location.Filing().RemoveGameObjectFromRects(object.get());
    }
    for (Covering* object : placed) RemoveObject(location, object, true);
    return 0;
}
