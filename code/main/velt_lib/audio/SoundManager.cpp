/*
 * Turns requests for sounds into work for a small set of channels and two streams. A flat function
 * checks that a manager exists, takes its lock and calls the manager, which starts the sample on
 * an idle channel, parks a loop in a slot or refuses with -1. The id handed out names the sample
 * in either place, so later calls search the channels and then the slots. Update has to run
 * regularly: it starts parked loops, places samples around the listener again and ends ducking.
 * SoundInit comes first and starts the worker only once set-up has succeeded; SoundDone joins it
 * before the events go.
 */
#include "audio/SoundManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>
#include <thread>

#include "audio/AudioHooks.h"
#include "foundation/Angles.h"
#include "foundation/AppState.h"
#include "foundation/Console.h"
#include "foundation/Geometry.h"

namespace dsound = platform::dsound;

const char kNoOutputDevice[] = "no output";

SoundManager* soundManager = nullptr;
dsound::SoundDevice* directSound = nullptr;
// Borrowed pointers to the channels the manager owns; entries from channelCount on stay null, so a
// loop over the whole array must test each one.
WaveChannel* waveChannels[SoundManager::kMaxChannels] = {};
OggStream* musicStream = nullptr;
OggStream* speechStream = nullptr;
int32_t sampleVolume = 0;
// Two events for each channel, then two for music and two for speech; in each pair the even index
// asks for a refill and the odd one reports a stop. With 16 channels, 0 to 31 belong to the
// channels, 32 and 33 to music, 34 and 35 to speech.
platform::Event* soundEvents[SoundManager::kNumEvents] = {};
uint8_t soundEnabled = 1;
uint8_t musicEnabled = 1;
uint8_t swapSoundChannels = 0;
std::atomic<uint8_t> soundThreadRunning{0};
std::atomic<uint8_t> soundThreadStop{0};
// An empty name means there is nothing to restore.
char savedMusicName[kMaxSoundName] = {};
int savedMusicRepeat = 0;
int32_t savedMusicVolume = 0;

namespace {

// Upper limit on one wait of the worker, so the stop flag is looked at even if no event comes.
constexpr int kThreadWaitMs = 100;

std::thread soundThread;
// Wakes the worker for a stop request, so that stopping does not wait out its time-out.
platform::Event threadWake;

using Guard = std::lock_guard<std::recursive_mutex>;

void Report(const char* format, const char* name) {
    if (console) console->Printf(format, name);
}

void ReportError(const char* format, const char* name, int32_t error) {
    if (console) console->Printf(format, name, static_cast<unsigned>(error));
}

// Strictly less, because the terminating zero needs a place in the array too.
bool NameFits(const char* name) { return name && std::strlen(name) < kMaxSoundName; }

// Copies the event pointers once at the start, so the events must all exist before the thread does
// and outlive it. With 31 channels the count is 66, and the wake event takes the last of the 67
// places.
void SoundThreadMain(SoundManager* manager) {
    const int count = 2 * manager->channelCount + 4;
    platform::Event* waitList[SoundManager::kNumEvents + 1];
    std::copy(soundEvents, soundEvents + count, waitList);
    waitList[count] = &threadWake;
    for (;;) {
        int event = platform::WaitForAny(std::span<platform::Event* const>(waitList, count + 1), kThreadWaitMs);
        // Tested before the lock is taken, so a stop request ends the thread without serving
        // another event.
        if (soundThreadStop) {
            soundThreadStop = 0;
            return;
        }
        if (event < 0 || event == count) continue;
        // Held only while an event is served, not during the wait; otherwise the game's calls
        // would block for as long as the worker sleeps.
        Guard guard(manager->lock);
        manager->ServeEvent(event);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Set-up and teardown

SoundManager::SoundManager(void* window, const char* deviceName, bool withMusic, int requestedCount) : hwnd(window) {
    savedMusicName[0] = '\0';
    primaryFormat = dsound::WaveFormat{};  // 2 channels, 44100 Hz, 16 bits, block 4, 176400 bytes a second
    // Keeps the count within 2 to 31. A request for 0 still gives 2 channel objects, which is why
    // Setup gets the unclamped number: there 0 means that no device is opened.
    channelCount = requestedCount < 2 ? 2 : (requestedCount > kMaxChannels ? kMaxChannels : requestedCount);
    musicStream = nullptr;
    for (platform::Event*& e : soundEvents) e = nullptr;
    for (PendingSample& slot : pending) slot = PendingSample{};
    Setup(deviceName, withMusic, requestedCount);
}

// An early return leaves initialised false, and SoundReady then makes the flat functions refuse
// work. The channel and stream objects are made before anything can fail, so the manager's loops
// over channelCount find no null pointer.
void SoundManager::Setup(const char* deviceName, bool withMusic, int requestedCount) {
    for (int i = 0; i < channelCount; ++i) {
        channels[i] = std::make_unique<WaveChannel>(i);
        waveChannels[i] = channels[i].get();
    }
    music = std::make_unique<OggStream>(channelCount);
    speech = std::make_unique<OggStream>(channelCount + 1);
    musicStream = music.get();
    speechStream = speech.get();
    if (requestedCount == 0) return;

    bool output = !deviceName || std::strcmp(deviceName, kNoOutputDevice) != 0;
    if (dsound::SoundDevice::Create(output, &device) != dsound::kOk) return;
    directSound = device.get();
    dsound::BufferDesc primaryDesc;
    primaryDesc.flags = dsound::kBufferPrimary;
    if (device->CreateSoundBuffer(primaryDesc, &primary) != dsound::kOk) return;
    if (int32_t hr = primary->SetFormat(primaryFormat); hr != dsound::kOk && console)
        console->Printf("Sound buffer: Set format error: %x", static_cast<unsigned>(hr));

    // Makes both events of a pair and publishes them in soundEvents; each call comes before the
    // Init of the channel or stream that the pair belongs to.
    auto makeEvents = [this](int first) {
        for (int e = first; e < first + 2; ++e) {
            events[e] = std::make_unique<platform::Event>();
            soundEvents[e] = events[e].get();
        }
    };
    // One channel that cannot be initialised gives up the whole set-up. The results of the two
    // stream Inits further down are not tested; for music, SoundAvailable asks the stream's ready
    // flag instead.
    for (int i = 0; i < channelCount; ++i) {
        makeEvents(2 * i);
        if (!channels[i]->Init(primaryFormat)) return;
    }
    if (!withMusic) musicEnabled = 0;
    makeEvents(2 * channelCount + 2);
    speech->Init(primaryFormat);
    makeEvents(2 * channelCount);
    music->Init(primaryFormat);
    initialised = true;
}

SoundManager::~SoundManager() {
    {
        // The guard has its own block because the lock must be free before StopSoundThread joins:
        // the worker may be waiting for this very lock, and the join would then never return.
        Guard guard(lock);
        for (int i = 0; i < channelCount; ++i) {
            if (channels[i]) channels[i]->Stop();
        }
    }
    StopSoundThread();
    for (int i = 0; i < channelCount; ++i) {
        channels[i].reset();
        waveChannels[i] = nullptr;
    }
    musicStream = speechStream = nullptr;
    music.reset();
    speech.reset();
    // The events go only after the worker that waited on them has ended and the channels and
    // streams are gone.
    for (int e = 0; e < kNumEvents; ++e) {
        soundEvents[e] = nullptr;
        events[e].reset();
    }
    primary.reset();
    directSound = nullptr;
    // Last of all, after the primary buffer that was created from it.
    device.reset();
}

// ---------------------------------------------------------------------------------------------------
// Samples

int SoundManager::CountBackground() const {
    // Only samples that are playing count towards the quota; background loops waiting in slots do
    // not.
    int count = 0;
    for (int i = 0; i < channelCount; ++i) {
        if (channels[i]->IsPlaying() && channels[i]->sampleClass < kBackgroundClass) ++count;
    }
    return count;
}

// Parks a loop and returns its id, or -1 when the name is null or too long or all slots are taken.
// The slot has no loop flag, since Update starts whatever it finds here as a loop; a one-shot must
// not be queued.
int SoundManager::Queue(const char* name, int id, int8_t sampleClass, int32_t volume, int32_t pan,
                        const Vector3* position, int32_t userValue, int32_t volumeOffset, int32_t reach) {
    if (!name) return -1;
    // A name the slot cannot hold whole would later start another file.
    if (!NameFits(name)) {
        Report("Too long sample name: %s", name);
        return -1;
    }
    for (PendingSample& slot : pending) {
        if (IsValidHandle(slot.id)) continue;
        std::snprintf(slot.name, sizeof slot.name, "%s", name);
        slot.sampleClass = sampleClass;
        slot.id = id;
        slot.volume = volume;
        slot.pan = pan;
        slot.frequencyRatio = 1.0f;
        slot.userValue = userValue;
        slot.volumeOffset = volumeOffset;
        slot.reach = reach;
        // NoPosition marks a sample that is not placed, so Update leaves its volume alone.
        slot.position = position ? *position : NoPosition();
        return id;
    }
    return -1;
}

int SoundManager::PlaySample(const char* name, bool loop, int8_t sampleClass, int32_t volume) {
    return PlaySampleEx(name, loop, sampleClass, volume, 0, nullptr, 0, 0, 0);
}

// Returns an id for a sample that was started or queued, or -1. A one-shot that cannot start now
// is dropped, since it would come too late; a loop can wait.
int SoundManager::PlaySampleEx(const char* name, bool loop, int8_t sampleClass, int32_t volume, int32_t pan,
                               const Vector3* position, int32_t userValue, int32_t volumeOffset, int32_t reach) {
    if (!SoundReady()) return -1;
    // The sample's own volume and the global one are tested separately: -4000 still passes, -4001
    // does not. Loops get through because they may become louder later.
    if (!loop && (volume < kInaudible || sampleVolume < kInaudible)) return -1;
    // Taken before the remaining checks, so a refused start uses up a number as well and no id is
    // given out twice.
    int id = ++lastSampleId;
    // Background samples may fill half of the channels, rounded down: with 16 channels the ninth
    // is refused, with 5 the third. This holds for loops too, which are refused here and not
    // queued.
    if (sampleClass < kBackgroundClass && CountBackground() >= channelCount / 2) return -1;

    int index = -1;
    for (int i = 0; i < channelCount; ++i) {
        if (channels[i]->available && !channels[i]->IsPlaying()) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        if (!loop) return -1;
        return Queue(name, id, sampleClass, volume, pan, position, userValue, volumeOffset, reach);
    }
    if (loop && volume - volumeOffset < kInaudible)
        return Queue(name, id, sampleClass, volume, pan, position, userValue, volumeOffset, reach);

    WaveChannel* channel = channels[index].get();
    channel->Stop();
    lastStartTime = static_cast<float>(frameClock.gameTime);
    if (channel->Load(name) < 0) {
        Report("Wave file not found! %s", name ? name : "");
        return -1;
    }
    channel->id = id;
    channel->startNumber = id;
    channel->position = position ? *position : NoPosition();
    channel->volumeOffset = volumeOffset;
    channel->reach = reach;
    channel->userValue = userValue;
    if (swapSoundChannels) pan = -pan;

    // Only one sample at a time can be exclusive, and a loop never is, as it would keep the others
    // ducked for as long as it ran. The duck grows with the class: class 10 gives (6 - 10) * 100 =
    // -400, or 4 dB, and class 20 gives -1400.
    if (sampleClass >= kExclusiveClass && !IsValidHandle(exclusiveChannel) && !loop) {
        exclusiveChannel = index;
        for (int i = 0; i < channelCount; ++i) {
            if (i == index) continue;
            channels[i]->duck = (6 - sampleClass) * 100;
            // Passing the channel its own volume applies the new duck without changing the volume
            // that was asked for.
            channels[i]->SetVolume(channels[i]->volume);
        }
        // Takes the manager's lock again while the caller holds it, which works only because the
        // mutex is recursive.
        SetMusicDuck(true);
    } else if (sampleClass >= kExclusiveClass) {
        // A loop, or a second exclusive sample while one is running, plays as class 9 and ducks
        // nothing.
        sampleClass = kExclusiveClass - 1;
    }

    // If this fails after the exclusive branch, the next Update finds the channel silent and lifts
    // the ducking again.
    int32_t hr = channel->Play(loop, pan, volume, sampleClass);
    if (hr < 0) {
        ReportError("Cant play wave %s! Error=%x", name, hr);
        return -1;
    }
    return id;
}

// Placing starts from full volume and centre pan. Out of reach the volume becomes -4001, so a
// one-shot is refused while a loop is queued until Update finds it near enough.
int SoundManager::PlaySampleAt(const char* name, bool loop, int8_t sampleClass, const Vector3& position,
                               int32_t userValue, int32_t volumeOffset, int32_t reach) {
    int32_t volume = 0, pan = 0;
    PlaceSample3D(position, &pan, &volume, &reach);
    return PlaySampleEx(name, loop, sampleClass, volume, pan, &position, userValue, volumeOffset, reach);
}

bool SoundManager::SetSamplePosition(int id, const Vector3& position, int32_t reach) {
    int32_t volume = 0, pan = 0;
    PlaceSample3D(position, &pan, &volume, &reach);
    return SetChannelParams(id, volume, pan, &position, reach);
}

// Only stores the values, in the channel or else in the slot with that id; nothing is sent to the
// sound buffer here. For a playing sample with a position, Update works out volume and pan afresh
// and sends them.
bool SoundManager::SetChannelParams(int id, int32_t volume, int32_t pan, const Vector3* position, int32_t reach) {
    for (int i = 0; i < channelCount; ++i) {
        WaveChannel* channel = channels[i].get();
        if (channel->id != id) continue;
        channel->pan = pan;
        channel->volume = volume;
        channel->reach = reach;
        channel->position = position ? *position : NoPosition();
        return true;
    }
    for (PendingSample& slot : pending) {
        if (slot.id != id) continue;
        slot.pan = pan;
        slot.volume = volume;
        slot.reach = reach;
        slot.position = position ? *position : NoPosition();
        return true;
    }
    return false;
}

// A loop still waiting in a slot counts as playing, so the game need not start it again while it
// cannot be heard.
bool SoundManager::IsChannelPlaying(int id) {
    if (!IsValidHandle(id)) return false;
    for (int i = 0; i < channelCount; ++i) {
        if (channels[i]->id == id && channels[i]->IsPlaying()) return true;
    }
    for (const PendingSample& slot : pending) {
        if (slot.id == id) return true;
    }
    return false;
}

void SoundManager::StopChannel(int id) {
    // An invalid id such as -1 means everything: all channels stop and all slots are emptied.
    // Music and speech go on.
    if (!IsValidHandle(id)) {
        for (int i = 0; i < channelCount; ++i) channels[i]->Stop();
        for (PendingSample& slot : pending) MakeInvalidHandle(slot.id);
        return;
    }
    for (int i = 0; i < channelCount; ++i) {
        // Asking whether the channel plays matters after a loop was moved to a slot: a silent
        // channel still carrying the id must not end the search before the slot is reached.
        if (channels[i]->id == id && channels[i]->IsPlaying()) {
            channels[i]->Stop();
            return;
        }
    }
    for (PendingSample& slot : pending) {
        if (slot.id == id) {
            MakeInvalidHandle(slot.id);
            return;
        }
    }
}

void SoundManager::SetChannelVolume(int id, int32_t volume) {
    if (!SoundReady()) return;
    for (int i = 0; i < channelCount; ++i) {
        WaveChannel* channel = channels[i].get();
        if (channel->id != id || !channel->IsPlaying() || !channel->active) continue;
        channel->SetVolume(volume);
        if (volume + channel->volumeOffset < kSuspendLevel && channel->loop) {
            // The loop is copied to a slot before Stop, while the channel still holds its state;
            // Update can then start it again under the same id.
            SuspendChannel(i);
            channel->Stop();
        }
        return;
    }
    for (PendingSample& slot : pending) {
        if (slot.id == id) {
            slot.volume = volume;
            return;
        }
    }
}

void SoundManager::SetChannelPan(int id, int32_t pan) {
    for (int i = 0; i < channelCount; ++i) {
        WaveChannel* channel = channels[i].get();
        if (channel->id == id && channel->IsPlaying() && channel->active) {
            channel->SetPan(pan);
            return;
        }
    }
    for (PendingSample& slot : pending) {
        if (slot.id == id) {
            slot.pan = pan;
            return;
        }
    }
}

// Copies a channel's sample into the first free slot and returns false if there is none. It does
// not stop the channel, which is left to the caller. The id goes along, so the number the game
// holds stays good.
bool SoundManager::SuspendChannel(int index) {
    if (index < 0 || index >= channelCount) return false;
    const WaveChannel* channel = channels[index].get();
    for (PendingSample& slot : pending) {
        if (IsValidHandle(slot.id)) continue;
        std::memcpy(slot.name, channel->name, sizeof slot.name);
        slot.sampleClass = channel->sampleClass;
        slot.id = channel->id;
        slot.volume = channel->volume;
        slot.pan = channel->pan;
        slot.frequencyRatio = channel->frequencyRatio;
        slot.position = channel->position;
        slot.userValue = channel->userValue;
        slot.volumeOffset = channel->volumeOffset;
        slot.reach = channel->reach;
        return true;
    }
    return false;
}

// The order matters: ducking ends first, then waiting loops get idle channels, then playing
// samples are placed, so a loop started here gets its proper pan in the same call. Waiting loops
// are placed last, and their new volume counts from the next call.
void SoundManager::Update() {
    if (!SoundReady()) return;
    // exclusiveChannel is a channel index, not a sample id; -1 means that nothing is ducked.
    if (IsValidHandle(exclusiveChannel) && !channels[exclusiveChannel]->IsPlaying()) {
        channels[exclusiveChannel]->sampleClass = 0;
        MakeInvalidHandle(exclusiveChannel);
        for (int i = 0; i < channelCount; ++i) {
            channels[i]->duck = 0;
            channels[i]->SetVolume(channels[i]->volume);
        }
        SetMusicDuck(false);
    }

    int waiting = 0;
    for (const PendingSample& slot : pending) {
        if (IsValidHandle(slot.id)) ++waiting;
    }
    int background = CountBackground();

    for (int i = 0; i < channelCount && waiting > 0; ++i) {
        WaveChannel* channel = channels[i].get();
        if (channel->IsPlaying()) continue;
        for (PendingSample& slot : pending) {
            // A loop gets a channel only above -4000. Without an offset it gives one up below
            // -4400, and the gap keeps a volume that wavers around one limit from starting and
            // stopping the loop again and again.
            if (!IsValidHandle(slot.id) || slot.volume <= kInaudible) continue;
            if (slot.sampleClass < kBackgroundClass && background >= channelCount / 2) continue;
            --waiting;
            if (channel->Load(slot.name) < 0) {
                Report("Cant load wave!! %s", slot.name);
            } else {
                // The sample's own offset and place count from its first buffer level on.
                channel->volumeOffset = slot.volumeOffset;
                int32_t hr = channel->Play(true, slot.pan, slot.volume, slot.sampleClass);
                if (hr < 0) {
                    ReportError("Cant play wave %s!! Error=%x", slot.name, hr);
                } else {
                    if (slot.frequencyRatio != 1.0f) channel->SetFrequencyRatio(slot.frequencyRatio);
                    // The loop keeps the id it was queued under, while startNumber takes the
                    // latest number given out, so it ranks with the newest samples.
                    channel->id = slot.id;
                    channel->position = slot.position;
                    channel->userValue = slot.userValue;
                    channel->reach = slot.reach;
                    channel->startNumber = lastSampleId;
                }
            }
            // Freed whether or not the start worked, so a missing file is reported once and not on
            // every update.
            MakeInvalidHandle(slot.id);
            break;
        }
    }

    for (int i = 0; i < channelCount; ++i) {
        WaveChannel* channel = channels[i].get();
        if (!channel->IsPlaying() || !channel->active || !HasPosition(channel->position)) continue;
        // Starts from full volume each time; starting from the channel's present volume would add
        // the loss by distance again on every update.
        int32_t volume = 0, pan = 0;
        PlaceSample3D(channel->position, &pan, &volume, &channel->reach);
        SetChannelVolume(channel->id, volume);
        channel->SetPan(pan);
    }
    for (PendingSample& slot : pending) {
        if (!IsValidHandle(slot.id) || !HasPosition(slot.position)) continue;
        int32_t volume = 0, pan = 0;
        PlaceSample3D(slot.position, &pan, &volume, &slot.reach);
        // The pan is left out, because only the volume decides whether a waiting loop may start.
        slot.volume = volume;
    }
}

// ---------------------------------------------------------------------------------------------------
// Music

void SoundManager::PlayMusic(const char* name, int repeat, int32_t volume) {
    // A repeat of 0 plays nothing. A volume above 0 is no real level and stands for the stream's
    // global volume.
    if (!SoundAvailable() || repeat == 0 || !name) return;
    if (volume > 0) volume = music->globalVolume;
    if (music->IsPlaying()) {
        // A name the queue cannot hold whole would later start another file.
        if (!NameFits(name)) {
            Report("Too long music name: %s", name);
            return;
        }
        // While a piece is playing, the next one is only noted in the stream and the current one
        // fades out. A further request during the fade overwrites the noted one, so the last
        // request wins.
        std::snprintf(music->pendingName, sizeof music->pendingName, "%s", name);
        music->pendingRepeat = repeat;
        music->pendingVolume = volume;
        music->pendingStart = true;
        music->FadeOut(OggStream::kDefaultFadeStep);
        return;
    }
    if (music->Open(name) < 0) {
        Report("Ogg file not found! %s", name);
        return;
    }
    music->Play(repeat, volume);
}

void SoundManager::ServeEvent(int event) {
    const int n = channelCount;
    // The stream events lie behind those of the channels. With 16 channels, event 33 is a stop of
    // the music and 34 a refill of speech, while event 5 is a stop of channel 2 and 4 its refill.
    if (event >= 2 * n && event < 2 * n + 4) {
        OggStream* stream = event < 2 * n + 2 ? music.get() : speech.get();
        if (event % 2 == 1)
            stream->OnStop();
        else if (stream->playing)
            stream->Refill();
        return;
    }
    if (event < 0 || event >= 2 * n) return;
    WaveChannel* channel = channels[event / 2].get();
    if (event % 2 == 1)
        channel->OnStop();
    else if (channel->active)
        channel->Refill();
}

// ---------------------------------------------------------------------------------------------------
// Placing

void PlaceSample3D(const Vector3& position, int32_t* pan, int32_t* volume, const int32_t* reach) {
    Vector3 point, direction;
    // Without a listening point, volume and pan stay as the caller passed them.
    if (!soundHooks.listener || !soundHooks.listener(&point, &direction)) return;
    float r = reach && *reach > 0 ? static_cast<float>(*reach) : static_cast<float>(SoundManager::kDefaultReach);
    float dx = position.x - point.x, dy = position.y - point.y, dz = position.z - point.z;
    float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // One below kInaudible, so that a one-shot out of reach is not started; the pan is not
    // touched.
    if (d > r) {
        *volume = SoundManager::kInaudible - 1;
        return;
    }
    // Rises from 0 at the listening point to 1 at the edge of the reach, slowly at first. At 425
    // of 850 it is 1 - cos(45 degrees) = 0.293, which takes about 1171 off the volume.
    float a = 1.0f - std::cos(d / r * 3.14159265f / 2.0f);
    *volume = static_cast<int32_t>(static_cast<float>(*volume) - a * 4000.0f);
    float h = AngleDifference(HeadingDeg(direction), HeadingBetween(point, position));
    float s = h < 0 ? -1.0f : 1.0f;
    h = std::fabs(h);
    // Folds the rear half onto the front: 120 degrees off the view direction pans like 60, and
    // straight behind is centred like straight ahead.
    if (h > 90.0f) h = 180.0f - h;
    // The pan widens with distance, so a sample close by stays near the centre. At 60 degrees and
    // a = 0.293 it is about 1562. Straight to the side it reaches the limit of 4000 at two thirds
    // of the reach.
    float p = 2.0f * (h / 90.0f * 4000.0f * s * a);
    if (p < -4000.0f) p = -4000.0f;
    if (p > 4000.0f) p = 4000.0f;
    *pan = static_cast<int32_t>(p);
}

// ---------------------------------------------------------------------------------------------------
// The flat interface

bool SoundInit(void* window, const char* device, bool withMusic, int channelCount) {
    // Ends an earlier manager and its worker first, since the globals have room for one only.
    SoundDone();
    soundManager = new SoundManager(window, device, withMusic, channelCount);
    // The failed manager stays in place with no worker; the flat functions refuse it, and
    // SoundDone or the next SoundInit deletes it.
    if (!soundManager->initialised) return false;
    StartSoundThread();
    return true;
}

// Takes no lock, because the lock is part of the manager being deleted. It may be called without a
// manager.
void SoundDone() {
    delete soundManager;
    soundManager = nullptr;
}

bool SoundReady() { return soundManager && soundEnabled && soundManager->initialised; }

// The extra conditions concern music only; speech asks just SoundReady, so it still plays with
// music switched off.
bool SoundAvailable() { return SoundReady() && musicEnabled && musicStream && musicStream->ready; }

int PlaySample(const char* name, bool loop, int8_t sampleClass, int32_t volume, int32_t pan, int32_t volumeOffset,
               int32_t reach) {
    if (!SoundReady()) return -1;
    Guard guard(soundManager->lock);
    // No position is passed, so Update never changes the volume and pan given here.
    return soundManager->PlaySampleEx(name, loop, sampleClass, volume, pan, nullptr, 0, volumeOffset, reach);
}

int PlaySampleAt(const char* name, bool loop, int8_t sampleClass, const Vector3& position, int32_t userValue,
                 int32_t volumeOffset, int32_t reach) {
    if (!SoundReady()) return -1;
    Guard guard(soundManager->lock);
    return soundManager->PlaySampleAt(name, loop, sampleClass, position, userValue, volumeOffset, reach);
}

void StopSample(int id) {
    // Does not ask soundEnabled, unlike starting a sample, so what is still playing can be stopped
    // after sound was switched off.
    if (!soundManager || !soundManager->initialised) return;
    Guard guard(soundManager->lock);
    soundManager->StopChannel(id);
}

bool IsSamplePlaying(int id) {
    if (!SoundReady()) return false;
    Guard guard(soundManager->lock);
    return soundManager->IsChannelPlaying(id);
}

bool SetSamplePosition(int id, const Vector3& position, int32_t reach) {
    if (!soundManager || !soundManager->initialised) return false;
    Guard guard(soundManager->lock);
    return soundManager->SetSamplePosition(id, position, reach);
}

void SetSampleVolume(int id, int32_t volume) {
    // An invalid id is turned away here, and a volume above 0 lies outside the scale.
    if (!IsValidHandle(id) || !SoundReady() || volume > 0) return;
    Guard guard(soundManager->lock);
    soundManager->SetChannelVolume(id, volume);
}

void SetSamplePan(int id, int32_t pan) {
    if (!IsValidHandle(id) || !SoundReady()) return;
    Guard guard(soundManager->lock);
    soundManager->SetChannelPan(id, pan);
}

int32_t SetGlobalSampleVolume(int32_t volume) {
    if (!SoundReady()) return dsound::kVolumeMin;
    Guard guard(soundManager->lock);
    // A positive value changes nothing and serves to read the current volume.
    if (volume > 0) return sampleVolume;
    sampleVolume = volume;
    for (WaveChannel* channel : waveChannels) {
        // Sends each playing channel its own volume again, so that the new global level is heard
        // at once and not only from the next sample on.
        if (channel && IsValidHandle(channel->id) && channel->IsPlaying()) channel->SetVolume(channel->volume);
    }
    return sampleVolume;
}

void PlayMusicFile(const char* name, int repeat, int32_t volume) {
    if (!SoundAvailable()) return;
    Guard guard(soundManager->lock);
    soundManager->PlayMusic(name, repeat, volume);
}

void StopMusicStream() {
    if (!SoundAvailable()) return;
    Guard guard(soundManager->lock);
    // Cleared before the stop, so that a piece noted for after the fade does not start in its
    // place.
    musicStream->pendingStart = false;
    musicStream->Stop();
}

bool IsMusicStreamPlaying() {
    if (!SoundAvailable()) return false;
    Guard guard(soundManager->lock);
    return musicStream->IsPlaying();
}

void FadeOutMusicStream(int32_t step) {
    if (!SoundAvailable()) return;
    Guard guard(soundManager->lock);
    musicStream->FadeOut(step);
}

void SetMusicStreamVolume(int32_t volume) {
    if (!SoundAvailable()) return;
    Guard guard(soundManager->lock);
    if (musicStream->IsPlaying()) musicStream->SetVolume(volume);
}

int32_t SetGlobalMusicStreamVolume(int32_t volume) {
    if (!SoundAvailable()) return dsound::kVolumeMin;
    Guard guard(soundManager->lock);
    return musicStream->SetGlobalVolume(volume);
}

void SetMusicDuck(bool flag) {
    // Asks only for the objects and not SoundAvailable, so a duck can also be lifted while music
    // is switched off.
    if (!soundManager || !musicStream) return;
    Guard guard(soundManager->lock);
    musicStream->SetDuck(flag);
}

void SetMusicFade(int32_t value) {
    if (!soundManager || !musicStream) return;
    Guard guard(soundManager->lock);
    musicStream->SetFade(value);
}

int32_t GetMusicFade() {
    if (!soundManager || !musicStream) return 0;
    Guard guard(soundManager->lock);
    return musicStream->fadeValue;
}

void SaveMusicStream() {
    if (!SoundAvailable()) return;
    Guard guard(soundManager->lock);
    if (musicStream->IsPlaying()) {
        std::memcpy(savedMusicName, musicStream->currentName, sizeof savedMusicName);
        savedMusicRepeat = musicStream->repeat;
        savedMusicVolume = musicStream->volume;
    } else {
        // Forgets an older saved piece; otherwise a restore after a silent moment would bring it
        // back.
        savedMusicName[0] = '\0';
    }
}

void RestoreMusicStream() {
    if (!SoundAvailable() || !savedMusicName[0]) return;
    Guard guard(soundManager->lock);
    // Goes through PlayMusic, so a piece playing now fades out first. The saved name is kept and
    // can be restored again.
    soundManager->PlayMusic(savedMusicName, savedMusicRepeat, savedMusicVolume);
}

// Cuts off the current speech at once, without the fade that music gets. Returns 0 when sound is
// not ready, 1 without a stream, the negative result of a failed Open, or else what Play returns.
int PlaySpeech(const char* name, int32_t volume) {
    if (!SoundReady()) return 0;
    Guard guard(soundManager->lock);
    if (!speechStream) return 1;
    speechStream->Stop();
    int result = speechStream->Open(name);
    if (result < 0) return result;
    return speechStream->Play(1, volume);
}

void StopSpeech() {
    if (!SoundReady() || !speechStream) return;
    Guard guard(soundManager->lock);
    speechStream->Stop();
}

bool IsSpeechPlaying() {
    if (!SoundReady() || !speechStream) return false;
    Guard guard(soundManager->lock);
    return speechStream->IsPlaying();
}

// The game has to call this regularly: without it queued loops never start and the ducking by an
// exclusive sample never ends.
void UpdateSounds() {
    if (!SoundReady()) return;
    Guard guard(soundManager->lock);
    soundManager->Update();
}

void StartSoundThread() {
    if (soundThreadRunning || !soundManager) return;
    // Cleared before the thread exists, or a leftover request would end it at its first look.
    soundThreadStop = 0;
    soundThread = std::thread(SoundThreadMain, soundManager);
    soundThreadRunning = 1;
}

// Must not be called with the manager's lock held, because the worker may need it before it can
// end.
void StopSoundThread() {
    if (!soundThreadRunning) return;
    // Set before the wake-up: the other way round, the worker could wake, see no request and wait
    // again.
    soundThreadStop = 1;
    threadWake.Set();
    if (soundThread.joinable()) soundThread.join();
    // The worker may have left through its time-out or another event with this one still set,
    // which would wake the next worker for nothing.
    threadWake.Reset();
    soundThreadStop = 0;
    soundThreadRunning = 0;
}
