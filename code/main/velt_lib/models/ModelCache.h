#pragma once
// The shared MDL2 models: each file is loaded once and handed out with a reference count. Names compare
// without regard to case; a file that cannot be read stays cached as an empty model.

#include "foundation/PtrArray.h"

class Mdl2Model;

class ModelCache {
public:
    ModelCache() { models.growBy = 64; }
    ~ModelCache() { Clear(); }
    ModelCache(const ModelCache&) = delete;
    ModelCache& operator=(const ModelCache&) = delete;

    // Never null; one more reference.
    Mdl2Model* Get(const char* fileName);
    // One reference less; the last one deletes the model. Null is ignored.
    void Release(Mdl2Model* model);
    // Deletes every model whatever its count (program exit).
    void Clear();
    int Count() const { return models.count; }

    static int CompareName(const void* key, const void* element);

private:
    PtrArray models;  // Mdl2Model*, sorted by file name without regard to case
};

extern ModelCache modelCache;
