/*
 * Turns WAV files into sounds placed around a listener and shares a few OpenAL voices among them.
 * PlayAt only prepares a sound: CreateSource uploads its samples to an OpenAL buffer, straight
 * from the file or from a copy cached in the sound set, and files the source under a rising id.
 * Update then scores the sources of the current set by distance, gain and priority, makes voices
 * for the best ones and drops finished sounds. Settings are kept in the source as well as sent to
 * OpenAL, so a voice can be deleted and rebuilt later. Init must succeed before a sound can be
 * created.
 */
#include "audio/SoundSystem.h"

#include <AL/al.h>
#include <AL/alut.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/CaseFold.h"
#include "platform/files/PathResolver.h"

SoundSystem soundSystem;

namespace {

// Above OpenAL's default factor of 1, so sounds fade faster with distance than they would by
// default.
constexpr float kDefaultRolloff = 1.5f;

// Reading the error also clears it, so a check covers the calls since the previous read. An error
// left unread would be blamed on a later, unrelated call.
bool AlOk() { return alGetError() == AL_NO_ERROR; }

std::unique_ptr<char[]> CopyName(const char* text) {
    size_t length = std::strlen(text);
    auto copy = std::make_unique<char[]>(length + 1);
    std::memcpy(copy.get(), text, length + 1);
    return copy;
}

// PCM of a WAV file through ALUT; the caller frees the block with free().
void* LoadWav(const char* fileName, ALenum* format, ALsizei* size, ALfloat* frequency) {
    std::string path = pathResolver.Resolve(fileName);
    return alutLoadMemoryFromFile(path.c_str(), format, size, frequency);
}

bool SourceBefore(const SoundSource* a, int id) { return a->id < id; }

// Must order names just as the buffer list is sorted, without regard to case, or the binary
// searches would miss entries.
bool NameBefore(const SoundBuffer* a, const char* name) { return CompareNoCase(a->name.get(), name) < 0; }

// byAudibility points to the same objects without owning them, so it is emptied before they are
// deleted. nextId stays as it is: ids are not handed out again after Clear.
void DeleteSources(SoundSet* set) {
    set->byAudibility.clear();
    set->byAudibility.shrink_to_fit();
    for (SoundSource* source : set->sources) delete source;
    set->sources.clear();
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// SoundBuffer

bool SoundBuffer::Load(const char* fileName) {
    // The same name again keeps the samples already in memory; the file is not read a second time.
    if (name && fileName && CompareNoCase(name.get(), fileName) == 0) return true;
    Free();
    if (!fileName) return false;
    ALenum alFormat = 0;
    ALsizei alSize = 0;
    ALfloat alFrequency = 0;
    void* pcm = LoadWav(fileName, &alFormat, &alSize, &alFrequency);
    if (!pcm || !AlOk()) {
        std::free(pcm);
        return false;
    }
    format = alFormat;
    size = alSize;
    frequency = static_cast<int>(alFrequency);
    loop = 0;
    data.assign(static_cast<const uint8_t*>(pcm), static_cast<const uint8_t*>(pcm) + alSize);
    std::free(pcm);
    name = CopyName(fileName);
    return true;
}

void SoundBuffer::Free() {
    data.clear();
    data.shrink_to_fit();
    name.reset();
    format = size = frequency = 0;
    loop = 0;
}

// ---------------------------------------------------------------------------------------------------
// SoundSource

SoundSource::~SoundSource() { Destroy(); }

// Tries both parts even if the first fails. A part that exists is kept, so a repeated call makes
// only what is missing.
bool SoundSource::Create() {
    CreateSource();
    CreateBuffer();
    return hasSource && hasBuffer;
}

bool SoundSource::CreateBuffer() {
    if (!hasBuffer) {
        alGenBuffers(1, &alBuffer);
        if (!AlOk()) return false;
        hasBuffer = true;
    }
    return true;
}

bool SoundSource::CreateSource() {
    if (!hasSource) {
        alGenSources(1, &alSource);
        if (!AlOk()) return false;
        hasSource = true;
    }
    return true;
}

void SoundSource::Destroy() {
    // The source goes first because OpenAL refuses to delete a buffer that is still attached to
    // one.
    DeleteSource();
    DeleteBuffer();
}

void SoundSource::DeleteBuffer() {
    if (hasBuffer) {
        alDeleteBuffers(1, &alBuffer);
        if (!AlOk()) return;
        alBuffer = 0;
        hasBuffer = false;
    }
    // Without the name, SameName no longer matches, so loading the same file again really uploads
    // it instead of returning early.
    name.reset();
}

void SoundSource::DeleteSource() {
    if (!hasSource) return;
    alDeleteSources(1, &alSource);
    if (!AlOk()) return;
    alSource = 0;
    hasSource = false;
}

bool SoundSource::SameName(const char* other) const { return name && other && CompareNoCase(name.get(), other) == 0; }

void SoundSource::SetName(const char* text) { name = CopyName(text); }

// Sends the stored fields to the voice, which must exist, and stops at the first one OpenAL
// refuses. A new voice starts with OpenAL's defaults, so anything left out here would be lost
// whenever Update rebuilds one.
bool SoundSource::ApplySettings() {
    alSourcei(alSource, AL_BUFFER, static_cast<ALint>(alBuffer));
    if (!AlOk()) return false;
    alSourcef(alSource, AL_PITCH, 1.0f);
    if (!AlOk()) return false;
    alSourcef(alSource, AL_GAIN, gain);
    if (!AlOk()) return false;
    alSource3f(alSource, AL_POSITION, position.x, position.y, position.z);
    if (!AlOk()) return false;
    alSource3f(alSource, AL_VELOCITY, velocity.x, velocity.y, velocity.z);
    if (!AlOk()) return false;
    alSource3f(alSource, AL_DIRECTION, direction.x, direction.y, direction.z);
    return AlOk();
}

// A sound that already carries this name is left alone; one with another name is torn down first.
// With withSource false only the OpenAL buffer is made, and the voice is left to Apply.
bool SoundSource::LoadFromBuffer(const SoundBuffer* buffer, bool withSource) {
    if (buffer && SameName(buffer->name.get())) return true;
    if (name) Destroy();
    if (!buffer || !buffer->name) return false;
    if (!(withSource ? Create() : CreateBuffer())) return false;
    // OpenAL copies the samples, so the SoundBuffer may be freed while this source goes on
    // playing.
    alBufferData(alBuffer, buffer->format, buffer->data.data(), buffer->size, buffer->frequency);
    if (!AlOk()) return false;
    SetName(buffer->name.get());
    if (!withSource) return true;
    if (!ApplySettings()) return false;
    SetRange(range, kDefaultRolloff);
    return true;
}

// Works like LoadFromBuffer, but the decoded samples live only until the upload: nothing is kept
// for other sources to reuse.
bool SoundSource::LoadFromFile(const char* fileName, bool withSource) {
    if (SameName(fileName)) return true;
    if (name) Destroy();
    if (!fileName) return false;
    if (!(withSource ? Create() : CreateBuffer())) return false;
    ALenum format = 0;
    ALsizei size = 0;
    ALfloat frequency = 0;
    void* pcm = LoadWav(fileName, &format, &size, &frequency);
    if (!pcm || !AlOk()) {
        std::free(pcm);
        return false;
    }
    alBufferData(alBuffer, format, pcm, size, static_cast<ALsizei>(frequency));
    bool uploaded = AlOk();
    std::free(pcm);
    if (!uploaded) return false;
    SetName(fileName);
    if (!withSource) return true;
    if (!ApplySettings()) return false;
    SetRange(range, kDefaultRolloff);
    return true;
}

// Rebuilds the voice of a sound that has only its buffer, from the settings stored while it had
// none. It does not start it; Update calls Play afterwards.
bool SoundSource::Apply() {
    if (!name || !Create()) return false;
    // A voice whose range OpenAL refuses (a negative one) is not started.
    return ApplySettings() && SetRange(range, kDefaultRolloff);
}

bool SoundSource::Play(bool loopSound) {
    // Stored before the checks, so the choice is kept even when there is no voice to play yet.
    loop = loopSound;
    if (!hasBuffer || !hasSource || !name) return false;
    alSourcei(alSource, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    if (!AlOk()) return false;
    alSourcePlay(alSource);
    return AlOk();
}

bool SoundSource::LoadAndPlay(const char* fileName, bool loopSound) {
    if (!LoadFromFile(fileName, true)) return false;
    return Play(loopSound);
}

bool SoundSource::IsPlaying() { return State() == AL_PLAYING; }

// Returns 0 without a voice or when the query fails. That is none of OpenAL's states, so Update
// does not take such a source for a finished one.
int SoundSource::State() {
    if (!hasBuffer || !hasSource || !name) return 0;
    ALint state = 0;
    alGetSourcei(alSource, AL_SOURCE_STATE, &state);
    return AlOk() ? state : 0;
}

bool SoundSource::Stop() {
    if (!hasBuffer || !hasSource || !name) return false;
    alSourceStop(alSource);
    return AlOk();
}

bool SoundSource::Pause() {
    if (!hasBuffer || !hasSource || !name) return false;
    alSourcePause(alSource);
    return AlOk();
}

// The value is kept even without a voice, and ApplySettings sends it once there is one. The same
// holds for velocity, direction and gain.
void SoundSource::SetPosition(const Vector3& v) {
    position = v;
    if (!hasSource) return;
    alSource3f(alSource, AL_POSITION, v.x, v.y, v.z);
    // Drops a possible error, so that the next AlOk does not report it for another call.
    alGetError();
}

void SoundSource::SetVelocity(const Vector3& v) {
    velocity = v;
    if (!hasSource) return;
    alSource3f(alSource, AL_VELOCITY, v.x, v.y, v.z);
    alGetError();
}

void SoundSource::SetDirection(const Vector3& v) {
    direction = v;
    if (!hasSource) return;
    alSource3f(alSource, AL_DIRECTION, v.x, v.y, v.z);
    alGetError();
}

bool SoundSource::SetRange(float newRange, float rolloff) {
    range = newRange;
    // Kept so that Audibility can compare squared distances and needs no square root.
    rangeSquared = newRange * newRange;
    if (!hasSource) return true;
    alSourcef(alSource, AL_ROLLOFF_FACTOR, rolloff);
    if (!AlOk()) return false;
    // Full volume holds up to a fifth of the range: with a range of 500 the sound begins to fade
    // at 100 and fades no further beyond 500.
    alSourcef(alSource, AL_REFERENCE_DISTANCE, range / 5.0f);
    if (!AlOk()) return false;
    alSourcef(alSource, AL_MAX_DISTANCE, range);
    return AlOk();
}

void SoundSource::SetGain(float newGain) {
    gain = newGain;
    if (!hasSource) return;
    alSourcef(alSource, AL_GAIN, gain);
    alGetError();
}

// ---------------------------------------------------------------------------------------------------
// SoundSet

SoundSet::~SoundSet() {
    FreeSources();
    FreeBuffers();
}

// Unlike Clear, this restarts the ids, so an id kept from before may later name a different sound.
void SoundSet::FreeSources() {
    DeleteSources(this);
    sources.shrink_to_fit();
    nextId = 0;
}

void SoundSet::FreeBuffers() {
    for (SoundBuffer* buffer : buffers) delete buffer;
    buffers.clear();
    buffers.shrink_to_fit();
}

// ---------------------------------------------------------------------------------------------------
// SoundSystem

bool SoundSystem::Init() {
    // No output device: the game runs on silently, every listener operation doing nothing.
    if (!alutInit(nullptr, nullptr)) return false;
    alGetError();
    // Must be set before the listener calls below, which send nothing to OpenAL while it is false.
    initialised = true;
    SetListenerPosition(Vector3{0, 0, 0});
    SetListenerVelocity(Vector3{0, 0, 0});
    SetListenerOrientation(Vector3{0, 0, -1}, Vector3{0, 1, 0});
    SetListenerGain(1.0f);
    return true;
}

void SoundSystem::Shutdown() {
    // The sources go before alutExit, because deleting their OpenAL objects needs the context that
    // alutExit destroys.
    if (currentSet) {
        currentSet->FreeBuffers();
        Clear();
    }
    if (initialised) alutExit();
    initialised = false;
}

void SoundSystem::SetListenerPosition(const Vector3& v) {
    listenerPosition = v;
    if (initialised) alListener3f(AL_POSITION, v.x, v.y, v.z);
}

void SoundSystem::SetListenerVelocity(const Vector3& v) {
    if (initialised) alListener3f(AL_VELOCITY, v.x, v.y, v.z);
}

void SoundSystem::SetListenerDirection(const Vector3& v) {
    if (!initialised) return;
    // OpenAL takes the forward and up vectors together as six floats. The current ones are read
    // back so that only the first three change and the up vector stays.
    ALfloat orientation[6] = {};
    alGetListenerfv(AL_ORIENTATION, orientation);
    if (!AlOk()) return;
    orientation[0] = v.x;
    orientation[1] = v.y;
    orientation[2] = v.z;
    alListenerfv(AL_ORIENTATION, orientation);
}

void SoundSystem::SetListenerOrientation(const Vector3& at, const Vector3& up) {
    if (!initialised) return;
    const ALfloat orientation[6] = {at.x, at.y, at.z, up.x, up.y, up.z};
    alListenerfv(AL_ORIENTATION, orientation);
}

float SoundSystem::SetListenerGain(float g) {
    if (g < 0) g = 0;
    listenerGain = g;
    if (initialised) alListenerf(AL_GAIN, g);
    return listenerGain;
}

// Makes a source with a filled buffer but no voice and puts it in the loading set if there is one,
// otherwise in the current set. On failure out stays null and no source is added.
bool SoundSystem::CreateSource(const char* fileName, SoundSource** out, bool cache) {
    *out = nullptr;
    if (!initialised || (!currentSet && !loadingSet)) return false;
    SoundSet* const saved = currentSet;
    // FindBuffer and LoadBuffer work on currentSet, so it is switched for the time of the call.
    // Both ways out below must put the saved set back.
    if (loadingSet) currentSet = loadingSet;
    SoundSet* set = currentSet;

    auto source = std::make_unique<SoundSource>();
    SoundBuffer* buffer = FindBuffer(fileName);
    bool loaded = false;
    if (cache) {
        if (!buffer) buffer = LoadBuffer(fileName);
        loaded = buffer && source->LoadFromBuffer(buffer, false);
    } else {
        // Without caching, a copy already in the set is still used; otherwise the file is read
        // directly and the set keeps no copy.
        loaded = buffer && source->LoadFromBuffer(buffer, false);
        if (!loaded) loaded = source->LoadFromFile(fileName, false);
    }
    if (!loaded) {
        currentSet = saved;
        return false;
    }
    // The counter goes up twice per sound, giving the ids 1, 3, 5 and so on. 0 is not given out,
    // so PlayAt can return it for failure.
    ++set->nextId;
    source->id = set->nextId;
    ++set->nextId;
    auto at = std::lower_bound(set->sources.begin(), set->sources.end(), source->id, SourceBefore);
    *out = source.get();
    set->sources.insert(at, source.release());
    currentSet = saved;
    return true;
}

// Returns the new id, or 0 on failure. The source has no voice yet, so the calls below only store
// values; the sound starts in an Update that finds it audible and among the first kMaxVoices. With
// at null it keeps its default position.
int SoundSystem::PlayAt(const char* fileName, uint8_t loop, const Vector3* at, float range, float gain, uint8_t cache,
                        int priority) {
    SoundSource* source = nullptr;
    if (!CreateSource(fileName, &source, cache != 0)) return 0;
    source->SetPriority(priority);
    source->loop = loop != 0;
    if (at) source->SetPosition(*at);
    source->SetRange(range, kDefaultRolloff);
    source->SetGain(gain);
    return source->id;
}

namespace {

SoundSource* FindIn(SoundSet* set, int id) {
    if (!set) return nullptr;
    // lower_bound stops at the first id not below the wanted one, so the match must be checked:
    // with ids 1, 3, 5, a search for 4 lands on 5 and gives null.
    auto at = std::lower_bound(set->sources.begin(), set->sources.end(), id, SourceBefore);
    return at != set->sources.end() && (*at)->id == id ? *at : nullptr;
}

}  // namespace

// Looks in the current set only, whereas the changes by id below go to the loading set while there
// is one.
SoundSource* SoundSystem::FindSource(int id) { return FindIn(currentSet, id); }

bool SoundSystem::IsPlaying(int id) {
    SoundSource* source = FindSource(id);
    return source && source->IsPlaying();
}

bool SoundSystem::RemoveSource(int id) {
    SoundSet* set = EditedSet();
    if (!set) return false;
    auto at = std::lower_bound(set->sources.begin(), set->sources.end(), id, SourceBefore);
    if (at == set->sources.end() || (*at)->id != id) return false;
    SoundSource* source = *at;
    set->sources.erase(at);
    // The ranking from the last Update may still hold this pointer, which would dangle after the
    // delete.
    set->byAudibility.erase(std::remove(set->byAudibility.begin(), set->byAudibility.end(), source),
                            set->byAudibility.end());
    delete source;
    return true;
}

bool SoundSystem::PauseSource(int id) {
    SoundSource* source = FindIn(EditedSet(), id);
    return source && source->Pause();
}

bool SoundSystem::SetSourcePosition(int id, const Vector3& v) {
    SoundSource* source = FindIn(EditedSet(), id);
    if (!source) return false;
    source->SetPosition(v);
    return true;
}

bool SoundSystem::SetSourceGain(int id, float g) {
    SoundSource* source = FindIn(EditedSet(), id);
    if (!source) return false;
    source->SetGain(g);
    return true;
}

void SoundSystem::Clear() {
    if (currentSet) DeleteSources(currentSet);
}

// The score is 0 at or beyond the range or without gain, and otherwise falls with the squared
// distance. With gain 1, range 500 and distance 250 it is 1 - 62500 / 250000 = 0.75; priority 2
// adds 0.2 and makes it 0.95.
float SoundSystem::Audibility(SoundSource* source) {
    float a = 0.0f;
    if (source->gain > 0) {
        float dx = listenerPosition.x - source->position.x;
        float dy = listenerPosition.y - source->position.y;
        float dz = listenerPosition.z - source->position.z;
        float d2 = dx * dx + dy * dy + dz * dz;
        if (d2 < source->rangeSquared) {
            a = source->gain * (1.0f - d2 / source->rangeSquared);
            // Added only to a sound that is heard at all, so priority cannot win a voice for one
            // out of range.
            if (a > 0) a += static_cast<float>(source->priority) / 10.0f;
        }
    }
    source->audibility = a;
    return a;
}

void SoundSystem::Update() {
    SoundSet* set = currentSet;
    if (!set) return;
    for (size_t i = 0; i < set->sources.size();) {
        SoundSource* source = set->sources[i];
        // No buffer means the sound was given up by an earlier pass, so it counts as finished. A
        // buffer without a voice means it is waiting, and it stays in the set.
        int state = !source->hasBuffer ? AL_STOPPED : (!source->hasSource ? AL_INITIAL : source->State());
        if (state == AL_STOPPED) {
            set->sources.erase(set->sources.begin() + static_cast<std::ptrdiff_t>(i));
            delete source;
            // The next source has moved into place i, so the index must not advance.
            continue;
        }
        Audibility(source);
        ++i;
    }
    // A copy is sorted because sources must stay in id order for the searches. The stable sort
    // lets the lower id win between equal scores.
    set->byAudibility = set->sources;
    std::stable_sort(set->byAudibility.begin(), set->byAudibility.end(),
                     [](const SoundSource* a, const SoundSource* b) { return a->audibility > b->audibility; });

    for (size_t i = 0; i < set->byAudibility.size(); ++i) {
        SoundSource* source = set->byAudibility[i];
        if (i >= kMaxVoices) {
            // A loop gives up only its voice and keeps its buffer, so it can return later. A
            // one-shot loses its buffer as well, and the next Update deletes it.
            if (source->loop) {
                source->DeleteSource();
            } else {
                source->Stop();
                source->Destroy();
            }
            continue;
        }
        if (source->audibility > 0) {
            // Only a source without a voice is started, so one already playing is not restarted
            // every frame.
            if (!source->hasSource && source->Apply()) source->Play(source->loop);
        } else if (source->loop) {
            source->DeleteSource();
        } else {
            // A one-shot that was playing is now stopped, and the next Update removes it. One that
            // never had a voice is unaffected and goes on waiting for the listener to come near.
            source->Stop();
        }
    }
}

void SoundSystem::AttachSoundSet(SoundSet* set, const Vector3& listenerAt, const Vector3& listenerDirection) {
    // Null stands for whichever set is current. Its voices are given back before the new set
    // competes for them in Update.
    DetachSoundSet(nullptr);
    SetListenerPosition(listenerAt);
    SetListenerDirection(listenerDirection);
    currentSet = set;
}

void SoundSystem::DetachSoundSet(SoundSet* set) {
    if (!currentSet || (set && set != currentSet)) return;
    // Only the voices go. The sources keep their buffers and settings, so if the set is attached
    // again, Update starts the audible ones from the beginning.
    for (SoundSource* source : currentSet->sources) source->DeleteSource();
    currentSet = nullptr;
}

SoundBuffer* SoundSystem::FindBuffer(const char* fileName) {
    if (!currentSet || !fileName) return nullptr;
    auto& buffers = currentSet->buffers;
    auto at = std::lower_bound(buffers.begin(), buffers.end(), fileName, NameBefore);
    return at != buffers.end() && CompareNoCase((*at)->name.get(), fileName) == 0 ? *at : nullptr;
}

// Returns null for a name the set already holds, not the existing buffer, so callers try
// FindBuffer first, as CreateSource does.
SoundBuffer* SoundSystem::LoadBuffer(const char* fileName) {
    if (!currentSet || !fileName || FindBuffer(fileName)) return nullptr;
    auto buffer = std::make_unique<SoundBuffer>();
    if (!buffer->Load(fileName)) return nullptr;
    auto& buffers = currentSet->buffers;
    // Inserting at this place keeps the list sorted by name, which FindBuffer relies on.
    auto at = std::lower_bound(buffers.begin(), buffers.end(), fileName, NameBefore);
    SoundBuffer* made = buffer.get();
    buffers.insert(at, buffer.release());
    return made;
}
