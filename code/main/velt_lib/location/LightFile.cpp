/*
 * Reads and writes baked colours as a plain run of little-endian 32-bit values. The reader loads
 * all the bytes at once and moves a single position through them, so the vertex colours must be
 * read first and the blocks after them in the order they were written. A broken block sets the
 * stopped flag, and every later read then returns at once. The two Append functions write the same
 * layout to the end of a string.
 */
#include "location/LightFile.h"

#include <cstring>

#include "foundation/DataFile.h"
#include "foundation/Log.h"
#include "location/TerrainGrid.h"

namespace {

uint32_t ReadU32At(const std::string& bytes, size_t at) {
    uint32_t value = 0;
    // The lowest byte comes first: 78 56 34 12 reads as 0x12345678. Going through uint8_t keeps a
    // byte above 0x7f from spreading its sign bit. The caller makes sure four bytes are left.
    for (int i = 0; i < 4; ++i)
        value |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)])) << (8 * i);
    return value;
}

void AppendU32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

}  // namespace

std::vector<int32_t> LightBlock::Sizes() const {
    std::vector<int32_t> sizes;
    for (const auto& mesh : meshes) sizes.push_back(static_cast<int32_t>(mesh.size() * 4));
    return sizes;
}

bool LightBlock::Fits(const Mdl2Model& model, int meshLimit) const {
    // With 5 meshes and a limit of 3 the block must hold exactly 3; a limit of 0 asks for all 5.
    int expected = model.meshCount;
    if (meshLimit > 0 && expected > meshLimit) expected = meshLimit;
    if (static_cast<int>(meshes.size()) != expected) return false;
    const Mdl2Mesh* mesh = model.meshes;
    for (const auto& colours : meshes) {
        // A mesh chain shorter than the model's count is refused as well, before the null mesh is
        // read.
        if (!mesh || static_cast<int64_t>(colours.size()) != mesh->vertexCount) return false;
        mesh = mesh->next;
    }
    return true;
}

bool LightFileReader::Open(const char* path) {
    *this = LightFileReader();
    name = path ? path : "";
    DataFile file;
    file.Open(path, 'r');
    // A file that does not open is passed over without a log line; only a failed read below is
    // reported.
    if (file.GetError() != kStreamOk) return false;
    const int size = file.Size();
    bytes.resize(static_cast<size_t>(size > 0 ? size : 0));
    if (size > 0) file.Read(bytes.data(), size);
    if (file.GetError() != kStreamOk) {
        if (appLog) appLog->Printf("%s: the light file could not be read; the objects light themselves\n", path);
        bytes.clear();
        return false;
    }
    open = true;
    return true;
}

void LightFileReader::OpenMemory(const void* data, size_t size, const char* fileName) {
    *this = LightFileReader();
    name = fileName ? fileName : "";
    bytes.assign(static_cast<const char*>(data), size);
    open = true;
}

void LightFileReader::ReadVertexColours(TerrainGrid& grid) {
    if (Stopped()) return;
    for (auto& vertex : grid.Vertices()) {
        // The position never passes the end, so this unsigned subtraction cannot wrap. Running out
        // here does not stop the reader; the next ReadBlock does, finding fewer than four bytes.
        if (bytes.size() - at < 4) break;
        vertex->color = ReadU32At(bytes, at);
        at += 4;
    }
}

bool LightFileReader::ReadBlock(LightBlock* block, const char* entry) {
    block->meshes.clear();
    if (Stopped()) return false;
    if (bytes.size() - at < 4) {
        Stop(entry, "the file ends before its record");
        return false;
    }
    const int32_t count = static_cast<int32_t>(ReadU32At(bytes, at));
    // A second position runs through the block, and the member moves only once the whole block has
    // been read.
    size_t p = at + 4;
    // Each mesh takes at least its size field: a count the rest of the file cannot hold is no count.
    if (count < 0 || static_cast<uint64_t>(count) * 4 > bytes.size() - p) {
        Stop(entry, "its record has an impossible mesh count");
        return false;
    }
    block->meshes.resize(static_cast<size_t>(count));
    for (auto& colours : block->meshes) {
        if (bytes.size() - p < 4) {
            Stop(entry, "its record is cut short");
            block->meshes.clear();
            return false;
        }
        const int32_t size = static_cast<int32_t>(ReadU32At(bytes, p));
        p += 4;
        // Checked before the resize, so a bad size cannot ask for more memory than the file could
        // fill. A size of 12 gives 3 colours; 10 is refused.
        if (size < 0 || size % 4 != 0 || static_cast<uint64_t>(size) > bytes.size() - p) {
            Stop(entry, "its record has an impossible size");
            block->meshes.clear();
            return false;
        }
        colours.resize(static_cast<size_t>(size / 4));
        for (auto& colour : colours) {
            colour = ReadU32At(bytes, p);
            p += 4;
        }
    }
    // A count of 0 gets here too: the block is empty, the result true, and the position is 4 bytes
    // further on.
    at = p;
    return true;
}

void LightFileReader::Stop(const char* entry, const char* why) {
    // Only the first reason is logged; a reader that is not open logs nothing.
    if (Stopped()) return;
    stopped = true;
    if (appLog)
        appLog->Printf("%s: baked light not read from %s on (%s); the objects after it light themselves\n",
                       name.c_str(), entry ? entry : "?", why);
}

void AppendLightBlock(std::string& out, const BakedColours* colours) {
    if (!colours) {
        AppendU32(out, 0);
        return;
    }
    // One mesh of 3 vertices is written as 1, 12 and three colours, 20 bytes in all.
    AppendU32(out, static_cast<uint32_t>(colours->size()));
    for (size_t i = 0; i < colours->size(); ++i) {
        const auto& mesh = (*colours)[i];
        AppendU32(out, static_cast<uint32_t>(mesh.size() * 4));
        for (uint32_t colour : mesh) AppendU32(out, colour);
    }
}

void AppendVertexColours(std::string& out, const TerrainGrid& grid) {
    // No count goes in front: reading back relies on a grid with the same number of vertices in
    // the same order.
    for (const auto& vertex : grid.Vertices()) AppendU32(out, vertex->color);
}
