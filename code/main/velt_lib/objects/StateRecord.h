#pragma once
// The record that holds one object in a saved game. Each class that saves itself makes its own record
// type from this one; the game flow keeps a location's records and asks the object manager to rebuild
// the objects from them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class GameObject;

enum StateRecordFlags : uint32_t {
    kRecordObject3D = 0x4,
    kRecordDestroyable = 0x80,
    kRecordMoving = 0x400,
};

struct StateRecord {
    virtual ~StateRecord() = default;

    void SetClassFile(const char* text) {
        if (text)
            classFile = text;
        else
            classFile.reset();
    }

    uint32_t typeFlags = 0;
    std::optional<std::string> classFile;
    int32_t savedId = 0;
    GameObject* pObject = nullptr;  // during a restore: the object made for the record
};

using StateRecords = std::vector<std::unique_ptr<StateRecord>>;
