/*
 * Plays PCM sound buffers by mixing them into one 16-bit stereo stream. SDL's audio thread, or the
 * owner of a device made without output, enters through SoundDevice::Mix, which has each playing
 * buffer resample itself into a shared float block and then clamps the sum to 16 bits. The
 * device's single mutex guards the cursors, gains and play flags of its buffers, so control calls
 * and mixing take turns. Events reached during a mix are gathered under that mutex and set after
 * it is released. Buffers keep a raw pointer to their device and lock it when destroyed, so they
 * must go first.
 */
#include "platform/dsound/DirectSound.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/sync/Event.h"

namespace platform::dsound {

namespace {

// One whole frame in 32.32 fixed point; kOne - 1 masks the fraction between two frames.
constexpr uint64_t kOne = uint64_t{1} << 32;

// Hundredths of a decibel as an amplitude factor; the bottom of the scale is silence.
float Attenuation(int32_t hundredthsDb) {
    if (hundredthsDb <= kVolumeMin) return 0.0f;
    if (hundredthsDb >= 0) return 1.0f;
    // Amplitude falls tenfold for each 20 dB, which is 2000 hundredths: -2000 gives 0.1 and -600
    // about 0.5.
    return std::pow(10.0f, static_cast<float>(hundredthsDb) / 2000.0f);
}

// blockAlign must agree with channels and bits, because cursors are converted with blockAlign
// while Resample steps by its own frame size. The check also keeps zero out of the later divisions
// by blockAlign.
bool SupportedFormat(const WaveFormat& f) {
    return f.formatTag == 1 && (f.channels == 1 || f.channels == 2) &&
           (f.bitsPerSample == 8 || f.bitsPerSample == 16) && f.blockAlign == f.channels * f.bitsPerSample / 8 &&
           f.samplesPerSec >= kFrequencyMin && f.samplesPerSec <= kFrequencyMax;
}

// Scales a sample to the range from -1 up to just under 1. Samples of 8 bits are unsigned around
// 128, so 0 gives -1 and 128 gives silence; 16-bit ones are signed, low byte first, and are built
// from bytes so that p needs no alignment.
template <int Bits>
float SampleAt(const uint8_t* p) {
    if constexpr (Bits == 8) {
        return (static_cast<float>(p[0]) - 128.0f) * (1.0f / 128.0f);
    } else {
        int16_t v = static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
        return static_cast<float>(v) * (1.0f / 32768.0f);
    }
}

// Called with the device lock released, so a thread woken by an event can call back into a buffer
// without waiting for the signaller.
void SignalAll(const std::vector<Event*>& events) {
    for (Event* e : events) e->Set();
}

// SDL gives the length in bytes and a stereo 16-bit frame takes 4, so 4096 bytes are 1024 frames.
void MixCallback(void* user, Uint8* stream, int length) {
    static_cast<SoundDevice*>(user)->Mix(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(length) / 4);
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// SoundBuffer

SoundBuffer::SoundBuffer(SoundDevice* device, const BufferDesc& desc)
    : device(device), flags(desc.flags), format(desc.format), memory(desc.bufferBytes, 0) {
    frequency = format.samplesPerSec;
    // The write cursor leads by one output period, converted to source frames and rounded up: 1024
    // output frames at 8000 Hz are 185.76, so 186 frames, or 372 bytes in 16-bit mono. The cap
    // keeps the lead within a short buffer.
    uint64_t leadFrames = (uint64_t{device->periodFrames} * frequency + kOutputRate - 1) / kOutputRate;
    writeLead = static_cast<uint32_t>(std::min<uint64_t>(leadFrames * format.blockAlign, memory.size()));
}

// Taking the lock waits for a running mix to finish; once the pointer is out of the list no later
// mix can reach this memory. A primary buffer was never listed, so nothing is erased for it.
SoundBuffer::~SoundBuffer() {
    std::lock_guard<std::mutex> guard(device->lock);
    auto& list = device->buffers;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

int32_t SoundBuffer::GetStatus(uint32_t* status) {
    if (!status) return kErrInvalidParam;
    // The looping flag outlives a stop, so it is reported only together with playing.
    std::lock_guard<std::mutex> guard(device->lock);
    *status = (playing ? kStatusPlaying : 0) | (playing && looping ? kStatusLooping : 0) |
              (device->lost ? kStatusBufferLost : 0);
    return kOk;
}

int32_t SoundBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) {
    if (flags & kBufferPrimary) return kErrInvalidCall;
    std::lock_guard<std::mutex> guard(device->lock);
    uint32_t size = static_cast<uint32_t>(memory.size());
    // The fraction is dropped, so the cursor falls on a frame boundary.
    uint32_t playByte = static_cast<uint32_t>((position >> 32) * format.blockAlign);
    if (size > 0) playByte %= size;
    if (play) *play = playByte;
    // The lead wraps with the buffer: play at 900 with a lead of 372 in 1000 bytes puts the write
    // cursor at 272. While stopped, both cursors are equal.
    if (write) *write = size > 0 ? (playByte + (playing ? writeLead : 0)) % size : 0;
    return kOk;
}

int32_t SoundBuffer::SetCurrentPosition(uint32_t play) {
    if (flags & kBufferPrimary) return kErrInvalidCall;
    std::lock_guard<std::mutex> guard(device->lock);
    if (play >= memory.size()) return kErrInvalidParam;
    // An offset inside a frame is rounded down to its start: byte 7 with 4-byte frames becomes
    // frame 1, byte 4.
    position = static_cast<uint64_t>(play / format.blockAlign) << 32;
    return kOk;
}

// Hands out pointers straight into the memory the mixer reads. The mutex is held for this call
// only, not until Unlock, so mixing goes on while the caller writes. The pointers stay valid for
// the buffer's life because memory keeps its size from construction.
int32_t SoundBuffer::Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
                          uint32_t* bytes2, uint32_t lockFlags) {
    if (!part1 || !bytes1 || (flags & kBufferPrimary)) return kErrInvalidParam;
    std::lock_guard<std::mutex> guard(device->lock);
    if (device->lost) return kErrBufferLost;
    uint32_t size = static_cast<uint32_t>(memory.size());
    if (lockFlags & kLockEntireBuffer) {
        offset = 0;
        bytes = size;
    }
    if (offset >= size || bytes == 0 || bytes > size) return kErrInvalidParam;
    // A region running past the end is split: 300 bytes at offset 900 of 1000 give 100 bytes there
    // and 200 from the start.
    uint32_t first = std::min(bytes, size - offset);
    *part1 = memory.data() + offset;
    *bytes1 = first;
    if (part2 && bytes2) {
        *part2 = bytes > first ? memory.data() : nullptr;
        *bytes2 = bytes - first;
    } else if (bytes > first) {
        // A wrapped region cannot be described without the second pair of pointers.
        return kErrInvalidParam;
    }
    return kOk;
}

// The data is already in place, so this only checks that both parts lie inside the buffer. A null
// part passes with length 0, which is what Lock gives when the region did not wrap. It needs no
// lock, as it reads only the bounds of memory.
int32_t SoundBuffer::Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) {
    auto inside = [this](void* p, uint32_t n) {
        if (!p) return n == 0;
        auto* b = static_cast<uint8_t*>(p);
        return b >= memory.data() && b + n <= memory.data() + memory.size();
    };
    return inside(part1, bytes1) && inside(part2, bytes2) ? kOk : kErrInvalidParam;
}

// Starts from the current position without rewinding, so it resumes after Stop. On a buffer
// already playing it changes only the looping flag.
int32_t SoundBuffer::Play(uint32_t playFlags) {
    if (flags & kBufferPrimary) return kOk;
    std::lock_guard<std::mutex> guard(device->lock);
    if (device->lost) return kErrBufferLost;
    if (memory.empty()) return kErrInvalidCall;
    looping = (playFlags & kPlayLooping) != 0;
    playing = true;
    return kOk;
}

int32_t SoundBuffer::Stop() {
    std::vector<Event*> signals;
    {
        std::lock_guard<std::mutex> guard(device->lock);
        // Stop events are given only on the change from playing to stopped, so a second Stop
        // signals nothing. The position is kept.
        if (playing) {
            playing = false;
            CollectStops(&signals);
        }
    }
    SignalAll(signals);
    return kOk;
}

int32_t SoundBuffer::SetVolume(int32_t newVolume) {
    if (!(flags & kCtrlVolume)) return kErrControlUnavailable;
    if (newVolume < kVolumeMin || newVolume > kVolumeMax) return kErrInvalidParam;
    std::lock_guard<std::mutex> guard(device->lock);
    volume = newVolume;
    // Recomputed under the lock, so a mix sees both gains from the same volume and pan.
    UpdateGains();
    return kOk;
}

int32_t SoundBuffer::GetVolume(int32_t* out) {
    if (!out) return kErrInvalidParam;
    if (!(flags & kCtrlVolume)) return kErrControlUnavailable;
    std::lock_guard<std::mutex> guard(device->lock);
    *out = volume;
    return kOk;
}

int32_t SoundBuffer::SetPan(int32_t newPan) {
    if (!(flags & kCtrlPan)) return kErrControlUnavailable;
    if (newPan < kPanLeft || newPan > kPanRight) return kErrInvalidParam;
    std::lock_guard<std::mutex> guard(device->lock);
    pan = newPan;
    UpdateGains();
    return kOk;
}

int32_t SoundBuffer::GetPan(int32_t* out) {
    if (!out) return kErrInvalidParam;
    if (!(flags & kCtrlPan)) return kErrControlUnavailable;
    std::lock_guard<std::mutex> guard(device->lock);
    *out = pan;
    return kOk;
}

int32_t SoundBuffer::SetFrequency(uint32_t newFrequency) {
    if (!(flags & kCtrlFrequency)) return kErrControlUnavailable;
    // Must come before the range check, because kFrequencyOriginal is 0 and would fail it.
    if (newFrequency == kFrequencyOriginal) newFrequency = format.samplesPerSec;
    if (newFrequency < kFrequencyMin || newFrequency > kFrequencyMax) return kErrInvalidParam;
    std::lock_guard<std::mutex> guard(device->lock);
    frequency = newFrequency;
    // The lead is counted in source bytes, so it has to follow the new rate.
    uint64_t leadFrames = (uint64_t{device->periodFrames} * frequency + kOutputRate - 1) / kOutputRate;
    writeLead = static_cast<uint32_t>(std::min<uint64_t>(leadFrames * format.blockAlign, memory.size()));
    return kOk;
}

// Unlike volume and pan, the frequency can be read without its control flag.
int32_t SoundBuffer::GetFrequency(uint32_t* out) {
    if (!out) return kErrInvalidParam;
    std::lock_guard<std::mutex> guard(device->lock);
    *out = frequency;
    return kOk;
}

int32_t SoundBuffer::SetFormat(const WaveFormat& newFormat) {
    if (!(flags & kBufferPrimary)) return kErrInvalidCall;
    if (!SupportedFormat(newFormat)) return kErrInvalidParam;
    std::lock_guard<std::mutex> guard(device->lock);
    format = newFormat;
    return kOk;
}

// Sample memory is kept through a loss, so there is nothing to refill. SetLost cleared the playing
// flag, so the caller has to call Play again afterwards.
int32_t SoundBuffer::Restore() {
    std::lock_guard<std::mutex> guard(device->lock);
    return device->lost ? kErrBufferLost : kOk;
}

int32_t SoundBuffer::SetNotificationPositions(uint32_t count, const PositionNotify* positions) {
    if (!(flags & kCtrlPositionNotify)) return kErrControlUnavailable;
    if (count > 0 && !positions) return kErrInvalidParam;
    std::lock_guard<std::mutex> guard(device->lock);
    if (playing) return kErrInvalidCall;
    // All entries are checked before any is stored, so a refused call leaves the earlier set in
    // force. A count of 0 clears it. The events are kept as plain pointers and must outlive their
    // use here.
    for (uint32_t i = 0; i < count; ++i) {
        if (!positions[i].event) return kErrInvalidParam;
        if (positions[i].offset != kOffsetStop && positions[i].offset >= memory.size()) return kErrInvalidParam;
    }
    notifications.assign(positions, positions + count);
    return kOk;
}

// Pan only weakens the opposite side: 2000 leaves the right at full gain and takes the left down
// to 0.1 of it, and 10000 silences the left.
void SoundBuffer::UpdateGains() {
    float gain = Attenuation(volume);
    leftGain = pan > 0 ? gain * Attenuation(-pan) : gain;
    rightGain = pan < 0 ? gain * Attenuation(pan) : gain;
}

void SoundBuffer::CollectPassed(uint32_t from, uint64_t advance, std::vector<Event*>* signals) const {
    uint64_t size = memory.size();
    for (const PositionNotify& n : notifications) {
        if (n.offset == kOffsetStop) continue;
        // Distance ahead of the cursor, wrapped: from 900 in 1000 bytes, offset 100 is 200 away
        // and is signalled when the advance exceeds 200. The start counts and the end does not, so
        // an offset on the border of two mixes is left to the second.
        uint64_t distance = (n.offset + size - from) % size;
        if (distance < advance) signals->push_back(n.event);
    }
}

void SoundBuffer::CollectStops(std::vector<Event*>* signals) const {
    for (const PositionNotify& n : notifications) {
        if (n.offset == kOffsetStop) signals->push_back(n.event);
    }
}

// Adds this buffer to out by linear interpolation between neighbouring frames. The cursor is
// passed by value; MixInto moves the real one with the same step.
template <int Channels, int Bits>
void SoundBuffer::Resample(float* out, uint32_t frames, uint64_t pos, uint64_t step, uint64_t end, bool* ended) {
    constexpr int kFrameBytes = Channels * Bits / 8;
    constexpr int kSampleBytes = Bits / 8;
    const uint8_t* data = memory.data();
    // MixInto returns early for a buffer without a whole frame, so this cannot wrap below zero.
    const uint64_t lastFrame = (end >> 32) - 1;
    const float left = leftGain, right = rightGain;
    for (uint32_t i = 0; i < frames; ++i) {
        if (pos >= end) {
            if (!looping) {
                *ended = true;
                return;
            }
            // The modulo keeps the overshoot and its fraction, so the loop point adds no timing
            // jump.
            pos %= end;
        }
        uint64_t index = pos >> 32;
        // The last frame blends into the first when looping and into itself otherwise, so no read
        // goes past the memory.
        uint64_t next = index < lastFrame ? index + 1 : (looping ? 0 : index);
        float t = static_cast<float>(pos & (kOne - 1)) * (1.0f / 4294967296.0f);
        const uint8_t* a = data + index * kFrameBytes;
        const uint8_t* b = data + next * kFrameBytes;
        float l0 = SampleAt<Bits>(a), l1 = SampleAt<Bits>(b);
        float l = l0 + (l1 - l0) * t;
        // A mono sample goes to both sides, each with its own gain.
        float r = l;
        if constexpr (Channels == 2) {
            float r0 = SampleAt<Bits>(a + kSampleBytes), r1 = SampleAt<Bits>(b + kSampleBytes);
            r = r0 + (r1 - r0) * t;
        }
        out[2 * i] += l * left;
        out[2 * i + 1] += r * right;
        pos += step;
    }
}

// Runs with the device lock held by Mix, so it may change playing and position directly and must
// only collect events, not set them.
void SoundBuffer::MixInto(float* out, uint32_t frames, std::vector<Event*>* signals) {
    uint64_t totalFrames = memory.size() / format.blockAlign;
    if (totalFrames == 0) return;
    uint64_t end = totalFrames << 32;
    // Source frames per output frame: 22050 Hz gives 0.5, so each source frame spans two output
    // frames.
    uint64_t step = (uint64_t{frequency} << 32) / kOutputRate;
    uint32_t fromByte = static_cast<uint32_t>((position >> 32) * format.blockAlign);
    uint64_t startFrames = position >> 32;
    bool ended = false;
    bool silent = leftGain == 0.0f && rightGain == 0.0f;
    if (silent) {
        // Nothing to hear: only the cursor moves.
        if (position + step * frames >= end && !looping) ended = true;
    } else if (format.channels == 1 && format.bitsPerSample == 8) {
        Resample<1, 8>(out, frames, position, step, end, &ended);
    } else if (format.channels == 1) {
        Resample<1, 16>(out, frames, position, step, end, &ended);
    } else if (format.bitsPerSample == 8) {
        Resample<2, 8>(out, frames, position, step, end, &ended);
    } else {
        Resample<2, 16>(out, frames, position, step, end, &ended);
    }
    uint64_t unwrapped = position + step * frames;
    // Counted between whole frames, so fractions are not lost over several mixes: from 10.5, three
    // steps of 0.5 reach 12.0 and count as 2. A buffer that ended counts only up to its last
    // frame.
    uint64_t advancedFrames = ended ? totalFrames - startFrames : (unwrapped >> 32) - startFrames;
    CollectPassed(fromByte, advancedFrames * format.blockAlign, signals);
    if (ended) {
        playing = false;
        // Running out rewinds, so the next Play starts from the top, whereas Stop keeps the place.
        position = 0;
        CollectStops(signals);
    } else {
        position = unwrapped % end;
    }
}

// ---------------------------------------------------------------------------------------------------
// SoundDevice

int32_t SoundDevice::Create(bool output, std::unique_ptr<SoundDevice>* device) {
    if (!device) return kErrInvalidParam;
    // Clears the caller's pointer first, so every failure below leaves it null.
    device->reset();
    std::unique_ptr<SoundDevice> made(new SoundDevice());
    if (output) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return kErrNoDriver;
        SDL_AudioSpec want = {};
        want.freq = static_cast<int>(kOutputRate);
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = static_cast<Uint16>(made->periodFrames);
        want.callback = MixCallback;
        // The callback keeps this address, which stays the same when ownership moves to the caller
        // below.
        want.userdata = made.get();
        SDL_AudioSpec have = {};
        // With no allowed changes, SDL converts to the hardware's format itself and the callback
        // gets the format asked for.
        SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (id == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return kErrNoDriver;
        }
        made->deviceId = id;
        made->periodFrames = have.samples;
        // SDL opens a device paused, so the callback cannot run before the fields above are set.
        SDL_PauseAudioDevice(id, 0);
    }
    *device = std::move(made);
    return kOk;
}

SoundDevice::~SoundDevice() {
    if (deviceId != 0) {
        // Closing ends the callback before the mutex and the buffer list are destroyed.
        SDL_CloseAudioDevice(deviceId);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

int32_t SoundDevice::CreateSoundBuffer(const BufferDesc& desc, std::unique_ptr<SoundBuffer>* buffer) {
    if (!buffer) return kErrInvalidParam;
    buffer->reset();
    // The primary buffer has no memory and is not added to the list, so it is never mixed; it only
    // carries a format for SetFormat to change.
    if (desc.flags & kBufferPrimary) {
        if (desc.bufferBytes != 0) return kErrInvalidParam;
        BufferDesc primary = desc;
        primary.format = WaveFormat{};
        buffer->reset(new SoundBuffer(this, primary));
        return kOk;
    }
    if (!SupportedFormat(desc.format)) return kErrInvalidParam;
    // DirectSound's limits: at least 4 bytes, at most 0x0FFFFFFF, whole frames.
    if (desc.bufferBytes < 4 || desc.bufferBytes > 0x0FFFFFFFu || desc.bufferBytes % desc.format.blockAlign != 0)
        return kErrInvalidParam;
    std::unique_ptr<SoundBuffer> made;
    try {
        made.reset(new SoundBuffer(this, desc));
    } catch (const std::bad_alloc&) {
        return kErrOutOfMemory;
    }
    made->UpdateGains();
    // The mixer can see the buffer from here on, so it is listed only when complete. The list does
    // not own it; its destructor takes it out.
    std::lock_guard<std::mutex> guard(lock);
    buffers.push_back(made.get());
    *buffer = std::move(made);
    return kOk;
}

void SoundDevice::Mix(int16_t* out, uint32_t frames) {
    std::vector<Event*>& signals = signalScratch;
    {
        std::lock_guard<std::mutex> guard(lock);
        signals.clear();
        // The scratch block only grows, so mixes of a steady size stop allocating.
        if (mixScratch.size() < size_t{frames} * 2) mixScratch.resize(size_t{frames} * 2);
        float* mix = mixScratch.data();
        std::fill(mix, mix + size_t{frames} * 2, 0.0f);
        // A lost device still fills out with silence, and no cursor moves.
        if (!lost) {
            for (SoundBuffer* buffer : buffers) {
                if (buffer->playing) buffer->MixInto(mix, frames, &signals);
            }
        }
        for (size_t i = 0; i < size_t{frames} * 2; ++i) {
            // Buffers add up without a limit until here: two samples of 0.8 make 1.6, which is
            // clamped to 32767 instead of wrapping round.
            float v = mix[i] * 32767.0f;
            out[i] = static_cast<int16_t>(v > 32767.0f ? 32767.0f : (v < -32768.0f ? -32768.0f : v));
        }
    }
    SignalAll(signals);
}

void SoundDevice::SetLost(bool isLost) {
    std::lock_guard<std::mutex> guard(lock);
    lost = isLost;
    if (lost) {
        // Stops the buffers without giving their stop events and keeps their positions. Getting
        // the output back does not start them again.
        for (SoundBuffer* buffer : buffers) buffer->playing = false;
    }
}

bool SoundDevice::IsLost() const {
    std::lock_guard<std::mutex> guard(lock);
    return lost;
}

}  // namespace platform::dsound
