#pragma once
// The game manager and the start-up of the game's object model. First form: what the object model asks of
// the game flow (the visited fraction, kill reports, the progress frame of the loaders) and the registration
// of the script-visible classes and of the classes the object factory makes.

#include <memory>

class GameObject;
class Location;
class LocationState;

class GameManager {
public:
    GameManager();
    ~GameManager();

    // The fraction of the game's locations visited (0..1); no location is counted yet.
    float VisitedFraction() const { return 0.0f; }
    // Reports a death to the quest tasks waiting for one; there are none yet.
    void OnObjectKilled(GameObject* /*object*/) {}

    // Reads "data\config\config.txt", then the "config.txt" of the language's folder, which overrides or
    // extends it. First form: only the key map ("shortCutKeys") is taken; other keys wait for their parts.
    void LoadConfig();
    // Reads one configuration file; a missing or empty file sets nothing.
    void ReadConfig(const char* path);

    // Locations, one at a time for now. Loads the location file (a non-zero width or height makes a new
    // location of that size, the file lending its header) and enters it; the location before is freed first.
    // state: the location's saved state (null: none). Failures inside the file are fatal, as the load's.
    Location* LoadLocation(const char* path, int width, int height, const LocationState* state, bool storePrevious);
    // Loads the location again as a new instance and drops the old one.
    Location* ReloadLocation(const char* path, int width, int height);
    // Leaves and deletes every loaded location.
    void FreeLocations();
    Location* Current() const { return location.get(); }

private:
    std::unique_ptr<Location> location;
};
extern GameManager game;

// Draws a progress frame at once: a frame of width x height centred on (centreX, centreY) filled to percent,
// over the background picture (a game path without extension, stretched over the screen; null: black).
void DrawProgressBar(int percent, int centreX, int centreY, int width, int height, const char* background);

// The picture stretched over the whole screen, inside a scene; nothing for none or one that does not load.
void DrawLoadPicture(const char* picture);
// Shows the load screen for that many frames: the picture (a game path without extension, fitted to the
// whole screen; null or missing: black).
void ShowLoadScreen(const char* picture, int frames);
// The frame timer starts again with the next frame.
void RequestTimerReset();

// The method tables of the object classes, once, at game start-up.
void RegisterScriptClasses();
// The classes the object factory makes by name.
void RegisterFactoryClasses();
