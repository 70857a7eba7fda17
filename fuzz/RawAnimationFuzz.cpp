// The text animation format: the input is the file, inside a fixed description whose other parts are sound
// (a chain of two bones holding a quad, with a one-frame animation); the instance is played and skinned.

#include <cstddef>
#include <cstdint>

#include "ModelFuzz.h"

namespace {

const char kSkeleton[] =
    "(Skeleton SkeletonName B BonesCount 2 Influence 0 v 0 b 1 w 1 x 0 Influence 0 v 1 b 0 w 1 x 0 (Bones origin 0 0 0"
    " len 1 QUATERNION 0 0 0 1 end len 1 QUATERNION 0 0 0.2 0.98 end))";
const char kMesh[] =
    "SubMeshCount 1 (SubMesh id 0 VertexCount 3 FacesCount 1 TextureName t.tga [twosided] TextureCoordinateCount 1"
    " (vertex v 0 OryginalId 0 position 0 0 0 uv 0 0) (vertex v 1 OryginalId 1 position 1 0 0 uv 1 0)"
    " (vertex v 2 OryginalId 2 position 0 1 0 uv 0 1) (face vertices 0 1 2))";
const char kAnimation[] =
    "(Animation duration 1 Frames 2 BonesCount 2 (Frame time 0 len 1 QUATERNION 0 0 0 1 end len 1 end)"
    " (Frame time 1 origin 1 0 0 len 2 QUATERNION 0 0 0.5 0.87 end len 1 end))";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    modelfuzz::MemoryModels models;
    models.files["m\\s.raw.skl"] = kSkeleton;
    models.files["m\\m.raw.msh"] = kMesh;
    models.files["m\\a.raw.anm"] = kAnimation;
    models.files["m\\a.raw.anm"] = std::string(reinterpret_cast<const char*>(data), size);
    models.files["m\\x.mdl"] = "(skeleton s.raw.skl)\n(mesh m.raw.msh)\n(animation a.raw.anm a (step 0.5))\n";
    models.Exercise("m\\x.mdl");
    return 0;
}
