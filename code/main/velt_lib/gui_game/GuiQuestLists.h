#pragma once
// The lists of the game's talk: TASK_LIST (the hero's quests), DIALOG_LIST (one speaker's dialog topics) and
// DIALOG_FROM_LIST (the speakers the hero has heard). Each line is a copy of the list's "memoTmp" memo (no
// template, no line), optionally with a speaker's face as its in-picture. A quest or a dialog is kept as the
// key the game gave it and is never read by the GUI: choosing a line hands the key back to the game
// (guiHooks), which checks that it still holds it.

#include <string>

#include "gui_kit/GuiList.h"

class GuiMemo;

// A line of the list's template with the text; face: the face picture to put in its in-picture (when it has
// one and the face library has the image). inWindow: the line joins the window's object lists.
GuiMemo* AddTemplateLine(GuiList& list, const char* text, const char* face, bool inWindow);

class GuiTaskList : public GuiList {
public:
    struct Line : GuiListEntry {
        const void* quest = nullptr;
    };
    GuiTaskList() { kindFlags |= kGuiKindTaskList; }

    std::unique_ptr<GuiListEntry> NewEntry() override { return std::make_unique<Line>(); }
    void ActivateEntry(int index) override;

    // A line of the title's text (null: none); with the giver's face when asked.
    Line* AddQuest(const void* quest, const char* titleText, const char* giver, bool withPicture);
    bool RemoveQuest(const void* quest);
    Line* FindQuest(const void* quest) const;
    // The line's tags show their "red" pictures while the quest is complete.
    void MarkQuest(const void* quest, bool complete);
};

class GuiDialogList : public GuiList {
public:
    struct Line : GuiListEntry {
        const void* dialog = nullptr;
        bool ownLine = false;  // made by AddDialog; an entry the file's "field" made is the window's
    };
    GuiDialogList() { kindFlags |= kGuiKindDialogList; }
    ~GuiDialogList() override;

    // The lines it adds belong to no object list of the window: the list deletes them. An object its file
    // nests is in the window's lists, and the window deletes it.
    void Release() override;
    void Resize(int32_t screenWidth, int32_t screenHeight, int32_t designWidth, int32_t designHeight) override;
    std::unique_ptr<GuiListEntry> NewEntry() override { return std::make_unique<Line>(); }
    void ActivateEntry(int index) override;

    Line* AddDialog(const void* dialog, const char* titleText);

private:
    void DeleteLines();
};

class GuiDialogFromList : public GuiList {
public:
    struct Line : GuiListEntry {
        std::string name;
    };
    GuiDialogFromList() { kindFlags |= kGuiKindDialogFromList; }

    std::unique_ptr<GuiListEntry> NewEntry() override { return std::make_unique<Line>(); }
    // The speaker's dialog list window.
    void ActivateEntry(int index) override;

    // A line with the speaker's face and display name (the name when it has none).
    Line* AddSpeaker(const char* name);
    // None when a line of that name (any case) is there already.
    Line* AddSpeakerOnce(const char* name);
    Line* FindSpeaker(const char* name) const;
};
