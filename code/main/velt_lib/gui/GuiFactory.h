#pragma once
// The GUI factory: a kind name of a GUI description file ("LABEL", "BUTTON" ...) to a new object of its
// class. The names compare exactly. A kind whose class is not built yet makes no object, as an unknown
// name does; each kind's class fills its row of the table.

#include <cstdint>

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
