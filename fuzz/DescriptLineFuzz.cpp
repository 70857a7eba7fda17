// One line of a "descript.ion" file, any bytes: the split refuses or gives a name no longer than the line
// (its letters A to Z folded, other bytes whole) and the description that ends the line. Then the whole input
// as a folder's "descript.ion" read through the scripts' GetFilesDescription: a table whose every key is a name
// of the file (folded, no letter A to Z) and every value a description of it, its line end given as a line feed.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "FuzzFolder.h"
#include "bindings/DescriptLine.h"
#include "bindings/GameBindings.h"
#include "foundation/Console.h"
#include "lua4/Lua4.h"
#include "script/ScriptHooks.h"
#include "script/ScriptHost.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void CheckLine(std::string_view line) {
    std::string name = "keep", description = "keep";
    if (!SplitDescriptLine(line, &name, &description)) {
        Check(name == "keep" && description == "keep");
        return;
    }
    Check(name.size() + description.size() + 1 <= line.size());
    Check(line.substr(line.size() - description.size()) == description);
    for (char c : name) Check(c < 'A' || c > 'Z');
}

std::string FoldedAToZ(std::string_view text) {
    std::string folded(text);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

// The file through GetFilesDescription: every entry of the table checked against the file's bytes.
void CheckFile(std::string_view bytes) {
    std::ofstream("d/descript.ion", std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    pathResolver.ForgetAll();
    const int top = lua4::GetTop(luaState);
    lua4::GetGlobal(luaState, "GetFilesDescription");
    lua4::PushString(luaState, "D");
    Check(lua4::Call(luaState, 1, 1) == 0);
    Check(lua4::IsTable(luaState, -1));
    const std::string folded = FoldedAToZ(bytes);
    lua4::PushNil(luaState);
    while (lua4::Next(luaState, -2)) {
        Check(lua4::GetType(luaState, -2) == lua4::kTypeString && lua4::GetType(luaState, -1) == lua4::kTypeString);
        const std::string_view name(lua4::ToString(luaState, -2), lua4::StrLen(luaState, -2));
        std::string_view description(lua4::ToString(luaState, -1), lua4::StrLen(luaState, -1));
        for (char c : name) Check(c < 'A' || c > 'Z');
        Check(folded.find(name) != std::string::npos);
        if (!description.empty() && description.back() == '\n') description.remove_suffix(1);
        Check(bytes.find(description) != std::string_view::npos);
        lua4::SetTop(luaState, -2);
    }
    lua4::SetTop(luaState, top);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Console fuzzConsole;
    static const bool ready = [] {
        MakeFuzzGameFolder({"d"});
        fuzzConsole.Init(64, 4096);
        console = &fuzzConsole;
        scriptHostHooks.functionGroups[kScriptGroupGame] = GameBindingFunctions();
        RegisterScriptFunctions();
        std::atexit(CloseScripting);
        return true;
    }();
    (void)ready;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    CheckLine(input);
    if (size <= 1 << 16) CheckFile(input);
    return 0;
}
