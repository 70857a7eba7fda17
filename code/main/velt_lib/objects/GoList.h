#pragma once
// The object manager of one location: it owns the location's game objects, hands out their ids (which carry
// a generation, so the id of a deleted object never names the object that later takes its slot), keeps a
// name index of the objects in play and one of the hidden ones, the OBJECT3D and ACTOR sub-lists, and runs
// the per-frame update with deferred removal. It is also the object factory and reads and writes the
// location's object save text.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/Math3D.h"
#include "objects/Object.h"
#include "objects/StateRecord.h"

class GameObject;
class LocationState;
class LocationView;
class ParconCursor;
struct ParconList;

struct GoSlot {
    GameObject* object = nullptr;
    int32_t generation = 0;  // how many objects the slot has received
    bool hidden = false;     // the object's disabled state, kept here for the passes over the slots
};

struct GoNameEntry {
    GameObjectId id;
    bool hasName = false;  // an entry without a name is empty
    char name[32] = {};
};

// Names of objects, found without regard to case. Adds and removes only mark the index unsorted; the next
// lookup sorts once. Entries stay where they are (objects point at theirs); the order is kept separately.
// Entries are made in blocks as names come, so a location with few objects does not pay for the capacity.
class GoNameIndex {
public:
    static constexpr int kCapacity = 4096;

    GoNameIndex();
    void Add(GameObject* object);
    void Remove(GameObject* object);
    void Sort();
    GameObjectId FindId(const char* name);
    void Clear();

    int Used() const { return used; }
    int Holes() const { return holes; }

private:
    static constexpr int kBlock = 256;

    std::vector<std::unique_ptr<GoNameEntry[]>> blocks;
    std::vector<GoNameEntry*> order;  // every entry made; those from used on are empty
    bool sorted = true;
    int used = 0;   // entries handed out since the last sort
    int holes = 0;  // entries emptied since the last sort
};

// The factory: class names (any case) and the constructors behind them. Each subsystem that has creatable
// classes registers them at start-up.
using ObjectConstructor = GameObject* (*)();
void RegisterObjectClass(const char* className, ObjectConstructor construct);
// The constructor of a class for the factory table.
template <class T>
GameObject* ConstructObject() {
    return new T();
}
// The constructor of a class name; null when none has that name.
ObjectConstructor FindObjectClass(const char* className);
// The class names registered so far, in the order they were.
std::vector<std::string> ObjectClassNames();

class GoList {
public:
    static constexpr int kMaxObjects = 4096;

    GoList();
    ~GoList();
    GoList(const GoList&) = delete;
    GoList& operator=(const GoList&) = delete;

    // Ids and lookups. Ids of 0 or below name nothing; the slot of an id is (id - 1) mod 4096.
    GameObject* Get(GameObjectId id, bool exact = true, uint32_t kindMask = 0) const;
    GameObject* GetDisabled(GameObjectId id, bool exact = true, uint32_t kindMask = 0) const;
    GameObjectId FindId(const char* name) { return enabledIndex.FindId(name); }
    GameObjectId FindDisabledId(const char* name) { return disabledIndex.FindId(name); }
    // Exact (case-sensitive) name in the sub-list; null for a null name.
    GameObject* Find3DByName(const char* name) const;
    GameObject* FindActorByName(const char* name) const;
    // Living destroyable objects of the kinds, counted up to maximum.
    int CountAlive(uint32_t kindMask, int maximum) const;
    // The nearest on-screen object of the OBJECT3D list (other than excluded) the segment hits within *distance.
    GameObject* PickByRay(const Vector3& from, const Vector3& to, Vector3* hit, float* distance,
                          const GameObject* excluded = nullptr) const;

    // Adding, removing, hiding. A full manager is fatal ("err.olst.CantAdd", "MAIN").
    GameObjectId Add(GameObject* object, int slot = -1);
    void Remove(GameObject* object, bool deleteObject);
    void Disable(GameObject* object, const char* reason);
    void Enable(GameObject* object);
    // Deletes every object; the generations stay.
    void Clear();
    void RemoveActors();
    void RemoveNonpersistent();

    // Passes.
    void UpdateAll(bool paused);
    void RebuildLists();
    void DrawMapIcons() const;
    void DropGridLinksAll();
    void OnLocationStopAll();
    void OnLocationStartAll();
    void RefreshTalkTopics();

    // Sub-lists. A full list without a hole is fatal ("err.olst.CantAdd", "OBJECT3D" or "ACTOR").
    bool AddTo3DList(GameObject* object);
    void RemoveFrom3DList(GameObject* object);
    void Clear3DList();
    bool AddToActorList(GameObject* object);
    void RemoveFromActorList(GameObject* object);
    void ClearActorList();

    // The factory: the class named, else the one the file's extension names; loads the file. With add the
    // object joins this manager; without it the caller owns it. Null for an unknown class or no extension.
    GameObject* CreateObject(const char* file, const char* className, bool add);
    // The object save text: every object in play, in slot order; hidden ones are left out. Written to a
    // temporary file that replaces the old one only when complete; false (the old file kept) on failure.
    bool SaveAll(const char* path) const;
    std::string SaveText() const;
    static void SaveObject(std::string& out, const GameObject& object);
    // Reads an object save text behind a progress bar; a missing file reads nothing.
    void LoadAll(const char* path);
    void LoadAllFrom(const ParconList* root);
    GameObject* LoadObject(ParconCursor& cursor);
    // Rebuilds objects from the state's game-object records, then lets them link to each other through it.
    void RestoreObjects(const LocationState& state);
    GameObject* RestoreObject(const StateRecord& record);

    const GoSlot& Slot(int i) const { return slots[i]; }
    // One past the highest slot filled: a pass over every object stops there.
    int SlotsEnd() const { return slotsEnd; }
    int Count3D() const { return count3D; }
    GameObject* Entry3D(int i) const { return list3D[i]; }
    int CountActors() const { return countActors; }
    GameObject* EntryActor(int i) const { return listActor[i]; }

    LocationView* location = nullptr;
    bool dirty = false;

    // The progress bar of a long pass (loading the objects, the editor's static lighting), centred a little
    // above the screen's middle.
    void DrawProgress(int percent) const;

private:
    GameObject* Lookup(GameObjectId id, bool exact, uint32_t kindMask, bool hidden) const;
    bool AddToList(bool actors, GameObject* object);
    void RemoveFromList(bool actors, GameObject* object);

    std::unique_ptr<GoSlot[]> slots;
    int slotsEnd = 0;  // one past the highest slot filled since the last Clear: the passes over the slots stop there
    GoNameIndex enabledIndex;
    GoNameIndex disabledIndex;
    std::unique_ptr<GameObject*[]> list3D;
    int count3D = 0;
    std::unique_ptr<GameObject*[]> listActor;
    int countActors = 0;
};

// The fatal error of a full manager or sub-list: the localised "err.olst.CantAdd" with the list's name.
// The list is full. fileName (null: none) names the file whose objects were being added.
[[noreturn]] void FatalCantAdd(const char* listName, const char* fileName = nullptr);
