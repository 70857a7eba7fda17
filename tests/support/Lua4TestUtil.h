#pragma once
// A 4.0 state with the standard libraries whose print and _ALERT write into strings.

#include "lua4/Lua4.h"

#include <string>

class ScriptRunner {
public:
    ScriptRunner();
    ~ScriptRunner();
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    int Run(const std::string& code, const char* chunkName = nullptr);

    lua4::State* state = nullptr;
    std::string printed;
    std::string alerted;

    static ScriptRunner* active;
};
