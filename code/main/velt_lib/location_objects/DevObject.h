#pragma once
// Developer objects: named points, teleports, areas, light points... placed by level designers. Each is shown
// by a developer model (a placed model with class flag 0x10), whose name and position are the object's; the
// location keeps them in its developer-object list. First form: kinds, the model and the position.

#include <string>
#include <vector>

#include "location/DevObjectView.h"

class LocationObject;
class ParconCursor;

class DevObject : public DevObjectView {
public:
    explicit DevObject(uint32_t kind = 0) { kindFlags = kind; }

    Vector3 GetPosition() const override;
    const char* GetName() const override;
    void SetName(const char* name) override;

    LocationObject* pModel = nullptr;  // the developer model showing it

    // The devObj section of the model's "obj" entry, and what groups take of the object.
    // Its model no longer shows it (the location frees its dev objects before its models).
    ~DevObject() override;
    virtual const char* GetClassName() const { return "BASE_OBJECT"; }
    // The own lines of the devObj section, each beginning with two blanks.
    virtual void Write(std::string& text) const;
    // One list of the devObj section (cursor on its key); false for a key the kind does not know.
    virtual bool ReadProperty(ParconCursor& cursor);
    // Every list after the cursor goes to ReadProperty; unknown keys are passed over.
    void ReadProperties(ParconCursor& cursor);
    // The model that selections and groups take for the object: its own.
    virtual LocationObject* GetModel() const { return pModel; }
    // The models of the object's further parts.
    virtual void CollectParts(std::vector<LocationObject*>& /*list*/) {}
};

class DevPoint : public DevObject {
public:
    DevPoint() : DevObject(kDevPoint) {}
    const char* GetClassName() const override { return "POINT"; }
};

// A new dev object of the type name ("BASE_OBJECT", "POINT", "AREA", "AREA_POINT", compared exactly), or null.
DevObject* CreateDevObject(const char* typeName);
