// The object save text over arbitrary bytes: the input is the text of a location's objects, read by the
// object manager as from a file. The class files it names are "a.fuzz" (an empty definition), "b.item" (an
// item) and "c.actor" (an actor); any other class is unknown. Fatal reports (a missing definition file or
// value) are the engine exception; anything else (a crash, a sanitizer report) is a fault. Then the bytes after
// the first as the lines of a saved-game record of the tag the first byte picks, read, written and read back
// alike.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <span>
#include <string>

#include "ObjectFuzz.h"
#include "RecordTextFuzz.h"
#include "actors/ActorState.h"
#include "foundation/Exception.h"
#include "items/ItemRecord.h"
#include "location_objects/ModelState.h"
#include "objects/GoList.h"
#include "objects/StateRecord.h"
#include "objects/StateRecordKinds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = [] {
        RegisterObjectClass("fuzz", [] { return static_cast<GameObject*>(new FuzzObject(0)); });
        RegisterObjectClass("item", [] { return static_cast<GameObject*>(new FuzzObject(kKindObject3D | kKindItem)); });
        RegisterObjectClass("actor",
                            [] { return static_cast<GameObject*>(new FuzzObject(kKindObject3D | kKindActor)); });
        fuzzFiles["a.fuzz"] = "";
        fuzzFiles["b.item"] = "(name \"b\")";
        fuzzFiles["c.actor"] = "(name \"c\")";
        RegisterObjectRecords();
        RegisterLocationObjectRecords();
        RegisterActorRecords();
        RegisterItemRecords();
        return true;
    }();
    (void)registered;
    fuzzFiles["save.dyn"] = std::string(reinterpret_cast<const char*>(data), size);

    GoList list;
    Parcon parcon(MemoryFileOpener(&fuzzFiles));
    try {
        if (parcon.Parse("save.dyn", false)) list.LoadAllFrom(parcon.root);
    } catch (const Exception&) {}
    list.RebuildLists();
    (void)list.FindId("b");
    (void)list.SaveText();

    if (size > 0) {
        const std::span<const StateRecordKind> kinds = RegisteredStateRecordKinds();
        const std::string tag(kinds[data[0] % kinds.size()].tag);
        (void)fuzzrecord::ReadTwice(tag.c_str(), data + 1, size - 1);
    }
    return 0;
}
