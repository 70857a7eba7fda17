#pragma once
// The caches the game loads through: the texture cache, the static (MDL2) models, the core models of the
// skeletal models and the extended-model definitions. The caches keep their names for the code that
// reads them; their lifetime is this owner's: it brings the core-model cache up, and its destructor
// empties them all in the one order that is safe, each holder before what it holds. The bridge
// definitions belong to the location and go with it.

#include <memory>

class CoreModelCache;

class Resources {
public:
    Resources();
    ~Resources();
    Resources(const Resources&) = delete;
    Resources& operator=(const Resources&) = delete;

private:
    std::unique_ptr<CoreModelCache> coreModels;
};
