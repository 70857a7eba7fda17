#pragma once
// The sound point (SOUND_POINT): a positional sound at its position (ambient loops, sounds the scripts
// start, stop, pause and fade). Its playing state is kept with the location's saved state.

#include <memory>
#include <string>
#include <string_view>

#include "location_objects/DevObject.h"
#include "location_objects/ModelState.h"

enum DevSoundState : int32_t {
    kSoundUnknown = 0,
    kSoundPlaying = 1,
    kSoundStopped = 2,
    kSoundPaused = 3,
};

// "PLAYING", "STOPED", "PAUSED", else "UNKNOW" (the names saved games and scripts use).
const char* SoundStateName(int state);
// The state of the name (any case); 0 for any other.
int SoundStateFromName(const char* name);

// The saved state of a sound point: the model's, and what the point was asked to do.
inline constexpr uint32_t kRecordSoundPoint = 0x10;
inline constexpr uint32_t kSavedSoundPoint = kSavedModel | kRecordSoundPoint;

struct S_DEV_SOUND : S_MODEL {
    static constexpr std::string_view kTag = "S_DEV_SOUND";
    S_DEV_SOUND() { typeFlags |= kRecordSoundPoint; }
    std::string_view Tag() const override { return kTag; }
    int32_t soundState = kSoundUnknown;

    // The model's lines, then "(state NAME)".
    void Write(std::string& out, int indent) const override;
    // One list of the saved text (cursor on its key): "state", else the model's keys.
    bool ReadItem(ParconCursor& cursor) override;
};

class DevSoundPoint : public DevObject {
public:
    static constexpr float kDefaultReach = 850.0f;
    static constexpr float kRolloff = 1.5f;
    static constexpr int kPriority = -3;

    DevSoundPoint() : DevObject(kDevSoundPoint) {}
    ~DevSoundPoint() override { Stop(); }

    const DevKindInfo& Kind() const override;
    void Write(std::string& text) const override;
    bool ReadProperty(ParconCursor& cursor) override;
    void CopyFrom(const DevObject& other) override;
    // Resumes as soundState says: unknown or playing play (looping), paused plays and pauses, stopped waits.
    void Update() override;
    // The fade by the frame time.
    void OnModelUpdate() override;
    // The source follows the point; one the sound system dropped is forgotten (-1).
    void OnMoved() override;
    // The name, and under it the sound (its whole path while "shift" is held).
    bool DrawLabel() override;
    std::unique_ptr<S_OBJ> NewStateRecord() const override;
    void SaveState(S_OBJ& record) const override;
    void RestoreState(const S_OBJ& record) override;

    void Create(const char* modelFile, const char* soundFile);
    // Plays the sound (newName replacing it when given) from the start; nothing without a sound.
    void Play(bool loopSound, const char* newName);
    void Stop();
    void Pause();
    bool IsPlaying() const;
    // Per second: above 0 fades in from the current factor (starting the sound), below 0 fades out to a stop.
    void SetFade(float speed) { fadeSpeed = speed; }
    void SetEnabled(bool on);
    float GetVolume() const { return volume; }
    // The source's gain becomes volume times the fade factor.
    void SetVolume(float newVolume);
    void SetReach(float newReach);

    std::string soundFileName;
    bool loop = true;
    int sourceId = -1;  // 0: none; -1 counts as one (the sound system ignores ids it does not know)
    float volume = 1.0f;
    float reach = kDefaultReach;
    int32_t soundState = kSoundUnknown;
    bool enabled = true;
    float fadeSpeed = 0;
    float fadeFactor = 1.0f;

protected:
    DevObject* NewSameKind() const override { return new DevSoundPoint; }
};
