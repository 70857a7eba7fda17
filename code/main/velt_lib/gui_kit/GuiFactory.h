#pragma once
// The GUI factory: a kind name of a GUI description file ("LABEL", "BUTTON" ...) to a new object of its
// class. The names compare exactly. The table names every kind of the files; a kind whose class is not
// built yet makes no object, as an unknown name does. The toolkit's controls fill their rows here; the
// layers above fill the rows of their kinds (the game's places, pictures and lists) once, at start-up,
// before any GUI file is read. A new control is its own files plus one row.

#include <cstdint>

class GuiContainer;
class GuiObject;
class ParconCursor;

// A new object of one kind.
using GuiObjectMaker = GuiObject* (*)();

struct GuiKindRow {
    const char* name;
    GuiObjectMaker make;  // null: not built yet
};

// The maker of a kind's rows.
template <class T>
GuiObject* MakeGuiObject() {
    return new T();
}

// Every kind name, in the order the factory tries them.
const GuiKindRow* GuiKindTable(int* count);

// The row of the kind (exact name) made by make from now on; false, with nothing changed, for a name the
// table does not hold.
bool SetGuiKindMaker(const char* kindName, GuiObjectMaker make);

// The object of the kind (read from the cursor when kindName is null), its owner set to ownerWindow and
// its keys read from the rest of the cursor's list; null, silently, for a kind that makes nothing. The
// object is in no list yet.
GuiObject* GuiFactory(ParconCursor& cursor, GuiContainer* ownerWindow, const char* kindName);
