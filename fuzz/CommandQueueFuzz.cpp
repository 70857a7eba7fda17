// Command sequences over arbitrary bytes: each byte queues a command, runs the queue or clears it. Every
// queued script text is run or freed exactly once and every accepted command is executed or cleared in
// the order it was queued.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>

#include "actors/CommandQueue.h"

namespace {

class Runner : public CommandRunner {
public:
    void ExecuteCommand(const QueuedCommand& command) override { Take(command.type); }
    void RunCommandScript(const std::string&) override { Take(kCommandScript); }
    bool CommandAnimRunning() override { return anim; }
    bool CommandMoving() override { return moving; }
    void Take(int32_t type) {
        if (pending.empty() || pending.front() != type) std::abort();  // out of order, or never queued
        pending.pop_front();
    }
    // Drops the waits at the front: they complete without an execution.
    void SkipWaits() {
        while (!pending.empty() && (pending.front() == kCommandDelay || pending.front() == kCommandWaitAnim ||
                                    pending.front() == kCommandWaitStop))
            pending.pop_front();
    }

    std::deque<int32_t> pending;
    bool anim = false, moving = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CommandQueue queue;
    Runner runner;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t op = data[i];
        bool accepted = false;
        int32_t type = 0;
        switch (op % 11) {
        case 0: accepted = queue.QueueAnim("anim", 0.1f, 1, 1), type = kCommandAnim; break;
        case 1: accepted = queue.QueueWalk({1, 0, 1}), type = kCommandWalk; break;
        case 2: accepted = queue.QueueMove({2, 0, 2}), type = kCommandMove; break;
        case 3: accepted = queue.QueueDelay(static_cast<float>(op >> 4) / 30.0f), type = kCommandDelay; break;
        case 4: accepted = queue.QueueWait(kCommandWaitAnim), type = kCommandWaitAnim; break;
        case 5: accepted = queue.QueueWait(kCommandWaitStop), type = kCommandWaitStop; break;
        case 6: accepted = queue.QueueScript("x"), type = kCommandScript; break;
        case 7:
        case 8:
            runner.anim = op & 0x10;
            runner.moving = op & 0x20;
            // The waits ahead are over once run; executing anything after them takes them off.
            {
                Runner* r = &runner;
                struct Skipping : CommandRunner {
                    Runner* inner;
                    void ExecuteCommand(const QueuedCommand& c) override {
                        inner->SkipWaits();
                        inner->ExecuteCommand(c);
                    }
                    void RunCommandScript(const std::string& t) override {
                        inner->SkipWaits();
                        inner->RunCommandScript(t);
                    }
                    bool CommandAnimRunning() override { return inner->anim; }
                    bool CommandMoving() override { return inner->moving; }
                } skipping;
                skipping.inner = r;
                queue.Run(skipping);
            }
            break;
        case 9:
            queue.Clear(true);
            runner.pending.clear();
            break;
        default:
            // A long run of the ring: many commands queued and taken.
            for (int k = 0; k < 50; ++k) {
                if (queue.QueueAnim("loop", 0, 0, 1)) runner.pending.push_back(kCommandAnim);
            }
            break;
        }
        if (accepted) runner.pending.push_back(type);
        if (queue.IsEmpty() && queue.HeldTexts() != 0) std::abort();  // a text outlived its command
    }
    queue.Clear(true);
    if (queue.HeldTexts() != 0) std::abort();
    return 0;
}
