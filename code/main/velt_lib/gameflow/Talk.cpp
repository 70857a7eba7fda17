/*
 * Passes what the actors' talk and the GUI ask on to the shared quest and dialog lists. Talk works
 * with indexes: collecting fills vectors with them, and the later calls look each one up again
 * through At. The GUI's lists carry the address of a quest or dialog as the key of a line, and a
 * chosen key is matched against the lists before its entry is used.
 */
#include "gameflow/Talk.h"

#include "foundation/Local.h"
#include "gameflow/Dialogs.h"
#include "gameflow/Quests.h"
#include "gui/GuiManager.h"
#include "gui_game/GuiQuestLists.h"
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
    // An index without a quest gives 0, the same answer as a quest with neither outcome.
    const Quest* q = quests.At(quest);
    return q ? q->Outcome() : 0;
}

bool TakeQuestItems(int32_t quest, Actor* from) {
    const Quest* q = quests.At(quest);
    return q && q->TakeItems(from);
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
    // Comes after both OnVisit calls, so the objects look for topics once the quests and dialogs
    // have taken in the visit.
    if (CurrentLocation() && CurrentLocation()->Objects()) CurrentLocation()->Objects()->RefreshTalkTopics();
}

// ---- the GUI's talk lists ----

void AddTaskLine(GuiTaskList& list, const Quest& quest, bool withPicture) {
    // An untitled quest passes a null title, with no lookup in the text table.
    const char* title = quest.title.empty() ? nullptr : localTable.Get(quest.title.c_str(), true);
    list.AddQuest(&quest, title, quest.from.c_str(), withPicture);
}

void FillSpeakerList(GuiList* list, const char* speaker, bool questList) {
    std::vector<int32_t> found;
    // The list's real type and questList have to agree; on a mismatch, or a null list, nothing is
    // added.
    if (auto* tasks = dynamic_cast<GuiTaskList*>(list); tasks && questList) {
        // One list for the three kinds keeps the quests' own order.
        quests.CollectFor(speaker, &found, &found, &found);
        for (const int32_t index : found)
            if (const Quest* quest = quests.At(index)) AddTaskLine(*tasks, *quest, false);
    } else if (auto* topics = dynamic_cast<GuiDialogList*>(list); topics && !questList) {
        const char* here = CurrentLocation() ? CurrentLocation()->GetName() : nullptr;
        dialogs.CollectFor(speaker, here, &found, &found);
        for (const int32_t index : found) {
            const Dialog* dialog = dialogs.At(index);
            if (!dialog) continue;
            const char* title = dialog->title.empty() ? nullptr : localTable.Get(dialog->title.c_str(), true);
            topics->AddDialog(dialog, title);
        }
    }
}

void ChooseQuestLine(const void* key) {
    // The key is compared, never read, until the list is known to hold it.
    for (int i = 0; i < quests.Count(); ++i) {
        Quest* quest = quests.At(i);
        if (quest != key) continue;
        // A complete quest still ends the search, only without a text.
        if (!quest->complete) quests.ShowText(quest, nullptr, nullptr, 0);
        return;
    }
}

// Compares addresses as ChooseQuestLine does; the dialog is then read through the list's own
// pointer, not through key.
void ChooseDialogLine(const void* key) {
    for (int i = 0; i < dialogs.Count(); ++i) {
        Dialog* dialog = dialogs.At(i);
        if (dialog != key) continue;
        if (!dialog->txt.empty()) dialogs.ShowText(dialog, nullptr, nullptr);
        return;
    }
}

GuiTaskList* TasksWindowQuests() {
    // The cast gives null both for an absent object and for one of another type, so callers test
    // one result.
    return dynamic_cast<GuiTaskList*>(gui.FindObject("tasks", "tasks", kGuiKindTaskList));
}

GuiDialogFromList* TasksWindowSpeakers() {
    return dynamic_cast<GuiDialogFromList*>(gui.FindObject("tasks", "dialogs", kGuiKindDialogFromList));
}

void ClearTasksWindow() {
    // Each list is looked up and tested on its own, so a missing one does not keep the other from
    // being emptied.
    if (GuiTaskList* list = TasksWindowQuests()) list->Clear();
    if (GuiDialogFromList* list = TasksWindowSpeakers()) list->Clear();
}
