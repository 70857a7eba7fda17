#pragma once
// The program's one binary search over sorted arrays of any element size.

// Compares the key with an element: negative, 0 or positive like strcmp.
using BinarySearchCompare = int (*)(const void* key, const void* element);

// True with *index at a matching element (any one of equal keys), or false with *index at the
// position where the key would be inserted to keep the order.
bool BinarySearch(const void* base, int count, int elementSize, const void* key, BinarySearchCompare compare,
                  int* index);
