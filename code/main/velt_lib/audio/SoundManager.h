#pragma once
// The sound manager: every sound that is not positional in the OpenAL sense. Short WAV samples play on
// a few sample channels (classes, a quota for background samples, one exclusive sample that ducks the
// others, looping samples that wait in pending slots for a channel), music and speech stream from Ogg
// Vorbis files, and a worker thread refills the streamed buffers whenever a part of one has been
// played. The game reaches it through the flat functions at the end.
//
// Units: volumes in hundredths of a decibel, 0 loudest down to -10000; pans -10000 (left) to 10000.
// One recursive lock guards what the main thread and the worker share: every flat function and every
// event the worker serves holds it from start to end.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "audio/SoundChannels.h"
#include "base/Math3D.h"
#include "platform/dsound/DirectSound.h"
#include "platform/sync/Event.h"

// A looping sample waiting for a channel; the slot is free while its id is -1.
struct PendingSample {
    char name[kMaxSoundName] = {};
    int id = -1;
    int32_t volume = 0;
    int32_t pan = 0;
    float frequencyRatio = 1.0f;
    int32_t userValue = 0;
    Vector3 position = NoPosition();
    int8_t sampleClass = 0;
    int32_t volumeOffset = 0;
    int32_t reach = 0;
};

class SoundManager {
public:
    static constexpr int kMaxChannels = 31;
    static constexpr int kNumEvents = 2 * kMaxChannels + 4;
    static constexpr int32_t kInaudible = -4000;     // quieter than this a sample does not start
    static constexpr int32_t kSuspendLevel = -4400;  // a playing loop quieter than this gives up its channel
    static constexpr int32_t kDefaultReach = 850;
    static constexpr int kBackgroundClass = -50;  // classes below are background samples
    static constexpr int kExclusiveClass = 10;    // classes from here on are exclusive

    // device: null opens the default output; kNoOutputDevice opens none (the owner mixes, see
    // platform::dsound::SoundDevice::Mix).
    SoundManager(void* window, const char* device, bool music, int channelCount);
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    int PlaySample(const char* name, bool loop, int8_t sampleClass, int32_t volume);
    int PlaySampleEx(const char* name, bool loop, int8_t sampleClass, int32_t volume, int32_t pan,
                     const Vector3* position, int32_t userValue, int32_t volumeOffset, int32_t reach);
    int PlaySampleAt(const char* name, bool loop, int8_t sampleClass, const Vector3& position, int32_t userValue,
                     int32_t volumeOffset, int32_t reach);
    bool SetSamplePosition(int id, const Vector3& position, int32_t reach);
    bool SetChannelParams(int id, int32_t volume, int32_t pan, const Vector3* position, int32_t reach);
    void PlayMusic(const char* name, int repeat, int32_t volume);
    bool IsChannelPlaying(int id);
    void StopChannel(int id);
    void SetChannelVolume(int id, int32_t volume);
    void SetChannelPan(int id, int32_t pan);
    bool SuspendChannel(int index);
    void Update();

    // The worker's part: serves the event with that index.
    void ServeEvent(int event);

    std::recursive_mutex lock;
    platform::dsound::WaveFormat primaryFormat;
    int lastSampleId = 0;
    void* hwnd = nullptr;
    float lastStartTime = 0;
    int exclusiveChannel = -1;
    PendingSample pending[kMaxChannels];
    int channelCount = 0;
    bool initialised = false;

private:
    void Setup(const char* device, bool music, int requestedCount);
    int Queue(const char* name, int id, int8_t sampleClass, int32_t volume, int32_t pan, const Vector3* position,
              int32_t userValue, int32_t volumeOffset, int32_t reach);
    int CountBackground() const;

    std::unique_ptr<platform::dsound::SoundDevice> device;
    std::unique_ptr<platform::dsound::SoundBuffer> primary;
    std::unique_ptr<WaveChannel> channels[kMaxChannels];
    std::unique_ptr<OggStream> music;
    std::unique_ptr<OggStream> speech;
    std::unique_ptr<platform::Event> events[kNumEvents];
};

// The device name that opens no output: the owner calls directSound->Mix (tests, benchmarks).
extern const char kNoOutputDevice[];

// The placing of a sample relative to the listening point: volume and pan for position, from the
// volume and pan given; reach null or 0 or less means 850.
void PlaceSample3D(const Vector3& position, int32_t* pan, int32_t* volume, const int32_t* reach);

extern SoundManager* soundManager;
extern platform::dsound::SoundDevice* directSound;
extern WaveChannel* waveChannels[SoundManager::kMaxChannels];
extern OggStream* musicStream;
extern OggStream* speechStream;
extern int32_t sampleVolume;
extern platform::Event* soundEvents[SoundManager::kNumEvents];
extern uint8_t soundEnabled;
extern uint8_t musicEnabled;
extern uint8_t swapSoundChannels;
extern std::atomic<uint8_t> soundThreadRunning;
extern std::atomic<uint8_t> soundThreadStop;
extern char savedMusicName[kMaxSoundName];
extern int savedMusicRepeat;
extern int32_t savedMusicVolume;

// The flat interface. Ready: a manager exists, soundEnabled is set and the manager is initialised.
bool SoundInit(void* window, const char* device, bool music, int channelCount);
void SoundDone();
bool SoundReady();
bool SoundAvailable();
int PlaySample(const char* name, bool loop, int8_t sampleClass, int32_t volume, int32_t pan, int32_t volumeOffset,
               int32_t reach);
int PlaySampleAt(const char* name, bool loop, int8_t sampleClass, const Vector3& position, int32_t userValue,
                 int32_t volumeOffset, int32_t reach);
void StopSample(int id);
bool IsSamplePlaying(int id);
bool SetSamplePosition(int id, const Vector3& position, int32_t reach);
void SetSampleVolume(int id, int32_t volume);
void SetSamplePan(int id, int32_t pan);
int32_t SetGlobalSampleVolume(int32_t volume);
void PlayMusicFile(const char* name, int repeat, int32_t volume);
void StopMusicStream();
bool IsMusicStreamPlaying();
void FadeOutMusicStream(int32_t step);
void SetMusicStreamVolume(int32_t volume);
int32_t SetGlobalMusicStreamVolume(int32_t volume);
void SetMusicDuck(bool flag);
void SetMusicFade(int32_t value);
int32_t GetMusicFade();
void SaveMusicStream();
void RestoreMusicStream();
int PlaySpeech(const char* name, int32_t volume);
void StopSpeech();
bool IsSpeechPlaying();
void UpdateSounds();

void StartSoundThread();
void StopSoundThread();
