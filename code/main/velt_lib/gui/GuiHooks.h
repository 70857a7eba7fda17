#pragma once
// What the GUI asks of the game above it; filled by the application.

#include <cstdint>
#include <string>
#include <vector>

#include "base/Math3D.h"

class GuiList;
class ItemView;
class DevTeleport;
class GameObject;

// A teleport menu's destination: copies of an available location's name and file.
struct TeleportDestination {
    std::string name, file;
};
// The destinations of one bio (region), for the teleport menus.
struct BioGroup {
    std::string name;
    std::vector<TeleportDestination> entries;
};

// What the player does to the game through the windows' item input; the game's rules carry it out, for the
// hero being played and the current location.
struct GuiPlayerCommand {
    enum class Kind : uint8_t {
        // A right click over a window that keeps the mouse from the game: the hero's selected gadget is used,
        // or stopped when it runs and stops on reuse.
        kUseGadget,
        // A dragged item let go over the ground at `ground`: it joins the location and is thrown from the
        // actor that last held it toward the point (put down at the point when that actor is gone).
        kDropOnGround,
        // A gadget put into a quick slot of the hero's pack: the hero selects it.
        kSelectHiTech,
    };
    Kind kind = Kind::kUseGadget;
    ItemView* item = nullptr;  // kDropOnGround, kSelectHiTech
    Vector3 ground{};          // kDropOnGround
};

struct GuiHooks {
    // Whether a game is being played (a window then keeps the mouse from the game when it blocks input).
    bool (*isPlaying)() = nullptr;
    // The hero being played; null when there is none.
    GameObject* (*getHero)() = nullptr;
    // The player's command carried out by the game; whether it was (not without a hero for the hero's
    // commands, nor without a location for a drop). Unset: nothing is carried out.
    bool (*playerCommand)(const GuiPlayerCommand& command) = nullptr;
    // A speaker's quest list (TASK_LIST) or dialog list (DIALOG_LIST) filled with the speaker's topics.
    void (*fillSpeakerList)(GuiList* list, const char* speaker, bool questList) = nullptr;
    // A quest line chosen: its task text, unless it is complete or no longer one of the game's quests.
    void (*chooseQuest)(const void* quest) = nullptr;
    // A dialog line chosen: its text when it has one and is still one of the game's dialogs.
    void (*chooseDialog)(const void* dialog) = nullptr;
    // The available locations other than the one of excludeFile (null: all), grouped by bio: groups sorted by
    // name (any case), the locations without a bio in noBio, each in name order.
    void (*listAvailableByBio)(std::vector<BioGroup>* groups, std::vector<TeleportDestination>* noBio,
                               const char* excludeFile) = nullptr;
    // The title of the running quest that asks for an item of that name (its task to bring one); empty when
    // none does.
    std::string (*itemQuestName)(const char* itemName) = nullptr;
    // The path the game manager loaded the location by (null when it is none of its).
    const char* (*locationPath)(const class Location* location) = nullptr;
};
extern GuiHooks guiHooks;
