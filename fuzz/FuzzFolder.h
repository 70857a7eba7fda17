#pragma once
// The game folder of a fuzz target that reads files from disk: a folder of the run's own holding a post model
// (m/post.mdl, 2 x 2 across and 20 high) and the subfolders asked for, made the working folder and removed
// when the run ends. It is made in memory (/dev/shm) where the system has it, since creating and truncating
// files on a disk's file system costs more than the rest of a run; else in the temporary folder.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <system_error>

#include "platform/files/PathResolver.h"
#include "support/Mdl2Writer.h"

inline std::filesystem::path FuzzFolderRoot() {
    std::error_code error;
    const std::filesystem::path memory = "/dev/shm";
    if (std::filesystem::is_directory(memory, error) && ::access(memory.c_str(), W_OK) == 0) return memory;
    return std::filesystem::temp_directory_path();
}

inline void MakeFuzzGameFolder(std::initializer_list<const char*> subfolders) {
    std::string pattern = (FuzzFolderRoot() / "velt-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    static const std::filesystem::path folder = pattern;
    std::filesystem::create_directories(folder / "m");
    for (const char* subfolder : subfolders) std::filesystem::create_directories(folder / subfolder);
    std::ofstream(folder / "m" / "post.mdl", std::ios::binary) << mdl2test::WriteMdl2(
        {mdl2test::Rectangle("post.tga", -1, 0, 1, 20, -1), mdl2test::Rectangle("post.tga", -1, 0, 1, 20, 1)});
    std::filesystem::current_path(folder);
    pathResolver.ForgetAll();
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
}
