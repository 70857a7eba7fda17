/*
 * Keeps ring buffers supplied with sound from WAV and Ogg Vorbis files. Load or Open fits the ring
 * to the file's format, then Play fills all of it and sets it looping. From then on each Refill
 * checks the play cursor, has the kind's own Fill write the part that came free, and stops the
 * buffer once everything read from the file has been heard. The stop event leads to OnStop, which
 * frees a sample channel or starts a queued music file. Nothing here takes a lock, so callers must
 * keep calls on one channel apart.
 */
#include "audio/SoundChannels.h"

#include <vorbis/vorbisfile.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "audio/SoundManager.h"
#include "foundation/Console.h"
#include "foundation/Geometry.h"
#include "platform/files/PathResolver.h"

namespace dsound = platform::dsound;

// ---------------------------------------------------------------------------------------------------
// The ring buffer

RingChannel::~RingChannel() = default;

// A failed status query counts as not playing.
bool RingChannel::IsPlaying() const {
    if (!buffer) return false;
    uint32_t status = 0;
    return buffer->GetStatus(&status) == dsound::kOk && (status & dsound::kStatusPlaying) != 0;
}

int32_t RingChannel::CreateRing(double seconds, uint32_t caps) {
    if (format.blockAlign == 0) return dsound::kErrInvalidParam;
    // Cut to whole sample frames, so that no part ends inside one: 1 second of 8000 Hz mono 16-bit
    // gives 16000 / 3 = 5333, cut to 5332, and a ring of 15996 bytes.
    partSize = static_cast<uint32_t>(static_cast<double>(format.samplesPerSec) * seconds * format.blockAlign / 3.0);
    partSize -= partSize % format.blockAlign;
    bufferSize = 3 * partSize;
    endReached = false;
    playedBytes = 0;
    lastPlayCursor = 0;
    buffer.reset();
    if (!directSound) return dsound::kErrNoDriver;

    dsound::BufferDesc desc;
    desc.flags = caps;
    desc.bufferBytes = bufferSize;
    desc.format = format;
    int32_t hr = directSound->CreateSoundBuffer(desc, &buffer);
    if (hr != dsound::kOk) return hr;
    // The three parts share one event, set at each part's last byte (5331, 10663 and 15995 in that
    // ring); which part is due follows from writeCursor, not from the event.
    for (uint32_t k = 0; k < 3; ++k) notifyPositions[k] = {partSize * (k + 1) - 1, soundEvents[2 * eventIndex]};
    notifyPositions[3] = {dsound::kOffsetStop, soundEvents[2 * eventIndex + 1]};
    hr = buffer->SetNotificationPositions(4, notifyPositions);
    // Without its notifications the ring would never be refilled, so it is not kept.
    if (hr != dsound::kOk) buffer.reset();
    return hr;
}

int32_t RingChannel::UpdatePlayed() {
    uint32_t play = 0, write = 0;
    int32_t hr = buffer->GetCurrentPosition(&play, &write);
    if (hr != dsound::kOk) return hr;
    // The part due is still being heard. lastPlayCursor stays as it is, so the next call counts
    // these bytes too.
    if (play > writeCursor && play < writeCursor + bufferSize / 3) return -1;
    // Past the wrap, going from 15000 to 500 in a ring of 15996 makes 996 + 500 = 1496 bytes. A
    // full lap between two calls would go uncounted.
    playedBytes += play >= lastPlayCursor ? play - lastPlayCursor : bufferSize - lastPlayCursor + play;
    lastPlayCursor = play;
    return 0;
}

int32_t RingChannel::RestoreIfLost() {
    if (!buffer) return 0;
    uint32_t status = 0;
    int32_t hr = buffer->GetStatus(&status);
    if (hr != dsound::kOk) return hr;
    if (!(status & dsound::kStatusBufferLost)) return 0;
    // The caller may be the main thread: a buffer that stays lost makes the start fail instead.
    for (int tries = 0;; ++tries) {
        // At most 50 tries with 49 waits between them, about half a second in all.
        hr = buffer->Restore();
        if (hr != dsound::kErrBufferLost) break;
        if (tries + 1 >= kMaxRestoreTries) return hr;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (hr != dsound::kOk) return hr;
    // Restoring brings back the memory but not the sound that was in it.
    return FillRing();
}

int32_t RingChannel::FillRing() {
    // Cleared before Fill runs: Fill writes only silence while it is set, and may set it again for
    // a short file.
    endReached = false;
    writeCursor = 0;
    playedBytes = 0;
    lastPlayCursor = 0;
    int32_t hr = buffer->SetCurrentPosition(0);
    if (hr != dsound::kOk) return hr;
    void* part1 = nullptr;
    void* part2 = nullptr;
    uint32_t bytes1 = 0, bytes2 = 0;
    hr = buffer->Lock(0, bufferSize, &part1, &bytes1, &part2, &bytes2, dsound::kLockEntireBuffer);
    if (hr != dsound::kOk) return hr;
    hr = Fill(static_cast<uint8_t*>(part1), bytes1);
    buffer->Unlock(part1, bytes1, part2, bytes2);
    if (hr < 0) return hr;
    // A lock of the whole ring gives bytes1 == bufferSize, so the first part is the next one to
    // write.
    writeCursor = bufferSize > 0 ? bytes1 % bufferSize : 0;
    return 0;
}

int32_t RingChannel::WritePart() {
    void* part1 = nullptr;
    void* part2 = nullptr;
    uint32_t bytes1 = 0, bytes2 = 0;
    int32_t hr = buffer->Lock(writeCursor, partSize, &part1, &bytes1, &part2, &bytes2, 0);
    if (hr != dsound::kOk) return hr;
    hr = Fill(static_cast<uint8_t*>(part1), bytes1);
    if (hr >= 0 && part2) hr = Fill(static_cast<uint8_t*>(part2), bytes2);
    buffer->Unlock(part1, bytes1, part2, bytes2);
    // Moves on even when Fill failed, to keep step with the play position; 10664 + 5332 wraps to
    // 0.
    writeCursor = (writeCursor + bytes1 + bytes2) % bufferSize;
    return hr < 0 ? hr : 0;
}

// ---------------------------------------------------------------------------------------------------
// Sample channels

WaveChannel::WaveChannel(int index) : RingChannel(index), index(index) {}

WaveChannel::~WaveChannel() = default;

// Makes a ring before any file is known; a Load with the same channels and sample width can then
// reuse it.
bool WaveChannel::Init(const dsound::WaveFormat& bufferFormat) {
    format = bufferFormat;
    return CreateBuffer() == dsound::kOk;
}

int32_t WaveChannel::Load(const char* fileName) {
    // The old sample is dropped first: after a failed load Play finds no reader and refuses.
    active = false;
    MakeInvalidHandle(id);
    reader.reset();
    auto opened = std::make_unique<WaveReader>();
    if (!fileName || opened->Open(fileName) != 0) return kWaveFail;
    if (std::strlen(fileName) >= kMaxSoundName) {
        if (console) console->Printf("Too long sample name: %s", fileName);
        return kWaveFail;
    }
    reader = std::move(opened);
    std::snprintf(name, sizeof name, "%s", fileName);
    const dsound::WaveFormat& fileFormat = reader->Format();
    int32_t hr = dsound::kOk;
    // With equal channels and sample width only the rate changes, and the ring keeps its size in
    // bytes: one made for 1 second at 22050 Hz lasts half a second at 44100 Hz.
    if (buffer && fileFormat.channels == format.channels && fileFormat.bitsPerSample == format.bitsPerSample) {
        hr = buffer->SetFrequency(fileFormat.samplesPerSec);
        if (hr == dsound::kOk) format = fileFormat;
    } else {
        ReleaseBuffer();
        format = fileFormat;
        hr = CreateBuffer();
    }
    if (hr != dsound::kOk) reader.reset();
    frequencyRatio = 1.0f;
    return hr;
}

int32_t WaveChannel::Play(bool loopSample, int32_t newPan, int32_t newVolume, int8_t newClass) {
    // Set before the ring is filled, since Fill asks it whether to rewind or to end.
    loop = loopSample;
    sampleClass = newClass;
    if (!buffer || !reader) return kWaveFail;
    int32_t hr = RestoreIfLost();
    if (hr >= 0) hr = FillWhole();
    if (hr < 0) return hr;
    volume = newVolume;
    pan = newPan;
    buffer->SetVolume(BufferLevel(volume + duck + sampleVolume + volumeOffset));
    buffer->SetPan(pan);
    active = true;
    // Looping even for a one-shot: the ring has to go round, and Refill stops it once the data has
    // been heard.
    hr = buffer->Play(dsound::kPlayLooping);
    if (hr != dsound::kOk) return hr;
    available = false;
    return 0;
}

int32_t WaveChannel::FillWhole() {
    if (reader) reader->Reset();
    return FillRing();
}

int32_t WaveChannel::Fill(uint8_t* bytes, uint32_t length) {
    // Silence is the middle of the range: 8-bit samples are unsigned, 16-bit ones signed.
    const uint8_t silence = format.bitsPerSample == 8 ? 0x80 : 0;
    if (endReached || !reader) {
        std::memset(bytes, silence, length);
        return 0;
    }
    uint32_t filled = 0;
    bool afterRewind = false;
    while (filled < length) {
        uint32_t got = 0;
        // A looping sample of 1000 bytes fills 2500 as 1000 + 1000 + 500, and the next call reads
        // on from byte 500.
        int32_t hr = reader->Read(length - filled, bytes + filled, &got);
        if (hr < 0) {
            // A file that can no longer be read ends here, looping or not: the ring would otherwise
            // play what it last held for ever.
            endReached = true;
            std::memset(bytes + filled, silence, length - filled);
            return hr;
        }
        filled += got;
        // Data that ends exactly here does not set endReached yet; the next call reads 0 bytes and
        // sets it.
        if (filled == length) break;
        // The data ran out.
        if (!loop) {
            endReached = true;
            break;
        }
        // Nothing came even right after a rewind: the file holds no data, and going on would never
        // end.
        if (afterRewind && got == 0) break;
        reader->Reset();
        afterRewind = true;
    }
    std::memset(bytes + filled, silence, length - filled);
    return 0;
}

// available is left alone here: the buffer's stop event is still to come, and OnStop then gives
// the channel back.
void WaveChannel::Stop() {
    if (!buffer) return;
    buffer->Stop();
    MakeInvalidHandle(id);
    position = NoPosition();
    active = false;
}

void WaveChannel::OnStop() {
    if (IsPlaying()) return;  // restarted since: the new sample keeps its id
    MakeInvalidHandle(id);
    active = false;
    available = true;
}

int32_t WaveChannel::Refill() {
    if (!buffer) return -1;
    if (UpdatePlayed() < 0) return -1;
    int32_t hr = WritePart();
    // A one-shot ends once everything its data chunk holds has been heard.
    if (endReached && reader && playedBytes >= reader->DataSize()) {
        // Stopping also sets the stop event, so OnStop does the rest.
        buffer->Stop();
        MakeInvalidHandle(id);
    }
    return hr;
}

// Stores the bare volume, without the offsets, so that later sums do not add them twice. An idle
// channel ignores the call.
void WaveChannel::SetVolume(int32_t newVolume) {
    if (!buffer || !active) return;
    buffer->SetVolume(BufferLevel(newVolume + duck + sampleVolume + volumeOffset));
    volume = newVolume;
}

void WaveChannel::SetFrequencyRatio(float ratio) {
    if (!buffer || !active) return;
    // Relative to the file's own rate, not the current one: 2.0 on a 22050 Hz file gives 44100,
    // however often it is called.
    buffer->SetFrequency(static_cast<uint32_t>(static_cast<float>(FileRate()) * ratio));
    frequencyRatio = ratio;
}

void WaveChannel::SetPan(int32_t newPan) {
    if (!buffer || !active) return;
    if (newPan < dsound::kPanLeft) newPan = dsound::kPanLeft;
    if (newPan > dsound::kPanRight) newPan = dsound::kPanRight;
    buffer->SetPan(newPan);
    pan = newPan;
}

// ---------------------------------------------------------------------------------------------------
// Ogg Vorbis streams

OggStream::OggStream(int streamIndex) : RingChannel(streamIndex), streamIndex(streamIndex) {}

OggStream::~OggStream() {
    playing = false;
    buffer.reset();
    CloseDecoder();
}

// ov_clear frees what the struct holds but not the struct itself, hence the delete.
void OggStream::CloseDecoder() {
    if (!decoder) return;
    ov_clear(decoder);  // closes the file too
    delete decoder;
    decoder = nullptr;
}

// Answers true even without a ring; ready tells whether one was made.
bool OggStream::Init(const dsound::WaveFormat& bufferFormat) {
    format = bufferFormat;
    if (CreateBuffer() == dsound::kOk) ready = true;
    return true;
}

int32_t OggStream::Open(const char* fileName) {
    playing = false;
    CloseDecoder();
    if (!fileName) return -1;
    // Until ov_open succeeds the file must be closed by hand on each way out; after that the
    // decoder owns it.
    std::FILE* file = OpenGameFile(fileName, "rb");
    if (!file) return -1;
    if (std::strlen(fileName) >= kMaxSoundName) {
        std::fclose(file);
        if (console) console->Printf("Too long music name: %s", fileName);
        return -1;
    }
    std::snprintf(currentName, sizeof currentName, "%s", fileName);
    decoder = new OggVorbis_File();
    if (ov_open(file, decoder, nullptr, 0) < 0) {
        std::fclose(file);  // a failed open leaves the file to its caller
        delete decoder;
        decoder = nullptr;
        return -1;
    }
    const vorbis_info* info = ov_info(decoder, -1);
    if (!info || info->channels < 1 || info->rate < 1 || info->rate > static_cast<long>(dsound::kFrequencyMax)) {
        CloseDecoder();
        return -1;
    }
    // 16 bits, to match the 2-byte samples Fill asks ov_read for.
    format = dsound::PcmFormat(static_cast<uint16_t>(info->channels), static_cast<uint32_t>(info->rate), 16);
    decodedBytes = 0;
    ReleaseBuffer();
    return CreateBuffer();
}

int32_t OggStream::Play(int repeatCount, int32_t newVolume) {
    // Set before filling, as Fill counts it down at each end of the file: 2 plays twice, 0 or 1
    // once, and a negative count never reaches 0, so the sound repeats without end.
    repeat = repeatCount;
    if (!buffer || !decoder) return dsound::kErrGeneric;
    int32_t hr = RestoreIfLost();
    if (hr >= 0) hr = FillWhole();
    if (hr < 0) return hr;
    volume = newVolume;
    buffer->SetVolume(BufferLevel(volume + volumeBias));
    playing = true;
    return buffer->Play(dsound::kPlayLooping);
}

int32_t OggStream::Fill(uint8_t* bytes, uint32_t length) {
    uint32_t filled = 0;
    if (!endReached && decoder) {
        bool afterRewind = false;
        uint32_t sinceRewind = 0;
        while (filled < length) {
            int section = 0;
            // Little-endian, 2-byte, signed samples. One call may give less than asked for, hence
            // the loop.
            long got = ov_read(decoder, reinterpret_cast<char*>(bytes + filled), static_cast<int>(length - filled), 0,
                               2, 1, &section);
            if (got > 0) {
                filled += static_cast<uint32_t>(got);
                sinceRewind += static_cast<uint32_t>(got);
                // Runs on across rewinds, so that Refill can compare it with playedBytes.
                decodedBytes += static_cast<uint32_t>(got);
                continue;
            }
            // The end of the file, or a decoding error taken as the end.
            if (repeat > 0) --repeat;
            if (repeat == 0) {
                endReached = true;
                break;
            }
            // A whole pass gave nothing; the rest becomes silence instead of rewinding again and
            // again.
            if (afterRewind && sinceRewind == 0) break;
            if (ov_pcm_seek(decoder, 0) != 0) break;
            afterRewind = true;
            sinceRewind = 0;
        }
    }
    std::memset(bytes + filled, 0, length - filled);
    return 0;
}

int32_t OggStream::Refill() {
    if (!buffer) return -1;
    if (UpdatePlayed() < 0) return -1;
    if (fading) {
        // One step per refill: at -300 the level reaches -3000 on the tenth refill, and the
        // eleventh stops the stream.
        if (fadeLevel <= kFadeEnd) {
            Stop();
            return 0;
        }
        fadeLevel += fadeStep;
        buffer->SetVolume(BufferLevel(fadeLevel));
    }
    int32_t hr = WritePart();
    // endReached only means all is decoded; the last parts must still be heard before the stop.
    if (endReached && repeat == 0 && playedBytes >= decodedBytes) Stop();
    return hr;
}

void OggStream::Stop() {
    if (buffer) {
        buffer->Stop();
        playing = false;
        decodedBytes = 0;
    }
    // Reset with or without a buffer, so that the next sound does not inherit a fade.
    fadeLevel = 0;
    fading = false;
    fadeStep = kDefaultFadeStep;
}

void OggStream::OnStop() {
    if (!pendingStart) return;
    // Cleared before the call, so that another stop event does not start the same file again.
    pendingStart = false;
    PlayMusicFile(pendingName, pendingRepeat, pendingVolume);
    pendingRepeat = -1;
}

void OggStream::SetVolume(int32_t newVolume) {
    if (!buffer || !playing) return;
    // The new volume is remembered only if the buffer took it.
    if (buffer->SetVolume(BufferLevel(newVolume + volumeBias)) == dsound::kOk) volume = newVolume;
}

int32_t OggStream::SetGlobalVolume(int32_t v) {
    // A level above 0 changes nothing; the call then just answers the current one.
    if (v > 0) return globalVolume;
    globalVolume = v;
    SetDuck(ducked);
    return globalVolume;
}

void OggStream::SetDuck(bool flag) {
    ducked = flag;
    // With globalVolume -500 and fadeValue -200, ducking gives -1300. The bias is kept even while
    // nothing plays, and the next Play adds it.
    volumeBias = globalVolume + fadeValue - (ducked ? kDuck : 0);
    SetVolume(volume);
}

void OggStream::SetFade(int32_t v) {
    if (v > 0) return;
    fadeValue = v;
    SetDuck(ducked);
}

void OggStream::FadeOut(int32_t step) {
    // A step of 0 or more would never get down to kFadeEnd; a fade under way keeps its own step.
    if (fading || step >= 0) return;
    fading = true;
    fadeLevel = 0;
    fadeStep = step;
}
