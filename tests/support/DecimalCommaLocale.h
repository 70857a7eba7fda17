#pragma once
// Switches LC_NUMERIC to a locale whose decimal mark is a comma, compiling one under the working directory
// when the system has none installed. Answers false when neither works.

#include <clocale>
#include <cstdlib>
#include <string>

inline bool UseDecimalCommaLocale() {
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) return true;
    const std::string dir = "test-home/locale";
    const std::string command =
        "mkdir -p " + dir + " && localedef -i de_DE -f UTF-8 " + dir + "/de_DE.UTF-8 >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return false;
    setenv("LOCPATH", dir.c_str(), 1);
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}
