#pragma once
// What the actors and the items they see through ItemView ask of the libraries above them. Only
// app/EngineHooks.cpp fills these, at start-up; a test may fill one for its fixture. Each may be null, and
// callers then do without.

#include <cstdint>
#include <string>
#include <vector>

struct ParconList;
struct Vector3;
class ItemView;
class Actor;
class GuiPanelView;
class ItemPictureView;

struct GuiViewHooks {
    // A new item picture read from the GUI list, added to the holding window and sized for the screen; null
    // when none can be made. Filled by gui.
    ItemPictureView* (*newItemPicture)(const ParconList* list) = nullptr;
};
extern GuiViewHooks guiViewHooks;

struct GuiPanelHooks {
    // A new panel of the kind ("inventory", "characteristics", "hiTech", "shop") read from the list, owned by
    // the actor from before its load (so what its file puts into its places is the owner's); null when none
    // can be made. Filled by gui.
    GuiPanelView* (*newPanel)(const char* kind, const ParconList* list, Actor* owner) = nullptr;
    // Takes the panel out of the GUI manager before its owner deletes it.
    void (*forgetPanel)(GuiPanelView* panel) = nullptr;
    // Registers the panel with the GUI manager (once).
    void (*registerPanel)(GuiPanelView* panel) = nullptr;
    // Hides the shown windows docked at the key (0: the main panels).
    void (*hideDocked)(int key) = nullptr;
    // The GUI manager's cursor mode (0 changes nothing): with set it becomes the mode (0 when the current one
    // is 16); with notify the shown windows are told. Filled by gui.
    void (*setCursorMode)(uint32_t mode, bool set, bool notify) = nullptr;
    // Hides the shown windows docked at any of the edge bits (a conversation clears both sides).
    void (*hideDockedAtEdges)(int edges) = nullptr;
};
extern GuiPanelHooks guiPanelHooks;

class Actor;

// What the actors ask of the game's flow: the quests and dialogs, and the hero's gadgets. Filled by the
// shell from gameflow.
struct ActorGameHooks {
    // The current location is not the village.
    bool (*isAwayFromVillage)() = nullptr;
    // A town portal opened at the position, and the hero goes through it at once.
    void (*openPortalAndEnter)(const Vector3& position) = nullptr;
    // The speaker's quests: the complete ones, the taken ones still running, and those to offer or hand in
    // (something to say now).
    void (*collectQuests)(const char* speaker, std::vector<int32_t>* all, std::vector<int32_t>* open,
                          std::vector<int32_t>* now) = nullptr;
    // The speaker's dialogs at the place: the read ones, and the unread ones (something to say now).
    void (*collectDialogs)(const char* speaker, const char* place, std::vector<int32_t>* all,
                           std::vector<int32_t>* now) = nullptr;
    // 0 running, 1 won, 2 failed.
    int (*questState)(int32_t quest) = nullptr;
    // The quest takes from the actor every item its tasks asked for; whether it took any.
    bool (*takeQuestItems)(int32_t quest, Actor* from) = nullptr;
    // The text windows; as they close they call ActorTalk::ContinueConversation. how: 0 running, 1 won, 2 failed.
    void (*showQuestText)(int32_t quest, Actor* speaker, Actor* partner, int how) = nullptr;
    void (*markTasksWindow)(int32_t quest, int mark, int flag) = nullptr;
    void (*showDialogText)(int32_t dialog, Actor* speaker, Actor* partner) = nullptr;
    // The speaker's service window.
    void (*showActorList)(const char* listName, Actor* speaker, Actor* partner) = nullptr;
    // An item of that name moved into or out of the hero's pack (null: none named, only the quests' "bring"
    // tasks looked at again).
    void (*itemTaken)(const char* item) = nullptr;
    // An actor's talk topics were gathered anew: whatever shows who has something to say looks again.
    void (*talkTopicsChanged)() = nullptr;
};
extern ActorGameHooks actorGameHooks;
