#pragma once
// What the windows and their controls hear of the player's input in a pass: the engine's input frame
// (foundation/InputFrame.h) under the GUI's name, which its headers declare ahead. The shell hands the
// pass's frame to the GUI manager, which hands it down the windows' update to every control: a control asks
// the frame it is given, never the devices.

#include "foundation/InputFrame.h"

class GuiInputFrame : public InputFrame {
public:
    using InputFrame::InputFrame;
    // Any frame of the engine's is the GUI's as it stands.
    GuiInputFrame(const InputFrame& frame) : InputFrame(frame) {}
};

// While one lives, the frame given is the pass's (GuiInputFrame::Pass).
using GuiInputPass = InputPass;
