// The 4.0 input/output library: current input and output files, file handles as tagged userdata,
// the operating-system functions 4.0 kept here, and the stack-traceback error reporter.
// Left out on purpose: `execute' and "|command" file names (no data file may start a process),
// `debug' (an interactive prompt on standard input) and `setlocale' (it would change how every
// number in the program is read and written). Files open only when they are regular files.

#include "lua4/Lua4Compiler.h"
#include "lua4/Lua4Internal.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <unistd.h>

#include "platform/files/PathResolver.h"

namespace lua4 {

namespace {

const char* const fileGlobals[] = {"_INPUT", "_OUTPUT"};
enum { kInput = 0, kOutput = 1 };

int PushResult(lua_State* L, bool ok) {
    if (ok) {
        PushUserTag40(L, nullptr, kTypeUserdata);
        return 1;
    }
    int error = errno;
    lua_pushnil(L);
    lua_pushstring(L, std::strerror(error));
    lua_pushnumber(L, error);
    return 3;
}

FILE* GetHandle(lua_State* L, State* S, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA) return nullptr;
    int tag = TagOf(L, index);
    if (tag == S->ioTag) return *static_cast<FILE**>(lua_touserdata(L, index));
    if (tag == S->closedTag) RaiseError(L, "cannot access a closed file");
    return nullptr;
}

FILE* GetCurrentFile(lua_State* L, State* S, int which) {
    PushRealGlobals(L);
    lua_getfield(L, -1, fileGlobals[which]);
    FILE* f = GetHandle(L, S, -1);
    lua_pop(L, 2);
    if (!f) RaiseError(L, "global variable `%.10s' is not a file handle", fileGlobals[which]);
    return f;
}

FILE* GetNonNullFile(lua_State* L, State* S, int arg) {
    FILE* f = GetHandle(L, S, arg);
    if (!f) ArgError(L, arg, "invalid file handle");
    return f;
}

bool CloseFile(lua_State* L, State* S, FILE* f) {
    if (f == stdin || f == stdout || f == stderr) return true;
    PushUserTag40(L, f, S->ioTag);
    SetTag(S, S->closedTag);
    lua_pop(L, 1);
    return std::fclose(f) == 0;
}

void SetCurrentFile(lua_State* L, State* S, FILE* f, int which) {
    PushRealGlobals(L);
    PushUserTag40(L, f, S->ioTag);
    lua_setfield(L, -2, fileGlobals[which]);
    lua_pop(L, 1);
}

int SetReturn(lua_State* L, State* S, FILE* f, int which) {
    if (!f) return PushResult(L, false);
    SetCurrentFile(L, S, f, which);
    PushUserTag40(L, f, S->ioTag);
    return 1;
}

// The host decides where scripts may change files; a refusal reads as a failed open.
bool MayWrite(State* S, const char* path) {
    if (!S->hooks.mayWrite || S->hooks.mayWrite(path)) return true;
    errno = EACCES;
    return false;
}

FILE* OpenNamed(State* S, const char* name, const char* mode) {
    if (name[0] == '|') {  // a pipe would start a process: not from script data
        errno = EPERM;
        return nullptr;
    }
    if (std::strpbrk(mode, "wa+") && !MayWrite(S, name)) return nullptr;
    // Only regular files: a FIFO would block the whole program until another process came, and a device
    // such as /dev/zero never ends.
    return OpenRegularStream(name, mode);
}

int Redirect(lua_State* L, int which, const char* mode) {
    State* S = GetState(L);
    FILE* current;
    if (lua_isnoneornil(L, 1)) {
        CloseFile(L, S, GetCurrentFile(L, S, which));
        current = which == kInput ? stdin : stdout;
    } else if (lua_type(L, 1) == LUA_TUSERDATA && TagOf(L, 1) == S->ioTag) {
        current = *static_cast<FILE**>(lua_touserdata(L, 1));
    } else {
        current = OpenNamed(S, CheckLString(L, 1, nullptr), mode);
    }
    return SetReturn(L, S, current, which);
}

int ReadFrom(lua_State* L) { return Redirect(L, kInput, "r"); }
int WriteTo(lua_State* L) { return Redirect(L, kOutput, "w"); }

int AppendTo(lua_State* L) {
    State* S = GetState(L);
    return SetReturn(L, S, OpenNamed(S, CheckLString(L, 1, nullptr), "a"), kOutput);
}

int OpenFile(lua_State* L) {
    State* S = GetState(L);
    const char* name = CheckLString(L, 1, nullptr);
    const char* mode = CheckLString(L, 2, nullptr);
    FILE* f = OpenNamed(S, name, mode);
    if (!f) return PushResult(L, false);
    PushUserTag40(L, f, S->ioTag);
    return 1;
}

int CloseFileFunction(lua_State* L) {
    State* S = GetState(L);
    return PushResult(L, CloseFile(L, S, GetNonNullFile(L, S, 1)));
}

int Flush(lua_State* L) {
    State* S = GetState(L);
    FILE* f = GetHandle(L, S, 1);
    if (!f && !lua_isnoneornil(L, 1)) ArgError(L, 1, "invalid file handle");
    return PushResult(L, std::fflush(f) == 0);
}

bool ReadNumber(lua_State* L, FILE* f) {
    double d;
    if (std::fscanf(f, "%lf", &d) != 1) return false;
    lua_pushnumber(L, d);
    return true;
}

bool ReadWord(lua_State* L, FILE* f) {
    int c;
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    do {
        c = std::fgetc(f);
    } while (c != EOF && std::isspace(c));
    while (c != EOF && !std::isspace(c)) {
        luaL_addchar(&b, static_cast<char>(c));
        c = std::fgetc(f);
    }
    std::ungetc(c, f);
    luaL_pushresult(&b);
    return lua_objlen(L, -1) > 0;
}

// A line as far as its line feed, which is dropped; zero bytes are part of the line (4.0 cut the line at
// its first zero byte and joined what it had to the next line).
bool ReadLine(lua_State* L, FILE* f) {
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    bool any = false;
    for (size_t n = 0;; ++n) {
        if (n % LUAL_BUFFERSIZE == 0) CheckInterrupt(L);
        int c = std::getc(f);
        if (c == EOF) break;
        any = true;
        if (c == '\n') break;
        luaL_addchar(&b, static_cast<char>(c));
    }
    luaL_pushresult(&b);
    return any;
}

void ReadAll(lua_State* L, FILE* f) {
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    size_t n;
    do {
        CheckInterrupt(L);  // a device never ends
        char* p = luaL_prepbuffer(&b);
        n = std::fread(p, 1, LUAL_BUFFERSIZE, f);
        luaL_addsize(&b, n);
    } while (n == LUAL_BUFFERSIZE);
    luaL_pushresult(&b);
}

bool ReadChars(lua_State* L, FILE* f, size_t n) {
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    size_t total = 0;
    while (total < n) {
        CheckInterrupt(L);
        char* p = luaL_prepbuffer(&b);
        size_t want = n - total < LUAL_BUFFERSIZE ? n - total : LUAL_BUFFERSIZE;
        size_t got = std::fread(p, 1, want, f);
        luaL_addsize(&b, got);
        total += got;
        if (got < want) break;
    }
    luaL_pushresult(&b);
    return total > 0 || n == 0;
}

int Read(lua_State* L) {
    State* S = GetState(L);
    int lastArg = lua_gettop(L);
    int firstArg = 1;
    FILE* f = GetHandle(L, S, firstArg);
    if (f)
        firstArg++;
    else
        f = GetCurrentFile(L, S, kInput);
    if (firstArg > lastArg) {
        lua_settop(L, 0);
        firstArg = lastArg = 1;
        lua_pushstring(L, "*l");
    } else if (!lua_checkstack(L, lastArg - firstArg + 1 + LUA_MINSTACK)) {
        RaiseError(L, "too many arguments");
    }
    int n;
    for (n = firstArg; n <= lastArg; n++) {
        bool success;
        if (lua_type(L, n) == LUA_TNUMBER) {
            success = ReadChars(L, f, static_cast<size_t>(ToInteger(lua_tonumber(L, n), 0, 1LL << 40)));
        } else {
            const char* p = CheckLString(L, n, nullptr);
            if (p[0] != '*') RaiseError(L, "read patterns are deprecated");
            switch (p[1]) {
            case 'n':
                if (!ReadNumber(L, f)) return n - firstArg;
                continue;
            case 'l': success = ReadLine(L, f); break;
            case 'a':
                ReadAll(L, f);
                success = true;
                break;
            case 'w': success = ReadWord(L, f); break;
            default: ArgError(L, n, "invalid format");
            }
        }
        if (!success) {
            lua_pop(L, 1);
            break;
        }
    }
    return n - firstArg;
}

int Write(lua_State* L) {
    State* S = GetState(L);
    int lastArg = lua_gettop(L);
    int arg = 1;
    bool status = true;
    FILE* f = GetHandle(L, S, arg);
    if (f)
        arg++;
    else
        f = GetCurrentFile(L, S, kOutput);
    for (; arg <= lastArg; arg++) {
        if (lua_type(L, arg) == LUA_TNUMBER) {
            status = status && std::fprintf(f, "%.16g", lua_tonumber(L, arg)) > 0;
        } else {
            size_t l = 0;
            const char* s = CheckLString(L, arg, &l);
            status = status && std::fwrite(s, 1, l, f) == l;
        }
    }
    return PushResult(L, status);
}

int Seek(lua_State* L) {
    static const int modes[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    static const char* const modeNames[] = {"set", "cur", "end"};
    State* S = GetState(L);
    FILE* f = GetNonNullFile(L, S, 1);
    const char* name = OptLString(L, 2, "cur", nullptr);
    int op = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::strcmp(name, modeNames[i]) == 0) op = i;
    }
    long offset = ToLong(OptNumber(L, 3, 0));
    if (op < 0) ArgError(L, 2, "invalid mode");
    if (std::fseek(f, offset, modes[op]) != 0) return PushResult(L, false);
    lua_pushnumber(L, static_cast<double>(std::ftell(f)));
    return 1;
}

int Remove(lua_State* L) {
    State* S = GetState(L);
    const char* path = CheckLString(L, 1, nullptr);
    return PushResult(L, MayWrite(S, path) && std::remove(path) == 0);
}

int Rename(lua_State* L) {
    State* S = GetState(L);
    const char* from = CheckLString(L, 1, nullptr);
    const char* to = CheckLString(L, 2, nullptr);
    return PushResult(L, MayWrite(S, from) && MayWrite(S, to) && std::rename(from, to) == 0);
}

// A name reserved by creating the (empty) file, rather than one another process could take first; the
// host's folder for them when it has one. The state removes them when it closes.
int TmpName(lua_State* L) {
    State* S = GetState(L);
    const char* dir = std::getenv("TMPDIR");
    if (!S->tempFolder.empty()) {
        dir = S->tempFolder.c_str();
        std::error_code error;
        std::filesystem::create_directories(S->tempFolder, error);
    }
    char name[512];
    std::snprintf(name, sizeof(name), "%s/lua_XXXXXX", dir && *dir ? dir : "/tmp");
    int fd = mkstemp(name);
    if (fd < 0) RaiseError(L, "unable to generate a unique filename");
    close(fd);
    if (!S->tempFolder.empty()) S->tempFiles.push_back(name);
    lua_pushstring(L, name);
    return 1;
}

int GetEnv(lua_State* L) {
    const char* value = std::getenv(CheckLString(L, 1, nullptr));
    if (value)
        lua_pushstring(L, value);
    else
        lua_pushnil(L);
    return 1;
}

int Date(lua_State* L) {
    const char* format = OptLString(L, 1, "%c", nullptr);
    char buffer[512];
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    if (std::strftime(buffer, sizeof(buffer), format, &local) == 0) RaiseError(L, "invalid `date' format");
    lua_pushstring(L, buffer);
    return 1;
}

int Clock(lua_State* L) {
    lua_pushnumber(L, static_cast<double>(std::clock()) / CLOCKS_PER_SEC);
    return 1;
}

// With a host, exit asks for its shutdown and the script stops here; the host ends with the status.
int Exit(lua_State* L) {
    State* S = GetState(L);
    int status = ToInt(OptNumber(L, 1, EXIT_SUCCESS));
    std::fflush(nullptr);
    if (!S->hooks.exit) std::exit(status);
    S->hooks.exit(status);
    InterruptScripts(true);
    RaiseInterrupt(L);
}

// The "gc" method of file handles. Whatever it is given, it closes an open file handle only, as
// closefile does: the handle becomes a closed one, so no later use reaches the freed file.
int CollectFile(lua_State* L) {
    State* S = GetState(L);
    if (lua_type(L, 1) != LUA_TUSERDATA || TagOf(L, 1) != S->ioTag) return 0;
    FILE* f = *static_cast<FILE**>(lua_touserdata(L, 1));
    if (f) CloseFile(L, S, f);
    return 0;
}

// The frames a traceback lists: the script's, not those of the layer's own C functions (the error hook,
// the compiled chunks' helpers, the glue that runs tag methods), which 4.0 ran as instructions. Levels
// are asked for mostly in order, so a cursor walks forward and starts over only when asked for one behind it.
struct ScriptLevels {
    lua_State* L;
    int level = 0;  // the last listed level found, and the stack level it is at
    int stackLevel = 0;

    bool Get(int wanted, lua_Debug& ar) {
        if (wanted <= level) level = stackLevel = 0;
        while (level < wanted) {
            if (!lua_getstack(L, ++stackLevel, &ar)) return false;
            lua_getinfo(L, "f", &ar);
            bool hidden = IsLayerFunction(lua_tocfunction(L, -1));
            lua_pop(L, 1);
            if (!hidden) ++level;
        }
        return true;
    }
};

// 4.0's _ERRORMESSAGE of this library: "error: " message, then a stack traceback, to _ALERT.
int ErrorFb(lua_State* L) {
    constexpr int kLevels1 = 12;
    constexpr int kLevels2 = 10;
    const char* message = CheckLString(L, 1, nullptr);
    ScriptLevels levels{L};
    lua_Debug ar;
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    luaL_addstring(&b, "error: ");
    luaL_addstring(&b, message);
    luaL_addstring(&b, "\n");
    int level = 1;
    bool firstPart = true;
    while (levels.Get(level++, ar)) {
        char buffer[160];
        if (level == 2) {
            luaL_addstring(&b, "stack traceback:\n");
        } else if (level > kLevels1 && firstPart) {
            if (!levels.Get(level + kLevels2, ar)) {
                level--;
            } else {
                luaL_addstring(&b, "       ...\n");
                while (levels.Get(level + kLevels2, ar)) level++;
            }
            firstPart = false;
            continue;
        }
        std::snprintf(buffer, sizeof(buffer), "%4d:  ", level - 1);
        luaL_addstring(&b, buffer);
        lua_getinfo(L, "Snlf", &ar);
        bool isMain = IsMainChunk(L) || std::strcmp(ar.what, "main") == 0;
        const char* namewhat = ar.namewhat ? ar.namewhat : "";
        if (!ar.name && !isMain) {  // called from C: named by a global, if one holds it
            lua_getinfo(L, "f", &ar);
            ar.name = FindGlobalName(L);
            namewhat = "global";
            if (!ar.name) {  // else by the event, if it is a tag method
                lua_getinfo(L, "f", &ar);
                ar.name = FindTagMethodEvent(L);
                namewhat = "tag method";
            }
        }
        bool isC = std::strcmp(ar.what, "C") == 0;
        char shortSource[64];
        std::snprintf(shortSource, sizeof(shortSource), "%s",
                      isC ? "C" : ChunkId40(ar.source ? ar.source : "?", 60).c_str());
        bool showSource = true;
        if (ar.name && (std::strcmp(namewhat, "global") == 0 || std::strcmp(namewhat, "local") == 0)) {
            std::snprintf(buffer, sizeof(buffer), "function `%.50s'", ar.name);
        } else if (ar.name && (std::strcmp(namewhat, "field") == 0 || std::strcmp(namewhat, "method") == 0)) {
            std::snprintf(buffer, sizeof(buffer), "method `%.50s'", ar.name);
        } else if (ar.name && std::strcmp(namewhat, "tag method") == 0) {
            std::snprintf(buffer, sizeof(buffer), "`%.50s' tag method", ar.name);
        } else {
            if (isMain) {
                std::snprintf(buffer, sizeof(buffer), "main of %.70s", shortSource);
            } else if (isC) {
                std::snprintf(buffer, sizeof(buffer), "%.70s", shortSource);
            } else {
                std::snprintf(buffer, sizeof(buffer), "function <%d:%.70s>", ar.linedefined, shortSource);
            }
            showSource = false;
        }
        luaL_addstring(&b, buffer);
        if (ar.currentline > 0) {
            std::snprintf(buffer, sizeof(buffer), " at line %d", ar.currentline);
            luaL_addstring(&b, buffer);
        }
        if (showSource) {
            std::snprintf(buffer, sizeof(buffer), " [%.70s]", shortSource);
            luaL_addstring(&b, buffer);
        }
        luaL_addstring(&b, "\n");
    }
    luaL_pushresult(&b);
    GetGlobal40(L, "_ALERT");
    if (lua_isfunction(L, -1)) {
        lua_pushvalue(L, -2);
        lua_call(L, 1, 0);
    }
    return 0;
}

struct LibEntry {
    const char* name;
    lua_CFunction function;
};

const LibEntry ioFunctions[] = {
    {"_ERRORMESSAGE", ErrorFb},
    {"clock", Clock},
    {"date", Date},
    {"exit", Exit},
    {"getenv", GetEnv},
    {"remove", Remove},
    {"rename", Rename},
    {"tmpname", TmpName},
    {"appendto", AppendTo},
    {"closefile", CloseFileFunction},
    {"flush", Flush},
    {"openfile", OpenFile},
    {"read", Read},
    {"readfrom", ReadFrom},
    {"seek", Seek},
    {"write", Write},
    {"writeto", WriteTo},
};

}  // namespace

void OpenIoLib(State* S) {
    lua_State* L = S->L;
    S->ioTag = NewTag(S);
    S->closedTag = NewTag(S);
    for (const LibEntry& entry : ioFunctions) SetLibFunction(L, S, entry.name, entry.function);
    PushLibFunction(L, S, CollectFile);
    SetTagMethod(S, S->ioTag, "gc");
    const struct {
        const char* name;
        FILE* file;
    } standardFiles[] = {
        {"_INPUT", stdin}, {"_OUTPUT", stdout}, {"_STDIN", stdin}, {"_STDOUT", stdout}, {"_STDERR", stderr}};
    for (const auto& entry : standardFiles) {
        PushRealGlobals(L);
        PushUserTag40(L, entry.file, S->ioTag);
        lua_setfield(L, -2, entry.name);
        lua_pop(L, 1);
    }
}

}  // namespace lua4
