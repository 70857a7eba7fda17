#pragma once
// Quests: what the non-player characters ask of the hero. Each quest is a text file of its giver, texts and
// tasks, loaded by the scripts; the list answers the givers' talk topics and shows a quest's texts in the
// message window "text_view" (recorded in the GUI's least form), which talks on as it closes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Parcon.h"
#include "gameflow/NamedList.h"
#include "script/GuiHandler.h"

class Actor;
class ParconWriter;

// The reward item a quest or dialog hands out: made by the item generator at the game's progress.
struct RewardItemSpec {
    uint32_t type = 0;
    float maxFactor = 0, progressMod = 0, progressDisp = 0;
    std::string file;

    // The keys of an "item" list.
    void Load(ParconCursor& values);
    // A new item, whole, identified and fully charged, made for the location (the current one when none is
    // given) and in no list; null when none can be made.
    class Item* Generate(float progress, class LocationView* where = nullptr) const;
    // Generated at the game's progress, placed at the actor and picked up (dropped there when the actor cannot
    // take it); false when no item was made.
    bool GiveTo(Actor* actor) const;
};

struct QuestTask {
    enum Kind { kBring, kKill, kKillAll, kKillAny };
    Kind kind = kBring;
    std::string name;  // BRING: the item; KILL: the victim
    uint32_t kinds = 0;
    std::string area;
    bool done = false;
};

class Quest {
public:
    // Clears the quest and reads the file (a missing file or a missing value of a known key is fatal); the
    // opener serves the file when given (generated text, tests), else the game's folders.
    void Load(const char* file, const Parcon::FileOpener& opener = {});
    // Its own file again (or another), from a copy of the name.
    void Reload(const char* file = nullptr, const Parcon::FileOpener& opener = {});
    // Every task not done; the five state bytes false.
    void Reset();
    // The giver's talk topics and the dialogs bound to the quest follow the change when refresh is set.
    void SetTaken(bool flag, bool refresh);
    void SetComplete(bool flag, bool refresh);
    // A death weighed against the kill tasks not yet done, then against the kill fail conditions: glory when
    // every kill task is done, failure when a condition is. True when the quest is settled for the one who
    // watches it (complete, failed or in glory, now or before).
    bool OnKill(const class GameObject* victim);
    // An item of that name moved into or out of the hero's pack (null: any): the BRING tasks follow what the
    // hero carries, so glory (and failure) come and go with the items until the quest is handed in. True
    // when the quest is settled.
    bool OnItem(const char* item);
    // Removes every carried item named by a BRING task (all of each name); true when any went.
    bool TakeItems(Actor* actor) const;
    // The glory message on the HUD (when the language has it), then the onGlory handler; no state changes.
    void Glory() const;
    // The onFail handler; no state changes.
    void Fail() const;
    // The text of index 0 (task), 1 (glory) or 2 (failed); empty when absent.
    const std::string& Text(int index) const;
    // Running: 0; in glory: 1; failed: 2.
    int Outcome() const { return glory ? 1 : failed ? 2 : 0; }

    std::string name;  // the file it was loaded from
    std::string title, from, whereActive, whereDo, taskTxt, gloryTxt, failTxt, gloryMsg;
    // Called as GUI handlers are: a name that is no script function is forgotten; an error stops the scripts.
    mutable GuiHandler onGlory, onFail;
    std::string onComplete;
    std::vector<QuestTask> tasks, fails;
    std::unique_ptr<RewardItemSpec> item;
    bool active = false, taken = false, complete = false, failed = false, glory = false;
    bool showOnList = true;
};

class QuestList : public NamedList<Quest> {
public:
    // A new quest loaded from the file and appended; its index.
    int32_t Add(const char* file, const Parcon::FileOpener& opener = {});
    // The pattern (one integer conversion) formatted with first..last, each added.
    void AddNumbered(const char* pattern, int first, int last);

    // Quests that are not complete become active by the visit (no whereActive, or whereActive or whereDo
    // naming the location); watched gets the active ones that are not complete.
    void OnVisit(const char* location, std::vector<int32_t>* watched = nullptr);
    // The active quests the speaker gives (any case): complete ones, taken ones still running, and the rest
    // (to offer, or to hand in). A list is filled only when given; the count of indexes appended.
    int CollectFor(const char* speaker, std::vector<int32_t>* completeList, std::vector<int32_t>* runningList,
                   std::vector<int32_t>* offerList) const;
    // Shows the text of the index in "text_view"; false when there is none to show. The glory text carries
    // the reward once, for an initiator. A quest shown becomes taken. With a speaker the closing window has
    // the speaker talk on to the initiator.
    bool ShowText(Quest* quest, Actor* speaker, Actor* initiator, int index);
    void ResetStates();
    void ReloadAll();
    // The first active quest, not complete, with a task to bring an item of that name (any case); null when none.
    const Quest* QuestOfItem(const char* itemName) const;
    // The quest's localised title, or its name when the language has none.
    static std::string TitleOf(const Quest& quest);

    // What a save keeps of a quest: its flags, under its name.
    struct SavedState {
        std::string name;
        bool active = false, taken = false, complete = false, failed = false, glory = false;
    };
    // The states of the named quests, sorted by name (any case).
    std::vector<SavedState> SavedStates() const;
    // The save's "quests" section: nothing without a named quest. kept (when given) receives the states as the
    // text reads back.
    void WriteSaved(ParconWriter& writer, std::vector<SavedState>* kept = nullptr) const;
    // A "quests" section as read: sorted by the names as they read back.
    static std::vector<SavedState> ReadSaved(ParconCursor& list);
    // Each quest with a saved state of its name (any case) gets it back; the others keep theirs.
    void RestoreSaved(const std::vector<SavedState>& states);
};
extern QuestList quests;

// The row of the quests' section of a save, "quests".
void RegisterQuestSection();

// A talk window's close: the reward (when any) to the initiator, then the speaker talks on, when both are
// alive in the current location. Copies what it needs; the actors are found again by their ids.
class GuiWindow;
void CloseIntoConversation(GuiWindow* window, Actor* speaker, Actor* initiator, std::unique_ptr<RewardItemSpec> reward);
// The speaker's face, the localised title and the text file of the language in "text_view"; null when no
// window could be shown.
GuiWindow* ShowTalkWindow(const std::string& from, const std::string& title, const std::string& textFile);
