#pragma once
// The commands scripts queue on an actor ahead of time: walk or move to a point, play an animation, wait
// for the animation or the move to end, wait a number of updates, run a script text. The records are
// tagged plain data kept one after another in a fixed ring inside the actor, so queuing allocates nothing
// but the copy of a script text, which the queue owns apart from the ring and frees exactly once.

#include <cstdint>
#include <map>
#include <string>

#include "base/Math3D.h"

enum CommandType : int32_t {
    kCommandBase = 0,
    kCommandAnim = 1,
    kCommandWalk = 2,
    kCommandMove = 3,
    kCommandDelay = 9,
    kCommandWaitAnim = 10,
    kCommandWaitStop = 11,
    kCommandScript = 15,
};

// A record as read out of the ring; only the fields of its type are meaningful.
struct QueuedCommand {
    int32_t type = kCommandBase;
    char animName[33] = {};  // at most 32 characters, always terminated
    float blendIn = 0, limit = 0, speed = 0;
    Vector3 point;
    int32_t count = 0;  // updates a delay still holds
};

// What the queue asks of its actor while it runs.
class CommandRunner {
public:
    virtual ~CommandRunner() = default;
    // Starts an immediate command (animation, walk, move).
    virtual void ExecuteCommand(const QueuedCommand& command) = 0;
    // Runs a script text the queue hands over (it is freed afterwards).
    virtual void RunCommandScript(const std::string& text) = 0;
    // For the waits: the model runs an animation on channel 0 (false without a model); the actor moves.
    virtual bool CommandAnimRunning() = 0;
    virtual bool CommandMoving() = 0;
};

class CommandQueue {
public:
    static constexpr int32_t kRingSize = 16384;
    // Record sizes, header (the type) included.
    static constexpr int32_t kBaseSize = 4, kAnimSize = 48, kPointSize = 68, kDelaySize = 8, kScriptSize = 8;
    static constexpr int kUpdatesPerSecond = 30;

    CommandQueue() = default;
    CommandQueue(const CommandQueue&) = delete;
    CommandQueue& operator=(const CommandQueue&) = delete;

    // Each appends one record; false (nothing queued) when the pending records leave no room for it.
    bool QueueAnim(const char* name, float blendIn, float limit, float speed);
    bool QueueWalk(const Vector3& point);
    bool QueueMove(const Vector3& point);
    // A delay of that many seconds, held as whole updates at 30 a second (truncated; 0 or less holds none).
    bool QueueDelay(float seconds);
    bool QueueWait(CommandType type);  // kCommandWaitAnim or kCommandWaitStop
    bool QueueScript(const char* text);

    // The per-update driver: immediate commands run at once, the loop stops at the first unfinished wait,
    // and a wait is first tested in the update in which it becomes current.
    void Run(CommandRunner& runner);
    // Empties the queue; with freeTexts the pending script texts are freed (a current command is dropped).
    void Clear(bool freeTexts);

    // Steps of Run, for the actor and the tests.
    bool NextCommand();  // makes the next record current; false when the queue is empty
    bool HasCurrent() const { return current >= 0; }
    QueuedCommand Current() const;
    bool IsEmpty() const { return current < 0 && readOffset == writeOffset; }

    int32_t ReadOffset() const { return readOffset; }
    int32_t WriteOffset() const { return writeOffset; }
    int32_t WrapOffset() const { return wrapOffset; }
    // Script texts held by queued records.
    size_t HeldTexts() const { return texts.size(); }

private:
    bool Append(const void* record, int32_t size);
    int32_t TypeAt(int32_t offset) const;
    static int32_t SizeOf(int32_t type);
    int32_t IntAt(int32_t offset) const;
    void SetIntAt(int32_t offset, int32_t value);
    void FreeTextAt(int32_t offset);
    // Answers whether the current wait has finished (and decreases a delay that has not).
    bool IsWaitDone(CommandRunner& runner);

    // The positions first and the ring last: every update reads the positions, and the ring would put 16 KB
    // between them and the owner's other fields.
    int32_t readOffset = 0;
    int32_t writeOffset = 0;
    int32_t wrapOffset = kRingSize;
    bool lapped = false;   // the writer has wrapped to 0 and the reader has not yet followed
    int32_t current = -1;  // offset of the current record, -1 when none
    // Script texts by the key their record holds; the ring stays plain data.
    std::map<int32_t, std::string> texts;
    int32_t nextTextKey = 1;
    alignas(4) unsigned char ring[kRingSize] = {};
};
