/*
 * Turns lists of action names and key names into bindings and keeps them in one vector sorted by
 * name without regard to case. LoadConfig picks out the key lists, Load reads one of them, and
 * each binding reads its own sub-list. Lookups are binary searches, so whatever fills the vector
 * has to keep that order. Find hands out a copy, which its holder then tests against a Keyboard.
 */
#include "foundation/KeyMap.h"

#include <cstring>

#include "base/CaseFold.h"
#include "foundation/BinarySearch.h"
#include "foundation/Keyboard.h"
#include "foundation/Log.h"
#include "foundation/Parcon.h"
#include "foundation/SortedTable.h"
#include "platform/window/Window.h"

KeyMap keyMap;

namespace {

// Bindings are sorted by name; an unnamed one sorts as the empty name.
const char* SortName(const std::unique_ptr<KeyBinding>& binding) { return binding->Name() ? binding->Name() : ""; }

// The element is a slot of the vector, a pointer to a unique_ptr and not to the binding itself.
int CompareAction(const void* key, const void* element) {
    return CompareNoCase(static_cast<const char*>(key),
                         SortName(*static_cast<const std::unique_ptr<KeyBinding>*>(element)));
}

}  // namespace

void KeyBinding::Clear() {
    name.clear();
    named = false;
    keys.clear();
    keys.shrink_to_fit();
}

void KeyBinding::Assign(const KeyBinding& other, bool copyName) {
    // The new name is built before any member changes, so assigning a binding to itself with
    // copyName set keeps its name.
    std::string newName = copyName && other.named ? other.name : std::string();
    named = copyName && other.named;
    name = std::move(newName);
    keys = other.keys;
}

std::unique_ptr<KeyBinding> KeyBinding::Clone(bool copyName) const {
    // The copy starts out active, whatever this binding's flag says, because Assign does not carry
    // it over.
    auto copy = std::make_unique<KeyBinding>();
    copy->Assign(*this, copyName);
    return copy;
}

int KeyBinding::FirstStruckKey(const Keyboard& board) const {
    for (int32_t code : keys)
        if (board.IsStruck(code)) return code;
    return 0;
}

void KeyBinding::Load(ParconCursor list) {
    // The cursor is a copy, so rewinding it does not move the caller's.
    list.index = 0;
    Clear();
    const char* action = list.ListName();
    if (action) {
        name = action;
        named = true;
    }
    for (;;) {
        if (list.HasNextValue())
            AddKey(Keyboard::KeyCode(list.NextString(false, "")));
        else if (!list.Next())  // a list inside a binding means nothing: passed over
            break;
    }
}

void KeyBinding::SetKey(int code) { keys.assign(1, code); }

void KeyBinding::AddKey(int code) { keys.push_back(code); }

void KeyMap::Add(std::unique_ptr<KeyBinding> binding) {
    if (!binding) return;
    const char* name = binding->Name();
    int index = 0;
    // On a miss, index is the place where the name belongs: with "fire" and "jump" stored, "help"
    // goes in at 1.
    if (BinarySearch(bindings.data(), Count(), sizeof bindings[0], name ? name : "", CompareAction, &index))
        bindings[static_cast<size_t>(index)] = std::move(binding);
    else
        bindings.insert(bindings.begin() + index, std::move(binding));
}

void KeyMap::LoadConfig(const ParconList* root) {
    if (!root) return;
    ParconCursor lines(root);
    // Every top-level list is a key line named by its first word.
    while (lines.Next()) {
        const ParconList* line = lines.GetList();
        if (!line) continue;
        ParconCursor values(line);
        const char* key = values.ListName();
        if (key && std::strcmp(key, "shortCutKeys") == 0) Load(values);
    }
}

KeyBinding* KeyMap::Find(KeyBinding* out, const char* action, bool copyName) const {
    if (!out || !action) return nullptr;
    int index = 0;
    if (!BinarySearch(bindings.data(), Count(), sizeof bindings[0], action, CompareAction, &index)) return nullptr;
    // Reached only after a hit, which keeps out as it was when the action is unknown.
    out->Assign(*bindings[static_cast<size_t>(index)], copyName);
    return out;
}

void KeyMap::Load(ParconCursor list) {
    // The list's bindings go into the map together (one sort, not one insertion each).
    std::vector<std::unique_ptr<KeyBinding>> added;
    while (list.Next()) {
        // Stopping here does not discard anything: the bindings read so far are still merged
        // below.
        if (platform::QuitSignalReceived()) {
            appLog->Printf("Reading the key map stopped: the program is closing\n");
            break;
        }
        const ParconList* element = list.GetList();
        if (!element) continue;
        auto binding = std::make_unique<KeyBinding>();
        binding->Load(ParconCursor(element));
        // A list without a name of its own names no action.
        if (binding->Name()) added.push_back(std::move(binding));
    }
    MergeIntoSorted(bindings, std::move(added),
                    [](const std::unique_ptr<KeyBinding>& a, const std::unique_ptr<KeyBinding>& b) {
                        // Must order names as CompareAction does, or the binary searches miss
                        // entries.
                        return CompareNoCase(SortName(a), SortName(b)) < 0;
                    });
}
