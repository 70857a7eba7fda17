#pragma once
// The GUI manager: the one owner of every window. It creates windows by class from GUI files, keeps the
// templates, shows and hides windows with docking, view margins and a modal chain, calls each window's
// close callback at its next show or hide, gives the mouse to the topmost window and draws the windows
// over the scene by render level. Scripts may create, show, hide or delete windows from inside any event
// the manager runs: while an update, an event, a close callback or a visibility handler runs, deletions
// wait in the delete queue, emptied when the outermost of them ends.
//
// The game's panels that no window draws (GuiDockedPanel) are kept in a list of their own.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/Math3D.h"
#include "gui/GuiHooks.h"
#include "gui/GuiWindow.h"
#include "gui_kit/GuiContainer.h"

class Actor;
class GameObject;
class GuiInputFrame;
class GuiObject;
class GuiMemo;
class Hero;

// A new window of one class.
using GuiWindowMaker = GuiWindow* (*)();

// What the manager keeps a window of a class for, besides listing it.
enum class GuiWindowRole : uint8_t {
    kNone,
    kDefectiveItems,  // the warnings of the hero's failing items
    kTalkAlert,       // the mark of an actor waiting to talk
};

// The window classes of their own, chosen by name as the factory chooses controls: the manager's own fill
// their rows here; the game's windows fill theirs (SetGuiWindowClassMaker) once, at start-up, before any
// window is made. A new window class is its own files plus one row.
struct GuiWindowClassRow {
    const char* name;     // compared without regard to case
    GuiWindowMaker make;  // null: not built yet
    GuiWindowRole role;
};

// The maker of a window class's rows.
template <class T>
GuiWindow* MakeGuiWindow() {
    return new T();
}

// Every window class of its own, in the order they are tried.
const GuiWindowClassRow* GuiWindowClassTable(int* count);

// The row of the window class; null for any other class, a class not built yet, or none: such a window is
// a plain GuiWindow.
const GuiWindowClassRow* FindGuiWindowClass(std::string_view className);

// The row of the class (any case) made by make from now on; false, with nothing changed, for a name the
// table does not hold.
bool SetGuiWindowClassMaker(const char* className, GuiWindowMaker make);

// The names of those classes, as AddGUI may name them (any case).
std::vector<std::string> GuiWindowClassNames();

// A panel of the game that no window draws (gui_game/GuiPanels.h): the manager shows and hides it beside its
// windows, by the edge it is docked at, and hides the panels linked with it along with it.
class GuiDockedPanel {
public:
    // 1 left, 2 top, 4 right, 8 bottom; 0 undocked.
    virtual uint32_t PanelDockEdge() const = 0;
    virtual void SetPanelShown(bool shown) = 0;
    // The panels hidden together with this one.
    virtual std::vector<GuiDockedPanel*> PanelLinks() const = 0;

protected:
    virtual ~GuiDockedPanel() = default;
};

// The window last named to the GUI script functions and the memo that receives script text; the manager
// clears both when what they name goes.
extern GuiWindow* guiActiveWindow;
inline void SetGuiActiveWindow(GuiWindow* window) { guiActiveWindow = window; }
extern GuiObject* guiActiveMemo;

// What the windows' update used of the pass's input. It spent what it used on the frame: the game, which
// hears the frame after the windows, does not hear it again.
struct GuiUse {
    bool point = false;  // a window, or the pictures dragged, took the point under the mouse
    bool keys = false;   // a key held or struck at the start was spent (a shortcut fired, a modal window)
};

class GuiManager final : public GuiServices {
public:
    // The one named gui offers its services to every object (guiServices).
    GuiManager();
    ~GuiManager() override;
    GuiManager(const GuiManager&) = delete;
    GuiManager& operator=(const GuiManager&) = delete;

    // While one lives, window deletions are queued; the outermost one empties the queue as it ends.
    class Busy {
    public:
        explicit Busy(GuiManager& manager);
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        GuiManager& manager;
    };

    // ---- windows ----
    // A window of the class (or the text after the first '.' of the file name), loaded from the file,
    // named after the file when it gave no name, and registered. A missing file is fatal (the parser's).
    GuiWindow* CreateWindow(const char* fileName, const char* className, bool asTemplate);
    // Into the active windows (sorted by name, any case) or the templates; the window gets this manager.
    void RegisterWindow(GuiWindow* window, bool asTemplate);
    // An active window by name, any case; the last one found is tried first, for an exact match only.
    GuiWindow* FindWindow(const char* name);
    GuiWindow* FindTemplate(const char* name) const;
    // A copy of the template's display settings, objects read again from nothing: a new active window of
    // newName (the template's name when null), or target, given the template's look, registered in its place
    // (the manager then owns it); null without such a template (target is then left as it was).
    GuiWindow* InstantiateTemplate(const char* templateName, const char* newName, GuiWindow* target = nullptr);
    GuiObject* FindObject(const char* windowName, const char* objectName, uint32_t kindMask);
    // False (nothing changed) for null, a window already in that state, or one whose CanShow refuses.
    bool ShowWindow(GuiWindow* window, bool show, bool modal = false, bool render = true,
                    void (*closeCallback)(void*) = nullptr, void* closeData = nullptr,
                    void (*closeRelease)(void*) = nullptr);
    bool ShowWindowByName(const char* name, bool show, bool modal = false, bool render = true) override;
    // Hides the visible windows (not alwaysVisible) and panels docked at the edge: equal to it (exact) or
    // sharing a bit (not exact; nothing for edge 0).
    void HideDocked(uint32_t edge, bool exact);
    // Out of the lists and hidden without its callback; not deleted.
    void RemoveWindow(GuiWindow* window);
    // Deleted at once, or queued while an event runs; out of the manager first.
    void DeleteWindow(GuiWindow* window);
    // Every window hidden without events' callbacks, deleteOnClose windows deleted, margins reset.
    void HideAll();
    // Every window and template deleted (queued while an event runs); no callback is called.
    void Clear();
    // Every visible window, top down, tells its handlers it is visible.
    void RefireVisibility();
    // Everything follows a new render-device size.
    void ResizeToScreen();
    // Once per game frame, with the frame's input: the mouse edges, the windows top down (the topmost takes
    // the mouse and spends its point; a modal window spends every key; a shortcut that fires spends its
    // key), the item input, the delete queue. Answers what it used.
    GuiUse Update(const GuiInputFrame& input);
    // The visible windows by render level, then the dragged item pictures.
    void Render();
    void UpdateModalFlag();
    const std::vector<GuiWindow*>& Windows() const { return windows; }
    const std::vector<GuiWindow*>& VisibleWindows() const { return visibleWindows; }
    size_t QueuedDeletions() const { return deleteQueue.size(); }
    GuiWindow* ModalTop() const { return pModalTop; }

    // ---- the game's windows ----
    // The conversation window: caption (with a copy of the picture), the text file in "memo", the speech
    // (the text file's name with "wav") on "bSound" when asked for and there; shown modal. Null when the
    // window is missing, visible or refused.
    GuiWindow* ShowMessageWindow(const char* windowName, const char* textFile, const char* caption,
                                 const GuiImage* captionPicture, bool withSound);
    // A speaker's dialog or quest list window, captioned after the speaker when no caption is given.
    GuiWindow* ShowDialogList(const char* windowName, const char* speakerName, const char* caption,
                              const GuiImage* captionPicture);
    GuiWindow* ShowQuestList(const char* windowName, const char* speakerName, const char* caption,
                             const GuiImage* captionPicture);
    // The trader's services: the windows at the left and right edges hidden, the services listed, the
    // window captioned with the speaker's face and name and shown. Null when there is nothing to offer.
    GuiWindow* ShowActorList(const char* windowName, Actor* npc, Actor* other);

    // ---- the cursor window ----
    void LoadCursors(const char* fileName);
    // Shows the named picture of the cursor window (every other one hidden).
    void SetCursor(const char* name);
    // Hides every cursor picture: for null always, for a name when the set has a picture of that name.
    void HideCursor(const char* name);
    // The hint memo's text replaced, or added to; nothing without a hint memo.
    void SetHint(const char* text, uint32_t color, int flag) override;
    void AddHint(const char* text, uint32_t color, int flag);
    void SetHintMemo(GuiMemo* memo) override { pHintMemo = memo; }
    GuiMemo* HintMemo() const { return pHintMemo; }
    // guiActiveMemo = the object of that window when it is a MEMO, else none.
    void SetActiveMemo(const char* windowName, const char* objectName);
    void AddNewLevelButton(GuiObject* button) override;
    const std::vector<GuiObject*>& NewLevelButtons() const { return newLevelButtons; }
    // The item's picture onto the drag window, centred on pixel (x, y); false (the item not taken) for an
    // object that is not an item or has no picture.
    bool LiftItem(GameObject* item, int x, int y);
    void Init();
    bool DraggingItem() const { return GetDraggedPicture() != nullptr || !dragWindow.ItemObjects().empty(); }
    void RenderCursorWindow();

    // ---- the hero's panels and the shop ----
    void RegisterWindow(GuiDockedPanel* panel);
    void RemoveWindow(GuiDockedPanel* panel);
    bool IsRegistered(const GuiDockedPanel* panel) const;
    bool ShowWindow(GuiDockedPanel* panel, bool show);
    const std::vector<GuiDockedPanel*>& VisiblePanels() const { return visiblePanels; }

    // ---- what GUI objects ask of the manager (besides the services, gui_kit/GuiContainer.h) ----
    // Edges pushed in without the mouse: the objects hear them until the next Update reads the mouse's.
    void InjectMouseEdges(uint32_t edges) { mouseEdges = edges; }
    // The picture taken up to be dragged (null: none); forgotten when it goes.
    void DragPicture(GuiObject* picture) { draggedPicture = picture; }
    // The HUD lists that objects join by their keys; refreshed from the hero.
    void AddHudObject(HudList list, GuiObject* object) override;
    const std::vector<GuiObject*>& HudObjects(HudList list) const { return hudObjects[static_cast<int>(list)]; }
    // An object that goes leaves every list and pointer of the manager.
    void ForgetObject(const GuiObject* object);
    void ObjectGoes(const GuiObject* object, bool heldInLists) override;
    // A window being deleted leaves every list and pointer of the manager.
    void ForgetWindow(const GuiWindow* window);

    // ---- hi-tech (gui_game/GuiHiTech.cpp) ----
    static constexpr uint32_t kCursorModeLocked = 16;
    // Mode 0 does nothing; with set (and a current mode other than 16) the mode becomes the given one, else
    // 0; notify tells the visible windows.
    void SetCursorMode(uint32_t mode, bool set, bool notify) override;
    uint32_t CursorMode() const { return cursorMode; }
    void SetCursorModeDirectly(uint32_t mode) { cursorMode = mode; }
    // ---- item input (gui/GuiInput.cpp) ----
    // After the windows' update: the quick-slot keys, a gadget used by a right click over a blocking window,
    // the cursor modes, dragging, dropping into places, picking up and the item hints, then the windows'
    // owner and the HUD. What the player does to the game (the gadget, a drop on the ground, a gadget put
    // into a quick slot) goes to the game as a command (guiHooks.playerCommand); the hero's part of the
    // frame (the quick-slot keys, the owner and the HUD) is the game's answer to an event (guiHooks.heroEvent).
    void HandleInput(const GuiInputFrame& input);
    // The visible windows take the hero as their owner (part of the game's answer to the frame's kFollowHero;
    // none: every window without an owner).
    void FollowHero(Hero* hero);
    // A dragged picture's item dropped on the ground under the mouse by the game (guiHooks.playerCommand):
    // once the game took it, the picture waits in the item window. False without an item, or when the game
    // did not take it (no ground under the mouse).
    bool DropOnGround(GuiDynamic* picture);
    // The items of the pictures hanging at the mouse that nobody holds are handed back to the game
    // (guiHooks.playerCommand); one the game does not take back goes with its picture, rather than being
    // forgotten by it (the drag window is about to be emptied).
    void ReturnDraggedItems();
    // The places and item pictures the mouse was over in this frame's window updates.
    void AddUnderMouse(GuiObject* object);
    const std::vector<GuiObject*>& PlacesUnderMouse() const { return placesUnderMouse; }
    const std::vector<GuiObject*>& PicturesUnderMouse() const { return picturesUnderMouse; }
    // The mirror view that shows the selected quick slot ("hiTechMirror"); the manager forgets it when it goes.
    void SetHiTechMirror(GuiObject* mirror) { pHiTechMirror = mirror; }
    GuiObject* HiTechMirror() const { return pHiTechMirror; }

    // ---- the state the game and the scripts ask for ----
    // Whether the windows are updated with the item input (GUIEnableUpdate) and drawn (GUIEnableRender).
    bool UpdateEnabled() const { return updateEnabled; }
    void EnableUpdate(bool on) { updateEnabled = on; }
    bool RenderEnabled() const { return renderEnabled; }
    void EnableRender(bool on) { renderEnabled = on; }
    // While a saved game's picture is drawn the windows are drawn whatever GUIEnableRender said, in picture
    // mode only those kept on saving pictures; EndSavePicture draws as before.
    void BeginSavePicture(bool pictureMode);
    void EndSavePicture();
    bool SavingPicture() const { return savingImage; }
    // A modal window is shown.
    bool AnyModal() const { return anyModal; }
    // The talk alert's lists are computed anew at the next HUD update (RefreshTalkAlert); pending until then.
    void RefreshTalkAlertSoon() { talkAlertDirty = true; }
    bool TalkAlertPending() const { return talkAlertDirty; }
    void NoteTalkAlertRefreshed() { talkAlertDirty = false; }
    // The screen size the windows were last laid out for: the next Update lays them out again for the
    // device when its size differs (0 x 0: always).
    int32_t LaidOutWidth() const { return screenSize[0]; }
    void AssumeLaidOutFor(int32_t width, int32_t height) { screenSize[0] = width, screenSize[1] = height; }
    // The warning windows of their roles ("defectiveItems", "talkAlert"); null when none was made.
    GuiWindow* DefectiveItemsWindow() const { return pDefectiveItems; }
    GuiWindow* TalkAlertWindow() const { return pTalkAlert; }
    // The manager's own windows: the pictures hanging at the mouse, the pictures whose items went to the
    // ground, and the cursor pictures.
    GuiWindow& DragWindow() { return dragWindow; }
    GuiWindow& ItemWindow() { return itemWindow; }
    GuiWindow& CursorWindow() { return cursorWindow; }
    // One of the three above: held by the manager, never registered, shown, removed or deleted as a window.
    bool IsOwnWindow(const GuiWindow* window) const;

private:
    void SetEdgeMargin(const GuiWindow* window, bool shown);
    void LeaveModalChain(GuiWindow* window);
    bool InModalChain(const GuiWindow* window) const;
    void ResetMargins();
    void InsertVisible(GuiWindow* window);
    void FlushDeleteQueue();
    // Out of every list and pointer, then deleted, or queued while an event runs.
    void Dispose(GuiWindow* window);
    void HidePanels(uint32_t edge, bool exact);
    GuiWindow* ShowSpeakerList(const char* windowName, const char* speakerName, const char* caption,
                               const GuiImage* captionPicture, bool quests);

    int cursorModeNotices = 0;
    bool updateEnabled = true;
    bool renderEnabled = true;
    bool savingImage = false;
    // Set by Update: the mouse is over no window; over one that keeps the mouse from the game.
    bool mouseFree = true;
    bool mouseOverBlocking = false;
    bool anyModal = false;
    bool talkAlertDirty = true;
    int32_t screenSize[2] = {};
    GuiWindow* pDefectiveItems = nullptr;
    GuiWindow* pTalkAlert = nullptr;
    GuiObject* pHiTechMirror = nullptr;
    GuiWindow dragWindow, itemWindow, cursorWindow;
    // The three own windows above, for what is done to each alike.
    std::array<GuiWindow*, 3> OwnWindows() { return {&dragWindow, &itemWindow, &cursorWindow}; }
    bool renderEnabledBeforePicture = true;

    std::vector<GuiObject*> hudObjects[static_cast<int>(HudList::kCount)];
    std::vector<GuiObject*> newLevelButtons;
    std::vector<GuiObject*> placesUnderMouse, picturesUnderMouse;
    GuiMemo* pHintMemo = nullptr;
    std::vector<GuiWindow*> windows;         // owned, sorted by name
    std::vector<GuiWindow*> templates;       // owned, sorted by name
    std::vector<GuiWindow*> visibleWindows;  // by render level
    std::vector<GuiWindow*> deleteQueue;
    std::vector<GuiDockedPanel*> panels;
    std::vector<GuiDockedPanel*> visiblePanels;
    GuiWindow* pFindCache = nullptr;
    GuiWindow* pModalTop = nullptr;
    uint32_t cursorMode = 0;
    bool leftDown = false, rightDown = false;
    int busy = 0;
};

extern GuiManager gui;

// The caption of a speaker's list: the text of plainKey for a speaker without a display name, else the text
// of fromKey as a format given the display name. A text that is not a format of one "%s" (besides "%%"),
// or asks for a width beyond reason, stands as it is.
// The face of a speaker from the face pictures, 32 x 32 on a 1024 x 768 design screen; null when there is
// none of that name.
std::unique_ptr<GuiImage> MakeFacePicture(const char* speakerName);

std::string SpeakerListCaption(const char* plainKey, const char* fromKey, const char* speakerName);
