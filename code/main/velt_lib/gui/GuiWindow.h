#pragma once
// A GUI window read from one GUI description file: its objects (made by the GUI factory from "field"
// lists), its own pictures, a hit polygon and its display settings. The window's position is its
// bottom-left corner, y upward from the bottom of the screen, in design units of its "screenSize", scaled
// per axis to the real screen by Resize; objects and pictures inside are placed from its top edge downward.

#include <cstdint>
#include <string>
#include <vector>

#include "gui_kit/GuiContainer.h"
#include "gui_kit/GuiImage.h"
#include "gui_kit/GuiObject.h"
#include "script/GuiHandler.h"

class Actor;
class GameObject;
class GuiInputFrame;
class GuiManager;
class GuiObject;
class GuiDynamic;
class GuiPlace;
struct CellRect;
class ItemView;
class ParconCursor;
struct ParconList;

namespace lua4 {
struct State;
}

// Window class bits (kindFlags): every window has 1; each subclass ORs its own.
enum GuiWindowClass : uint32_t {
    kGuiWindowBase = 0x1,
    kGuiWindowItemContainer = 0x2,
    kGuiWindowInventory = 0x4,
    kGuiWindowCharacteristics = 0x8,
    kGuiWindowHiTech = 0x10,
    kGuiWindowHiTechRunning = 0x20,
    kGuiWindowSizeable = 0x40,
    kGuiWindowRowDialog = 0x80,
    kGuiWindowBuy = 0x100,
    kGuiWindowTeleportMenu = 0x200,
    kGuiWindowTeleportBioMenu = 0x400,
    kGuiWindowDefectiveItems = 0x800,
    kGuiWindowRepair = 0x1000,
    kGuiWindowCharge = 0x2000,
    kGuiWindowIdentify = 0x4000,
    kGuiWindowTextPicture = 0x8000,
    kGuiWindowTalkAlert = 0x10000,
};

// Docking edges ("margin").
enum GuiDockEdge : uint32_t { kGuiDockLeft = 1, kGuiDockTop = 2, kGuiDockRight = 4, kGuiDockBottom = 8 };

class GuiWindow : public GuiContainer {
public:
    GuiWindow() = default;
    // Release.
    ~GuiWindow() override;
    GuiWindow(const GuiWindow&) = delete;
    GuiWindow& operator=(const GuiWindow&) = delete;

    // Frees the name and deletes every object and the pictures' textures and the points.
    virtual void Release();
    // ParseKeyword for every list of the cursor's list, then AfterLoad.
    virtual void Load(ParconCursor list);
    // Parses the GUI file (a missing file is fatal with the parser's message) and loads its top-level list.
    virtual void LoadFile(const char* fileName);
    // One window keyword (the list's first atom); false for one the window does not know.
    virtual bool ParseKeyword(ParconCursor& key);
    // The pending textures loaded; the window rectangle as polygon when fewer than 3 points were read.
    virtual void AfterLoad();
    // Takes the object into itemObjects ("DYNAMIC") or objects, sorted by name; not twice.
    void AddObject(GuiObject* object) override;
    // The factory's object for the kind (read from the cursor when null), added; null when none is made.
    GuiObject* CreateObject(ParconCursor& cursor, const char* kindName) override;
    virtual bool IsMouseOver(const GuiInputFrame& input) const;
    void Resize(int32_t screenWidth, int32_t screenHeight, bool withChildren) override;
    // Once per frame; answers whether the window takes the mouse.
    virtual bool Update(const GuiInputFrame& input, bool mouseActive, bool inputActive);
    virtual void Render();
    // A picture was put into one of the window's places, or taken out.
    virtual void OnItemPlaced(GuiPlace* place, GuiDynamic* picture) {
        (void)place;
        (void)picture;
    }
    virtual void OnItemRemoved(GuiPlace* place, GuiDynamic* picture) {
        (void)place;
        (void)picture;
    }
    virtual void OnItemAdded(ItemView* item) { (void)item; }
    // After visible changed: the objects hear of it, then onChangeVis (when fireEvent).
    virtual void OnVisibilityChanged(bool fireEvent);
    // Every switch button with a cursor-mode value follows the mode (the switch buttons bring them).
    virtual void OnCursorModeChanged(uint32_t mode);
    // How a picture dragged over one of the window's places is tested: 0 by the place's own rules, 1 or 2 by
    // the window's (1: no picture is in the way and nothing is shown; 2: refused).
    virtual int CheckItemDrop(GuiPlace* place, GuiDynamic* picture) {
        (void)place;
        (void)picture;
        return 0;
    }
    // The window's part of the GUI's item input: a dragged picture put into one of its places at the cells
    // of the drop test (false: refused); a picture under the mouse picked up onto the drag window (never by
    // a right click); the cursor modes' services, which the base window does not offer; the item's hint.
    virtual bool PutItem(GuiPlace* place, GuiDynamic* picture, const CellRect* cells);
    virtual bool PickUpItem(GuiDynamic* picture, bool rightClicked);
    virtual bool IdentifyItem(GuiDynamic* picture, bool rightClicked, bool free) {
        (void)picture, (void)rightClicked, (void)free;
        return false;
    }
    virtual bool RepairItem(GuiDynamic* picture, bool rightClicked, bool free) {
        (void)picture, (void)rightClicked, (void)free;
        return false;
    }
    virtual bool ChargeItem(GuiDynamic* picture, bool rightClicked, bool free) {
        (void)picture, (void)rightClicked, (void)free;
        return false;
    }
    // The cursor of the mode; false when the picture shows no item, else the hint names it.
    virtual bool ShowItemInfo(GuiDynamic* picture, bool shortInfo);
    virtual bool CanShow() { return true; }
    virtual bool BlocksGameInput() { return false; }
    virtual GuiWindow* Clone() const;
    // The display settings (not the objects, pictures, points, margin, handler, callback or links).
    virtual void CopyFrom(const GuiWindow& source);
    // Whether the window accepts the object as its owner: any object.
    virtual bool SetOwner(GameObject* owner) { return owner != nullptr; }

    // Binary search of objects by name (any case); null when absent or of none of the kinds of a non-zero
    // mask. Item pictures are never found.
    GuiObject* FindObject(const char* objectName, uint32_t kindMask) const final;
    // The picture onto the manager's drag window, out of the place it lies in; false for a stacking place.
    bool PickUpFromPlace(GuiDynamic* picture);
    // Out of its list, owner cleared, not deleted; false when the window does not hold it.
    bool RemoveObject(GuiObject* object) final;
    // The bottom-left corner to pixel (x, y), y downward from the top of the screen.
    void MoveTo(float x, float y);
    // Both the width and the height differ from the size last resized to.
    bool SizeDiffers(int32_t width, int32_t height) const;
    void Link(GuiWindow* other, bool mutual);
    void Unlink(GuiWindow* other);
    // Hides every linked window, each dropping its link back; the links are gone after (a link acts once).
    void HideLinked();
    // Shows or hides the window by itself (no manager): visible set, focus reset, OnVisibilityChanged.
    void SetShown(bool show, bool fireEvent);
    const char* Name() const final { return hasName ? name.c_str() : nullptr; }
    void SetName(const char* newName);
    const std::vector<GuiObject*>& Objects() const { return objects; }
    const std::vector<GuiObject*>& ItemObjects() const { return itemObjects; }
    const std::vector<GuiVec2>& Points() const { return points; }
    // The hit polygon in design units from screenPos (y upward); pixels at the next Resize.
    void SetPoints(std::vector<GuiVec2> newPoints) { points = std::move(newPoints); }
    const std::vector<GuiVec2>& PixPoints() const { return pixPoints; }

    // ---- what the window is and where it stands ----
    // Whether the window is of any of the classes of the mask (kGuiWindowInventory and the others).
    bool IsKind(uint32_t mask) const { return (kindFlags & mask) != 0; }
    // Whether the window bears the name, case counting; an unnamed window bears none.
    bool NameIs(const char* text) const { return hasName && text && name == text; }
    // The screen the window is laid out for ("screenSize"), and the one it was last resized to.
    int32_t DesignScreenWidth() const final { return screenSize[0]; }
    int32_t DesignScreenHeight() const final { return screenSize[1]; }
    int32_t ScreenWidth() const { return curScreenSize[0]; }
    int32_t ScreenHeight() const { return curScreenSize[1]; }
    // A window made in code: the screen it is laid out for, and its bottom-left corner and size there.
    void SetDesignScreen(int32_t width, int32_t height) {
        screenSize[0] = width;
        screenSize[1] = height;
    }
    void SetDesignRect(GuiVec2 bottomLeft, GuiVec2 designSize) {
        screenPos = bottomLeft;
        size = designSize;
    }
    // The bottom-left corner (y upward) and the size in design units; in pixels after the last Resize or
    // MoveTo; pixels per design unit across and up.
    const GuiVec2& DesignPos() const final { return screenPos; }
    const GuiVec2& DesignSize() const final { return size; }
    const GuiVec2& PixelPos() const final { return pixPos; }
    const GuiVec2& PixelSize() const final { return pixSize; }
    const GuiVec2& Scale() const { return scale; }
    // How deep the window docked at its edge reaches in, in design units ("margin"'s depth).
    int32_t DockDepth() const { return margin; }
    // The window's own pictures.
    GuiImageList& Images() { return images; }
    const GuiImageList& Images() const { return images; }
    // The text settings its labels take when they name none.
    uint32_t FontColor() const final { return fontColor; }
    float FontSize() const final { return fontSize; }
    float FontOffset() const final { return fontOffset; }
    void SetFontSize(float newSize) { fontSize = newSize; }
    // Windows of a higher level are drawn over those of a lower one.
    int32_t RenderLevel() const { return renderLevel; }
    void SetRenderLevel(int32_t level) { renderLevel = level; }
    // Whether the mouse was over the window at its last update.
    bool IsOver() const { return mouseOver; }

    // ---- shown, modal, focus ----
    bool IsVisible() const final { return visible; }
    // The manager that holds the window (null: none).
    GuiManager* Manager() const { return pManager; }
    GuiServices* Services() const final;
    bool IsModal() const { return modal; }
    void SetModal(bool flag) { modal = flag; }
    // A modal window's answer: 0 none yet, 1 ok, 2 cancel. Once answered it closes at its next update.
    int32_t ModalResult() const { return modalResult; }
    void Answer(int32_t result) final { modalResult = result; }
    const GuiObject* ShortcutAnswer() const final { return shortcutAnswer; }
    // Whether the manager draws the window while it is shown (its show's render flag).
    bool DrawnWhenShown() const { return render; }
    void SetDrawnWhenShown(bool drawn) { render = drawn; }
    // The object that takes typed keys (null: none); the one that takes them when the window is shown.
    GuiObject* Focus() const final { return pFocus; }
    void SetFocus(GuiObject* object) final { pFocus = object; }
    void SetDefaultFocus(GuiObject* object) final { pDefaultFocus = object; }

    // The script function told when the window is shown or hidden ("onChangeVis"); null: none.
    void SetVisibilityHandler(const char* functionName) { onChangeVis.SetName(functionName); }
    // The edge the window is docked at ("margin": kGuiDockLeft and the others; 0 undocked).
    uint32_t DockEdge() const { return dockEdge; }
    // Updated even while the GUI's updating is switched off ("alwaysUpdate").
    bool UpdatedAlways() const { return alwaysUpdate; }
    // Deleted by the manager once it hides it.
    bool DeletedOnClose() const { return deleteOnClose; }
    void DeleteOnClose() { deleteOnClose = true; }
    // The windows this one hides with it (Link); whether other is one of them.
    const std::vector<GuiWindow*>& Links() const { return linked; }
    bool LinkedTo(const GuiWindow* other) const;
    // Every link of this window, taken out of it (the others keep theirs to it).
    std::vector<GuiWindow*> TakeLinks();

    // ---- what the manager keeps with the window ----
    // Drawn into the picture of a saved game ("renderOnSaving"); kept shown when the manager hides the
    // windows of its edge ("alwaysVisible").
    bool DrawnOnSavePicture() const { return renderOnSaving; }
    bool AlwaysVisible() const { return alwaysVisible; }
    // An actor made the window and deletes it: the manager only forgets it when told to delete it.
    bool KeptByOwner() const { return keptByOwner; }
    // The object hears of every other window shown or hidden (OnOtherWindowVisibility) while it lives.
    void AddVisibilityListener(GuiObject* object) final { listeners.push_back(object); }
    const std::vector<GuiObject*>& VisibilityListeners() const { return listeners; }
    // The manager's modal chain: the modal windows shown before and after this one.
    GuiWindow* ModalBelow() const { return modalBelow; }
    GuiWindow* ModalAbove() const { return modalAbove; }
    // On top of the chain whose top was below (null: the first modal window).
    void JoinModalChain(GuiWindow* below);
    // Out of the chain, the windows above and below closing over it; the top's window below is the top
    // after it (wasTop), and no longer names it.
    void LeaveModalChain(bool wasTop);
    // Out of the chain the manager lets go of whole: the other windows are not told.
    void ForgetModalChain() { modalBelow = modalAbove = nullptr; }
    // The call at the next show or hide through the manager: callback with data, release freeing owned
    // data. Replacing it frees the data of the one it replaces without calling it.
    void ReplaceCloseCallback(void (*callback)(void* data), void* data, void (*release)(void* data));
    // The one the manager's show or hide takes in place of the new one it was given, to call it now.
    struct CloseCall {
        void (*callback)(void* data) = nullptr;
        void* data = nullptr;
        void (*release)(void* data) = nullptr;
    };
    CloseCall TakeCloseCallback(const CloseCall& next);
    // The callback not called when the manager lets go of the window; its data is still freed with it.
    void CancelCloseCallback() { closeCallback = nullptr; }

    // ---- what the manager keeps with the window (its show and hide) ----
    // The manager taking the window into its lists, or letting go of it (null).
    void SetManager(GuiManager* manager) { pManager = manager; }
    // A show or hide through the manager begins: the focus let go, the flags of the new state set.
    void BeginShow(bool show, bool drawn) {
        pFocus = nullptr;
        visible = show;
        render = drawn;
    }
    // Shown by the manager: modal or not, no answer yet, the focus on its default object.
    void OpenAs(bool asModal) {
        modal = asModal;
        modalResult = 0;
        pFocus = pDefaultFocus;
    }
    // The shown flag alone, nobody told (the manager letting go of its windows or clearing its screen).
    void SetVisibleQuiet(bool show) { visible = show; }

protected:
    // A window an actor made and deletes itself (see KeptByOwner).
    void KeepByOwner() { keptByOwner = true; }

    // The game windows set their class bits and read and tune their settings directly.
    uint32_t kindFlags = kGuiWindowBase;
    std::string name;
    int32_t screenSize[2] = {};
    int32_t curScreenSize[2] = {};
    GuiVec2 screenPos, size;
    GuiVec2 pixPos, pixSize;
    GuiImageList images;
    bool visible = false;
    GuiManager* pManager = nullptr;
    int32_t margin = 0;
    GuiVec2 scale{1, 1};
    uint32_t fontColor = 0xFFFFFFFF;
    float fontSize = 1.0f;
    float fontOffset = 0;
    bool mouseOver = false;

private:
    std::vector<GuiObject*>& ListFor(const GuiObject* object);
    // Calls each visible, parentless object of the list (a copy, so an object may leave while called).
    // Of the buttons that would answer the modal window by the keys of this frame: the one that hears Esc
    // (a question is never answered yes by the key that dismisses it), else the first; null when none.
    const GuiObject* ChooseShortcutAnswer(const GuiInputFrame& input) const;
    static void UpdateObjects(const std::vector<GuiObject*>& list, const GuiInputFrame& input, bool mouseActive,
                              bool inputActive);

    bool hasName = false;
    int32_t renderLevel = 0;
    GuiObject* pFocus = nullptr;
    GuiObject* pDefaultFocus = nullptr;
    bool modal = false;
    int32_t modalResult = 0;                    // 1 ok, 2 cancel
    const GuiObject* shortcutAnswer = nullptr;  // while it updates (ShortcutAnswer)
    bool render = true;
    std::vector<GuiVec2> points;          // design units from screenPos, y upward
    std::vector<GuiVec2> pixPoints;       // screen pixels, y downward
    std::vector<GuiObject*> objects;      // owned, sorted by name
    std::vector<GuiObject*> itemObjects;  // owned "DYNAMIC" objects, sorted by name
    GuiHandler onChangeVis;
    uint32_t dockEdge = 0;
    bool alwaysUpdate = false;
    bool deleteOnClose = false;
    std::vector<GuiWindow*> linked;
    bool renderOnSaving = true;
    bool clearImgsOnClose = false;
    bool alwaysVisible = false;
    bool activeHiTech = false;
    bool keptByOwner = false;
    std::vector<GuiObject*> listeners;
    GuiWindow* modalBelow = nullptr;
    GuiWindow* modalAbove = nullptr;
    void (*closeCallback)(void* data) = nullptr;
    void* closeData = nullptr;
    void (*closeRelease)(void* data) = nullptr;
};

inline GuiWindow* GuiObject::Window() const { return static_cast<GuiWindow*>(Container()); }

// The window whose visibility handler runs, for the script functions that act on "the current window".
extern GuiWindow* guiCurrentWindow;

// onChangeVis's arguments: the window's name, 1 or nil for visible, and for a modal window "ok", "cancel" or
// nil by its result (nil for other windows); answers 3.
int PushWindowEventArgs(lua4::State* state, void* window);
