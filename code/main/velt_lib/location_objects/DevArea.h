#pragma once
// The AREA dev object, a polygon of corner points on the ground, and its corners (AREA_POINT), each shown by a
// dev model of its own. In the location text the area keeps its corners as the ids of their dev models
// ("points"); once every object of the file is read, those ids are resolved into corners (SetPoint).

#include <cstdint>
#include <string>
#include <vector>

#include "location_objects/DevModel.h"

class DevAreaPoint;

class DevArea : public DevObject {
public:
    DevArea() : DevObject(kDevArea) {}
    ~DevArea() override;

    const char* GetClassName() const override { return "AREA"; }
    void Write(std::string& text) const override;
    bool ReadProperty(ParconCursor& cursor) override;
    // The dev models of the corners that are set.
    void CollectParts(std::vector<LocationObject*>& list) override;
    // Forgets the corners (without touching them).
    void OnDetach();
    // The corner of that number; an index outside the corners read is ignored.
    void SetPoint(DevAreaPoint* corner, int index);
    // Resolves the point ids read from a file among the objects read with it: a corner whose id names no dev
    // model of an area point stays unset.
    void ResolvePoints(const std::vector<LocationObject*>& objects);

    std::vector<int32_t> pointIds;       // as read, until resolved
    std::vector<DevAreaPoint*> corners;  // null: a corner that could not be resolved
    std::string pointFileName;
    std::string actionFileName;
    Vector3 lastPosition;
    bool polygonDirty = true;
};

class DevAreaPoint : public DevObject {
public:
    DevAreaPoint() : DevObject(kDevAreaPoint) {}
    ~DevAreaPoint() override;

    const char* GetClassName() const override { return "AREA_POINT"; }
    // The area's model when the point belongs to an area that has one, so that selections take the area.
    LocationObject* GetModel() const override;
    void OnDetach() { pArea = nullptr; }

    DevArea* pArea = nullptr;
};
