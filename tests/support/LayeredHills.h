#pragma once
// The ground the drawing tests of the terrain passes compare frames over: hills seen at a slant, corners of
// many colours, and one to four layers a square in four patterned textures, partly see-through.

#include <string>
#include <vector>

#include "device_api/RenderDevice.h"
#include "graphics/TextureCache.h"
#include "location/Location.h"
#include "support/ImageFixtures.h"
#include "support/ScratchDirectory.h"

namespace devtest {

// The four layer textures (t\a opaque, the others see-through), written to the scratch folder and loaded.
inline std::vector<TextureEntry*> LayerTextures() {
    const char* files[] = {"t/a.tga", "t/b.tga", "t/c.tga", "t/d.tga"};
    const uint32_t bases[] = {0x802010, 0x108020, 0x201080, 0x606060};
    const uint8_t alphas[] = {0xFF, 0x90, 0x60, 0xC0};
    for (int i = 0; i < 4; ++i) ScratchDirectory::Write(files[i], fixtures::PatternTga(bases[i], alphas[i]));
    std::vector<TextureEntry*> textures;
    for (const char* name : {"t\\a", "t\\b", "t\\c", "t\\d"}) textures.push_back(textureCache.Get(0, name));
    LoadPendingTextures();
    return textures;
}

// A side x side grid of squares (its middle at the origin, height steps of 4 units) with ridges and hollows,
// so that from a slant nearer squares hide parts of farther ones; one to four layers a square from the first
// four textures taken round in different steps, every fifth square with only its base.
inline void MakeLayeredHills(Location& location, int side, float square, const std::vector<TextureEntry*>& textures) {
    location.CreateGrid(side, side, square, square, 0.05f);
    for (auto& v : location.Grid().Vertices()) {
        v->heightSteps = static_cast<int8_t>((v->column * 5 + v->row * 3) % 7 - (v->row % 3) * 2);
        v->UpdateHeight();
        v->color = 0xFF000000u | (0x40u + 0x17u * static_cast<uint32_t>(v->column)) << 16 |
                   (0xFFu - 0x11u * static_cast<uint32_t>(v->row)) << 8 | 0xC0u;
    }
    int n = 0;
    for (auto& rect : location.Grid().Rects()) {
        const int layers = n % 5 == 0 ? 1 : 1 + n % 4;
        for (int layer = 0; layer < layers; ++layer) {
            rect->SetLayerTexture(layer, textures[static_cast<size_t>((n + 3 * layer) % 4)]);
            TerrainRect::SetLayerRotation(rect->LayerUvs(layer), (n + layer) % 4);
        }
        rect->UpdateCorners();
        ++n;
    }
}

// The camera of those tests: from above one corner of an 8 x 8 grid of 20, looking down across it at a
// slant, 53 degrees wide (the view's direction points back at the eye).
inline void LookAcrossHills(RenderDevice* pDevice) {
    const float zNear = 3;
    Vector3 lens{0, 0, zNear};
    pDevice->SetProjection(false, -zNear / 2, -zNear / 2, zNear / 2, zNear / 2, 0, zNear - 1000, &lens);
    Vector3 eye{60, 75, 60}, direction{75, 75, 75}, up{0, 1, 0};
    direction.Normalize();
    pDevice->SetView(&eye, &direction, &up);
}

}  // namespace devtest
