#pragma once
// The program's command-line words: word 0 is the program itself, the list ends with a null pointer.

extern int argCount;
extern char** argValues;

// Takes the words the process was started with (main's argc/argv), copied into one block.
void SetCommandLine(int count, const char* const* words);
// Releases the block; argCount becomes 0 and argValues null.
void FreeCommandLine();

// Index of the first word from 1 on that equals the option without regard to case; 0 when none.
// The option's value is the word at the returned index plus one; callers check that it exists.
int FindArg(const char* option);
// The word after the option, or null when the option or its value word is missing.
const char* FindArgValue(const char* option);
