#include "script/ScriptErrorLog.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

namespace {

const char* const kLogName = "script_error.log";

std::FILE* OpenInDataHome() {
    std::string folder;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) folder = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home) folder = std::string(home) + "/.local/share";
    else return nullptr;
    folder += "/veltrane";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return std::fopen((folder + "/" + kLogName).c_str(), "a");
}

}  // namespace

bool AppendScriptErrorLog(const char* message) {
    std::FILE* file = std::fopen(kLogName, "a");
    if (!file) file = OpenInDataHome();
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
