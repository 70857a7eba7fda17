#pragma once
// The object that lives in a location's object manager: its slot and name entry there, its place in the
// manager's sub-lists, its links into the location's grids, whether it is hidden, and how it writes itself
// into the location's object save text and a saved game. ObjectKind names the classes of the tree.

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "foundation/PtrArray.h"
#include "objects/Object.h"
#include "objects/StateRecord.h"
#include "script/ScriptClasses.h"

class GameObjectBucket;
class LocationState;
struct GoNameEntry;
struct GoSlot;

// Each class's constructor ORs its bit, so the kind word holds the whole chain.
enum ObjectKind : uint32_t {
    kKindObject3D = 0x1,
    kKindItem = 0x2,
    kKindWeapon = 0x4,
    kKindArmour = 0x8,
    kKindHiTech = 0x10,
    kKindToDestroy = 0x20,
    kKindChest = 0x40,
    kKindMine = 0x80,
    kKindMovingObject = 0x100,
    kKindActor = 0x200,
    kKindEnemy = 0x400,
    kKindNpc = 0x800,
    kKindHero = 0x1000,
    kKindMissile = 0x2000,
    kKindHologram = 0x4000,
};

// The bit of a kind name, without regard to case; 0 for a text that names no kind.
uint32_t KindBitFromName(const char* name);
// The name of the most specific kind the word's low 16 bits hold; null when none.
const char* KindNamesFromBits(uint32_t kind);

class GameObject : public Object {
public:
    static constexpr int kMaxBuckets = 9;

    GameObject() = default;
    ~GameObject() override;

    void Unload() override;
    SceneObject* Clone() const override;
    void CopyFrom(const SceneObject& prototype) override;
    const char* ClassName() const override { return "GameObject"; }
    bool LoadProperty(ParconCursor& cursor) override;
    ScriptMethod* FindScriptMethod(const char* methodName) override;

    // Takes the object out of its location's model list, buckets and squares.
    virtual void DetachFromLocation();
    // The class's own kind bit.
    virtual uint32_t KindBit() const { return 0; }
    virtual void SetDisabled(int flag);
    virtual Vector3 GetPosition() const { return Vector3(); }
    virtual void Place(float /*x*/, float /*y*/, float /*z*/) {}
    virtual void MoveBy(float dx, float dy, float dz);
    virtual void OnDisabledChanged() {}
    // The object's lines of the object save text, each " (key values)\n".
    virtual void SaveProperties(std::string& out) const;
    // One list of the object save text; false for a key the class does not know.
    virtual bool LoadSavedProperty(ParconCursor& cursor);
    virtual void UpdateCellLinks() {}
    virtual bool UpdatesWhenHidden() const { return false; }
    // Forgets the grid links without telling the location (the location frees its grid).
    virtual void DropGridLinks();
    virtual void OnEnterLocation(const char* /*locationName*/) { RefreshTalkTopics(); }
    virtual void ClearAttachedParticles() {}
    virtual void OnLocationStop() {}
    virtual void OnLocationStart() {}
    virtual bool RefreshTalkTopics() { return false; }
    virtual void OnAdded() {}
    virtual void OnRemoved() {}
    virtual void SetLocation(LocationView* newLocation) { location = newLocation; }
    // The record that holds the object in a saved game; null: the class is not saved.
    virtual StateRecord* NewStateRecord() const { return nullptr; }
    virtual void SaveState(StateRecord& /*record*/) const {}
    virtual void RestoreState(const StateRecord& /*record*/) {}
    // Second restore pass, once every object of the state is made: references to other saved objects are
    // mapped to their new ids through the location's state (LocationState::MapSavedId, MapSavedStatic).
    virtual void RestoreLinks(const StateRecord& /*record*/, const LocationState& /*state*/) {}
    // Picking and counting ask these of the classes with a model and of the destroyable ones.
    virtual bool IsOnScreen() const { return false; }
    // A hit of the segment nearer than *distance narrows it and answers true.
    virtual bool RayTest(const Vector3& /*from*/, const Vector3& /*to*/, Vector3* /*hit*/, float* /*distance*/) {
        return false;
    }
    virtual bool IsDead() const { return false; }
    // Faded out of sight (a model's alpha); an object without a model never is.
    virtual bool IsFadedOut() const { return false; }
    // The state bits of a destroyable object (0x100 dead); 0 for the others.
    virtual uint32_t StateWord() const { return 0; }

    const char* DisableReason() const { return disableReason ? disableReason->c_str() : nullptr; }
    void SetDisableReason(const char* text);

    // The object manager's slot and name entry for the object, and its place in the manager's 3D and actor
    // lists (-1 outside them).
    GoSlot* Slot() const { return pSlot; }
    void SetSlot(GoSlot* slot) { pSlot = slot; }
    GoNameEntry* NameEntry() const { return pNameEntry; }
    void SetNameEntry(GoNameEntry* entry) { pNameEntry = entry; }
    int32_t Index3D() const { return index3D; }
    void SetIndex3D(int32_t index) { index3D = index; }
    int32_t IndexActor() const { return indexActor; }
    void SetIndexActor(int32_t index) { indexActor = index; }
    // The location's object buckets the object is filed in (at most kMaxBuckets).
    int NumBuckets() const { return numBuckets; }
    GameObjectBucket* Bucket(int i) const { return buckets[i]; }
    // Files the object in one more bucket; false when it already holds kMaxBuckets.
    bool AddBucket(GameObjectBucket* bucket) {
        if (numBuckets >= kMaxBuckets) return false;
        buckets[numBuckets++] = bucket;
        return true;
    }
    void ClearBuckets() {
        std::fill(std::begin(buckets), std::end(buckets), nullptr);
        numBuckets = 0;
    }
    // The terrain rects (TerrainRect*) the object stands over.
    PtrArray& Squares() { return squares; }
    const PtrArray& Squares() const { return squares; }
    uint8_t VisibleForMissiles() const { return visibleForMissiles; }
    void SetVisibleForMissiles(uint8_t visible) { visibleForMissiles = visible; }
    uint8_t RenderLast() const { return renderLast; }
    void SetRenderLast(uint8_t last) { renderLast = last; }
    uint8_t TransparentToZBuffer() const { return transparentToZBuffer; }
    void SetTransparentToZBuffer(uint8_t transparent) { transparentToZBuffer = transparent; }
    uint8_t Active() const { return active; }
    void SetActive(uint8_t on) { active = on; }
    // The disabled flag as SetDisabled left it.
    int16_t Disabled() const { return disabled; }
    int32_t Capacity() const { return capacity; }
    void SetCapacity(int32_t value) { capacity = value; }

private:
    GoSlot* pSlot = nullptr;
    GoNameEntry* pNameEntry = nullptr;
    int32_t index3D = -1;
    int32_t indexActor = -1;
    GameObjectBucket* buckets[kMaxBuckets] = {};
    uint8_t numBuckets = 0;
    PtrArray squares;  // TerrainRect*
    uint8_t visibleForMissiles = 1;
    uint8_t renderLast = 0, transparentToZBuffer = 1;
    uint8_t active = 0;
    int16_t disabled = 0;
    std::optional<std::string> disableReason;
    int32_t capacity = 0;
};

// Builds the method table of GameObject once.
void RegisterGameObjectMethods();
extern ScriptClass* gameObjectScriptClass;

// A position argument of a method: a vector, or a name the position resolver knows (looked up with the two
// integers). False when the name is unknown or the argument is neither; nothing is to be done then.
bool ScriptPointArg(const ScriptValues& params, int i, int arg1, int arg2, Vector3* out);

// What a method that sets a handler sets, from its parameters "s? i=0": a function name or nothing, then a
// one-shot integer.
void SetHandlerFromArgs(EventHandler& handler, const ScriptValues& params);

// The object behind a method callback's object argument.
inline GameObject* ScriptSelf(void* object) { return static_cast<GameObject*>(static_cast<Object*>(object)); }
