#include "foundation/WholeFile.h"

#include <cstdio>

#include "foundation/DataFile.h"
#include "platform/files/PathResolver.h"

bool SaveGameFile(const char* gamePath, const std::function<void(DataStream*)>& write, std::string* writtenPath) {
    for (const std::string& path : WritableGamePaths(gamePath)) {
        MakeParentFolders(path);
        const std::string temp = path + ".tmp";
        FileStream file;
        file.Open(temp.c_str(), 'c');
        if (file.GetError() != 0) continue;
        write(&file);
        file.Flush();
        bool written = file.GetError() == 0;
        file.Close();
        if (written && std::rename(temp.c_str(), path.c_str()) == 0) {
            pathResolver.ForgetParent(path);
            if (writtenPath) *writtenPath = path;
            return true;
        }
        std::remove(temp.c_str());
        pathResolver.ForgetParent(temp);
    }
    return false;
}

bool SaveTextFile(const char* gamePath, const std::string& text) {
    return SaveGameFile(
        gamePath, [&](DataStream* stream) { stream->Write(text.data(), static_cast<int>(text.size())); }, nullptr);
}

bool LoadTextFile(const char* gamePath, std::string* text, size_t maxBytes) {
    DataFile file;
    file.Open(gamePath, 'r');
    if (file.GetError() != 0) return false;
    int size = file.Size();
    if (size < 0 || static_cast<size_t>(size) > maxBytes) {
        file.Close();
        return false;
    }
    text->assign(static_cast<size_t>(size), '\0');
    if (size > 0) file.Read(text->data(), size);
    bool read = file.GetError() == 0;
    file.Close();
    return read;
}
