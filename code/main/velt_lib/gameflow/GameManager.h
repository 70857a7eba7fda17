#pragma once
// The game manager and the start-up of the game's object model. First form: what the object model asks of
// the game flow (the visited fraction, kill reports, the progress frame of the loaders) and the registration
// of the script-visible classes and of the classes the object factory makes.

class GameObject;

class GameManager {
public:
    // The fraction of the game's locations visited (0..1); no location is counted yet.
    float VisitedFraction() const { return 0.0f; }
    // Reports a death to the quest tasks waiting for one; there are none yet.
    void OnObjectKilled(GameObject* /*object*/) {}

    // Reads "data\config\config.txt", then the "config.txt" of the language's folder, which overrides or
    // extends it. First form: only the key map ("shortCutKeys") is taken; other keys wait for their parts.
    void LoadConfig();
    // Reads one configuration file; a missing or empty file sets nothing.
    void ReadConfig(const char* path);
};
extern GameManager game;

// Draws a progress frame at once: a frame of width x height centred on (centreX, centreY) filled to percent.
// The background picture is not drawn yet.
void DrawProgressBar(int percent, int centreX, int centreY, int width, int height, const char* background);

// The method tables of the object classes, once, at game start-up.
void RegisterScriptClasses();
// The classes the object factory makes by name.
void RegisterFactoryClasses();
