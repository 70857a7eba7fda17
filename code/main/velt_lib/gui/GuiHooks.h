#pragma once
// What the GUI asks of the game above it; filled by the application.

#include <cstdint>
#include <string>
#include <vector>

class GuiInputFrame;
class GuiList;
class ItemView;
class DevTeleport;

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
        // A dragged item let go by a click while the mouse is over no window: when the click is on the
        // current location's ground, the item joins the location and is thrown from the actor that last held
        // it toward the point under the mouse (put down at the point when that actor is gone).
        kDropOnGround,
        // A gadget put into a quick slot of the hero's pack: the hero selects it.
        kSelectHiTech,
        // An item hanging at the mouse that nobody holds, the drag window about to be emptied: unless it is
        // still one of the current location's objects, it goes back to the living actor of the location that
        // last held it. Carried out: the item is with that actor or the location again.
        kReturnItem,
    };
    Kind kind = Kind::kUseGadget;
    ItemView* item = nullptr;  // kDropOnGround, kSelectHiTech, kReturnItem
};

// The moments of each frame's item input at which the game's rules for the hero being played take part.
struct GuiHeroEvent {
    enum class Kind : uint8_t {
        // Before the item input, while no modal window is shown: each quick slot whose shortcut was struck
        // selects its gadget for the hero (HandleHiTechKeys).
        kQuickSlotKeys,
        // After the item input: the visible windows take the hero as their owner (GuiManager::FollowHero)
        // and the HUD follows the hero (UpdateHud).
        kFollowHero,
    };
    Kind kind = Kind::kFollowHero;
    // The frame's input the GUI is handling (the quick slots' keys are read from it); null: the pass's.
    const GuiInputFrame* input = nullptr;
};

struct GuiHooks {
    // Whether a game is being played (a window then keeps the mouse from the game when it blocks input).
    bool (*isPlaying)() = nullptr;
    // The player's command carried out by the game; whether it was (not without a hero for the hero's
    // commands, nor without a location for a drop). Unset: nothing is carried out.
    bool (*playerCommand)(const GuiPlayerCommand& command) = nullptr;
    // The game's part of the frame's item input (without a hero: none for the quick-slot keys, every window
    // without an owner and the HUD at nothing); whether the game answered it. Unset: the GUI follows no hero
    // (its windows without an owner) and leaves the HUD, which is the game's, as it is.
    bool (*heroEvent)(const GuiHeroEvent& event) = nullptr;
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
