/*
 * Sweeps a level from startLevel to endLevel over the effect's life and recolours the pieces it
 * has passed. Load fills the settings from the file, Advance drives the sweep by frame time, and
 * Render has just the debug box to show. The texture is a counted reference that Clone takes again
 * and the destructor gives back.
 */
#include "effects/FxMpModel.h"

#include <algorithm>
#include <cmath>

#include "effects/EffectKeys.h"
#include "effects/FxFrames.h"
#include "foundation/AppState.h"
#include "foundation/FrameClock.h"
#include "foundation/Parcon.h"
#include "graphics/DebugDraw.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "graphics/Projection.h"
#include "graphics/TextureCache.h"

FxMpModel::~FxMpModel() {
    if (texture) textureCache.Release(texture);
}

FxMpModel* FxMpModel::Clone() const {
    auto* copy = new FxMpModel;
    copy->CopyFx(*this);
    copy->elapsed = elapsed;
    copy->lifeTime = lifeTime;
    copy->level = level;
    copy->startLevel = startLevel;
    copy->endLevel = endLevel;
    // One more reference on the same entry.
    if (texture) copy->texture = textureCache.Get(texture->kind, texture->name);
    copy->goDown = goDown;
    copy->alphaBlendable = alphaBlendable;
    return copy;
}

void FxMpModel::Load(const char* fileName) {
    SetName(fileName);
    static constexpr ParconKey<FxMpModel> kKeys[] = {
        {"lifeTime",
         [](FxMpModel& o, ParconCursor& c) {
             o.lifeTime = c.NextFloat(true, 0);
             if (std::isnan(o.lifeTime)) o.lifeTime = 0;  // never reached: counts as none
         }},
        {"texture",
         [](FxMpModel& o, ParconCursor& c) {
             // The new texture is taken before the old one is released, so naming the same one
             // twice does not drop its last reference in between.
             TextureEntry* taken = textureCache.Get(0, c.NextString(true, ""));
             if (o.texture) textureCache.Release(o.texture);
             o.texture = taken;
         }},
        {"goDown", [](FxMpModel& o, ParconCursor& c) { o.goDown = c.NextInt(true, 0) != 0; }},
        {"alphaBlendable", [](FxMpModel& o, ParconCursor& c) { o.alphaBlendable = c.NextInt(true, 0) != 0; }},
        kEffectMoveWithModelKey<FxMpModel>,
    };
    static_assert(ParconKeysUnique(kKeys));
    Parcon parcon;
    parcon.Parse(fileName, true);
    for (int i = 1; parcon.root && i < parcon.root->Count(); ++i) {
        ParconCursor values((*parcon.root)[i].list);
        const char* key = values.ListName();
        ReadParconKey(kKeys, *this, key, values);
    }
    LoadPendingTextures();
}

bool FxMpModel::Advance() {
    // Also catches a lifeTime of zero or less, so the division below has a positive divisor.
    if (elapsed >= lifeTime) {
        running = 0;
        return false;
    }
    elapsed += static_cast<float>(frameClock.actFrameTime);
    const float t = elapsed / lifeTime;
    // From level 0 to 10 with lifeTime 4, an elapsed time of 1 gives t 0.25 and level 2.5.
    level = startLevel + (endLevel - startLevel) * t;
    if (alphaBlendable) {
        // The last step can overshoot: lifeTime 2 and elapsed 2.1 give t 1.05. The colour fraction
        // is held at 1, the level is not.
        const float f = std::clamp(t, 0.0f, 1.0f);
        // Going down, pieces above the level fade to transparent white; going up, pieces below it
        // turn opaque white.
        const uint32_t target = goDown ? PackColor(1, 1, 1, 0) : PackColor(1, 1, 1, 1);
        for (Piece& piece : pieces)
            if (goDown ? piece.level > level : piece.level < level)
                piece.color = MoveColorToward(piece.color, target, f);
    }
    return true;
}

void FxMpModel::Render(int pass, uint32_t /*tint*/) {
    // Without model data there are no triangles to draw; only the developer box.
    if (pass < 1 || !renderDevice || !showBounds) return;
    renderDevice->SetTexture(0, 0);
    DrawBoxLines3D(&boxMin, &boxMax, 0xFFFFFFFF);
}
