/*
 * Keeps a location's objects in a fixed table of slots, from which their ids, two name indexes and
 * two sub-lists are derived. Add fills a slot and makes the id from it, then enters the object in
 * an index and the sub-lists; Remove takes these links back before the object may be deleted.
 * Disable and Enable keep the slot and id but move the object between the indexes and out of or
 * into the sub-lists. Removals leave holes rather than shift entries, so loops can go on while
 * objects go; GoNameIndex closes its holes in Sort, the sub-lists theirs in RebuildLists once
 * dirty is set.
 */
#include "objects/GoList.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "base/CaseFold.h"
#include "foundation/Exception.h"
#include "foundation/Local.h"
#include "objects/GameObject.h"
#include "objects/LocationView.h"

void FatalCantAdd(const char* listName, const char* fileName) {
    // The format is a localised text: only its first "%s" takes the list's name, any other "%" stays as
    // written, so a translation cannot make the formatting read arguments that are not there.
    const char* format = localTable.Get("err.olst.CantAdd", true);
    // A game whose texts lack it still says what went wrong, never the bare key.
    std::string text = format ? format : "No more objects fit in the object list %s";
    size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, listName);
    if (fileName) text += std::string("\nfile \"") + fileName + "\"";
    // The finished text is passed as an argument, not as the format, because it may still hold
    // percent signs.
    Fatal("%s", text.c_str());
}

// ---- name index ----

namespace {

// Puts empty entries after all named ones and treats two empty ones as equal. Sort relies on this
// to cut the holes off the end.
int CompareGoNames(const GoNameEntry* a, const GoNameEntry* b) {
    if (!a->hasName) return b->hasName ? 1 : 0;
    if (!b->hasName) return -1;
    return CompareNoCase(a->name, b->name);
}

}  // namespace

GoNameIndex::GoNameIndex() = default;

// The object needs its id first; one without an id is not indexed.
void GoNameIndex::Add(GameObject* object) {
    if (!object || !object->id) return;
    GoNameEntry* entry = nullptr;
    // A new block is made only when every existing entry has been handed out, up to 16 blocks of
    // 256. The blocks are separate allocations, so growing the vectors does not move entries that
    // objects point at.
    if (used == static_cast<int>(order.size()) && used < kCapacity) {
        blocks.push_back(std::make_unique<GoNameEntry[]>(kBlock));
        for (int i = 0; i < kBlock; ++i) order.push_back(&blocks.back()[i]);
    }
    if (used < static_cast<int>(order.size())) {
        entry = order[used++];
    } else {
        // At full capacity a hole is filled in place. Its position is already counted in used, so
        // only holes goes down.
        for (int i = 0; i < kCapacity && !entry; ++i)
            if (!order[i]->hasName) entry = order[i];
        if (!entry) return;  // full: the object cannot be found by name, everything else works
        --holes;
    }
    entry->id = object->id;
    entry->hasName = true;
    // The name is copied, so a later change to object->name is not seen here until the object is
    // removed and added again. The object's name array must be at least as long as the entry's.
    std::memcpy(entry->name, object->name, sizeof entry->name);
    object->SetNameEntry(entry);
    sorted = false;
}

// The emptied entry keeps its place in order and is counted as a hole. Call this on the index that
// holds the entry: the other one would count a hole it does not have, and its next Sort would cut
// off a live name.
void GoNameIndex::Remove(GameObject* object) {
    GoNameEntry* entry = object ? object->NameEntry() : nullptr;
    if (!entry) return;
    entry->hasName = false;
    entry->name[0] = '\0';
    entry->id = GameObjectId();
    object->SetNameEntry(nullptr);
    sorted = false;
    ++holes;
}

void GoNameIndex::Sort() {
    std::stable_sort(order.data(), order.data() + used,
                     [](const GoNameEntry* a, const GoNameEntry* b) { return CompareGoNames(a, b) < 0; });
    // The holes now stand last, so lowering used drops them and frees them for Add. With 5 entries
    // used and 2 holes, used becomes 3 and the next add takes order[3].
    used -= holes;
    holes = 0;
    sorted = true;
}

// Sorting first leaves no holes below used, so the binary search sees names only. Among equal
// names the one standing first in order is found.
GameObjectId GoNameIndex::FindId(const char* name) {
    if (!name) return GameObjectId();
    if (!sorted) Sort();
    GoNameEntry** end = order.data() + used;
    GoNameEntry** it = std::lower_bound(order.data(), end, name, [](const GoNameEntry* entry, const char* key) {
        return CompareNoCase(entry->name, key) < 0;
    });
    if (it == end || CompareNoCase((*it)->name, name) != 0) return GameObjectId();
    return (*it)->id;
}

// Blanks the entries but keeps their blocks for reuse. Objects are not told, so their entry
// pointers must be dropped by the caller, as GoList::Clear does.
void GoNameIndex::Clear() {
    // Nothing handed out since the last clear or sort: every entry is empty already.
    if (used == 0 && holes == 0) {
        sorted = true;
        return;
    }
    order.clear();
    for (const auto& block : blocks)
        for (int i = 0; i < kBlock; ++i) {
            block[i] = GoNameEntry();
            order.push_back(&block[i]);
        }
    used = holes = 0;
    sorted = true;
}

// ---- manager ----

GoList::GoList()
    : slots(std::make_unique<GoSlot[]>(kMaxObjects)),
      list3D(std::make_unique<GameObject*[]>(kMaxObjects)),
      listActor(std::make_unique<GameObject*[]>(kMaxObjects)) {}

GoList::~GoList() { Clear(); }

// The slot comes from the id alone: 1 and 4097 both lead to slot 0. With exact the full id must
// match, which rejects an id from an earlier generation; without it whatever object now holds the
// slot is returned. A kindMask of 0 accepts any kind. The object's disabled state must equal
// hidden, so Get and GetDisabled never return the same object.
GameObject* GoList::Lookup(GameObjectId id, bool exact, uint32_t kindMask, bool hidden) const {
    if (id.Value() <= 0) return nullptr;
    GameObject* object = slots[(id.Value() - 1) % kMaxObjects].object;
    if (!object || (object->Disabled() != 0) != hidden) return nullptr;
    if (exact && object->id != id) return nullptr;
    if (kindMask && !(object->kind & kindMask)) return nullptr;
    return object;
}

GameObject* GoList::Get(GameObjectId id, bool exact, uint32_t kindMask) const {
    return Lookup(id, exact, kindMask, false);
}

GameObject* GoList::GetDisabled(GameObjectId id, bool exact, uint32_t kindMask) const {
    return Lookup(id, exact, kindMask, true);
}

GameObject* GoList::Find3DByName(const char* name) const {
    if (!name) return nullptr;
    for (int i = 0; i < count3D; ++i)
        if (list3D[i] && std::strcmp(list3D[i]->name, name) == 0) return list3D[i];
    return nullptr;
}

GameObject* GoList::FindActorByName(const char* name) const {
    if (!name) return nullptr;
    for (int i = 0; i < countActors; ++i)
        if (listActor[i] && std::strcmp(listActor[i]->name, name) == 0) return listActor[i];
    return nullptr;
}

// Here a kindMask of 0 matches nothing, unlike in Lookup. The loop ends as soon as maximum is
// reached.
int GoList::CountAlive(uint32_t kindMask, int maximum) const {
    int count = 0;
    for (int i = 0; i < count3D && count < maximum; ++i) {
        const GameObject* object = list3D[i];
        if (object && (object->kind & kindMask) && (object->kind & kKindToDestroy) && !object->IsDead()) ++count;
    }
    return count;
}

// The last object to pass RayTest wins. It is the nearest only as long as RayTest shortens
// *distance on a hit, so that later objects must beat it.
GameObject* GoList::PickByRay(const Vector3& from, const Vector3& to, Vector3* hit, float* distance,
                              const GameObject* excluded) const {
    GameObject* picked = nullptr;
    for (int i = 0; i < count3D; ++i) {
        GameObject* object = list3D[i];
        if (object && object != excluded && object->IsOnScreen() && object->RayTest(from, to, hit, distance))
            picked = object;
    }
    return picked;
}

// The slot argument is ignored and the lowest empty slot is taken.
GameObjectId GoList::Add(GameObject* object, int /*slot*/) {
    int s = 0;
    while (s < kMaxObjects && slots[s].object) ++s;
    if (s == kMaxObjects) FatalCantAdd("MAIN");
    if (s >= slotsEnd) slotsEnd = s + 1;
    GoSlot& slot = slots[s];
    // Ids stay positive: a slot's generation wraps before the id would overflow.
    constexpr int32_t kMaxGeneration = (INT32_MAX - kMaxObjects) / kMaxObjects;
    // The limit works out as 524286, which gives slot 4095 the id 2147479552, still within
    // int32_t. The next generation starts again at 0.
    if (slot.generation > kMaxGeneration) slot.generation = 0;
    // Slot 0 gives id 1 for its first object and 4097 for its second. This must come before the
    // name index, which refuses an object without an id.
    object->id = GameObjectId(s + 1 + slot.generation * kMaxObjects);
    slot.object = object;
    slot.hidden = object->Disabled() != 0;
    object->SetSlot(&slot);
    enabledIndex.Add(object);
    AddTo3DList(object);
    AddToActorList(object);
    // Raised after the id is made, so the slot's next object gets a different one.
    ++slot.generation;
    object->SetLocation(location);
    // Called last, when the object already has its id, slot, list places and location.
    object->OnAdded();
    return object->id;
}

// The slot, sub-lists and name index let go of the object before OnRemoved and the delete, so none
// of them is left with a dangling pointer. Without deleteObject the object lives on and is the
// caller's to look after.
void GoList::Remove(GameObject* object, bool deleteObject) {
    if (!object) return;
    if (object->Slot() && object->Slot()->object == object) object->Slot()->object = nullptr;
    object->SetSlot(nullptr);
    RemoveFrom3DList(object);
    RemoveFromActorList(object);
    (object->Disabled() ? disabledIndex : enabledIndex).Remove(object);
    object->OnRemoved();
    if (deleteObject)
        delete object;
    else
        object->DetachFromLocation();
    dirty = true;
}

// The name must leave one index before it enters the other, because the object has a single entry
// pointer and Add overwrites it. Enable keeps the same order.
void GoList::Disable(GameObject* object, const char* reason) {
    if (!object || object->Disabled()) return;
    RemoveFrom3DList(object);
    RemoveFromActorList(object);
    enabledIndex.Remove(object);
    disabledIndex.Add(object);
    object->SetDisabled(1);
    if (object->Slot()) object->Slot()->hidden = true;
    object->SetDisableReason(reason);
    object->OnDisabledChanged();
    dirty = true;
}

void GoList::Enable(GameObject* object) {
    if (!object || !object->Disabled()) return;
    object->SetDisabled(0);
    if (object->Slot()) object->Slot()->hidden = false;
    object->SetDisableReason(nullptr);
    disabledIndex.Remove(object);
    enabledIndex.Add(object);
    AddTo3DList(object);
    AddToActorList(object);
    object->OnDisabledChanged();
}

// Unlike Remove, this deletes without calling OnRemoved. The slot and name pointers are reset
// first, and the indexes and sub-lists are then emptied as a whole.
void GoList::Clear() {
    for (int s = 0; s < slotsEnd; ++s) {
        GameObject* object = slots[s].object;
        if (!object) continue;
        slots[s].object = nullptr;
        object->SetSlot(nullptr);
        object->SetNameEntry(nullptr);
        delete object;
    }
    slotsEnd = 0;
    enabledIndex.Clear();
    disabledIndex.Clear();
    Clear3DList();
    ClearActorList();
}

// Remove only nulls the list entry, so the count and the other positions hold still during the
// loop.
void GoList::RemoveActors() {
    RebuildLists();
    for (int i = 0; i < countActors; ++i)
        if (GameObject* object = listActor[i]) Remove(object, true);
}

void GoList::RemoveNonpersistent() {
    for (int s = 0; s < slotsEnd; ++s) {
        GameObject* object = slots[s].object;
        if (object && !object->persistent) Remove(object, true);
    }
}

// Removal requests are carried out here, even while paused, but a hidden object is skipped before
// its request is looked at. slotsEnd is read afresh on each turn, so an object added during an
// update is reached in the same pass if its slot lies further on.
void GoList::UpdateAll(bool paused) {
    for (int s = 0; s < slotsEnd; ++s) {
        const GoSlot& slot = slots[s];
        GameObject* object = slot.object;
        if (!object || slot.hidden) continue;
        if (object->removeRequested)
            Remove(object, true);
        else if (paused)
            object->UpdatePaused();
        else
            object->Update();
    }
}

// Refills both sub-lists in slot order without holes, which gives the objects new indexes. Does
// nothing unless a removal or a Disable has set dirty.
void GoList::RebuildLists() {
    if (!dirty) return;
    Clear3DList();
    ClearActorList();
    for (int s = 0; s < slotsEnd; ++s) {
        GameObject* object = slots[s].object;
        if (!object || object->Disabled()) continue;
        AddTo3DList(object);
        AddToActorList(object);
    }
    dirty = false;
}

void GoList::DrawMapIcons() const {
    for (int i = 0; i < count3D; ++i)
        if (list3D[i]) list3D[i]->mapIcon.Draw();
}

// Hidden objects are included, as in the three passes below.
void GoList::DropGridLinksAll() {
    for (int s = 0; s < slotsEnd; ++s)
        if (GameObject* object = slots[s].object) object->DropGridLinks();
}

void GoList::OnLocationStopAll() {
    for (int s = 0; s < slotsEnd; ++s)
        if (GameObject* object = slots[s].object) object->OnLocationStop();
}

void GoList::OnLocationStartAll() {
    for (int s = 0; s < slotsEnd; ++s)
        if (GameObject* object = slots[s].object) object->OnLocationStart();
}

void GoList::RefreshTalkTopics() {
    for (int s = 0; s < slotsEnd; ++s)
        if (GameObject* object = slots[s].object) object->RefreshTalkTopics();
}

// ---- sub-lists ----

bool GoList::AddToList(bool actors, GameObject* object) {
    uint32_t bit = actors ? kKindActor : kKindObject3D;
    if (!object || !(object->kind & bit)) return false;
    GameObject** list = actors ? listActor.get() : list3D.get();
    int& count = actors ? countActors : count3D;
    const auto setIndex = [actors, object](int32_t index) {
        if (actors)
            object->SetIndexActor(index);
        else
            object->SetIndex3D(index);
    };
    // Appends even when there are holes further down; those are searched only once the count has
    // reached 4096.
    if (count < kMaxObjects) {
        setIndex(count);
        list[count++] = object;
        return true;
    }
    for (int i = 0; i < kMaxObjects; ++i) {
        if (list[i]) continue;
        list[i] = object;
        setIndex(i);
        return true;
    }
    FatalCantAdd(actors ? "ACTOR" : "OBJECT3D");
}

void GoList::RemoveFromList(bool actors, GameObject* object) {
    uint32_t bit = actors ? kKindActor : kKindObject3D;
    if (!object || !(object->kind & bit)) return;
    if (!actors && location) location->RemoveFromModelRecords(object);
    GameObject** list = actors ? listActor.get() : list3D.get();
    int32_t index = actors ? object->IndexActor() : object->Index3D();
    // An object keeps its old index after leaving the list. If it had index 5 when disabled and a
    // rebuild gave 5 to another object, this comparison keeps a later Remove from knocking that
    // one out.
    if (index >= 0 && index < kMaxObjects && list[index] == object) list[index] = nullptr;
}

bool GoList::AddTo3DList(GameObject* object) { return AddToList(false, object); }
void GoList::RemoveFrom3DList(GameObject* object) { RemoveFromList(false, object); }
bool GoList::AddToActorList(GameObject* object) { return AddToList(true, object); }
void GoList::RemoveFromActorList(GameObject* object) { RemoveFromList(true, object); }

void GoList::Clear3DList() {
    // Entries from the count on are empty: adds fill the list from the front, removes leave holes.
    std::fill(list3D.get(), list3D.get() + count3D, nullptr);
    count3D = 0;
}

void GoList::ClearActorList() {
    std::fill(listActor.get(), listActor.get() + countActors, nullptr);
    countActors = 0;
}
