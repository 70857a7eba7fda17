// The 4.0 base and input/output libraries meet whatever scripts hand them. The input picks calls and
// their arguments from pools of awkward values (sizes no table can hold, negative and huge numbers,
// closed files, tasks, tag numbers, format strings); the script made from them must run to an ordinary
// end or script error. Files are written only inside a scratch folder, and a watchdog interrupts scripts
// that run long, as a signal would.

#include "lua4/Lua4.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// Each input becomes a short Lua script that runs in a state of its own, so nothing a script does
// to its globals reaches the next run. MakeScript turns bytes into statements by indexing the two
// pools below, and LLVMFuzzerTestOneInput opens the libraries, sets the globals those pools name
// and runs the text. LLVMFuzzerInitialize must come first: it fills scratch, which the write check
// and the scripts use, and starts the watchdog thread. That thread and the runs share runStarted,
// which is nonzero only while the generated script runs.
const char* const functions[] = {
    "call",   "collectgarbage", "copytagmethods", "dofile",       "dostring", "error",         "foreach",  "foreachi",
    "gcinfo", "getglobal",      "gettagmethod",   "globals",      "newtag",   "next",          "print",    "rawget",
    "rawset", "setglobal",      "settag",         "settagmethod", "tag",      "tonumber",      "tostring", "type",
    "assert", "getn",           "sort",           "tinsert",      "tremove",  "clock",         "date",     "exit",
    "getenv", "remove",         "rename",         "tmpname",      "appendto", "closefile",     "flush",    "openfile",
    "read",   "readfrom",       "seek",           "write",        "writeto",  "_ERRORMESSAGE", "_ALERT",   "clean",
};

// Entries are Lua source pasted in as they stand. The names scratch, h and task are globals set
// before each run. Entries are picked by position, so inserting or reordering them changes what a
// saved input does.
const char* const values[] = {
    "nil",
    "0",
    "1",
    "-1",
    "2",
    "3",
    "-5",
    "0.5",
    "1e300",
    "-1e300",
    "2147483647",
    "-2147483648",
    "2147483648",
    "134217728",
    "134217729",
    "-134217729",
    "1e9",
    "(0/0)",
    "''",
    "'x'",
    "'n'",
    "'gc'",
    "'*a'",
    "'*l'",
    "'*n'",
    "'*w'",
    "'r'",
    "'w'",
    "'a'",
    "'r+'",
    "'w+'",
    "'set'",
    "'end'",
    "'cur'",
    "'%c'",
    "'%Y%m'",
    "'%'",
    "'x'",
    "'lt'",
    "'index'",
    "'gettable'",
    "'function'",
    "'getglobal'",
    "'settable'",
    "'concat'",
    "scratch .. '/a'",
    "scratch .. '/b'",
    "scratch .. '/../escape'",
    "'/tmp/lua4fuzz-escape'",
    "{}",
    "{n = 2147483647}",
    "{n = -2147483647}",
    "{n = -5}",
    "{n = 1e300}",
    "{n = 134217728}",
    "{1, 2, 3}",
    "{3, 1, 2; n = 3}",
    "{n = 0/0}",
    "{'a', 'b'; n = 9}",
    "print",
    "function() end",
    "function(a, b) return a end",
    "function(a, b) return nil end",
    "function(a, b) return a < b end",
    "function(...) return arg end",
    "_STDOUT",
    "_STDERR",
    "_STDIN",
    "_INPUT",
    "_OUTPUT",
    "h",
    "task",
    "tag(_STDOUT)",
    "tag(_STDOUT) + 1",
    "newtag()",
    "globals()",
    "'return 1'",
    "'x = ('",
    "'error()'",
    "'tinsert({n = -1}, 1)'",
};

constexpr size_t kNumFunctions = sizeof(functions) / sizeof(functions[0]);
constexpr size_t kNumValues = sizeof(values) / sizeof(values[0]);

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool More() const { return pos < size; }
    // Past the end it gives 0, so a statement cut short is still completed, from the first entries
    // of the pools.
    unsigned Next() { return pos < size ? data[pos++] : 0; }
};

// A statement takes a shape byte, a function byte, a count byte and one byte per argument: 1, 20,
// 1, 2 gives "r = tag(1)".
std::string MakeScript(Reader& in) {
    std::string script;
    int statements = 0;
    while (in.More() && statements++ < 12) {
        unsigned shape = in.Next();
        const char* function = functions[in.Next() % kNumFunctions];
        unsigned numArgs = in.Next() % 5;
        std::string args;
        for (unsigned i = 0; i < numArgs; ++i) {
            if (i) args += ", ";
            args += values[in.Next() % kNumValues];
        }
        // The 'x' mode makes call catch the error, so later statements still run; the plain form
        // ends the script at its first error. The loop repeats a call on what the last one left,
        // such as a file already closed.
        switch (shape % 3) {
        case 0: script += std::string("r = call(") + function + ", {" + args + "}, 'x')\n"; break;
        case 1: script += std::string("r = ") + function + "(" + args + ")\n"; break;
        default: script += std::string("for i = 1, 3 do call(") + function + ", {" + args + "}, 'x') end\n"; break;
        }
    }
    return script;
}

std::string scratch;
std::atomic<int64_t> runStarted{0};  // steady-clock milliseconds; 0 while nothing runs

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Watchdog() {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        int64_t started = runStarted.load();
        // While a run stays over 200 ms, the interrupt is repeated at every poll, about 20 ms
        // apart.
        if (started != 0 && NowMs() - started > 200) lua4::InterruptScripts(false);
    }
}

bool MayWrite(const char* path) {
    // The scratch folder only, and no way out of it.
    return std::strncmp(path, scratch.c_str(), scratch.size()) == 0 && !std::strstr(path, "..");
}

int Quiet(lua4::State*) { return 0; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Scripts read standard input and print: neither may block or flood the run.
    if (!std::freopen("/dev/null", "r", stdin) || !std::freopen("/dev/null", "w", stdout)) return 1;
    // The process id keeps fuzzers running side by side out of each other's files.
    scratch = (std::filesystem::temp_directory_path() / ("lua4libfuzz-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(scratch);
    std::thread(Watchdog).detach();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    std::string script = MakeScript(in);
    // An interrupt sent just as the last run ended may land after that run's own reset, so it is
    // cleared here too.
    lua4::ResumeScripts();

    lua4::State* state = lua4::Open();
    if (!state) return 0;
    lua4::OpenBaseLib(state);
    lua4::OpenMathLib(state);
    lua4::OpenStringLib(state);
    lua4::OpenIoLib(state);
    lua4::Hooks hooks;
    hooks.exit = [](int) {};
    hooks.mayWrite = MayWrite;
    hooks.tempFolder = scratch.c_str();
    hooks.log = [](const char*) {};
    lua4::SetHooks(state, hooks);
    // Registered after the base library is opened, so this one replaces the library's own _ALERT.
    lua4::Register(state, "_ALERT", Quiet);
    lua4::PushString(state, scratch.c_str());
    lua4::SetGlobal(state, "scratch");
    // The clean-up method of file handles, which scripts could once reach through gettagmethod.
    lua4::GetGlobal(state, "_STDOUT");
    int ioTag = lua4::Tag(state, -1);
    // Pops _STDOUT; its tag is already in ioTag.
    lua4::SetTop(state, -2);
    lua4::GetTagMethod(state, ioTag, "gc");
    lua4::SetGlobal(state, "clean");
    lua4::Task* task = lua4::NewTask(state, 16384, 64);
    lua4::PushUserTag(state, task, 0);
    lua4::SetGlobal(state, "task");
    // Opening h with 'w+' creates the file readfrom then needs, so default reads start on an empty
    // file.
    lua4::DoString(state, "h = openfile(scratch .. '/h', 'w+') readfrom(scratch .. '/h')");

    runStarted = NowMs();
    // The result is ignored, since a script error is an accepted end.
    lua4::DoBuffer(state, script.data(), script.size(), "=fuzz");
    runStarted = 0;
    lua4::ResumeScripts();

    // The task belongs to this state, so it goes before the state is closed.
    lua4::DeleteTask(state, task);
    lua4::Close(state);
    return 0;
}
