#pragma once
// A game object for the tests: it has a position, counts its updates and records what the manager and the
// loaders tell it.

#include <string>
#include <vector>

#include "foundation/Parcon.h"
#include "objects/GameObject.h"

class Probe : public GameObject {
public:
    explicit Probe(uint32_t kindBits = 0) { kind |= kindBits; }
    const char* ClassName() const override { return "Probe"; }
    Vector3 GetPosition() const override { return position; }
    void Place(float x, float y, float z) override { position = {x, y, z}; }
    void Update() override { ++updates; }
    void UpdatePaused() override { ++pausedUpdates; }
    void OnAdded() override { ++added; }
    void OnRemoved() override { ++removed; }
    void OnDisabledChanged() override { ++disabledChanges; }
    // "name" is its own key here: the most derived class sees every key first.
    bool LoadProperty(ParconCursor& cursor) override {
        keys.push_back(cursor.ListName() ? cursor.ListName() : "?");
        return GameObject::LoadProperty(cursor);
    }
    void SaveProperties(std::string& out) const override {
        GameObject::SaveProperties(out);
        out += " (tag " + std::to_string(tag) + ")\n";
    }
    bool LoadSavedProperty(ParconCursor& cursor) override {
        if (cursor.ListName() && std::string(cursor.ListName()) == "tag") {
            tag = cursor.NextInt(true, 0);
            return true;
        }
        return GameObject::LoadSavedProperty(cursor);
    }

    Vector3 position;
    int updates = 0, pausedUpdates = 0, added = 0, removed = 0, disabledChanges = 0;
    int tag = 0;
    std::vector<std::string> keys;
};
