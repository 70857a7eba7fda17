#include "location_objects/AreaTrigger.h"

#include <cstring>

#include "foundation/Parcon.h"

void AreaTrigger::Load(ParconCursor& cursor) {
    while (cursor.Next()) {
        const ParconList* list = cursor.GetList();
        if (!list) continue;
        ParconCursor item(list);
        const char* name = item.ListName();
        if (!name) continue;
        Key key{name, {}};
        while (item.Next()) {
            const ParconList* sub = item.GetList();
            if (sub) {
                ParconCursor nested(sub);
                const char* subName = nested.ListName();
                key.values.push_back(subName ? subName : "");
            } else {
                const ParconNode& node = (*item.list)[item.index];
                key.values.push_back(node.text ? node.text : "");
            }
        }
        keys.push_back(std::move(key));
    }
}

std::unique_ptr<ModelTrigger> AreaTrigger::Clone() const {
    auto copy = std::make_unique<AreaTrigger>();
    copy->CopyFrom(*this);
    return copy;
}

const AreaTrigger::Key* AreaTrigger::Find(const char* name) const {
    for (const Key& key : keys)
        if (key.name == name) return &key;
    return nullptr;
}
