/*
 * Stores a placed object's name and location; the location's name order is not flagged unsorted
 * here but in PlacedObjects::Rename.
 */
#include "location/PlacedObject.h"

#include <cstring>

#include "foundation/Console.h"
#include "location/TerrainSite.h"

bool PlacedObject::SetName(const char* text) {
    if (text && std::strpbrk(text, "\"\r\n")) {
        if (console) {
            std::string shown = text;
            // Blanks keep the message on one console line.
            for (char& c : shown)
                if (c == '\r' || c == '\n') c = ' ';
            console->Printf("Object name refused, it holds a double quote or a line break: %s", shown.c_str());
        }
        return false;
    }
    name = text ? text : "";
    return true;
}

void PlacedObject::SetLocation(TerrainSite* newLocation) { location = newLocation; }
