// The actor command queue on its own, driven by a runner that records what it is asked: delays counted in
// updates, the wrap of the ring, script texts freed exactly once, waits, and a full ring refusing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/CommandQueue.h"

namespace {

class RecordingRunner : public CommandRunner {
public:
    void ExecuteCommand(const QueuedCommand& command) override { executed.push_back(command); }
    void RunCommandScript(const std::string& text) override { scripts.push_back(text); }
    bool CommandAnimRunning() override { return animRunning; }
    bool CommandMoving() override { return moving; }

    std::vector<QueuedCommand> executed;
    std::vector<std::string> scripts;
    bool animRunning = false;
    bool moving = false;
};

// Updates until the script behind the delay has run; the number of updates that held it.
int HeldUpdates(float seconds) {
    CommandQueue queue;
    RecordingRunner runner;
    EXPECT_TRUE(queue.QueueDelay(seconds));
    EXPECT_TRUE(queue.QueueScript("after"));
    int held = 0;
    for (; held < 1000; ++held) {
        queue.Run(runner);
        if (!runner.scripts.empty()) break;
    }
    return held;
}

TEST(CommandQueueTest, DelayHoldsThirtyUpdatesASecondAndNothingWhenShortOrNegative) {
    struct Case {
        float seconds;
        int held;
    } cases[] = {{1.0f, 30}, {0.02f, 0}, {-1.0f, 0}, {0.1f, 3}};
    for (const Case& c : cases) EXPECT_EQ(HeldUpdates(c.seconds), c.held) << c.seconds;
}

TEST(CommandQueueTest, ImmediateCommandsRunInOneUpdateAndStopAtTheFirstUnfinishedWait) {
    CommandQueue queue;
    RecordingRunner runner;
    ASSERT_TRUE(queue.QueueAnim("a name longer than thirty-two characters", 0.2f, 1.0f, 1.5f));
    ASSERT_TRUE(queue.QueueWait(kCommandWaitAnim));
    ASSERT_TRUE(queue.QueueWalk({1, 2, 3}));
    ASSERT_TRUE(queue.QueueWait(kCommandWaitStop));
    ASSERT_TRUE(queue.QueueMove({4, 5, 6}));

    runner.animRunning = true;
    queue.Run(runner);
    ASSERT_EQ(runner.executed.size(), 1u);
    EXPECT_STREQ(runner.executed[0].animName, "a name longer than thirty-two ch");  // 32 kept, terminated
    EXPECT_FLOAT_EQ(runner.executed[0].speed, 1.5f);
    EXPECT_EQ(queue.Current().type, kCommandWaitAnim);

    runner.animRunning = false;
    runner.moving = true;
    queue.Run(runner);  // the animation has ended: the walk runs, the stop wait holds
    ASSERT_EQ(runner.executed.size(), 2u);
    EXPECT_EQ(runner.executed[1].type, kCommandWalk);
    EXPECT_EQ(runner.executed[1].point.z, 3.0f);

    runner.moving = false;
    queue.Run(runner);
    ASSERT_EQ(runner.executed.size(), 3u);
    EXPECT_EQ(runner.executed[2].type, kCommandMove);
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(CommandQueueTest, WrapsAt16368For48ByteRecordsAndReadsOnAfterTheWrap) {
    CommandQueue queue;
    RecordingRunner runner;
    for (int i = 0; i < 341; ++i) {
        ASSERT_TRUE(queue.QueueAnim(std::to_string(i).c_str(), 0, 0, 1));
        queue.Run(runner);  // queued and taken
    }
    ASSERT_EQ(queue.WriteOffset(), 341 * 48);
    ASSERT_TRUE(queue.QueueAnim("wrapped", 0, 0, 1));
    EXPECT_EQ(queue.WrapOffset(), 16368);
    EXPECT_EQ(queue.WriteOffset(), 48);
    // More records in the new lap, read in order once the reader has followed.
    ASSERT_TRUE(queue.QueueAnim("next", 0, 0, 1));
    ASSERT_TRUE(queue.QueueDelay(0));
    ASSERT_TRUE(queue.QueueAnim("last", 0, 0, 1));
    runner.executed.clear();
    queue.Run(runner);
    ASSERT_EQ(runner.executed.size(), 3u);
    EXPECT_STREQ(runner.executed[0].animName, "wrapped");
    EXPECT_STREQ(runner.executed[1].animName, "next");
    EXPECT_STREQ(runner.executed[2].animName, "last");
    EXPECT_EQ(queue.ReadOffset(), 48 + 48 + 8 + 48);
    EXPECT_EQ(queue.WrapOffset(), CommandQueue::kRingSize);
}

TEST(CommandQueueTest, AFullRingRefusesAndKeepsEveryPendingRecord) {
    CommandQueue queue;
    RecordingRunner runner;
    int queued = 0;
    while (queue.QueueAnim(std::to_string(queued).c_str(), 0, 0, 1)) ++queued;
    EXPECT_EQ(queued, CommandQueue::kRingSize / 48);
    int delays = 0;
    while (queue.QueueDelay(0)) ++delays;
    EXPECT_EQ(delays, 2);  // the 16 bytes left before the end
    EXPECT_FALSE(queue.QueueScript("never"));
    EXPECT_EQ(queue.HeldTexts(), 0u);  // a refused script keeps no text

    // Half taken: the freed front takes new records after a wrap, but never the pending ones.
    runner.animRunning = false;
    for (int i = 0; i < queued / 2; ++i) {
        ASSERT_TRUE(queue.NextCommand());
        ASSERT_EQ(std::stoi(queue.Current().animName), i);
    }
    int more = 0;
    while (queue.QueueAnim(("more" + std::to_string(more)).c_str(), 0, 0, 1)) ++more;
    EXPECT_GT(more, 0);
    EXPECT_LT(more, queued / 2 + 1);
    queue.Run(runner);  // the current record was taken already; the rest run in order
    ASSERT_EQ(runner.executed.size(), static_cast<size_t>(queued - queued / 2 + more));
    for (int i = 0; i < queued - queued / 2; ++i)
        EXPECT_EQ(std::stoi(runner.executed[static_cast<size_t>(i)].animName), queued / 2 + i);
    EXPECT_STREQ(runner.executed.back().animName, ("more" + std::to_string(more - 1)).c_str());
}

TEST(CommandQueueTest, ScriptTextsAreFreedOnceWhetherRunOrCleared) {
    CommandQueue queue;
    RecordingRunner runner;
    ASSERT_TRUE(queue.QueueScript("first"));
    ASSERT_TRUE(queue.QueueDelay(1.0f));
    ASSERT_TRUE(queue.QueueScript("second"));
    queue.Run(runner);
    EXPECT_EQ(runner.scripts, std::vector<std::string>{"first"});
    EXPECT_EQ(queue.HeldTexts(), 1u);  // the executed record holds no text any more
    queue.Clear(true);
    EXPECT_EQ(queue.HeldTexts(), 0u);
    queue.Clear(true);  // nothing left to free twice
    for (int i = 0; i < 40; ++i) queue.Run(runner);
    EXPECT_EQ(runner.scripts.size(), 1u);
    EXPECT_TRUE(queue.IsEmpty());
}

TEST(CommandQueueTest, WaitsEndByTheirOwnTest) {
    CommandQueue queue;
    RecordingRunner runner;
    runner.moving = true;
    ASSERT_TRUE(queue.QueueWait(kCommandWaitAnim));  // nothing animates: over at once
    ASSERT_TRUE(queue.QueueWait(kCommandWaitStop));
    ASSERT_TRUE(queue.QueueScript("done"));
    queue.Run(runner);
    EXPECT_EQ(queue.Current().type, kCommandWaitStop);
    EXPECT_TRUE(runner.scripts.empty());
    runner.moving = false;
    queue.Run(runner);
    EXPECT_EQ(runner.scripts.size(), 1u);
    EXPECT_FALSE(queue.QueueWait(kCommandDelay));  // not a wait without a count
}

}  // namespace
