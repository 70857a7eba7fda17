#pragma once
// What lies under the mouse in the location this frame, as the location answers it: the points of the plane,
// the ground and the terrain, the walk triangle, and what the player's commands found there (the item by its
// screen rectangle, the game object and the mouse action along the ray). And the frame's commands, which
// the game hands the location's update to run on it.

#include <cstdint>

#include "base/Math3D.h"

class DevObjectView;
class GameObject;
class InputFrame;
class Location;

struct MousePick {
    // The point under the mouse on the plane y = 0, the ground point, and the terrain pick's working point.
    Vector3 planePoint, groundPoint, terrainPoint;
    // The walk triangle under the mouse, null when none.
    const void* triangle = nullptr;
    // The ground and the terrain pick hit.
    uint8_t onGround = 0, onTerrain = 0;
    // The item under the mouse (cleared at the start of every frame), the game object the mouse ray hits and
    // the mouse action it meets.
    GameObject* hoverItem = nullptr;
    GameObject* hoverGameObject = nullptr;
    DevObjectView* mouseAction = nullptr;
};

// What the game runs in the location's frame after the game objects' update, every frame the update runs
// through: the player's commands (they keep to play: in the editor they only forget what they were doing).
class FrameCommands {
public:
    virtual ~FrameCommands() = default;
    virtual void Run(Location& location, const InputFrame& input) = 0;
};
