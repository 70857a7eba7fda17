#pragma once
// The type names of the location text's "obj" entries: for each, the constructor of its class and the record
// its class keeps in the location's baked-light file. The placed-object classes live above the location, so
// they enter their names here at start-up (InstallLocationObjectHooks); until then, and for a name whose
// class makes no objects from a file, the constructor is null.

#include <cstdint>
#include <string>
#include <vector>

class PlacedObject;

// What an object of the type stores at its "obj" entry in the baked-light (".col") file.
enum class ColRecord : uint8_t {
    kNone,        // nothing
    kBakedLight,  // one baked-light block of its model
};

struct PlacedObjectType {
    std::string name;                     // compared exactly
    PlacedObject* (*create)() = nullptr;  // null: objects of the type are not made from a file
    ColRecord colRecord = ColRecord::kNone;
};

class PlacedObjectFactory {
public:
    // Enters the type, replacing an entry of the same name.
    void Enter(const char* name, PlacedObject* (*create)(), ColRecord colRecord);
    // The type of that exact name, or null.
    const PlacedObjectType* Find(const char* name) const;
    // A new object of the type, without location; null for an unknown name or a type without constructor.
    PlacedObject* Create(const char* name) const;
    // The type's baked-light record; none for an unknown name.
    ColRecord RecordOf(const char* name) const;
    void Clear() { types.clear(); }
    const std::vector<PlacedObjectType>& Types() const { return types; }

private:
    std::vector<PlacedObjectType> types;  // in the order entered
};

// The engine's table, filled at start-up.
extern PlacedObjectFactory placedObjectFactory;
