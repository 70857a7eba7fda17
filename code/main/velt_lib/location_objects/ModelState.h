#pragma once
// The saved state of a placed model: the animation it plays (name, time played, passes, speed) and the
// texture set it shows, kept in memory and written as lines of the location's saved text.

#include <optional>
#include <string>
#include <string_view>

#include "objects/LocationState.h"

class ParconCursor;

inline constexpr uint32_t kRecordModel = 0x4;
inline constexpr uint32_t kSavedModel = kSavedPlaced | kRecordModel;

struct S_MODEL : S_OBJ {
    static constexpr std::string_view kTag = "S_MODEL";
    S_MODEL() { typeFlags |= kRecordModel; }
    std::string_view Tag() const override { return kTag; }

    struct Anim {
        std::string name;
        float elapsed = 0;
        float repeats = 0;  // the run length in passes, so that playing it again runs as long
        float speed = 1;
    };
    std::optional<Anim> anim;
    std::optional<std::string> texture;

    // The placed object's lines, then "(anim name elapsed repeats speed)" and "(txr name)"; numbers in the C
    // locale.
    void Write(std::string& out, int indent) const override;
    // One list of the saved text (cursor on its key): "anim" or "txr", else the placed object's keys.
    bool ReadItem(ParconCursor& cursor) override;
};

// The placed objects' kinds (S_MODEL, S_TE_MOV, S_DEV_SOUND, S_DEV_TEL), once at start-up.
void RegisterLocationObjectRecords();
