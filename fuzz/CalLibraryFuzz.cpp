// Library files through a model description: the first byte picks which of the skeleton, mesh, animation
// and material files the rest of the input replaces; the others are sound files the library's own saver
// wrote (fuzz/corpus/CalLibraryFuzz holds them with their kind byte). Damaged blocks must be refused
// before the library reads them, or load into a model that plays and skins safely.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "ModelFuzz.h"

namespace {

const char* const kNames[4] = {"m\\s.csf", "m\\m.cmf", "m\\a.caf", "m\\r.crf"};

// The sound files, from the seed corpus beside this file when it is there (named 0.bin .. 3.bin).
const std::string& SoundFile(int kind) {
    static std::string files[4];
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        const char* dir = std::getenv("VELT_CAL_SEEDS");
        for (int k = 0; k < 4; ++k) {
            std::ifstream in(std::string(dir ? dir : "fuzz/corpus/CalLibraryFuzz") + "/" + std::to_string(k) + ".bin",
                             std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!bytes.empty()) files[k] = bytes.substr(1);
        }
    }
    return files[kind];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int kind = data[0] % 4;
    modelfuzz::MemoryModels models;
    for (int k = 0; k < 4; ++k) models.files[kNames[k]] = SoundFile(k);
    models.files[kNames[kind]] = std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    models.files["m\\x.mdl"] =
        "(skeleton s.csf)\n(mesh m.cmf (a skin.tga blendFunc src_alpha one) (b two.tga))\n(animation a.caf run "
        "(step 0.25))\n(material r.crf)\n";
    models.Exercise("m\\x.mdl");
    return 0;
}
