#pragma once
// What a control asks of the GUI around it, without knowing the window or the manager that give it:
// GuiContainer is the window holding the control (its place on the screen, its text settings, its focus and
// modal answer, its other objects, and the manager it is shown by); GuiServices is the manager's part that
// every control may ask for, held or not (this frame's mouse edges, the picture being dragged, the hint, the
// cursor mode, windows shown by name, the HUD's lists).

#include <cstdint>

#include "gui_kit/GuiImage.h"

class GuiMemo;
class GuiObject;
class ParconCursor;

class GuiServices {
public:
    // The mouse edges of this frame that objects hear as presses and releases.
    static constexpr uint32_t kLeftReleased = 1, kRightReleased = 2, kLeftPressed = 4, kRightPressed = 8;
    uint32_t MouseEdges() const { return mouseEdges; }
    // The item picture being dragged; null when none.
    GuiObject* GetDraggedPicture() const { return draggedPicture; }

    // The HUD lists that objects join by their keys ("lifeObject" and the others).
    enum class HudList { kLife, kEnergy, kCondition, kLevel, kEnemyCount, kBattery, kCount };
    virtual void AddHudObject(HudList list, GuiObject* object) = 0;
    virtual void AddNewLevelButton(GuiObject* button) = 0;
    // The memo that shows the hints.
    virtual void SetHintMemo(GuiMemo* memo) = 0;
    // The hint memo's text replaced; nothing without a hint memo.
    virtual void SetHint(const char* text, uint32_t color, int flag) = 0;
    // The item cursor mode started (set) or ended; notify tells the visible windows.
    virtual void SetCursorMode(uint32_t mode, bool set, bool notify) = 0;
    // The window of that name shown or hidden; false when nothing changed.
    virtual bool ShowWindowByName(const char* name, bool show, bool modal = false, bool render = true) = 0;
    // An object going: held by a list of the manager (heldInLists), dragged or the active memo, it leaves
    // every list and pointer of the manager.
    virtual void ObjectGoes(const GuiObject* object, bool heldInLists) = 0;

protected:
    GuiServices() = default;
    virtual ~GuiServices() = default;
    GuiServices(const GuiServices&) = delete;
    GuiServices& operator=(const GuiServices&) = delete;

    // Declared first, as the manager's state was: built before and gone after the manager's lists.
    uint32_t mouseEdges = 0;
    GuiObject* draggedPicture = nullptr;
};

// The services of the GUI manager that runs the game's windows, for objects whatever window holds them;
// null while there is none (before it is built and after it is gone).
extern GuiServices* guiServices;

class GuiContainer {
public:
    static constexpr int32_t kFallbackScreenWidth = 1024, kFallbackScreenHeight = 768;

    virtual const char* Name() const = 0;
    // The bottom-left corner (y upward) and the size in design units; in pixels after the last layout.
    virtual const GuiVec2& DesignPos() const = 0;
    virtual const GuiVec2& DesignSize() const = 0;
    virtual const GuiVec2& PixelPos() const = 0;
    virtual const GuiVec2& PixelSize() const = 0;
    // The screen the container is laid out for, and a new layout for a real screen size.
    virtual int32_t DesignScreenWidth() const = 0;
    virtual int32_t DesignScreenHeight() const = 0;
    virtual void Resize(int32_t screenWidth, int32_t screenHeight, bool withChildren) = 0;
    // The text settings its labels take when they name none.
    virtual uint32_t FontColor() const = 0;
    virtual float FontSize() const = 0;
    virtual float FontOffset() const = 0;
    virtual bool IsVisible() const = 0;
    // The object that takes typed keys (null: none); the one that takes them when the container is shown.
    virtual GuiObject* Focus() const = 0;
    virtual void SetFocus(GuiObject* object) = 0;
    virtual void SetDefaultFocus(GuiObject* object) = 0;
    // A modal container's answer: 1 ok, 2 cancel.
    virtual void Answer(int32_t result) = 0;
    // While a modal container updates: the one button whose short-cut key answers it in this update (null:
    // none chosen, the first that fires answers). One key answers a question once, whatever else is struck.
    virtual const GuiObject* ShortcutAnswer() const = 0;
    // Its objects: one taken in, one made by the factory (read from the cursor when kindName is null) and
    // taken in, one let go (not deleted), one found by name (any case) among those of the kinds of a
    // non-zero mask.
    virtual void AddObject(GuiObject* object) = 0;
    virtual GuiObject* CreateObject(ParconCursor& cursor, const char* kindName) = 0;
    virtual bool RemoveObject(GuiObject* object) = 0;
    virtual GuiObject* FindObject(const char* objectName, uint32_t kindMask) const = 0;
    // The object hears of every other container shown or hidden while it lives.
    virtual void AddVisibilityListener(GuiObject* object) = 0;
    // The services of the manager that holds the container; null: none.
    virtual GuiServices* Services() const = 0;

protected:
    GuiContainer() = default;
    virtual ~GuiContainer() = default;
    GuiContainer(const GuiContainer&) = delete;
    GuiContainer& operator=(const GuiContainer&) = delete;
};
