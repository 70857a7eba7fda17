/*
 * Keeps the clock of damage that strikes at random intervals until a duration is over. Init sets
 * the ranges and draws the first interval, Advance reports what each time step brought, and on
 * kHurtNow an amount can be drawn with RollDamage. Write and Read carry the whole state, timers
 * included, as one positional list.
 */
#include "objects/DelayedDamage.h"

#include <cstring>

#include "foundation/Parcon.h"
#include "foundation/ParconWriter.h"
#include "foundation/Paths.h"
#include "foundation/Random.h"

uint32_t EnergyTagFromText(const char* text) {
    // "en1" gives 0x00316E65: 'e' (0x65) lowest, then 'n' (0x6E) and '1' (0x31).
    uint32_t tag = 0;
    for (int i = 0; text && i < 4 && text[i]; ++i)
        tag |= static_cast<uint32_t>(static_cast<uint8_t>(text[i])) << (8 * i);
    return tag;
}

uint32_t EnergyTypeFromName(const char* text) {
    if (!text) return 0;
    for (const char* name : {"en1", "en2", "en3"})
        if (std::strcmp(name, text) == 0) return EnergyTagFromText(name);
    return 0;
}

const char* EnergyNameOfTag(uint32_t tag) {
    for (const char* name : {"en1", "en2", "en3"})
        if (EnergyTagFromText(name) == tag) return name;
    return "";
}

void DelayedDamage::Clear() {
    duration = elapsed = intervalTimer = 0;
    minDamage = maxDamage = minInterval = maxInterval = nextInterval = 0;
}

void DelayedDamage::Init(float newDuration, float newMinInterval, float newMaxInterval, float newMinDamage,
                         float newMaxDamage, uint32_t newEnergyType) {
    elapsed = 0;
    duration = newDuration;
    minInterval = newMinInterval;
    maxInterval = newMaxInterval;
    minDamage = newMinDamage;
    maxDamage = newMaxDamage;
    energyType = newEnergyType;
    NextInterval();
}

void DelayedDamage::NextInterval() {
    intervalTimer = 0;
    nextInterval = RandomFloat(minInterval, maxInterval);
}

int DelayedDamage::Advance(float dt) {
    elapsed += dt;
    intervalTimer += dt;
    // One call reports at most one hurt and the surplus time is dropped: with an interval of 1 and
    // a dt of 2.5 the timer restarts at 0, not 1.5.
    if (intervalTimer >= nextInterval) {
        NextInterval();
        return kHurtNow;
    }
    if (elapsed >= duration) {
        // This leaves nextInterval at 0, so a further Advance would report kHurtNow; after
        // kFinished, stop calling it until Init has run again.
        Clear();
        return kFinished;
    }
    return kRunning;
}

float DelayedDamage::RollDamage() const { return RandomFloat(minDamage, maxDamage); }

void DelayedDamage::Write(std::string& out, int indent, const char* name) const {
    ParconWriter writer(out, indent);
    writer.Begin(name ? name : "");
    // Through the text's own numbers: a value the text cannot hold is written as 0, as it reads back.
    for (float value : {duration, elapsed, intervalTimer, minDamage, maxDamage, minInterval, maxInterval, nextInterval})
        writer.Fixed(value, 2);
    writer.Word(EnergyNameOfTag(energyType));
    writer.End();
}

void DelayedDamage::Read(ParconCursor& cursor) {
    // The order must match the one in Write, since the numbers carry no names.
    float* fields[] = {&duration,  &elapsed,     &intervalTimer, &minDamage,
                       &maxDamage, &minInterval, &maxInterval,   &nextInterval};
    for (float* field : fields) *field = cursor.NextFloat(true, 0);
    energyType = cursor.HasNextValue() ? EnergyTypeFromName(cursor.NextString(false, "")) : 0;
}
