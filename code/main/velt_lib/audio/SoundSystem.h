#pragma once
// The positional sound system: the sounds that have a place in the world, played through OpenAL.
// Sounds are grouped in sound sets, one per location; only the current set is heard. Each sound
// instance is a SoundSource with its own OpenAL buffer and, while it is heard, an OpenAL source (a
// voice). Creating a sound does not start it: once per frame Update orders the sources of the current
// set by how well the listener hears them and gives voices to the seven most audible only.
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/Math3D.h"

// One decoded WAV file, kept per set for reuse; identified by its name (compared without regard to case).
class SoundBuffer {
public:
    ~SoundBuffer() { Free(); }
    bool Load(const char* fileName);
    void Free();

    int format = 0;
    int size = 0;
    std::vector<uint8_t> data;
    int frequency = 0;
    uint8_t loop = 0;
    std::unique_ptr<char[]> name;
};

class SoundSource {
public:
    SoundSource() = default;
    virtual ~SoundSource();
    SoundSource(const SoundSource&) = delete;
    SoundSource& operator=(const SoundSource&) = delete;

    virtual bool Create();
    virtual bool CreateBuffer();
    virtual bool CreateSource();
    virtual void Destroy();
    virtual void DeleteBuffer();
    virtual void DeleteSource();
    virtual bool LoadFromBuffer(const SoundBuffer* buffer, bool withSource);
    virtual bool LoadFromFile(const char* fileName, bool withSource);
    virtual bool Apply();
    virtual bool Play(bool loopSound);
    virtual bool LoadAndPlay(const char* fileName, bool loopSound);
    virtual bool IsPlaying();
    virtual int State();
    virtual bool Stop();
    virtual bool Pause();
    virtual void SetPosition(const Vector3& v);
    virtual void SetVelocity(const Vector3& v);
    virtual void SetDirection(const Vector3& v);
    virtual Vector3 Position() const { return position; }
    virtual Vector3 Velocity() const { return velocity; }
    virtual Vector3 Direction() const { return direction; }
    virtual bool SetRange(float newRange, float rolloff);
    virtual void SetGain(float newGain);
    virtual void SetPriority(int newPriority) { priority = newPriority; }

    unsigned alBuffer = 0;
    unsigned alSource = 0;
    int id = 0;
    bool hasSource = false;
    bool hasBuffer = false;
    std::unique_ptr<char[]> name;
    float range = 500.0f;
    float rangeSquared = 250000.0f;
    float gain = 1.0f;
    bool loop = false;
    Vector3 position, velocity, direction;
    int priority = 0;
    float audibility = 0.0f;

private:
    // The source settings every voice starts with, before its range: buffer, pitch, gain, position,
    // velocity, direction.
    bool ApplySettings();
    bool SameName(const char* other) const;
    void SetName(const char* text);
};

// The sounds of one location; owns its sources (sorted by id) and buffers (sorted by name).
class SoundSet {
public:
    SoundSet() = default;
    ~SoundSet();
    SoundSet(const SoundSet&) = delete;
    SoundSet& operator=(const SoundSet&) = delete;

    void FreeSources();
    void FreeBuffers();

    int nextId = 0;
    std::vector<SoundSource*> sources;
    std::vector<SoundSource*> byAudibility;
    std::vector<SoundBuffer*> buffers;
};

class SoundSystem {
public:
    // At most this many sources of the current set hold a voice.
    static constexpr int kMaxVoices = 7;

    bool Init();
    void Shutdown();
    void SetListenerPosition(const Vector3& v);
    void SetListenerVelocity(const Vector3& v);
    void SetListenerDirection(const Vector3& v);
    void SetListenerOrientation(const Vector3& at, const Vector3& up);
    float SetListenerGain(float g);
    float ListenerGain() const { return listenerGain; }
    int PlayAt(const char* fileName, uint8_t loop, const Vector3* at, float range, float gain, uint8_t cache,
               int priority);
    SoundSource* FindSource(int id);
    bool IsPlaying(int id);
    bool HasSource(int id) { return FindSource(id) != nullptr; }
    bool RemoveSource(int id);
    bool PauseSource(int id);
    bool SetSourcePosition(int id, const Vector3& v);
    bool SetSourceGain(int id, float g);
    void Clear();
    void Update();
    void AttachSoundSet(SoundSet* set, const Vector3& listenerAt, const Vector3& listenerDirection);
    void DetachSoundSet(SoundSet* set);
    SoundBuffer* FindBuffer(const char* fileName);
    SoundBuffer* LoadBuffer(const char* fileName);
    float Audibility(SoundSource* source);

    bool initialised = false;
    Vector3 listenerPosition;
    float listenerGain = 1.0f;
    SoundSet* currentSet = nullptr;
    SoundSet* loadingSet = nullptr;

private:
    bool CreateSource(const char* fileName, SoundSource** out, bool cache);
    // The set that source changes by id work on: the loading set while there is one.
    SoundSet* EditedSet() const { return loadingSet ? loadingSet : currentSet; }
};

extern SoundSystem soundSystem;

// While a location loads or frees its objects, the sources they make or drop belong to the location's
// own set, current or not; the set before is put back when this goes out of scope.
class LoadingSoundSet {
public:
    explicit LoadingSoundSet(SoundSet* set) : saved(soundSystem.loadingSet) { soundSystem.loadingSet = set; }
    ~LoadingSoundSet() { soundSystem.loadingSet = saved; }
    LoadingSoundSet(const LoadingSoundSet&) = delete;
    LoadingSoundSet& operator=(const LoadingSoundSet&) = delete;

private:
    SoundSet* saved;
};
