#pragma once
// The location editor's input: once per frame, after the mouse picks, every key and mouse binding of the
// built-in editor read from the sampled keyboard and mouse. It holds at most one object for placement
// (a placed object or a game object), picks vertices, half-cells and squares, drives the brushes, ramps,
// water, groups and tiles, and autosaves the location. The shell installs it as the location's
// editor-input hook.

#include <string>

class InputFrame;
class Location;

namespace platform {
class FilePicker;
}

// The frame's editor input of the location (locationFrameHooks.editorInput).
void EditorUpdate(Location& location, const InputFrame& input);

// The chooser "n" opens for a model file; null: "n" does nothing. The shell hands in the engine's own.
void SetEditorFilePicker(platform::FilePicker* picker);

// The autosave file of a location name: the name reduced to one file-name component (no separators, "..",
// control characters; an empty one gives "autosave", else "_autosave" follows) in
// "data\locations\autosave".
std::string AutosavePath(const char* locationName);

// A chosen model path as the location files keep it: backslashes, relative to the game folder and inside
// its "data" tree. Empty for a path outside it (absolute, "..", another tree).
std::string DataRelativeModelPath(const std::string& chosen);
