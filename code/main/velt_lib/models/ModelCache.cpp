/*
 * Keeps one sorted array of models and finds them by binary search, with CompareName as the order
 * for both lookup and insertion. Get adds a reference for each call, and Release must be called
 * once for each Get.
 */
#include "models/ModelCache.h"

#include "base/CaseFold.h"
#include "foundation/BinarySearch.h"
#include "models/Mdl2.h"

ModelCache modelCache;

int ModelCache::CompareName(const void* key, const void* element) {
    const auto* model = *static_cast<Mdl2Model* const*>(element);
    return CompareNoCase(static_cast<const char*>(key), model->fileName);
}

Mdl2Model* ModelCache::Get(const char* fileName) {
    int index = 0;
    Mdl2Model* model = nullptr;
    if (BinarySearch(models.data, models.count, sizeof(void*), fileName, CompareName, &index)) {
        model = static_cast<Mdl2Model*>(models[index]);
    } else {
        model = new Mdl2Model;
        LoadMdl2(model, fileName);
        void* element = model;
        // The failed search leaves in index the place where the name belongs, so inserting there
        // keeps the array sorted.
        models.Insert(index, &element, 1);
    }
    ++model->refCount;
    return model;
}

void ModelCache::Release(Mdl2Model* model) {
    if (!model || --model->refCount > 0) return;
    int index = 0;
    // The pointer is compared too, so a different model cached under an equal name is not removed.
    if (BinarySearch(models.data, models.count, sizeof(void*), model->fileName.c_str(), CompareName, &index) &&
        models[index] == model) {
        for (int k = index; k + 1 < models.count; ++k) models[k] = models[k + 1];
        models.SetSize(models.count - 1);
    }
    delete model;
}

void ModelCache::Clear() {
    for (int k = 0; k < models.count; ++k) delete static_cast<Mdl2Model*>(models[k]);
    models.Free();
    models.count = 0;
}
