/*
 * Finds a blend mode name in a fixed list, ignoring case, and answers its device value.
 */
#include "graphics/BlendMode.h"

#include "base/CaseFold.h"
#include "platform/files/PathResolver.h"

int32_t BlendModeFromName(const char* name) {
    static const char* const kNames[] = {
        "zero",
        "one",
        "src_color",
        "one_minus_src_color",
        "src_alpha",
        "one_minus_src_alpha",
        "dst_alpha",
        "one_minus_dst_alpha",
        "dst_color",
        "one_minus_dst_color",
        "src_alpha_saturate",
    };
    if (!name) return 0x7FFFFFFF;
    for (int32_t i = 0; i < 11; ++i) {
        // Order gives the value, so entries must not move: "src_alpha" at index 4 answers 5.
        if (CompareNoCase(name, kNames[i]) == 0) return i + 1;
    }
    return 0x7FFFFFFF;
}
