/*
 * Runs the effects of one place from spawning to deletion. Effects come in through Add, which
 * numbers them; Update then decides per frame whether an effect is shown, advanced or removed, and
 * CollectVisible reads the flags that pass left behind, so it reflects the last Update. Groups
 * handed to callers hold borrowed pointers, and the list remains the one that deletes.
 */
#include "effects/FxList.h"

#include <algorithm>
#include <memory>

#include "effects/Fx.h"
#include "effects/FxClassCache.h"
#include "foundation/AppState.h"
#include "foundation/FrameClock.h"
#include "graphics/DisplayMode.h"
#include "graphics/DrawHelpers.h"
#include "location/Location.h"
#include "objects/Object3D.h"

Fx* FxList::CreateFx(const char* fileName, bool add) {
    std::unique_ptr<Fx> effect(NewFxOfKind(fileName));
    if (!effect) return nullptr;
    effect->Load(fileName);  // a fatal read error leaves nothing behind
    if (add) Add(effect.get());
    return effect.release();
}

void FxList::Add(Fx* effect) {
    if (!effect) return;
    effect->number = nextSerial++;
    effects.push_back(effect);
}

void FxList::Update() {
    const float dt = static_cast<float>(frameClock.actFrameTime);
    // By index: an effect's Advance may spawn, and what it adds is handled in this same pass.
    for (size_t i = 0; i < effects.size();) {
        Fx* effect = effects[i];
        // Attached effects are hidden while bit 0x10 of fxDetailFlags is clear, without asking
        // IsVisible.
        if (effect->IsAttached() && !(fxDetailFlags & 0x10))
            effect->visible = 0;
        else
            effect->visible = effect->IsVisible() ? 1 : 0;
        effect->age += dt;
        bool remove = effect->kill != 0;
        // A hidden attached effect grows older but does not advance, while a detached one advances
        // even out of view. kill skips both Advance and the autoDelete check.
        if (!remove && (effect->visible || !effect->IsAttached())) remove = !effect->Advance() && effect->autoDelete;
        if (remove) {
            // Erased before the callback and the delete, so neither finds it in the list; i stays,
            // as the next effect has moved into this slot.
            effects.erase(effects.begin() + static_cast<std::ptrdiff_t>(i));
            if (onDelete) onDelete(effect);
            delete effect;
        } else {
            ++i;
        }
    }
}

void FxList::Clear() {
    // Taken out first: a destructor that reaches the list finds it already without the effect.
    std::vector<Fx*> gone;
    gone.swap(effects);
    for (Fx* effect : gone) {
        if (onDelete) onDelete(effect);
        delete effect;
    }
}

void FxList::CollectVisible(std::vector<SceneObject*>& out, const Vector3& eye) const {
    for (Fx* effect : effects) {
        if (!effect->visible) continue;
        out.push_back(effect);
        if (!effect->IsTransparent()) continue;
        Vector3 at = effect->GetPosition();
        // The height is replaced by -5, so effects at the same x and z get equal distances
        // whatever their height.
        at.y = -5;
        effect->cameraDistance = (at - eye).Length();
    }
}

int FxList::SpawnNamed(const std::vector<std::string>& names, const Vector3& position, const Vector3& direction,
                       bool autoDelete, std::vector<Fx*>* out, Location* where) {
    int started = 0;
    for (const std::string& name : names) {
        Fx* effect = fxClassCache.Instantiate(name.c_str());
        if (!effect) continue;
        effect->Start(position, direction, where);
        effect->age = 0;
        effect->SetAutoDelete(autoDelete);
        Add(effect);
        if (out) out->push_back(effect);
        ++started;
    }
    return started;
}

void FxList::MoveGroup(const std::vector<Fx*>& group, const Vector3* position, const Vector3* direction) {
    for (Fx* effect : group) {
        if (direction) effect->SetDirection(*direction);
        if (position) effect->SetPosition(*position);
    }
}

void FxList::ReleaseGroup(std::vector<Fx*>& group) {
    for (Fx* effect : group) effect->SetAutoDelete(true);
    group.clear();
    group.shrink_to_fit();
}

FxList* EffectsOf(Location* location) { return location ? static_cast<FxList*>(location->Effects()) : nullptr; }
