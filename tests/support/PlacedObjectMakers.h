#pragma once
// Placed objects made for tests and fuzz targets on a generated location: a model of a file, a dev model
// showing a dev object, an area with its corners, a bridge with a deck and a roof.

#include <memory>
#include <vector>

#include "location/Location.h"
#include "location_objects/Bridge.h"
#include "location_objects/DevArea.h"
#include "location_objects/DevModel.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/LocationModel.h"

namespace placed {

// The model (of any model class) showing the file, added at the point and filed.
template <class Model = LocationModel>
Model* AddModel(Location& location, const char* file, Vector3 at, const char* name = nullptr, Model* model = nullptr) {
    if (!model) model = new Model;
    model->part.SetModelByName(file);
    model->SetLocation(&location);
    model->SetPosition(at);
    model->SetName(name);
    AddPlacedObject(&location, model);
    model->Refresh(0);
    return model;
}

// A dev model showing the dev object, which the location's registry takes.
inline DevModel* AddDev(Location& location, DevObject* object, Vector3 at) {
    auto* model = new DevModel;
    model->SetLocation(&location);
    model->SetPosition(at);
    model->SetDevObject(object);
    AddPlacedObject(&location, model);
    location.DevObjects().Add(object);
    model->Refresh(0);
    return model;
}

// An area with corners at the points; its dev model stands at the first point.
inline DevArea* AddArea(Location& location, const std::vector<Vector3>& points) {
    auto* area = new DevArea;
    AddDev(location, area, points.front());
    area->corners.assign(points.size(), nullptr);
    for (size_t i = 0; i < points.size(); ++i) {
        auto* corner = new DevAreaPoint;
        AddDev(location, corner, points[i]);
        area->SetPoint(corner, static_cast<int>(i));
    }
    return area;
}

// A bridge of the location ("bridges\stone.txt") with a deck and a roof of the model file at the point,
// turned by the quarter turns.
inline Bridge* AddBridge(Location& location, const char* file, Vector3 at, int8_t rotation = 0) {
    auto def = std::make_unique<BridgeDef>();
    def->path = "bridges\\stone.txt";
    def->refCount = 1;
    auto* bridge = new Bridge;
    bridge->location = &location;
    bridge->definition = def.get();
    bridge->rotation = rotation;
    bridge->xOdd = 1;
    location.Bridges().bridgeDefs.push_back(std::move(def));
    for (BridgeModel** slot : {&bridge->deck, &bridge->roof}) {
        auto* part = new BridgeModel;
        part->pBridge = bridge;
        AddModel<BridgeModel>(location, file, at, nullptr, part);
        *slot = part;
    }
    bridge->id = BridgeId{++location.Bridges().nextBridgeId};
    location.Bridges().bridges.emplace_back(bridge);
    return bridge;
}

}  // namespace placed
