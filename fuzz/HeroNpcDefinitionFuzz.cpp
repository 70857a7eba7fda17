// Hero and NPC definition files over arbitrary bytes (the first byte picks which), with the panels the GUI
// makes from them: experience gained, the hero's record out and back, the shop stocked, emptied, restocked
// and opened for the hero. A key without its value is the engine exception; anything else is a fault.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "DefinitionFromMemory.h"
#include "actors/ActorState.h"
#include "actors/Actors.h"
#include "app/EngineHooks.h"
#include "foundation/Exception.h"
#include "foundation/FrameClock.h"
#include "items/Items.h"

namespace {

std::map<std::string, std::string> files;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool installed = [] {
        InstallEngineHooks();
        RegisterActorClasses();
        RegisterItemClasses();
        return true;
    }();
    (void)installed;
    if (size < 1) return 0;
    files["def"] = std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    frameClock.actFrameTime = 0.05;
    DefinitionFromMemory<Hero> hero(files);
    DefinitionFromMemory<Npc> npc(files);
    try {
        if (data[0] & 1)
            npc.Load("def", false);
        else
            hero.Load("def", false);
    } catch (const Exception&) {}
    hero.AddExperience(data[0] * 97);
    hero.UpdateCondition(0.5f);
    HeroRecord record;
    hero.SaveState(record);
    Hero restored;
    restored.RestoreState(record);
    (void)npc.CanTalk();
    try {
        npc.AddItemsToShop({"def"}, 1, 2);  // "def" names no item class
    } catch (const Exception&) {}
    npc.RemoveItemsFromShop();
    npc.OnLocationStart();
    hero.OnLocationStart();
    (void)npc.OpenShop(&hero);
    npc.Unload();
    hero.Unload();
    return 0;
}
