// Actor and its talk part. What an actor has to say to its partner comes from the game's quest and dialog lists,
// collected for the actor's name and its location; the text windows they open call back as they close, and
// the actor then talks on.

#include <string>
#include <vector>

#include "actors/Actor.h"
#include "actors/ActorsHooks.h"
#include "graphics/DisplayMode.h"
#include "graphics/ImageLibrary.h"
#include "location/Location.h"

namespace {

constexpr int kDockedTalkEdges = 5;  // the docked windows a conversation hides: left and right
constexpr float kTalkMarkerSize = 10;

}  // namespace

bool Actor::RefreshTalkTopics() {
    const auto* where = dynamic_cast<const Location*>(location);
    return talk.Collect(name, where ? where->Name().c_str() : "");
}

void Actor::OnEnterLocation(const char* locationName) {
    MovingObject::OnEnterLocation(locationName);
    RegisterPanels();
    // A body stays dead: going idle would take its death away.
    if (!IsDead()) GoIdle(0.2f, true, false, false);
}

void Actor::RenderObject(int pass, uint32_t tint) {
    MovingObject::RenderObject(pass, tint);
    if (pass <= 0 || !talk.SomethingToSay() || !renderDevice) return;
    // The balloon stands on the top of the actor's box.
    Vector3 boxMin, boxMax;
    GetBounds(&boxMin, &boxMax);
    const Vector3 at = GetPosition() + Vector3{0, boxMax.y - boxMin.y, 0};
    balloonImages.Draw(talk.QuestToSay() ? "quest" : "dialog", at, kTalkMarkerSize, kTalkMarkerSize);
}

// ---- the talk part: the owning actor speaks ----

bool ActorTalk::Collect(const char* speaker, const char* place) {
    ClearTopics();
    if (actorGameHooks.collectQuests) actorGameHooks.collectQuests(speaker, &questsA, &questsB, &questsC);
    if (actorGameHooks.collectDialogs) actorGameHooks.collectDialogs(speaker, place, &dialogsA, &dialogsB);
    talkFlag = !questsC.empty() || !dialogsB.empty() ? 1 : 0;
    if (actorGameHooks.talkTopicsChanged) actorGameHooks.talkTopicsChanged();
    return talkFlag != 0;
}

void ActorTalk::AddTopic(Topic list, int32_t id) {
    std::vector<int32_t>* lists[] = {&questsA, &questsB, &questsC, &dialogsA, &dialogsB};
    lists[list]->push_back(id);
    if (list == kQuestsNow || list == kDialogsNow) talkFlag = 1;
}

bool ActorTalk::Talk(Actor* partner, bool flag) {
    Actor& self = *owner;
    if (self.RefreshTalkTopics()) {
        if (guiPanelHooks.hideDockedAtEdges) guiPanelHooks.hideDockedAtEdges(kDockedTalkEdges);
        if (!questsC.empty()) {
            const int32_t quest = questsC.front();
            const int how = actorGameHooks.questState ? actorGameHooks.questState(quest) : 0;
            if (how == 1 || how == 2) {
                // A quest that ended takes what its tasks asked for from the partner: every one of each name.
                if (partner && actorGameHooks.takeQuestItems) actorGameHooks.takeQuestItems(quest, partner);
                if (actorGameHooks.showQuestText) actorGameHooks.showQuestText(quest, &self, partner, how);
                if (actorGameHooks.markTasksWindow) actorGameHooks.markTasksWindow(quest, 1, 1);
            } else if (actorGameHooks.showQuestText) {
                actorGameHooks.showQuestText(quest, &self, partner, 0);
            }
        } else if (actorGameHooks.showDialogText) {
            actorGameHooks.showDialogText(dialogsB.front(), &self, partner);
        }
    } else if (self.CanTalk()) {
        if (!autoTalk) {
            if (actorGameHooks.showActorList) actorGameHooks.showActorList("actor_list", &self, partner);
        } else if (flag && !dialogsA.empty() && actorGameHooks.showDialogText) {
            actorGameHooks.showDialogText(dialogsA.front(), &self, partner);
        }
    }
    return true;
}

void ActorTalk::ContinueConversation(Actor* speaker, Actor* partner) {
    if (!speaker) return;
    speaker->TalkState().Talk(partner, false);
}
