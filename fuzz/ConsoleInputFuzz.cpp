// Drives the keyboard, the mouse and the console with arbitrary input events and printed text: the edit
// line, its caret, the history walk and the line ring must stay within their buffers.
#include <SDL2/SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/AppState.h"
#include "foundation/Console.h"
#include "foundation/InputFrame.h"
#include "foundation/Keyboard.h"
#include "foundation/Mouse.h"
#include "platform/window/Window.h"

namespace {

// Each event goes to both devices, whichever it is meant for, so each also meets the other's
// kinds.
void Feed(const SDL_Event& event) {
    platform::WindowMessage message;
    message.kind = platform::WindowMessageKind::kInput;
    message.nativeEvent = &event;
    keyboard.HandleMessage(message);
    mouse.HandleMessage(message);
}

// The caret may equal the length, which puts it just after the last character; a negative one
// fails before the cast to unsigned.
void Check(const Console& con) {
    size_t length = std::strlen(con.EditLine());
    if (length > Console::kMaxEdit || con.Cursor() < 0 || static_cast<size_t>(con.Cursor()) > length) std::abort();
    for (int k = 0; k < con.NumLines(); ++k)
        if (!con.Line(k) || std::strlen(con.Line(k)) >= 600) std::abort();
    // The index one past the last line must give null, not a stale or foreign line.
    if (con.Line(con.NumLines()) != nullptr) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Console con;
    // The console is static and outlives a run, so it is emptied and set up again to keep one
    // input's lines out of the next.
    con.Free();
    con.Init(16, 600);  // a small ring, so that dropping and wrapping happen often
    keyboard.Reset();
    keyboard.multibyte = false;
    mouse.Reset();
    cheatMode = 1;

    size_t i = 0;
    // Past the end of the input this gives 0, so an operation cut short still completes, and the
    // loop then stops.
    auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
    while (i < size) {
        uint8_t op = next();
        SDL_Event e = {};
        switch (op % 8) {
        case 0:
        case 1:
            e.type = op % 8 == 0 ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.keysym.scancode = static_cast<SDL_Scancode>(next());
            e.key.keysym.mod = static_cast<Uint16>(next() << 8 | next());
            // The top bit is free because op % 8 uses only the low three: 0x00 is a fresh key
            // press, 0x80 a repeated one.
            e.key.repeat = op >> 7;
            Feed(e);
            break;
        case 2: {
            e.type = SDL_TEXTINPUT;
            // The remainder is taken before the 1 is added, so n runs from 1 to the field's full
            // size; shorter texts end in the zeros of the cleared event.
            size_t n = next() % sizeof e.text.text + 1;  // may fill the field without a terminator
            for (size_t k = 0; k < n; ++k) e.text.text[k] = static_cast<char>(next());
            Feed(e);
            break;
        }
        case 3:
            keyboard.Update();
            mouse.Update();
            con.HandleKeys(InputFrame::Devices());
            Check(con);
            break;
        case 4: {
            char text[700];
            // At most 699, which leaves room for the terminator: a byte of 233 gives 699, 255
            // gives 765 and wraps to 65.
            size_t n = static_cast<size_t>(next()) * 3 % sizeof text;
            // Setting the low bit turns 0 into 1, but also a line feed (10) into 11.
            for (size_t k = 0; k < n; ++k) text[k] = static_cast<char>(next() | 1);  // no terminator inside
            text[n] = '\0';
            con.Print(text);
            Check(con);
            break;
        }
        case 5: keyboard.multibyte = !keyboard.multibyte; break;
        case 6:
            e.type = op & 0x80 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.button = next();
            e.button.clicks = next();
            e.button.x = static_cast<int8_t>(next());
            Feed(e);
            break;
        default:
            e.type = SDL_MOUSEWHEEL;
            e.wheel.y = static_cast<int8_t>(next());
            e.wheel.direction = next() & 1;
            Feed(e);
            break;
        }
    }
    // Takes up events fed after the last update operation, which would otherwise go unchecked.
    keyboard.Update();
    con.HandleKeys(InputFrame::Devices());
    Check(con);
    // Codes on both sides of 0 to 255 are asked for on purpose; only the lookup matters, not its
    // answer.
    for (int code = -2; code < 260; ++code) (void)keyboard.IsDown(code);
    (void)keyboard.GetStruck(true);
    return 0;
}
