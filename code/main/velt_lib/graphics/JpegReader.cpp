// JPEG through libjpeg (6b interface). The library reports fatal errors through a callback that must not
// return; it jumps back to DecodeJpeg with longjmp. No C++ object with a destructor lives in the frames
// that jump crosses (ours below and libjpeg's C frames), and nothing may throw through them.

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

#include "foundation/DataStream.h"
#include "graphics/BitmapFile.h"

namespace {

constexpr int kSourceChunk = 4096;

struct JpegErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// libjpeg's data source served by the engine's stream.
struct JpegSource {
    jpeg_source_mgr pub;
    DataStream* stream;
    bool startOfFile;
    JOCTET buffer[kSourceChunk];
};

[[noreturn]] void JpegErrorExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
}

void JpegOutputMessage(j_common_ptr) {}

void JpegInitSource(j_decompress_ptr cinfo) { reinterpret_cast<JpegSource*>(cinfo->src)->startOfFile = true; }

boolean JpegFillInputBuffer(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
    DataStream* stream = src->stream;
    int n = std::clamp(stream->Size() - stream->Tell(), 0, kSourceChunk);
    if (n > 0) {
        stream->Read(src->buffer, n);
        if (stream->GetError() != kStreamOk) n = 0;
    }
    if (n == 0) {
        if (src->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
        // As libjpeg's own file source: end the data with a made-up end marker.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        n = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = static_cast<size_t>(n);
    src->startOfFile = false;
    return TRUE;
}

void JpegSkipInputData(j_decompress_ptr cinfo, long count) {
    jpeg_source_mgr* src = cinfo->src;
    if (count <= 0) return;
    while (count > static_cast<long>(src->bytes_in_buffer)) {
        count -= static_cast<long>(src->bytes_in_buffer);
        JpegFillInputBuffer(cinfo);
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= static_cast<size_t>(count);
}

void JpegTermSource(j_decompress_ptr) {}

struct JpegJob {
    jpeg_decompress_struct cinfo;
    JpegErrorManager error;
    JpegSource source;
    Bitmap* pBitmap;
    void* block;
    uint32_t size;
};

void StoreJpegRow(const JSAMPLE* in, uint8_t* out, uint32_t width, int components) {
    if (components == 3) {
        for (uint32_t x = 0; x < width; ++x, in += 3, out += 3) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    } else {
        for (uint32_t x = 0; x < width; ++x, ++in, out += 3) out[0] = out[1] = out[2] = in[0];
    }
}

// Answers false when libjpeg reported an error or the image cannot be used. Only plain C data lives here.
bool DecodeJpeg(JpegJob* job) {
    jpeg_decompress_struct* cinfo = &job->cinfo;
    if (setjmp(job->error.jump)) return false;
    jpeg_create_decompress(cinfo);
    cinfo->src = &job->source.pub;
    jpeg_read_header(cinfo, TRUE);
    if (cinfo->out_color_space != JCS_RGB && cinfo->out_color_space != JCS_GRAYSCALE) return false;
    // Every 8 x 8 block of a component takes at least one bit in its first scan: a header whose blocks
    // cannot be in the file is not believed, so a few bytes cannot ask for a bitmap of gigabytes.
    uint64_t fewestBlocks = UINT64_MAX;
    for (int i = 0; i < cinfo->num_components; ++i) {
        const jpeg_component_info& c = cinfo->comp_info[i];
        fewestBlocks = std::min(fewestBlocks, uint64_t{c.width_in_blocks} * c.height_in_blocks);
    }
    if (fewestBlocks / 8 > static_cast<uint64_t>(std::max(job->source.stream->Size(), 0))) return false;
    uint64_t size = LayoutBitmap(job->pBitmap, kPixelFormatRgb24, cinfo->image_width, cinfo->image_height, 1);
    if (size == 0) return false;
    job->size = static_cast<uint32_t>(size);
    if (!job->block) return true;

    PlaceBitmapLevels(job->pBitmap, job->block);
    jpeg_start_decompress(cinfo);
    const BitmapLevel& level = job->pBitmap->level[0];
    int components = cinfo->output_components;
    if (cinfo->output_width != job->pBitmap->sx || cinfo->output_height != job->pBitmap->sy ||
        (components != 3 && components != 1)) {
        return false;
    }
    JSAMPARRAY row = (*cinfo->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_IMAGE,
                                                 cinfo->output_width * static_cast<JDIMENSION>(components), 1);
    while (cinfo->output_scanline < cinfo->output_height) {
        uint8_t* out = level.pPixels + size_t{cinfo->output_scanline} * level.pitch;
        if (jpeg_read_scanlines(cinfo, row, 1) != 1) return false;
        StoreJpegRow(row[0], out, cinfo->output_width, components);
        std::memset(out + size_t{cinfo->output_width} * 3, 0, level.pitch - size_t{cinfo->output_width} * 3);
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

}  // namespace

uint32_t ReadJpeg(DataStream* stream, Bitmap* pBitmap, void* block) {
    *pBitmap = Bitmap{};
    int start = stream->Tell();
    JpegJob jobRecord;
    JpegJob* job = &jobRecord;
    std::memset(job, 0, sizeof *job);
    job->cinfo.err = jpeg_std_error(&job->error.pub);
    job->error.pub.error_exit = JpegErrorExit;
    job->error.pub.output_message = JpegOutputMessage;
    job->source.pub.init_source = JpegInitSource;
    job->source.pub.fill_input_buffer = JpegFillInputBuffer;
    job->source.pub.skip_input_data = JpegSkipInputData;
    job->source.pub.resync_to_restart = jpeg_resync_to_restart;
    job->source.pub.term_source = JpegTermSource;
    job->source.stream = stream;
    job->pBitmap = pBitmap;
    job->block = block;

    bool ok = DecodeJpeg(job);
    jpeg_destroy_decompress(&job->cinfo);
    uint32_t size = ok ? job->size : 0;
    if (!ok) *pBitmap = Bitmap{};
    if (!ok || !block) stream->Seek(start);
    return size;
}
