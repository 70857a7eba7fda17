#pragma once
// What the actors' talk asks of the quests and dialogs: the shell hands these to actorGameHooks. Quests and
// dialogs are named by their index in their list.

#include <cstdint>
#include <string>
#include <vector>

class Actor;

// The speaker's quests: complete, running, and those to offer or hand in.
void CollectQuestTopics(const char* speaker, std::vector<int32_t>* complete, std::vector<int32_t>* running,
                        std::vector<int32_t>* offer);
// The speaker's dialogs at the place: read and unread.
void CollectDialogTopics(const char* speaker, const char* place, std::vector<int32_t>* read,
                         std::vector<int32_t>* unread);
// 1 in glory, 2 failed, else 0.
int QuestOutcome(int32_t quest);
// The quest handed in takes from the actor every item its BRING tasks ask for (Quest::TakeItems).
bool TakeQuestItems(int32_t quest, Actor* from);
void ShowQuestText(int32_t quest, Actor* speaker, Actor* partner, int how);
// The quest handed in: it becomes complete.
void MarkTasksWindow(int32_t quest, int mark, int flag);
void ShowDialogText(int32_t dialog, Actor* speaker, Actor* partner);
// The quests and dialogs hear of the visit, and the location's objects look for new topics; watched (when
// given) gets the quests active there and not complete.
void VisitForTalk(const char* location, std::vector<int32_t>* watched = nullptr);

// ---- the GUI's talk lists (guiHooks) ----
class GuiList;
class GuiTaskList;
class GuiDialogFromList;
class Quest;
// The speaker's quests (TASK_LIST) or the dialogs offered here (DIALOG_LIST), in list order.
void FillSpeakerList(GuiList* list, const char* speaker, bool questList);
// A chosen line: the quest's task text unless it is complete; the dialog's text when it has one. Nothing for
// a quest or dialog the lists no longer hold.
void ChooseQuestLine(const void* quest);
void ChooseDialogLine(const void* dialog);
// The window "tasks": its quest list "tasks" and its list of speakers heard "dialogs"; null when absent.
GuiTaskList* TasksWindowQuests();
GuiDialogFromList* TasksWindowSpeakers();
// The quest's line on the "tasks" list, with the giver's face (added once).
void AddTaskLine(GuiTaskList& list, const Quest& quest, bool withPicture);
// A new or loaded game: both lists of the window "tasks" emptied.
void ClearTasksWindow();
