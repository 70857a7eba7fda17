#pragma once
// A small DirectSound-like sound layer: secondary buffers in any PCM format with volume (hundredths of
// a decibel), pan, frequency, looping, play and write cursors, lock and unlock, and position and stop
// notifications on events. Every playing buffer is mixed into one output at 44.1 kHz, 16-bit stereo:
// an SDL2 audio device, or, for a device made without output, whoever calls Mix.

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {
class Event;
}

namespace platform::dsound {

// Result codes, negative on failure, as DirectSound answered them.
constexpr int32_t kOk = 0;
constexpr int32_t kErrGeneric = static_cast<int32_t>(0x80004005u);
constexpr int32_t kErrInvalidParam = static_cast<int32_t>(0x80070057u);
constexpr int32_t kErrOutOfMemory = static_cast<int32_t>(0x8007000Eu);
constexpr int32_t kErrInvalidCall = static_cast<int32_t>(0x88780032u);
constexpr int32_t kErrControlUnavailable = static_cast<int32_t>(0x8878001Eu);
constexpr int32_t kErrBufferLost = static_cast<int32_t>(0x88780096u);
constexpr int32_t kErrNoDriver = static_cast<int32_t>(0x88780078u);

// Buffer capabilities.
constexpr uint32_t kBufferPrimary = 0x1;
constexpr uint32_t kCtrlFrequency = 0x20;
constexpr uint32_t kCtrlPan = 0x40;
constexpr uint32_t kCtrlVolume = 0x80;
constexpr uint32_t kCtrlPositionNotify = 0x100;
constexpr uint32_t kGetCurrentPosition2 = 0x10000;

// Status bits, play flags, lock flags.
constexpr uint32_t kStatusPlaying = 0x1;
constexpr uint32_t kStatusBufferLost = 0x2;
constexpr uint32_t kStatusLooping = 0x4;
constexpr uint32_t kPlayLooping = 0x1;
constexpr uint32_t kLockEntireBuffer = 0x2;

constexpr uint32_t kOffsetStop = 0xFFFFFFFFu;  // a notification given when the buffer stops
constexpr int32_t kVolumeMin = -10000;
constexpr int32_t kVolumeMax = 0;
constexpr int32_t kPanLeft = -10000;
constexpr int32_t kPanRight = 10000;
constexpr uint32_t kFrequencyMin = 100;
constexpr uint32_t kFrequencyMax = 200000;
constexpr uint32_t kFrequencyOriginal = 0;

constexpr uint32_t kOutputRate = 44100;

// The PCM format of a buffer (the fields of WAVEFORMATEX; extra format bytes are not kept here).
struct WaveFormat {
    uint16_t formatTag = 1;
    uint16_t channels = 2;
    uint32_t samplesPerSec = kOutputRate;
    uint32_t avgBytesPerSec = kOutputRate * 4;
    uint16_t blockAlign = 4;
    uint16_t bitsPerSample = 16;
    uint16_t extraSize = 0;
};

inline WaveFormat PcmFormat(uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample) {
    WaveFormat f;
    f.channels = channels;
    f.samplesPerSec = samplesPerSec;
    f.bitsPerSample = bitsPerSample;
    f.blockAlign = static_cast<uint16_t>(channels * bitsPerSample / 8);
    f.avgBytesPerSec = samplesPerSec * f.blockAlign;
    return f;
}

struct BufferDesc {
    uint32_t flags = 0;
    uint32_t bufferBytes = 0;
    WaveFormat format;
};

struct PositionNotify {
    uint32_t offset;  // a byte offset of the buffer, or kOffsetStop
    Event* event;
};

class SoundDevice;

class SoundBuffer {
public:
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    int32_t GetStatus(uint32_t* status);
    // The play cursor (the next byte to be heard) and the write cursor (the first byte that is safe
    // to write, a little ahead of the play cursor).
    int32_t GetCurrentPosition(uint32_t* play, uint32_t* write);
    int32_t SetCurrentPosition(uint32_t play);
    // The region may wrap: the second pointer and length cover its part from the start of the buffer.
    int32_t Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2, uint32_t* bytes2,
                 uint32_t flags);
    int32_t Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2);
    int32_t Play(uint32_t flags);
    int32_t Stop();
    int32_t SetVolume(int32_t volume);
    int32_t GetVolume(int32_t* volume);
    int32_t SetPan(int32_t pan);
    int32_t GetPan(int32_t* pan);
    int32_t SetFrequency(uint32_t frequency);
    int32_t GetFrequency(uint32_t* frequency);
    // Primary buffer only: the format asked of the output (the output itself stays 44.1 kHz stereo).
    int32_t SetFormat(const WaveFormat& format);
    int32_t Restore();
    // Only while the buffer is stopped; replaces the earlier notifications.
    int32_t SetNotificationPositions(uint32_t count, const PositionNotify* positions);

    const WaveFormat& Format() const { return format; }
    uint32_t Bytes() const { return static_cast<uint32_t>(memory.size()); }

private:
    friend class SoundDevice;
    SoundBuffer(SoundDevice* device, const BufferDesc& desc);

    void UpdateGains();
    // Mixes frames output frames into out (interleaved stereo floats); collects the events to signal.
    void MixInto(float* out, uint32_t frames, std::vector<Event*>* signals);
    template <int Channels, int Bits>
    void Resample(float* out, uint32_t frames, uint64_t pos, uint64_t step, uint64_t end, bool* ended);
    void CollectPassed(uint32_t from, uint64_t advance, std::vector<Event*>* signals) const;
    void CollectStops(std::vector<Event*>* signals) const;

    SoundDevice* device;
    uint32_t flags;
    WaveFormat format;
    std::vector<uint8_t> memory;
    std::vector<PositionNotify> notifications;
    bool playing = false;
    bool looping = false;
    // Play position in frames, 32.32 fixed point.
    uint64_t position = 0;
    int32_t volume = 0;
    int32_t pan = 0;
    uint32_t frequency = 0;
    float leftGain = 1.0f;
    float rightGain = 1.0f;
    uint32_t writeLead = 0;  // bytes between the play and the write cursor
};

class SoundDevice {
public:
    // With output, an SDL2 audio device is opened and mixes on its own thread; without, nothing is
    // opened and the owner calls Mix. Answers kErrNoDriver when no output device can be opened.
    static int32_t Create(bool output, std::unique_ptr<SoundDevice>* device);
    ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    int32_t CreateSoundBuffer(const BufferDesc& desc, std::unique_ptr<SoundBuffer>* buffer);
    // Mixes every playing buffer into frames of 16-bit stereo at kOutputRate, moving their cursors and
    // signalling their notifications.
    void Mix(int16_t* out, uint32_t frames);
    // A device whose output went away: its buffers report themselves lost and cannot be restored until
    // the output is back.
    void SetLost(bool lost);
    bool IsLost() const;

private:
    friend class SoundBuffer;
    SoundDevice() = default;

    mutable std::mutex lock;  // the buffers' state, shared with the mixing thread
    std::vector<SoundBuffer*> buffers;
    std::vector<float> mixScratch;
    std::vector<Event*> signalScratch;
    uint32_t deviceId = 0;  // the SDL audio device, 0 without output
    uint32_t periodFrames = 1024;
    bool lost = false;
};

}  // namespace platform::dsound
