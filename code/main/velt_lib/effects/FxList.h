#pragma once
// A location's list of running effects and the factory that makes effects from their files. The list owns
// every effect in it; once per frame it tests each one's visibility, ages it, advances it and deletes it
// when it has ended (or at once when it is killed). Owners that need an effect to stay (attached effects,
// group lists of missiles and chests) hold its autoDelete off and give it back with SetAutoDelete(true).

#include <cstdint>
#include <string>
#include <vector>

#include "base/Math3D.h"
#include "objects/ObjectEffects.h"

class Fx;
class Location;

class FxList : public EffectListView {
public:
    FxList() = default;
    ~FxList() override { Clear(); }
    FxList(const FxList&) = delete;
    FxList& operator=(const FxList&) = delete;

    // A new effect of the class the file's extension names, loaded from the file (its outcome is not
    // looked at), added to this list when add is set; null when the name names no kind.
    Fx* CreateFx(const char* fileName, bool add);
    // The list owns the effect from now on; it gets the next serial.
    void Add(Fx* effect);
    void Update() override;
    void Clear() override;
    void CollectVisible(std::vector<SceneObject*>& out, const Vector3& eye) const override;

    // One instance of each class of the names (from the class cache; names that make none are skipped),
    // started at the position, age 0, with the autoDelete flag, added; appended to out when given (out only
    // refers to them). The number started.
    int SpawnNamed(const std::vector<std::string>& names, const Vector3& position, const Vector3& direction,
                   bool autoDelete, std::vector<Fx*>* out, Location* where);
    // The direction (when given), then the position (when given), to each effect of the group.
    static void MoveGroup(const std::vector<Fx*>& group, const Vector3* position, const Vector3* direction);
    // The group's effects run out and the list deletes them; the group is emptied.
    static void ReleaseGroup(std::vector<Fx*>& group);

    int Count() const { return static_cast<int>(effects.size()); }
    Fx* At(int i) const { return effects[static_cast<size_t>(i)]; }
    int32_t NextSerial() const { return nextSerial; }

private:
    int32_t nextSerial = 1;
    std::vector<Fx*> effects;  // owned, in the order of adding
};

// The effect list of the location, made on first use; null without a location.
FxList* EffectsOf(Location* location);
