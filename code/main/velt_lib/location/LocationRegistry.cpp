// The location's tile tables as its squares use them.

#include <algorithm>

#include "location/Location.h"

void Location::TextureRect(int square, int step, bool force) {
    if (square < 0 || static_cast<size_t>(square) >= grid.rects.size()) return;
    TerrainRect& rect = *grid.rects[static_cast<size_t>(square)];
    int codes[4];
    for (int i = 0; i < 4; ++i) codes[i] = rect.CornerKey(i);
    TextureEntry* current = rect.layers[0];
    if (step == 0 && !force && current) {
        // Kept while a record for these codes, turned any way, gives the base layer's texture.
        for (int i = 0; i < tileTables.textureRecords.Count(); ++i) {
            const TextureRecord& record = tileTables.textureRecords[i];
            if (record.texture != current) continue;
            for (int r = 0; r < 4; ++r) {
                bool same = true;
                for (int k = 0; k < 4 && same; ++k) same = record.corners[(r + k) % 4] == codes[k];
                if (same) return;
            }
        }
    }
    int rotation = 0;
    const TextureRecord* record = tileTables.ChooseRectTexture(codes[0], codes[1], codes[2], codes[3], rect.layerUvs[0],
                                                               &rotation, step != 0 ? current : nullptr, step < 0);
    rect.layers[0] = record ? record->texture : nullptr;
    // The record's place in the table, as the location text refers to it.
    rect.layerTile[0] = record ? static_cast<int32_t>(record - &tileTables.textureRecords[0]) : -1;
    rect.layerRotation[0] = static_cast<uint8_t>(record ? rotation : 0);
}

void Location::TextureAllRects() {
    for (size_t i = 0; i < grid.rects.size(); ++i) TextureRect(static_cast<int>(i), 0, true);
}

void Location::FreeTileTables() {
    // The squares' layers are the records' textures.
    for (auto& rect : grid.rects) std::fill(std::begin(rect->layers), std::end(rect->layers), nullptr);
    tileTables.Free();
}
