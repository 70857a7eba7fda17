/*
 * Gathers mouse events into pending fields and copies them to the current fields once per Update,
 * so queries between two updates agree with each other. Window messages and FeedLeftButton both
 * end in HandleEvent.
 */
#include "foundation/Mouse.h"

#include "platform/input/InputEvents.h"
#include "platform/window/Window.h"

Mouse mouse;

void Mouse::Reset() {
    buttons = struck = doubleClicks = 0;
    pendingButtons = pendingStruck = pendingDoubleClicks = 0;
}

void Mouse::HandleMessage(const platform::WindowMessage& message) {
    if (message.kind != platform::WindowMessageKind::kInput) return;
    platform::InputEvent event;
    if (platform::TranslateInputEvent(message.nativeEvent, &event)) HandleEvent(event);
}

// Position and, when the event says, the buttons held: common to moves and button events.
void Mouse::TakeButtonEvent(const platform::InputEvent& event) {
    pendingX = event.x;
    pendingY = event.y;
    // A negative heldButtons means the event does not tell, and the bits gathered so far stay.
    if (event.heldButtons >= 0) pendingButtons = event.heldButtons;
}

void Mouse::HandleEvent(const platform::InputEvent& event) {
    using platform::InputEventKind;
    switch (event.kind) {
    case InputEventKind::kMouseMove: TakeButtonEvent(event); break;
    case InputEventKind::kButtonDown:
        // Runs first because it may replace all held bits; the event's own button is added
        // afterwards and so cannot be lost.
        TakeButtonEvent(event);
        pendingButtons |= event.button;
        pendingStruck |= event.button;
        break;
    case InputEventKind::kDoubleClick:
        TakeButtonEvent(event);
        pendingButtons |= event.button;
        // A double click marks the button held and double-clicked but not struck, so IsStruck
        // alone does not report it.
        pendingDoubleClicks |= event.button;
        break;
    case InputEventKind::kButtonUp:
        TakeButtonEvent(event);
        pendingButtons &= ~event.button;
        break;
    // The wheel has no held state, and its event leaves the pending position alone.
    case InputEventKind::kWheel: pendingStruck |= event.wheel > 0 ? kMouseWheelUp : kMouseWheelDown; break;
    default: break;
    }
}

void Mouse::Update() {
    buttons = pendingButtons;
    struck = pendingStruck;
    doubleClicks = pendingDoubleClicks;
    x = pendingX;
    y = pendingY;
    // Struck and double-click bits last one pass; held bits stay pending until a release or a
    // later event's held state clears them.
    pendingStruck = 0;
    pendingDoubleClicks = 0;
}

bool Mouse::IsDown(int mask) const {
    // Including struck and doubleClicks makes a button pressed and released between two updates
    // count as down for one pass.
    int any = buttons | struck | doubleClicks;
    return mask == 0 ? any != 0 : (any & mask) != 0;
}

bool Mouse::IsStruck(int mask) const { return mask == 0 ? struck != 0 : (struck & mask) != 0; }

bool Mouse::IsDoubleClick(int mask) const { return mask == 0 ? doubleClicks != 0 : (doubleClicks & mask) != 0; }

void Mouse::SetPos(int px, int py, void* window) {
    platform::WarpCursor(window, px, py);
    // Recorded directly, so the new position does not depend on a move event arriving.
    pendingX = px;
    pendingY = py;
}

void Mouse::FeedLeftButton(bool down, int px, int py) {
    platform::InputEvent event;
    event.kind = down ? platform::InputEventKind::kButtonDown : platform::InputEventKind::kButtonUp;
    event.button = kMouseLeft;
    // Replaces the whole held state: any other button pending as held is released by this call.
    event.heldButtons = down ? kMouseLeft : 0;
    event.x = px;
    event.y = py;
    HandleEvent(event);
}
