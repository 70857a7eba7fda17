// Feeds arbitrary bytes to the macro file reader and the script preprocessor: the input is split at the
// first zero byte into a macro file and a script, as a modder's def.lua and scripts might be anything.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/FileStream.h"
#include "foundation/Log.h"
#include "script/ScriptLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (GetFileLog().SetDebugOutput(nullptr), true);
    (void)quiet;
    const char* bytes = reinterpret_cast<const char*>(data);
    const char* split = static_cast<const char*>(std::memchr(bytes, 0, size));
    size_t defsSize = split ? static_cast<size_t>(split - bytes) : size;
    const char* script = split ? split + 1 : bytes;
    size_t scriptSize = split ? size - defsSize - 1 : size;

    FileStream defs;
    defs.OpenMemory(bytes, static_cast<int>(defsSize));
    std::unique_ptr<MacroList> macros = LoadMacros(defs, "def.lua");
    if (macros) {
        for (const ScriptMacro& macro : macros->Macros()) {
            if (macro.name.empty() || macro.name.size() > kMaxMacroName || macro.body.size() > kMaxMacroBody)
                std::abort();
            for (const ScriptMacroParam& param : macro.params)
                if (param.name.size() > kMaxMacroName) std::abort();
        }
    }

    FileStream source;
    source.OpenMemory(script, static_cast<int>(scriptSize));
    std::string text = LoadLuaFile(source, macros.get(), "fuzz.lua");
    // Expansion keeps every line on its own line: the line count never changes.
    size_t before = 0;
    for (size_t i = 0; i < scriptSize; ++i) before += script[i] == '\n';
    size_t after = 0;
    for (char c : text) after += c == '\n';
    if (after < before || after > before + 1) std::abort();
    return 0;
}
