#pragma once
// What an actor has to say: whether it can be talked to, whether it talks on by itself, and the topics it
// has for its partners, as the game's quest and dialog lists number them.

#include <cstdint>
#include <vector>

struct ActorTalk {
    // Read by every update of an actor with a mind (a talking actor does not think): first, beside the
    // pending flags that end the stats before it.
    uint8_t talkFlag = 0;
    uint8_t autoTalk = 0;
    std::vector<int32_t> dialogsA, dialogsB, questsA, questsB, questsC;

    // Forgets every topic; the flags stay.
    void ClearTopics() {
        for (std::vector<int32_t>* list : {&dialogsA, &dialogsB, &questsA, &questsB, &questsC}) list->clear();
    }
};
