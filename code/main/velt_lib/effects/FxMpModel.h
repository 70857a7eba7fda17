#pragma once
// The effect class of "fxmpmodel" files: a level sweeping over a model's pieces during the effect's life,
// fading them toward white. Nothing gives the effect a model yet, so it loads its file, counts its life
// down (answering true while it lasts) and draws nothing but its box while bounds are shown; it is never
// drawn from the effect list.

#include <cstdint>
#include <vector>

#include "effects/Fx.h"

struct TextureEntry;

class FxMpModel : public Fx {
public:
    struct Piece {
        float level = 0;
        uint32_t color = 0;
    };

    ~FxMpModel() override;
    FxMpModel* Clone() const override;
    // A missing file is fatal.
    void Load(const char* fileName) override;
    bool Advance() override;
    void Render(int pass, uint32_t tint) override;
    bool IsRunning() const override { return running != 0; }

    float elapsed = 0;
    float lifeTime = 0;
    float level = 0;
    float startLevel = 0, endLevel = 0;
    TextureEntry* texture = nullptr;  // one reference
    std::vector<Piece> pieces;
    Vector3 boxMin, boxMax;
    uint8_t goDown = 0;
    uint8_t alphaBlendable = 0;  // a file without the key leaves it off

private:
    uint8_t running = 0;  // nothing sets it: owners that drop stopped effects drop this one at once
};
