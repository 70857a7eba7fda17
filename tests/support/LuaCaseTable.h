// A Lua 4.0 table of cases checked by the script itself: run({{name, got, wanted}, ...}) lists every case
// that differs in the global "failures".
#pragma once

inline constexpr const char* kLuaCaseCheck =
    "failures = ''\n"
    "function run(cases)\n"
    "  for i = 1, getn(cases) do\n"
    "    local c = cases[i]\n"
    "    if c[2] ~= c[3] then\n"
    "      failures = failures .. c[1] .. ': got ' .. tostring(c[2]) .. ', wanted ' .. tostring(c[3]) .. '\\n'\n"
    "    end\n"
    "  end\n"
    "end\n";
