/*
 * Holds an actor's pending commands as records of different sizes in a fixed byte ring and plays
 * them in order. The Queue methods build a record and pass it to Append; script texts live in a
 * map beside the ring, and their records carry only a key. Run takes records through NextCommand
 * and hands them to the CommandRunner, stopping at a wait, which stays current until a later call
 * finds it done. The offsets current, readOffset, writeOffset and wrapOffset, with the lapped
 * flag, say which bytes are in use, and they must change together.
 */
#include "actors/CommandQueue.h"

#include <cstring>

#include "foundation/Console.h"

namespace {

// The record layouts in the ring (32-bit fields, little-endian as the host stores them).
struct AnimRecord {
    int32_t type;
    char name[32];
    float blendIn, limit, speed;
};
struct PointRecord {
    int32_t type;
    float x, y, z;
    // Pads the record: 16 bytes of type and coordinates plus these 52 make 68.
    unsigned char unused[52];
};
struct IntRecord {
    int32_t type;
    int32_t value;
};
// Append copies the constant's number of bytes and NextCommand steps on by SizeOf, so a layout
// that differs from its constant would make every later record be read at the wrong place.
static_assert(sizeof(AnimRecord) == CommandQueue::kAnimSize);
static_assert(sizeof(PointRecord) == CommandQueue::kPointSize);
static_assert(sizeof(IntRecord) == CommandQueue::kDelaySize);

}  // namespace

int32_t CommandQueue::SizeOf(int32_t type) {
    switch (type) {
    case kCommandAnim: return kAnimSize;
    case kCommandWalk:
    case kCommandMove: return kPointSize;
    case kCommandDelay: return kDelaySize;
    case kCommandScript: return kScriptSize;
    default: return kBaseSize;
    }
}

// Copying bytes reads the field without relying on the ring's alignment.
int32_t CommandQueue::IntAt(int32_t offset) const {
    int32_t value;
    std::memcpy(&value, ring + offset, sizeof value);
    return value;
}

void CommandQueue::SetIntAt(int32_t offset, int32_t value) { std::memcpy(ring + offset, &value, sizeof value); }

int32_t CommandQueue::TypeAt(int32_t offset) const { return IntAt(offset); }

bool CommandQueue::Append(const void* record, int32_t size) {
    // The oldest byte still needed: the current record stays in the ring while it runs or waits.
    const int32_t tail = current >= 0 ? current : readOffset;
    int32_t at = writeOffset;
    bool wraps = false;
    // Once the writer has started again at 0, a record of 48 at offset 100 needs the tail above
    // 148; at exactly 148 it is refused.
    if (lapped) {
        // Free room lies between the writer and the tail; the writer may not reach the tail, or a full
        // ring would read as an empty one.
        if (at + size >= tail) at = -1;
    } else if (at + size > kRingSize) {
        // A record is never split. If it does not fit before the ring's end it goes to offset 0,
        // provided it stays short of the tail.
        wraps = true;
        at = size < tail ? 0 : -1;
    }
    // Refusal comes before any offset changes, so the queue stays as it was.
    if (at < 0) {
        int32_t type;
        std::memcpy(&type, record, sizeof type);
        if (console) console->Printf("Actor command queue is full: command %d refused\n", type);
        return false;
    }
    if (wraps) {
        // Marks where the written data stops, so that the reader jumps to 0 instead of reading the
        // unused bytes at the end.
        wrapOffset = writeOffset;
        lapped = true;
    }
    std::memcpy(ring + at, record, static_cast<size_t>(size));
    writeOffset = at + size;
    return true;
}

bool CommandQueue::QueueAnim(const char* name, float blendIn, float limit, float speed) {
    AnimRecord record{};
    record.type = kCommandAnim;
    // The name fills the 32 characters without a terminator when it is that long; reading adds one.
    if (name) std::memcpy(record.name, name, strnlen(name, sizeof record.name));
    record.blendIn = blendIn;
    record.limit = limit;
    record.speed = speed;
    return Append(&record, kAnimSize);
}

static PointRecord MakePointRecord(int32_t type, const Vector3& point) {
    PointRecord record{};
    record.type = type;
    record.x = point.x;
    record.y = point.y;
    record.z = point.z;
    return record;
}

bool CommandQueue::QueueWalk(const Vector3& point) {
    PointRecord record = MakePointRecord(kCommandWalk, point);
    return Append(&record, kPointSize);
}

bool CommandQueue::QueueMove(const Vector3& point) {
    PointRecord record = MakePointRecord(kCommandMove, point);
    return Append(&record, kPointSize);
}

// The delay is stored as a number of updates, with the fraction cut off, so less than one update
// becomes 0. NaN also gives 0, through the test of the value against itself.
bool CommandQueue::QueueDelay(float seconds) {
    const float updates = seconds * static_cast<float>(kUpdatesPerSecond);
    // Beyond the int range the count saturates instead of wrapping to a negative (no) delay.
    IntRecord record{kCommandDelay, updates >= 2147483520.0f                          ? INT32_MAX
                                    : updates <= -2147483520.0f || updates != updates ? 0
                                                                                      : static_cast<int32_t>(updates)};
    return Append(&record, kDelaySize);
}

bool CommandQueue::QueueWait(CommandType type) {
    if (type != kCommandWaitAnim && type != kCommandWaitStop) return false;
    int32_t record = type;
    return Append(&record, kBaseSize);
}

bool CommandQueue::QueueScript(const char* text) {
    const int32_t key = nextTextKey;
    IntRecord record{kCommandScript, key};
    // The text is stored only after the record is accepted, so a refusal leaves no text without a
    // record and does not use up the key.
    if (!Append(&record, kScriptSize)) return false;
    texts.emplace(key, text ? text : "");
    // Keys restart at 1 after the largest value, because 0 marks a record whose text is gone.
    nextTextKey = nextTextKey == INT32_MAX ? 1 : nextTextKey + 1;
    return true;
}

bool CommandQueue::NextCommand() {
    if (readOffset == writeOffset && !lapped) {
        current = -1;
        return false;
    }
    // The reader has reached the end of the data written before the wrap. It follows the writer to
    // offset 0, and both are in the same lap again.
    if (readOffset >= wrapOffset) {
        readOffset = 0;
        wrapOffset = kRingSize;
        lapped = false;
        if (readOffset == writeOffset) {
            current = -1;
            return false;
        }
    }
    current = readOffset;
    // The read position moves on at once; only current still guards the record's bytes, which is
    // why Append measures its room from current.
    readOffset += SizeOf(TypeAt(current));
    return true;
}

QueuedCommand CommandQueue::Current() const {
    QueuedCommand command;
    if (current < 0) return command;
    command.type = TypeAt(current);
    switch (command.type) {
    case kCommandAnim: {
        AnimRecord record;
        std::memcpy(&record, ring + current, sizeof record);
        std::memcpy(command.animName, record.name, sizeof record.name);
        command.blendIn = record.blendIn;
        command.limit = record.limit;
        command.speed = record.speed;
        break;
    }
    case kCommandWalk:
    case kCommandMove: {
        PointRecord record;
        std::memcpy(&record, ring + current, sizeof record);
        command.point = {record.x, record.y, record.z};
        break;
    }
    case kCommandDelay:
    case kCommandScript: command.count = IntAt(current + 4); break;
    default: break;
    }
    return command;
}

// Setting the key to 0 makes a second call for the same record do nothing.
void CommandQueue::FreeTextAt(int32_t offset) {
    if (TypeAt(offset) != kCommandScript) return;
    const int32_t key = IntAt(offset + 4);
    if (key == 0) return;
    texts.erase(key);
    SetIntAt(offset + 4, 0);
}

bool CommandQueue::IsWaitDone(CommandRunner& runner) {
    switch (TypeAt(current)) {
    case kCommandDelay: {
        const int32_t left = IntAt(current + 4);
        if (left <= 0) return true;
        // One call of Run uses up one count, including the call that took the record: a count of 3
        // holds back three calls, and the fourth goes on.
        SetIntAt(current + 4, left - 1);
        return false;
    }
    case kCommandWaitAnim: return !runner.CommandAnimRunning();
    case kCommandWaitStop: return !runner.CommandMoving();
    // Only waits stay current; anything else taken by hand is over.
    default: return true;
    }
}

void CommandQueue::Run(CommandRunner& runner) {
    for (;;) {
        if (current >= 0) {
            if (!IsWaitDone(runner)) return;
            current = -1;
        }
        if (!NextCommand()) return;
        const int32_t type = TypeAt(current);
        // The wait stays current, and the top of the loop tests it at once, so one that is already
        // over does not cost an update.
        if (type == kCommandDelay || type == kCommandWaitAnim || type == kCommandWaitStop) continue;
        if (type == kCommandScript) {
            const int32_t at = current;
            const int32_t key = IntAt(at + 4);
            current = -1;
            if (key != 0) {
                auto found = texts.find(key);
                if (found != texts.end()) {
                    // The text leaves the queue before it runs: a script that clears or refills the queue
                    // cannot free it under us.
                    std::string text = std::move(found->second);
                    texts.erase(found);
                    // The key is cleared before the script runs, because the script may queue
                    // commands that overwrite these bytes.
                    SetIntAt(at + 4, 0);
                    runner.RunCommandScript(text);
                }
            }
            continue;
        }
        // The command is copied out before its room is given up, so the runner can queue or clear
        // commands while executing it.
        const QueuedCommand command = Current();
        current = -1;
        runner.ExecuteCommand(command);
    }
}

void CommandQueue::Clear(bool freeTexts) {
    if (freeTexts) {
        if (current >= 0) FreeTextAt(current);
        int32_t at = readOffset;
        int32_t wrap = wrapOffset;
        bool lap = lapped;
        // Walks the unread records with local copies of the offsets, jumping at the wrap as
        // NextCommand does, to free each script text. The current record lies before readOffset
        // and so is handled separately above.
        while (at != writeOffset || lap) {
            if (at >= wrap) {
                at = 0;
                wrap = kRingSize;
                lap = false;
                continue;
            }
            FreeTextAt(at);
            at += SizeOf(TypeAt(at));
        }
    }
    readOffset = writeOffset = 0;
    wrapOffset = kRingSize;
    lapped = false;
    current = -1;
}
