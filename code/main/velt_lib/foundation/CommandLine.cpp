/*
 * Keeps a private copy of the process's words and searches it for options. SetCommandLine replaces
 * any earlier copy, and pointers taken from the old one die with it.
 */
#include "foundation/CommandLine.h"

#include "base/CaseFold.h"

#include <cstdlib>
#include <cstring>

int argCount = 0;
char** argValues = nullptr;

void SetCommandLine(int count, const char* const* words) {
    FreeCommandLine();
    if (count <= 0 || !words) return;
    size_t chars = 0;
    for (int i = 0; i < count; ++i) chars += std::strlen(words[i] ? words[i] : "") + 1;
    // Pointers and characters share one block, as the engine has always kept them.
    size_t pointerBytes = sizeof(char*) * static_cast<size_t>(count + 1);
    // The pointer table comes first, where malloc's alignment suits it, and freeing argValues then
    // releases the characters too. Words "a" and "-cheat" need 3 pointers and 2 + 7 characters.
    auto* block = static_cast<char*>(std::malloc(pointerBytes + chars));
    if (!block) return;
    auto** pointers = reinterpret_cast<char**>(block);
    char* text = block + pointerBytes;
    for (int i = 0; i < count; ++i) {
        const char* word = words[i] ? words[i] : "";
        size_t n = std::strlen(word) + 1;
        std::memcpy(text, word, n);
        pointers[i] = text;
        text += n;
    }
    pointers[count] = nullptr;
    argValues = pointers;
    argCount = count;
}

void FreeCommandLine() {
    std::free(argValues);
    argValues = nullptr;
    argCount = 0;
}

int FindArg(const char* option) {
    if (!option) return 0;
    // Word 0 is skipped, which leaves index 0 free to mean not found.
    for (int i = 1; i < argCount; ++i)
        if (EqualNoCase(argValues[i], option)) return i;
    return 0;
}

const char* FindArgValue(const char* option) {
    int i = FindArg(option);
    if (i == 0 || i + 1 >= argCount) return nullptr;
    return argValues[i + 1];
}
