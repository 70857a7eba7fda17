#include "bindings/ModelBindings.h"

#include "location/Location.h"
#include "location_objects/LocationModel.h"
#include "models/ExtendedModel.h"
#include "script/ScriptArgs.h"

int LoadModelExt(lua4::State* state) {
    if (lua4::GetTop(state) < 1 || !lua4::IsString(state, 1)) ScriptArgError(state, 1, nullptr);
    if (!currentLocation) return 0;
    ExtModelDef* definition = GetExtModelDef(lua4::ToString(state, 1), currentLocation);
    PlacedModel* placed = definition->NewModel(currentLocation);
    auto* model = dynamic_cast<ExtendedModel*>(placed);
    if (!model) {
        delete placed;
        lua4::PushNil(state);
        return 1;
    }
    model->locationId = currentLocation->Placed().Add(model);
    lua4::PushNumber(state, model->locationId.Value());
    return 1;
}
