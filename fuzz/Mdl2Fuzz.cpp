// MDL2 models under arbitrary bytes: the reader, then everything that walks a loaded model (frame buffers,
// the ray test, sub-mesh names, the sun baker without a location).

#include <climits>
#include <cstddef>
#include <cstdint>

#include "foundation/FileStream.h"
#include "models/BakedLight.h"
#include "models/Mdl2.h"
#include "models/SubMeshSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > INT_MAX) return 0;
    FileStream stream;
    stream.OpenMemory(data, static_cast<int>(size));
    Mdl2Model model;
    if (!model.Read(&stream) || !model.meshes) return 0;
    Mdl2FrameBuffer buffer;
    buffer.CopyFrom(model.meshes);
    buffer.Lerp(model.meshes, model.meshes->next, 0.5f);
    Matrix4x3 matrix = Matrix4x3::Identity();
    Vector3 hit;
    float distance = 1e6f;
    model.IntersectRay(matrix, {-100, -100, -100}, {100, 100, 100}, &hit, &distance, &buffer);
    SubmeshSet set;
    model.FillSubmeshNames(&set);
    auto colours = BakeSunLight(model, matrix, SunBakeArgs{});
    return 0;
}
