#include "platform/video/VideoFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/files/PathResolver.h"
#include "platform/video/LibAv.h"

namespace platform::video {

namespace {

constexpr int kIoBufferSize = 32768;
constexpr size_t kRowAlign = 64;
// The bounds of the sound of one video frame, in samples.
constexpr int64_t kMinPartSamples = 64;
// Sound at a higher rate is left out, as are runs of sound at a rate this many times off the stream's.
constexpr int kMaxSampleRate = 384000;
constexpr int kMaxRateRatio = 16;

// The video libraries' functions; callers come after OpenSource found them loaded.
const LibAv& Av() { return *LoadLibAv(); }

// False when the video libraries cannot be had.
bool LoadLibraries() {
    if (!LoadLibAv()) return false;
    // Damaged files are expected and the player reports nothing of them: the libraries say nothing either.
    static std::once_flag once;
    std::call_once(once, [] { Av().av_log_set_level(AV_LOG_QUIET); });
    return true;
}

}  // namespace

// The bytes of the file: a file read at given offsets, or a copy in memory. Every reader keeps its own
// position, so the video and the audio stream are read independently.
struct VideoFile::Source {
    ~Source() {
        if (file) std::fclose(file);
    }

    // Up to size bytes at offset; 0 at the end, -1 when the file fails.
    int64_t Read(int64_t offset, uint8_t* out, int size) const {
        if (offset < 0 || size <= 0) return offset < 0 ? -1 : 0;
        if (offset >= length) return 0;
        const auto wanted = static_cast<size_t>(std::min<int64_t>(size, length - offset));
        if (!file) {
            std::memcpy(out, bytes.data() + offset, wanted);
            return static_cast<int64_t>(wanted);
        }
        size_t done = 0;
        while (done < wanted) {
            ssize_t n = ::pread(::fileno(file), out + done, wanted - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return -1;
            if (n == 0) break;
            done += static_cast<size_t>(n);
        }
        return static_cast<int64_t>(done);
    }

    std::FILE* file = nullptr;
    std::vector<uint8_t> bytes;
    int64_t length = 0;
};

// One stream of the file with a demuxer of its own and its decoder.
struct VideoFile::Decoder {
    ~Decoder() { Free(); }

    bool Open(std::shared_ptr<Source> from, AVMediaType type) {
        Free();
        source = std::move(from);
        mediaType = type;
        position = 0;
        draining = false;
        auto* buffer = static_cast<uint8_t*>(Av().av_malloc(kIoBufferSize));
        if (!buffer) return false;
        io = Av().avio_alloc_context(buffer, kIoBufferSize, 0, this, ReadPacket, nullptr, SeekTo);
        if (!io) {
            Av().av_free(buffer);
            return false;
        }
        format = Av().avformat_alloc_context();
        if (!format) return false;
        format->pb = io;
        format->flags |= AVFMT_FLAG_CUSTOM_IO;
        // The AVI demuxer and nothing else: no probing into formats that open further files or addresses.
        const AVInputFormat* avi = Av().av_find_input_format("avi");
        if (!avi || Av().avformat_open_input(&format, nullptr, avi, nullptr) < 0) {
            format = nullptr;  // freed by the failed open
            return false;
        }
        streamIndex = -1;
        for (unsigned i = 0; i < format->nb_streams; ++i) {
            AVStream* st = format->streams[i];
            if (streamIndex < 0 && st->codecpar->codec_type == type && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC))
                streamIndex = static_cast<int>(i);
            else
                st->discard = AVDISCARD_ALL;
        }
        if (streamIndex < 0) return false;
        stream = format->streams[streamIndex];
        const AVCodec* decoder = Av().avcodec_find_decoder(stream->codecpar->codec_id);
        if (!decoder) return false;
        codec = Av().avcodec_alloc_context3(decoder);
        if (!codec || Av().avcodec_parameters_to_context(codec, stream->codecpar) < 0) return false;
        codec->pkt_timebase = stream->time_base;
        codec->thread_count = 1;
        if (Av().avcodec_open2(codec, decoder, nullptr) < 0) return false;
        packet = Av().av_packet_alloc();
        return packet != nullptr;
    }

    void Free() {
        Av().av_packet_free(&packet);
        Av().avcodec_free_context(&codec);
        Av().avformat_close_input(&format);
        if (io) Av().av_freep(&io->buffer);
        Av().avio_context_free(&io);
        stream = nullptr;
    }

    // The next picture or run of sound of the stream: 0, or below 0 once the stream has no more (its
    // end, or the file failed).
    int NextFrame(AVFrame* frame) {
        if (!codec) return AVERROR_EOF;  // a stream that could not be opened again after a failed seek
        for (;;) {
            int r = Av().avcodec_receive_frame(codec, frame);
            if (r == 0) return 0;
            if (r != AVERROR(EAGAIN)) return r;
            if (draining) return AVERROR_EOF;
            r = Av().av_read_frame(format, packet);
            if (r < 0) {
                // The end of the file or a failure: what the decoder still holds comes out first.
                draining = true;
                Av().avcodec_send_packet(codec, nullptr);
                continue;
            }
            // An empty chunk (a frame left out) would tell the decoder the stream had ended.
            if (packet->stream_index == streamIndex && packet->size > 0) {
                // A packet the decoder refuses is damaged; it is skipped.
                Av().avcodec_send_packet(codec, packet);
            }
            Av().av_packet_unref(packet);
        }
    }

    // Back to the key frame at or before timestamp; when the file cannot seek, the stream is opened again.
    bool Seek(int64_t timestamp) {
        draining = false;
        if (Av().av_seek_frame(format, streamIndex, timestamp, AVSEEK_FLAG_BACKWARD) >= 0) {
            Av().avcodec_flush_buffers(codec);
            return true;
        }
        return Open(source, mediaType);
    }

    static int ReadPacket(void* opaque, uint8_t* buffer, int size) {
        auto* self = static_cast<Decoder*>(opaque);
        int64_t n = self->source->Read(self->position, buffer, size);
        if (n < 0) return AVERROR(EIO);
        if (n == 0) return AVERROR_EOF;
        self->position += n;
        return static_cast<int>(n);
    }

    static int64_t SeekTo(void* opaque, int64_t offset, int whence) {
        auto* self = static_cast<Decoder*>(opaque);
        if (whence & AVSEEK_SIZE) return self->source->length;
        int64_t base = 0;
        switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = self->position; break;
        case SEEK_END: base = self->source->length; break;
        default: return AVERROR(EINVAL);
        }
        int64_t target = 0;
        if (__builtin_add_overflow(base, offset, &target) || target < 0) return AVERROR(EINVAL);
        self->position = target;
        return target;
    }

    std::shared_ptr<Source> source;
    AVMediaType mediaType = AVMEDIA_TYPE_UNKNOWN;
    int64_t position = 0;
    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVStream* stream = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    int streamIndex = -1;
    bool draining = false;
};

struct VideoFile::VideoReader {
    VideoReader() : held(Av().av_frame_alloc()), ahead(Av().av_frame_alloc()), scratch(Av().av_frame_alloc()) {}
    ~VideoReader() {
        Av().av_frame_free(&held);
        Av().av_frame_free(&ahead);
        Av().av_frame_free(&scratch);
        Av().sws_freeContext(scaler);
    }

    static int64_t TimestampOf(const AVFrame* frame) {
        return frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    }

    int64_t IndexOf(const AVFrame* frame) const {
        int64_t t = TimestampOf(frame);
        return t == AV_NOPTS_VALUE ? lastIndex + 1 : t - offset;
    }

    // Decodes the first picture, which is the first frame by definition. An AVI file keeps no
    // presentation times: with frames stored out of order the decoder's timestamps run behind by its
    // delay, and the first picture tells by how much.
    bool DecodeFirst(int64_t start) {
        if (decoder.NextFrame(held) < 0) return false;
        const int64_t t = TimestampOf(held);
        offset = t == AV_NOPTS_VALUE ? 0 : t - start;
        heldIndex = lastIndex = start;
        return true;
    }

    // Back to the first frame. Frames are only ever reached by decoding on from the start: in an AVI
    // file with frames stored out of order the picture at a key frame is not the one of its index.
    bool Rewind(int64_t start) {
        decoder.Seek(0);
        Av().av_frame_unref(held);
        Av().av_frame_unref(ahead);
        heldIndex = aheadIndex = lastIndex = -1;
        ended = false;
        return DecodeFirst(start);
    }

    // Makes held the picture shown at index: the frame of that index, or the last one before it when the
    // file leaves that index out.
    bool DecodeTo(int64_t index) {
        if (aheadIndex >= 0) {
            if (aheadIndex > index) return heldIndex >= 0 && heldIndex < index;
            Av().av_frame_unref(held);
            Av().av_frame_move_ref(held, ahead);
            heldIndex = aheadIndex;
            aheadIndex = -1;
        }
        while (heldIndex < index) {
            if (ended || decoder.NextFrame(scratch) < 0) {
                ended = true;
                return false;
            }
            int64_t at = IndexOf(scratch);
            lastIndex = std::max(lastIndex, at);
            if (at > index) {
                Av().av_frame_move_ref(ahead, scratch);
                aheadIndex = at;
                return heldIndex >= 0;
            }
            Av().av_frame_unref(held);
            Av().av_frame_move_ref(held, scratch);
            heldIndex = at;
        }
        return heldIndex >= 0;
    }

    bool Convert(uint8_t* pixels, uint32_t pitch) {
        const AVFrame* f = held;
        if (f->width <= 0 || f->height <= 0 || f->format < 0) return false;
        const auto source = static_cast<AVPixelFormat>(f->format);
        scaler = Av().sws_getCachedContext(scaler, f->width, f->height, source, static_cast<int>(width),
                                           static_cast<int>(height), AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr,
                                           nullptr);
        if (!scaler) return false;
        // The scaler writes whole blocks of pixels, past the end of a row of an odd width: it writes into
        // a buffer of its own with room to spare, and the rows are copied out.
        const size_t stride = (static_cast<size_t>(width) * 4 + kRowAlign - 1) / kRowAlign * kRowAlign;
        converted.resize(stride * (height + 1) + kRowAlign);
        uint8_t* planes[4] = {converted.data(), nullptr, nullptr, nullptr};
        int strides[4] = {static_cast<int>(stride), 0, 0, 0};
        if (Av().sws_scale(scaler, f->data, f->linesize, 0, f->height, planes, strides) <= 0) return false;
        // A fourth byte in the file is not transparency (32-bit pictures leave it unused): every pixel is opaque.
        const AVPixFmtDescriptor* desc = Av().av_pix_fmt_desc_get(source);
        const bool opaque = !desc || !(desc->flags & AV_PIX_FMT_FLAG_ALPHA);
        for (uint32_t y = 0; y < height; ++y) {
            uint8_t* row = pixels + static_cast<size_t>(y) * pitch;
            std::memcpy(row, converted.data() + y * stride, static_cast<size_t>(width) * 4);
            if (!opaque)
                for (uint32_t x = 0; x < width; ++x) row[4 * x + 3] = 0xFF;
        }
        return true;
    }

    Decoder decoder;
    AVFrame* held;
    AVFrame* ahead;  // a frame decoded beyond the index asked for
    AVFrame* scratch;
    int64_t heldIndex = -1, aheadIndex = -1;
    int64_t lastIndex = -1;  // the highest index decoded since the last seek
    int64_t offset = 0;      // decoder timestamp less frame index
    bool ended = false;
    SwsContext* scaler = nullptr;
    std::vector<uint8_t> converted;
    uint32_t width = 0, height = 0;
};

struct VideoFile::AudioReader {
    AudioReader() : frame(Av().av_frame_alloc()) {}
    ~AudioReader() {
        Av().av_frame_free(&frame);
        Av().swr_free(&converter);
        Av().av_channel_layout_uninit(&inLayout);
        Av().av_channel_layout_uninit(&outLayout);
    }

    int64_t Samples() const { return static_cast<int64_t>(pending.size()) / blockAlign; }

    void Restart() {
        decoder.Seek(0);
        Av().swr_free(&converter);
        pending.clear();
        pendingStart = 0;
        ended = false;
    }

    // The converter for the frame's layout, rate and sample format (which a stream may change).
    bool PrepareConverter(const AVFrame* f) {
        if (f->sample_rate <= 0 || f->ch_layout.nb_channels <= 0 || f->format < 0) return false;
        // A run at a rate far from the stream's would make a flood of samples out of a few: it is skipped.
        if (int64_t{f->sample_rate} * kMaxRateRatio < outRate || f->sample_rate > int64_t{outRate} * kMaxRateRatio)
            return false;
        if (converter && f->format == inFormat && f->sample_rate == inRate &&
            Av().av_channel_layout_compare(&f->ch_layout, &inLayout) == 0)
            return true;
        Av().swr_free(&converter);
        Av().av_channel_layout_uninit(&inLayout);
        // Channels in no stated order are taken in the usual order for their number.
        AVChannelLayout layout{};
        if (f->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            Av().av_channel_layout_default(&layout, f->ch_layout.nb_channels);
        else if (Av().av_channel_layout_copy(&layout, &f->ch_layout) < 0)
            return false;
        int r = Av().swr_alloc_set_opts2(&converter, &outLayout, outFormat, outRate, &layout,
                                         static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr);
        Av().av_channel_layout_uninit(&layout);
        if (r < 0 || Av().swr_init(converter) < 0 || Av().av_channel_layout_copy(&inLayout, &f->ch_layout) < 0) {
            Av().swr_free(&converter);
            return false;
        }
        inFormat = f->format;
        inRate = f->sample_rate;
        return true;
    }

    void Append(const uint8_t* const* data, int count) {
        const int room = Av().swr_get_out_samples(converter, count);
        if (room <= 0) return;
        const size_t old = pending.size();
        pending.resize(old + static_cast<size_t>(room) * blockAlign);
        uint8_t* out = pending.data() + old;
        int n = Av().swr_convert(converter, &out, room, const_cast<const uint8_t**>(data), count);
        pending.resize(old + static_cast<size_t>(std::max(n, 0)) * blockAlign);
    }

    // Converts the next run of the stream onto the end of pending; at the end what the converter still
    // holds comes out and ended is set.
    void DecodeMore() {
        if (ended) return;
        if (decoder.NextFrame(frame) < 0) {
            if (converter) Append(nullptr, 0);
            ended = true;
            return;
        }
        if (frame->nb_samples > 0 && PrepareConverter(frame)) Append(frame->extended_data, frame->nb_samples);
        Av().av_frame_unref(frame);
    }

    // Samples before position are never asked for again.
    void DropBefore(int64_t position) {
        int64_t n = std::min(position - pendingStart, Samples());
        if (n <= 0) return;
        pending.erase(pending.begin(), pending.begin() + static_cast<ptrdiff_t>(n * blockAlign));
        pendingStart += n;
    }

    Decoder decoder;
    AVFrame* frame;
    SwrContext* converter = nullptr;
    AVChannelLayout inLayout{};
    int inFormat = -1, inRate = 0;
    AVChannelLayout outLayout{};
    AVSampleFormat outFormat = AV_SAMPLE_FMT_S16;
    int outRate = 0;
    int blockAlign = 0;
    std::vector<uint8_t> pending;  // converted samples from pendingStart on
    int64_t pendingStart = 0;
    bool ended = false;
};

VideoFile::VideoFile() = default;
VideoFile::~VideoFile() = default;

bool VideoFile::Open(std::string_view gamePath) {
    Close();
    std::FILE* file = OpenGameFile(gamePath, "rb");
    if (!file) return false;
    auto from = std::make_shared<Source>();
    from->file = file;
    struct stat st {};
    // Only a plain file: a device or a pipe has no end to read to.
    if (::fstat(::fileno(file), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    from->length = st.st_size;
    source = std::move(from);
    return OpenSource();
}

bool VideoFile::OpenImage(const void* data, size_t size) {
    Close();
    if (!data && size) return false;
    auto from = std::make_shared<Source>();
    from->bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    from->length = static_cast<int64_t>(size);
    source = std::move(from);
    return OpenSource();
}

void VideoFile::Close() {
    videoReader.reset();
    audioReader.reset();
    source.reset();
    video = VideoStreamInfo{};
    audio = AudioStreamInfo{};
}

bool VideoFile::IsOpen() const { return videoReader != nullptr; }
bool VideoFile::HasAudio() const { return audioReader != nullptr; }

void VideoFile::DropAudio() {
    audioReader.reset();
    audio = AudioStreamInfo{};
}

bool VideoFile::OpenSource() {
    if (!LoadLibraries()) {
        Close();
        return false;
    }
    auto v = std::make_unique<VideoReader>();
    if (!v->decoder.Open(source, AVMEDIA_TYPE_VIDEO)) {
        Close();
        return false;
    }
    const AVStream* st = v->decoder.stream;
    const AVCodecParameters* par = st->codecpar;
    if (par->width <= 0 || par->height <= 0 || static_cast<uint32_t>(par->width) > kMaxVideoSide ||
        static_cast<uint32_t>(par->height) > kMaxVideoSide || st->time_base.num <= 0 || st->time_base.den <= 0) {
        Close();
        return false;
    }
    // The stream's time base is the time of one frame: timestamps are frame indices.
    video.width = static_cast<uint32_t>(par->width);
    video.height = static_cast<uint32_t>(par->height);
    video.rate = static_cast<uint32_t>(st->time_base.den);
    video.scale = static_cast<uint32_t>(st->time_base.num);
    int64_t start = st->start_time != AV_NOPTS_VALUE ? std::clamp<int64_t>(st->start_time, 0, INT32_MAX) : 0;
    int64_t length = st->nb_frames > 0 ? st->nb_frames : (st->duration > 0 ? st->duration : 0);
    video.start = static_cast<int32_t>(start);
    video.length = static_cast<int32_t>(std::clamp<int64_t>(length, 0, INT32_MAX - start));
    v->width = video.width;
    v->height = video.height;
    if (!v->DecodeFirst(start)) {
        Close();
        return false;
    }
    videoReader = std::move(v);

    auto a = std::make_unique<AudioReader>();
    if (!a->decoder.Open(source, AVMEDIA_TYPE_AUDIO)) return true;
    const AVStream* as = a->decoder.stream;
    const AVCodecParameters* ap = as->codecpar;
    if (ap->sample_rate <= 0 || ap->sample_rate > kMaxSampleRate || ap->ch_layout.nb_channels <= 0) return true;
    const bool eightBit = ap->codec_id == AV_CODEC_ID_PCM_U8;
    const int channels = std::min(ap->ch_layout.nb_channels, 2);
    a->outFormat = eightBit ? AV_SAMPLE_FMT_U8 : AV_SAMPLE_FMT_S16;
    a->outRate = ap->sample_rate;
    Av().av_channel_layout_default(&a->outLayout, channels);
    a->blockAlign = channels * (eightBit ? 1 : 2);
    audio.channels = static_cast<uint16_t>(channels);
    audio.samplesPerSec = static_cast<uint32_t>(ap->sample_rate);
    audio.bitsPerSample = eightBit ? 8 : 16;
    audio.blockAlign = static_cast<uint16_t>(a->blockAlign);
    audio.length = INT32_MAX;
    const int64_t units = as->nb_frames > 0 ? as->nb_frames : as->duration;
    if (units > 0 && as->time_base.num > 0 && as->time_base.den > 0)
        audio.length = static_cast<int32_t>(
            std::clamp<int64_t>(Av().av_rescale_q(units, as->time_base, AVRational{1, ap->sample_rate}), 0, INT32_MAX));
    // One part of the player's sound ring holds the sound of one video frame.
    int64_t part = (static_cast<int64_t>(ap->sample_rate) * video.scale + video.rate - 1) / video.rate;
    part = std::clamp<int64_t>(part, kMinPartSamples, ap->sample_rate);
    audio.suggestedBufferSize = static_cast<uint32_t>(part * a->blockAlign);
    audioReader = std::move(a);
    return true;
}

bool VideoFile::ReadFrame(int32_t index, uint8_t* pixels, uint32_t pitch) {
    if (!videoReader || !pixels || pitch < video.width * 4) return false;
    if (index < video.start || static_cast<int64_t>(index) >= static_cast<int64_t>(video.start) + video.length)
        return false;
    VideoReader& v = *videoReader;
    if (v.heldIndex != index) {
        if (index < v.heldIndex && !v.Rewind(video.start)) return false;
        if (!v.DecodeTo(index)) return false;
    }
    return v.Convert(pixels, pitch);
}

bool VideoFile::ReadAudio(int32_t start, int32_t count, uint8_t* out, int32_t* read) {
    if (read) *read = 0;
    if (!audioReader || !out || start < 0 || count <= 0 || start >= audio.length) return false;
    AudioReader& a = *audioReader;
    if (start < a.pendingStart) a.Restart();
    const int64_t end = std::min<int64_t>(static_cast<int64_t>(start) + count, audio.length);
    while (a.pendingStart + a.Samples() < end && !a.ended) {
        a.DecodeMore();
        a.DropBefore(start);
    }
    a.DropBefore(start);
    const int64_t available = std::min(a.pendingStart + a.Samples(), end) - start;
    if (start < a.pendingStart || available <= 0) return false;
    std::memcpy(out, a.pending.data(), static_cast<size_t>(available) * a.blockAlign);
    if (read) *read = static_cast<int32_t>(available);
    return true;
}

}  // namespace platform::video
