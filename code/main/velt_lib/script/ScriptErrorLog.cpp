#include "script/ScriptErrorLog.h"

#include "platform/files/PathResolver.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

namespace {

const char* const kLogName = "script_error.log";

}  // namespace

bool AppendScriptErrorLog(const char* message) {
    std::FILE* file = nullptr;
    for (const std::string& path : WritableGamePaths(kLogName)) {
        MakeParentFolders(path);
        if ((file = std::fopen(path.c_str(), "a"))) break;
    }
    if (!file) return false;
    std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    std::fprintf(file, "----------------------------------------------------------------\n");
    std::fprintf(file, "Date: %02d/%02d/%02d Time: %02d:%02d:%02d\n", local.tm_mon + 1, local.tm_mday,
                 local.tm_year % 100, local.tm_hour, local.tm_min, local.tm_sec);
    std::fputs(message ? message : "", file);
    return std::fclose(file) == 0;
}
