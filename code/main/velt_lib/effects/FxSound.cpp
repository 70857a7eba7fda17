/*
 * Reads up to three sounds from effect keys and plays them at a moving position. Start plays the
 * opening sound and the loop, Update moves whatever is still playing, and PlayEnd swaps the loop
 * for the closing sound. The source id ties a sound to what it is playing, with 0 for none.
 */
#include "effects/FxSound.h"

#include <cstring>

#include "audio/SoundSystem.h"
#include "foundation/Parcon.h"

bool FxSound::LoadKey(const ParconList* list) {
    ParconCursor item(list);
    const char* key = item.ListName();
    if (!key) return false;
    Sound* sound = std::strcmp(key, "sound") == 0       ? &start
                   : std::strcmp(key, "soundLoop") == 0 ? &loop
                   : std::strcmp(key, "soundEnd") == 0  ? &end
                                                        : nullptr;
    if (!sound) return false;
    sound->name = item.NextString(true, "");
    // The optional values go by place, so a volume needs a priority before it; missing ones keep
    // their present values.
    if (item.index + 1 < list->Count()) sound->priority = item.NextInt(true, 0);
    if (item.index + 1 < list->Count()) sound->volume = item.NextFloat(true, 1.0f);
    if (item.index + 1 < list->Count()) sound->range = item.NextFloat(true, 700.0f);
    return true;
}

void FxSound::CopyFrom(const ModelSound& other) {
    const auto* source = dynamic_cast<const FxSound*>(&other);
    if (!source || source == this) return;
    StopLoop();
    for (auto [to, from] : {std::pair{&start, &source->start}, {&end, &source->end}, {&loop, &source->loop}}) {
        *to = *from;
        // The playing source stays with the original; sharing its id would let one owner stop the
        // other's loop.
        to->id = 0;
    }
}

void FxSound::Play(Sound& sound, bool looping, const Vector3& position) {
    if (sound.name.empty()) return;
    sound.id = soundSystem.PlayAt(sound.name.c_str(), looping ? 1 : 0, &position, sound.range, sound.volume, 1,
                                  sound.priority);
}

void FxSound::Start(const Vector3& position) {
    Play(start, false, position);
    StartLoop(position);
}

void FxSound::StartLoop(const Vector3& position) {
    // Play overwrites the id, so an earlier loop must be removed while its id is known.
    StopLoop();
    Play(loop, true, position);
}

void FxSound::StopLoop() {
    if (loop.id == 0) return;
    soundSystem.RemoveSource(loop.id);
    loop.id = 0;
}

void FxSound::PlayEnd(const Vector3& position) {
    StopLoop();
    Play(end, false, position);
}

void FxSound::Update(const Vector3& position) {
    for (Sound* sound : {&start, &loop, &end}) {
        if (sound->id == 0) continue;
        // A source that has ended is forgotten here.
        if (!soundSystem.HasSource(sound->id))
            sound->id = 0;
        else
            soundSystem.SetSourcePosition(sound->id, position);
    }
}

ModelSound* NewFxSound() { return new FxSound; }
