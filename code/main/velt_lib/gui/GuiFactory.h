#pragma once
// The GUI factory: a kind name of a GUI description file ("LABEL", "BUTTON" ...) to a new object of its
// class. The names compare exactly. A kind whose class is not built yet makes no object, as an unknown
// name does; each kind's class fills its row of the table. Window classes are chosen the same way, by a
// row of their own table: a new control or window class is its own files plus one row.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class GuiObject;
class GuiWindow;
class ParconCursor;

// A new object of one kind.
using GuiObjectMaker = GuiObject* (*)();

struct GuiKindRow {
    const char* name;
    GuiObjectMaker make;  // null: not built yet
};

// Every kind name, in the order the factory tries them.
const GuiKindRow* GuiKindTable(int* count);

// The object of the kind (read from the cursor when kindName is null), its owner set to ownerWindow and
// its keys read from the rest of the cursor's list; null, silently, for a kind that makes nothing. The
// object is in no list yet.
GuiObject* GuiFactory(ParconCursor& cursor, GuiWindow* ownerWindow, const char* kindName);

// A new window of one class.
using GuiWindowMaker = GuiWindow* (*)();

// What the manager keeps a window of a class for, besides listing it.
enum class GuiWindowRole : uint8_t {
    kNone,
    kDefectiveItems,  // the warnings of the hero's failing items
    kTalkAlert,       // the mark of an actor waiting to talk
};

struct GuiWindowClassRow {
    const char* name;  // compared without regard to case
    GuiWindowMaker make;
    GuiWindowRole role;
};

// Every window class of its own, in the order they are tried.
const GuiWindowClassRow* GuiWindowClassTable(int* count);

// The row of the window class; null for any other class, or none: such a window is a plain GuiWindow.
const GuiWindowClassRow* FindGuiWindowClass(std::string_view className);

// The names of those classes, as AddGUI may name them (any case).
std::vector<std::string> GuiWindowClassNames();
