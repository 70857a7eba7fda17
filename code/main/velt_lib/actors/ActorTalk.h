#pragma once
// What an actor has to say: whether it can be talked to, whether it talks on by itself, and the topics it
// has for its partners, as the game's quest and dialog lists number them.

#include <cstdint>
#include <vector>

#include "actors/ActorOwner.h"

class Actor;

struct ActorTalk {
    // The link to the owning actor, for the behaviour below (not with a part made alone).
    ActorOwner owner;
    std::vector<int32_t> dialogsA, dialogsB, questsA, questsB, questsC;
    uint8_t autoTalk = 0;
    // Read by every update of an actor with a mind (a talking actor does not think): last, beside the
    // actor's mind and its own flags.
    uint8_t talkFlag = 0;

    // The owner speaks to the partner: a quest or dialog with something to say now, else the service list
    // or, with autoTalk and flag, the first dialog. Answers true.
    bool Talk(Actor* partner, bool flag);
    // What the quest and dialog windows call as they close (after handing their reward over): the speaker
    // talks on.
    static void ContinueConversation(Actor* speaker, Actor* partner);

    // Forgets every topic; the flags stay.
    void ClearTopics() {
        for (std::vector<int32_t>* list : {&dialogsA, &dialogsB, &questsA, &questsB, &questsC}) list->clear();
    }
};
