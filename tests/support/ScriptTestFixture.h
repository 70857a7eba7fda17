#pragma once
// A script state opened in a scratch game folder: scripts are written as files there and run through the
// host's own path, so errors name their file and line as in the game.

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "foundation/Console.h"
#include "lua4/Lua4.h"
#include "script/ScriptErrorLog.h"
#include "script/ScriptHost.h"
#include "script/ScriptTasks.h"
#include "support/LuaCaseTable.h"
#include "support/ScratchDirectory.h"

class ScriptTest : public ::testing::Test {
protected:
    // Each test has a console of its own: a script error leaves a console in its error state for good.
    void SetUp() override {
        previousConsole = console;
        console = &testConsole;
        console->Init(256, 16384);
        tasksEnabled = true;
        RegisterScriptFunctions();
    }
    void TearDown() override {
        CloseScripting();
        testConsole.Free();
        console = previousConsole;
    }

    // Runs the text as the file data\lua_scripts\test.lua; answers the status.
    int Run(const std::string& text, const char* file = "test.lua") {
        ScratchDirectory::Write(std::string("data/lua_scripts/") + file, text);
        return RunScriptFile(luaState, (std::string("data\\lua_scripts\\") + file).c_str());
    }

    // Runs a Lua 4.0 table of cases (run, support/LuaCaseTable.h; pack(...) counts what a call gives back) as
    // test.lua; every case that differs is reported.
    void RunCases(const std::string& cases) {
        ASSERT_EQ(Run(std::string(kLuaCaseCheck) + "function pack(...) return arg end\n" + cases), 0) << ErrorLog();
        EXPECT_EQ(Global("failures"), "");
    }

    // A global as text ("nil" for nil, "userdata" for userdata).
    static std::string Global(const char* name) {
        lua4::GetGlobal(luaState, name);
        std::string text;
        switch (lua4::GetType(luaState, -1)) {
        case lua4::kTypeNil: text = "nil"; break;
        case lua4::kTypeUserdata: text = "userdata"; break;
        default: text = lua4::ToString(luaState, -1) ? lua4::ToString(luaState, -1) : "?"; break;
        }
        lua4::SetTop(luaState, -2);
        return text;
    }

    // Each named global has the text given.
    static void ExpectGlobals(std::initializer_list<std::pair<const char*, const char*>> expected) {
        for (const auto& [name, text] : expected) EXPECT_EQ(Global(name), text) << name;
    }

    // The snippet, run as the file test.lua, fails and logs this error text (an argument error names the
    // file and line of the call after it).
    void ExpectScriptError(const std::string& snippet, const std::string& error) {
        FlushScriptErrorLog();  // the same error as the case before is logged again, not only counted
        std::string before = ErrorLog();
        EXPECT_NE(Run(snippet), 0) << snippet;
        std::string added = ErrorLog().substr(before.size());
        EXPECT_NE(added.find(error), std::string::npos) << snippet << "\n" << added;
    }

    static std::string ErrorLog() {
        std::ifstream in("script_error.log", std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    // Every console line, oldest first, joined with line feeds.
    static std::string ConsoleText() {
        std::string text;
        for (int i = console->NumLines() - 1; i >= 0; --i) text += std::string(console->Line(i)) + "\n";
        return text;
    }

    ScratchDirectory scratch;
    Console testConsole;
    Console* previousConsole = nullptr;
};
