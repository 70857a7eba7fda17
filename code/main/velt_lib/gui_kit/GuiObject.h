#pragma once
// The base of everything a GUI window holds, and itself the kind "OBJECT": a named rectangle with pictures,
// a mouse-over state with its two script events, a hint, and parent and child links. Its position is in
// design units of the owner window (the lower-left corner, x from the window's left edge, y downward from its
// top edge); Resize turns it into screen pixels (y downward, as the mouse gives them).

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui_kit/GuiImage.h"
#include "script/GuiHandler.h"

class GuiContainer;
class GuiInputFrame;
class GuiWindow;
class ParconCursor;

namespace lua4 {
struct State;
}

// The kind bits: each class ORs its own into kindFlags, so an object carries the bits of its class chain. A
// lookup by kind passes a mask of them (0: any kind).
enum GuiKindBit : uint32_t {
    kGuiKindLabel = 0x1,
    kGuiKindButton = 0x2,
    kGuiKindButtonEx = 0x4,
    kGuiKindMemo = 0x8,
    kGuiKindEdit = 0x10,
    kGuiKindPlace = 0x20,
    kGuiKindPlaceMirror = 0x40,
    kGuiKindMultiPlace = 0x80,
    kGuiKindHiTechPlace = 0x100,
    kGuiKindHiTechPlaceRunning = 0x200,
    kGuiKindDynamic = 0x400,
    kGuiKindScrollBar = 0x800,
    kGuiKindScrollBarElement = 0x1000,
    kGuiKindScrollArea = 0x2000,
    kGuiKindTabButton = 0x4000,
    kGuiKindTabControl = 0x8000,
    kGuiKindList = 0x10000,
    kGuiKindListTag = 0x20000,
    kGuiKindTaskList = 0x40000,
    kGuiKindDialogList = 0x80000,
    kGuiKindDialogFromList = 0x100000,
    kGuiKindActorList = 0x200000,
    kGuiKindButtonSound = 0x400000,
};

// A pixel rectangle, both ends included; top is the smaller y.
struct GuiRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class GuiObject {
public:
    GuiObject() = default;
    // Leaves its parent and children and every list of the GUI manager that names it.
    virtual ~GuiObject();
    GuiObject(const GuiObject&) = delete;
    GuiObject& operator=(const GuiObject&) = delete;

    // Frees the name, hint, pictures and the child list (not the children).
    virtual void Release();
    // Every element of the list that is itself a list goes to ParseKeyword; then AfterLoad.
    virtual void Load(ParconCursor list);
    // One key (the element's first atom); false for a key the object does not know.
    virtual bool ParseKeyword(ParconCursor& key);
    // The default hint, then the inner picture aligned.
    virtual void AfterLoad();
    // A plain object with this one's common settings.
    virtual GuiObject* Clone() const;
    virtual void CopyFrom(const GuiObject& source);
    // Once per frame, with the frame's input: pictures, over state and its events, mouse edges, children.
    virtual void Update(const GuiInputFrame& input, bool mouseActive, bool inputActive);
    virtual void Render();
    virtual void DrawChildren(float dx, float dy, float alpha);
    virtual void RenderChildren();
    virtual void Draw(float dx, float dy, float alpha);
    // The real screen size and the window's design screen size.
    virtual void Resize(int32_t screenWidth, int32_t screenHeight, int32_t designWidth, int32_t designHeight);
    virtual void UpdateScreenRect();
    // Whether the input's mouse point is on the object.
    virtual bool IsMouseOver(const GuiInputFrame& input) const;
    // Moves the lower-left corner to pixel (x, y), y downward.
    virtual void MoveTo(float x, float y);
    virtual void FireChangeOver();
    virtual void FireOver();
    virtual void OnWindowChanged() {}
    virtual void Refresh() {}
    virtual void OnLeftPress(bool isOverNow) { (void)isOverNow; }
    virtual void OnLeftRelease(bool isOverNow) { (void)isOverNow; }
    virtual void OnRightPress(bool isOverNow) { (void)isOverNow; }
    virtual void OnRightRelease(bool isOverNow) { (void)isOverNow; }
    virtual void OnOtherWindowVisibility(GuiContainer* window) { (void)window; }
    virtual void OnOwnerVisibility(bool fireEvent);
    // A child is being deleted: it leaves this object (and whatever else of it names the child).
    virtual void OnChildDeleted(GuiObject* child) { RemoveChild(child); }

    static constexpr int kMaxChildDepth = 64;
    // Appends child (again when it is there already) and becomes its parent, taking it from another parent;
    // refused when child is this object or one of its ancestors, or this object lies kMaxChildDepth deep.
    void AddChild(GuiObject* child);
    void RemoveChild(GuiObject* child);
    void SetVisible(bool flag) { visible = flag; }
    void SetChildrenShown(bool flag) { childrenShown = flag; }
    // After the owner window moved.
    void Reposition();
    // Hands the object to another window, keeping its place on the screen.
    void MoveToWindow(GuiContainer* window);
    void AlignImgIn();
    void SetImageAlpha(const char* pictureName, int32_t alpha, float seconds, bool hideAllWhenMissing) {
        images.SetAlpha(pictureName, alpha, seconds, hideAllWhenMissing);
    }
    void SetImageScaleY(const char* pictureName, float factor) { images.SetScaleY(pictureName, factor); }
    void SetImagesRGB(uint32_t rgb) { images.SetRGB(rgb); }
    const char* Name() const { return hasName ? name.c_str() : nullptr; }
    void SetName(const char* newName);
    // Whether the name (empty without one) is the text, case counting.
    bool NameIs(const char* text) const { return name == text; }
    const std::vector<GuiObject*>& Children() const { return children; }
    GuiObject* Parent() const { return pParent; }
    // The container holding the object (null: none).
    GuiContainer* Container() const { return pWindow; }
    // The window holding the object, for the windows' own code (defined with GuiWindow, the GUI's container).
    GuiWindow* Window() const;
    // Names the window the object belongs to without joining its lists: a part its control keeps and draws.
    void SetOwnerWindow(GuiContainer* window) { pWindow = window; }
    // Taken into a container's lists in the fixed step given.
    void TakenBy(GuiContainer* container, int32_t step) {
        pWindow = container;
        creationStep = step;
    }

    // Whether the object carries any of the kind bits of the mask; Kinds gives them all.
    bool IsKind(uint32_t mask) const { return (kindFlags & mask) != 0; }
    uint32_t Kinds() const { return kindFlags; }
    bool IsVisible() const { return visible; }
    // An inactive object is updated without the mouse and the keys.
    bool IsActive() const { return active; }
    // Whether the mouse was over the object at its last update.
    bool IsOver() const { return isOver; }
    // An object that takes no mouse hears no presses and releases.
    void SetTakesMouse(bool flag) { takesMouse = flag; }

    // Where the object stands on the screen (lower-left corner, y downward) and its size there.
    const GuiVec2& ScreenPos() const { return screenPos; }
    const GuiVec2& ScreenSize() const { return screenSize; }
    const GuiRect& ScreenRect() const { return rect; }
    // Its size in the owner window's design units.
    const GuiVec2& DesignSize() const { return size; }
    // Pixels per design unit, across and down.
    const GuiVec2& Scale() const { return scale; }
    // A new size and lower-left corner in design units; the screen follows at the next Resize.
    void SetDesignSize(GuiVec2 designSize) { size = designSize; }
    void SetDesignPos(GuiVec2 designPos) { pos = designPos; }
    // Narrows the object to the width in design units and in pixels; its screen rectangle follows.
    void NarrowTo(float designWidth, float screenWidth);
    // Moves the object so that its centre stands at pixel (x, y), y downward.
    void CentreAt(float x, float y) { MoveTo(x - screenSize.x / 2, y + screenSize.y / 2); }

    const std::string& Hint() const { return hint; }
    void SetHint(std::string text) { hint = std::move(text); }

    // Whether the object has pictures of its own; the scales of them all (the gauges of the HUD) and their
    // colour.
    bool HasPictures() const { return images.Count() > 0; }
    const GuiImageList& Images() const { return images; }
    // Draws the object's own pictures alone (no inner picture, text or children).
    void DrawPictures(float dx, float dy, float alpha) { images.Draw(dx, dy, alpha); }
    void SetImagesScaleX(float factor) { images.SetScaleX(nullptr, factor); }
    void SetImagesScaleY(float factor) { images.SetScaleY(nullptr, factor); }
    void SetImagesColor(uint32_t argb) { images.SetColor(nullptr, argb); }
    // The picture aligned inside the object (null: none); a new one (or none) takes its place.
    GuiAlignedImage* InnerImage() const { return pImgIn.get(); }
    void SetInnerImage(std::unique_ptr<GuiAlignedImage> image);

    // A list of the GUI manager holds the object: it asks the manager to forget it when it goes.
    void NoteHeldByManager() { inManagerLists = true; }
    // Whether a window took the object in the fixed step given.
    bool CreatedInStep(int32_t step) const { return creationStep == step; }

protected:
    uint32_t kindFlags = 0;
    std::string name;
    bool hasName = false;
    GuiImageList images;
    std::unique_ptr<GuiAlignedImage> pImgIn;
    GuiVec2 pos, size;
    GuiVec2 screenPos, screenSize;
    GuiRect rect;
    GuiContainer* pWindow = nullptr;  // the owner; not owned
    GuiVec2 scale{1, 1};
    std::string hint;  // empty: none
    bool isOver = false;
    bool active = true;
    bool visible = true;
    bool childrenShown = true;
    bool takesMouse = true;
    bool inManagerLists = false;  // a HUD list of the GUI manager holds it

private:
    bool wasOver = false;
    GuiHandler onChangeOver, onOver;
    int32_t creationStep = 0;          // the fixed step in which a window took the object
    std::vector<GuiObject*> children;  // not owned
    GuiObject* pParent = nullptr;
};

// The object whose handler runs, for the script functions that act on "the current object" (set by
// CallObjectHandler alone; cleared when the object goes).
extern GuiObject* guiCurrentObject;

// Keeps the current object across events that change it and names it current again at Restore, unless it
// went in between (then none is current).
class GuiCurrentObjectKept {
public:
    GuiCurrentObjectKept();
    ~GuiCurrentObjectKept();
    GuiCurrentObjectKept(const GuiCurrentObjectKept&) = delete;
    GuiCurrentObjectKept& operator=(const GuiCurrentObjectKept&) = delete;
    void Restore() const { guiCurrentObject = object; }
    // Called by an object that goes.
    static void Forget(const GuiObject* gone);

private:
    GuiObject* object;
    GuiCurrentObjectKept* below;
};

// The object's handler called with the object's event arguments, the object named current for the call.
void CallObjectHandler(GuiHandler& handler, GuiObject* object);

// The text keys that windows (their labels' defaults) and labels share: "fontOffset", "fontSize" and
// "fontColor" (four floats 0..1). False, with nothing read, for any other key.
bool ReadGuiFontKey(ParconCursor& key, uint32_t* colour, float* size, float* offset);

// Pushes the object's name (nil without one), 1 or nil for the mouse over it, and for button kinds the
// held mouse buttons (1 left + 2 right) or nil, nil for other kinds; answers 3. A null object is the
// current one.
int PushGuiObjectEventArgs(lua4::State* state, void* object);
