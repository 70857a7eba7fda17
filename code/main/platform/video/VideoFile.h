#pragma once
// AVI files the way the video player reads them: the file's first video stream frame by frame, by
// index, as 32-bit pixels, and its first audio stream in runs of samples as plain PCM, each stream read
// on its own. Only the AVI container is read, from a file on disk or from a block in memory, and
// nothing else is ever opened on the file's behalf.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace platform::video {

// Larger pictures are refused: the player keeps a frame and a texture of this size.
constexpr uint32_t kMaxVideoSide = 4096;

struct VideoStreamInfo {
    uint32_t width = 0, height = 0;
    uint32_t rate = 0, scale = 0;  // rate / scale frames per second
    int32_t start = 0;             // the index of the first frame
    int32_t length = 0;            // frames
};

// The PCM the audio stream is handed out as: 8-bit unsigned when the file holds 8-bit PCM, 16-bit
// signed otherwise; one channel or two (more are mixed down to two). A sample is one block of all
// channels.
struct AudioStreamInfo {
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint16_t bitsPerSample = 0;
    uint16_t blockAlign = 0;
    int32_t length = 0;                // samples; INT32_MAX when the file does not say
    uint32_t suggestedBufferSize = 0;  // bytes of the sound of one video frame, whole samples
};

class VideoFile {
public:
    VideoFile();
    ~VideoFile();
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;

    // A game path, through the case-insensitive resolver. False, and closed, unless the file is an AVI
    // file with a video stream that can be decoded; an audio stream that cannot be is left out.
    bool Open(std::string_view gamePath);
    // The same from bytes in memory (copied).
    bool OpenImage(const void* data, size_t size);
    void Close();

    bool IsOpen() const;
    bool HasAudio() const;
    const VideoStreamInfo& Video() const { return video; }
    const AudioStreamInfo& Audio() const { return audio; }
    // The audio stream is given up (the player found no way to play it).
    void DropAudio();

    // Frame index (start .. start + length - 1) as width x height pixels of 0xAARRGGBB (alpha 0xFF), top
    // row first, rows pitch bytes apart. A frame the file leaves out repeats the one before it. False
    // when the frame cannot be read: outside the stream, or the file ends or fails before it.
    bool ReadFrame(int32_t index, uint8_t* pixels, uint32_t pitch);

    // Up to count samples from sample position start, in the format of Audio(); *read says how many
    // were written (fewer only at the end of the stream). False, with nothing written, when none can be.
    bool ReadAudio(int32_t start, int32_t count, uint8_t* out, int32_t* read);

private:
    struct Source;
    struct Decoder;
    struct VideoReader;
    struct AudioReader;

    bool OpenSource();

    std::shared_ptr<Source> source;
    std::unique_ptr<VideoReader> videoReader;
    std::unique_ptr<AudioReader> audioReader;
    VideoStreamInfo video;
    AudioStreamInfo audio;
};

}  // namespace platform::video
