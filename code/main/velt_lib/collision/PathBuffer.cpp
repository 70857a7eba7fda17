#include "collision/PathBuffer.h"

#include <new>

#include "foundation/Memory.h"

static_assert(sizeof(PathBuffer) % alignof(PathPoint) == 0, "points follow the header directly");

PathBuffer* NewPathBuffer(int points) {
    if (points < 2) points = 2;
    size_t bytes = sizeof(PathBuffer) + sizeof(PathPoint) * static_cast<size_t>(points);
    auto* buffer = static_cast<PathBuffer*>(AllocMemory(bytes));
    buffer->len = 0;
    buffer->capacity = points;
    buffer->points = reinterpret_cast<PathPoint*>(buffer + 1);
    for (int i = 0; i < points; ++i) new (&buffer->points[i]) PathPoint();
    return buffer;
}

void FreePathBuffer(PathBuffer* buffer) { FreeMemory(buffer); }
