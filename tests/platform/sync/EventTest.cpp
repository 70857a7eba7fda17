/*
 * Checks waiting on several events at once: which index comes back, which events the wait clears,
 * and that a Set from another thread ends it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/sync/Event.h"

namespace {

using platform::Event;
using platform::WaitForAny;

TEST(EventTest, WaitForAnyTakesTheLowestSignalledAndResetsOnlyAutomaticEvents) {
    Event automatic, manual(true), never;
    // The null entry is passed over but keeps its place, so manual is 2 and automatic 3.
    Event* events[] = {&never, nullptr, &manual, &automatic};
    EXPECT_EQ(WaitForAny(events, 0), -1);

    automatic.Set();
    manual.Set();
    EXPECT_EQ(WaitForAny(events, 0), 2);  // manual comes first and stays signalled
    EXPECT_EQ(WaitForAny(events, 0), 2);
    manual.Reset();
    EXPECT_EQ(WaitForAny(events, 0), 3);
    EXPECT_EQ(WaitForAny(events, 0), -1);  // the automatic event was cleared by the wait that saw it
}

TEST(EventTest, ASetFromAnotherThreadWakesTheWaiter) {
    Event a, b;
    Event* events[] = {&a, &b};
    std::thread setter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        b.Set();
    });
    // The long limit only keeps a lost wake from hanging the test.
    EXPECT_EQ(WaitForAny(events, 5000), 1);
    setter.join();
    EXPECT_FALSE(a.Wait(10));
}

}  // namespace
