#pragma once
// Keyboard and mouse as the engine samples them once per pass. First form: no device is read yet, so
// nothing is ever held or struck; the translation of window input events comes with input.

namespace platform {
struct WindowMessage;
}

class Keyboard {
public:
    void Update() {}
    void Reset() {}
    bool IsDown(int key) const { (void)key; return false; }
    bool IsStruck(int key) const { (void)key; return false; }
    void HandleMessage(const platform::WindowMessage&) {}
};

class Mouse {
public:
    void Update() {}
    void Reset() {}
    void SetPos(int px, int py) { x = px; y = py; }
    // A left-button press or release at the given position, as the cutscene skip feeds it.
    void FeedLeftButton(bool down, int px, int py) { (void)down; (void)px; (void)py; }
    void HandleMessage(const platform::WindowMessage&) {}

    int x = 0, y = 0;
};

extern Keyboard keyboard;
extern Mouse mouse;
