#pragma once
// The two kinds of streamed sound channel of the sound manager: a WaveChannel plays one WAV sample at
// a time, read from its file while it plays; an OggStream plays one Ogg Vorbis file (music or speech),
// decoded while it plays. Both stream through a ring buffer of three equal parts: the buffer signals
// an event whenever the play position passes the end of a part (the manager's worker then writes that
// part again, Refill) and another when it stops (OnStop).
// Volumes are in hundredths of a decibel (0 loudest, -10000 silent); pans run -10000..10000.

#include <bit>
#include <cstdint>
#include <memory>

#include "audio/WaveReader.h"
#include "base/Math3D.h"
#include "platform/dsound/DirectSound.h"

namespace platform {
class Event;
}
struct OggVorbis_File;

// The longest file name a channel or stream keeps (a name of kMaxSoundName characters or more is
// refused).
constexpr int kMaxSoundName = 128;

// "No position": a position whose x holds the all-ones bit pattern stands for a sample that is not placed.
inline Vector3 NoPosition() { return Vector3{std::bit_cast<float>(0xFFFFFFFFu), 0.0f, 0.0f}; }
inline bool HasPosition(const Vector3& v) { return std::bit_cast<uint32_t>(v.x) != 0xFFFFFFFFu; }

// A buffer level as the buffer takes it: never below silence.
inline int32_t BufferLevel(int32_t level) {
    return level < platform::dsound::kVolumeMin ? platform::dsound::kVolumeMin : level;
}

// What both kinds share: the ring buffer, its cursors and its refill steps.
class RingChannel {
public:
    // How often a lost buffer is tried again (10 ms apart) before the start is given up.
    static constexpr int kMaxRestoreTries = 50;

    virtual ~RingChannel();
    RingChannel(const RingChannel&) = delete;
    RingChannel& operator=(const RingChannel&) = delete;

    // Writes length bytes of sound (or silence) at bytes.
    virtual int32_t Fill(uint8_t* bytes, uint32_t length) = 0;
    bool IsPlaying() const;

    std::unique_ptr<platform::dsound::SoundBuffer> buffer;
    platform::dsound::PositionNotify notifyPositions[4] = {};
    platform::dsound::WaveFormat format;
    uint32_t bufferSize = 0;
    uint32_t partSize = 0;
    uint32_t writeCursor = 0;
    uint32_t lastPlayCursor = 0;
    uint32_t playedBytes = 0;
    bool endReached = false;

protected:
    // eventIndex: the channel's or stream's index; its events are soundEvents[2 x index] (a part played)
    // and [2 x index + 1] (stopped).
    explicit RingChannel(int eventIndex) : eventIndex(eventIndex) {}

    // A ring of three parts holding seconds of sound in format.
    int32_t CreateRing(double seconds, uint32_t caps);
    void ReleaseBuffer() { buffer.reset(); }
    // -1 while the part to write is still playing; otherwise counts what has been played since.
    int32_t UpdatePlayed();
    int32_t RestoreIfLost();
    // Cursors and counts back to the start, play position 0, the whole ring filled.
    int32_t FillRing();
    // The part at the write cursor filled, and the write cursor moved on.
    int32_t WritePart();

    int eventIndex;
};

class WaveChannel : public RingChannel {
public:
    explicit WaveChannel(int index);
    ~WaveChannel() override;

    bool Init(const platform::dsound::WaveFormat& bufferFormat);
    int32_t CreateBuffer() { return CreateRing(1.0, kCaps); }
    int32_t Load(const char* fileName);
    int32_t Play(bool loopSample, int32_t newPan, int32_t newVolume, int8_t newClass);
    int32_t FillWhole();
    int32_t Fill(uint8_t* bytes, uint32_t length) override;
    void Stop();
    void OnStop();
    int32_t Refill();
    void SetVolume(int32_t newVolume);
    void SetFrequencyRatio(float ratio);
    void SetPan(int32_t newPan);
    // The sample's own rate (the file's), 0 without a file.
    uint32_t FileRate() const { return reader ? reader->Format().samplesPerSec : 0; }
    const WaveReader* Reader() const { return reader.get(); }

    static constexpr uint32_t kCaps = platform::dsound::kCtrlVolume | platform::dsound::kCtrlPan |
                                      platform::dsound::kCtrlFrequency | platform::dsound::kCtrlPositionNotify |
                                      platform::dsound::kGetCurrentPosition2;

    std::unique_ptr<WaveReader> reader;
    int index;
    int startNumber = 0;
    int32_t volume = 0;
    int32_t pan = 0;
    float frequencyRatio = 1.0f;
    int id = -1;
    int32_t volumeOffset = 0;
    int32_t reach = 1000;
    int8_t sampleClass = 0;
    bool loop = false;
    bool active = false;
    bool available = true;
    char name[kMaxSoundName] = {};
    Vector3 position = NoPosition();
    int32_t duck = 0;
    int32_t userValue = 0;
};

class OggStream : public RingChannel {
public:
    static constexpr int32_t kDefaultFadeStep = -300;
    static constexpr int32_t kFadeEnd = -3000;
    static constexpr int32_t kDuck = 600;
    static constexpr uint32_t kCaps =
        platform::dsound::kCtrlVolume | platform::dsound::kCtrlPositionNotify | platform::dsound::kGetCurrentPosition2;

    explicit OggStream(int streamIndex);
    ~OggStream() override;

    bool Init(const platform::dsound::WaveFormat& bufferFormat);
    int32_t CreateBuffer() { return CreateRing(2.0, kCaps); }
    int32_t Open(const char* fileName);
    int32_t Play(int repeatCount, int32_t newVolume);
    int32_t FillWhole() { return FillRing(); }
    int32_t Fill(uint8_t* bytes, uint32_t length) override;
    int32_t Refill();
    void Stop();
    void OnStop();
    void SetVolume(int32_t newVolume);
    int32_t SetGlobalVolume(int32_t v);
    void SetDuck(bool flag);
    void SetFade(int32_t v);
    void FadeOut(int32_t step);

    int streamIndex;
    OggVorbis_File* decoder = nullptr;
    int32_t fadeLevel = 0;
    bool fading = false;
    int32_t fadeStep = kDefaultFadeStep;
    uint32_t decodedBytes = 0;
    int32_t volume = 0;
    int repeat = 0;
    char pendingName[kMaxSoundName] = {};
    int pendingRepeat = -1;
    int32_t pendingVolume = 0;
    bool pendingStart = false;
    char currentName[kMaxSoundName] = {};
    bool playing = false;
    bool ready = false;
    int32_t fadeValue = 0;
    int32_t globalVolume = 0;
    int32_t volumeBias = 0;
    bool ducked = false;

private:
    void CloseDecoder();
};
