#pragma once
// The mouse as the engine sees it: position and buttons collected from window events and fixed once per
// pass by Update, like the keyboard.

namespace platform {
struct WindowMessage;
struct InputEvent;
}  // namespace platform

enum MouseButton : int {
    kMouseLeft = 1,
    kMouseRight = 2,
    kMouseMiddle = 4,
    kMouseWheelUp = 8,     // struck only: the wheel turned away from the user
    kMouseWheelDown = 16,  // struck only: toward the user
};

class Mouse {
public:
    // Every button bit, current and pending, cleared; the position stays.
    void Reset();
    void HandleMessage(const platform::WindowMessage& message);
    void HandleEvent(const platform::InputEvent& event);
    // Once per pass: the pending buttons and position become current.
    void Update();

    // Mask 0 asks for any button. Down includes struck and double-clicked in this pass.
    bool IsDown(int mask) const;
    bool IsStruck(int mask) const;
    bool IsDoubleClick(int mask) const;

    // Moves the system cursor to the client point (x, y) of the window (if one is given); the point
    // becomes the current position at the next Update.
    void SetPos(int px, int py, void* window = nullptr);
    // A left-button press or release at (px, py), as if the window had sent it.
    void FeedLeftButton(bool down, int px, int py);

    int x = 0, y = 0;
    int buttons = 0, struck = 0, doubleClicks = 0;
    int pendingButtons = 0, pendingStruck = 0, pendingDoubleClicks = 0;
    int pendingX = 0, pendingY = 0;
    // A window has the point under the mouse: the world neither picks nor walks there. The GUI's update
    // decides it, and it stands until the next one (Reset and Update leave it).
    bool pointTaken = false;

private:
    void TakeButtonEvent(const platform::InputEvent& event);
};

extern Mouse mouse;
