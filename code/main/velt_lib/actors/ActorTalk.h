#pragma once
// What an actor has to say: whether it can be talked to, whether it talks on by itself, and the topics it
// has for its partners, as the game's quest and dialog lists number them.

#include <cstdint>
#include <vector>

struct ActorTalk {
    std::vector<int32_t> dialogsA, dialogsB, questsA, questsB, questsC;
    uint8_t autoTalk = 0;
    // Read by every update of an actor with a mind (a talking actor does not think): last, beside the
    // actor's mind and its own flags.
    uint8_t talkFlag = 0;

    // Forgets every topic; the flags stay.
    void ClearTopics() {
        for (std::vector<int32_t>* list : {&dialogsA, &dialogsB, &questsA, &questsB, &questsC}) list->clear();
    }
};
