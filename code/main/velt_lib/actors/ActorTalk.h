#pragma once
// What an actor has to say: whether it can be talked to, whether it talks on by itself, and the topics it
// has for its partners, as the game's quest and dialog lists number them.

#include <cstdint>
#include <vector>

#include "actors/ActorOwner.h"

class Actor;

class ActorTalk {
public:
    // The topic lists: the speaker's quests (every one, the taken ones still running, those to offer or hand
    // in now) and its dialogs (the read ones, the unread ones to say now).
    enum Topic { kQuestsAll, kQuestsOpen, kQuestsNow, kDialogsRead, kDialogsNow };

    // The owner speaks to the partner: a quest or dialog with something to say now, else the service list
    // or, with autoTalk and flag, the first dialog. Answers true.
    bool Talk(Actor* partner, bool flag);
    // What the quest and dialog windows call as they close (after handing their reward over): the speaker
    // talks on.
    static void ContinueConversation(Actor* speaker, Actor* partner);

    // The lists filled again for the speaker at the place (by the game's quest and dialog lists); answers
    // whether there is something to say now.
    bool Collect(const char* speaker, const char* place);
    // One topic more on its list; one to say now gives the actor something to say.
    void AddTopic(Topic list, int32_t id);
    // Forgets every topic; the flags stay.
    void ClearTopics() {
        for (std::vector<int32_t>* list : {&dialogsA, &dialogsB, &questsA, &questsB, &questsC}) list->clear();
    }

    // A quest to offer or hand in, or an unread dialog, was found when the lists were last collected.
    bool SomethingToSay() const { return talkFlag != 0; }
    // A quest to offer or hand in now.
    bool QuestToSay() const { return !questsC.empty(); }
    // A dialog not read yet: something new to say.
    bool DialogToSay() const { return !dialogsB.empty(); }
    // Something to say now, a dialog read before or a quest still running: the actor has topics to talk of.
    bool HasTopics() const { return talkFlag || !dialogsA.empty() || !questsB.empty(); }
    // Any quest or any dialog at all (the services the actor list offers).
    bool HasQuests() const { return !questsA.empty() || !questsB.empty() || !questsC.empty(); }
    bool HasDialogs() const { return !dialogsA.empty() || !dialogsB.empty(); }
    // Talking on by itself (the definition's "autoTalk").
    bool AutoTalk() const { return autoTalk != 0; }
    void SetAutoTalk(bool on) { autoTalk = on ? 1 : 0; }

    // The link to the owning actor, for the behaviour above (not with a part made alone).
    void Bind(Actor* actor) { owner.Bind(actor); }

private:
    ActorOwner owner;
    std::vector<int32_t> dialogsA, dialogsB, questsA, questsB, questsC;
    uint8_t autoTalk = 0;
    // Read by every update of an actor with a mind (a talking actor does not think): last, beside the
    // actor's mind and its own flags.
    uint8_t talkFlag = 0;
};
