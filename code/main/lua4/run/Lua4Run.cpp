// lua4run FILE: runs one Lua 4.0 script through the layer, as the 4.0 standalone interpreter would:
// print to standard output, _ALERT to standard error, a non-zero exit status when the script fails.

#include "lua4/Lua4.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: lua4run FILE\n");
        return 2;
    }
    lua4::State* state = lua4::Open();
    if (!state) {
        std::fprintf(stderr, "lua4run: not enough memory\n");
        return 1;
    }
    lua4::OpenBaseLib(state);
    lua4::OpenMathLib(state);
    lua4::OpenStringLib(state);
    lua4::OpenIoLib(state);
    int status = lua4::DoFile(state, argv[1]);
    if (status == lua4::kErrorFile) std::fprintf(stderr, "lua4run: cannot open %s\n", argv[1]);
    std::fflush(stdout);
    lua4::Close(state);
    return status == lua4::kOk ? 0 : 1;
}
