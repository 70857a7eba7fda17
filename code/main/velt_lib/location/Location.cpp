#include "location/Location.h"

#include <cstring>

#include "foundation/PtrArray.h"
#include "objects/GameObject.h"

Location* currentLocation = nullptr;
GoList* goList = nullptr;

Location::Location() : goList(std::make_unique<GoList>()) { goList->location = this; }

Location::~Location() {
    if (currentLocation == this) SetCurrentLocation(nullptr);
    // The objects go first: their unloads still reach the location.
    goList->Clear();
    placedObjects.clear();
}

int32_t Location::AddObject(SceneObject* object) {
    if (!object) return 0;
    object->location = this;
    placedObjects.emplace_back(object);
    return nextObjectId++;
}

void Location::DetachGameObject(GameObject* object) {
    if (!object) return;
    if (currentObject == object) currentObject = nullptr;
    RemoveGameObjectFromBuckets(object);
    RemoveGameObjectFromRects(object);
    object->location = nullptr;
}

namespace {

// A walker on flat ground: it never stands on a walk triangle.
class FlatWalker : public WalkerView {
public:
    void Reset() override {}
    void ClearTriangle() override {}
    bool Triangle(int32_t* /*reserved*/, Vector3* /*corners*/) const override { return false; }
};

void FileRecord(std::vector<Location::GridRecord>& records, GameObject* object, float x0, float z0, float x1,
                float z1) {
    for (Location::GridRecord& record : records) {
        if (record.object == object) {
            record = {object, x0, z0, x1, z1};
            return;
        }
    }
    records.push_back({object, x0, z0, x1, z1});
}

}  // namespace

bool Location::DropPoint(const Vector3& point, WalkerView* walker) {
    if (walker) walker->position = {point.x, 0, point.z};
    return walker != nullptr;
}

bool Location::DropOnGround(const Vector3& point, Vector3* out) {
    if (out) *out = {point.x, 0, point.z};
    return true;
}

float Location::SurfaceHeightAt(float /*x*/, float /*z*/) const { return 0.0f; }

WalkerView* Location::NewWalker() {
    walkers.push_back(std::make_unique<FlatWalker>());
    return walkers.back().get();
}

void Location::DeleteWalker(WalkerView* walker) {
    std::erase_if(walkers, [walker](const std::unique_ptr<WalkerView>& w) { return w.get() == walker; });
}

void Location::AddGameObjectToBuckets(GameObject* object, float x0, float z0, float x1, float z1) {
    FileRecord(bucketRecords, object, x0, z0, x1, z1);
}

void Location::AddGameObjectToRects(GameObject* object, float x0, float z0, float x1, float z1) {
    FileRecord(rectRecords, object, x0, z0, x1, z1);
}

void Location::RemoveGameObjectFromBuckets(GameObject* object) {
    std::erase_if(bucketRecords, [object](const GridRecord& r) { return r.object == object; });
}

void Location::RemoveGameObjectFromRects(GameObject* object) {
    std::erase_if(rectRecords, [object](const GridRecord& r) { return r.object == object; });
}

void Location::Update(bool paused) { goList->UpdateAll(paused); }

void SetCurrentLocation(Location* location) {
    currentLocation = location;
    goList = location ? location->goList.get() : nullptr;
}

Vector3 Location::DefaultLightDir() {
    Vector3 light{0.9f, -1, 0.9f};
    light.Normalize();
    return light;
}

uint8_t Location::ForceAlphaLevel(const char* name) const {
    if (!name) return 0;
    if (std::strcmp(name, "FORCE_ALPHA_LO") == 0) return forceAlphaLo;
    if (std::strcmp(name, "FORCE_ALPHA_HI") == 0) return forceAlphaHi;
    if (std::strcmp(name, "FORCE_ALPHA_VHI") == 0) return forceAlphaVhi;
    return 0;
}

RayTestable* Location::RayTestObjects(const PtrArray* objects, const Vector3& start, const Vector3& end, Vector3* hit,
                                      float* distance, bool shadowTest, const void* skip) const {
    if (!objects) return nullptr;
    float limit = distance ? *distance : 1e9f;
    RayTestable* nearest = nullptr;
    for (int i = 0; i < objects->count; ++i) {
        auto* object = static_cast<RayTestable*>((*objects)[i]);
        if (!object || (shadowTest && !object->CastsShadow())) continue;
        if (object->RayTest(start, end, hit, &limit, skip)) nearest = object;
    }
    if (nearest && distance) *distance = limit;
    return nearest;
}

bool Location::RayTestObjects(const PtrArray* objects, const Vector3& start, const Vector3& end,
                              const void* skip) const {
    float distance = 1e9f;
    return RayTestObjects(objects, start, end, nullptr, &distance, true, skip) != nullptr;
}

// The terrain tree comes with the grid; until then nothing of the terrain stands in the sun's way.
bool Location::RayToLight(const Vector3& /*start*/) const { return false; }

void InstallLocationModelHooks() {
    staticModelHooks.currentLocation = []() -> ModelLocation* { return currentLocation; };
}
