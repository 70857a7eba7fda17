#pragma once
// The running game's session: where a new game starts, the script's switches that shape a game (editor mode,
// autosave, the end of the game asked for), the autosave counting down after an arrival, the hero's death as
// shown, and the configuration's movies and theme, with the movies' playing. The game manager holds it; a new
// game and the end of one (GameManager::StartGame, EndGame) go through it.

#include <string>

class InputFrame;

class GameSession {
public:
    // "introAvi", "introSound", "outroAvi", "outroSound", "mainTheme": empty when the configuration names none.
    struct MediaNames {
        std::string introAvi, introSound, outroAvi, outroSound, mainTheme;
    };
    const MediaNames& Media() const { return media; }
    void SetMedia(MediaNames names) { media = std::move(names); }

    // The location a new game starts in, kept (a copy; null or empty: none) until taken (TakeStartLocation,
    // which leaves none: the load it starts may run scripts that ask again).
    void SetStartLocation(const char* path) { startLocation = path ? path : ""; }
    const std::string& StartLocation() const { return startLocation; }
    std::string TakeStartLocation();

    // The script EndGame without "now": the next update ends the game (false: the request withdrawn).
    void RequestEndGame(bool requested = true) { endGameRequested = requested; }
    bool EndGameRequested() const { return endGameRequested; }
    // The script QZEditor: a new game enters its location at once.
    void SetEditorMode(bool on) { editorFlag = on; }
    bool EditorMode() const { return editorFlag; }

    // The script AutoSave: a location change that moves the hero arms the autosave.
    void SetAutoSave(bool enabled) { autoSaveEnabled = enabled; }
    bool AutoSaveEnabled() const { return autoSaveEnabled; }
    // An arrival: the autosave is due in three game updates when it is on and the journey moved someone, else
    // none is due.
    void ArmAutoSave(bool someoneTravelled) { autoSaveCountdown = autoSaveEnabled && someoneTravelled ? 3 : 0; }
    void DisarmAutoSave() { autoSaveCountdown = 0; }
    // Game updates left until the autosave; 0: none due.
    int AutoSaveCountdown() const { return autoSaveCountdown; }
    // One update counted off a due autosave: true when it falls due now.
    bool CountDownAutoSave() { return autoSaveCountdown > 0 && --autoSaveCountdown == 0; }

    // The hero's death shown (the reddish tint and the HUD message) or taken away; nothing when unchanged.
    void SetHeroDead(bool dead, float fadeSeconds);
    bool HeroDead() const { return heroDead; }

    // Plays the movie (none: nothing) with the speech file of the language's folder; skipped when the scripts'
    // configuration switches movies off. A key or a click of the frame skips it.
    void PlayMovie(const InputFrame& input, const char* avi, const char* sound);
    void PlayIntro(const InputFrame& input) { PlayMovie(input, media.introAvi.c_str(), media.introSound.c_str()); }
    void PlayOutro(const InputFrame& input) { PlayMovie(input, media.outroAvi.c_str(), media.outroSound.c_str()); }

private:
    std::string startLocation;
    bool endGameRequested = false;
    bool autoSaveEnabled = false;
    bool editorFlag = false;
    int autoSaveCountdown = 0;
    bool heroDead = false;
    MediaNames media;
};
