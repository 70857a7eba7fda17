#pragma once
// Damage that hurts an object at random intervals for a while (poison, burning), and its line in saved
// games.

#include <cstdint>
#include <string>

class ParconCursor;

// The energy-type tag of a name: its first four bytes packed first lowest, zero-padded (empty or null: 0).
uint32_t EnergyTagFromText(const char* text);
// The tag of "en1", "en2" or "en3"; 0 for any other text.
uint32_t EnergyTypeFromName(const char* text);
// "en1", "en2" or "en3" of a tag; empty for any other.
const char* EnergyNameOfTag(uint32_t tag);

struct DelayedDamage {
    enum Step : int { kFinished = 0, kRunning = 1, kHurtNow = 2 };

    void Clear();
    void Init(float newDuration, float newMinInterval, float newMaxInterval, float newMinDamage, float newMaxDamage,
              uint32_t newEnergyType);
    void NextInterval();
    // Moves the clock on: kHurtNow when an interval has run out (tested first, so the last interval can
    // still hurt after the duration), kFinished once the duration has passed, else kRunning.
    int Advance(float dt);
    float RollDamage() const;
    // indent blanks, then "name(duration elapsed timer minDamage maxDamage minInterval maxInterval next type)".
    void Write(std::string& out, int indent, const char* name) const;
    // Eight required numbers in member order, then the energy type when the list has a further atom.
    void Read(ParconCursor& cursor);

    float duration = 0;
    float elapsed = 0;
    float intervalTimer = 0;
    float minDamage = 0, maxDamage = 0;
    float minInterval = 0, maxInterval = 0;
    float nextInterval = 0;
    uint32_t energyType = 0;
};
