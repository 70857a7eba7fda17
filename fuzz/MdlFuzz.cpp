// Model descriptions with text skeletons, meshes and animations: the input holds the description and the
// three text files, separated by NUL bytes; the instance made from them is played, skinned and queried.

#include <cstddef>
#include <cstdint>

#include "ModelFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    modelfuzz::MemoryModels models;
    std::vector<std::string> parts = modelfuzz::SplitParts(data, size, 4);
    models.files["m\\x.mdl"] = parts[0];
    models.files["m\\s.raw.skl"] = parts[1];
    models.files["m\\m.raw.msh"] = parts[2];
    models.files["m\\a.raw.anm"] = parts[3];
    models.files["m\\a.raw.box"] = parts[3];  // any bytes make a box file too
    models.Exercise("m\\x.mdl");
    return 0;
}
