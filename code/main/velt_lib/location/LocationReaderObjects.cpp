// The location text's placed objects: their "obj" entries with the records they keep in the baked-light
// file, the bridges, the groups and the half-cells' links, read and written.

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>

#include "foundation/Exception.h"
#include "foundation/Log.h"
#include "foundation/Parcon.h"
#include "foundation/Paths.h"
#include "location/BridgeView.h"
#include "location/DevObjectRegistry.h"
#include "location/LightFile.h"
#include "location/LocationBridges.h"
#include "location/LocationFileSite.h"
#include "location/LocationFiles.h"
#include "location/LocationHooks.h"
#include "location/LocationReader.h"
#include "location/PlacedObject.h"
#include "location/PlacedObjectFactory.h"
#include "location/PlacedObjects.h"
#include "location/TerrainGrid.h"
#include "models/ModelPart.h"

namespace {

// The object read with that file id, or null for an id below 1.
PlacedObject* FindByLoadId(const std::vector<PlacedObject*>& objects, int id) {
    if (id < 1) return nullptr;
    for (PlacedObject* object : objects)
        if (object->loadId == id) return object;
    return nullptr;
}

// Whether the class of the type keeps a block in the light file for this object: never a dev model's.
bool KeepsLightBlock(const PlacedObjectType& type, const PlacedObject* object) {
    return type.colRecord == ColRecord::kBakedLight && !(object && object->IsDevModel());
}

// The object's box meets the location's ground in x and z, or its class keeps it anywhere (an object
// without a box is kept). The box is taken facing along the object's heading, as a saved entry stands when
// read again (the tilt comes at the refresh): a load and a reload of what it saves keep the same objects.
bool KeptOnGround(PlacedObject& object, const TerrainGrid& grid) {
    object.FaceHeading();
    object.UpdateCells();
    float minimum[2], maximum[2];
    if (!object.IsRemovedOutOfTrn() || !object.BoxRect(minimum, maximum)) return true;
    return grid.BoundsMax().x >= minimum[0] && grid.BoundsMin().x <= maximum[0] && grid.BoundsMax().z >= minimum[1] &&
           grid.BoundsMin().z <= maximum[1];
}

// The object's creation arguments, written and read by a new object of its class, come back the same.
bool CreationArgsReadBack(const PlacedObject& object, TerrainSite* location) {
    const std::string args = object.GetCreateArgs();
    // A line break ends a quoted name wherever it stands.
    if (args.find_first_of("\r\n") != std::string::npos) return false;
    std::map<std::string, std::string> files{{"args", "(init " + args + ")"}};
    Parcon parcon(MemoryFileOpener(&files));
    if (!parcon.Parse("args", false) || !parcon.root || parcon.root->Count() != 2 ||
        (*parcon.root)[1].type != kParconList)
        return false;
    std::unique_ptr<PlacedObject> copy(placedObjectFactory.Create(object.GetClassName()));
    if (!copy) {
        // A class never made from a file (a script's camera model) is dropped on reading, its light block
        // with it: what follows keeps its place.
        const PlacedObjectType* type = placedObjectFactory.Find(object.GetClassName());
        return type && !type->create;
    }
    copy->SetLocation(location);
    ParconCursor cursor((*parcon.root)[1].list);
    try {
        // A class that makes nothing from no arguments (a bare moving effect) is dropped when read, as the
        // format always did; that loses nothing that follows, so it does not stop the save.
        if (!copy->CreateFromArgs(cursor)) return args.empty();
    } catch (const Exception&) {
        return false;
    }
    return copy->GetCreateArgs() == args;
}

// A number written as "nan" or "inf" (a placement that overflowed) reads back as another number.
bool HoldsNonFiniteNumber(const std::string& text) {
    bool quoted = false;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : ' ';
        if (c == '"') quoted = !quoted;
        if (quoted || !(c == ' ' || c == '\n' || c == ')' || c == '(')) continue;
        const std::string word = text.substr(start, i - start);
        if (word == "nan" || word == "-nan" || word == "inf" || word == "-inf") return true;
        start = i + 1;
    }
    return false;
}

// The entry reads back as the reader cuts its lines: every quoted text ends on its own line with nothing the
// reader takes otherwise (a line break, an escaped quote, a backslash before the closing quote would carry it
// past its end and swallow the entries after it), no line holds more than the one quoted text an entry's line
// is written with (more quotes: a text held a quote and would read back cut in pieces), no comment sign or
// NUL outside them, no line longer than the reader takes.
bool LinesReadBack(const std::string& entry) {
    constexpr size_t kLongest = Parcon::kLineLimit - 2;
    bool quoted = false;
    size_t lineStart = 0;
    int quotes = 0;
    for (size_t i = 0; i < entry.size(); ++i) {
        const char c = entry[i];
        if (c == '\0') return false;
        if (c == '\n') {
            if (quoted || i - lineStart > kLongest) return false;
            lineStart = i + 1;
            quotes = 0;
        } else if (quoted && c == '\\' && i + 1 < entry.size() && entry[i + 1] == '"') {
            return false;
        } else if (c == '"') {
            quoted = !quoted;
            if (++quotes > 2) return false;
        } else if (!quoted && c == '#') {
            return false;
        }
    }
    return !quoted && entry.size() - lineStart <= kLongest;
}

}  // namespace

LocationReader::~LocationReader() {
    // Left over only when the read ended early: nothing of it joins the location.
    for (BridgeView* bridge : bridges) {
        bridge->Detach();
        delete bridge;
    }
    for (PlacedObject* object : objects) delete object;
}

void LocationReader::ReadObject(ParconCursor& cursor) {
    // The class name tells what the light file holds for the entry, whether an object comes of it or not.
    ParconCursor peek = cursor;
    const char* typeName = peek.NextString(false, nullptr);
    const PlacedObjectType* type = typeName ? placedObjectFactory.Find(typeName) : nullptr;
    if (!type) {
        // Its record's length is unknown: nothing after it in the light file can be placed.
        entryDetail = FormatText(" of class %s", typeName ? typeName : "(none)");
        col.Stop(EntryName().c_str(), "its class is unknown");
        Reject("unknown class");
        return;
    }
    const size_t devObjectsBefore = devObjects.size();
    std::unique_ptr<PlacedObject> object(location.Placed().CreateObjectFromEntry(cursor, &devObjects));
    if (KeepsLightBlock(*type, object.get()) && !col.Stopped()) {
        LightBlock block;
        // An entry that made no object still passes over its block, so the next object reads its own.
        if (col.ReadBlock(&block, EntryName().c_str()) && object) {
            if (auto* holder = dynamic_cast<BakedLightHolder*>(object.get())) holder->TakeBakedLight(std::move(block));
        }
    }
    if (!object) return;
    if (state) LocationFiles::ApplyStaticRecord(object.get(), *state);
    if (!KeptOnGround(*object, location.Grid())) {
        // A dev model off the ground takes the dev object its entry made with it.
        devObjects.erase(devObjects.begin() + static_cast<std::ptrdiff_t>(devObjectsBefore), devObjects.end());
        return;
    }
    objects.push_back(object.release());
}

BridgeView* LocationReader::FindBridgeById(int id, size_t* index) const {
    for (size_t i = 0; i < bridges.size(); ++i) {
        if (bridges[i]->id.Value() != id) continue;
        if (index) *index = i;
        return bridges[i];
    }
    return nullptr;
}

void LocationReader::DropBridge(size_t index) {
    BridgeView* bridge = bridges[index];
    // Half-cells and squares read before may already name it.
    for (auto& cell : location.Grid().Cells())
        if (cell->bridge == bridge) cell->bridge = nullptr;
    for (auto& rect : location.Grid().Rects())
        if (rect->Cover() == bridge) {
            rect->SetCover(nullptr, 0);
        }
    bridges.erase(bridges.begin() + static_cast<std::ptrdiff_t>(index));
    bridge->Detach();
    delete bridge;
}

void LocationReader::ReadBridge(ParconCursor& cursor) {
    if (BridgeView* bridge = location.Placed().CreateBridgeFromEntry(cursor, objects)) bridges.push_back(bridge);
}

void LocationReader::ReadGroup(ParconCursor& cursor) {
    std::vector<PlacedObject*> members;
    while (cursor.Next()) {
        if (cursor.IsList()) continue;
        ParconCursor value = cursor;
        --value.index;
        PlacedObject* found = FindByLoadId(objects, value.NextInt(true, 0));
        if (found && std::find(members.begin(), members.end(), found) == members.end()) members.push_back(found);
    }
    if (!members.empty() && locationLoadHooks.makeGroup) locationLoadHooks.makeGroup(members);
}

void LocationReader::ReadCellLinks(ParconCursor& cursor) {
    const int index = cursor.NextInt(true, 0);
    int ground[LocationFiles::kMaxCellIds], over[LocationFiles::kMaxCellIds];
    for (int i = 0; i < cellGroundIds; ++i) ground[i] = cursor.NextInt(true, 0);
    for (int i = 0; i < cellOverIds; ++i) over[i] = cursor.NextInt(true, 0);
    const int bridgeId = cursor.NextInt(true, 0);
    auto& cells = location.Grid().Cells();
    if (index < 0 || static_cast<size_t>(index) >= cells.size()) {
        Reject("the half-cell index is outside the grid");
        return;
    }
    TerrainCell& cell = *cells[static_cast<size_t>(index)];
    for (int k = 0; k < TerrainCell::kMaxVertexObjects; ++k)
        cell.vertexObjects[k] = k < cellGroundIds ? FindByLoadId(objects, ground[k]) : nullptr;
    for (int k = 0; k < TerrainCell::kMaxOverObjects; ++k)
        cell.overObjects[k] = k < cellOverIds ? FindByLoadId(objects, over[k]) : nullptr;
    size_t bridgeIndex = 0;
    BridgeView* bridge = bridgeId > 0 ? FindBridgeById(bridgeId, &bridgeIndex) : nullptr;
    cell.bridge = nullptr;
    if (!bridge) return;
    const ModelPart* deck = bridge->DeckPart();
    bool inside = false;
    if (deck) {
        Vector3 lo = deck->corners[0], hi = deck->corners[0];
        for (const Vector3& corner : deck->corners) {
            lo = {std::min(lo.x, corner.x), std::min(lo.y, corner.y), std::min(lo.z, corner.z)};
            hi = {std::max(hi.x, corner.x), std::max(hi.y, corner.y), std::max(hi.z, corner.z)};
        }
        inside = cell.centre.x >= lo.x && cell.centre.x <= hi.x && cell.centre.z >= lo.z && cell.centre.z <= hi.z;
    }
    if (!inside) {
        DropBridge(bridgeIndex);
        return;
    }
    cell.bridge = bridge;
}

void LocationReader::AddObjectsRead() {
    // Ids count from 1 in file order (the writer writes the dev models first, so a saved location keeps
    // its ids); the id an object carried in the file stays its load id.
    std::vector<PlacedObject*> taken;
    taken.swap(objects);
    // A bridge part no bridge entry claimed stands for nothing: it goes, and no half-cell keeps it.
    if (locationLoadHooks.claimedByBridge) {
        std::erase_if(taken, [this](PlacedObject* object) {
            if (!(object->classFlags & kLocationClassBridgePart) || locationLoadHooks.claimedByBridge(object))
                return false;
            for (auto& cell : location.Grid().Cells()) {
                for (SceneObject*& slot : cell->vertexObjects)
                    if (slot == object) slot = nullptr;
                for (SceneObject*& slot : cell->overObjects)
                    if (slot == object) slot = nullptr;
            }
            delete object;
            return true;
        });
    }
    // Areas find their corners while the objects still carry the ids of the file; joining renumbers them.
    for (DevObjectView* dev : devObjects) dev->ResolveFileIds(taken);
    // An object is filed in the buckets the view culls by its number, which it has only once added: filed
    // as it was read, it would stay out of every bucket and never be drawn.
    for (PlacedObject* object : taken) {
        location.Placed().Add(object);
        if (!object->IsDevModel()) object->UpdateCells();
    }
    for (DevObjectView* dev : devObjects) location.DevObjects().Add(dev);
    devObjects.clear();
    location.Placed().SortByName();
    std::vector<BridgeView*> joined;
    joined.swap(bridges);
    // Bridge ids count from 1 in file order too; the half-cells and squares keep the bridges they name.
    LocationBridges& owned = location.Bridges();
    for (BridgeView* bridge : joined) {
        bridge->location = &location;
        bridge->id = BridgeId{++owned.nextBridgeId};
        owned.bridges.emplace_back(bridge);
    }
}

bool AppendPlacedObjectEntries(LocationFileSite& location, std::string& trn, std::string& col) {
    // An entry that would read back otherwise (creation arguments with a name holding a quote or a line break,
    // or ending in a backslash; a property text the same, as a file name read up to the end of its line; a
    // number that is no number) would shift or lose what follows: such a location is not saved.
    auto refused = [&location](const PlacedObject* object) {
        std::string entry;
        PlacedObjects::WriteObjectEntry(entry, object);
        if (CreationArgsReadBack(*object, &location) && !HoldsNonFiniteNumber(entry) && LinesReadBack(entry))
            return false;
        if (appLog)
            appLog->Printf("Location not saved: the entry of object %d (%s) would not read back\n",
                           object->locationId.Value(), object->GetClassName());
        return true;
    };
    for (const auto* list : {&location.Placed().devModels, &location.Placed().objects})
        for (const PlacedObject* object : *list)
            if (refused(object)) return false;
    for (const auto& bridge : location.Bridges().bridges) {
        if (bridge->definition && bridge->definition->path.find_first_of("\r\n\"") != std::string::npos) {
            if (appLog)
                appLog->Printf("Location not saved: bridge %d has a definition name that would not read back\n",
                               bridge->id.Value());
            return false;
        }
    }
    std::vector<const void*> groups;
    auto noteGroup = [&](const PlacedObject* object) {
        const void* group = locationLoadHooks.groupOf ? locationLoadHooks.groupOf(object) : nullptr;
        if (group && std::find(groups.begin(), groups.end(), group) == groups.end()) groups.push_back(group);
    };
    bool any = false;
    // Dev models first, without light records: they keep none.
    for (const PlacedObject* object : location.Placed().devModels) {
        PlacedObjects::WriteObjectEntry(trn, object);
        noteGroup(object);
        any = true;
    }
    for (const PlacedObject* object : location.Placed().objects) {
        const PlacedObjectType* type = placedObjectFactory.Find(object->GetClassName());
        // A class the reader would not know is left out: its entry would end the reading of the light file.
        if (!type || !type->create) continue;
        PlacedObjects::WriteObjectEntry(trn, object);
        if (KeepsLightBlock(*type, object)) {
            const auto* holder = dynamic_cast<const BakedLightHolder*>(object);
            AppendLightBlock(col, holder ? holder->BakedLight() : nullptr);
        }
        noteGroup(object);
        any = true;
    }
    if (any) trn += "\n\n";
    const auto& bridges = location.Bridges().bridges;
    for (const auto& bridge : bridges) PlacedObjects::WriteBridgeEntry(trn, bridge.get(), true);
    if (!bridges.empty()) trn += "\n\n";
    for (const void* group : groups) {
        trn += "(gr";
        std::vector<const PlacedObject*> members;
        if (locationLoadHooks.groupMembers) locationLoadHooks.groupMembers(group, &members);
        // In the order of the ids written: a group made while its members' ids were still those of the
        // file keeps that order, which the next load would not give back.
        std::sort(members.begin(), members.end(), [](const PlacedObject* a, const PlacedObject* b) {
            return a->locationId.Value() < b->locationId.Value();
        });
        for (const PlacedObject* member : members) trn += FormatText(" %d", member->locationId.Value());
        trn += ")\n";
    }
    if (!groups.empty()) trn += "\n\n";
    return true;
}

void AppendCellLinks(const LocationFileSite& location, std::string& trn) {
    auto idOf = [](const SceneObject* object) {
        const auto* placed = dynamic_cast<const PlacedObject*>(object);
        return placed ? placed->locationId.Value() : 0;
    };
    const auto& cells = location.Grid().Cells();
    for (size_t i = 0; i < cells.size(); ++i) {
        const TerrainCell& cell = *cells[i];
        bool any = cell.bridge != nullptr;
        for (const SceneObject* object : cell.vertexObjects) any = any || object;
        for (const SceneObject* object : cell.overObjects) any = any || object;
        if (!any) continue;
        trn += FormatText("(oVert %zu", i);
        for (const SceneObject* object : cell.vertexObjects) trn += FormatText(" %d", idOf(object));
        for (const SceneObject* object : cell.overObjects) trn += FormatText(" %d", idOf(object));
        trn += FormatText(" %d)\n", cell.bridge ? cell.bridge->id.Value() : 0);
    }
    trn += "\n\n";
}
