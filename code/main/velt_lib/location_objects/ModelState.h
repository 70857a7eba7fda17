#pragma once
// The saved state of a placed model: the animation it plays (name, time played, passes, speed) and the
// texture set it shows, kept in memory and written as lines of the location's saved text.

#include <optional>
#include <string>

#include "objects/LocationState.h"

class ParconCursor;

struct S_MODEL : S_OBJ {
    struct Anim {
        std::string name;
        float elapsed = 0;
        float repeats = 0;  // the run length in passes, so that playing it again runs as long
        float speed = 1;
    };
    std::optional<Anim> anim;
    std::optional<std::string> texture;

    // "(anim "name" elapsed repeats speed)" and "(txr "name")", each line after prefix; numbers in the C
    // locale.
    void Write(std::string& out, const char* prefix) const;
    // One list of the saved text (cursor on its key): true for "anim" or "txr".
    bool ReadProperty(ParconCursor& cursor);
};
