#pragma once
// Developer objects (points, areas and their corners...) and the dev model (DEV_MODEL) that shows, places and
// saves each of them: in the location text a dev object is the "devObj" section of its dev model's "obj" entry.
// The dev model owns its dev object; the location lists the dev objects it was given (AddDevObject).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Math3D.h"
#include "location_objects/LocationModel.h"

class DevModel;

// The kind bits; each kind sets exactly its own.
enum DevObjectKind : uint32_t {
    kDevPoint = 0x1,
    kDevArea = 0x8,
    kDevAreaPoint = 0x10,
};

class DevObject {
public:
    DevObject() = default;
    virtual ~DevObject();
    DevObject(const DevObject&) = delete;
    DevObject& operator=(const DevObject&) = delete;

    virtual const char* GetClassName() const { return "BASE_OBJECT"; }
    // The own lines of the devObj section, each beginning with two blanks.
    virtual void Write(std::string& text) const;
    // One list of the devObj section (cursor on its key); false for a key the kind does not know.
    virtual bool ReadProperty(ParconCursor& cursor);
    // Every list after the cursor goes to ReadProperty; unknown keys are passed over.
    void ReadProperties(ParconCursor& cursor);
    // The model that selections and groups take for the object: its own.
    virtual LocationObject* GetModel() const;
    // The models of the object's further parts.
    virtual void CollectParts(std::vector<LocationObject*>& /*list*/) {}
    virtual void OnDetach() {}
    // The position of the object's model; (0, 0, 0) without one.
    Vector3 GetPosition() const;

    int32_t id = 0;
    uint32_t kindFlags = 0;
    Location* pLocation = nullptr;
    DevModel* pModel = nullptr;
};

class DevPoint : public DevObject {
public:
    DevPoint() { kindFlags |= kDevPoint; }
    const char* GetClassName() const override { return "POINT"; }
};

// A new dev object of the type name ("BASE_OBJECT", "POINT", "AREA", "AREA_POINT", compared exactly), or null.
DevObject* CreateDevObject(const char* typeName);
// Gives the dev object the location's next dev id and the location, and lists it there.
void AddDevObject(Location* location, DevObject* object);

class DevModel : public LocationModel {
public:
    DevModel() {
        classFlags |= kLocationClassDevModel | 1;
        fadeAlpha = 255;
        castShadow = false;
    }
    ~DevModel() override;

    const char* GetClassName() const override { return "DEV_MODEL"; }
    void WriteProperties(std::string& text) const override;
    bool ReadProperty(ParconCursor& cursor, std::vector<DevObject*>* devObjects) override;
    LocationObject* GetRootObject() override;
    void CollectParts(std::vector<LocationObject*>& list) override;
    // Dev models are in no object bucket.
    void RegisterInLocation() override {}

    std::unique_ptr<DevObject> pDevObject;
};
