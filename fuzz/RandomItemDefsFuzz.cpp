// Random item definitions over arbitrary bytes, with every key of the root, the nodes and the templates;
// then picks and rolls for levels 0 to 60 with each kind of filter, Generate and Reroll, and the dump text.
// A key without its value is the engine exception; anything else is a fault.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "ItemFuzz.h"
#include "foundation/Exception.h"
#include "foundation/Random.h"

namespace {

std::map<std::string, std::string> files;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    files["gen"] = std::string(reinterpret_cast<const char*>(data), size);
    static const bool once = [] {
        randomTable.SetValues({0.0f, 0.5f, 1.0f, 0.25f, 0.999f, 0.1f, 0.75f});
        RegisterItemClasses();
        return true;
    }();
    (void)once;
    itemGenerator.Clear();
    try {
        itemGenerator.LoadDefinitions("gen", MemoryFileOpener(&files));
    } catch (const Exception&) {}
    std::string dump;
    itemGenerator.DumpText(dump, 0);
    // No template file exists, so Generate ends at the factory; Reroll rolls a plain item by its type.
    Item item;
    for (int level = 0; level <= 60; level += 3) {
        for (uint32_t type : {0u, 0x40000u, 0x140004u, 0xFFFF0000u}) {
            ItemRoll roll;
            itemGenerator.PickAndRoll(roll, static_cast<float>(level), 1.0f + level % 3, type, nullptr,
                                      level % 2 ? -1.0f : 0.5f, 1.0f);
            // A template's file that cannot be read is the factory's fatal error, as for any object.
            try {
                delete itemGenerator.Generate(static_cast<float>(level), nullptr, 2.0f, type, "x.item", 2.5f, 0.3f);
            } catch (const Exception&) {}
            item.SetItemType(type);
            itemGenerator.Reroll(&item, static_cast<float>(level), 0.25f, -1.0f, 1.0f);
        }
    }
    itemGenerator.Clear();
    return 0;
}
