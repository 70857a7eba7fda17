#pragma once
// Morph animations: a static model moved without a skeleton by blending, vertex by vertex, between the
// two MDL2 frames around the current time. Defined in extended-model definitions:
//   (anim (name "idle") (frameRate 10) (frame "a.mdl") (frames "f%02d.mdl" [n | first last])
//         (updateOutOfScreen 1) (updateBox 0) (sound "...") (soundLoop "...") (soundEnd "..."))

#include <memory>
#include <string>
#include <vector>

#include "base/Math3D.h"

class Mdl2Model;
struct Mdl2FrameBuffer;
class ParconCursor;
struct ParconList;

// The sounds of a morph animation (start, loop, end); the effects subsystem provides it through
// staticModelHooks.newModelSound.
class ModelSound {
public:
    virtual ~ModelSound() = default;
    // True when the list is one of the sound keys.
    virtual bool LoadKey(const ParconList* list) = 0;
    virtual void CopyFrom(const ModelSound& other) = 0;
    // The start sound and the loop.
    virtual void Start(const Vector3& position) = 0;
    virtual void StartLoop(const Vector3& position) = 0;
    virtual void StopLoop() = 0;
    // Stops the loop and plays the end sound.
    virtual void PlayEnd(const Vector3& position) = 0;
    // Moves the playing sounds.
    virtual void Update(const Vector3& position) = 0;
};

// Runs of this many passes or more are endless.
inline constexpr int kEndlessRepeats = 10000;

class MorphAnim {
public:
    MorphAnim();
    ~MorphAnim();
    MorphAnim(const MorphAnim&) = delete;
    MorphAnim& operator=(const MorphAnim&) = delete;

    void Clear();
    // False (nothing kept) without two frames, or when the frames differ in mesh or vertex counts or
    // one of them is empty.
    bool Load(ParconCursor& cursor);
    // Shares the other's frames; for a freshly made animation.
    void CopyFrom(const MorphAnim& other);
    void Start(const Vector3& position, int repeats, float speed);
    // Starts at the pose the other animation shows when it lies on this one's frames.
    void StartFrom(const MorphAnim* other, const Vector3& position, int repeats, float speed);
    // True when a new pose was computed.
    bool Update(float dt);
    void Reset();
    void LerpMesh(Mdl2FrameBuffer* buffer) const;
    void LerpBox(Vector3* min, Vector3* max) const;
    void SetPosition(const Vector3& position);
    bool IsEndless() const { return duration > 0 && runLength / duration > kEndlessRepeats; }
    int FrameIndex(const Mdl2Model* frame) const;

    std::string name;
    bool playing = false;
    float frameTime = 0;
    float duration = 0;
    float runLength = 0;
    float passTime = 0;
    float elapsed = 0;
    std::vector<Mdl2Model*> frames;  // one cache reference each
    bool poseChanged = false;
    Mdl2Model* frameA = nullptr;
    Mdl2Model* frameB = nullptr;
    float blend = 0;
    float speed = 1.0f;
    std::unique_ptr<ModelSound> sound;  // null without the effects' sound part
    Vector3 soundPosition;
    bool updateOutOfScreen = false;
    bool updateBox = true;

private:
    void EndSoundOrStop();
    bool FramesMatch() const;
};
