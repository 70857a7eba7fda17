#pragma once
// What the engine's parts hear of the player's input in a pass: the mouse (its point in screen pixels, y
// downward; its buttons held, struck and double-clicked; the wheel as struck buttons) and the keyboard (keys
// held and struck, the typed queue, the lock toggles). The shell owns the devices: it makes the pass's frame
// over them and hands it down the game's update (the location's frame, the camera, the hero, the player's
// commands, the editors, the console, the windows and their controls): a part asks the frame it is given,
// never the devices.
//
// A frame reads the devices it was made over as they stand. The pass hears them in one order: the console,
// the windows from the top one down, the scripts' and the game's bindings, then the world. Each may spend
// what it used: a key (a button's shortcut that fired), every key (a modal window), a click or the point
// under the mouse (a window over it); what is spent is not heard by anything after it in the pass. A handler
// run from an update may also reset the devices, or run frames of its own (they take new input): every part
// that runs after it hears that.

#include "foundation/Keyboard.h"
#include "foundation/Mouse.h"

class InputFrame {
public:
    InputFrame(Mouse& pointer, Keyboard& keys) : pMouse(&pointer), pKeyboard(&keys) {}

    // The engine's own devices: what the shell hands down each pass.
    static InputFrame Devices() { return InputFrame(mouse, keyboard); }
    // The frame of the pass in progress (the devices outside one): for what is reached without a frame
    // handed to it, as the scripts' functions are, or a control in a callback, or outside its update (the
    // row under the mouse while it is drawn, its parts when its window is shown, a dialog opened at the
    // mouse).
    static const InputFrame& Pass() { return PassFrame(); }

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
    // The keys as a whole, for a key binding's own rules (a shortcut's keys) or the console's typing.
    const Keyboard& Keys() const { return *pKeyboard; }

    // The click or key is spent: nothing of it held, struck or typed is heard after this, here or by the
    // game.
    void SpendMouse() const { pMouse->Reset(); }
    void SpendKeys() const { pKeyboard->Reset(); }
    void SpendAll() const {
        SpendKeys();
        SpendMouse();
    }
    // One key (and the keys it unites with) is spent for the rest of the pass; held, it is heard held again
    // from the next pass on (Keyboard::Spend).
    void SpendKey(int code) const { pKeyboard->Spend(code); }
    // Every key held, struck or typed in this pass is spent for the rest of it; keys still held are heard
    // held again from the next pass on.
    void SpendPassKeys() const { pKeyboard->Spend(kKeyAny); }
    // The point under the mouse belongs to a window: the world neither picks nor walks there. The windows'
    // update frees it, then spends it again when one takes the mouse; the verdict stands until their next
    // update, so what runs before them in a pass hears the last one.
    bool PointFree() const { return !pMouse->pointTaken; }
    void SpendPoint() const { pMouse->pointTaken = true; }
    void FreePoint() const { pMouse->pointTaken = false; }
    // Double-byte text input: the typed queue takes 16-bit characters while it is on.
    bool Multibyte() const { return pKeyboard->multibyte; }
    void SetMultibyte(bool on) const { pKeyboard->multibyte = on; }
    // The cursor moved to the client point (x, y) of the window (if one is given): the point is heard from
    // the next sample on.
    void MoveMouse(int px, int py, void* window) const { pMouse->SetPos(px, py, window); }
    // For a part that runs frames of its own (a video, a chooser): the devices take the input collected
    // since the last sample, as the shell's pass does.
    void Sample() const {
        pKeyboard->Update();
        pMouse->Update();
    }

private:
    friend class InputPass;

    static InputFrame& PassFrame() {
        static InputFrame frame = Devices();
        return frame;
    }

    Mouse* pMouse;
    Keyboard* pKeyboard;
};

// While one lives, the frame given is the pass's (InputFrame::Pass); the one before comes back as it ends.
class InputPass {
public:
    explicit InputPass(const InputFrame& frame) : saved(InputFrame::PassFrame()) { InputFrame::PassFrame() = frame; }
    ~InputPass() { InputFrame::PassFrame() = saved; }
    InputPass(const InputPass&) = delete;
    InputPass& operator=(const InputPass&) = delete;

private:
    InputFrame saved;
};
