#pragma once
// A trigger area of a location model: its keys (object-kind lists, shapes, script function names) as read
// from its definition list. This first form keeps every key with its values, so loading and copying keep
// what the definition said; the trigger's checks come with the location's update.

#include <memory>
#include <string>
#include <vector>

#include "models/PlacedModel.h"

class AreaTrigger : public ModelTrigger {
public:
    struct Key {
        std::string name;
        std::vector<std::string> values;  // atoms; a nested list is kept as its name
    };

    // The keyword lists after the cursor's position.
    void Load(ParconCursor& cursor) override;
    void CopyFrom(const AreaTrigger& other) { keys = other.keys; }
    std::unique_ptr<ModelTrigger> Clone() const override;
    const Key* Find(const char* name) const;

    std::vector<Key> keys;
};
