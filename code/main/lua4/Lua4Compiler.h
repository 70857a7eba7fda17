#pragma once
// Compiles Lua 4.0 source into Lua 5.1 source, line for line, so that the 5.1 interpreter reports
// the script's own line numbers. No Lua headers: this is plain text processing, fuzzed on its own.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace lua4 {

// The compiled chunk opens with one line-less declaration that takes these helpers, in this order,
// from the chunk's arguments: the runtime passes them when it calls the chunk. A chunk that needs more
// room than 5.1 leaves a main function beside them then returns its main function, to be called with none.
enum CompiledHelper : int {
    kHelperConcat = 0,  // concatenation with the 4.0 number format and "concat" tag method
    kHelperForIn,       // `for k, v in t`: checks t, answers the iterator triple
    kHelperForNum,      // numeric for whose counter the body assigns: checks and answers start, limit, step
    kHelperPass,        // returns its arguments: keeps 4.0's frames where 5.1 would make a tail call
    kHelperGlobals,     // the globals proxy, for global names 5.1 cannot spell (`true`, `false`)
    kHelperPow,         // `a ^ b': the "pow" tag method (the number tag's comes from the maths library)
    kHelperForStep,     // a steered numeric for's step: checks the counter is still a number
    kHelperTable,       // gives a constructed table the default table tag
    kHelperData,        // builds deep constant tables, with the default table tag, from a string
    kHelperLessEqual,   // `a <= b' as 4.0 (`not (b < a)'), where an operand may be a NaN read only once
    kHelperPiece,       // makes a closure of a function nested too deep for one 5.1 chunk, loaded apart
    kNumCompiledHelpers
};

// On success fills out with 5.1 source and returns true. On a syntax error returns false with the
// message as the 4.0 parser wrote it ("...;\n  last token read: `x' at line N in <chunk>").
// stackLimit, when given, is the lowest machine-stack address the parser may reach (a task's stack is
// small): source nested deeper than the stack left allows is a syntax error too. returnsMain, when
// given, tells whether the chunk returns its main function. pieces, when given, receives the text of each
// function set apart to be loaded on its own (kHelperPiece), as the helper will load it.
bool CompileLua40(std::string_view source, std::string_view chunkName, std::string& out, std::string& error,
                  const char* stackLimit = nullptr, bool* returnsMain = nullptr,
                  std::vector<std::string>* pieces = nullptr);

// A syntax error as 4.0 words it: "message;\n  last token read: `token' at line N in <chunk>".
std::string SyntaxError40(std::string_view message, std::string_view token, int line, std::string_view chunkName);

// The 4.0 short form of a chunk name ("file `x.lua'", "string \"...\""), at most bufferSize - 1 bytes.
std::string ChunkId40(std::string_view chunkName, size_t bufferSize);

// Numbers as 4.0 prints them ("%.16g").
std::string FormatNumber40(double value);

}  // namespace lua4
