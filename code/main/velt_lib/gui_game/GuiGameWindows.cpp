// The game's windows that the manager opens: the message window of a conversation (its text, caption,
// face and speech), the dialog and quest list windows of a speaker and a trader's service window.

#include <cstring>
#include <memory>
#include <string>

#include "graphics/ImageLibrary.h"
#include "gui/GuiManager.h"
#include "gui_game/GuiActorList.h"
#include "gui_kit/GuiButtonEx.h"
#include "gui_kit/GuiList.h"
#include "gui_kit/GuiMemo.h"
#include "objects/Object.h"

namespace {

// The untyped pointer must be the GuiMemo itself, since static_cast checks nothing;
// ShowMessageWindow passes its memo pointer alongside this function.
void ClearMemo(void* memo) { static_cast<GuiMemo*>(memo)->Clear(); }
void ClearList(void* list) { static_cast<GuiList*>(list)->Clear(); }

// The caption memo: its aligned picture replaced by a copy of the picture (margin 10), its text set.
void SetCaption(GuiWindow* window, const char* caption, const GuiImage* picture) {
    // A window without a "caption" memo is left as it is, so a caption is optional in the window's
    // GUI file.
    auto* memo = dynamic_cast<GuiMemo*>(window->FindObject("caption", kGuiKindMemo));
    if (!memo) return;
    // The old picture goes first, so a caller that passes no picture ends with none.
    memo->SetInnerImage(nullptr);
    if (picture) {
        auto copy = std::make_unique<GuiAlignedImage>();
        copy->CopyFrom(*picture);
        // CopyFrom is given a plain GuiImage, so the alignment is carried over separately; a
        // source that is not an aligned image leaves the copy's default.
        if (const auto* aligned = dynamic_cast<const GuiAlignedImage*>(picture)) copy->align = aligned->align;
        copy->margin = 10.0f;
        copy->alpha = 255;
        memo->SetInnerImage(std::move(copy));
        // The move has emptied the local pointer, so from here the picture is reached through the
        // memo that now holds it.
        memo->InnerImage()->SelectDef(window->ScreenWidth(), window->ScreenHeight(), window);
        memo->AlignImgIn();
    }
    // A caption without a picture is set too: the window must not keep the last speaker's.
    memo->SetText(caption ? caption : "", 0, true);
}

}  // namespace

// The caller owns the picture. SetCaption works on a copy, so the original may be dropped as soon
// as it returns.
std::unique_ptr<GuiImage> MakeFacePicture(const char* speakerName) {
    if (!speakerName) return nullptr;
    return faceImages.CreateAlignedGuiImage(speakerName, 32, 32, 1024, 768);
}

// Caption and text are filled in before the window is shown, the speech after. A window that is
// unknown or already visible gives null before anything in it is touched, so an open conversation
// keeps its content.
GuiWindow* GuiManager::ShowMessageWindow(const char* windowName, const char* textFile, const char* caption,
                                         const GuiImage* captionPicture, bool withSound) {
    GuiWindow* window = FindWindow(windowName);
    if (!window || window->IsVisible()) return nullptr;
    SetCaption(window, caption, captionPicture);
    auto* memo = dynamic_cast<GuiMemo*>(window->FindObject("memo", kGuiKindMemo));
    if (memo) {
        // Without a text file the memo is emptied, or it would show the text left from an earlier
        // call.
        if (textFile)
            memo->LoadFile(textFile);
        else
            memo->Clear();
    }
    // The clearing function and its memo go together: a window without a memo passes null for
    // both.
    if (!ShowWindow(window, true, true, true, memo ? ClearMemo : nullptr, memo)) return nullptr;
    // The show's handlers may have hidden or deleted the window.
    if (window->Manager() != this || !window->IsVisible()) return nullptr;
    // The speech starts only once the window is known to be still open, so a conversation closed
    // by its own handlers stays silent.
    if (auto* sound = dynamic_cast<GuiButtonSound*>(window->FindObject("bSound", kGuiKindButtonSound))) {
        std::string speech;
        if (withSound && textFile) {
            speech = textFile;
            const size_t dot = speech.find_last_of('.');
            const size_t slash = speech.find_last_of("\\/");
            // Only a dot after the last slash starts an extension: "talk/anna.txt" becomes
            // "talk/anna.wav", while "part.2/anna" keeps its dot and becomes "part.2/anna.wav".
            if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) speech.erase(dot);
            speech += ".wav";
        }
        if (!speech.empty() && sound->SetSoundFileChecked(speech.c_str())) {
            sound->SetVisible(true);
            sound->Play();
        } else {
            // With no speech wanted or none accepted, the button loses its old file and is hidden,
            // so it cannot replay the previous speaker.
            sound->SetSoundFile(nullptr);
            sound->SetVisible(false);
        }
    }
    return window;
}

GuiWindow* GuiManager::ShowSpeakerList(const char* windowName, const char* speakerName, const char* caption,
                                       const GuiImage* captionPicture, bool quests) {
    GuiWindow* window = FindWindow(windowName);
    if (!window || window->IsVisible()) return nullptr;
    // Only a null caption is replaced by a made one; an empty string counts as given and leaves
    // the caption blank.
    const std::string made = caption  ? std::string(caption)
                             : quests ? SpeakerListCaption("c.quests", "c.questsFrom", speakerName)
                                      : SpeakerListCaption("c.dialogs", "c.dialogsFrom", speakerName);
    SetCaption(window, made.c_str(), captionPicture);
    auto* list = dynamic_cast<GuiList*>(window->FindObject("list", quests ? kGuiKindTaskList : kGuiKindDialogList));
    if (list) {
        list->Clear();
        // With no hook set or no speaker name the list stays empty, and the window is still shown.
        if (guiHooks.fillSpeakerList && speakerName) guiHooks.fillSpeakerList(list, speakerName, quests);
        // The first row is selected only if there is one; index 0 does not exist in an empty list.
        if (list->Count() > 0) list->SelectIndex(0);
    }
    if (!ShowWindow(window, true, true, true, list ? ClearList : nullptr, list)) return nullptr;
    return window;
}

GuiWindow* GuiManager::ShowDialogList(const char* windowName, const char* speakerName, const char* caption,
                                      const GuiImage* captionPicture) {
    return ShowSpeakerList(windowName, speakerName, caption, captionPicture, false);
}

GuiWindow* GuiManager::ShowQuestList(const char* windowName, const char* speakerName, const char* caption,
                                     const GuiImage* captionPicture) {
    return ShowSpeakerList(windowName, speakerName, caption, captionPicture, true);
}

GuiWindow* GuiManager::ShowActorList(const char* windowName, Actor* npc, Actor* other) {
    if (!windowName || !npc) return nullptr;
    GuiWindow* window = FindWindow(windowName);
    // Checked before the docked panels are hidden, so a call that opens nothing does not close the
    // player's panels.
    if (window && window->IsVisible()) return nullptr;
    if (!window) return nullptr;
    HideDocked(kGuiDockLeft | kGuiDockRight, false);
    // The window's handlers of the hide above may have deleted it.
    window = FindWindow(windowName);
    if (!window || window->IsVisible()) return nullptr;
    const std::unique_ptr<GuiImage> face = MakeFacePicture(npc->name);
    // The speaker's display name, or no caption text: code names are not for the player.
    SetCaption(window, GetObjectDisplayName(npc->name), face.get());
    auto* list = dynamic_cast<GuiActorList*>(window->FindObject("list", kGuiKindActorList));
    // Unlike ShowSpeakerList, a missing list or a failed Fill keeps the window closed.
    if (!list || !list->Fill(npc, other)) return nullptr;
    if (!ShowWindow(window, true, true, true, list ? ClearList : nullptr, list)) return nullptr;
    return window;
}
