// The collision-object list file under arbitrary bytes: read, the models built, rays cast through them.

#include <cstddef>
#include <cstdint>

#include "collision/CDO.h"
#include "foundation/FileStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FileStream stream;
    stream.OpenMemory(data, static_cast<int>(size));
    CDOList list;
    if (!list.Read(&stream)) return 0;
    list.BuildAll();
    Vector3 hit;
    list.RayCollision({-100, 1, -1}, {100, 1, -1}, &hit, true);
    list.RayCollision({0, 100, 0}, {0, -100, 0}, &hit, false);
    for (const auto& object : list.objects)
        if (object->bottom.Count() > 0) list.RayCollision({0, 0, 0}, object->bottom[0], &hit, true);
    return 0;
}
