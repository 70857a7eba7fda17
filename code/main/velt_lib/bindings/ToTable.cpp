#include "bindings/ToTable.h"

#include <algorithm>

#include "base/CaseFold.h"
#include "lua4/Lua4.h"
#include "script/ScriptArgs.h"
#include "script/ScriptClasses.h"

ToTable toTable;

void ToTable::Add(int32_t number, std::string_view text) {
    if (Count() >= kMaxEntries) return;
    entries.push_back(Entry{std::string(text), number});
}

void ToTable::Sort() {
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return CompareNoCase(a.text, b.text) < 0; });
}

std::optional<int32_t> ToTable::Find(std::string_view text) const {
    const auto at = std::lower_bound(entries.begin(), entries.end(), text, [](const Entry& entry, std::string_view t) {
        return CompareNoCase(entry.text, t) < 0;
    });
    if (at == entries.end() || CompareNoCase(at->text, text) != 0) return std::nullopt;
    return at->number;
}

namespace {

// The text argument: a string (or a number as its text); anything else is the argument error.
std::string_view TextArg(lua4::State* state, int index) {
    if (lua4::GetTop(state) < index || !lua4::IsString(state, index)) ScriptArgError(state, index, nullptr);
    return {lua4::ToString(state, index), lua4::StrLen(state, index)};
}

// TOAdd (number, text): a value that is no number counts as 0.
int TOAdd(lua4::State* state) {
    const std::string_view text = TextArg(state, 2);
    toTable.Add(TruncateScriptNumber(lua4::ToNumber(state, 1)), text);
    return 0;
}

int TOSort(lua4::State*) {
    toTable.Sort();
    return 0;
}

// TOFind (text): the number filed under the text; nothing when none is.
int TOFind(lua4::State* state) {
    const std::optional<int32_t> number = toTable.Find(TextArg(state, 1));
    if (!number) return 0;
    lua4::PushNumber(state, *number);
    return 1;
}

const ScriptFunctionDef kToTableFunctions[] = {
    {"TOAdd", TOAdd},
    {"TOSort", TOSort},
    {"TOFind", TOFind},
};

}  // namespace

std::span<const ScriptFunctionDef> ToTableBindingFunctions() { return kToTableFunctions; }
