#pragma once
// Named actions bound to keys. The game configuration's list "shortCutKeys" holds one sub-list per
// action: its name, then the names of its keys. GUI buttons name their short-cut key directly or as
// an action, copy the action's keys into a binding of their own, and ask it every frame whether one of
// them was struck.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Keyboard;
class ParconCursor;
struct ParconList;

class KeyBinding {
public:
    KeyBinding() = default;

    // No name and no keys; `active` stays.
    void Clear();
    // Takes other's keys, and its name when copyName is set (else the binding is left unnamed).
    void Assign(const KeyBinding& other, bool copyName);
    std::unique_ptr<KeyBinding> Clone(bool copyName) const;

    // The first of the keys, in the binding's order, struck on the keys given (a frame's); 0 when none (so
    // "anykey", whose code is 0, is never reported).
    int FirstStruckKey(const Keyboard& board) const;

    // From a binding's list: the list's name is the action, each following atom a key name (an unknown
    // name binds 255, which never fires). Elements that are lists have no meaning here and are skipped.
    void Load(ParconCursor list);

    void SetKey(int code);
    void AddKey(int code);

    // Null for an unnamed binding.
    const char* Name() const { return named ? name.c_str() : nullptr; }
    const std::vector<int32_t>& Keys() const { return keys; }

    // Owners may switch the binding off; its own operations neither test nor copy the flag.
    bool active = true;

private:
    std::string name;
    bool named = false;
    std::vector<int32_t> keys;
};

// The bindings by action name, sorted without regard to case, one per name.
class KeyMap {
public:
    // Takes the binding; one of the same name (in any case) is replaced in its place.
    void Add(std::unique_ptr<KeyBinding> binding);
    // The binding of the action (any case), assigned to out (with its name when copyName is set) and
    // returned; null, with out untouched, when there is none.
    KeyBinding* Find(KeyBinding* out, const char* action, bool copyName) const;
    // From the "shortCutKeys" list: every element after the cursor's position that is a list is one
    // binding (lists without a name are passed over); later lists of an action replace earlier ones. A quit
    // signal stops the reading, with a line in the log: the program is closing.
    void Load(ParconCursor list);
    // From a game configuration: Load of every top-level list named "shortCutKeys" (case matters), in order.
    void LoadConfig(const ParconList* root);
    void Clear() { bindings.clear(); }

    int Count() const { return static_cast<int>(bindings.size()); }
    const KeyBinding& operator[](int i) const { return *bindings[static_cast<size_t>(i)]; }

private:
    std::vector<std::unique_ptr<KeyBinding>> bindings;
};

// Filled once from the game configuration; lives until the program ends.
extern KeyMap keyMap;
