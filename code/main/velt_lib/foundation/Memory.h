#pragma once
// The allocation wrappers: running out of memory is never a null pointer but the engine exception (code 3).

#include <cstddef>

void* AllocMemory(size_t size);
void* NewMemory(size_t size);
void* ReallocMemory(void* pointer, size_t size);
void FreeMemory(void* pointer);
