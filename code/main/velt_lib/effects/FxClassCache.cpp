/*
 * Keeps prototypes in a sorted vector and hands out clones of them, with FxRef as a counted holder
 * on top. Get, Release and Find all search through Position, whose index serves for finding and
 * for inserting, so the vector has to stay in its case-blind order. A reference taken with Get is
 * given back by one Release; FxRef pairs the two through Set and Clear, and Spawn turns the held
 * name into a running effect.
 */
#include "effects/FxClassCache.h"

#include "base/CaseFold.h"
#include "effects/Fx.h"
#include "effects/FxList.h"
#include "foundation/Parcon.h"
#include "location/Location.h"

FxClassCache fxClassCache;

FxClassEntry::FxClassEntry() = default;
FxClassEntry::~FxClassEntry() = default;

FxClassCache::~FxClassCache() { Clear(); }

size_t FxClassCache::Position(const char* name, bool* found) const {
    // The search stops at the first entry not below the name, which may be the end, so the end
    // test comes before the entry is read. With entries a and c, the name b gives index 1 and not
    // found.
    auto it = std::lower_bound(
        entries.begin(), entries.end(), name,
        [](const std::unique_ptr<FxClassEntry>& e, const char* key) { return CompareNoCase(e->name, key) < 0; });
    *found = it != entries.end() && EqualNoCase((*it)->name, name);
    return static_cast<size_t>(it - entries.begin());
}

FxClassEntry* FxClassCache::Get(const char* name, bool addReference) {
    if (!name) return nullptr;
    bool found = false;
    const size_t at = Position(name, &found);
    if (found) {
        if (addReference) ++entries[at]->refCount;
        return entries[at].get();
    }
    if (!addReference) return nullptr;  // Instantiate makes its own temporary entry
    auto entry = std::make_unique<FxClassEntry>();
    entry->name = name;
    // The factory needs no location: prototypes are made before any is loaded.
    FxList maker;
    entry->prototype.reset(maker.CreateFx(name, false));
    if (!entry->prototype) return nullptr;
    entry->refCount = 1;
    // Growth moves just the owning pointers, so entries handed out earlier keep their addresses.
    return entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry))->get();
}

bool FxClassCache::Release(const char* name) {
    if (!name) return false;
    bool found = false;
    const size_t at = Position(name, &found);
    if (!found) return false;
    if (--entries[at]->refCount <= 0) entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
}

Fx* FxClassCache::Instantiate(const char* name) {
    if (FxClassEntry* entry = Get(name, false)) return entry->prototype->Clone();
    FxList maker;
    std::unique_ptr<Fx> temporary(maker.CreateFx(name, false));
    return temporary ? temporary->Clone() : nullptr;
}

void FxClassCache::Clear() { entries.clear(); }

const FxClassEntry* FxClassCache::Find(const char* name) const {
    if (!name) return nullptr;
    bool found = false;
    const size_t at = Position(name, &found);
    return found ? entries[at].get() : nullptr;
}

// ---- FxRef ----

void FxRef::Load(const ParconList* list) {
    ParconCursor values(list);
    const char* file = values.NextString(true, "");
    const float height = values.NextFloat(true, 0);
    Set(file, height);
}

bool FxRef::Set(const char* newName, float height) {
    if (!newName || !fxClassCache.Get(newName, true)) return false;
    // Copied before Clear because newName may point into this holder's own string. Setting the
    // same name again takes a count of 1 to 2 and back to 1.
    std::string taken = newName;
    Clear();
    name = std::move(taken);
    heightOffset = height;
    return true;
}

void FxRef::CopyFrom(const FxRef& other) {
    if (other.IsEmpty()) {
        Clear();
        return;
    }
    const std::string otherName = other.name;  // other may be this one
    const float otherHeight = other.heightOffset;
    Set(otherName.c_str(), otherHeight);
}

void FxRef::Clear() {
    if (!name.empty()) fxClassCache.Release(name.c_str());
    name.clear();
    heightOffset = 0;
}

Fx* FxRef::Spawn(Vector3 position, Vector3 direction) const {
    FxList* list = EffectsOf(CurrentLocation());
    // The list is checked before cloning because it takes the new effect over; without one the
    // clone would have no owner.
    if (name.empty() || !list) return nullptr;
    position.y += heightOffset;
    Fx* effect = fxClassCache.Instantiate(name.c_str());
    if (!effect) return nullptr;
    effect->Start(position, direction, CurrentLocation());
    effect->age = 0;
    list->Add(effect);
    return effect;
}
