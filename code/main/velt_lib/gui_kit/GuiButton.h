#pragma once
// The kind "BUTTON": a label that turns the mouse and keys into script events. A click is a press on the
// button followed by a release anywhere while the mouse is over it; a short-cut key fires for a button whose
// window takes the input.

#include <cstdint>

#include "foundation/KeyMap.h"
#include "gui_kit/GuiLabel.h"

class GuiButton : public GuiLabel {
public:
    static constexpr int32_t kModalNone = 0, kModalOk = 1, kModalCancel = 2;

    GuiButton() { kindFlags |= kGuiKindButton; }

    bool ParseKeyword(ParconCursor& key) override;
    void CopyFrom(const GuiObject& source) override;
    void Update(const GuiInputFrame& input, bool mouseActive, bool inputActive) override;
    virtual void FireClick();
    virtual void FireDown();
    virtual void FireUp();
    virtual void FireRClick();
    virtual void FireRDown();
    virtual void FireRUp();
    virtual void FireShortcutKey();
    virtual void OnWheelUp() {}
    // Whether its short-cut key, struck in this frame, would answer its window (a kindModal button that
    // hears its keys).
    bool AnswersByShortcut(const GuiInputFrame& input) const;
    // Whether Esc is one of its short-cut keys.
    bool HearsEsc() const;
    virtual void OnWheelDown() {}

    bool LeftHeld() const { return leftHeld; }
    bool RightHeld() const { return rightHeld; }
    // Held down by the left button, as a press on it would (a scroll bar hands a press on its track to its
    // indicator).
    void SetLeftHeld(bool held) { leftHeld = held; }
    GuiHandler& OnClick() { return onClick; }
    KeyBinding& Shortcut() { return shortcut; }
    const KeyBinding& Shortcut() const { return shortcut; }
    bool AnyKey() const { return anyKey; }
    int32_t KindModal() const { return kindModal; }
    void SetKindModal(int32_t kind) { kindModal = kind; }
    bool InactiveOnMoving() const { return inactiveOnMoving; }

private:
    bool leftHeld = false, rightHeld = false;
    GuiHandler onDown, onUp, onClick, onRDown, onRUp, onRClick;
    GuiHandler onShortcutKey;
    KeyBinding shortcut;
    bool anyKey = false;
    int32_t kindModal = kModalNone;
    bool inactiveOnMoving = false;

    void ReadShortcut(ParconCursor& key);
    // The handler called for this button (CallObjectHandler).
    void Fire(GuiHandler& handler);
};
