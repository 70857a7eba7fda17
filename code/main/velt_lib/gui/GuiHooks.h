#pragma once
// What the GUI asks of the game above it; filled by the application.

#include <string>
#include <vector>

class GuiList;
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

struct GuiHooks {
    // Whether a game is being played (a window then keeps the mouse from the game when it blocks input).
    bool (*isPlaying)() = nullptr;
    // The hero being played; null when there is none.
    GameObject* (*getHero)() = nullptr;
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
