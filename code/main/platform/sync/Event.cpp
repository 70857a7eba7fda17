/*
 * Keeps the flags of all events under one mutex and lets every waiting thread sleep on one
 * condition variable. Set raises a flag and wakes them all, since any of them may be waiting for
 * it; each then rescans its own events under the lock.
 */
#include "platform/sync/Event.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

namespace {

// Events are few and signalled a few times a second; one lock and one condition for all of them keeps
// waiting on any of many simple.
std::mutex& EventLock() {
    static std::mutex lock;
    return lock;
}

std::condition_variable& EventSignalled() {
    static std::condition_variable condition;
    return condition;
}

}  // namespace

Event::Event(bool manualReset, bool signalled) : manualReset(manualReset), signalled(signalled) {}

void Event::Set() {
    {
        std::lock_guard<std::mutex> guard(EventLock());
        signalled = true;
    }
    EventSignalled().notify_all();
}

void Event::Reset() {
    std::lock_guard<std::mutex> guard(EventLock());
    signalled = false;
}

// The caller holds EventLock, so test and clear are one step and an automatic-reset signal
// releases a single waiter.
bool Event::TakeSignal() {
    if (!signalled) return false;
    if (!manualReset) signalled = false;
    return true;
}

bool Event::Wait(int timeoutMs) {
    Event* self = this;
    return WaitForAny(std::span<Event* const>(&self, 1), timeoutMs) == 0;
}

int WaitForAny(std::span<Event* const> events, int timeoutMs) {
    // Fixed once, so wake-ups meant for other events do not stretch the time-out.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    std::unique_lock<std::mutex> guard(EventLock());
    for (;;) {
        for (size_t i = 0; i < events.size(); ++i) {
            if (events[i] && events[i]->TakeSignal()) return static_cast<int>(i);
        }
        if (timeoutMs < 0) {
            EventSignalled().wait(guard);
        } else if (EventSignalled().wait_until(guard, deadline) == std::cv_status::timeout) {
            // A signal can arrive between the time-out and getting the lock back, so the events
            // are checked once more.
            for (size_t i = 0; i < events.size(); ++i) {
                if (events[i] && events[i]->TakeSignal()) return static_cast<int>(i);
            }
            return -1;
        }
    }
}

}  // namespace platform
