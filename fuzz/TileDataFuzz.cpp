// Tile data files under arbitrary bytes: the header checks against the tile size and the file's size,
// then the records, and every tile record of an accepted file looked up.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "foundation/FileStream.h"
#include "graphics/Background.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > INT_MAX) return 0;
    FileStream stream;
    stream.OpenMemory(data, static_cast<int>(size));
    TileDataHeader header;
    std::vector<uint8_t> records;
    if (ReadTileData(&stream, kTileSize, kTileSize, &header, &records) != TileDataStatus::kOk) return 0;
    Background b;
    b.tilesX = header.tilesX;
    b.tilesY = header.tilesY;
    b.tileWidth = header.tx;
    b.tileHeight = header.ty;
    b.tileRecordSize = header.tx * header.ty * 4 + kTileRecordHeaderSize;
    b.tileData = std::move(records);
    uint32_t sum = 0;
    for (int r = -1; r <= b.tilesY; ++r)
        for (int c = -1; c <= b.tilesX; ++c)
            if (const uint8_t* p = b.GetTileRecord(c, r)) sum += p[0] + p[b.tileRecordSize - 1];
    (void)sum;
    return 0;
}
