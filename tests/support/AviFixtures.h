/*
 * Turns an AviSpec into a finished file, while FrameColour, Sample16 and Sample8 let a test work
 * out what a decoder should give back. WriteAvi sets up encoders and streams, writes the header,
 * then for each frame encodes the picture and the sound that belongs to its time span. At the end
 * it flushes the encoders and writes the trailer. detail::Writer owns the FFmpeg objects, so an
 * early return with false still frees them.
 */
#pragma once
// AVI files the tests make themselves with FFmpeg's encoders and muxer: every frame's top half is a
// solid colour that tells its index, its bottom half a fixed colour (so a picture upside down shows),
// and the sound is PCM whose every sample value follows from its position.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace avifix {

constexpr uint32_t kBottomColour = 0x2040C0;

// The colour of frame index's top half, 0xRRGGBB; neighbours differ by 6 or more in red and green.
inline uint32_t FrameColour(int index) {
    // Red climbs by 6 per frame and wraps after 36; green changes once per 36 frames. Since 7 and
    // 36 share no factor, 1296 frames pass before a colour repeats. Index 40 gives red 24 + 6 * 4
    // = 48 and green 232 - 6 * 7 = 190, so 0x30BE60.
    const uint32_t red = static_cast<uint32_t>(24 + 6 * (index % 36));
    const uint32_t green = static_cast<uint32_t>(232 - 6 * (index / 36 * 7 % 36));
    return red << 16 | green << 8 | 0x60u;
}

// Sample s of channel c as the file holds it: 16-bit signed, or 8-bit unsigned.
inline int16_t Sample16(int64_t s, int c) { return static_cast<int16_t>((s * 97 + c * 1000) % 20000 - 10000); }
// Stays within 28 to 227 and repeats after 200 samples; sample 1 of channel 1 is 28 + 57 = 85.
inline uint8_t Sample8(int64_t s, int c) { return static_cast<uint8_t>(28 + (s * 7 + c * 50) % 200); }

struct AviSpec {
    int width = 32, height = 32;
    int frames = 12;
    int framesPerSecond = 50;
    AVCodecID videoCodec = AV_CODEC_ID_RAWVIDEO;  // rawvideo: 24-bit uncompressed pictures
    int audioBits = 0;                            // 0: no sound; 8 or 16: PCM
    int audioChannels = 1;
    int audioRate = 11025;
    // With sound on, the defaults give 12 * 11025 / 50 = 2646 samples. 0 makes a sound stream
    // without samples.
    int audioSamples = -1;  // -1: as long as the video
};

namespace detail {

// Must not be copied, since two copies would free the same objects.
struct Writer {
    ~Writer() {
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        av_frame_free(&frame);
        av_packet_free(&packet);
        if (format) {
            // The format context does not close a file opened with avio_open, so this comes before
            // freeing it. pb is still null if WriteAvi gave up before opening the file.
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
        sws_freeContext(scaler);
    }

    // Writes out the packets the encoder has ready, to be called after each send. EAGAIN means it
    // wants more input and EOF that a flush is complete; both are success, even when no packet
    // came out.
    bool Drain(AVCodecContext* codec, AVStream* stream) {
        for (;;) {
            int r = avcodec_receive_packet(codec, packet);
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
            if (r < 0) return false;
            // The encoder's timestamps count in its own time base, but avformat_write_header may
            // have chosen another for the stream.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // Takes over the packet's data and leaves the packet blank, ready for the next round.
            if (av_interleaved_write_frame(format, packet) < 0) return false;
        }
    }

    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    SwsContext* scaler = nullptr;
};

}  // namespace detail

// Writes the file at path (a real path); false when FFmpeg refuses something.
inline bool WriteAvi(const std::string& path, const AviSpec& spec) {
    detail::Writer w;
    if (avformat_alloc_output_context2(&w.format, nullptr, "avi", path.c_str()) < 0) return false;

    const AVCodec* videoEncoder = avcodec_find_encoder(spec.videoCodec);
    if (!videoEncoder || !(w.video = avcodec_alloc_context3(videoEncoder))) return false;
    const bool raw = spec.videoCodec == AV_CODEC_ID_RAWVIDEO;
    w.video->width = spec.width;
    w.video->height = spec.height;
    w.video->time_base = AVRational{1, spec.framesPerSecond};
    w.video->framerate = AVRational{spec.framesPerSecond, 1};
    w.video->pix_fmt =
        raw ? AV_PIX_FMT_BGR24 : (spec.videoCodec == AV_CODEC_ID_MJPEG ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P);
    if (spec.videoCodec == AV_CODEC_ID_MPEG4) {
        // Short groups with B-frames make packets leave the encoder in another order than the
        // pictures are shown, so a reader has to reorder them.
        w.video->gop_size = 5;
        w.video->max_b_frames = 2;
        w.video->bit_rate = 2000000;
    }
    // Equal limits pin the quantiser at a fine step, which keeps the solid colours close to those
    // asked for.
    if (spec.videoCodec == AV_CODEC_ID_MJPEG) w.video->qmin = w.video->qmax = 2;
    if (avcodec_open2(w.video, videoEncoder, nullptr) < 0) return false;
    if (!(w.videoStream = avformat_new_stream(w.format, nullptr))) return false;
    avcodec_parameters_from_context(w.videoStream->codecpar, w.video);
    w.videoStream->time_base = w.video->time_base;

    const int audioSamples = spec.audioSamples >= 0
                                 ? spec.audioSamples
                                 : static_cast<int>(int64_t{spec.frames} * spec.audioRate / spec.framesPerSecond);
    if (spec.audioBits) {
        const AVCodec* audioEncoder =
            avcodec_find_encoder(spec.audioBits == 8 ? AV_CODEC_ID_PCM_U8 : AV_CODEC_ID_PCM_S16LE);
        if (!audioEncoder || !(w.audio = avcodec_alloc_context3(audioEncoder))) return false;
        w.audio->sample_fmt = spec.audioBits == 8 ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
        w.audio->sample_rate = spec.audioRate;
        av_channel_layout_default(&w.audio->ch_layout, spec.audioChannels);
        // One tick per sample, so that sound timestamps are plain sample positions.
        w.audio->time_base = AVRational{1, spec.audioRate};
        if (avcodec_open2(w.audio, audioEncoder, nullptr) < 0) return false;
        if (!(w.audioStream = avformat_new_stream(w.format, nullptr))) return false;
        avcodec_parameters_from_context(w.audioStream->codecpar, w.audio);
        w.audioStream->time_base = w.audio->time_base;
    }

    // Failures up to here leave no new file behind; later ones can leave a partial one. The header
    // needs the streams to be complete, so it comes after their setup.
    if (avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
    if (avformat_write_header(w.format, nullptr) < 0) return false;

    std::vector<uint8_t> bgr(static_cast<size_t>(spec.width) * spec.height * 3);
    int64_t samplesWritten = 0;
    for (int i = 0; i < spec.frames; ++i) {
        for (int y = 0; y < spec.height; ++y) {
            // With an odd height the bottom part gets the extra row.
            const uint32_t c = y < spec.height / 2 ? FrameColour(i) : kBottomColour;
            for (int x = 0; x < spec.width; ++x) {
                uint8_t* p = bgr.data() + (static_cast<size_t>(y) * spec.width + x) * 3;
                p[0] = c & 0xFF;
                p[1] = (c >> 8) & 0xFF;
                p[2] = (c >> 16) & 0xFF;
            }
        }
        // Picture and sound share this frame. The encoder may still hold the last buffer, so it is
        // let go and a new one allocated instead of being overwritten.
        av_frame_unref(w.frame);
        w.frame->format = w.video->pix_fmt;
        w.frame->width = spec.width;
        w.frame->height = spec.height;
        if (av_frame_get_buffer(w.frame, 0) < 0) return false;
        // Hands back the same scaler while the sizes and formats stay the same, so the loop makes
        // one in all. Even raw pictures pass through it, because the frame's rows may be padded
        // beyond width * 3.
        w.scaler = sws_getCachedContext(w.scaler, spec.width, spec.height, AV_PIX_FMT_BGR24, spec.width, spec.height,
                                        w.video->pix_fmt, SWS_POINT, nullptr, nullptr, nullptr);
        const uint8_t* planes[1] = {bgr.data()};
        const int strides[1] = {spec.width * 3};
        sws_scale(w.scaler, planes, strides, 0, spec.height, w.frame->data, w.frame->linesize);
        w.frame->pts = i;
        if (avcodec_send_frame(w.video, w.frame) < 0 || !w.Drain(w.video, w.videoStream)) return false;

        if (w.audio) {
            // The end is worked out from the start of the film, so rounding does not pile up: at
            // 11025 Hz and 50 frames per second, frame 0 ends at sample 220 and frame 1 at 441,
            // giving 220 and then 221 samples. The last frame takes whatever is left, even if the
            // sound outlasts the video.
            const int64_t until =
                i + 1 == spec.frames
                    ? audioSamples
                    : std::min<int64_t>(audioSamples, (i + 1) * int64_t{spec.audioRate} / spec.framesPerSecond);
            const int count = static_cast<int>(until - samplesWritten);
            // Nothing is left for a frame once a short sound has ended.
            if (count > 0) {
                av_frame_unref(w.frame);
                w.frame->format = w.audio->sample_fmt;
                w.frame->sample_rate = spec.audioRate;
                av_channel_layout_copy(&w.frame->ch_layout, &w.audio->ch_layout);
                w.frame->nb_samples = count;
                if (av_frame_get_buffer(w.frame, 0) < 0) return false;
                for (int s = 0; s < count; ++s)
                    for (int c = 0; c < spec.audioChannels; ++c) {
                        const int64_t at = samplesWritten + s;
                        if (spec.audioBits == 8) {
                            w.frame->data[0][s * spec.audioChannels + c] = Sample8(at, c);
                        } else {
                            // Unsigned, so that the shift gives the plain high byte: -10000 is
                            // 0xD8F0, stored as 0xF0, 0xD8.
                            const auto v = static_cast<uint16_t>(Sample16(at, c));
                            uint8_t* p = w.frame->data[0] + 2 * (s * spec.audioChannels + c);
                            p[0] = v & 0xFF;
                            p[1] = v >> 8;
                        }
                    }
                // Must be set before samplesWritten moves on, as it is the position of the block's
                // first sample.
                w.frame->pts = samplesWritten;
                samplesWritten = until;
                if (avcodec_send_frame(w.audio, w.frame) < 0 || !w.Drain(w.audio, w.audioStream)) return false;
            }
        }
    }
    // A null frame tells the encoder that the input is over; without it, pictures held back for
    // B-frames would be lost.
    if (avcodec_send_frame(w.video, nullptr) < 0 || !w.Drain(w.video, w.videoStream)) return false;
    if (w.audio && (avcodec_send_frame(w.audio, nullptr) < 0 || !w.Drain(w.audio, w.audioStream))) return false;
    // The trailer writes out packets still queued for interleaving and the index. The file itself
    // is closed when w goes out of scope, so it can be read once this function has returned.
    return av_write_trailer(w.format) >= 0;
}

// A file that cannot be opened gives an empty string.
inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file's bytes (written to path first).
inline std::string AviBytes(const std::string& path, const AviSpec& spec) {
    // An empty string means writing failed; the file stays at path either way if it was created.
    return WriteAvi(path, spec) ? ReadBytes(path) : std::string();
}

}  // namespace avifix
