/*
 * Shared helpers for sprite trails: reading their effect files, with sound and frame keys taken
 * out before the caller sees the rest, and preparing the cross-section axis and culling for
 * drawing.
 */
#include "effects/SpriteTrail.h"

#include "device_api/RenderDevice.h"
#include "effects/FxFrames.h"
#include "effects/FxSound.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/RenderStates.h"

void TurnCullingOff() {
    if (renderDevice) SetTwoSidedCulling(true);
}

// The cross product shrinks to nothing as d nears the preferred axis. For d and preferred both
// (0,1,0) it is zero, and the answer becomes (0,0,1).
Vector3 SectionReference(const Vector3& d, const Vector3& preferred) {
    const float length = d.Length();
    if (!(length > 0)) return preferred;
    const Vector3 side = Cross(preferred, d * (1.0f / length));
    if (side.Length() > 1e-4f) return preferred;
    // Along the preferred axis: the next axis round stands in.
    return {preferred.z, preferred.x, preferred.y};
}

uint32_t ReadEffectColor(ParconCursor& values) {
    // Separate declarators are evaluated left to right, which keeps r, g, b, a in file order; as
    // call arguments their order would be unspecified.
    const float r = ReadFinite(values), g = ReadFinite(values), b = ReadFinite(values), a = ReadFinite(values);
    return PackColor(r, g, b, a);
}

void ReadEffectFile(const char* fileName, FxSound* sound, FxFrames* frames,
                    const std::function<void(const char* key, ParconCursor& values)>& read) {
    Parcon parcon;
    parcon.Parse(fileName, true);
    for (int i = 1; parcon.root && i < parcon.root->Count(); ++i) {
        const ParconList* list = (*parcon.root)[i].list;
        if (!list || (sound && sound->LoadKey(list))) continue;
        ParconCursor values(list);
        const char* key = values.ListName();
        if (!key || (frames && frames->ReadKey(key, values))) continue;
        read(key, values);
    }
}
