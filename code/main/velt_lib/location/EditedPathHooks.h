#pragma once
// The walking path the location editor edits belongs to an actor's AI, above the location: the location
// reaches its editing and drawing through these hooks, which the shell fills.

class Location;
class WalkingPath;

struct EditedPathHooks {
    // The editor's frame of mouse input for the path.
    void (*update)(WalkingPath& path, Location& location) = nullptr;
    // The path loses its selected point and its placing.
    void (*reset)(WalkingPath& path) = nullptr;
    // The path's point models and, for an ordered path, its lines.
    void (*draw)(WalkingPath& path, int pass) = nullptr;
};
extern EditedPathHooks editedPathHooks;
