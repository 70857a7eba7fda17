#pragma once
// The GUI manager as the shell calls it each pass. First form: there are no windows yet, so the cursor
// and the hint have nothing to show; the calls keep their places in the pass.

#include <cstdint>

class GuiManager {
public:
    void SetCursor(const char* name) { (void)name; }
    void HideCursor(const char* name) { (void)name; }
    void SetHint(const char* text, uint32_t color, int flag) {
        (void)text;
        (void)color;
        (void)flag;
    }
};

extern GuiManager gui;
