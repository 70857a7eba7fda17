#pragma once
// Dialogs: the topics a non-player character can talk about. Each is a text file of its speaker, a text
// shown in "text_view", where and while it is offered, and a reward handed out at the first reading.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gameflow/Quests.h"

class Actor;

class Dialog {
public:
    // Clears the dialog and reads the file (a missing file or a missing value of a known key is fatal); the
    // opener serves the file when given.
    void Load(const char* file, const Parcon::FileOpener& opener = {});
    void Reload(const char* file = nullptr, const Parcon::FileOpener& opener = {});
    // True without a quest, or one the quest list does not know; else while that quest is active, taken and
    // not complete.
    bool QuestAllows() const;
    // Read by the hero: its speaker joins the speakers heard on the window "tasks" (once) when showOnList.
    void SetRead(bool flag);

    std::string name;  // the file it was loaded from
    std::string title, from, whereActive, whereDeactive, whereDo, txt, quest;
    std::unique_ptr<RewardItemSpec> item;
    bool deactivated = false, active = false, read = false;
    bool showOnList = true;
};

class DialogList : public NamedList<Dialog> {
public:
    // A new dialog loaded from the file and appended (with reload, the dialog of that name loads again).
    Dialog* Load(const char* file, bool reload, const Parcon::FileOpener& opener = {});
    // Every file the pattern names, in the order listed; when none does, the text as one file name.
    void AddDialogs(const char* pattern);

    // The active dialogs of the speaker (any case) not withdrawn, at the location (none: anywhere) and
    // allowed by their quest: read ones to readList, unread ones to unreadList; the count appended.
    int CollectFor(const char* speaker, const char* location, std::vector<int32_t>* readList,
                   std::vector<int32_t>* unreadList) const;
    void OnVisit(const char* location);
    // The dialogs bound to the quest are withdrawn while it is complete, failed or in glory.
    void OnQuestChanged(const Quest* quest);
    // Shows the dialog in "text_view" and marks it read; false without a dialog or a speaker name. The first
    // reading carries the reward, for an initiator.
    bool ShowText(Dialog* dialog, Actor* speaker, Actor* initiator);
    void ResetStates();
    void ReloadAll();

    // What a save keeps of a dialog: its flags, under its name.
    struct SavedState {
        std::string name;
        bool deactivated = false, active = false, read = false;
    };
    // The states of the named dialogs, sorted by name (any case).
    std::vector<SavedState> SavedStates() const;
    // The save's "dialogs" section: nothing without a named dialog. kept (when given) receives the states as
    // the text reads back.
    void WriteSaved(ParconWriter& writer, std::vector<SavedState>* kept = nullptr) const;
    // A "dialogs" section as read: sorted by the names as they read back.
    static std::vector<SavedState> ReadSaved(ParconCursor& list);
    // Each dialog with a saved state of its name (any case) gets it back; the others keep theirs.
    void RestoreSaved(const std::vector<SavedState>& states);
};
extern DialogList dialogs;

// The row of the dialogs' section of a save, "dialogs".
void RegisterDialogSection();
