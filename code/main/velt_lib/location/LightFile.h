#pragma once
// The location's light file (".col"): the terrain vertices' baked colours, then one record per placed
// object whose class keeps one and one block per square with a ground mesh, in the order of the location
// text. The file holds no counts or separators of its own, so a record is only found by reading every
// record before it: each block is read by its own counts first and only then matched against the model it
// is meant for. A block that cannot be what it claims (cut short, counts that do not fit the file) ends the
// reading, since nothing after it can be placed any more.
//
// Block: int32 mesh count n (0: nothing baked), then n times int32 byte size s (4 x vertices) and s / 4
// ARGB colours.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "models/Mdl2.h"

class TerrainGrid;

// One block as the file holds it, before it is matched against a model.
struct LightBlock {
    std::vector<std::vector<uint32_t>> meshes;

    // The sizes each mesh's colours take in the file.
    std::vector<int32_t> Sizes() const;
    // The first meshes of the model, as many as the block holds, have exactly the block's vertex counts;
    // meshLimit (above 0) caps the meshes the owner keeps colours for, else the block must cover them all.
    bool Fits(const Mdl2Model& model, int meshLimit) const;
};

// A placed object whose class keeps a baked-light block of its model in the light file.
class BakedLightHolder {
public:
    virtual ~BakedLightHolder() = default;
    // The colours held (null: none baked).
    virtual const BakedColours* BakedLight() const = 0;
    // The block read for the object: kept when it fits the model, else the object lights itself.
    virtual void TakeBakedLight(LightBlock&& block) = 0;
};

class LightFileReader {
public:
    // Reads the whole file from the game's data; not open when it is missing. fileName names it in the log.
    bool Open(const char* path);
    // Serves a block of memory (a copy is kept), as Open does a file.
    void OpenMemory(const void* data, size_t size, const char* fileName);
    bool IsOpen() const { return open; }
    // Nothing more is read: the file is missing, or a broken record ended the reading.
    bool Stopped() const { return !open || stopped; }

    // One colour per vertex of the grid, in vertex order, while the file holds four more bytes; the vertices
    // past its end keep theirs.
    void ReadVertexColours(TerrainGrid& grid);
    // The next block. False when the reading has stopped, or stops here because the block is broken (one log
    // line naming the file and entry).
    bool ReadBlock(LightBlock* block, const char* entry);
    // Stops the reading: one log line naming the file, the entry and why.
    void Stop(const char* entry, const char* why);

private:
    std::string bytes;
    size_t at = 0;
    bool open = false;
    bool stopped = false;
    std::string name;
};

// A block of the colours held (a count of 0 without colours); each size is its colours' bytes, so the block
// always reads back by its own counts.
void AppendLightBlock(std::string& out, const BakedColours* colours);
void AppendVertexColours(std::string& out, const TerrainGrid& grid);
