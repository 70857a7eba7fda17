#pragma once
// The kind "ACTOR_LIST": the services of a talking non-player character (trade, heal, quests, dialogs), one
// line each of the list's template; choosing a line runs its service. The speaker and the other actor are
// held by id in the location they talked in: either may be gone before a line is chosen, and a service
// whose actor is gone does nothing.

#include <string>

#include "gui_kit/GuiList.h"
#include "objects/Object.h"

class Actor;
class Location;

class GuiActorList : public GuiList {
public:
    // The services a line stands for.
    enum Kind { kQuests = 1, kDialogs = 2, kTrade = 3, kHeal = 5 };
    struct Line : GuiListEntry {
        int kind = 0;
        std::string key;  // the text's localisation key
    };

    GuiActorList() { kindFlags |= kGuiKindActorList; }

    std::unique_ptr<GuiListEntry> NewEntry() override;
    void ActivateEntry(int index) override { Execute(index); }
    void Release() override;

    // The speaker's services for the other actor: both go idle, the other turns to the speaker; false when
    // there is no speaker or nothing to offer (or no template to make lines of).
    bool Fill(Actor* speaker, Actor* other);
    // Runs the line's service; false outside the lines, when its actors are gone or it did nothing.
    bool Execute(int index);
    int Kind(int index) const;
    const std::string& Key(int index) const;

    // Found again by id in the location they talked in; null when gone.
    Actor* Speaker() const;
    Actor* Other() const;

private:
    Actor* Find(GameObjectId id) const;
    void AddService(int kind, const std::string& key);
    void Forget();

    Location* where = nullptr;
    GameObjectId speakerId, otherId;
    bool hasSpeaker = false, hasOther = false;
    int pendingKind = 0;  // the kind the next entry takes
};

// actorGameHooks.showActorList: the manager's service window (GuiManager::ShowActorList).
void ShowActorList(const char* windowName, Actor* speaker, Actor* other);
