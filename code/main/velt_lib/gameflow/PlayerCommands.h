#pragma once
// The player's commands over the 3D view of the current location, once a frame outside the editor: the run
// toggle, the item under the mouse, the mouse actions, talking, attacking, the gadget and walking, with the
// GUI's cursor and hint. The location answers what lies under the mouse (its pick of the frame); the hero is
// the actor its camera traces, and it is commanded directly.

#include <cstdint>
#include <string>

#include "location/MousePick.h"

class GameObject;
class InputFrame;
class Location;
class MovingObject;

class PlayerCommands : public FrameCommands {
public:
    // The location's update runs it after the game objects' update, outside the editor.
    void Run(Location& location, const InputFrame& input) override { Update(location, input); }
    // The pass: Ctrl's run toggle; nothing more over a GUI window; Shift stops the hero; the item under the
    // mouse, else the mouse action and the game object along the ray; the gadget on a right click; walking.
    void Update(Location& location, const InputFrame& input);
    // The hero picks the item up; without a hero it is lifted onto the mouse (the GUI's drag window holds it
    // then, and it leaves the location without being deleted).
    void PickUpItem(Location& location, const InputFrame& input, GameObject* item, MovingObject* hero, bool keepQueue);
    // The editor made another game object the hero (now; null: none): the previous one walks, the new one
    // runs as Ctrl says, and the quests look at what the new hero carries.
    void OnHeroChanged(const Location& location, GameObject* previous, GameObject* now);

    // Ctrl as last seen (the run toggle), and a hero steered by the held left button.
    uint8_t RunKeyState() const { return runKeyState; }
    uint8_t MouseWalking() const { return mouseWalking; }
    // The cursor picture last set (null: none yet) and the hint last shown, with its colour (lines added to
    // it follow after a line break).
    const char* Cursor() const { return cursor; }
    const std::string& Hint() const { return hint; }
    uint32_t HintColour() const { return hintColour; }

private:
    // The state is the location's: a location other than the last starts from none, and the editor's
    // switches end a walk steered by the held button.
    void Follow(const Location& location);
    void SetCursor(const char* name);
    // The cursors of walking and picking up, left as they are while a GUI cursor mode shows its own.
    void SetWalkCursor(const char* name);
    void SetHint(const char* text, uint32_t colour, bool add);
    void SetItemHint(GameObject* item);
    void WalkHero(MovingObject* hero, const Vector3& point);

    const Location* followed = nullptr;  // compared, never read through
    uint32_t editorSwitches = 0;
    uint8_t runKeyState = 0, mouseWalking = 0;
    const char* cursor = nullptr;
    std::string hint;
    uint32_t hintColour = 0;
};
