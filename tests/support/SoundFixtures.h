#pragma once
// Sound fixtures the tests make themselves: RIFF chunks and WAV files, tones, Ogg Vorbis files encoded
// with libvorbisenc, and measures of what was played.

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace soundfix {

inline void PutLe(std::string* out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A chunk: id, little-endian size, payload, a pad byte after an odd payload.
inline std::string Chunk(const char* id, const std::string& payload, int64_t sizeOverride = -1) {
    std::string out(id, 4);
    PutLe(&out, static_cast<uint32_t>(sizeOverride >= 0 ? sizeOverride : static_cast<int64_t>(payload.size())), 4);
    out += payload;
    if (payload.size() % 2) out.push_back('\0');
    return out;
}

struct WavSpec {
    int channels = 1;
    int rate = 22050;
    int bits = 16;
    int formatTag = 1;
    std::string fmtExtra;    // non-PCM: the extra format bytes (their size is written before them)
    std::string beforeData;  // whole chunks between "fmt " and "data"
    std::string afterData;   // whole chunks after "data"
    int64_t riffSize = -1;   // the RIFF size field, when not the true one
    int64_t dataSize = -1;   // the data size field, when not the true one
};

// Samples are interleaved 16-bit values; 8-bit files get their top bytes, offset to unsigned.
inline std::string WavBytes(const WavSpec& spec, const std::vector<int16_t>& samples) {
    std::string fmt;
    int blockAlign = spec.channels * spec.bits / 8;
    PutLe(&fmt, static_cast<uint32_t>(spec.formatTag), 2);
    PutLe(&fmt, static_cast<uint32_t>(spec.channels), 2);
    PutLe(&fmt, static_cast<uint32_t>(spec.rate), 4);
    PutLe(&fmt, static_cast<uint32_t>(spec.rate * blockAlign), 4);
    PutLe(&fmt, static_cast<uint32_t>(blockAlign), 2);
    PutLe(&fmt, static_cast<uint32_t>(spec.bits), 2);
    if (spec.formatTag != 1) {
        PutLe(&fmt, static_cast<uint32_t>(spec.fmtExtra.size()), 2);
        fmt += spec.fmtExtra;
    }
    std::string data;
    for (int16_t s : samples) {
        if (spec.bits == 8)
            data.push_back(static_cast<char>((s >> 8) + 128));
        else
            PutLe(&data, static_cast<uint16_t>(s), 2);
    }
    std::string body =
        "WAVE" + Chunk("fmt ", fmt) + spec.beforeData + Chunk("data", data, spec.dataSize) + spec.afterData;
    return Chunk("RIFF", body, spec.riffSize);
}

// A sine tone, interleaved over channels (every channel the same).
inline std::vector<int16_t> Tone(double frequency, int rate, double seconds, int channels = 1,
                                 double amplitude = 12000) {
    size_t frames = static_cast<size_t>(seconds * rate);
    std::vector<int16_t> out(frames * channels);
    for (size_t i = 0; i < frames; ++i) {
        auto v = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * frequency * i / rate)));
        for (int c = 0; c < channels; ++c) out[i * channels + c] = v;
    }
    return out;
}

// An Ogg Vorbis file of the (interleaved 16-bit) samples.
inline std::string OggBytes(int channels, int rate, const std::vector<int16_t>& samples) {
    std::string out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.5f) != 0) return out;
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);
    ogg_page og;
    ogg_packet op;
    auto takePages = [&](bool flush) {
        while (flush ? ogg_stream_flush(&os, &og) : ogg_stream_pageout(&os, &og)) {
            out.append(reinterpret_cast<const char*>(og.header), static_cast<size_t>(og.header_len));
            out.append(reinterpret_cast<const char*>(og.body), static_cast<size_t>(og.body_len));
        }
    };
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    takePages(true);
    auto drain = [&] {
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                takePages(false);
            }
        }
    };
    size_t frames = samples.size() / channels;
    for (size_t start = 0; start < frames; start += 1024) {
        size_t n = frames - start < 1024 ? frames - start : 1024;
        float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
        for (size_t i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c) buffer[c][i] = samples[(start + i) * channels + c] / 32768.0f;
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        drain();
    }
    vorbis_analysis_wrote(&vd, 0);
    drain();
    takePages(true);
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// Root mean square of one channel of interleaved stereo, over frames [first, first + count).
inline double Rms(const std::vector<int16_t>& stereo, int channel, size_t first, size_t count) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = first; i < first + count && 2 * i + 1 < stereo.size(); ++i, ++n) {
        double v = stereo[2 * i + channel];
        sum += v * v;
    }
    return n ? std::sqrt(sum / n) : 0;
}

// The frequency of a tone in one channel of interleaved stereo at rate, from its zero crossings.
inline double ToneFrequency(const std::vector<int16_t>& stereo, int channel, size_t first, size_t count, int rate) {
    int crossings = 0;
    int previous = 0;
    for (size_t i = first; i < first + count && 2 * i + 1 < stereo.size(); ++i) {
        int v = stereo[2 * i + channel];
        int sign = v > 0 ? 1 : (v < 0 ? -1 : 0);
        if (sign != 0) {
            if (previous != 0 && sign != previous) ++crossings;
            previous = sign;
        }
    }
    return crossings / 2.0 * rate / static_cast<double>(count);
}

}  // namespace soundfix

namespace soundfix {

// The 16-bit samples of a PCM WAV file's "data" chunk (interleaved as stored); empty when there is none.
inline std::vector<int16_t> WavSamples(const std::string& bytes) {
    std::vector<int16_t> samples;
    const auto le32 = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
               uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = le32(at + 4);
        if (bytes.compare(at, 4, "data") == 0) {
            const size_t end = std::min(bytes.size(), at + 8 + size_t(size));
            for (size_t i = at + 8; i + 1 < end; i += 2)
                samples.push_back(int16_t(uint8_t(bytes[i]) | uint8_t(bytes[i + 1]) << 8));
            break;
        }
        at += 8 + size_t(size) + (size & 1);
    }
    return samples;
}

// Mono at a lower rate: the channels summed, then 'factor' frames averaged into one.
inline std::vector<double> MonoDecimated(const std::vector<int16_t>& samples, int channels, size_t firstFrame,
                                         size_t frames, int factor) {
    std::vector<double> out;
    for (size_t f = firstFrame; f + size_t(factor) <= firstFrame + frames; f += size_t(factor)) {
        double sum = 0;
        for (size_t k = f; k < f + size_t(factor); ++k)
            for (int c = 0; c < channels && k * size_t(channels) + size_t(c) < samples.size(); ++c)
                sum += samples[k * size_t(channels) + size_t(c)];
        out.push_back(sum / factor);
    }
    return out;
}

// How well a looped sound is found in what was heard: the largest normalised correlation between the
// stretch heard and the loop at any of its phases (1 for the loop alone at any gain, near 0 for sounds
// unlike it). Both at the same rate; the stretch no longer than the loop.
inline double LoopMatch(const std::vector<double>& heard, const std::vector<double>& loop) {
    const size_t n = heard.size(), length = loop.size();
    if (n == 0 || length < n) return 0;
    std::vector<double> twice(loop);
    twice.insert(twice.end(), loop.begin(), loop.end());
    double heardEnergy = 0;
    for (double v : heard) heardEnergy += v * v;
    double windowEnergy = 0;
    for (size_t i = 0; i < n; ++i) windowEnergy += twice[i] * twice[i];
    double best = 0;
    for (size_t phase = 0; phase < length; ++phase) {
        double sum = 0;
        const double* shifted = twice.data() + phase;
        for (size_t i = 0; i < n; ++i) sum += heard[i] * shifted[i];
        if (heardEnergy > 0 && windowEnergy > 0)
            best = std::max(best, std::abs(sum) / std::sqrt(heardEnergy * windowEnergy));
        windowEnergy += twice[phase + n] * twice[phase + n] - twice[phase] * twice[phase];
    }
    return best;
}

}  // namespace soundfix
