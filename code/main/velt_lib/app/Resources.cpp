#include "app/Resources.h"

#include "graphics/TextureCache.h"
#include "models/CoreModel.h"
#include "models/ExtendedModel.h"
#include "models/ModelCache.h"

Resources::Resources() : coreModels(std::make_unique<CoreModelCache>()) {
    coreModels->Init();
    coreModelCache = coreModels.get();
}

Resources::~Resources() {
    // Definitions hold static models, static and core models hold textures: holders go first.
    FreeExtModelDefs();
    modelCache.Clear();
    coreModels->Shutdown();
    coreModelCache = nullptr;
    coreModels.reset();
    textureCache.Clear();
}
