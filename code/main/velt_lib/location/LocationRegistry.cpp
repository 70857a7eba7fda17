// The location's tile tables as its squares use them.

#include <algorithm>

#include "foundation/Exception.h"
#include "location/Location.h"

// One texture layer of a square from its record (null: none), with the record's place in the table and its
// turn, as the location text refers to them.
void Location::SetRectLayer(TerrainRect& rect, int layer, const TextureRecord* record, int rotation) {
    rect.SetLayer(layer, record ? record->texture : nullptr,
                  record ? static_cast<int32_t>(record - &tileTables.textureRecords[0]) : -1,
                  static_cast<uint8_t>(record ? rotation : 0));
}

void Location::TextureRect(int square, int step, bool force) {
    if (square < 0 || static_cast<size_t>(square) >= grid.Rects().size()) return;
    TerrainRect& rect = *grid.Rects()[static_cast<size_t>(square)];
    int codes[4];
    for (int i = 0; i < 4; ++i) codes[i] = rect.CornerKey(i);
    int sorted[4] = {codes[0], codes[1], codes[2], codes[3]};
    std::sort(sorted, sorted + 4);
    const int base = sorted[0];
    TextureEntry* current = rect.Layers()[0];

    // The base layer: a record of the smallest code at all four corners.
    int rotation = 0;
    if (step != 0) {
        SetRectLayer(
            rect, 0,
            tileTables.ChooseRectTexture(base, base, base, base, rect.LayerUvs(0), &rotation, current, step < 0),
            rotation);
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
    if (!keep)
        SetRectLayer(rect, 0,
                     tileTables.ChooseRectTexture(base, base, base, base, rect.LayerUvs(0), &rotation, nullptr, false),
                     rotation);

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
            tileTables.ChooseRectTexture(c[0], c[1], c[2], c[3], rect.LayerUvs(layer), &rotation, nullptr, false);
        SetRectLayer(rect, layer, record, rotation);
        if (record) ++layer;
    }
    for (; layer < 4; ++layer) SetRectLayer(rect, layer, nullptr, 0);
}

void Location::TextureAllRects() {
    for (size_t i = 0; i < grid.Rects().size(); ++i) {
        StopIfQuitting();
        TextureRect(static_cast<int>(i), 0, true);
    }
}

void Location::FreeTileTables() {
    // The squares' layers are the records' textures.
    for (auto& rect : grid.Rects())
        for (int layer = 0; layer < 4; ++layer) rect->SetLayerTexture(layer, nullptr);
    tileTables.Free();
}
