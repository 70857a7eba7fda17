#pragma once
// The hero's kill comments: the configured "killSpeak" setting and the countdown of kills all actors share.

#include <cstdint>
#include <string>

class ParconCursor;

struct KillSpeak {
    static constexpr size_t kMaxFormat = 200;

    // Reads the values after the key: ["local"] format, the sample numbers' bounds, the countdown's bounds
    // and the skill ratio. A format that is not one integer conversion in at most kMaxFormat characters
    // turns the comments off with a log line (false).
    bool Read(ParconCursor& values);
    void Clear() { *this = KillSpeak(); }
    bool Enabled() const { return !format.empty(); }
    // After a kill: true with the sample to play now. A victim much stronger than the killer (skill ratio
    // above the configured one) always gets a comment; other kills count the countdown down.
    bool NextComment(float victimSkill, float ownSkill, std::string* sample);

    std::string format;  // empty: no comments
    int32_t sampleMin = 0, sampleMax = 0;
    int32_t delayMin = 0, delayMax = 0;
    float ratio = 0;
    int32_t countdown = -1;  // drawn from 2..5 at first use
};
extern KillSpeak killSpeak;
