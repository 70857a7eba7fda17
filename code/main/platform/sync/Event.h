#pragma once
// Events a thread can wait on, one at a time or any of many, with a time-out: what the sound worker
// sleeps in between the notifications of the sound buffers.

#include <span>

namespace platform {

class Event {
public:
    // An automatic-reset event is cleared again by the wait that sees it signalled; a manual-reset one
    // stays signalled until Reset.
    explicit Event(bool manualReset = false, bool signalled = false);
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    // True when the event was signalled within timeoutMs (a negative time-out waits for ever).
    bool Wait(int timeoutMs);

private:
    friend int WaitForAny(std::span<Event* const> events, int timeoutMs);
    bool TakeSignal();

    bool manualReset;
    bool signalled;
};

// Waits until one of the events is signalled and answers its index (the lowest when several are);
// -1 after timeoutMs without one. Null entries are skipped. A negative time-out waits for ever.
int WaitForAny(std::span<Event* const> events, int timeoutMs);

}  // namespace platform
