// Position names the scripts give: the current location's developer points.

#include "location/Location.h"

int ResolvePointName(const char* name, Vector3* out, int /*arg1*/, int /*arg2*/) {
    if (!currentLocation || !name) return 1;
    const DevObjectView* point = currentLocation->FindDevObjectByName(name);
    if (!point || !(point->kindFlags & kDevPoint)) return 1;
    *out = point->GetPosition();
    return 0;
}
