#pragma once
// A game object for the fuzz targets of the object model: it reads its definition file from the files the
// input holds, never from the disk.

#include <map>
#include <string>

#include "foundation/Parcon.h"
#include "objects/GameObject.h"

inline std::map<std::string, std::string> fuzzFiles;

class FuzzObject : public GameObject {
public:
    explicit FuzzObject(uint32_t kindBits) { kind |= kindBits; }
    void LoadProperties(const char* file) override {
        Parcon parcon(MemoryFileOpener(&fuzzFiles));
        parcon.Parse(file, true);
        LoadPropertiesFrom(parcon.root);
    }
};
