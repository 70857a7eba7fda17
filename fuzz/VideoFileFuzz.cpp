// The video layer under damaged AVI files: open, read the frames in order and the first again, read the
// sound in parts as the player does and once more from the start.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/video/VideoFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::video::VideoFile file;
    if (!file.OpenImage(data, size)) return 0;
    const auto& video = file.Video();
    std::vector<uint8_t> pixels(static_cast<size_t>(video.width) * video.height * 4);
    const int32_t frames = std::min(video.length, 40);
    for (int32_t i = 0; i < frames; ++i)
        if (!file.ReadFrame(video.start + i, pixels.data(), video.width * 4)) break;
    file.ReadFrame(video.start, pixels.data(), video.width * 4);

    if (file.HasAudio()) {
        const auto& audio = file.Audio();
        const int32_t samples = static_cast<int32_t>(audio.suggestedBufferSize / audio.blockAlign);
        std::vector<uint8_t> part(audio.suggestedBufferSize);
        int32_t position = 0, read = 0;
        for (int k = 0; k < 40 && file.ReadAudio(position, samples, part.data(), &read); ++k) position += read;
        file.ReadAudio(0, samples, part.data(), &read);
    }
    return 0;
}
