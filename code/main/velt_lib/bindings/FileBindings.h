#pragma once
// The script functions over files and texts: time stamps, folders and file lists, names taken apart, text
// files read whole or by key, description lists, localised texts, letters of UTF-8 text and small number
// packing.

#include <cstddef>
#include <span>

#include "script/ScriptHost.h"

std::span<const ScriptFunctionDef> FileBindingFunctions();

// The first string of the top-level list named key (case matters) in a Parcon file, copied into out (size 1 or
// more: at most size - 1 characters, terminated; less: the whole text). False when no list has that name. A
// missing file, and a matching list without a value, are the parser's fatal errors.
bool StrInFileValue(const char* file, const char* key, char* out, int size);

// Removes the folder at the game path with everything inside it, only when it lies inside the folder at the
// game path inside (never that folder itself) and no link leads there: links inside are removed as links, never
// followed. False at the first entry that cannot be removed, or when the folder is refused.
bool RemoveFolderInside(const char* gamePath, const char* inside, bool withContents);
