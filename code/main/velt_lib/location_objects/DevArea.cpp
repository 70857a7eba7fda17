#include "location_objects/DevArea.h"

#include <algorithm>
#include <cstring>

#include "foundation/Parcon.h"
#include "foundation/Paths.h"
#include "location_objects/LocationEntries.h"

DevArea::~DevArea() {
    for (DevAreaPoint* corner : corners)
        if (corner) corner->pArea = nullptr;
}

void DevArea::Write(std::string& text) const {
    DevObject::Write(text);
    if (!pointFileName.empty()) text += FormatText("  (pointFileName \"%s\")\n", pointFileName.c_str());
    if (!actionFileName.empty()) text += FormatText("  (actionFileName \"%s\")\n", actionFileName.c_str());
    text += "  (points";
    for (const DevAreaPoint* corner : corners)
        if (corner && corner->pModel) text += FormatText(" %d", corner->pModel->locationId.Value());
    text += ")\n";
}

bool DevArea::ReadProperty(ParconCursor& cursor) {
    const char* key = cursor.ListName();
    if (!key) return false;
    ParconCursor& values = cursor;
    if (std::strcmp(key, "pointFileName") == 0) {
        pointFileName = values.NextString(true, "");
    } else if (std::strcmp(key, "actionFileName") == 0) {
        actionFileName = values.NextString(true, "");
    } else if (std::strcmp(key, "points") == 0) {
        for (DevAreaPoint* corner : corners)
            if (corner) corner->pArea = nullptr;
        corners.clear();
        pointIds.clear();
        while (values.HasNextValue()) pointIds.push_back(values.NextInt(true, 0));
    } else {
        return DevObject::ReadProperty(cursor);
    }
    return true;
}

void DevArea::CollectParts(std::vector<LocationObject*>& list) {
    for (DevAreaPoint* corner : corners)
        if (corner && corner->pModel) list.push_back(corner->pModel);
}

void DevArea::OnDetach() {
    for (DevAreaPoint* corner : corners)
        if (corner) corner->pArea = nullptr;
    corners.clear();
}

void DevArea::SetPoint(DevAreaPoint* corner, int index) {
    if (!corner || index < 0 || index >= static_cast<int>(corners.size())) return;
    // A corner belongs to one area: another area that named it (a hand-edited file) lets it go.
    if (corner->pArea && corner->pArea != this)
        std::replace(corner->pArea->corners.begin(), corner->pArea->corners.end(), corner,
                     static_cast<DevAreaPoint*>(nullptr));
    if (DevAreaPoint* old = corners[static_cast<size_t>(index)];
        old && old != corner && std::count(corners.begin(), corners.end(), old) == 1)
        old->pArea = nullptr;
    corner->pArea = this;
    corners[static_cast<size_t>(index)] = corner;
    polygonDirty = true;
}

void DevArea::ResolvePoints(const std::vector<LocationObject*>& objects) {
    lastPosition = GetPosition();
    corners.assign(pointIds.size(), nullptr);
    for (size_t i = 0; i < pointIds.size(); ++i) {
        auto* model = dynamic_cast<DevModel*>(FindObjectInList(objects, PlacedObjectId{pointIds[i]}));
        auto* corner = model ? dynamic_cast<DevAreaPoint*>(model->pDevObject) : nullptr;
        // An id that names no corner point of the file (a hand-edited file) leaves the corner unset.
        if (corner) SetPoint(corner, static_cast<int>(i));
    }
    pointIds.clear();
}

DevAreaPoint::~DevAreaPoint() {
    if (!pArea) return;
    std::replace(pArea->corners.begin(), pArea->corners.end(), this, static_cast<DevAreaPoint*>(nullptr));
}

LocationObject* DevAreaPoint::GetModel() const {
    return pArea && pArea->pModel ? pArea->pModel : DevObject::GetModel();
}
