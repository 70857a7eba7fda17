#pragma once
// An object of a class whose definition file is read from the fuzz input's files in memory, not from disk.

#include <map>
#include <string>

#include "foundation/Parcon.h"

template <typename Base>
class DefinitionFromMemory : public Base {
public:
    explicit DefinitionFromMemory(const std::map<std::string, std::string>& files) : files(files) {}

    void LoadProperties(const char* file) override {
        Parcon parcon(MemoryFileOpener(&files));
        parcon.Parse(file, true);
        this->LoadPropertiesFrom(parcon.root);
    }

private:
    const std::map<std::string, std::string>& files;
};
