#pragma once
// Posts ("m\post.mdl") placed at pseudo-random points over a benchmark's generated location.

#include "location/Location.h"
#include "location_objects/LocationEntries.h"
#include "location_objects/LocationModel.h"

namespace bench {

// count posts within the grid of side squares of 10 units, 20 units in from its edges; next draws the
// numbers. With matrices, each post's world matrix is made as it is placed.
template <typename Next>
void PlacePosts(Location& location, int side, int count, Next&& next, bool matrices = false) {
    const float half = static_cast<float>(side) * 10 / 2.0f - 20;
    for (int i = 0; i < count; ++i) {
        auto* placed = new LocationModel;
        placed->part.SetModelByName("m\\post.mdl");
        placed->SetLocation(&location);
        placed->SetPosition({static_cast<float>(next() % 10000) / 10000 * 2 * half - half, 0,
                             static_cast<float>(next() % 10000) / 10000 * 2 * half - half});
        AddPlacedObject(&location, placed);
        if (matrices) placed->part.GetWorldMatrix();
    }
}

}  // namespace bench
