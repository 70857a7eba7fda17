#pragma once
// The records that hold an Object3D and a destroyable object in a saved game, with the sub-records of the
// animation, the throw, the attached effects and the model layers, and the helpers that take them from an
// object and give them back.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Math3D.h"
#include "objects/DelayedDamage.h"
#include "objects/ObjectEffects.h"
#include "objects/ObjectThrow.h"
#include "objects/StateRecord.h"

class LocationView;
class ModelInstance;
class Object3D;
class ToDestroy;
struct AttachedFx;

// An effect's saved block "(key" with its adr, fileName, pos, dir and time lines one deeper, ")", after indent
// blanks; nothing for an effect without a file name.
void WriteEffectState(std::string& out, int indent, const char* key, const SavedEffectRecord& effect);

// The kinds of saved 3D objects (rows in RegisterObjectRecords): the 3D object, the destroyable object and the
// kinds saved with its record (the chest, the hole).
inline constexpr uint32_t kRecordObject3D = 0x4;
inline constexpr uint32_t kRecordDestroyable = 0x80;
inline constexpr uint32_t kRecordChest = 0x100;
inline constexpr uint32_t kRecordHole = 0x10000;
inline constexpr uint32_t kSavedObject3D = kSavedGameObject | kRecordObject3D;
inline constexpr uint32_t kSavedDestroyable = kSavedObject3D | kRecordDestroyable;
inline constexpr uint32_t kSavedChest = kSavedDestroyable | kRecordChest;
inline constexpr uint32_t kSavedHole = kSavedDestroyable | kRecordHole;

// D_OB3D.
struct Object3DRecord : StateRecord {
    struct Animation {
        std::string name;
        float time = 0, limit = 0, speed = 0;
    };
    using Throw = SavedThrow;
    struct Layer {
        std::string name;
        float endTime = 0, elapsed = 0;
    };
    // An attached effect: its file, place, age and the bone or height it rides at.
    using Effect = SavedEffectRecord;

    static constexpr std::string_view kTag = "D_OB3D";
    Object3DRecord() { typeFlags |= kRecordObject3D; }
    std::string_view Tag() const override { return kTag; }

    // The object's lines after the base's: angles, scale, vectors, idt2, the alpha block, outOfScreen, radius
    // and shadow always; anim, throw, fxAtDyn, layers, timeRemove, rotate and animMotion when they differ
    // from their defaults. Numbers in the C locale.
    void Write(std::string& out, int indent) const override;
    // Its keys (compared exactly; every value required), else the base's.
    bool ReadItem(ParconCursor& item) override;

    // The channel's animation; nothing without a model or an animation.
    void TakeAnimation(ModelInstance* model, int channel);
    // Plays the saved animation by name at once and sets its time, so passed events do not fire again.
    void RestoreAnimation(ModelInstance* model, int channel) const;
    void TakeAttachedFx(const AttachedFx& record, const ModelInstance* model);
    void TakeLayers(const Object3D& object);
    void RestoreLayers(Object3D& object) const;

    float angleUp = 0, angle = 90, scale = 1;
    Vector3 position, facing{0, 0, 1}, up{0, 1, 0};
    int32_t idt2 = 0;  // reserved: written and read back, never applied
    std::optional<Animation> animation;
    std::optional<Throw> throwState;
    std::vector<Effect> effects;
    float alphaFadeTarget = 0, alphaFadeTime = 0, factorFadeTarget = 0, factorFadeTime = 0;
    float baseAlpha = 1;
    float removeLimit = 0, removeElapsed = 0;
    float timeOffScreen = 0;
    float animSpeedFactor = 1, speedTarget = -1, speedChangeTime = 1, speedHoldTime = 0;
    std::optional<float> walkerRadius;
    uint8_t drawsShadow = 1;
    float spin = 0;
    std::vector<Layer> layers;
};

// A hologram linked to a destroyable object, as its record keeps it ("hol"): where it stands, its life, its
// alpha and alpha fade, its remove timer and the capture handle of the hi-tech item whose gadget made it.
struct HologramState {
    Vector3 position;
    float lifeTime = 0;
    float alpha = 0;
    float fadeTarget = 0, fadeTime = 0;        // fade time 0: none
    float removeLimit = 0, removeElapsed = 0;  // limit 0: none
    int32_t fromHiTech = 0;                    // 0: none
};

// An item a record keeps by its definition file and its values, made again on restore. Items are made by a
// library above this one, which registers the maker at start-up.
class SavedItemRef {
public:
    virtual ~SavedItemRef() = default;
    // Takes the item's file and values (forgets them without an item).
    virtual void Capture(const GameObject* item) = 0;
    // A new item made from the file with the values, in no list; null when none can be made. The caller owns it.
    virtual GameObject* Restore(LocationView* location) const = 0;
    // "(key KIND" with the file and values one deeper and ")", after indent blanks; nothing without a file.
    virtual void Write(std::string& out, int indent, const char* key) const = 0;
    // The list whose cursor stands on its key: the kind name, then the file and the values.
    virtual void ReadList(ParconCursor& list) = 0;
    // The item's definition file, added to files when there is one.
    virtual void CollectFiles(std::vector<std::string>& files) const = 0;
};
using SavedItemRefMaker = std::unique_ptr<SavedItemRef> (*)();
void RegisterSavedItemRefMaker(SavedItemRefMaker make);
// A new empty reference of the registered maker; null when none is registered.
std::unique_ptr<SavedItemRef> NewSavedItemRef();

// D_TO_D.
struct ToDestroyRecord : Object3DRecord {
    static constexpr std::string_view kTag = "D_TO_D";
    ToDestroyRecord() { typeFlags |= kRecordDestroyable; }
    std::string_view Tag() const override { return kTag; }

    // The 3D object's lines, then "state" always, "hp" when the maximum life is over 0, "holograms" when it
    // has any, "delayDamage" when a damage over time runs and "onDieItem" when it holds an item to drop.
    void Write(std::string& out, int indent) const override;
    bool ReadItem(ParconCursor& item) override;
    void CollectFiles(std::vector<std::string>& files) const override;

    // One entry per hologram linked to the object, in its order; and one hologram spawned again per entry.
    void CaptureHolograms(const ToDestroy& object);
    void RestoreHolograms(ToDestroy& object) const;

    uint32_t state = 0;
    float hp = 0, maxHp = 0;
    bool hpRead = false;  // the text held an "hp" line
    int32_t hologramCount = 0;
    std::vector<HologramState> holograms;
    std::optional<DelayedDamage> delayedDamage;
    std::unique_ptr<SavedItemRef> onDieItem;  // the item the object is to drop when it dies
};
