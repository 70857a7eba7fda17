#pragma once
// The service window of a talking non-player character, in its least form: the lines it would list (trade,
// heal, quests, dialogs) are recorded, not drawn, and choosing one runs its service.

#include <string>
#include <vector>

#include "objects/Object.h"

class Actor;
class Location;

class GuiActorList {
public:
    // The services a line stands for.
    enum Kind { kQuests = 1, kDialogs = 2, kTrade = 3, kHeal = 5 };
    struct Line {
        int kind = 0;
        std::string key;  // the text's localisation key
    };

    // The speaker's services for the other actor: both go idle, the other turns to the speaker; false when
    // there is no speaker or nothing to offer.
    bool Fill(Actor* speaker, Actor* other);
    // Runs the line's service; false outside the lines or when it did nothing.
    bool Execute(int index);
    void Clear();

    // The speaker and the other actor, found again by id in the location they talked in: either may be gone
    // before a line is chosen. Null when gone.
    Actor* Speaker() const;
    Actor* Other() const;

    std::string windowName;
    std::vector<Line> lines;

private:
    Actor* Find(GameObjectId id) const;

    Location* where = nullptr;
    GameObjectId speakerId, otherId;
    bool hasSpeaker = false, hasOther = false;
};

// The service window, shown (least form: kept) while open.
extern GuiActorList actorListWindow;

// actorGameHooks.showActorList: the manager's service window (GuiManager::ShowActorList).
void ShowActorList(const char* windowName, Actor* speaker, Actor* other);
