/*
 * Remembers each class-and-file pair in a mutex-guarded static set, so repeated calls log an empty
 * frame list once, and clamps strip divisions to the shared buffer's limit.
 */
#include "location_objects/terrain_effects/TeDrawnEffect.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "foundation/Log.h"

void LogNoFramesOnce(const char* className, const std::string& file) {
    static std::mutex lock;
    static std::set<std::string> logged;
    const std::lock_guard<std::mutex> hold(lock);
    if (logged.insert(std::string(className) + "|" + file).second && appLog)
        appLog->Printf("%s \"%s\": no frames, drawn without a texture\n", className, file.c_str());
}

int ClampDivisions(int32_t divisions) { return std::clamp(divisions, 0, kMaxStripQuads); }
