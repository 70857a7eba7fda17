#pragma once
// Where a dropped item may land: the squares round the wanted one, ring by ring, in the order they are tried.

#include <vector>

#include "base/Math3D.h"

struct GridCell {
    int column = 0, row = 0;
    bool operator==(const GridCell&) const = default;
};

// The border cells of the size x size block of squares centred on (column, row) (for an even size the upper
// bound is one less), nearer ones first: the cell the direction points to, then two walks along the border
// in opposite senses, the first toward higher numbers (along the row when the start lies in the block's
// first or last row, else along the column), taking turns until they meet. Only the direction's horizontal
// part counts. False, with nothing listed, for a size below 2 or a direction without a horizontal part.
bool DropSpotSearch(int column, int row, int size, const Vector3& direction, std::vector<GridCell>* cells);

class GameObject;
class Location;

// A free square for an item dropped at the position: its own square, else the first free one of rings 1 to
// rings (DropSpotSearch sizes 3, 5, ...) toward the toward point ((0, 0, 1) without one); a square is free
// when the walk area lies over it and no game object but self is filed in it. out becomes the ground point in the
// middle of that square (left unchanged when the ground mesh is missed). False, out unchanged, when no
// square is free or the position lies outside the grid (the item then stays where it was asked).
bool FindDropPoint(const Location& location, const Vector3& position, int rings, const Vector3* toward,
                   const GameObject* self, Vector3* out);
