/*
 * Keeps lists of effect class files in step with their cache references: a name listed twice
 * holds, and later gives back, two references.
 */
#include "objects/EffectClassNames.h"

#include "models/ModelsHooks.h"

void AcquireEffectClass(std::vector<std::string>& list, const char* classFile) {
    if (!classFile || !modelHooks.getFxClass || !modelHooks.getFxClass(classFile, true)) return;
    list.emplace_back(classFile);
}

void ReleaseEffectClasses(std::vector<std::string>& list) {
    for (const std::string& classFile : list)
        if (modelHooks.releaseFxClass) modelHooks.releaseFxClass(classFile.c_str());
    list.clear();
}
