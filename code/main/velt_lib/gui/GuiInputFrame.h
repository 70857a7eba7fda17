#pragma once
// What the windows and their controls hear of the player's input in a pass: the mouse (its point in screen
// pixels, y downward; its buttons held, struck and double-clicked; the wheel as struck buttons) and the
// keyboard (keys held and struck, the typed queue, the lock toggles). The shell hands the pass's input to
// the GUI manager, which hands it down the windows' update to every control: a control asks the frame it
// is given, never the devices.
//
// A frame reads the devices it was made over as they stand. A handler run from the windows' update may
// spend a click or a key (the devices are reset), or run frames of its own (they take new input): every
// control that runs after it hears that, as it would reading the devices.

#include "foundation/Keyboard.h"
#include "foundation/Mouse.h"

class GuiInputFrame {
public:
    GuiInputFrame(Mouse& pointer, Keyboard& keys) : pMouse(&pointer), pKeyboard(&keys) {}

    // The engine's own devices: what the shell hands the manager each pass.
    static GuiInputFrame Devices() { return GuiInputFrame(mouse, keyboard); }
    // The frame of the manager's pass in progress (the devices outside one), for what a control does in a
    // callback that is handed no frame, or outside its update: the row under the mouse while it is drawn,
    // its parts when its window is shown, a dialog opened at the mouse.
    static const GuiInputFrame& Pass() { return PassFrame(); }

    int X() const { return pMouse->x; }
    int Y() const { return pMouse->y; }
    // Mask 0 asks for any button. Down includes struck and double-clicked in this pass.
    bool MouseDown(int mask) const { return pMouse->IsDown(mask); }
    bool MouseStruck(int mask) const { return pMouse->IsStruck(mask); }
    bool DoubleClicked(int mask) const { return pMouse->IsDoubleClick(mask); }
    // Struck or double-clicked: a click as the item input and the buttons take it.
    bool Clicked(int mask) const { return pMouse->IsStruck(mask) || pMouse->IsDoubleClick(mask); }

    bool KeyDown(int code) const { return pKeyboard->IsDown(code); }
    bool KeyStruck(int code) const { return pKeyboard->IsStruck(code); }
    // The highest struck code from 255 down (fromTop), or the lowest from 1 up; 0 when none.
    int StruckKey(bool fromTop) const { return pKeyboard->GetStruck(fromTop); }
    // The i-th typed entry of the pass, -1 outside the queue (Keyboard::GetTyped).
    int Typed(int i) const { return pKeyboard->GetTyped(i); }
    bool NumLock() const { return pKeyboard->NumLock(); }
    // The keys as a whole, for a key binding's own rules (a shortcut's keys).
    const Keyboard& Keys() const { return *pKeyboard; }

    // The click or key is spent: nothing of it held, struck or typed is heard after this, here or by the
    // game.
    void SpendMouse() const { pMouse->Reset(); }
    void SpendKeys() const { pKeyboard->Reset(); }

private:
    friend class GuiInputPass;

    static GuiInputFrame& PassFrame() {
        static GuiInputFrame frame = Devices();
        return frame;
    }

    Mouse* pMouse;
    Keyboard* pKeyboard;
};

// While one lives, the frame given is the pass's (GuiInputFrame::Pass); the one before comes back as it ends.
class GuiInputPass {
public:
    explicit GuiInputPass(const GuiInputFrame& frame) : saved(GuiInputFrame::PassFrame()) {
        GuiInputFrame::PassFrame() = frame;
    }
    ~GuiInputPass() { GuiInputFrame::PassFrame() = saved; }
    GuiInputPass(const GuiInputPass&) = delete;
    GuiInputPass& operator=(const GuiInputPass&) = delete;

private:
    GuiInputFrame saved;
};
