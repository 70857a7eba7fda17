/*
 * Wraps the C allocation functions so that a failed request throws the engine's exception.
 */
#include "foundation/Memory.h"

#include <cstdlib>

#include "foundation/Exception.h"

namespace {

[[noreturn]] void OutOfMemory() { ThrowError(kErrorOutOfMemory, "%s", GetBuiltinText("Errors", "OutOfMemory")); }

}  // namespace

void* AllocMemory(size_t size) {
    void* p = std::malloc(size);
    // malloc may return null for size 0, which is no failure.
    if (!p && size != 0) OutOfMemory();
    return p;
}

void* NewMemory(size_t size) {
    // A size of 0 asks for one byte, so the result is never null.
    void* p = std::malloc(size ? size : 1);
    if (!p) OutOfMemory();
    return p;
}

void* ReallocMemory(void* pointer, size_t size) {
    void* p = std::realloc(pointer, size);
    if (!p && size != 0) OutOfMemory();
    return p;
}

void FreeMemory(void* pointer) { std::free(pointer); }
