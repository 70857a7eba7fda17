#pragma once
// The effect class cache: one loaded prototype per effect file that some definition holds (missiles, mines,
// chests, animation events, effect points, objects' effect classes, gadgets), handed out as clones, so a
// file is read once however many of its effects run. Entries are counted and sorted by name without regard
// to case; the last release deletes the prototype. FxRef is the small holder the gadget definitions use: an
// effect file with a height offset, holding one reference while it is set.

#include <memory>
#include <string>
#include <vector>

#include "base/Math3D.h"

class Fx;
struct ParconList;

struct FxClassEntry {
    std::string name;  // as the first holder wrote it
    std::unique_ptr<Fx> prototype;
    int refCount = 0;

    FxClassEntry();
    ~FxClassEntry();
};

class FxClassCache {
public:
    FxClassCache() = default;
    ~FxClassCache();
    FxClassCache(const FxClassCache&) = delete;
    FxClassCache& operator=(const FxClassCache&) = delete;

    // The entry of the name, with one more reference when addReference is set; null when the file makes no
    // effect. Without a reference a name nobody holds is not kept (Instantiate only).
    FxClassEntry* Get(const char* name, bool addReference);
    // One reference less; the entry goes with its last. False when the name has no entry.
    bool Release(const char* name);
    // A new, unstarted clone of the class, in no list; null when none can be made. A class nobody holds is
    // read from its file every time.
    Fx* Instantiate(const char* name);
    void Clear();

    int Count() const { return static_cast<int>(entries.size()); }
    // The held entry of the name; null when none.
    const FxClassEntry* Find(const char* name) const;

private:
    // The position of the name, or where it would be inserted.
    size_t Position(const char* name, bool* found) const;

    std::vector<std::unique_ptr<FxClassEntry>> entries;
};

extern FxClassCache fxClassCache;

class FxRef {
public:
    FxRef() = default;
    // Reads a file name and a height offset, both required.
    explicit FxRef(const ParconList* list) { Load(list); }
    ~FxRef() { Clear(); }
    FxRef(const FxRef& other) { CopyFrom(other); }
    FxRef& operator=(const FxRef& other) {
        if (this != &other) CopyFrom(other);
        return *this;
    }

    void Load(const ParconList* list);
    // Takes the new reference before giving up the old one, so setting the same name keeps the class
    // loaded. False, with nothing changed, when the name makes no effect.
    bool Set(const char* newName, float height);
    void CopyFrom(const FxRef& other);
    void Clear();
    // A new effect of the class started at the position raised by the height offset in the current
    // location and added to its effect list (deleted once it ends); null for an empty reference, a class
    // that makes none or no current location.
    Fx* Spawn(Vector3 position, Vector3 direction) const;

    bool IsEmpty() const { return name.empty(); }
    const std::string& Name() const { return name; }
    float HeightOffset() const { return heightOffset; }

private:
    std::string name;  // empty: no reference
    float heightOffset = 0;
};
