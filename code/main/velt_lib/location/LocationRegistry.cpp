// The location's tile tables as its squares use them.

#include <algorithm>

#include "location/Location.h"

void Location::TextureRect(int square, int step, bool force) {
    if (square < 0 || static_cast<size_t>(square) >= grid.rects.size()) return;
    TerrainRect& rect = *grid.rects[static_cast<size_t>(square)];
    int codes[4];
    for (int i = 0; i < 4; ++i) codes[i] = rect.CornerKey(i);
    int sorted[4] = {codes[0], codes[1], codes[2], codes[3]};
    std::sort(sorted, sorted + 4);
    const int base = sorted[0];
    TextureEntry* current = rect.layers[0];

    // The base layer: a record of the smallest code at all four corners.
    if (step != 0) {
        const TextureRecord* record =
            tileTables.ChooseRectTexture(base, base, base, base, rect.layerUvs[0], nullptr, current, step < 0);
        rect.layers[0] = record ? record->texture : nullptr;
        return;
    }
    bool keep = current && !force;
    if (keep) {
        // Kept while a record of the base code holds it, so unchanged squares keep their variant.
        keep = false;
        for (int i = 0; i < tileTables.textureRecords.Count() && !keep; ++i) {
            const TextureRecord& record = tileTables.textureRecords[i];
            keep = record.texture == current && record.corners[0] == base && record.corners[1] == base &&
                   record.corners[2] == base && record.corners[3] == base;
        }
    }
    if (!keep) {
        const TextureRecord* record =
            tileTables.ChooseRectTexture(base, base, base, base, rect.layerUvs[0], nullptr, nullptr, false);
        rect.layers[0] = record ? record->texture : nullptr;
    }

    // The overlays: each larger code over the corners that have it, transparent elsewhere. A code without a
    // record leaves its place to the next one.
    int layer = 1, last = base;
    for (int k = 1; k < 4; ++k) {
        const int code = sorted[k];
        if (code <= last) continue;
        last = code;
        int c[4];
        for (int i = 0; i < 4; ++i) c[i] = codes[i] == code ? code : 0;
        const TextureRecord* record =
            tileTables.ChooseRectTexture(c[0], c[1], c[2], c[3], rect.layerUvs[layer], nullptr, nullptr, false);
        rect.layers[layer] = record ? record->texture : nullptr;
        if (record) ++layer;
    }
    for (; layer < 4; ++layer) rect.layers[layer] = nullptr;
}

void Location::FreeTileTables() {
    // The squares' layers are the records' textures.
    for (auto& rect : grid.rects) std::fill(std::begin(rect->layers), std::end(rect->layers), nullptr);
    tileTables.Free();
}
