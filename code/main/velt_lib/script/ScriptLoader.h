#pragma once
// The script loader: every script file and every dostring text passes through it. It drops a UTF-8
// byte-order mark and expands the macros of "def.lua": a call of a macro at the start of a line becomes
// the macro's body, "do ... end", on that same line, so line numbers in error reports stay the file's.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class DataStream;

// The limits of the macro file's and the scripts' formats. Longer names and bodies are refused when the
// macro file is read; a call whose argument or expansion would not fit is left unexpanded.
constexpr size_t kMaxMacroName = 31;
constexpr size_t kMaxMacroBody = 1023;
constexpr size_t kMaxMacroArg = 127;
constexpr size_t kMaxScriptLine = 4095;

struct ScriptMacroParam {
    std::string name;
    std::string value;  // the argument of the call being expanded
};

struct ScriptMacro {
    std::string name;
    std::vector<ScriptMacroParam> params;  // in the order of the definition
    std::string body;                      // "do ", the body lines, " end"
};

// The macros in definition order; a name defined twice finds the later definition.
class MacroList {
public:
    const ScriptMacro* Find(std::string_view name) const;
    ScriptMacro& Add(std::string name);
    ScriptMacro& Last() { return macros.back(); }
    void RemoveLast() { macros.pop_back(); }
    bool Empty() const { return macros.empty(); }
    const std::vector<ScriptMacro>& Macros() const { return macros; }

private:
    std::vector<ScriptMacro> macros;
};

// Reads a macro file; null when it cannot be opened or holds no macro. Reading stops silently at the
// first line that does not fit the file's shape, keeping the macros read so far.
std::unique_ptr<MacroList> LoadMacros(const char* path);
std::unique_ptr<MacroList> LoadMacros(DataStream& stream, const char* path);

// The preprocessed script of the stream (byte-order mark dropped, macro calls expanded). The path only
// names the file in log lines; it may be null.
std::string LoadLuaFile(DataStream& stream, const MacroList* macros, const char* path);
// Opens the path as a data file (loose or archived); false when it cannot be opened.
bool LoadLuaFileByName(const char* path, const MacroList* macros, std::string* text);

// The macro's body with every parameter reference replaced by the parameter's value: "!!" is "!", "!="
// stays, "!name" is the value of that parameter, or nothing when there is no such parameter.
void ExpandMacro(const ScriptMacro& macro, std::string* out);

// The next token of text from pos: blanks and control bytes separate, "//" comments out the rest, each of
// ( ) , . { } stands alone, "..." is one token with its quotes ("" inside is one quote), anything else is a
// word. Returns the position after the token, or npos when no token is left (dest is then empty).
size_t MacroTokenize(std::string* dest, std::string_view text, size_t pos);
// The next piece of a call's argument list from pos: "," or ")" alone, or one argument (brackets nest,
// quotes are not known). Returns the position after the piece, or npos at the end of the text.
size_t SplitMacroArgs(std::string* dest, std::string_view text, size_t pos);
