/*
 * Draws a location's camera marker, tinted while it is active, and turns a click on it into a
 * script call that gets the model's id as its one argument.
 */
#include "location_objects/CameraModel.h"

#include "location_objects/LocationEntries.h"
#include "lua4/Lua4.h"

namespace {

int PushModelId(lua4::State* state, void* data) {
    lua4::PushNumber(state, *static_cast<const int32_t*>(data));
    return 1;
}

}  // namespace

void CameraModel::Render(int pass, uint32_t tint) { LocationModel::Render(pass, active ? tint | kActiveTint : tint); }

bool CameraModel::FireClickEvent() {
    if (!clickFunction.name) return false;
    int32_t id = locationId.Value();
    // Called through a copy: a function the scripts define later still answers the next click.
    GuiHandler call = clickFunction;
    return call.Call(PushModelId, &id);
}

CameraModel* LoadCameraModel(Location* location, const char* modelFile, float size) {
    auto* model = new CameraModel;
    // With a null or empty file name the object is still made, scaled and placed; only its part
    // gets no model here.
    if (modelFile && *modelFile) model->part.SetModelByName(modelFile);
    model->SetScale({size, size, size});
    if (location) AddPlacedObject(location, model);
    return model;
}
