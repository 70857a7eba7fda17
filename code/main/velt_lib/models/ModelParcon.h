#pragma once
// Small reading helpers the model file readers share.

#include <algorithm>
#include <cstdint>

#include "foundation/Parcon.h"

// The text of the element under the cursor when it is an atom; null for a list, the name element of an
// unnamed list and before the first element.
inline const char* AtomText(const ParconCursor& c) {
    if (!c.list || c.index <= 0 || c.index >= c.list->Count()) return nullptr;
    const ParconNode& node = (*c.list)[c.index];
    return node.type == kParconAtom ? node.text : nullptr;
}

// The number of elements after the cursor's position.
inline int ValuesLeft(const ParconCursor& c) { return c.list ? std::max(c.list->Count() - c.index - 1, 0) : 0; }

// Another element follows the cursor.
inline bool HasMore(const ParconCursor& c) { return c.list && c.index + 1 < c.list->Count(); }

// A number read as the Parcon reader reads numbers (the "C" locale).
float ParconFloat(const char* text);

// The flags word of a material from the atoms after the cursor: "blendFunc" and two factor names,
// "sort", "twosided"; others are skipped. An unknown factor keeps the default blending, with a message.
uint32_t ReadMaterialFlags(ParconCursor c, const char* path);
