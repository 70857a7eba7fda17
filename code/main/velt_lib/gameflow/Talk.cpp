#include "gameflow/Talk.h"

#include "gameflow/Dialogs.h"
#include "gameflow/Quests.h"
#include "location/Location.h"
#include "objects/GoList.h"

void CollectQuestTopics(const char* speaker, std::vector<int32_t>* complete, std::vector<int32_t>* running,
                        std::vector<int32_t>* offer) {
    quests.CollectFor(speaker, complete, running, offer);
}

void CollectDialogTopics(const char* speaker, const char* place, std::vector<int32_t>* read,
                         std::vector<int32_t>* unread) {
    dialogs.CollectFor(speaker, place, read, unread);
}

int QuestOutcome(int32_t quest) {
    const Quest* q = quests.At(quest);
    return q ? q->Outcome() : 0;
}

void QuestItemNames(int32_t quest, std::vector<std::string>* names) {
    const Quest* q = quests.At(quest);
    if (!q || !names) return;
    for (const QuestTask& task : q->tasks)
        if (task.kind == QuestTask::kBring) names->push_back(task.name);
}

void ShowQuestText(int32_t quest, Actor* speaker, Actor* partner, int how) {
    quests.ShowText(quests.At(quest), speaker, partner, how);
}

void MarkTasksWindow(int32_t quest, int mark, int flag) {
    if (Quest* q = quests.At(quest)) q->SetComplete(mark != 0, flag != 0);
}

void ShowDialogText(int32_t dialog, Actor* speaker, Actor* partner) {
    dialogs.ShowText(dialogs.At(dialog), speaker, partner);
}

void VisitForTalk(const char* location, std::vector<int32_t>* watched) {
    quests.OnVisit(location, watched);
    dialogs.OnVisit(location);
    if (currentLocation && currentLocation->Objects()) currentLocation->Objects()->RefreshTalkTopics();
}
