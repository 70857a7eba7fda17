// A saved game's ".sav" over arbitrary bytes: the world state reads it (every list and record tag), and what
// it read is written, read and written again, which must give the same text. A failed read must leave the
// state as it was. Then each location state's records are restored into a generated location (a flat grid
// with its walk area) whose game folder holds a class file of every object kind ("c/a.enemy" ... see
// kClassFiles): objects made, states applied (actors' items and drop items made again, holograms spawned),
// links mapped; the location is emptied again. Anything else (a crash, a sanitizer report, a text that
// changes) is a fault.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "FuzzFolder.h"
#include "actors/ActorState.h"
#include "actors/Actors.h"
#include "foundation/Exception.h"
#include "foundation/Parcon.h"
#include "gameflow/WorldState.h"
#include "items/Hologram.h"
#include "items/ItemRecord.h"
#include "items/Items.h"
#include "location/Location.h"
#include "location_objects/ModelState.h"
#include "objects/GoList.h"
#include "objects/ObjectsHooks.h"
#include "objects/StateRecord.h"

namespace {

// A class file of every kind of object a record can name, each with the post model.
constexpr const char* kClassFiles[][2] = {
    {"c/a.enemy", "(model \"m\\\\post.mdl\") (hp 30)"},
    {"c/b.npc", "(model \"m\\\\post.mdl\")"},
    {"c/c.hero", "(model \"m\\\\post.mdl\") (hp 50)"},
    {"c/d.chest", "(model \"m\\\\post.mdl\") (hp 10) (itemOnDie \"c\\\\f.item\")"},
    {"c/e.object3d", "(model \"m\\\\post.mdl\")"},
    {"c/f.item", "(model \"m\\\\post.mdl\") (itemType MONEY)"},
    {"c/g.weapon", "(model \"m\\\\post.mdl\")"},
    {"c/h.armour", "(model \"m\\\\post.mdl\")"},
    {"c/i.hiTech", "(model \"m\\\\post.mdl\") (hiTechObject HOLOGRAM (lifeTime 5 5))"},
    {"c/j.missile", "(model \"m\\\\post.mdl\")"},
    {"c/k.mine", "(model \"m\\\\post.mdl\")"},
};

Location& GeneratedLocation() {
    static Location* location = [] {
        MakeFuzzGameFolder({"c"});
        for (const auto& file : kClassFiles) std::ofstream(file[0]) << file[1] << "\n";
        RegisterActorClasses();
        RegisterItemClasses();
        objectHooks.newHologram = []() -> GameObject* { return new Hologram(); };
        objectHooks.hologramLinkOf = [](GameObject* object) -> HologramLink* {
            auto* hologram = dynamic_cast<Hologram*>(object);
            return hologram ? &hologram->link : nullptr;
        };
        auto* made = new Location();
        SetCurrentLocation(made);
        made->CreateGrid(12, 12, 10, 10, 0.5f);
        made->WalkArea().Build(true);
        return made;
    }();
    return *location;
}

// The state's records restored into the generated location, which is emptied afterwards. A file that is not
// there is the engine's fatal report, which ends only this restore.
void RestoreInto(Location& location, const LocationState& state) {
    GoList& objects = *location.Objects();
    try {
        objects.RestoreObjects(state);
    } catch (const Exception&) {}
    objects.Clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = [] {
        RegisterObjectRecords();
        RegisterLocationObjectRecords();
        RegisterActorRecords();
        RegisterItemRecords();
        return true;
    }();
    (void)registered;
    const std::string input(reinterpret_cast<const char*>(data), size);

    WorldState world;
    world.AddLoaded("kept", true);
    const std::string before = world.WriteText();
    if (!world.ReadText(input, "fuzz.sav")) {
        if (world.WriteText() != before) __builtin_trap();
        return 0;
    }
    const std::string first = world.WriteText();
    // A line longer than the reader takes (a text of hundreds of quotes, each written escaped) cannot come
    // back whole; the game's names are far shorter.
    size_t lineStart = 0;
    for (size_t at = first.find('\n'); at != std::string::npos; lineStart = at + 1, at = first.find('\n', lineStart))
        if (at - lineStart >= Parcon::kLineLimit - 1) return 0;
    WorldState again;
    if (!again.ReadText(first, "again.sav")) __builtin_trap();
    // Names the writer cannot write as they stand are kept as they read back, so their order holds too.
    if (again.WriteText() != first) __builtin_trap();
    Location& location = GeneratedLocation();
    for (int i = 0; i < again.LocationCount(); ++i) RestoreInto(location, again.LocationAt(i));
    (void)world.FindLocation("a");
    (void)world.LoadedIndex("b");
    return 0;
}
