// Baked-light blocks under arbitrary bytes, read for generated models: the first byte gives the model's mesh
// count (0 to 7, four vertices a mesh), the rest is the block. What reads is written back and read again.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/DataStream.h"
#include "foundation/FileStream.h"
#include "models/BakedLight.h"

namespace {

// The bytes written, for the round trip.
class StringStream : public DataStream {
public:
    StringStream() { error = 0; }
    void Close() override {}
    // A short read copies what is left, zeroes the rest of dst and sets the error: with 2 bytes
    // left and n of 4, two are copied, two zeroed and position moves by 2. Past the end, left is
    // negative, so all n bytes are zeroed and position stays.
    void Read(void* dst, int n) override {
        int left = static_cast<int>(bytes.size()) - position;
        int take = n < left ? n : left;
        if (take > 0) std::memcpy(dst, bytes.data() + position, static_cast<size_t>(take));
        if (take < n) {
            std::memset(static_cast<char*>(dst) + (take > 0 ? take : 0), 0,
                        static_cast<size_t>(n - (take > 0 ? take : 0)));
            error = kStreamReadError;
        }
        position += take > 0 ? take : 0;
    }
    // Appends at the end whatever position is, so after writing a new stream it is still 0 and
    // reading starts at the first byte without a Seek.
    void Write(const void* src, int n) override { bytes.append(static_cast<const char*>(src), static_cast<size_t>(n)); }
    void Flush() override {}
    void Truncate() override {}
    void Seek(int pos) override { position = pos; }
    int Tell() const override { return position; }
    int Size() const override { return static_cast<int>(bytes.size()); }
    std::string bytes;
    int position = 0;
};

std::string Model(int meshes) {
    std::string bytes = "MDL2";
    // Low byte first whatever the host's byte order: 4 becomes 04 00 00 00.
    auto u32 = [&bytes](uint32_t v) {
        for (int k = 0; k < 4; ++k) bytes += static_cast<char>((v >> (8 * k)) & 0xFF);
    };
    for (int k = 0; k < 6; ++k) u32(0);
    u32(static_cast<uint32_t>(meshes));
    for (int m = 0; m < meshes; ++m) {
        bytes += std::string(128 + 24, '\0');
        u32(4);  // vertices
        u32(0);  // indices
        u32(0);  // UV sets
        u32(1);  // frames
        // One frame of four vertices at 28 bytes each, 112 in all; this must agree with the vertex
        // and frame counts written above.
        bytes += std::string(4 * (12 + 12 + 4), '\0');
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte must exist to pick a model, and the stream takes its length as an int.
    if (size < 1 || size > INT_MAX) return 0;
    // Built on the first run and kept for later ones; the index in the vector is the mesh count.
    static std::vector<std::unique_ptr<Mdl2Model>> models = [] {
        std::vector<std::unique_ptr<Mdl2Model>> made;
        for (int meshes = 0; meshes < 8; ++meshes) {
            std::string bytes = Model(meshes);
            FileStream stream;
            stream.OpenMemory(bytes.data(), static_cast<int>(bytes.size()));
            auto model = std::make_unique<Mdl2Model>();
            model->Read(&stream);
            made.push_back(std::move(model));
        }
        return made;
    }();
    // A first byte of 10 picks the model with 2 meshes.
    const Mdl2Model& model = *models[data[0] % 8];
    FileStream stream;
    stream.OpenMemory(data + 1, static_cast<int>(size - 1));
    std::vector<int32_t> sizes;
    auto colours = ReadBakedLight(&stream, model, &sizes);
    if (!colours) return 0;
    StringStream copy;
    WriteBakedLight(&copy, colours.get(), sizes);
    std::vector<int32_t> again;
    auto reread = ReadBakedLight(&copy, model, &again);
    // Compares the colours themselves, not the pointers; a block that was accepted once must read
    // back with equal colours and sizes.
    if (!reread || *reread != *colours || again != sizes) __builtin_trap();
    return 0;
}
